// The component registry: type name -> factory, instance slot, class-wide fields.
//
// One registration per component type:
//   Registry::global().add<LoadingManager>("LoadingManager")
//       .withInstance([] { return LoadingManager::instance.get(); });
// Fields and operations come from the type's own visit(Visitor&); class-wide fields from a
// static `visitClass(Visitor&)` when the type has one.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/Component.h"

namespace mudlark::platform {

class Registry {
public:
    struct Entry {
        std::string name;
        std::type_index type{typeid(void)};
        std::function<std::unique_ptr<Component>()> factory;
        std::function<Component*()> instance;      // may be empty
        std::function<void(Visitor&)> visitClass;  // may be empty

        Entry& withInstance(std::function<Component*()> fn) {
            instance = std::move(fn);
            return *this;
        }
    };

    static Registry& global();

    template <class T>
    Entry& add(std::string name) {
        Entry e;
        e.name = std::move(name);
        e.type = std::type_index(typeid(T));
        e.factory = [] { return std::unique_ptr<Component>(new T()); };
        if constexpr (requires(Visitor & v) { T::visitClass(v); })
            e.visitClass = [](Visitor& v) { T::visitClass(v); };
        return addEntry(std::move(e));
    }

    const Entry* find(std::string_view name) const;
    const Entry* find(std::type_index type) const;
    // A new component of that type with its type name set; null when unknown.
    std::unique_ptr<Component> create(std::string_view name) const;
    // The registered name of a component's dynamic type ("" when unregistered).
    std::string nameOf(const Component& c) const;
    const std::vector<std::unique_ptr<Entry>>& entries() const { return entries_; }

private:
    Entry& addEntry(Entry e);
    std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace mudlark::platform

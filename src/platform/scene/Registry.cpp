/*
 * Keeps the list of component types and creates components from it. Lookups scan the list by name,
 * as create() does, or by C++ type, as nameOf() does.
 */
#include "platform/scene/Registry.h"

namespace mudlark::platform {

Registry& Registry::global() {
    static Registry registry;
    return registry;
}

Registry::Entry& Registry::addEntry(Entry e) {
    // Registering a name again overwrites its entry in place, instance hook included, so Entry
    // pointers handed out earlier stay valid but show the new registration.
    for (auto& existing : entries_)
        if (existing->name == e.name) {
            *existing = std::move(e);
            return *existing;
        }
    entries_.push_back(std::make_unique<Entry>(std::move(e)));
    return *entries_.back();
}

const Registry::Entry* Registry::find(std::string_view name) const {
    for (auto& e : entries_)
        if (e->name == name)
            return e.get();
    return nullptr;
}

const Registry::Entry* Registry::find(std::type_index type) const {
    for (auto& e : entries_)
        if (e->type == type)
            return e.get();
    return nullptr;
}

std::unique_ptr<Component> Registry::create(std::string_view name) const {
    const Entry* e = find(name);
    if (!e)
        return nullptr;
    auto c = e->factory();
    c->typeName_ = e->name;
    return c;
}

std::string Registry::nameOf(const Component& c) const {
    const Entry* e = find(std::type_index(typeid(c)));
    return e ? e->name : std::string();
}

}  // namespace mudlark::platform

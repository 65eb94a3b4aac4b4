// Weak references to engine objects.
//
// Every GameObject and Component carries a life token; a Ref holds the pointer and a weak copy of
// the token, so a Ref whose target has been destroyed (its scene unloaded) reads as empty rather
// than dangling. Instance slots, object fields of components and handles kept across frames are
// all Refs.
#pragma once

#include <cassert>
#include <memory>
#include <type_traits>

namespace mudlark::platform {

// Base of everything a Ref can point at.
class Trackable {
public:
    Trackable() : token_(std::make_shared<char>(0)) {}
    Trackable(const Trackable&) : token_(std::make_shared<char>(0)) {}
    Trackable& operator=(const Trackable&) { return *this; }
    const std::shared_ptr<char>& lifeToken() const { return token_; }

protected:
    ~Trackable() = default;
    // Makes every Ref to this object read as empty from now on (called when it is destroyed,
    // before its memory goes).
    void expireRefs() { token_ = std::make_shared<char>(0); }

private:
    std::shared_ptr<char> token_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target) {
        if (target)
            token_ = target->lifeToken();
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : Ref(static_cast<T*>(other.get())) {}

    T* get() const { return token_.expired() ? nullptr : ptr_; }
    T* operator->() const {
        T* p = get();
        assert(p && "Ref is empty: its target was never set or has been destroyed; test it first");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        ptr_ = nullptr;
        token_.reset();
    }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<char> token_;
};

}  // namespace mudlark::platform

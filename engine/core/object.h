#pragma once
#include <memory>

namespace engine {

// Base of everything a scene holds (objects, transforms, components). Each carries a liveness
// token that weak handles share; destruction clears it, so handles read empty afterwards.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { *token_ = nullptr; }

    // The token weak handles hold. Cleared (set to null) when the object is destroyed.
    const std::shared_ptr<Object*>& token() const { return token_; }

protected:
    Object() : token_(std::make_shared<Object*>(this)) {}
    void ClearToken() { *token_ = nullptr; }

private:
    std::shared_ptr<Object*> token_;
};

// A weak handle to a scene object: reads as empty once the object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : token_(object ? object->token() : nullptr) {}
    Ref(T& object) : token_(object.token()) {}
    template <class U>
    Ref(const Ref<U>& other) : token_(other.get() ? other.get()->token() : nullptr) {
        static_assert(std::is_convertible_v<U*, T*>);
    }

    T* get() const { return token_ && *token_ ? static_cast<T*>(*token_) : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { token_.reset(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    std::shared_ptr<Object*> token_;
};

}  // namespace engine

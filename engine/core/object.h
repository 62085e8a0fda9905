#pragma once
// Identity for everything the engine owns (objects and components) and generation-checked
// handles to it. A handle to something that has been destroyed reads as empty.
#include <cstdint>
#include <vector>

namespace hw {

struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
};

namespace detail {
struct ObjectSlot {
    uint32_t generation = 1;
    bool used = false;
};
// Slot per object index, made with the first object and never freed (see object.cpp). Read
// inline by every handle; written only by Object's constructors and destructor.
extern std::vector<ObjectSlot>* objectSlots;
} // namespace detail

class Object {
public:
    Object();
    // A copy is a new object: it gets its own identity.
    Object(const Object&);
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    ObjectId id() const { return id_; }
    // True while the object with this id has not been destroyed.
    static bool alive(ObjectId id) {
        const std::vector<detail::ObjectSlot>* s = detail::objectSlots;
        return id.index != 0 && s && id.index < s->size() && (*s)[id.index].used &&
               (*s)[id.index].generation == id.generation;
    }

private:
    ObjectId id_;
};

// A safe reference: reads as nullptr once its target has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* p) : ptr_(p), id_(p ? p->id() : ObjectId{}) {}  // NOLINT(google-explicit-constructor)

    T* get() const { return ptr_ && Object::alive(id_) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    operator T*() const { return get(); }  // NOLINT(google-explicit-constructor)
    explicit operator bool() const { return get() != nullptr; }
    void reset() { *this = Ref(); }

private:
    T* ptr_ = nullptr;
    ObjectId id_;
};

} // namespace hw

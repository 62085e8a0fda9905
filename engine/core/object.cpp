#include "engine/core/object.h"

#include <vector>

namespace hw {

// A plain pointer, zero before any constructor runs, so that objects made by other statics'
// initialisers find it; made at the first object. Slot 0 is never handed out, so a default
// ObjectId never reads alive. The tables are never freed: objects owned by other statics may
// outlive any static of this file at exit.
std::vector<detail::ObjectSlot>* detail::objectSlots = nullptr;

namespace {
std::vector<detail::ObjectSlot>& slots() {
    if (!detail::objectSlots) detail::objectSlots = new std::vector<detail::ObjectSlot>(1);
    return *detail::objectSlots;
}
std::vector<uint32_t>& freeSlots() {
    static auto* f = new std::vector<uint32_t>;
    return *f;
}

ObjectId allocate() {
    auto& s = slots();
    auto& f = freeSlots();
    uint32_t index;
    if (!f.empty()) {
        index = f.back();
        f.pop_back();
    } else {
        index = static_cast<uint32_t>(s.size());
        s.emplace_back();
    }
    s[index].used = true;
    return {index, s[index].generation};
}
} // namespace

Object::Object() : id_(allocate()) {}
Object::Object(const Object&) : id_(allocate()) {}

Object::~Object() {
    auto& s = slots()[id_.index];
    s.used = false;
    ++s.generation;
    freeSlots().push_back(id_.index);
}

} // namespace hw

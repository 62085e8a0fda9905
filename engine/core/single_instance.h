#pragma once
// Single-instance registration: a behaviour claims a static slot when it is enabled (or
// created) and the slot is empty, and releases it when it is disabled.
namespace hw {

template <class T>
void claimInstance(T*& slot, T* self) {
    if (!slot) slot = self;
}

template <class T>
void releaseInstance(T*& slot, T* self) {
    if (slot == self) slot = nullptr;
}

} // namespace hw

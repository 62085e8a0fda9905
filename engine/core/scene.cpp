#include "engine/core/scene.h"

namespace hw {

Scene::~Scene() {
    // Objects go before the services they may still point into.
    objects_.clear();
    services_.clear();
}

std::vector<GameObject*> Scene::rootObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& o : objects_)
        if (!o->transform().parent()) roots.push_back(o.get());
    return roots;
}

} // namespace hw

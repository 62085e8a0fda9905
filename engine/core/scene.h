#pragma once
// Scenes: a named set of objects built by a registered builder. Scenes also carry per-scene
// services (the physics world, render settings...) that live and die with them.
#include "engine/core/game_object.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace hw {

class Scene {
public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    // A live scene runs its objects' lifecycle; a scene still loading in the background does not.
    bool live() const { return live_; }

    // Every object of the scene, in creation order (children included).
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    std::vector<GameObject*> rootObjects() const;

    // The scene's service of type T, made on first use and destroyed after the scene's objects.
    template <class T>
    T& service() {
        auto& slot = services_[std::type_index(typeid(T))];
        if (!slot) slot = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
        return *static_cast<T*>(slot.get());
    }
    template <class T>
    T* findService() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

private:
    friend class Engine;
    friend class GameObject;
    std::string name_;
    int buildIndex_;
    bool live_ = false;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
};

// Handed to a scene builder. Builders may split their work into parts; a background load runs
// one part per frame, so its progress is real.
class SceneBuild {
public:
    explicit SceneBuild(Scene& scene) : scene_(scene) {}
    Scene& scene() { return scene_; }
    void part(std::function<void()> fn) { parts_.push_back(std::move(fn)); }

private:
    friend class Engine;
    Scene& scene_;
    std::vector<std::function<void()>> parts_;
};

using SceneBuilder = std::function<void(SceneBuild&)>;

// A background scene load. Progress runs to 0.9 while the scene is built; the switch waits for
// allowSceneActivation and then happens at the end of that frame (progress 1, isDone).
class AsyncSceneLoad {
public:
    bool allowSceneActivation = false;
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    const std::string& sceneName() const { return name_; }

private:
    friend class Engine;
    std::string name_;
    int index_ = -1;
    float progress_ = 0.f;
    bool done_ = false;
    bool cancelled_ = false;
    std::unique_ptr<Scene> staged_;
    std::unique_ptr<SceneBuild> build_;
    size_t partsDone_ = 0;
};

} // namespace hw

#pragma once
// The engine: live scenes, the component lifecycle, the frame loop, routines, scheduled calls
// and scene loading. One instance per process; everything runs on the main thread.
//
// One frame (Engine::frame):
//   1. systems' beforeFrame (input)
//   2. creation flush: onCreate/onEnable of components added since the last flush
//   3. onStart of components not yet started
//   4. physics steps, one per 0.02 s of game time: onPhysicsStep of components, then the
//      systems' physicsStep (wheels, world step, trigger and contact events), then routines
//      waiting for a physics step
//   5. onFrame
//   6. routines and scheduled calls that are due
//   7. systems' update (tweens)
//   8. onLateFrame (cameras)
//   9. systems' render
//  10. deferred destruction
//  11. a requested scene change, and one part of a background load
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

// Engine-wide services stepped by the frame loop (physics, tweens, renderer, input, audio).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void beforeFrame() {}
    virtual void physicsStep(float dt) { (void)dt; }
    virtual void update(float dt, float unscaledDt) { (void)dt, (void)unscaledDt; }
    virtual void render() {}
    // A scene was made and its builder is about to run (for services every scene starts with).
    virtual void sceneCreated(Scene& scene) { (void)scene; }
    // Engine::reset: drop all state that refers to objects.
    virtual void reset() {}
};

class Engine {
public:
    static Engine& get();

    // Destroys every scene and object, stops all routines and calls, clears the build list and
    // the clock, and starts over with one empty live scene. Tests call it between cases.
    void reset();

    // --- Frame loop ---
    void frame(float unscaledDt);
    // Every frame runs with the time its filters give for the one the caller asked, each filter
    // taking what the one added before it gave (a replay plays each frame with its recorded
    // time; a replay inside a replayed run, too). The id removes it. Engine::reset clears them.
    int addFrameTimeFilter(std::function<float(float unscaledDt)> filter);
    void removeFrameTimeFilter(int id);
    // Game time waiting for the next physics step, 0 up to a step. A run replayed from some frame
    // on puts it back to what it was at that frame, so that its steps fall as they fell.
    double physicsLag() const;
    void setPhysicsLag(double lag);
    void addSystem(EngineSystem* system);
    void removeSystem(EngineSystem* system);
    // Runs onAppPause(paused) on every live component.
    void setAppPaused(bool paused);
    bool appPaused() const { return appPaused_; }
    void requestQuit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

    // --- Build list and scene loading ---
    void addScene(std::string name, SceneBuilder builder);
    int sceneCount() const { return static_cast<int>(buildList_.size()); }
    int buildIndexOf(std::string_view name) const;
    std::string sceneNameAt(int index) const;
    // Requests a change to the scene; it happens after the current frame. An unknown name or
    // index logs one line and changes nothing (false).
    bool loadScene(std::string_view name);
    bool loadScene(int index);
    bool reloadScene();
    // Starts building the scene in the background; null for an unknown name or index.
    std::shared_ptr<AsyncSceneLoad> loadSceneAsync(std::string_view name);
    std::shared_ptr<AsyncSceneLoad> loadSceneAsync(int index);
    // Loads a scene right now, outside a frame (start of the app, tests).
    bool loadSceneNow(int index);
    Scene* activeScene() const { return active_.get(); }
    Scene& persistentScene() { return *persistent_; }
    // Moves a root object (with its children) to the scene that survives loads.
    void dontDestroyOnLoad(GameObject* object);

    // --- Objects ---
    // A new object in the scene being built, or else the active scene; under `parent` if given.
    GameObject* createObject(std::string name, GameObject* parent = nullptr);
    // Destroys at the end of this frame (or after `delay` seconds of game time).
    void destroy(GameObject* object, float delay = 0.f);
    void destroy(Component* component);
    // Copies an object with its children and components (fields copied as they are; references
    // between the copied components are not re-pointed). Placed at the original's world pose, or
    // under `parent` with the original's local pose. The copy is created at once.
    GameObject* instantiate(const GameObject& original, GameObject* parent = nullptr);
    // Runs a prefab function (which builds objects with createObject) and creates the result.
    GameObject* instantiate(const std::function<GameObject*()>& prefab);
    // Inside the onCreate of a component made by instantiate() (at once, or later when its object
    // is first activated): the copy of an object or component of the original made by that same
    // instantiate; `original` itself for anything else. Lets a copied component re-point its
    // references into its own copy.
    template <class T>
    T* copyOf(T* original) const {
        return original ? static_cast<T*>(copyOfObject(original)) : nullptr;
    }
    // Marks an object as a template: it and its children take no part in the game (no
    // lifecycle, not found, not drawn) and serve as originals for instantiate().
    void markAsTemplate(GameObject* object);
    // onCreate/onEnable of components added since the last flush.
    void flushCreation();

    // Active objects of the loaded scenes, the active scene first.
    GameObject* find(std::string_view name) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* findObjectOfType() const {
        T* found = nullptr;
        forEachLiveObject([&](GameObject& o) {
            if (!found) found = o.getComponent<T>();
        });
        return found;
    }
    template <class T>
    std::vector<T*> findObjectsOfType() const {
        std::vector<T*> out;
        forEachLiveObject([&](GameObject& o) {
            for (T* t : o.getComponents<T>()) out.push_back(t);
        });
        return out;
    }
    // Active objects of the active and persistent scenes.
    void forEachLiveObject(const std::function<void(GameObject&)>& fn) const;

    // --- Used by behaviours and objects ---
    RoutineId startRoutine(Behaviour& owner, Routine routine);
    void stopRoutine(RoutineId id);
    void stopRoutinesOf(const Component& owner);
    ScheduleId schedule(Component& owner, std::string key, std::function<void()> fn, float delay, float repeat);
    void cancelSchedules(const Component& owner, const std::string* key);
    void cancelSchedule(ScheduleId id);
    bool isScheduled(const Component& owner, const std::string& key) const;
    void activationChanged(GameObject& object, bool nowActive);
    void setComponentEnabled(Component& c, bool enabled);
    void componentAdded(Component& c);

    // --- Clock ---
    struct Clock {
        float deltaTime = 0.f;
        float unscaledDeltaTime = 0.f;
        double time = 0.0;
        double realtime = 0.0;
        float timeScale = 1.f;
        int64_t frameCount = 0;
        int64_t physicsSteps = 0;
        bool inPhysicsStep = false;
        double physicsAccumulator = 0.0;
    };
    Clock& clock() { return clock_; }

private:
    Engine();
    struct RoutineEntry;
    struct ScheduleEntry;
    struct DelayedDestroy {
        Ref<GameObject> object;
        double due;
    };
    enum class Phase { Frame, Physics };

    void forEachSystem(const std::function<void(EngineSystem&)>& fn);
    void createAndEnable(Component& c);
    void runStarts();
    void dispatch(const std::vector<Component*>& list, void (Component::*hook)());
    // Drops destroyed components from the lists, before they are freed.
    void forgetDestroyed();
    void physicsStep();
    void resumeRoutines(Phase phase);
    void resume(RoutineEntry& e);
    void runSchedules();
    void flushDestroy();
    void destroyNow(GameObject& object);
    void unloadScene(std::unique_ptr<Scene>& scene);
    void applySceneChange();
    void advanceAsyncLoad();
    std::unique_ptr<Scene> buildScene(int index, SceneBuild*& buildOut);
    void activate(std::unique_ptr<Scene> scene);
    GameObject* cloneTree(const GameObject& src, GameObject* parent, CopyMap& map, std::vector<Component*>& made);
    Object* copyOfObject(Object* original) const;
    bool validIndex(int index) const;

    Clock clock_;
    std::vector<std::pair<std::string, SceneBuilder>> buildList_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    Scene* buildTarget_ = nullptr;
    int pendingLoad_ = -1;
    std::shared_ptr<AsyncSceneLoad> asyncLoad_;
    std::vector<Component*> pending_;
    std::vector<Component*> live_;
    // Components by the per-frame hooks they override, in registration order.
    std::vector<Component*> physicsStepList_, frameList_, lateFrameList_;
    // Enabled components that have not started yet.
    std::vector<Component*> startQueue_;
    // Handles: a scene unloaded in the same frame frees what it holds before the queues are flushed.
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<std::unique_ptr<ScheduleEntry>> schedules_;
    std::vector<EngineSystem*> systems_;
    // The component whose onCreate is running.
    Component* creating_ = nullptr;
    RoutineId nextRoutineId_ = 1;
    uint64_t nextOrder_ = 1;
    ScheduleId nextScheduleId_ = 1;
    bool appPaused_ = false;
    bool quit_ = false;
    std::vector<std::pair<int, std::function<float(float)>>> frameTimeFilters_;
    int lastFrameTimeFilter_ = 0;
};

// Short forms for game code.
inline GameObject* createObject(std::string name, GameObject* parent = nullptr) {
    return Engine::get().createObject(std::move(name), parent);
}
inline void destroy(GameObject* object, float delay = 0.f) { Engine::get().destroy(object, delay); }
inline GameObject* findObject(std::string_view name) { return Engine::get().find(name); }
inline GameObject* findWithTag(std::string_view tag) { return Engine::get().findWithTag(tag); }
inline std::vector<GameObject*> findObjectsWithTag(std::string_view tag) {
    return Engine::get().findObjectsWithTag(tag);
}
template <class T>
T* getComponentOf(GameObject* object) {
    return object ? object->getComponent<T>() : nullptr;
}
// Re-points a reference of a component being created as part of an instantiate() copy to the
// copy of its target (see Engine::copyOf); leaves it as it is otherwise.
template <class T>
void followCopy(Ref<T>& ref) {
    if (T* target = ref.get()) ref = Engine::get().copyOf(target);
}

} // namespace hw

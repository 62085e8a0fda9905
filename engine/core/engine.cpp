/*
 * Runs the game from one singleton: frame() moves the clock, creates and starts new components,
 * calls their hooks, resumes routines, fires scheduled calls, then frees what was destroyed and
 * switches scenes. Scenes own the objects; the component lists hold raw pointers, so a component
 * has to leave them before it is freed. A new component goes from pending_ through flushCreation
 * and createAndEnable to startQueue_ and runStarts. Hooks can call back into the engine, so
 * destroy() and loadScene() just record requests for the end of a frame, and finished routines and
 * calls stay listed until flushDestroy.
 */
#include "engine/core/engine.h"

#include "engine/core/log.h"
#include "engine/core/time.h"

#include <algorithm>
#include <unordered_set>

namespace hw {

// A started coroutine. A null handle means it has ended; the entry itself stays until
// flushDestroy, so indexes and pointers into routines_ hold during a frame.
struct Engine::RoutineEntry {
    RoutineId id;
    Ref<Component> owner;
    Routine::Handle handle;
    // Set while the coroutine is on the call stack. A coroutine may be destroyed only while
    // suspended, so a stop in that time sets cancelled and resume() does the destroying.
    bool running = false;
    bool cancelled = false;
};

// One delayed or repeating call. Cancelling sets a flag and leaves the entry in place, because
// runSchedules may be holding a pointer to it.
struct Engine::ScheduleEntry {
    ScheduleId id;
    Ref<Component> owner;
    // Groups calls of one owner, so that they can be cancelled or asked about together.
    std::string key;
    std::function<void()> fn;
    // Game time, on the scale of clock_.time, so the call waits while the time scale is 0.
    double due;
    // Seconds between calls; 0 or less means the call runs once.
    float repeat;
    bool cancelled = false;
};

namespace {
// At a step of 0.02 s this allows one second of game time per frame; frame() drops whatever is
// left beyond it.
constexpr int kMaxPhysicsStepsPerFrame = 50;
// Delays are floats and the clock a sum of float frame times: a wait is due within this margin.
constexpr double kDueSlack = 1e-5;
// Progress of a background load whose parts are all built but which is not yet activated; the jump
// to 1 comes with activation.
constexpr float kLoadedProgress = 0.9f;
} // namespace

Engine& Engine::get() {
    static Engine engine;
    return engine;
}

// Both scenes are live from the start, so components added before any load are created by the next
// flush. Index -1 is outside the build list, so reloadScene() fails while this first scene is
// active.
Engine::Engine() {
    active_ = std::make_unique<Scene>("", -1);
    active_->live_ = true;
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    persistent_->live_ = true;
}

// Scenes go first, while the clock, routines and schedules still exist, because their components'
// onDisable and onDestroy run here. Registered systems stay registered, and the id counters are
// not wound back, so an id kept from before a reset cannot match a newer routine or call.
void Engine::reset() {
    if (asyncLoad_) {
        asyncLoad_->cancelled_ = true;
        asyncLoad_.reset();
    }
    unloadScene(active_);
    unloadScene(persistent_);
    // Whatever is still pending belonged to scenes that never went live.
    pending_.clear();
    // An entry has no destructor that frees its coroutine, so the handles are destroyed before the
    // list is cleared.
    for (auto& r : routines_)
        if (r->handle) r->handle.destroy();
    routines_.clear();
    schedules_.clear();
    live_.clear();
    physicsStepList_.clear();
    frameList_.clear();
    lateFrameList_.clear();
    startQueue_.clear();
    destroyQueue_.clear();
    componentDestroyQueue_.clear();
    delayedDestroys_.clear();
    buildList_.clear();
    pendingLoad_ = -1;
    buildTarget_ = nullptr;
    clock_ = Clock{};
    appPaused_ = false;
    quit_ = false;
    frameTimeFilters_.clear();
    // Both scene pointers are null at this point, so a system's reset must not create or search
    // for objects.
    forEachSystem([](EngineSystem& s) { s.reset(); });
    active_ = std::make_unique<Scene>("", -1);
    active_->live_ = true;
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    persistent_->live_ = true;
}

// ---------------------------------------------------------------------------------------------
// Frame loop

int Engine::addFrameTimeFilter(std::function<float(float)> filter) {
    // The counter goes up first, so ids start at 1, and filters are kept in the order in which
    // frame() applies them.
    frameTimeFilters_.emplace_back(++lastFrameTimeFilter_, std::move(filter));
    return lastFrameTimeFilter_;
}

void Engine::removeFrameTimeFilter(int id) {
    std::erase_if(frameTimeFilters_, [id](const auto& f) { return f.first == id; });
}

double Engine::physicsLag() const { return clock_.physicsAccumulator; }

// A lag of a full step is allowed and makes the next frame run that step even if its own delta
// time is 0.
void Engine::setPhysicsLag(double lag) { clock_.physicsAccumulator = std::clamp(lag, 0.0, static_cast<double>(Time::fixedDeltaTime)); }

// Scaled time is capped by maximumDeltaTime before scaling, while realtime takes the full filtered
// value; after a long stall game time therefore falls behind real time instead of jumping.
void Engine::frame(float unscaledDt) {
    for (const auto& filter : frameTimeFilters_) unscaledDt = filter.second(unscaledDt);
    Clock& c = clock_;
    c.unscaledDeltaTime = unscaledDt;
    c.realtime += unscaledDt;
    c.deltaTime = std::min(unscaledDt, Time::maximumDeltaTime) * c.timeScale;
    c.time += c.deltaTime;
    ++c.frameCount;

    // Runs before the creation flush, so components created in this frame already see what the
    // systems prepared.
    forEachSystem([&](EngineSystem& s) { s.beforeFrame(); });
    flushCreation();
    runStarts();

    c.physicsAccumulator += c.deltaTime;
    int steps = 0;
    // The remainder carries over: with a step of 0.02 and an empty accumulator, a 0.05 s frame
    // runs two steps and leaves 0.01. The 1e-6 margin lets a step run when float sums land just
    // short of it, which can leave the accumulator a hair below zero.
    while (c.physicsAccumulator >= Time::fixedDeltaTime - 1e-6 && steps < kMaxPhysicsStepsPerFrame) {
        c.physicsAccumulator -= Time::fixedDeltaTime;
        physicsStep();
        ++steps;
    }
    // Drops the backlog at the cap; otherwise a slow frame would leave more steps to the next one,
    // making that slower still.
    if (steps == kMaxPhysicsStepsPerFrame) c.physicsAccumulator = 0.0;

    dispatch(frameList_, &Component::onFrame);
    resumeRoutines(Phase::Frame);
    // Comes after onFrame and the routines, so a call they schedule with no delay runs in this
    // same frame.
    runSchedules();
    forEachSystem([&](EngineSystem& s) { s.update(c.deltaTime, c.unscaledDeltaTime); });
    dispatch(lateFrameList_, &Component::onLateFrame);
    forEachSystem([&](EngineSystem& s) { s.render(); });
    // Destruction waits until the hooks, routines and rendering are over, so pointers to a
    // destroyed object hold for the rest of the frame it was destroyed in. The scene change
    // follows, once the queues are empty.
    flushDestroy();
    applySceneChange();
}

// Swaps deltaTime for the fixed step, so code that reads Time::deltaTime() gets the right value in
// both kinds of hook, and puts the frame's value back afterwards.
void Engine::physicsStep() {
    Clock& c = clock_;
    const float frameDt = c.deltaTime;
    c.inPhysicsStep = true;
    c.deltaTime = Time::fixedDeltaTime;
    dispatch(physicsStepList_, &Component::onPhysicsStep);
    forEachSystem([&](EngineSystem& s) { s.physicsStep(Time::fixedDeltaTime); });
    // Counted before the routines are looked at, because a physics wait is ready once the count
    // has passed the one it recorded.
    ++c.physicsSteps;
    resumeRoutines(Phase::Physics);
    c.deltaTime = frameDt;
    c.inPhysicsStep = false;
}

// The count is taken at the start, so components registered by a hook wait for the next dispatch.
// The second bound covers a list that shrinks meanwhile, and indexing survives a reallocation.
void Engine::dispatch(const std::vector<Component*>& list, void (Component::*hook)()) {
    const size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        Component* c = list[i];
        // Components stay in the lists while disabled, so these flags decide on each call; onStart
        // is guaranteed to have been called before the first hook.
        if (c->started_ && c->enableCalled_ && !c->destroying_) (c->*hook)();
    }
}

void Engine::runStarts() {
    // In the order the components were registered (a level's controller before the truck it
    // made); components enabled by an onStart wait for the next frame.
    std::vector<Component*> queue;
    // Taking the queue out leaves startQueue_ empty for components enabled by the hooks below.
    queue.swap(startQueue_);
    std::stable_sort(queue.begin(), queue.end(), [](Component* a, Component* b) { return a->order_ < b->order_; });
    for (Component* c : queue) {
        // A component disabled and enabled again before its start is queued twice; started_ lets
        // the second entry pass without effect.
        if (c->destroying_ || c->started_) continue;
        if (!c->enableCalled_) continue;  // queued again when it is enabled again
        c->started_ = true;
        c->onStart();
    }
}

// Reads the flag through the raw pointers, so it must run after destroying_ is set and before the
// components are freed.
void Engine::forgetDestroyed() {
    auto gone = [](Component* c) { return c->destroying_; };
    for (auto* list : {&live_, &physicsStepList_, &frameList_, &lateFrameList_, &startQueue_, &pending_})
        std::erase_if(*list, gone);
}

// By index: a system may register another one (on its first use) from inside its own hook.
void Engine::forEachSystem(const std::function<void(EngineSystem&)>& fn) {
    for (size_t i = 0; i < systems_.size(); ++i) fn(*systems_[i]);
}

// Systems are not owned. They are called in the order they were added, and adding one twice has no
// effect.
void Engine::addSystem(EngineSystem* system) {
    if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

void Engine::removeSystem(EngineSystem* system) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

// Components that are disabled or on inactive objects are not told, so one enabled later has to
// ask appPaused().
void Engine::setAppPaused(bool paused) {
    appPaused_ = paused;
    const size_t n = live_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = live_[i]; c->enableCalled_) c->onAppPause(paused);
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void Engine::componentAdded(Component& c) { pending_.push_back(&c); }

// Splits off components whose scene is live; those of a scene still being built stay pending until
// activate() makes it live. The whole batch is registered before the first onCreate, so order
// numbers follow the order of adding. An onCreate that instantiates starts a nested flush, which
// sees just the newer components because pending_ has been replaced by then.
void Engine::flushCreation() {
    std::vector<Component*> batch, keep;
    for (Component* c : pending_) {
        Scene* s = c->gameObject().scene();
        (s && s->live() ? batch : keep).push_back(c);
    }
    pending_ = std::move(keep);
    for (Component* c : batch) {
        if (c->destroying_) continue;
        c->registered_ = true;
        c->order_ = nextOrder_++;
        live_.push_back(c);
        if (c->hooks_ & Component::kPhysicsStepHook) physicsStepList_.push_back(c);
        if (c->hooks_ & Component::kFrameHook) frameList_.push_back(c);
        if (c->hooks_ & Component::kLateFrameHook) lateFrameList_.push_back(c);
    }
    // Components on inactive objects are registered but not created; activationChanged creates
    // them when the object first becomes active.
    for (Component* c : batch)
        if (!c->destroying_ && c->gameObject().activeInHierarchy()) createAndEnable(*c);
}

// Brings a component as far as its state allows and may be called repeatedly: created_ and
// enableCalled_ are set before their hooks, so a nested call does not run a hook twice.
void Engine::createAndEnable(Component& c) {
    if (!c.registered_ || c.destroying_) return;
    if (!c.created_) {
        c.created_ = true;
        // An onCreate may instantiate and so create other components; the outer one is put back so
        // that its later copyOf() calls still use its own map.
        Component* outer = creating_;
        creating_ = &c;
        c.onCreate();
        creating_ = outer;
        // The copy's references are settled: the map has done its work.
        c.copiedWith_.reset();
    }
    // Everything is tested again because onCreate may have disabled or deactivated the component.
    if (c.enabled_ && !c.enableCalled_ && !c.destroying_ && c.gameObject().activeInHierarchy()) {
        c.enableCalled_ = true;
        // started_ stays set for good, so onStart runs once however often the component is
        // disabled and enabled.
        if (!c.started_) startQueue_.push_back(&c);
        c.onEnable();
    }
}

// Runs hooks over the whole subtree after an object's activity changed. Handles are collected
// first, since a hook may free or rearrange objects.
void Engine::activationChanged(GameObject& object, bool nowActive) {
    std::vector<Ref<GameObject>> subtree;
    object.visit([&](GameObject& o) { subtree.emplace_back(&o); });
    for (auto& ref : subtree) {
        GameObject* o = ref.get();
        if (!o) continue;
        if (nowActive) {
            // A child that is switched off itself, or made so by an earlier hook, stays inactive
            // under an active parent.
            if (!o->activeInHierarchy()) continue;
            for (size_t i = 0; i < o->components_.size(); ++i) createAndEnable(*o->components_[i]);
        } else {
            // enabled_ is left alone, so reactivation enables the same components again. Routines
            // are stopped here but scheduled calls keep running.
            for (size_t i = 0; i < o->components_.size(); ++i) {
                Component& c = *o->components_[i];
                if (c.enableCalled_) {
                    c.enableCalled_ = false;
                    c.onDisable();
                }
                // Done outside the enabled check, because a disabled component can still have
                // routines.
                stopRoutinesOf(c);
            }
        }
    }
}

// Unlike deactivating the object, disabling a component stops neither its routines nor its
// scheduled calls.
void Engine::setComponentEnabled(Component& c, bool enabled) {
    if (c.enabled_ == enabled) return;
    c.enabled_ = enabled;
    // Before registration just the flag changes; flushCreation reads it when the component's turn
    // comes.
    if (!c.registered_ || c.destroying_) return;
    if (enabled) {
        createAndEnable(c);
    } else if (c.enableCalled_) {
        c.enableCalled_ = false;
        c.onDisable();
    }
}

// ---------------------------------------------------------------------------------------------
// Objects

GameObject* Engine::createObject(std::string name, GameObject* parent) {
    // A parent's scene wins, then the scene being built, then the active one, so a child shares
    // its parent's scene.
    Scene* scene = parent ? parent->scene() : (buildTarget_ ? buildTarget_ : active_.get());
    auto obj = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* raw = obj.get();
    raw->scene_ = scene;
    scene->objects_.push_back(std::move(obj));
    if (parent) {
        raw->transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&raw->transform_);
    }
    return raw;
}

// The object is flagged at once, which hides it from the find functions, but its components keep
// getting their hooks until destroyNow flags them at the end of the frame. A delayed request sets
// no flag until it is due.
void Engine::destroy(GameObject* object, float delay) {
    if (!object || object->destroying_) return;
    if (delay > 0.f) {
        delayedDestroys_.push_back({object, clock_.time + delay});
        return;
    }
    object->destroying_ = true;
    destroyQueue_.push_back(object);
}

void Engine::destroy(Component* component) {
    if (!component || component->destroying_) return;
    // destroying_ is not set here: flushDestroy takes a set flag as already handled and would skip
    // onDisable and onDestroy.
    componentDestroyQueue_.push_back(component);
}

void Engine::markAsTemplate(GameObject* object) {
    if (!object) return;
    // Read before the flag is set, to know whether there are components to disable. In a scene
    // that is not live none have been created yet.
    const bool was = object->activeInHierarchy();
    object->template_ = true;
    if (was && object->scene_ && object->scene_->live()) activationChanged(*object, false);
}

namespace {
// Packs both halves of an id into one key: index 2, generation 3 gives 0x0000000200000003. The
// generation keeps a reused index from matching an older object.
uint64_t copyKey(ObjectId id) { return (static_cast<uint64_t>(id.index) << 32) | id.generation; }
} // namespace

// Copies depth first, recording each original's id with its copy in map and each new component in
// made. The template mark is not copied, so the copy of a template takes part in the game.
GameObject* Engine::cloneTree(const GameObject& src, GameObject* parent, CopyMap& map, std::vector<Component*>& made) {
    GameObject* copy = createObject(src.name, parent);
    map[copyKey(src.id())] = {copy, copy->id()};
    copy->tag = src.tag;
    copy->layer = src.layer;
    copy->activeSelf_ = src.activeSelf_;
    copy->transform_.setLocalPosition(src.transform_.localPosition_);
    copy->transform_.setLocalRotation(src.transform_.localRotation_);
    copy->transform_.setLocalScale(src.transform_.localScale_);
    for (const auto& c : src.components_) {
        if (c->destroying_) continue;
        if (!c->cloner_) {
            logLine("instantiate: a component of " + src.name + " cannot be copied and was left out");
            continue;
        }
        auto clone = c->cloner_(*c);
        map[copyKey(c->id())] = {clone.get(), clone->id()};
        made.push_back(clone.get());
        copy->attach(std::move(clone));
    }
    for (const Transform* child : src.transform_.children_) cloneTree(*child->owner_, copy, map, made);
    return copy;
}

// Answers with a copy just while the onCreate of an instantiated component runs. The map keeps the
// copy's id beside its pointer, so a copy that has since been destroyed is noticed without
// touching it, and the original is returned.
Object* Engine::copyOfObject(Object* original) const {
    if (!creating_ || !creating_->copiedWith_) return original;
    auto it = creating_->copiedWith_->find(copyKey(original->id()));
    if (it == creating_->copiedWith_->end() || !Object::alive(it->second.id)) return original;
    return it->second.copy;
}

// The map must be handed to the components before flushCreation, which runs the onCreate hooks
// that use it. They share it, and each lets go after its own onCreate, so a component on an
// inactive object keeps the map until first activated.
GameObject* Engine::instantiate(const GameObject& original, GameObject* parent) {
    auto map = std::make_shared<CopyMap>();
    std::vector<Component*> made;
    GameObject* copy = cloneTree(original, parent, *map, made);
    for (Component* c : made) c->copiedWith_ = map;
    if (!parent) {
        // Without a parent the local pose is the world pose, so the original's world values
        // replace the local ones cloneTree copied.
        copy->transform_.setLocalPosition(original.transform_.position());
        copy->transform_.setLocalRotation(original.transform_.rotation());
        copy->transform_.setLocalScale(original.transform_.lossyScale());
    }
    flushCreation();
    return copy;
}

GameObject* Engine::instantiate(const std::function<GameObject*()>& prefab) {
    GameObject* made = prefab ? prefab() : nullptr;
    // Creates everything pending in live scenes, not just the prefab's objects, and does so even
    // for an empty prefab.
    flushCreation();
    return made;
}

void Engine::forEachLiveObject(const std::function<void(GameObject&)>& fn) const {
    for (const Scene* s : {active_.get(), persistent_.get()}) {
        // Objects that fn creates are not visited, and indexing stays valid if they make the
        // vector grow.
        const size_t n = s->objects_.size();
        for (size_t i = 0; i < n && i < s->objects_.size(); ++i) {
            GameObject& o = *s->objects_[i];
            if (!o.destroying_ && o.activeInHierarchy()) fn(o);
        }
    }
}

GameObject* Engine::find(std::string_view name) const {
    GameObject* found = nullptr;
    forEachLiveObject([&](GameObject& o) {
        // The walk has no early exit; the test on found makes the first match win.
        if (!found && o.name == name) found = &o;
    });
    return found;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    forEachLiveObject([&](GameObject& o) {
        if (!found && o.tag == tag) found = &o;
    });
    return found;
}

std::vector<GameObject*> Engine::findObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    forEachLiveObject([&](GameObject& o) {
        if (o.tag == tag) out.push_back(&o);
    });
    return out;
}

void Engine::dontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // The whole tree moves, even when a child is passed, so parent and child are not split between
    // scenes.
    GameObject* root = &object->transform_.root()->gameObject();
    if (root->scene_ == persistent_.get()) return;
    std::vector<GameObject*> moving;
    root->visit([&](GameObject& o) { moving.push_back(&o); });
    for (GameObject* o : moving) {
        auto& from = o->scene_->objects_;
        auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == o; });
        if (it == from.end()) continue;
        // Moving the unique_ptr leaves the object at its address, so handles, transform links and
        // component lists remain valid.
        persistent_->objects_.push_back(std::move(*it));
        from.erase(it);
        o->scene_ = persistent_.get();
    }
}

// ---------------------------------------------------------------------------------------------
// Destruction

void Engine::destroyNow(GameObject& object) {
    std::vector<GameObject*> subtree;
    object.visit([&](GameObject& o) { subtree.push_back(&o); });
    // The entire subtree is flagged before any hook runs, so a hook cannot enable a component that
    // is about to go.
    for (GameObject* o : subtree) {
        o->destroying_ = true;
        for (auto& c : o->components_) c->destroying_ = true;
        o->componentsChanged();
    }
    for (GameObject* o : subtree) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.enableCalled_) {
                c.enableCalled_ = false;
                c.onDisable();
            }
            // A component whose object was not active since it was added has had no onCreate and
            // gets no onDestroy.
            if (c.created_) c.onDestroy();
            stopRoutinesOf(c);
            cancelSchedules(c, nullptr);
        }
    }
    // Has to come after the hooks and before the deletes, while the flags can still be read.
    forgetDestroyed();
    // One pass over each scene the subtree lives in takes its objects out, keeping the order of
    // the rest; they are then freed children first, as they were visited backwards.
    const std::unordered_set<GameObject*> inSubtree(subtree.begin(), subtree.end());
    std::vector<Scene*> scenes;
    for (GameObject* o : subtree)
        if (std::find(scenes.begin(), scenes.end(), o->scene_) == scenes.end()) scenes.push_back(o->scene_);
    // Holds what was really taken out of a scene; the final loop deletes just these, so nothing is
    // freed that a scene still owns.
    std::unordered_set<GameObject*> owned;
    for (Scene* scene : scenes) {
        auto& objs = scene->objects_;
        auto kept = objs.begin();
        for (auto& p : objs) {
            if (inSubtree.count(p.get()))
                owned.insert(p.release());
            else
                *kept++ = std::move(p);
        }
        objs.erase(kept, objs.end());
    }
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)
        if (owned.count(*it)) delete *it;
}

void Engine::flushDestroy() {
    // Due objects are queued and go in this same flush; an object freed in the meantime gives a
    // null handle, which destroy() ignores. The index stays put after an erase because the next
    // entry moves into its place.
    for (size_t i = 0; i < delayedDestroys_.size();) {
        if (clock_.time >= delayedDestroys_[i].due) {
            destroy(delayedDestroys_[i].object.get());
            delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    // onDisable and onDestroy may destroy more, so this repeats until both queues are empty. Each
    // queue is taken out first, so new requests do not disturb the one being walked.
    while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        std::vector<Component*> gone;
        for (const Ref<Component>& ref : comps) {
            Component* c = ref.get();
            if (!c) continue;
            // Asked twice, or going with its object: handled once.
            if (c->destroying_ || c->gameObject().destroying_) continue;
            c->destroying_ = true;
            c->gameObject().componentsChanged();
            gone.push_back(c);
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                c->onDisable();
            }
            if (c->created_) c->onDestroy();
            stopRoutinesOf(*c);
            cancelSchedules(*c, nullptr);
        }
        // The lists must let go of these components before the loop below erases the unique_ptrs
        // that own them.
        forgetDestroyed();
        for (Component* c : gone) {
            auto& owned = c->gameObject().components_;
            owned.erase(std::remove_if(owned.begin(), owned.end(), [&](auto& p) { return p.get() == c; }),
                        owned.end());
        }
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (const Ref<GameObject>& r : objs)
            if (GameObject* o = r.get()) destroyNow(*o);
    }
    // Ended entries are removed here, when neither resumeRoutines nor runSchedules is walking the
    // lists.
    std::erase_if(routines_, [](auto& r) { return !r->handle && !r->running; });
    std::erase_if(schedules_, [](auto& s) { return s->cancelled; });
}

// ---------------------------------------------------------------------------------------------
// Routines

RoutineId Engine::startRoutine(Behaviour& owner, Routine routine) {
    // A disabled component may start a routine; just an inactive object or a component being
    // destroyed prevents it. Id 0 stands for not started.
    if (!owner.gameObject().activeInHierarchy() || owner.destroying_) {
        logLine("Routine not started: " + owner.gameObject().name + " is inactive");
        return 0;
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextRoutineId_++;
    entry->owner = &owner;
    entry->handle = routine.release();
    if (!entry->handle) return 0;
    // The entry lives on the heap, so this pointer holds even if the routine starts others and
    // routines_ grows.
    RoutineEntry* e = entry.get();
    routines_.push_back(std::move(entry));
    const RoutineId id = e->id;
    // Runs up to the first wait before the caller gets the id, so a short routine may already have
    // ended by then.
    resume(*e);
    return id;
}

void Engine::resume(RoutineEntry& e) {
    e.running = true;
    e.handle.resume();
    e.running = false;
    // A stop requested during the run takes effect here, at the next suspension, so the code up to
    // that wait still executes.
    if (e.cancelled || e.handle.done()) {
        e.handle.destroy();
        e.handle = {};
    }
}

// Does nothing for 0, an unknown id or a routine that has ended.
void Engine::stopRoutine(RoutineId id) {
    for (auto& e : routines_) {
        if (e->id != id || !e->handle) continue;
        if (e->running) {
            e->cancelled = true;
        } else {
            e->handle.destroy();
            e->handle = {};
        }
    }
}

void Engine::stopRoutinesOf(const Component& owner) {
    for (auto& e : routines_) {
        if (!e->handle || e->owner.get() != &owner) continue;
        if (e->running) {
            e->cancelled = true;
        } else {
            e->handle.destroy();
            e->handle = {};
        }
    }
}

// Routines started during this pass have already run to their first wait and are looked at next
// time, as the count is fixed here.
void Engine::resumeRoutines(Phase phase) {
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& e = *routines_[i];
        if (!e.handle || e.running) continue;
        // The owner was freed, so the coroutine is dropped instead of resuming with a dangling
        // owner.
        if (!e.owner) {
            e.handle.destroy();
            e.handle = {};
            continue;
        }
        const Wait& w = e.handle.promise().wait;
        bool ready = false;
        switch (w.kind) {
        case WaitKind::None: ready = phase == Phase::Frame; break;
        // With a wait until 1.0 and a clock that summed to 0.999995, the slack makes it ready now
        // rather than a frame later. Game time stands still at time scale 0, while RealTime waits
        // go on.
        case WaitKind::GameTime: ready = phase == Phase::Frame && clock_.time >= w.until - kDueSlack; break;
        case WaitKind::RealTime: ready = phase == Phase::Frame && clock_.realtime >= w.until - kDueSlack; break;
        case WaitKind::Frame: ready = phase == Phase::Frame && clock_.frameCount > w.after; break;
        case WaitKind::PhysicsStep: ready = phase == Phase::Physics && clock_.physicsSteps > w.after; break;
        // A missing condition counts as met.
        case WaitKind::Until: ready = phase == Phase::Frame && (!w.condition || w.condition()); break;
        }
        // The condition may have stopped this very routine.
        if (ready && e.handle) resume(e);
    }
}

// ---------------------------------------------------------------------------------------------
// Scheduled calls

ScheduleId Engine::schedule(Component& owner, std::string key, std::function<void()> fn, float delay,
                            float repeat) {
    auto e = std::make_unique<ScheduleEntry>();
    e->id = nextScheduleId_++;
    e->owner = &owner;
    e->key = std::move(key);
    e->fn = std::move(fn);
    // A negative delay counts as 0. Such a call is due at the next runSchedules, which is in the
    // next frame if it was made from another scheduled call.
    e->due = clock_.time + std::max(0.f, delay);
    e->repeat = repeat;
    const ScheduleId id = e->id;
    schedules_.push_back(std::move(e));
    return id;
}

// A null key cancels all calls of the owner, as destruction does.
void Engine::cancelSchedules(const Component& owner, const std::string* key) {
    for (auto& e : schedules_)
        if (e->owner.get() == &owner && (!key || e->key == *key)) e->cancelled = true;
}

void Engine::cancelSchedule(ScheduleId id) {
    for (auto& e : schedules_)
        if (e->id == id) e->cancelled = true;
}

// A single call is marked cancelled before it runs, so asked from inside itself this gives false;
// a repeating one gives true.
bool Engine::isScheduled(const Component& owner, const std::string& key) const {
    for (const auto& e : schedules_)
        if (!e->cancelled && e->owner.get() == &owner && e->key == key) return true;
    return false;
}

// Collects the due calls first, then runs them by due time, with equal times in the order they
// were scheduled. Calls added meanwhile wait for the next frame.
void Engine::runSchedules() {
    std::vector<ScheduleEntry*> due;
    for (auto& e : schedules_)
        if (!e->cancelled && e->due <= clock_.time + kDueSlack) due.push_back(e.get());
    std::stable_sort(due.begin(), due.end(), [](auto* a, auto* b) { return a->due < b->due; });
    for (ScheduleEntry* e : due) {
        // An earlier call in this pass may have cancelled this one.
        if (e->cancelled) continue;
        if (!e->owner) {
            e->cancelled = true;
            continue;
        }
        // Counting from the planned time avoids drift: due at 1.0 with repeat 0.5 and run at 1.02,
        // the next is due at 1.5. An entry runs once per frame at most, so a repeat shorter than a
        // frame catches up one call at a time.
        if (e->repeat > 0.f)
            e->due += e->repeat;
        else
            e->cancelled = true;
        // Copy: the call may schedule more and grow the list.
        auto fn = e->fn;
        fn();
    }
}

// ---------------------------------------------------------------------------------------------
// Scenes

void Engine::addScene(std::string name, SceneBuilder builder) {
    buildList_.emplace_back(std::move(name), std::move(builder));
}

// Indexes follow the order of addScene; with duplicate names the first is found.
int Engine::buildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i].first == name) return static_cast<int>(i);
    return -1;
}

std::string Engine::sceneNameAt(int index) const {
    return validIndex(index) ? buildList_[static_cast<size_t>(index)].first : std::string();
}

bool Engine::validIndex(int index) const { return index >= 0 && index < sceneCount(); }

bool Engine::loadScene(std::string_view name) {
    const int index = buildIndexOf(name);
    if (index < 0) {
        logLine("Scene '" + std::string(name) + "' cannot be loaded: it is not in the build list");
        return false;
    }
    return loadScene(index);
}

bool Engine::loadScene(int index) {
    if (!validIndex(index)) {
        logLine("Scene index " + std::to_string(index) + " cannot be loaded: the build list has " +
                std::to_string(sceneCount()) + " scenes");
        return false;
    }
    // Overwrites an earlier request, so the last one made in a frame is the one carried out.
    pendingLoad_ = index;
    return true;
}

bool Engine::reloadScene() {
    const int index = active_ ? active_->buildIndex() : -1;
    return loadScene(index);
}

std::shared_ptr<AsyncSceneLoad> Engine::loadSceneAsync(std::string_view name) {
    const int index = buildIndexOf(name);
    if (index < 0) {
        logLine("Scene '" + std::string(name) + "' cannot be loaded: it is not in the build list");
        return nullptr;
    }
    return loadSceneAsync(index);
}

std::shared_ptr<AsyncSceneLoad> Engine::loadSceneAsync(int index) {
    if (!validIndex(index)) {
        logLine("Scene index " + std::to_string(index) + " cannot be loaded: the build list has " +
                std::to_string(sceneCount()) + " scenes");
        return nullptr;
    }
    // One background load exists at a time. Nothing is built here; applySceneChange advances the
    // new load at the end of each frame.
    if (asyncLoad_) asyncLoad_->cancelled_ = true;
    asyncLoad_ = std::make_shared<AsyncSceneLoad>();
    asyncLoad_->name_ = buildList_[static_cast<size_t>(index)].first;
    asyncLoad_->index_ = index;
    return asyncLoad_;
}

// Makes a scene that is not live and runs its builder, so components added to it stay pending. The
// caller takes ownership of the object returned through buildOut, whose parts_ still have to be
// run.
std::unique_ptr<Scene> Engine::buildScene(int index, SceneBuild*& buildOut) {
    auto scene = std::make_unique<Scene>(buildList_[static_cast<size_t>(index)].first, index);
    auto build = new SceneBuild(*scene);
    forEachSystem([&](EngineSystem& s) { s.sceneCreated(*scene); });
    // Saved and put back so that a build started inside another returns to the outer scene.
    Scene* previousTarget = buildTarget_;
    buildTarget_ = scene.get();
    if (const auto& builder = buildList_[static_cast<size_t>(index)].second) builder(*build);
    buildTarget_ = previousTarget;
    buildOut = build;
    return scene;
}

// A live scene is taken down root by root with its hooks; one that was not live had none called
// and is simply freed.
void Engine::unloadScene(std::unique_ptr<Scene>& scene) {
    if (!scene) return;
    if (scene->live_) {
        // The hooks of one root may free another, so each is checked before use.
        for (GameObject* root : scene->rootObjects())
            if (Object::alive(root->id())) destroyNow(*root);
    }
    // pending_ holds raw pointers, so this scene's components must leave it before the scene frees
    // them.
    std::erase_if(pending_, [&](Component* c) { return c->gameObject().scene() == scene.get(); });
    scene.reset();
}

// The old scene is gone before the new one goes live, so their objects do not meet in one frame.
// live_ must be set before the flush, which skips scenes that are not live; onStart follows in the
// next runStarts.
void Engine::activate(std::unique_ptr<Scene> scene) {
    unloadScene(active_);
    active_ = std::move(scene);
    active_->live_ = true;
    flushCreation();
}

bool Engine::loadSceneNow(int index) {
    if (!validIndex(index)) {
        logLine("Scene index " + std::to_string(index) + " cannot be loaded: the build list has " +
                std::to_string(sceneCount()) + " scenes");
        return false;
    }
    SceneBuild* raw = nullptr;
    auto scene = buildScene(index, raw);
    std::unique_ptr<SceneBuild> build(raw);
    Scene* previousTarget = buildTarget_;
    buildTarget_ = scene.get();
    // Runs all the parts at once, where a background load does one per frame.
    for (auto& part : build->parts_) part();
    buildTarget_ = previousTarget;
    activate(std::move(scene));
    return true;
}

// Each call does one piece of work: first the builder, then one part at a time.
void Engine::advanceAsyncLoad() {
    AsyncSceneLoad& a = *asyncLoad_;
    if (!a.staged_) {
        SceneBuild* raw = nullptr;
        a.staged_ = buildScene(a.index_, raw);
        a.build_.reset(raw);
    } else if (a.partsDone_ < a.build_->parts_.size()) {
        Scene* previousTarget = buildTarget_;
        buildTarget_ = a.staged_.get();
        a.build_->parts_[a.partsDone_++]();
        buildTarget_ = previousTarget;
    }
    // The builder counts as one step: with 3 parts the progress goes 0.225, 0.45, 0.675, 0.9 and
    // then waits for allowSceneActivation.
    const size_t total = a.build_->parts_.size() + 1;
    a.progress_ = kLoadedProgress * static_cast<float>(a.partsDone_ + 1) / static_cast<float>(total);
    if (a.partsDone_ == a.build_->parts_.size() && a.allowSceneActivation) {
        // Keeps the object behind a alive once asyncLoad_ lets go. It lets go before activate(),
        // so a hook of the new scene can start another background load without cancelling this
        // one.
        auto keep = asyncLoad_;
        asyncLoad_.reset();
        a.progress_ = 1.f;
        a.build_.reset();
        activate(std::move(a.staged_));
        // Set after activation, so whoever sees the load done finds the new scene active and its
        // components created.
        a.done_ = true;
    }
}

// A direct request beats a background load, which is cancelled, and is carried out in the same
// frame.
void Engine::applySceneChange() {
    if (pendingLoad_ >= 0) {
        const int index = pendingLoad_;
        // Cleared before loading, so a request made by the new scene's hooks is kept for the next
        // frame.
        pendingLoad_ = -1;
        if (asyncLoad_) {
            asyncLoad_->cancelled_ = true;
            // The staged scene may be freed with the load, so its components leave pending_ first.
            std::erase_if(pending_, [&](Component* c) { return c->gameObject().scene() == asyncLoad_->staged_.get(); });
            asyncLoad_.reset();
        }
        loadSceneNow(index);
        return;
    }
    if (asyncLoad_) advanceAsyncLoad();
}

} // namespace hw

namespace hw::Time {

// During a physics step this gives the fixed step instead of the frame's time.
float deltaTime() { return Engine::get().clock().deltaTime; }
float unscaledDeltaTime() { return Engine::get().clock().unscaledDeltaTime; }
double time() { return Engine::get().clock().time; }
double realtimeSinceStartup() { return Engine::get().clock().realtime; }
float timeScale() { return Engine::get().clock().timeScale; }
// Negative scales become 0, which stops game time and physics. The frame's delta is computed at
// its start, so a change takes effect from the next frame.
void setTimeScale(float scale) { Engine::get().clock().timeScale = scale < 0.f ? 0.f : scale; }
int64_t frameCount() { return Engine::get().clock().frameCount; }
int64_t physicsStepCount() { return Engine::get().clock().physicsSteps; }

} // namespace hw::Time

/*
 * Checks when the engine calls the hooks of behaviours and when objects come into being, change
 * and go. Most tests attach a Recorder, run frames by hand and compare the shared event list with
 * the expected order; others use small local behaviours that note what they see. Creation waits
 * for the next frame, while switching objects or behaviours on and off calls hooks at once, so a
 * test clears the list between steps to look at one step alone. The engine and the list are global
 * and are reset for each test.
 */
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace hw;

namespace {

// Shared by all recorders, so the list shows the order of hooks across objects and not just within
// one.
std::vector<std::string> g_events;

// Records every hook it receives as "<label>:<hook>".
class Recorder : public Behaviour {
public:
    // Read when a hook runs, so a label set after addComponent still shows up in the create event.
    // Copies made by instantiate carry it along.
    std::string label = "r";
    void onCreate() override { g_events.push_back(label + ":create"); }
    void onEnable() override { g_events.push_back(label + ":enable"); }
    void onDisable() override { g_events.push_back(label + ":disable"); }
    void onStart() override { g_events.push_back(label + ":start"); }
    void onPhysicsStep() override { g_events.push_back(label + ":step"); }
    void onFrame() override { g_events.push_back(label + ":frame"); }
    void onDestroy() override { g_events.push_back(label + ":destroy"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    // The reset comes first, because objects it removes may still write destroy events, which the
    // clear then drops.
    void SetUp() override {
        Engine::get().reset();
        g_events.clear();
    }
    void TearDown() override { Engine::get().reset(); }
    static void frame(float dt = 0.02f) { Engine::get().frame(dt); }
    // Does not run any hook: the recorder is created by the next frame, which leaves time to set
    // its label or deactivate its object.
    static Recorder* make(const std::string& label, GameObject* parent = nullptr) {
        auto* r = createObject(label, parent)->addComponent<Recorder>();
        r->label = label;
        return r;
    }
};

// A frame of 0.02 s holds exactly one physics step, hence the single step event. The second frame
// shows that create, enable and start do not repeat.
TEST_F(LifecycleTest, FirstFrameRunsCreateEnableStartStepFrameInOrder) {
    make("a");
    EXPECT_TRUE(g_events.empty()) << "no hook may run before the fields are set";
    frame(0.02f);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a:create", "a:enable", "a:start", "a:step", "a:frame"}));
    g_events.clear();
    frame(0.02f);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a:step", "a:frame"}));
}

TEST_F(LifecycleTest, FieldsSetAfterAddComponentAreSeenAtCreation) {
    struct Reader : Behaviour {
        // The start value -1 tells a hook that did not run from one that saw the default 0.
        int value = 0, seen = -1;
        void onCreate() override { seen = value; }
    };
    auto* r = createObject("o")->addComponent<Reader>();
    r->value = 7;
    frame();
    EXPECT_EQ(r->seen, 7);
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesChildrenAndActivatingEnablesThem) {
    Recorder* parent = make("p");
    make("c", &parent->gameObject());
    frame();
    g_events.clear();
    // The hooks run inside setActive, parent before child, so the list is complete without another
    // frame.
    parent->gameObject().setActive(false);
    EXPECT_EQ(g_events, (std::vector<std::string>{"p:disable", "c:disable"}));
    g_events.clear();
    frame();
    EXPECT_TRUE(g_events.empty()) << "inactive objects get no frames";
    parent->gameObject().setActive(true);
    // Coming back brings enable alone; create and start belong to the first activation.
    EXPECT_EQ(g_events, (std::vector<std::string>{"p:enable", "c:enable"}));
}

TEST_F(LifecycleTest, ObjectBuiltInactiveIsCreatedAndStartedWhenFirstActivated) {
    Recorder* r = make("late");
    r->gameObject().setActive(false);
    frame();
    EXPECT_TRUE(g_events.empty());
    // Activation creates and enables at once, but start waits for the next frame, where it must
    // come before the step and the frame hook.
    r->gameObject().setActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"late:create", "late:enable"}));
    g_events.clear();
    frame();
    EXPECT_EQ(g_events.front(), "late:start");
}

TEST_F(LifecycleTest, ObjectCreatedDuringAFrameStartsBeforeItsFirstFrame) {
    struct Spawner : Behaviour {
        bool done = false;
        // Runs in the frame phase, after that frame's creations are done. The new object therefore
        // waits for the next frame and then gets its whole sequence in it. The flag keeps the
        // spawner from adding another.
        void onFrame() override {
            if (done) return;
            done = true;
            auto* r = createObject("spawned")->addComponent<Recorder>();
            r->label = "s";
        }
    };
    createObject("spawner")->addComponent<Spawner>();
    frame();
    EXPECT_TRUE(g_events.empty());
    frame();
    EXPECT_EQ(g_events, (std::vector<std::string>{"s:create", "s:enable", "s:start", "s:step", "s:frame"}));
}

TEST_F(LifecycleTest, DestructionIsDeferredToTheEndOfTheFrameAndHandlesReadEmpty) {
    struct Killer : Behaviour {
        Ref<GameObject> victim;
        bool sawVictimAfterDestroy = false;
        void onFrame() override {
            if (!victim) return;
            // The request just queues the victim, so the handle still reads as set on the next
            // line. It turns empty when the frame ends.
            destroy(victim);
            sawVictimAfterDestroy = static_cast<bool>(victim);
        }
    };
    Recorder* victim = make("v");
    auto* killer = createObject("k")->addComponent<Killer>();
    killer->victim = &victim->gameObject();
    // A second handle, to the component rather than its object, shows that destroying the object
    // empties handles to its parts as well.
    Ref<Recorder> handle = victim;
    frame();
    EXPECT_TRUE(killer->sawVictimAfterDestroy) << "the object lives until the end of the frame";
    EXPECT_FALSE(handle) << "a handle to a destroyed component reads empty";
    EXPECT_FALSE(killer->victim);
    EXPECT_EQ(g_events.back(), "v:destroy");
    EXPECT_EQ(findObject("v"), nullptr);
}

TEST_F(LifecycleTest, DestroyingSubtreesFreesChildrenFirstAndKeepsTheOrderOfTheRest) {
    // Freed objects say so from their destructor; the scene keeps the rest in creation order.
    struct FreeRecorder : Component {
        std::string label;
        ~FreeRecorder() override { g_events.push_back(label + ":freed"); }
    };
    // Hides the fixture's make in this test, because these objects need a component that reports
    // its destructor.
    auto make = [](const std::string& name, GameObject* parent) {
        GameObject* o = createObject(name, parent);
        o->addComponent<FreeRecorder>()->label = name;
        return o;
    };
    GameObject* a = make("a", nullptr);
    // The inner call runs first, so a1 exists before a11 is placed under it.
    make("a11", make("a1", a));
    make("a2", a);
    make("b", nullptr);
    GameObject* c = make("c", nullptr);
    make("c1", c);
    make("d", nullptr);
    frame();
    g_events.clear();
    destroy(c);
    destroy(a);
    frame();
    // Subtrees go in the order of the destroy calls, so c's comes before a's although a is older.
    // Within a subtree children go before their parent and later siblings before earlier ones: a2,
    // then a11 and a1, then a.
    EXPECT_EQ(g_events, (std::vector<std::string>{"c1:freed", "c:freed", "a2:freed", "a11:freed", "a1:freed", "a:freed"}));
    std::vector<std::string> left;
    for (const auto& o : Engine::get().activeScene()->objects()) left.push_back(o->name);
    EXPECT_EQ(left, (std::vector<std::string>{"b", "d"}));
    EXPECT_NE(findObject("d"), nullptr);
}

TEST_F(LifecycleTest, AComponentDestroyedTwiceInAFrameGoesOnce) {
    Recorder* r = make("twice");
    frame();
    g_events.clear();
    // Both requests fall in the same frame, so the second meets a component that is already
    // queued. It must run the destroy hook once and leave the object itself in place.
    Engine::get().destroy(r);
    Engine::get().destroy(r);
    frame();
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "twice:destroy"), 1);
    EXPECT_EQ(findObject("twice")->getComponent<Recorder>(), nullptr);
}

// getComponent remembers what it found per type: adding a component and starting to destroy one
// must both be seen by the next lookup, also from the hooks that the destruction runs.
TEST_F(LifecycleTest, ComponentLookupsFollowAddsAndDestructions) {
    // Static because a local class cannot use the ordinary variables of the function around it. It
    // outlives the test, so it is cleared for repeated runs.
    static std::vector<const Recorder*> seenAtDisable;
    seenAtDisable.clear();
    struct Peer : Behaviour {
        void onDisable() override { seenAtDisable.push_back(gameObject().getComponent<Recorder>()); }
    };
    GameObject* o = createObject("o");
    EXPECT_EQ(o->getComponent<Recorder>(), nullptr) << "a remembered miss";
    Recorder* first = o->addComponent<Recorder>();
    EXPECT_EQ(o->getComponent<Recorder>(), first);
    // A lookup by base class must find the same component, so an add has to refresh what is
    // remembered for base types too.
    EXPECT_EQ(o->getComponent<Behaviour>(), first);
    Recorder* second = o->addComponent<Recorder>();
    EXPECT_EQ(o->getComponent<Recorder>(), first) << "the first one stays the answer";
    auto* peer = o->addComponent<Peer>();
    frame();

    // With the first recorder gone, both the exact and the base lookup must move on to the second
    // instead of returning the old pointer.
    Engine::get().destroy(first);
    frame();
    EXPECT_EQ(o->getComponent<Recorder>(), second);
    EXPECT_EQ(o->getComponent<Behaviour>(), second);

    // The recorder is queued ahead of the peer. When the peer's disable hook asks for it, the
    // lookup must already give null.
    Engine::get().destroy(second);
    Engine::get().destroy(peer);
    frame();
    EXPECT_EQ(seenAtDisable, (std::vector<const Recorder*>{nullptr})) << "a component on its way out is not found";
    EXPECT_EQ(o->getComponent<Behaviour>(), nullptr);

    // The peer is added before the recorder this time and the whole object is destroyed, so the
    // hook's lookup must give null without the recorder having been destroyed by its own request.
    o->addComponent<Peer>();
    o->addComponent<Recorder>();
    frame();
    ASSERT_NE(o->getComponent<Recorder>(), nullptr);
    destroy(o);
    frame();
    EXPECT_EQ(seenAtDisable, (std::vector<const Recorder*>{nullptr, nullptr})) << "nor are those of a dying object";
}

TEST_F(LifecycleTest, DisablingABehaviourStopsItsFramesButNotItsObject) {
    Recorder* r = make("a");
    frame();
    // The disable and enable hooks run inside setEnabled; the frame between them must add no event
    // for this behaviour.
    r->setEnabled(false);
    EXPECT_EQ(g_events.back(), "a:disable");
    g_events.clear();
    frame();
    EXPECT_TRUE(g_events.empty());
    r->setEnabled(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a:enable"}));
}

TEST_F(LifecycleTest, FindSeesOnlyActiveLiveObjects) {
    GameObject* a = createObject("Same");
    a->tag = "Vehicle";
    frame();
    EXPECT_EQ(findObject("Same"), a);
    EXPECT_EQ(findWithTag("Vehicle"), a);
    // Deactivating hides the object from both searches at once, without a frame in between.
    a->setActive(false);
    EXPECT_EQ(findObject("Same"), nullptr);
    EXPECT_EQ(findWithTag("Vehicle"), nullptr);
}

TEST_F(LifecycleTest, InstantiateCopiesChildrenAndBehavioursAndCreatesThemAtOnce) {
    GameObject* tmpl = createObject("Truck");
    tmpl->transform().setPosition({1, 2, 3});
    tmpl->tag = "Vehicle";
    auto* r = tmpl->addComponent<Recorder>();
    r->label = "copy";
    GameObject* wheel = createObject("Wheel", tmpl);
    wheel->transform().setLocalPosition({0, -1, 2});
    // Marked before the first frame, so the template's recorder does not get a create event.
    Engine::get().markAsTemplate(tmpl);
    frame();
    EXPECT_TRUE(g_events.empty()) << "templates take no part in the game";
    EXPECT_EQ(findObject("Truck"), nullptr);

    GameObject* copy = Engine::get().instantiate(*tmpl);
    // The hooks ran inside instantiate, and the label in them shows that fields are copied before
    // create is called.
    EXPECT_EQ(g_events, (std::vector<std::string>{"copy:create", "copy:enable"}));
    EXPECT_EQ(copy->tag, "Vehicle");
    EXPECT_EQ(copy->transform().position(), glm::vec3(1, 2, 3));
    ASSERT_NE(copy->transform().find("Wheel"), nullptr);
    // The wheel's local offset is added to the truck's position: (1, 2, 3) + (0, -1, 2) = (1, 1,
    // 5).
    EXPECT_EQ(copy->transform().find("Wheel")->position(), glm::vec3(1, 1, 5));
    // The copy keeps the template's name, and the search finds the copy because templates are left
    // out.
    EXPECT_EQ(findObject("Truck"), copy);
}

TEST_F(LifecycleTest, CopiedComponentsCanFollowTheirReferencesIntoTheCopy) {
    struct Pointer : Behaviour {
        Ref<GameObject> target;
        Ref<GameObject> outside;
        void onCreate() override {
            followCopy(target);
            followCopy(outside);
        }
    };
    GameObject* elsewhere = createObject("Elsewhere");
    GameObject* tmpl = createObject("Rig");
    GameObject* wheel = createObject("Wheel", tmpl);
    GameObject* spare = createObject("Spare", tmpl);
    spare->setActive(false);
    // One pointer sits on the active root and one on the inactive spare, to cover a create hook
    // that runs during instantiate and one that runs later. Both refer to the template's wheel and
    // to an object outside the rig.
    for (GameObject* holder : {tmpl, spare}) {
        auto* p = holder->addComponent<Pointer>();
        p->target = wheel;
        p->outside = elsewhere;
    }
    Engine::get().markAsTemplate(tmpl);
    frame();

    GameObject* copy = Engine::get().instantiate(*tmpl);
    auto* atOnce = copy->getComponent<Pointer>();
    // The name lookup starts at the copy's root, so it yields the copy's own wheel; the reference
    // must equal it and not the template's.
    EXPECT_EQ(atOnce->target.get(), &copy->transform().find("Wheel")->gameObject());
    EXPECT_EQ(atOnce->outside.get(), elsewhere) << "what lies outside the copy stays";
    // A part first activated later still follows into its own copy.
    GameObject* copiedSpare = &copy->transform().find("Spare")->gameObject();
    copiedSpare->setActive(true);
    EXPECT_EQ(copiedSpare->getComponent<Pointer>()->target.get(), &copy->transform().find("Wheel")->gameObject());
    // Outside a copy's creation nothing is re-pointed.
    Ref<GameObject> plain = wheel;
    followCopy(plain);
    EXPECT_EQ(plain.get(), wheel);
}

TEST_F(LifecycleTest, PhysicsStepsFollowGameTimeAndStopAtTimeScaleZero) {
    struct Counter : Behaviour {
        int steps = 0;
        void onPhysicsStep() override { ++steps; }
    };
    auto* c = createObject("c")->addComponent<Counter>();
    // A frame of 0.05 s holds two and a half steps of 0.02 s. The remainder must carry over to the
    // next frame for 0.5 s to give 25 steps; dropping it would give 20.
    for (int i = 0; i < 10; ++i) frame(0.05f);  // 0.5 s
    EXPECT_EQ(c->steps, 25);
    Time::setTimeScale(0.f);
    for (int i = 0; i < 10; ++i) frame(0.05f);
    EXPECT_EQ(c->steps, 25);
    // The last frame had no game time, but the unscaled time still shows its full 0.05 s.
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.05f);
}

TEST_F(LifecycleTest, FrameTimeIsCappedAtAThirdOfASecond) {
    // A frame of 2 s moves game time by a third of a second, which bounds the physics steps after
    // a long stall. The real-time clock is not capped and counts all 2 s.
    frame(2.f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.f / 3.f);
    EXPECT_NEAR(Time::time(), 1.0 / 3.0, 1e-6);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 2.0, 1e-6);
}

TEST_F(LifecycleTest, AppPauseReachesEnabledBehaviours) {
    struct Pausable : Behaviour {
        std::vector<bool> seen;
        void onAppPause(bool p) override { seen.push_back(p); }
    };
    auto* p = createObject("p")->addComponent<Pausable>();
    // The behaviour must be created and enabled before it can receive the pause calls, which
    // arrive directly and without a further frame.
    frame();
    Engine::get().setAppPaused(true);
    Engine::get().setAppPaused(false);
    EXPECT_EQ(p->seen, (std::vector<bool>{true, false}));
}

} // namespace

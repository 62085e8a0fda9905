/*
 * Checks which trigger and contact hooks run, on which objects and in what order. Recorder
 * behaviours write each call as a line of text into one shared log; the tests place bodies, step
 * the physics and then count lines or compare their positions. The expected life of an overlap is
 * one enter, stays while it lasts and one exit with nothing after it, however the overlap ends.
 * The later tests cover child colliders, solid contacts, handlers that destroy or disable objects
 * in the middle of an event, and a floor that turns into a trigger.
 */
#include "physics_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace hw;
using hw::test::PhysicsTest;

namespace {

// Shared by the recorders of a test, so the order of events on different objects can be compared.
// Tests clear it to count only what follows.
std::vector<std::string> g_log;

// Writes "<label> <event> <other object>" for every trigger and contact hook.
class Recorder : public Behaviour {
public:
    // Says which recorder wrote a line: with the label "zone", a crate coming in gives "zone enter
    // Crate".
    std::string label;
    void onTriggerEnter(Collider& o) override { g_log.push_back(label + " enter " + o.objectName()); }
    void onTriggerStay(Collider& o) override { g_log.push_back(label + " stay " + o.objectName()); }
    void onTriggerExit(Collider& o) override { g_log.push_back(label + " exit " + o.objectName()); }
    void onContact(Collision& c) override {
        g_log.push_back(label + " contact " + c.gameObject->name);
        // Copies the collision so that a test can look at it after the step. A later contact
        // overwrites it.
        lastContact = c;
    }
    void onContactExit(Collision& c) override { g_log.push_back(label + " contactExit " + c.gameObject->name); }
    Collision lastContact;
};

// Handles the stays through the class it derives from.
class InheritedRecorder : public Recorder {};

// Handles no trigger event at all.
class Deaf : public Behaviour {};

class EventsTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        g_log.clear();
    }
    static Recorder* record(GameObject* o, const std::string& label) {
        auto* r = o->addComponent<Recorder>();
        r->label = label;
        return r;
    }
    // A static trigger box of 4 m at the origin.
    static BoxCollider* zone(const std::string& name = "Zone") {
        // The object gets no Rigidbody, which is what makes the zone static. Its box reaches 2 m
        // from the origin on each side.
        GameObject* z = createObject(name);
        auto* box = z->addComponent<BoxCollider>();
        box->size = glm::vec3(4.f);
        box->isTrigger = true;
        return box;
    }
    static int count(const std::string& line) { return static_cast<int>(std::count(g_log.begin(), g_log.end(), line)); }
    // Gives the first matching line, or -1 when there is none. Since -1 is less than any position,
    // a check that one line comes before another also needs a check that the first exists.
    static int indexOf(const std::string& line) {
        auto it = std::find(g_log.begin(), g_log.end(), line);
        return it == g_log.end() ? -1 : static_cast<int>(it - g_log.begin());
    }
};

TEST_F(EventsTest, KinematicBodyPassingThroughATriggerGetsEnterStayExitInOrderOnBothSides) {
    record(&zone()->gameObject(), "zone");
    Rigidbody* mover = box("Mover", glm::vec3(-6.f, 0.f, 0.f));
    mover->isKinematic = true;
    record(&mover->gameObject(), "mover");
    for (int i = 0; i < 120; ++i) {
        // Moves from x = -6 to 5.9 in steps of 0.1. The zone reaches 2 m and the 1 m box half a
        // metre, so they overlap between about -2.5 and 2.5. That is some 50 steps, well inside
        // the limits of 30 and 60.
        mover->transform().setPosition(glm::vec3(-6.f + 0.1f * static_cast<float>(i), 0.f, 0.f));
        step();
    }
    EXPECT_EQ(count("zone enter Mover"), 1);
    EXPECT_EQ(count("zone exit Mover"), 1);
    EXPECT_EQ(count("mover enter Zone"), 1);
    EXPECT_EQ(count("mover exit Zone"), 1);
    const int stays = count("zone stay Mover");
    EXPECT_GT(stays, 30) << "a stay for every step inside (about 5 m at 0.1 m per step)";
    EXPECT_LT(stays, 60);
    const auto firstStay = indexOf("zone stay Mover");
    EXPECT_LT(indexOf("zone enter Mover"), firstStay);
    // Finds the last stay by searching backwards. The distance from the match to rend is its
    // forward index plus one, hence the -1: a last stay at index 5 gives 6 - 1 = 5.
    EXPECT_LT(static_cast<int>(g_log.rend() - std::find(g_log.rbegin(), g_log.rend(), "zone stay Mover")) - 1,
              indexOf("zone exit Mover"));
}

TEST_F(EventsTest, StaysReachEveryHandlerOfTheObjectInOrderPastTheComponentsThatHandleNone) {
    // Components that handle no stay are passed over; those that do, their own class or a base,
    // each hear every step, in the order they were added.
    GameObject* z = &zone()->gameObject();
    z->addComponent<Deaf>();
    record(z, "first");
    z->addComponent<Deaf>();
    // This class overrides nothing itself, so its stays arrive only if a handler found in a base
    // class counts as one.
    z->addComponent<InheritedRecorder>()->label = "inherited";
    Rigidbody* crate = box("Crate", glm::vec3(0.5f, 0.f, 0.f), glm::vec3(0.5f));
    crate->isKinematic = true;
    step(10);
    const int stays = count("first stay Crate");
    // Leaves room for the step or two in which the overlap is first found. The exact number does
    // not matter, only that both handlers share it.
    EXPECT_GE(stays, 8);
    EXPECT_EQ(count("inherited stay Crate"), stays);
    const int first = indexOf("first stay Crate");
    ASSERT_GE(first, 0);
    // The two lines must be neighbours: within one step the handlers are called one after the
    // other, in the order they were added, and not each in a pass of its own.
    EXPECT_EQ(g_log[static_cast<size_t>(first) + 1], "inherited stay Crate");
}

TEST_F(EventsTest, BodyAsleepInATriggerStaysInIt) {
    ground();
    record(&zone()->gameObject(), "zone");
    Rigidbody* crate = box("Crate", glm::vec3(0.f, 0.5f, 0.f));
    // Gives the crate time to settle and fall asleep. The assertion that follows guards the point
    // of the test, since a crate still awake would prove nothing about sleeping ones.
    seconds(4.f);
    ASSERT_TRUE(crate->isSleeping());
    g_log.clear();
    step(10);
    // The log was cleared after the crate fell asleep, so ten steps must give exactly ten stays.
    EXPECT_EQ(count("zone stay Crate"), 10);
    EXPECT_EQ(count("zone exit Crate"), 0);
}

// A pair of a trigger and an object Bullet never moves is not tested again while neither moves:
// the stays must go on all the same, and any way of ending the overlap must still end it. The
// zone is a ball, and the moves stay within its bounding box, so only the shapes' test can tell.
TEST_F(EventsTest, KinematicBodyStandingInATriggerStaysUntilEitherMovesOrChanges) {
    const std::vector<std::string> ways = {"body moved to a corner", "zone moved a little", "zone shrunk",
                                           "body's box moved off"};
    for (const std::string& way : ways) {
        // Starts each way from an empty world, so the zone and crate of the previous round cannot
        // add lines to the log.
        Engine::get().reset();
        g_log.clear();
        GameObject* z = createObject("Zone");
        auto* ball = z->addComponent<SphereCollider>();
        ball->radius = 2.f;
        ball->isTrigger = true;
        record(z, "zone");
        Rigidbody* crate = box("Crate", glm::vec3(1.f, 0.f, 0.f), glm::vec3(0.5f));
        crate->isKinematic = true;
        step(12);
        EXPECT_EQ(count("zone enter Crate"), 1) << way;
        EXPECT_GE(count("zone stay Crate"), 10) << way << ": a stay every step while both stand still";
        g_log.clear();
        auto* crateBox = crate->gameObject().getComponent<BoxCollider>();
        // The crate's nearest corner is now at (1.5, 1.5), about 2.12 from the centre and so
        // outside the radius of 2. Its box still lies within the ball's bounding box, which
        // reaches 2 along each axis.
        if (way == "body moved to a corner") crate->transform().setPosition(glm::vec3(1.75f, 1.75f, 0.f));
        // The crate's nearest edge, at (0.75, -0.25), is now about 2.13 from the ball's centre.
        // The ball's bounding box still reaches x = 1.1 and y = 0.4 and so overlaps the crate.
        if (way == "zone moved a little") z->transform().setPosition(glm::vec3(-0.9f, -1.6f, 0.f));
        if (way == "zone shrunk") {
            // The ball now ends 0.3 from the origin, while the crate begins at 0.75. Neither
            // transform changes, so the exit has to come from the new shape alone.
            ball->radius = 0.3f;
            ball->refresh();
        }
        if (way == "body's box moved off") {
            // Shifts only the collider. The crate's transform stays inside the zone, so a test of
            // positions would miss the exit.
            crateBox->center = glm::vec3(8.f, 0.f, 0.f);
            crateBox->refresh();
        }
        step(3);
        EXPECT_EQ(count("zone exit Crate"), 1) << way;
        EXPECT_EQ(indexOf("zone exit Crate"), static_cast<int>(g_log.size()) - 1) << way << ": no stay after the exit";
    }
}

TEST_F(EventsTest, StaticColliderInsideAStaticTriggerSendsNothing) {
    record(&zone()->gameObject(), "zone");
    // The post stands at the origin, fully inside the zone, but neither object has a body. Overlap
    // alone is therefore not enough to raise an event.
    createObject("Post")->addComponent<BoxCollider>();
    seconds(0.5f);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(EventsTest, ColliderLeavingTheWorldSendsOneExitAndNothingMore) {
    const std::vector<std::string> ways = {"disable", "deactivate", "destroy", "switch to solid"};
    for (const std::string& way : ways) {
        Engine::get().reset();
        g_log.clear();
        BoxCollider* z = zone();
        record(&z->gameObject(), "zone");
        Rigidbody* crate = box("Crate", glm::vec3(0.f));
        crate->isKinematic = true;
        step(3);
        // Stops the test here if the overlap never began, because the count of exits below would
        // then mean nothing.
        ASSERT_EQ(count("zone enter Crate"), 1) << way;
        auto* col = crate->gameObject().getComponent<BoxCollider>();
        if (way == "disable") col->setEnabled(false);
        if (way == "deactivate") crate->gameObject().setActive(false);
        if (way == "destroy") destroy(&crate->gameObject());
        // The one way that changes the zone and not the crate: a collider that stops being a
        // trigger must also close its open overlaps.
        if (way == "switch to solid") z->isTrigger = false;
        step(5);
        // The line contains the crate's name even when the crate was destroyed, so its collider
        // must still be readable while the exit is delivered.
        EXPECT_EQ(count("zone exit Crate"), 1) << way;
        const auto exitAt = indexOf("zone exit Crate");
        EXPECT_EQ(exitAt, static_cast<int>(g_log.size()) - 1) << way << ": nothing after the exit";
    }
}

TEST_F(EventsTest, ChildColliderReportsItsOwnNameToTheTriggerAndItsBodyHearsToo) {
    record(&zone()->gameObject(), "zone");
    Rigidbody* truck = box("Truck", glm::vec3(0.f, 0.f, 20.f));
    truck->isKinematic = true;
    record(&truck->gameObject(), "truck");
    GameObject* back = createObject("CarBack", &truck->gameObject());
    // Puts the marker 2 m behind the truck, far enough for it to enter a zone ahead of the truck's
    // own box.
    back->transform().setLocalPosition(glm::vec3(0.f, 0.f, -2.f));
    auto* marker = back->addComponent<BoxCollider>();
    marker->size = glm::vec3(0.5f);
    marker->isTrigger = true;
    record(back, "back");

    struct Probe : Behaviour {
        Rigidbody* body = nullptr;
        std::string name;
        void onTriggerEnter(Collider& other) override {
            // The filter is needed because the truck's own box also overlaps Zone2 at the end. The
            // comma keeps both assignments under the one if.
            if (other.objectName() == "CarBack") body = other.attachedRigidbody(), name = other.gameObject().name;
        }
    };
    auto* probe = zone("Zone2")->gameObject().addComponent<Probe>();
    probe->gameObject().transform().setPosition(glm::vec3(0.f, 0.f, 100.f));

    step();
    // The marker is now at z = 0.5, well inside the zone, which ends at z = 2.
    truck->transform().setPosition(glm::vec3(0.f, 0.f, 2.5f));  // only the marker reaches the zone
    step(2);
    EXPECT_EQ(count("zone enter CarBack"), 1);
    EXPECT_EQ(count("zone enter Truck"), 0);
    EXPECT_EQ(count("back enter Zone"), 1);
    EXPECT_EQ(count("truck enter Zone"), 1) << "the body's object hears what its child collider meets";

    // Brings the marker to z = 100, the centre of Zone2.
    truck->transform().setPosition(glm::vec3(0.f, 0.f, 102.f));
    step(2);
    EXPECT_EQ(probe->name, "CarBack");
    // The marker has no Rigidbody of its own, so attachedRigidbody has to find the one on its
    // parent.
    EXPECT_EQ(probe->body, truck);
}

TEST_F(EventsTest, ContactIsReportedToBothObjectsWithTheOtherSideAndEndsWhenTheyPart) {
    BoxCollider* g = ground();
    record(&g->gameObject(), "ground");
    Rigidbody* crate = box("Crate", glm::vec3(0.f, 3.f, 0.f), glm::vec3(1.f), 5.f);
    Recorder* r = record(&crate->gameObject(), "crate");
    seconds(2.f);
    // The crate lies on the ground for much of the two seconds, yet one line is expected:
    // onContact reports the start of a contact and is not repeated while it lasts.
    EXPECT_EQ(count("ground contact Crate"), 1);
    EXPECT_EQ(count("crate contact Ground"), 1);
    EXPECT_EQ(r->lastContact.collider, g);
    // The ground has a collider but no body, so handlers must expect a null rigidbody here.
    EXPECT_EQ(r->lastContact.rigidbody, nullptr);
    EXPECT_GT(r->lastContact.relativeVelocity.y, 3.f) << "the ground comes up at the falling crate";
    ASSERT_FALSE(r->lastContact.contacts.empty());
    EXPECT_NEAR(r->lastContact.contacts[0].normal.y, 1.f, 1e-3f) << "normal points from the ground to the crate";
    EXPECT_GT(r->lastContact.impulse.y, 0.f);

    // Lifts the crate clear of the ground in one move, so the contact ends without a bounce that
    // could start another.
    crate->transform().setPosition(glm::vec3(0.f, 10.f, 0.f));
    step(2);
    EXPECT_EQ(count("ground contactExit Crate"), 1);
    EXPECT_EQ(count("crate contactExit Ground"), 1);
}

TEST_F(EventsTest, HandlersMayDestroyAndDisableWhatTheyAreToldAbout) {
    // A zone that removes whatever enters and then switches itself off, as game zones do.
    struct Eater : Behaviour {
        int exits = 0;
        void onTriggerEnter(Collider& other) override {
            // Both calls change the physics world while its events are being handed out, so the
            // loop that delivers them must cope with pairs whose objects have just gone.
            destroy(&other.gameObject());
            gameObject().getComponent<BoxCollider>()->setEnabled(false);
        }
        void onTriggerExit(Collider&) override { ++exits; }
    };
    BoxCollider* z = zone();
    auto* eater = z->gameObject().addComponent<Eater>();
    // The crates stand at x = 0, 0.2 and 0.4, all within the zone, so the three overlaps begin
    // together and the first handler call already affects the others.
    for (int i = 0; i < 3; ++i) {
        Rigidbody* rb = box("Crate" + std::to_string(i), glm::vec3(static_cast<float>(i) * 0.2f, 0.f, 0.f));
        // Keeps the crates from falling out of the zone, so the exits come from the handler and
        // not from movement.
        rb->useGravity = false;
    }
    step(5);
    EXPECT_EQ(eater->exits, 3) << "turning the zone off ends each of its pairs once";
    EXPECT_EQ(findObject("Crate0"), nullptr);
}

TEST_F(EventsTest, SolidSwitchedToTriggerLetsABodyFallThroughAndReportsIt) {
    BoxCollider* floor = ground();
    record(&floor->gameObject(), "ground");
    Rigidbody* crate = box("Crate", glm::vec3(0.f, 0.5f, 0.f));
    seconds(1.f);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
    // Plain assignment is enough, with no call to refresh: the floor must stop carrying the crate
    // in the steps that follow.
    floor->isTrigger = true;
    seconds(1.f);
    // Below -0.5 the whole crate is under the floor's surface at y = 0, so it has fallen through
    // and not merely sunk in a little.
    EXPECT_LT(crate->transform().position().y, -0.5f);
    EXPECT_EQ(count("ground enter Crate"), 1);
}

} // namespace

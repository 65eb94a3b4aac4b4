// The physics world's promises: trigger and collision events, kinematic bodies, constraints,
// force modes, transforms as the source of teleports, compound bodies, queries and determinism.
#include <gtest/gtest.h>

#include <functional>

#include <cmath>

#include "PhysicsFixture.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneLoader.h"

using namespace mudlark::platform;
using mudlark::testing::EventLog;
using mudlark::testing::PhysicsTest;

namespace {

// A ball rolling without gravity straight through a trigger box two metres deep.
class TriggerPass : public PhysicsTest {
protected:
    // The gate spans z = 9 to 11 and the ball has a radius of 0.5, so they overlap while the
    // ball's centre lies between z = 8.5 and 11.5. At 10 m/s a 0.02 s step covers 0.2 m, which
    // puts the entry around step 43 and the exit around step 58. The step counts in the tests
    // below rest on these numbers.
    void SetUp() override {
        PhysicsTest::SetUp();
        gate = box("Gate", {0, 0, 10}, {4, 4, 2}, 0, true);
        gateLog = gate->addComponent<EventLog>();
        ball = sphere("Ball", {0, 0, 0}, 0.5f, 1);
        ballBody = ball->getComponent<Rigidbody>();
        ballBody->useGravity = false;
        ballBody->velocity = {0, 0, 10};
        ballLog = ball->addComponent<EventLog>();
    }
    GameObject* gate = nullptr;
    GameObject* ball = nullptr;
    Rigidbody* ballBody = nullptr;
    EventLog* gateLog = nullptr;
    EventLog* ballLog = nullptr;
};

TEST_F(TriggerPass, EntersOnceStaysWhileInsideExitsOnce) {
    // 200 steps carry an unslowed ball to z = 40, so the check for z > 30 further down would
    // notice a gate that brakes it.
    steps(200);  // 4 s: through the gate and well past it
    for (EventLog* log : {ballLog, gateLog}) {
        EXPECT_EQ(log->count("enter"), 1);
        EXPECT_EQ(log->count("exit"), 1);
        // Inside for about 3 m at 10 m/s: 0.3 s, 15 steps, give or take the contact margin.
        EXPECT_GE(log->count("stay"), 12);
        EXPECT_LE(log->count("stay"), 18);
        auto kinds = log->kinds();
        ASSERT_FALSE(kinds.empty());
        // With one enter and one exit counted above, enter in front and exit at the back means
        // that the stays all lie between them.
        EXPECT_EQ(kinds.front(), "enter");
        EXPECT_EQ(kinds.back(), "exit");
    }
    // Each side is told about the other object, so the names come out crossed over.
    EXPECT_EQ(ballLog->entries.front().other, "Gate");
    EXPECT_EQ(gateLog->entries.front().other, "Ball");
    EXPECT_EQ(ballLog->count("collision"), 0) << "a trigger does not collide";
    EXPECT_GT(ball->transform().position().z, 30.f) << "a trigger does not slow a body";
}

TEST_F(TriggerPass, DeactivatedInsideForgetsThePairWithoutAnExit) {
    steps(50);  // z = 10: inside
    ASSERT_EQ(ballLog->count("enter"), 1);
    ASSERT_EQ(ballLog->count("exit"), 0);
    ball->setActive(false);
    steps(5);
    // While inactive, the ball is put far beyond the gate. A pair remembered across the
    // deactivation would find its objects apart after the reactivation and send a late exit, which
    // the two counts below would show.
    ball->transform().setPosition({0, 0, 50});
    ball->setActive(true);
    steps(5);
    EXPECT_EQ(ballLog->count("exit"), 0);
    EXPECT_EQ(gateLog->count("exit"), 0);
}

TEST_F(TriggerPass, TeleportedInsideEntersAtTheNextStep) {
    // With the velocity gone, only the teleport can bring the ball into the gate. The three steps
    // first let the world simulate it at its old place, outside.
    ballBody->velocity = Vec3::zero();
    steps(3);
    ball->transform().setPosition({0, 0, 10});
    // The count is read before the step, so before + 1 is the number of the very step that first
    // sees the overlap. An entry reported one step late would not be in the log yet.
    int64_t before = world->stepCount();
    steps(1);
    ASSERT_EQ(ballLog->count("enter"), 1);
    EXPECT_EQ(ballLog->entries.front().step, before + 1);
}

TEST_F(TriggerPass, DisabledTriggerReportsNothing) {
    // Just the collider is disabled. The gate object and its log stay active and could still
    // receive events, so an empty log means that none were sent.
    gate->getComponent<BoxCollider>()->setEnabled(false);
    steps(200);
    EXPECT_TRUE(ballLog->entries.empty());
    EXPECT_TRUE(gateLog->entries.empty());
}

TEST_F(TriggerPass, EventsStopForAnObjectDeactivatedByAnEarlierHandler) {
    // The gate switches itself off on entry (a checkpoint does): no stay or exit follows.
    struct OffOnEnter : Component {
        // The handler changes the state of its own object in the middle of event delivery, between
        // what the two sides of one pair hear. The world must neither lose the ball's half of the
        // entry nor keep the pair for the next step.
        void onTriggerEnter(Collider&) override { gameObject().setActive(false); }
    };
    gate->addComponent<OffOnEnter>();
    steps(200);
    EXPECT_EQ(ballLog->count("enter"), 1) << "the other side still hears the entry";
    // The ball does go on through the place where the gate was, which would mean about 15 stays if
    // the pair outlived the deactivation.
    EXPECT_EQ(ballLog->count("stay"), 0);
    EXPECT_EQ(ballLog->count("exit"), 0);
}

TEST_F(PhysicsTest, StaticCollidersAndTriggersDoNotReportEachOther) {
    // Ground and zone share the same centre, so they overlap from the first step to the last.
    // Neither has a moving body, and such a pair must stay silent.
    box("Ground", {0, 0, 0}, {10, 1, 10});
    auto* log = box("Zone", {0, 0, 0}, {4, 4, 4}, 0, true)->addComponent<EventLog>();
    steps(20);
    EXPECT_TRUE(log->entries.empty());
}

TEST_F(PhysicsTest, CollisionBeginsOncePerContactForBothObjects) {
    // A centre at y = -0.5 and a height of 1 put the ground's top at y = 0. The crate, one metre
    // high, therefore rests with its centre at y = 0.5 and has 1.5 m to fall.
    GameObject* ground = box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    auto* groundLog = ground->addComponent<EventLog>();
    GameObject* crate = box("Crate", {0, 2, 0}, {1, 1, 1}, 5);
    auto* crateLog = crate->addComponent<EventLog>();
    // The fall takes about 0.55 s, or 28 steps. The other 220 or so leave time for settling and
    // sleep, during which an unbroken contact must not be reported again.
    steps(250);  // falls ~1.5 m, lands, settles and falls asleep on the ground
    EXPECT_EQ(crateLog->count("collision"), 1);
    EXPECT_EQ(groundLog->count("collision"), 1);
    ASSERT_EQ(crateLog->count("collision", "Ground"), 1);
    const Collision& hit = crateLog->entries.front().collision;
    // A collision describes the other side. The ground has no Rigidbody, so the crate sees null
    // here, while the ground's entry below points to the crate's body.
    EXPECT_EQ(hit.rigidbody, nullptr);
    // Fallen 1.5 m: about 5.4 m/s; the ground rises relative to the crate.
    EXPECT_NEAR(hit.relativeVelocity.y, 5.4f, 0.6f);
    EXPECT_NEAR(hit.point.y, 0.f, 0.1f);
    EXPECT_GT(hit.normal.y, 0.9f) << "normal points from the ground to the crate";
    const Collision& seen = groundLog->entries.front().collision;
    EXPECT_EQ(seen.rigidbody, crate->getComponent<Rigidbody>());
    // The relative velocity is the other object's minus one's own, so the ground sees the same
    // impact with the sign turned round: 0 - (-5.4) = 5.4 for the crate, -5.4 for the ground.
    EXPECT_NEAR(seen.relativeVelocity.y, -5.4f, 0.6f);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
    // Sleep matters to the count above: a body that has stopped being simulated is still in
    // contact, so falling asleep must not end the pair. It also sets up the next part, where
    // moving the transform has to wake the crate.
    EXPECT_TRUE(crate->getComponent<Rigidbody>()->isSleeping());

    // Lifted off and dropped again: a new contact.
    crate->transform().setPosition({0, 1.5f, 0});
    // From y = 1.5 the crate falls 1 m to its resting height, which takes about 0.45 s or 23
    // steps. The count goes up because the lift ended the first contact.
    steps(100);
    EXPECT_EQ(crateLog->count("collision"), 2);
}

// The contact pools are kept small; a scene with more pairs in contact than they hold must still
// collide every pair.
TEST_F(PhysicsTest, MoreContactsThanThePoolsHoldStillCollide) {
    // The 900 crates stand 3 m apart from -45 to 42 on both axes. They stay clear of each other
    // and inside the ground's edge at 50, so each needs its own contact with the ground.
    box("Ground", {0, -0.5f, 0}, {100, 1, 100});
    std::vector<GameObject*> crates;
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j)
            crates.push_back(box("Crate", {float(i) * 3 - 45, 1, float(j) * 3 - 45}, {1, 1, 1}, 5));
    // Half a metre of fall takes about 16 steps, and the rest is for settling. A crate that got no
    // contact would be far below the ground by then.
    steps(120);
    // Each comparison adds 0 or 1, so this counts the crates whose centre is within 5 cm of the
    // resting height of 0.5.
    int resting = 0;
    for (GameObject* crate : crates)
        resting += std::fabs(crate->transform().position().y - 0.5f) < 0.05f;
    EXPECT_EQ(resting, int(crates.size()));
}

TEST_F(PhysicsTest, SimulatedCollisionIsDeliveredAtTheNextStep) {
    // The two boxes are 30 m apart and the car has no gravity, so no real contact can arise.
    // Whatever the logs hold comes from the simulated call.
    GameObject* a = box("Car", {0, 0, 0}, {1, 1, 1}, 1);
    a->getComponent<Rigidbody>()->useGravity = false;
    GameObject* b = box("Stone", {30, 0, 0}, {1, 1, 1});
    auto* logA = a->addComponent<EventLog>();
    auto* logB = b->addComponent<EventLog>();
    EXPECT_TRUE(world->simulateCollisionBegin(*a, *b));
    // The call queues the collision instead of running the handlers on the spot, so nothing may be
    // logged until the next step.
    EXPECT_TRUE(logA->entries.empty());
    steps(1);
    ASSERT_EQ(logA->count("collision", "Stone"), 1);
    ASSERT_EQ(logB->count("collision", "Car"), 1);
    EXPECT_EQ(logA->entries[0].collision.collider, b->getComponent<BoxCollider>());
    // The queued collision is used up by its delivery. Further steps must not repeat it, although
    // the objects never separate through a real contact.
    steps(3);
    EXPECT_EQ(logA->count("collision"), 1);

    LogCapture quiet;
    // An object without a collider cannot be one side of a collision, so the call has to report
    // failure instead of queueing half a pair.
    GameObject* bare = object("Bare", {0, 0, 0});
    EXPECT_FALSE(world->simulateCollisionBegin(*a, *bare));
}

TEST_F(PhysicsTest, KinematicBodyStopsDeadAndFollowsItsTransform) {
    GameObject* o = sphere("Ball", {0, 10, 0}, 0.5f, 2);
    auto* rb = o->getComponent<Rigidbody>();
    rb->velocity = {5, 0, 0};
    steps(10);
    // By now the ball has its 5 m/s sideways plus about 2 m/s of fall. Checking this first shows
    // that there is a real velocity for the switch to remove.
    ASSERT_GT(rb->velocity.length(), 4.f);
    // Writing the field takes effect when the next step reads it, hence the step before the
    // checks. The setKinematic method, tested below, does not wait.
    rb->isKinematic = true;
    steps(1);
    // Taken after the switching step, so the comparison 20 steps later covers just the time in
    // which the body is kinematic.
    Vec3 held = o->transform().position();
    EXPECT_EQ(rb->velocity, Vec3::zero());
    EXPECT_EQ(rb->angularVelocity, Vec3::zero());
    steps(20);
    EXPECT_EQ(o->transform().position(), held) << "gravity does not move a kinematic body";

    // The transform leads a kinematic body. After one step the ray must find the sphere at the new
    // place, with its top at 4 + 0.5 = 4.5.
    o->transform().setPosition({3, 4, 5});
    steps(1);
    RaycastHit hit;
    ASSERT_TRUE(world->raycast({3, 10, 5}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_NEAR(hit.point.y, 4.5f, 1e-3f);

    rb->isKinematic = false;
    // Ten steps from rest add up to a fall of about 0.22 m, from y = 4 to roughly 3.78, which is
    // clear of the 3.9 limit.
    steps(10);
    EXPECT_LT(o->transform().position().y, 3.9f) << "dynamic again, it falls";
}

TEST_F(PhysicsTest, SetKinematicZeroesVelocityAtOnce) {
    auto* rb = sphere("Ball", {0, 10, 0}, 0.5f, 2)->getComponent<Rigidbody>();
    rb->velocity = {5, 0, 0};
    steps(2);
    // There is deliberately no step between this call and the check: unlike a write to
    // isKinematic, the method must clear the velocity itself.
    rb->setKinematic(true);
    EXPECT_EQ(rb->velocity, Vec3::zero());
}

TEST_F(PhysicsTest, FrozenYawStaysAndRemovingConstraintsFreesIt) {
    GameObject* o = box("Car", {0, 5, 0}, {2, 1, 4}, 1000);
    auto* rb = o->getComponent<Rigidbody>();
    rb->useGravity = false;
    rb->constraints = RigidbodyConstraints::FreezeRotationY;
    steps(1);
    // The body is pushed round in two ways, by a velocity written directly and by a torque. The
    // frozen axis has to cancel both.
    rb->angularVelocity = {0, 2, 0};
    rb->addTorque({0, 5000, 0});
    steps(20);
    EXPECT_NEAR(o->transform().eulerAngles().y, 0.f, 1e-3f);
    EXPECT_FLOAT_EQ(rb->angularVelocity.y, 0.f);

    // The same body must turn again, so the constraints have to be read anew when they change and
    // not just when the body is first built.
    rb->constraints = RigidbodyConstraints::None;
    rb->angularVelocity = {0, 2, 0};
    steps(20);  // 0.4 s at 2 rad/s: about 46 degrees
    EXPECT_NEAR(o->transform().eulerAngles().y, 45.8f, 1.5f);
}

TEST_F(PhysicsTest, FrozenPositionAxisHoldsAgainstGravity) {
    GameObject* o = sphere("Ball", {0, 5, 0}, 0.5f, 1);
    auto* rb = o->getComponent<Rigidbody>();
    rb->constraints = RigidbodyConstraints::FreezePositionY;
    rb->velocity = {1, 0, 0};
    // In this one second a free ball would drop about 5 m. The sideways metre shows that freezing
    // Y leaves the other axes alone.
    steps(50);
    EXPECT_FLOAT_EQ(o->transform().position().y, 5.f);
    EXPECT_NEAR(o->transform().position().x, 1.f, 0.02f);
}

struct ForceCase {
    const char* name;
    ForceMode mode;
    float mass;
    float expectedDv;  // for a push of 10 along x, over one 0.02 s step
};

// The physics fixture already brings in the gtest base class, so the parameter comes from
// WithParamInterface, which does not add a second one. Each case runs in a fresh fixture.
class ForceModes : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModes, GiveTheirVelocityChangeInOneStep) {
    const ForceCase& c = GetParam();
    GameObject* o = sphere("Ball", {0, 0, 0}, 0.5f, c.mass);
    auto* rb = o->getComponent<Rigidbody>();
    rb->useGravity = false;
    steps(1);
    // The push goes in between two steps, so exactly one step carries it. The step after that
    // would double the velocity if the force were not cleared.
    rb->addForce({10, 0, 0}, c.mode);
    steps(1);
    EXPECT_NEAR(rb->velocity.x, c.expectedDv, 1e-4f);
    steps(1);
    EXPECT_NEAR(rb->velocity.x, c.expectedDv, 1e-4f) << "forces act for one step only";
}

// The expected values for a push of 10: Force gives 10 * 0.02 / mass, so 0.1 at mass 2 and 0.05 at
// mass 4. Acceleration leaves the mass out, 10 * 0.02 = 0.2. Impulse leaves the time out, 10 / 2 =
// 5. VelocityChange leaves both out and gives 10. The light and heavy pairs show whether mass
// plays a part.
INSTANTIATE_TEST_SUITE_P(
    Physics, ForceModes,
    ::testing::Values(ForceCase{"ForceLight", ForceMode::Force, 2, 0.1f},
                      ForceCase{"ForceHeavy", ForceMode::Force, 4, 0.05f},
                      ForceCase{"AccelerationLight", ForceMode::Acceleration, 2, 0.2f},
                      ForceCase{"AccelerationHeavy", ForceMode::Acceleration, 4, 0.2f},
                      ForceCase{"Impulse", ForceMode::Impulse, 2, 5.f},
                      ForceCase{"VelocityChangeLight", ForceMode::VelocityChange, 2, 10.f},
                      ForceCase{"VelocityChangeHeavy", ForceMode::VelocityChange, 40, 10.f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, RelativeForceFollowsTheBodysHeading) {
    GameObject* o = sphere("Ball", {0, 0, 0}, 0.5f, 1);
    o->transform().setEulerAngles({0, 90, 0});  // forward is now +x
    auto* rb = o->getComponent<Rigidbody>();
    rb->useGravity = false;
    // The push is given along the ball's own z and must come out along world x. It is added before
    // the first step has run, so it also has to wait for the body to be simulated.
    rb->addRelativeForce({0, 0, 3}, ForceMode::VelocityChange);
    steps(1);
    EXPECT_NEAR(rb->velocity.x, 3.f, 1e-4f);
    EXPECT_NEAR(rb->velocity.z, 0.f, 1e-4f);
}

TEST_F(PhysicsTest, MovingADynamicBodysTransformTeleportsItKeepingVelocity) {
    GameObject* o = sphere("Ball", {0, 0, 0}, 0.5f, 1);
    auto* rb = o->getComponent<Rigidbody>();
    rb->useGravity = false;
    rb->velocity = {0, 0, 2};
    steps(10);
    o->transform().setPosition({100, 0, 0});
    steps(1);
    EXPECT_NEAR(o->transform().position().x, 100.f, 1e-4f);
    // Before the move the ball was at z = 0.4. The new position replaces that, and one step at the
    // kept 2 m/s adds 2 * 0.02 = 0.04.
    EXPECT_NEAR(o->transform().position().z, 0.04f, 1e-4f);
    EXPECT_NEAR(rb->velocity.z, 2.f, 1e-4f);
}

TEST_F(PhysicsTest, VelocityAssignmentReplacesTheBodysVelocity) {
    GameObject* o = sphere("Ball", {0, 0, 0}, 0.5f, 1);
    auto* rb = o->getComponent<Rigidbody>();
    steps(10);
    // Ten steps of gravity have built up about 2 m/s of fall. With gravity switched off as well,
    // any speed left afterwards would be a remainder that the assignment failed to replace.
    rb->velocity = Vec3::zero();
    rb->useGravity = false;
    steps(5);
    EXPECT_EQ(rb->velocity, Vec3::zero());
}

TEST_F(PhysicsTest, ChildCollidersBelongToTheParentsBody) {
    GameObject* car = object("Car", {0, 3, 0});
    auto* rb = car->addComponent<Rigidbody>();
    rb->mass = 800;
    car->addComponent<BoxCollider>()->size = {2, 0.5f, 4};
    GameObject* roof = car->createChild("Roof");
    roof->transform().setLocalPosition({0, 1, 0});
    roof->addComponent<BoxCollider>()->size = {1.5f, 0.5f, 2};
    box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    steps(1);
    // The roof adds a shape to the car's body instead of a body of its own, and the static ground
    // is not counted.
    EXPECT_EQ(world->bodyCount(), 1);
    EXPECT_EQ(roof->getComponent<BoxCollider>()->attachedRigidbody(), rb);
    RaycastHit hit;
    ASSERT_TRUE(world->raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
    // The roof's top lies a metre above the car's own box, so a ray from above meets it first. The
    // hit names the child's collider but the parent's body.
    EXPECT_EQ(hit.collider, roof->getComponent<BoxCollider>());
    EXPECT_EQ(hit.rigidbody, rb);
    steps(100);
    // The car's box is 0.5 high, so it rests with its centre at 0.25, and the roof stays one metre
    // above that.
    EXPECT_NEAR(car->transform().position().y, 0.25f, 0.05f);
    EXPECT_NEAR(roof->transform().position().y, 1.25f, 0.05f) << "the child moves with the body";

    // A disabled child collider leaves the body at the next step.
    roof->getComponent<BoxCollider>()->setEnabled(false);
    // The ray starts at y = 10 and ends 8.6 m lower, at y = 1.4. That would reach the roof's top
    // at 1.5 but not the car's at 0.5. No step runs in between, so the query itself must already
    // leave out the disabled collider.
    EXPECT_FALSE(world->raycast({0, 10, 0}, {0, -1, 0}, 8.6f, hit));
}

TEST_F(PhysicsTest, RaycastSkipsTriggersUnlessAsked) {
    box("Zone", {0, 5, 0}, {4, 2, 4}, 0, true);
    box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    RaycastHit hit;
    ASSERT_TRUE(world->raycast({0, 20, 0}, {0, -1, 0}, 50, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Ground");
    EXPECT_NEAR(hit.distance, 20.f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.f, 1e-4f);
    // The last argument lets triggers count. The zone's top at y = 6 is nearer than the ground's
    // at 0, so the same ray now stops there.
    ASSERT_TRUE(world->raycast({0, 20, 0}, {0, -1, 0}, 50, hit, true));
    EXPECT_EQ(hit.collider->gameObject().name(), "Zone");
    EXPECT_FALSE(world->raycast({0, 20, 0}, {0, 1, 0}, 50, hit));
}

TEST_F(PhysicsTest, MovedStaticColliderIsFoundAtItsNewPlace) {
    GameObject* wall = box("Wall", {0, 0, 0}, {1, 1, 1});
    RaycastHit hit;
    // The wall can be hit before a single step has run, so a query must not depend on the
    // simulation having started.
    ASSERT_TRUE(world->raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
    wall->transform().setPosition({5, 0, 0});
    steps(1);
    // Both places are checked: a stale shape would still be hit at x = 0, and a lost one would be
    // missed at x = 5.
    EXPECT_FALSE(world->raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_TRUE(world->raycast({5, 10, 0}, {0, -1, 0}, 20, hit));
}

// Statics are synced only when a watched transform changed: every kind of move along a static's
// parent chain, also after quiet steps and after the chain was rebuilt, must still reach Bullet.
TEST_F(PhysicsTest, StaticCollidersFollowEveryMoveAlongTheirParentChain) {
    struct Case {
        const char* move;
        // A case may run steps of its own while it changes the hierarchy, which is why some of the
        // lambdas capture this.
        std::function<void(GameObject& grand, GameObject& parent, GameObject& other)> apply;
        float x;  // where the wall is then
    };
    // The wall starts at x = 0: its grandparent at x = -2.5, its parent 2.5 further on.
    const Case cases[] = {
        {"grandparent moves",
         [](auto& g, auto&, auto&) {
             // The parent keeps its local offset, so the wall ends at 2.5 + 2.5 = 5.
             g.transform().setPosition({2.5f, 0, 0});
         },
         5},
        {"grandparent turns half round",
         [](auto& g, auto&, auto&) {
             // The half turn points the parent's offset the other way: -2.5 - 2.5 = -5. The
             // grandparent's own position does not change, so watching positions alone would miss
             // this move.
             g.transform().setEulerAngles({0, 180, 0});
         },
         -5},
        {"parent joins another object that then moves",
         [this](auto&, auto& p, auto& o) {
             // The parent keeps its local offset of 2.5 under the new object, so the later move of
             // that object to 2.5 puts the wall at 5.
             p.setParent(&o, false);
             // These steps let the new chain settle before it moves. The move after them is
             // noticed only if the new ancestor is being watched.
             steps(2);
             o.transform().setPosition({2.5f, 0, 0});
         },
         5},
        {"parent leaves for another object, then its old grandparent moves, then it does",
         [this](auto& g, auto& p, auto& o) {
             p.setParent(&o, true);
             steps(1);
             // The old grandparent no longer has a say in where the wall is, so this large move
             // must not drag it along.
             g.transform().setPosition({-20, 0, 0});
             p.transform().setPosition({5, 0, 0});
         },
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        GameObject* grand = object("Grand", {-2.5f, 0, 0});
        GameObject* other = object("Other", {0, 0, 0});
        GameObject* parent = grand->createChild("Parent");
        parent->transform().setLocalPosition({2.5f, 0, 0});
        GameObject* wall = parent->createChild("Wall");
        wall->addComponent<BoxCollider>()->size = {1, 1, 1};
        steps(3);  // quiet steps first
        RaycastHit hit;
        ASSERT_TRUE(world->raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
        c.apply(*grand, *parent, *other);
        steps(1);
        EXPECT_FALSE(world->raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
        EXPECT_TRUE(world->raycast({c.x, 10, 0}, {0, -1, 0}, 20, hit));
        // The parent hangs under one of these two by now, so the wall goes with them. Three of the
        // cases end at x = 5, and a wall left behind there would let a later case pass wrongly.
        engine->destroy(*grand);
        engine->destroy(*other);
        steps(1);
    }
}

TEST_F(PhysicsTest, TerrainColliderMatchesTheTerrainsHeights) {
    GameObject* ground = object("Ground", {-50, -3, -50});
    auto* terrain = ground->addComponent<Terrain>();
    // 51 points a side make 50 cells of 2 m, 100 m in all, so a corner at -50 centres the ground
    // on the origin.
    terrain->width = terrain->depth = 51;
    terrain->cellSize = 2;
    terrain->amplitude = 6;
    terrain->seed = 7;
    ground->addComponent<TerrainCollider>();
    // The first point falls on a grid point, the other two inside cells. There the collider's
    // triangles and heightAt must agree on how to go between the stored heights.
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{13.3f, 0, -7.7f}, Vec3{-31.f, 0, 22.5f}}) {
        RaycastHit hit;
        ASSERT_TRUE(world->raycast({p.x, 50, p.z}, {0, -1, 0}, 100, hit));
        EXPECT_NEAR(hit.point.y, terrain->heightAt(p), 1e-3f) << p.x << ", " << p.z;
    }
    GameObject* ball = sphere("Ball", {10, terrain->heightAt({10, 0, 10}) + 3, 10}, 0.5f, 1);
    steps(150);
    // The ball may roll downhill after landing, so its height is compared with the ground under
    // its final place, not under the drop point.
    EXPECT_GT(ball->transform().position().y, terrain->heightAt(ball->transform().position()));
}

TEST_F(PhysicsTest, TriggerCentreFindsTheFirstActiveTriggerByTagAndName) {
    GameObject* a = box("A", {1, 0, 0}, {1, 1, 1}, 0, true);
    a->setTag("CheckPoint");
    GameObject* b = box("B", {2, 0, 0}, {1, 1, 1}, 0, true);
    b->setTag("CheckPoint");
    b->getComponent<BoxCollider>()->center = {0, 1, 0};
    // Both triggers carry the tag. A was created first and wins until a name is given or A is
    // inactive.
    EXPECT_EQ(world->triggerCentre("CheckPoint"), Vec3(1, 0, 0));
    // The centre counts the collider's own offset: the object at (2, 0, 0) plus (0, 1, 0) gives
    // (2, 1, 0).
    EXPECT_EQ(world->triggerCentre("CheckPoint", "B"), Vec3(2, 1, 0));
    a->setActive(false);
    EXPECT_EQ(world->triggerCentre("CheckPoint"), Vec3(2, 1, 0));
    EXPECT_FALSE(world->triggerCentre("Finish").has_value());
}

TEST_F(PhysicsTest, TeleportMovesBodyAtOnceAndStopsIt) {
    GameObject* o = sphere("Ball", {0, 10, 0}, 0.5f, 1);
    // These steps give the ball about 2 m/s of fall, so that the teleport has something to stop.
    steps(10);
    world->teleport(*o, {7, 2, 7});
    auto* rb = o->getComponent<Rigidbody>();
    EXPECT_EQ(rb->velocity, Vec3::zero());
    RaycastHit hit;
    // The ray is cast before another step, so the teleport must have moved the physics body as
    // well as the transform.
    ASSERT_TRUE(world->raycast({7, 10, 7}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.rigidbody, rb);
    steps(1);
    // One step from rest first gains 9.81 * 0.02 m/s and then moves at that speed for 0.02 s,
    // about 4 mm. The old fall speed would have added some 39 mm, far outside the tolerance.
    EXPECT_NEAR(o->transform().position().y, 2.f - 9.81f * 0.02f * 0.02f, 1e-3f);
}

TEST_F(PhysicsTest, BadShapesAreLoggedAndLeftOut) {
    LogCapture log;
    GameObject* o = object("Odd", {0, 0, 0});
    o->addComponent<BoxCollider>()->size = {0, 1, 1};
    auto* mesh = object("Mesh", {0, 0, 0})->addComponent<MeshCollider>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // Index 7 points past the three vertices, so the mesh must be turned down before its triangles
    // are used to read them.
    mesh->triangles = {0, 1, 7};
    object("Flat", {0, 0, 0})->addComponent<TerrainCollider>();
    steps(1);
    // The box with no width, the mesh with the bad index and the terrain collider without a
    // Terrain must all be left out, each with its own error.
    EXPECT_EQ(world->colliderCount(), 0);
    EXPECT_TRUE(log.contains(LogLevel::Error, "physics: [/Odd]"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "out of range"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "needs a Terrain"));
}

TEST_F(PhysicsTest, InterpolatedPoseLiesBetweenTheLastTwoSteps) {
    GameObject* o = sphere("Ball", {0, 0, 0}, 0.5f, 1);
    auto* rb = o->getComponent<Rigidbody>();
    rb->useGravity = false;
    rb->interpolation = RigidbodyInterpolation::Interpolate;
    rb->velocity = {0, 0, 6};
    steps(5);
    // Half a step is too short for another step to run, so the transform keeps the last simulated
    // position and just the drawn pose changes.
    engine->frame(0.01);  // half a step past the last one
    float z = o->transform().position().z;
    // A step moves the ball 6 * 0.02 = 0.12 m. Halfway between the last two steps is 0.06 m behind
    // the last one, so the drawn pose trails the simulation.
    EXPECT_NEAR(rb->renderPosition().z, z - 0.06f, 1e-3f);
}

// A scene with terrain, falling bodies and a stack, run twice from scratch.
std::vector<Vec3> runPile() {
    registerPhysicsComponents(Registry::global());
    // Each run builds its own engine and world instead of using a fixture, so no bodies or
    // contacts carry over from the first run to the second.
    auto engine = mudlark::testing::makeEngine();
    engine->addService(std::make_unique<PhysicsWorld>(*engine));
    GameObject* ground = engine->createObject("Ground");
    ground->transform().setPosition({-40, 0, -40});
    auto* t = ground->addComponent<Terrain>();
    t->width = t->depth = 41;
    t->seed = 3;
    ground->addComponent<TerrainCollider>();
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 30; ++i) {
        GameObject* o = engine->createObject(std::string("B").append(std::to_string(i)));
        // Five bodies to a row, each 1.1 m higher than the one before, so they land one after
        // another and pile up. Body 7, for example, starts at x = 2 * 1.3 - 3 = -0.4, y = 17.7, z
        // = 1.
        o->transform().setPosition({float(i % 5) * 1.3f - 3, 10.f + float(i) * 1.1f, float(i / 5)});
        o->transform().setEulerAngles({float(i) * 13, float(i) * 7, 0});
        auto* rb = o->addComponent<Rigidbody>();
        rb->mass = 1 + float(i % 3);
        if (i % 2)
            o->addComponent<BoxCollider>()->size = {1, 0.6f, 0.8f};
        else
            o->addComponent<SphereCollider>()->radius = 0.45f;
        bodies.push_back(rb);
    }
    // Five seconds in frames of 1/60 s, which do not line up with the 0.02 s step. How frame time
    // is gathered into steps is therefore part of what must repeat.
    for (int i = 0; i < 300; ++i)
        engine->frame(1.0 / 60.0);
    std::vector<Vec3> out;
    for (Rigidbody* rb : bodies)
        out.push_back(rb->transform().position());
    return out;
}

TEST(PhysicsDeterminism, SameRunTwiceGivesBitIdenticalPositions) {
    std::vector<Vec3> first = runPile();
    std::vector<Vec3> second = runPile();
    ASSERT_EQ(first.size(), second.size());
    // Contacts in a pile magnify tiny differences, so an order of work that varied between the
    // runs would show up as moved bodies.
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i], second[i]) << "body " << i;
    }
}

TEST_F(PhysicsTest, SceneFileBuildsBodiesAndColliders) {
    const char* json = R"({"name": "Drop", "objects": [
        {"name": "Ground", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}]},
        {"name": "Crate", "position": [0, 3, 0],
         "components": [{"type": "Rigidbody", "fields": {"mass": 3, "interpolation": "interpolate",
                                                         "constraints": 112}},
                        {"type": "BoxCollider", "fields": {"friction": 0.5}}]}]})";
    // The catalog is fed from the text above, so the test needs no scene file on disk.
    engine->setCatalog(SceneCatalog::fromTexts({{"Drop", json}}));
    ASSERT_TRUE(engine->loadSceneNow("Drop"));
    steps(100);
    GameObject* crate = engine->find("Crate");
    ASSERT_NE(crate, nullptr);
    auto* rb = crate->getComponent<Rigidbody>();
    EXPECT_EQ(rb->interpolation, RigidbodyInterpolation::Interpolate);
    // The file gives the constraints as a number, 112, and the interpolation as a word. Both must
    // arrive as the matching enum values.
    EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezeRotation);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
}

}  // namespace

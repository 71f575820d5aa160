/*
 * Checks which contact and trigger notifications reach scripts, in what order, and what they
 * carry. A logging script is attached to one or both objects of a pair, the simulation runs for a
 * set time, and the recorded text is compared with the expected sequence. Begin and end events are
 * logged by name, while stay events are just counted, as they repeat for as long as the touch
 * lasts.
 */
#include "platform/physics/ContactListener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PhysicsTestScene.h"
#include "platform/core/Script.h"

using namespace engine;
using namespace physicstest;

namespace {

// Writes every notification it hears as "<kind>:<other object>".
class ContactLog : public Script, public ContactListener {
 public:
  std::vector<std::string> heard;
  // Shared by contact and trigger stays, so it tells nothing about the kind.
  int stays = 0;
  Vec3 lastNormal;

  void onContactBegin(const Contact& c) override { log("begin", c); }
  void onContactStay(const Contact& c) override {
    ++stays;
    lastNormal = c.normal;
  }
  void onContactEnd(const Contact& c) override { log("end", c); }
  void onTriggerBegin(const Contact& c) override { log("enter", c); }
  void onTriggerStay(const Contact&) override { ++stays; }
  void onTriggerEnd(const Contact& c) override { log("exit", c); }

 private:
  void log(const char* kind, const Contact& c) {
    EXPECT_TRUE(c.self);
    // The other side can be empty once its object has been destroyed, so it is tested before its
    // name is read.
    heard.push_back(std::string(kind) + ":" + (c.other ? c.other->object().name() : "gone"));
  }
};

}  // namespace

TEST(Contacts, BeginStayAndEndReachTheScriptsOfBothObjects) {
  Engine e;
  BoxCollider* floor = makeFloor(e);
  auto* floorLog = floor->object().addComponent<ContactLog>();
  Rigidbody* body = makeCapsuleBody(e, {0, 1.0f, 0});
  auto* bodyLog = body->object().addComponent<ContactLog>();
  runSeconds(e, 1.0);
  // Exactly one begin, although the touch lasts many steps; the repeats go to the stay count.
  EXPECT_EQ(bodyLog->heard, (std::vector<std::string>{"begin:Floor"}));
  EXPECT_EQ(floorLog->heard, (std::vector<std::string>{"begin:Capsule"}));
  EXPECT_GT(bodyLog->stays, 10);
  EXPECT_NEAR(bodyLog->lastNormal.y, 1.0f, 1e-3) << "the normal points at the listener";
  // Each side receives the normal from its own viewpoint, so the two are opposite.
  EXPECT_NEAR(floorLog->lastNormal.y, -1.0f, 1e-3);

  // Lifts the body clear of the floor; a single step is enough for both sides to hear the end.
  body->setPosition({0, 6, 0});
  e.step(kStep);
  EXPECT_EQ(bodyLog->heard.back(), "end:Floor");
  EXPECT_EQ(floorLog->heard.back(), "end:Capsule");
}

TEST(Contacts, TheSurvivorHearsTheEndWhenTheOtherIsDestroyed) {
  Engine e;
  BoxCollider* floor = makeFloor(e);
  Rigidbody* body = makeCapsuleBody(e, {0, 0.6f, 0});
  auto* bodyLog = body->object().addComponent<ContactLog>();
  runSeconds(e, 0.2);
  ASSERT_EQ(bodyLog->heard, (std::vector<std::string>{"begin:Floor"}));
  e.destroy(&floor->object());
  runSeconds(e, 0.1);
  // The end still arrives, but without a partner to name.
  EXPECT_EQ(bodyLog->heard, (std::vector<std::string>{"begin:Floor", "end:gone"}));
}

TEST(Contacts, TriggersReportEnterAndExitAndPushNothing) {
  Engine e;
  BoxCollider* zone = makeBox(e, {0, 0, 3}, {4, 4, 1}, 0, "Zone");
  zone->setTrigger(true);
  auto* zoneLog = zone->object().addComponent<ContactLog>();
  Object* ball = e.createObject("Ball");
  ball->addComponent<SphereCollider>()->setRadius(0.25f);
  auto* body = ball->addComponent<Rigidbody>();
  // Without gravity, the trigger is the one thing that could change the ball's velocity.
  body->setUseGravity(false);
  body->setVelocity({0, 0, 5});
  auto* ballLog = ball->addComponent<ContactLog>();
  // The zone spans z = 2.5 to 3.5. With radius 0.25 at 5 m/s from the origin, the ball enters at
  // 2.25 / 5 = 0.45 s and leaves at 3.75 / 5 = 0.75 s, well within the run.
  runSeconds(e, 1.2);
  EXPECT_NEAR(body->velocity().z, 5.0f, 1e-4) << "a trigger does not slow what passes";
  EXPECT_EQ(zoneLog->heard, (std::vector<std::string>{"enter:Ball", "exit:Ball"}));
  EXPECT_EQ(ballLog->heard, (std::vector<std::string>{"enter:Zone", "exit:Zone"}));
}

TEST(Contacts, ADisabledListenerHearsNothing) {
  Engine e;
  makeFloor(e);
  Rigidbody* body = makeCapsuleBody(e, {0, 0.6f, 0});
  auto* quiet = body->object().addComponent<ContactLog>();
  // Disabled before the first step, so the landing happens with the listener already off.
  quiet->setEnabled(false);
  runSeconds(e, 0.2);
  EXPECT_TRUE(quiet->heard.empty());
  EXPECT_EQ(quiet->stays, 0);
}

TEST(Contacts, ATriggerOnAFallingBodyTravelsWithIt) {
  Engine e;
  BoxCollider* floor = makeFloor(e);
  auto* floorLog = floor->object().addComponent<ContactLog>();
  Rigidbody* body = makeCapsuleBody(e, {0, 3.0f, 0});
  auto* bodyLog = body->object().addComponent<ContactLog>();
  // A second collider on the body's own object: it overlaps the capsule throughout, and that
  // overlap must not be reported.
  auto* sensor = body->object().addComponent<SphereCollider>();
  sensor->setRadius(1.0f);
  sensor->setTrigger(true);
  runSeconds(e, 0.2);
  // The body has fallen only about 0.2 m from y = 3, so the 1 m sensor is still well above the
  // floor.
  EXPECT_TRUE(floorLog->heard.empty());
  runSeconds(e, 1.5);
  // The sensor's bounds have to follow the body as it falls, not stay where the collider was
  // added.
  EXPECT_NEAR(sensor->bounds().center.y, body->position().y, 1e-4);
  ASSERT_FALSE(floorLog->heard.empty());
  EXPECT_EQ(floorLog->heard.front(), "enter:Capsule") << "the sensor reached the floor first";
  for (const std::string& h : bodyLog->heard) EXPECT_NE(h, "enter:Capsule") << "never itself";
}

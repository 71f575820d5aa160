// The effects' simulation, headless: budgets hold, things fall, settle and
// fade as they should, and the engine's effect events become the right effects.
#include "app/look/Particles.h"

#include <gtest/gtest.h>

#include "app/look/FightEffects.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/kits/Effects.h"

namespace savanna::look {
namespace {

using engine::Vec3;

// Advances in steps of a sixtieth of a second, as frames would. Calls add up: run(p, 3.5f) and
// then run(p, 20) leave a scorch about 23.5 s old.
void run(Particles& p, float seconds) {
  for (float t = 0; t < seconds; t += 1.0f / 60) p.update(1.0f / 60);
}

TEST(Particles, NeverMoreThanTheBudgetAndAllGoneWhenTheirLivesEnd) {
  Particles p(100);
  for (int i = 0; i < 10; ++i) p.blast({0, 0, 0}, 4);
  EXPECT_EQ(p.particles().size(), 100u);
  run(p, 3.5f);
  EXPECT_TRUE(p.particles().empty());
  // Ten blasts leave eight marks, so the two oldest are gone. The marks also outlive the
  // particles, which have all ended by now.
  ASSERT_EQ(p.scorches().size(), 8u) << "the oldest scorch marks give way";
  run(p, 20);
  EXPECT_TRUE(p.scorches().empty());
}

TEST(Particles, DebrisComesToRestOnTheGroundAndDustRisesAndFades) {
  Particles p;
  // The ground is level at 2, the height of the blast, so debris that fell through would show as y
  // below 2.
  p.setGround([](void*, float, float) { return 2.0f; }, nullptr);
  p.blast({0, 2, 0}, 3);
  run(p, 1.1f);
  int debris = 0;
  for (const Particle& q : p.particles())
    if (q.solid) {
      ++debris;
      EXPECT_GE(q.position.y, 2.0f - 1e-4f);
    }
  EXPECT_GT(debris, 0);

  Particles d;
  d.dust({0, 0, 0}, 1);
  ASSERT_FALSE(d.particles().empty());
  // The first puff's opacity stands for all of them: every puff is held against this one value
  // below.
  const float alpha0 = d.particles().front().color().a;
  run(d, 0.3f);
  for (const Particle& q : d.particles()) {
    EXPECT_GT(q.position.y, 0.05f);
    EXPECT_LT(q.color().a, alpha0);
  }
  // A scorch keeps its strength for a while, then fades out.
  Scorch s;
  // Ages are set as fractions of the mark's own life, so the check holds whatever that life is.
  s.age = s.life * 0.3f;
  const float early = s.opacity();
  s.age = s.life * 0.9f;
  EXPECT_LT(s.opacity(), early);
  EXPECT_GT(s.opacity(), 0);
}

TEST(FightEffects, TheEnginesEventsBecomeTracersBurstsAndBlasts) {
  engine::Engine e;
  FightEffects fx;
  engine::Effects& events = engine::Effects::of(e);
  events.shot({0, 1, 0}, {0, 1, 30});
  engine::Object* grenade = e.createObject("Grenade");
  grenade->transform().setPosition({5, 0.3f, 5});
  events.thrown(*grenade);
  // Events are only gathered until update, which turns the shot and the throw into a tracer and a
  // grenade in flight within one call.
  fx.update(e, 1.0f / 60);
  ASSERT_EQ(fx.particles().tracers().size(), 1u);
  EXPECT_FLOAT_EQ(fx.particles().tracers()[0].to.z, 30.0f);
  EXPECT_EQ(fx.particles().tracers()[0].age, 0.0f) << "drawn in the frame of the shot";
  ASSERT_EQ(fx.inFlight().size(), 1u);
  EXPECT_FLOAT_EQ(fx.inFlight()[0].x, 5.0f);

  // The burst names the same grenade object, which is how it leaves the list of those in flight.
  events.burst(*grenade, {5, 0, 5}, 5);
  fx.update(e, 1.0f / 60);
  EXPECT_TRUE(fx.inFlight().empty());
  EXPECT_EQ(fx.particles().scorches().size(), 1u);
  bool flash = false;
  for (const Particle& p : fx.particles().particles()) flash = flash || (p.glow && p.size() > 5);
  EXPECT_TRUE(flash);

  // Feet at a walk raise nothing; at a run they do.
  fx.particles().clear();
  // The particles were cleared just above, since those left by the blast would hide whether a
  // footfall raised any.
  fx.footfall({0, 0, 0}, 1.0f);
  EXPECT_TRUE(fx.particles().particles().empty());
  fx.footfall({0, 0, 0}, 8.0f);
  EXPECT_FALSE(fx.particles().particles().empty());
}

}  // namespace
}  // namespace savanna::look

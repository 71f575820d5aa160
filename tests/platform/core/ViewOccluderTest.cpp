/*
 * Checks how a ViewOccluder's box follows its object's position and rotation, and how the engine's
 * list of occluders changes when one is destroyed. Both tests use the same turned box, whose world
 * extents are simple enough to work out the expected points and segment entries by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/ViewOccluder.h"

using namespace engine;

namespace {

// A box 4 m long along its own z, turned a quarter so it lies along world x,
// centred 1 m above its object at (10, 0, 0): x 8..12, y 0.5..1.5, z -0.5..0.5.
ViewOccluder* turnedBox(Engine& e) {
  Object* o = e.createObject("Log");
  o->transform().setPosition({10, 0, 0});
  o->transform().setRotation(Quat::fromEuler(0, 90, 0));
  auto* v = o->addComponent<ViewOccluder>();
  v->center = {0, 1, 0};
  v->halfSize = {0.5f, 0.5f, 2.0f};
  return v;
}

}  // namespace

TEST(ViewOccluder, ThePlacedBoxAndWhereASegmentFirstMeetsIt) {
  Engine e;
  ViewOccluder* box = turnedBox(e);
  EXPECT_TRUE(box->contains({11.9f, 1, 0}));
  EXPECT_FALSE(box->contains({10, 1, 1.0f}));  // its length lies along x, not z
  // The margin pushes the faces outward: 0.3 moves the z face from 0.5 to 0.8, past 0.7, while 0.2
  // lifts the top only to 1.7, below 1.8.
  EXPECT_TRUE(box->contains({10, 1, 0.7f}, 0.3f));
  EXPECT_FALSE(box->contains({10, 1.8f, 0}, 0.2f));

  const struct {
    const char* name;
    Vec3 from, to;
    float margin;
    // A fraction of the segment, not a distance, and empty on a miss. With a margin of 0.6 the
    // near face moves from x 8 to 7.4, giving 7.4 / 20.
    std::optional<float> entry;
  } cases[] = {
      {"through its middle", {10, 1, -4}, {10, 1, 4}, 0.0f, 3.5f / 8.0f},
      {"along its length", {0, 1, 0}, {20, 1, 0}, 0.0f, 0.4f},
      {"from inside", {9, 1, 0}, {9, 5, 0}, 0.0f, 0.0f},
      {"passing over it", {0, 2, 0}, {20, 2, 0}, 0.0f, std::nullopt},
      {"passing over it within the margin", {0, 2, 0}, {20, 2, 0}, 0.6f, 7.4f / 20.0f},
      {"stopping short of it", {10, 1, -4}, {10, 1, -1}, 0.0f, std::nullopt},
      {"beside it, where its width would have reached unturned",
       {13, 1, -4},
       {13, 1, 4},
       0.0f,
       std::nullopt},
  };
  for (const auto& c : cases) {
    std::optional<float> at = box->entry(c.from, c.to, c.margin);
    ASSERT_EQ(at.has_value(), c.entry.has_value()) << c.name;
    if (at) {
      EXPECT_NEAR(*at, *c.entry, 1e-4f) << c.name;
    }
  }
}

TEST(ViewOccluder, TheEngineListsEveryOccluderUntilItIsDestroyed) {
  Engine e;
  ViewOccluder* a = turnedBox(e);
  Object* hidden = e.createObject("Hidden", nullptr, false);
  ViewOccluder* b = hidden->addComponent<ViewOccluder>();
  // The comparison depends on order, so it also expects a before b, as they were added.
  EXPECT_EQ(ViewOccluder::all(e), (std::vector<ViewOccluder*>{a, b}));
  e.destroy(&a->object());
  EXPECT_EQ(ViewOccluder::all(e).size(), 2u);  // until the end of the frame
  e.run(1, 1.0 / 60.0);
  EXPECT_EQ(ViewOccluder::all(e), (std::vector<ViewOccluder*>{b}));
}

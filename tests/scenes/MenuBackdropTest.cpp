// The savanna behind the main menu and the store's stage, in the menu scene
// the game builds: a herd that grazes and ambles on the ground without
// walking into props or pools, a camera that drifts over it and hands over to
// the carousel and back, and the carousel's model turning with its name and
// ratings beside it.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "platform/anim/Animator.h"
#include "platform/core/Camera.h"
#include "platform/kits/creature/Creature.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"
#include "scenes/Appearance.h"
#include "scenes/MenuBackdrop.h"

namespace scenestest {
namespace {

using engine::Vec2;
using engine::Vec3;
using savanna::scenes::Appearance;
using savanna::scenes::BackdropCamera;
using savanna::scenes::Grazer;

// Drops the height, so the result's y holds the world's z. The dot product of two flattened
// vectors in the camera test is therefore a horizontal one, and slopes never add to the distances
// measured here.
Vec2 flat(Vec3 v) {
  return {v.x, v.z};
}

// Gives null when either the backdrop's root or its camera component is absent.
BackdropCamera* drift(Game& g) {
  engine::Object* root = g.find("MenuBackdrop");
  return root ? root->getComponent<BackdropCamera>() : nullptr;
}

TEST(MenuBackdrop, TheHerdGrazesAndAmblesOnTheGroundClearOfPropsAndPools) {
  Game g;
  toMainMenu(g);
  engine::Object* herd = g.find("MenuBackdrop/Herd");
  ASSERT_TRUE(herd);
  std::vector<Grazer*> animals;
  // A fatal assertion in this loop leaves the whole test, so past it each entry in animals is
  // non-null and can be dereferenced in the long run below.
  for (engine::Object* o : herd->children()) {
    auto* a = o->getComponent<Appearance>();
    ASSERT_TRUE(a) << o->name();
    EXPECT_EQ(a->kind, Appearance::Kind::Creature);
    // Scenery: nothing that the level's scripts or the bot would take for an animal.
    EXPECT_FALSE(o->getComponent<engine::Creature>()) << o->name();
    EXPECT_EQ(o->tag(), "Untagged") << o->name();
    animals.push_back(o->getComponent<Grazer>());
    ASSERT_TRUE(animals.back()) << o->name();
  }
  // The lower bound also guarantees that animals[0] exists, whose ground is used to check the
  // whole herd.
  ASSERT_GE(animals.size(), 4u);
  ASSERT_LE(animals.size(), 6u);
  EXPECT_TRUE(g.e.findObjectsOfType<engine::Creature>().empty());

  const auto& ground = *animals[0]->ground;
  // Frames counted by state for each animal, and each one's position after the previous frame. The
  // positions are filled in before the first step, so that its movement is measured from the
  // starting place rather than from a default value.
  std::map<Grazer*, std::map<Grazer::State, int>> seen;
  std::map<Grazer*, Vec2> last;
  for (Grazer* a : animals) last[a] = flat(a->object().transform().position());
  // Two minutes of the menu.
  for (int step = 0; step < 7200; ++step) {
    // One frame at a time, because position, state and flags are compared within the same frame; a
    // longer run would hide brief mismatches.
    g.frames(1);
    for (Grazer* a : animals) {
      SCOPED_TRACE(a->object().name() + " at step " + std::to_string(step));
      const Vec3 at = a->object().transform().position();
      const Vec2 xz = flat(at);
      EXPECT_NEAR(at.y, ground.heightAt(xz), 0.01f) << "on the ground";
      EXPECT_LE((xz - a->home).length(), a->radius + 0.5f) << "within reach of its spot";
      EXPECT_TRUE(ground.clearAt(xz, 0.6f)) << "in a prop or a pool";
      // A shift of 0.001 or less in a frame counts as standing still. The state is read after the
      // frame has run, so the step that ends a walk may already show Idle; movement in any state
      // other than Walk and Idle fails.
      const bool moved = (xz - last[a]).length() > 1e-3f;
      if (moved && a->state() != Grazer::State::Walk && a->state() != Grazer::State::Idle)
        ADD_FAILURE() << "moved while grazing";
      last[a] = xz;
      ++seen[a][a->state()];
      // The renderer reads what it does from its animator's flags.
      auto* anim = a->object().getComponent<engine::Animator>();
      ASSERT_TRUE(anim);
      // Equality checks both directions: a flag left on from the previous state fails just as one
      // that was not raised.
      EXPECT_EQ(anim->getBool(engine::Creature::kGrazeParam), a->state() == Grazer::State::Graze);
      EXPECT_EQ(anim->getBool(engine::Creature::kWalkParam), a->state() == Grazer::State::Walk);
      EXPECT_EQ(anim->getBool(engine::Creature::kIdleParam), a->state() == Grazer::State::Idle);
    }
  }
  // Indexing the map creates a zero count for a state that was not reached, so such an animal
  // fails here with its name.
  for (Grazer* a : animals) {
    EXPECT_GT(seen[a][Grazer::State::Graze], 0) << a->object().name() << " never grazed";
    EXPECT_GT(seen[a][Grazer::State::Walk], 0) << a->object().name() << " never walked";
  }
  EXPECT_EQ(g.errors(), "");
}

TEST(MenuBackdrop, TheCameraDriftsOverTheHerdAndTheCarouselBorrowsIt) {
  Game g;
  toMainMenu(g);
  BackdropCamera* d = drift(g);
  ASSERT_TRUE(d);
  engine::Object* store = g.find("StoreCamera");
  ASSERT_TRUE(store);
  ASSERT_EQ(engine::Camera::main(g.e), store->getComponent<engine::Camera>())
      << "one camera for the menu and the store";
  // A reference, so each later reading gives the camera's present place, whichever screen is
  // steering it.
  engine::Transform& cam = store->transform();
  const auto& ground = *d->ground;

  // Run three times: on arrival, after a drift, and after the store has returned the camera. It
  // reads the look-at point afresh each time, so it holds for a moving target too.
  auto onTheSweep = [&](const char* when) {
    SCOPED_TRACE(when);
    const Vec3 at = cam.position();
    EXPECT_GT(at.y, ground.heightAt(flat(at)) + 1.0f) << "above the ground";
    EXPECT_NEAR((flat(d->lookAt) - flat(at)).length(), d->distance, 0.2f);
    Vec3 f = cam.forward();
    // Both directions are flattened and normalized, so their dot product is the cosine of the
    // horizontal angle between them and the downward tilt plays no part. A cosine of 0.98 allows
    // about 11 degrees off the line.
    const Vec2 ahead = flat(f).normalized(), toHerd = (flat(d->lookAt) - flat(at)).normalized();
    EXPECT_GT(ahead.x * toHerd.x + ahead.y * toHerd.y, 0.98f) << "looking across the herd";
  };
  onTheSweep("on the main menu");
  const Vec3 first = cam.position();
  g.frames(600);
  onTheSweep("ten seconds on");
  EXPECT_GT((cam.position() - first).length(), 0.2f) << "drifting";

  // The store glides the same camera to its stage, and lets go of it again.
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/StoreButton"));
  // Time for the glide to finish; the check after it wants the camera within 0.05 of the
  // viewpoint.
  g.frames(180);
  engine::Object* view = g.find("StoreStage/Viewpoints/Lion");
  ASSERT_TRUE(view);
  EXPECT_LT((cam.position() - view->transform().position()).length(), 0.05f);
  ASSERT_TRUE(g.tap("MenuCanvas/LevelSelection/BackButton"));
  ASSERT_TRUE(g.find("MenuCanvas/MainMenu"));
  // The way back takes time as well, and the sweep's distance and direction are checked only after
  // it.
  g.frames(240);
  onTheSweep("back from the store");
  EXPECT_EQ(g.errors(), "");
}

// Every screen that shows the savanna leaves it visible: nothing opaque fills the screen.
TEST(MenuBackdrop, TheMenuScreensLetTheSavannaShowThrough) {
  Game g;
  toMainMenu(g);
  // Closed first, so that the bonus window's own images are not counted against the main menu.
  ASSERT_TRUE(g.tap("DailyBonusCanvas/Window/CloseButton"));
  // Collects the names of the covering images; an empty string means none, and a failure prints
  // the culprits.
  auto opaqueCover = [&]() -> std::string {
    std::string found;
    for (engine::Image* img : g.e.findObjectsOfType<engine::Image>()) {
      auto* rect = img->object().getComponent<engine::RectLayout>();
      // Images with an alpha below 0.5 are let through, so a translucent dimming layer is no
      // cover.
      if (!rect || !img->enabled() || img->color().a < 0.5f) continue;
      const engine::Rect r = rect->worldRect();
      // Both sides must reach 95% of a 1280 by 720 screen, that is 1216 by 684. A panel 1280 wide
      // and 600 high passes, since it leaves a strip open.
      if (r.width >= 0.95f * 1280 && r.height >= 0.95f * 720) found += img->object().name() + " ";
    }
    return found;
  };
  EXPECT_EQ(opaqueCover(), "") << "on the main menu";
  struct Screen {
    const char* open;
    const char* back;
  };
  // Each pair returns to the main menu, where the next pair's opening button is looked up.
  for (const Screen& screen : {Screen{"ModesButton", "MissionSelectionLayer/BackButton"},
                               Screen{"CashStoreButton", "CashStore/BackButton"},
                               Screen{"StoreButton", "LevelSelection/BackButton"}}) {
    ASSERT_TRUE(g.tap(std::string("MenuCanvas/MainMenu/") + screen.open));
    EXPECT_EQ(opaqueCover(), "") << screen.open;
    ASSERT_TRUE(g.tap(std::string("MenuCanvas/") + screen.back));
  }
  EXPECT_EQ(g.errors(), "");
}

TEST(MenuStage, EachModelTurnsOnTheGroundWithItsNameAndRatings) {
  Game g;
  toMainMenu(g);
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/StoreButton"));
  const std::string car = "MenuCanvas/LevelSelection/Carousel";
  const auto& ground = *drift(g)->ground;
  // A missing bar or image reads as -1 instead of dereferencing null.
  auto fill = [&](const char* stat) {
    engine::Object* o = g.find(car + "/Stats/" + stat + "/Bar/Fill");
    auto* img = o ? o->getComponent<engine::Image>() : nullptr;
    return img ? img->fillAmount() : -1.0f;
  };
  // The carousel is stepped once at the end of each pass, so this relies on it starting at the
  // first gun and following the content's order.
  for (const savanna::content::Gun& gun : shippedContent().characters.guns) {
    SCOPED_TRACE(gun.name);
    g.frames(60);  // the bars grow to their length
    EXPECT_EQ(g.text(car + "/Name"), gun.name);
    EXPECT_NEAR(fill("Damage"), gun.damageBar, 1e-4f);
    EXPECT_NEAR(fill("Accuracy"), gun.accuracyBar, 1e-4f);
    EXPECT_NEAR(fill("Clip"), gun.clipBar, 1e-4f);
    EXPECT_NEAR(fill("FireRate"), gun.fireRateBar, 1e-4f);
    engine::Object* model = g.find("StoreStage/" + gun.name);
    ASSERT_TRUE(model) << "the model on show";
    const Vec3 at = model->transform().position();
    EXPECT_NEAR(at.y, ground.heightAt(flat(at)), 0.01f) << "standing on the ground";
    const Vec3 before = model->transform().forward();
    g.frames(30);
    const Vec3 after = model->transform().forward();
    // Forward vectors have unit length, so a difference of 0.05 is a turn of roughly 3 degrees
    // over the 30 frames.
    EXPECT_GT((after - before).length(), 0.05f) << "turning";
    EXPECT_NEAR(after.y, 0.0f, 1e-4f) << "upright";
    ASSERT_TRUE(g.tap(car + "/NextButton"));
  }
  // One step per gun has been taken, so the last one must wrap from the end of the list to its
  // start.
  EXPECT_EQ(g.text(car + "/Name"), "Lion") << "round again";
  EXPECT_EQ(g.errors(), "");
}

}  // namespace
}  // namespace scenestest

/*
 * Builds the driving mode out of engine objects: registerDrivingScene gives the engine one
 * template per layout and one scene builder, which run when the engine calls them. buildDriving
 * makes the HUD, ground, jeep and camera before the level controller, whose setup takes pointers
 * to them. buildLayout turns a layout's road points into a start, road tiles, blocks and a finish.
 * The two halves meet at run time through LayoutStart and FinishLine, which look up the level
 * controller and the vehicle it lists.
 */
#include "scenes/DrivingScene.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "level/GamePlayScript.h"
#include "level/PauseMenuScript.h"
#include "level/ThirdPersonOrbitCamBasic.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/kits/TouchField.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/PrefStore.h"
#include "scenes/Appearance.h"
#include "scenes/DrivingScripts.h"
#include "scenes/UiBuilder.h"

namespace savanna::scenes {

namespace {

using ui::Place;
namespace color = ui::color;

// The plain the layouts lie on: metres across, samples along each side.
constexpr float kGroundSpan = 2400.0f;
// 49 samples bound 48 cells, so the spacing is 2400 / 48 = 50 m. Divide by the sample count less
// one, or the plain comes out short of its span.
constexpr int kGroundGrid = 49;

// Metres from the ground to the top of a finish flag's pole.
constexpr float kFlagHeight = 5.0f;

// Seconds the clock gives a layout: the road at 12 m/s and 20 s to spare.
float clockFor(const content::DrivingLayout& l) {
  // Each pass adds the leg that ends at point i, so the sum follows the bends. A road of fewer
  // than two points has length 0 and gets the bare 20 s.
  float length = 0.0f;
  for (size_t i = 1; i < l.road.size(); ++i) {
    length += std::hypot(l.road[i].x - l.road[i - 1].x, l.road[i].y - l.road[i - 1].y);
  }
  // Whole seconds: 610 m gives 50.83 + 20 = 70.83, rounded to 71.
  return std::round(length / 12.0f + 20.0f);
}

// A road surface tile: a square `width` across, drawn as a strip of road.
engine::Object* roadTile(engine::Engine& e, engine::Object* parent, const std::string& name,
                         engine::Vec3 local, float width) {
  engine::Object* tile = e.createObject(name, parent);
  tile->transform().setLocalPosition(local);
  auto* look = tile->addComponent<Appearance>();
  look->kind = Appearance::Kind::Road;
  look->scale = width;
  look->look.width = width;
  return tile;
}

// Yaw in degrees, 0 along +z and 90 along +x, which is why x comes first in atan2. The Vec2's y is
// the world's z: from (0, 0) to (10, 0) gives 90. Two equal points give 0.
float headingOf(engine::Vec2 from, engine::Vec2 to) {
  return std::atan2(to.x - from.x, to.y - from.y) * engine::kRad2Deg;
}

//   Level<n>
//     Start        LayoutStart, facing the first leg of the road
//     Road/Segment<i>/Tile<k>   the road's surface, square tiles along each leg
//     Road/Bend<i>              a tile on each bend, so its outer corner shows no gap
//     Obstacles/Block<i>
//     Finish       FinishLine
//       FlagLeft, FlagRight     a flag on each side of the road's end
engine::Object* buildLayout(engine::Engine& e, engine::Object* parent,
                            const content::DrivingLayout& l) {
  // The road must have at least two points: the start reads the first two and the finish the last
  // two, with no check here.
  engine::Object* root = e.createObject(l.name, parent);
  engine::Object* start = e.createObject("Start", root);
  engine::Vec2 a = l.road[0], b = l.road[1];
  start->transform().setPosition({a.x, 0, a.y});
  start->transform().setRotation(engine::Quat::fromEuler(0, headingOf(a, b), 0));
  // LayoutStart copies this object's pose to the vehicle when it is created, so the position and
  // rotation are set before the component is added.
  start->addComponentWith<LayoutStart>([&](LayoutStart& s) { s.levelTime = clockFor(l); });
  engine::Object* road = e.createObject("Road", root);
  const float w = l.roadWidth;
  for (size_t i = 1; i < l.road.size(); ++i) {
    engine::Vec2 p = l.road[i - 1], q = l.road[i];
    engine::Object* seg = e.createObject("Segment" + std::to_string(i), road);
    // The segment sits at the leg's midpoint and is turned along it, so tiles need only a local z.
    // The 0.01 lifts the surface off the ground plane at 0, where the two would coincide.
    seg->transform().setPosition({(p.x + q.x) * 0.5f, 0.01f, (p.y + q.y) * 0.5f});
    seg->transform().setRotation(engine::Quat::fromEuler(0, headingOf(p, q), 0));
    // Tiles overlap a little and end flush with the leg's ends.
    const float length = std::hypot(q.x - p.x, q.y - p.y);
    // Dividing by 0.9 of the width keeps neighbours less than that apart, so they overlap. A 100 m
    // leg with 10 m tiles gives 11.1, so 12 tiles. A leg of no length still gets one.
    const int tiles = std::max(1, static_cast<int>(std::ceil(length / (w * 0.9f))));
    // Centres run from half a tile inside one end to half a tile inside the other. For 100 m and
    // 12 tiles of 10 m, the first is at -45 and the step is 90 / 11 = 8.18, so the last is at 45
    // and its edge at 50. A lone tile is centred and may stick out past a short leg.
    const float first = tiles > 1 ? -0.5f * (length - w) : 0.0f;
    const float step = tiles > 1 ? (length - w) / static_cast<float>(tiles - 1) : 0.0f;
    for (int k = 0; k < tiles; ++k) {
      roadTile(e, seg, "Tile" + std::to_string(k + 1), {0, 0, first + step * static_cast<float>(k)},
               w);
    }
    // Only inner points have a bend. The tile's position is local to Road, so it fits the
    // segments, which are placed in world space, only while Road and its parents stay unmoved.
    if (i + 1 < l.road.size()) {
      engine::Object* bend = roadTile(e, road, "Bend" + std::to_string(i), {q.x, 0.01f, q.y}, w);
      // The remainder takes the short way round: from heading 170 to -170 the raw difference is
      // -340, which becomes 20, so the tile faces 180, halfway through the turn. Half of -340
      // would face it backwards.
      float turn = std::remainder(headingOf(q, l.road[i + 1]) - headingOf(p, q), 360.0f);
      bend->transform().setRotation(engine::Quat::fromEuler(0, headingOf(p, q) + turn * 0.5f, 0));
    }
  }
  engine::Object* obstacles = e.createObject("Obstacles", root);
  for (size_t i = 0; i < l.obstacles.size(); ++i) {
    const content::Obstacle& ob = l.obstacles[i];
    engine::Object* block = e.createObject("Block" + std::to_string(i + 1), obstacles);
    // Lifted by half its height so that the block stands on the ground: one 2 m high has its
    // centre at 1.
    block->transform().setPosition({ob.position.x, ob.size.y * 0.5f, ob.position.y});
    block->addComponent<engine::BoxCollider>()->setSize(ob.size);
    block->addComponent<Appearance>()->kind = Appearance::Kind::Block;
  }
  engine::Object* finish = e.createObject("Finish", root);
  engine::Vec2 end = l.road.back(), before = l.road[l.road.size() - 2];
  finish->transform().setPosition({end.x, 0, end.y});
  finish->transform().setRotation(engine::Quat::fromEuler(0, headingOf(before, end), 0));
  // The radius reaches past the road's edge, so passing the end near the side still counts: a 10 m
  // road has its edge 5 m out and a radius of 7.5 m.
  finish->addComponentWith<FinishLine>([&](FinishLine& f) { f.radius = w * 0.75f; });
  for (float side : {-1.0f, 1.0f}) {
    engine::Object* flag = e.createObject(side < 0 ? "FlagLeft" : "FlagRight", finish);
    // One metre outside the road's edge. The offset is local to Finish, so the pair stands across
    // the last leg whatever its heading.
    flag->transform().setLocalPosition({side * (w * 0.5f + 1.0f), 0, 0});
    auto* look = flag->addComponent<Appearance>();
    look->kind = Appearance::Kind::Flag;
    look->scale = kFlagHeight;
  }
  return root;
}

// Returns the panel's object so that callers can hang their own buttons on it. Their offsets are
// chosen for this 680 by 380 size; a change here moves them in all four dialogs.
engine::Object* dialog(engine::Object* hud, const char* name, const char* title) {
  engine::Object* d = &ui::dialogPanel(hud, name, Place::center(0, 0, 680, 380), false)->object();
  ui::label(d, "Title", title, Place::topCenter(30, 620, 70), 52, true);
  return d;
}

//   DrivingHUD
//     Controls: Joystick, SpeedLabel, LevelLabel, Clock, PauseButton, Hint,
//               Compass, Gear, Distance, Minimap, Signal, ChargeButton (gameBtns)
//     CompleteDialog (NextButton, HomeButton), FailDialog (RestartButton, HomeButton),
//     ContinuePanel (Bar, ContinueButton), PausePanel (Resume, Restart, Home), LoadingPanel
//   Ground, Jeep, Main Camera, Look, DrivingLevel
void buildDriving(engine::Engine& e) {
  engine::Object* hud = ui::canvas(e, "DrivingHUD", 10);
  engine::Object* controls =
      ui::rect(hud, "Controls", Place{{0, 0}, {0, 0}, ui::kReference, {0, 0}});
  // The order of the add calls sets each control's index in gameBtns, from Joystick at 0 to
  // ChargeButton at 11. A control put in the middle shifts all those after it.
  std::vector<engine::Ref<engine::Object>> btns;
  auto add = [&](engine::Object* o) { btns.emplace_back(o); };
  add(&ui::image(controls, "Joystick", Place::bottomLeft(60, 60, 240, 240), "ui/stick", color::kDim)
           ->object());
  add(&ui::label(controls, "SpeedLabel", "DRIVE TO THE FLAG", Place::bottomCenter(30, 500, 40), 26,
                 true)
           ->object());
  engine::Text* levelLabel = ui::label(controls, "LevelLabel", "", Place::topLeft(20, 20, 300, 50),
                                       30, true, engine::TextAlignment::MiddleLeft);
  add(&levelLabel->object());
  engine::Text* clock = ui::label(controls, "Clock", "", Place::topCenter(20, 240, 56), 44, true);
  add(&clock->object());
  engine::Button* pause = ui::button(controls, "PauseButton", "II", Place::topRight(20, 20, 80, 80),
                                     color::kSecondary, 32);
  add(&pause->object());
  // Bare rects, all at one spot, that fill indices 5 to 10 of the list.
  for (const char* name : {"Hint", "Compass", "Gear", "Distance", "Minimap", "Signal"}) {
    add(ui::rect(controls, name, Place::topRight(120, 20, 10, 10)));
  }
  engine::Button* charge =
      ui::button(controls, "ChargeButton", "NITRO", Place::bottomRight(60, 60, 150, 150));
  // Nothing charges the nitro: the level controller empties its fill and locks it.
  charge->getComponent<engine::Image>()->setType(engine::ImageType::Filled);
  add(&charge->object());

  engine::Object* complete = dialog(hud, "CompleteDialog", "DRIVE COMPLETE");
  engine::Button* next =
      ui::button(complete, "NextButton", "NEXT", Place::bottomRight(50, 40, 240, 84));
  engine::Button* home1 = ui::button(complete, "HomeButton", "HOME",
                                     Place::bottomLeft(50, 40, 240, 84), color::kSecondary);
  engine::Object* fail = dialog(hud, "FailDialog", "OUT OF TIME");
  engine::Button* retry =
      ui::button(fail, "RestartButton", "RESTART", Place::bottomRight(50, 40, 240, 84));
  engine::Button* home2 =
      ui::button(fail, "HomeButton", "HOME", Place::bottomLeft(50, 40, 240, 84), color::kSecondary);
  engine::Object* cont = dialog(hud, "ContinuePanel", "CONTINUE?");
  engine::Image* contBar = ui::bar(cont, "Bar", Place::center(0, 0, 500, 28), color::kGold, 1.0f);
  engine::Button* contBtn =
      ui::button(cont, "ContinueButton", "CONTINUE", Place::bottomCenter(40, 280, 84));

  engine::Object* pausePanel = dialog(hud, "PausePanel", "PAUSED");
  engine::Button* resume =
      ui::button(pausePanel, "ResumeButton", "RESUME", Place::center(0, 20, 300, 76));
  engine::Button* restart = ui::button(pausePanel, "RestartButton", "RESTART",
                                       Place::bottomRight(40, 40, 240, 76), color::kSecondary);
  engine::Button* home3 = ui::button(pausePanel, "HomeButton", "HOME",
                                     Place::bottomLeft(40, 40, 240, 76), color::kSecondary);
  // One loading panel and bar serve both the level controller and the pause menu.
  engine::Object* loading = ui::layer(hud, "LoadingPanel", false);
  ui::backdrop(loading, "Background", {0x3B / 255.0f, 0x2A / 255.0f, 0x1A / 255.0f, 1.0f});
  ui::label(loading, "Title", "LOADING...", Place::center(0, 60, 800, 80), 48, true);
  engine::Image* bar =
      ui::bar(loading, "LoadingBar", Place::center(0, -40, 800, 28), color::kGold, 0);

  // A flat plain under every layout, a grid the renderer shades as grassland.
  engine::Object* ground = e.createObject("Ground");
  ground->setTag("Terrain");
  // Moved back by half the span, 1200 m on x and z, to centre the plain on the origin. Roads and
  // blocks have to stay within that distance to have ground under them.
  ground->transform().setPosition({-0.5f * kGroundSpan, 0, -0.5f * kGroundSpan});
  ground->addComponent<engine::HeightfieldCollider>()->setHeights(
      kGroundGrid, kGroundGrid,
      std::vector<float>(static_cast<size_t>(kGroundGrid) * static_cast<size_t>(kGroundGrid), 0.0f),
      kGroundSpan / (kGroundGrid - 1), kGroundSpan / (kGroundGrid - 1));
  ground->addComponent<Appearance>()->kind = Appearance::Kind::Terrain;

  engine::Object* jeep = e.createObject("Jeep");
  jeep->setTag("Player");
  // 0.6 is half the chassis height of 1.2, so the box rests on the ground. LayoutStart adds the
  // same 0.6 when it places the jeep; change all three together.
  jeep->transform().setPosition({0, 0.6f, 0});
  auto* chassis = jeep->addComponent<engine::BoxCollider>();
  chassis->setSize({2.0f, 1.2f, 4.0f});
  // The driver sets the jeep's velocity and heading each step. Its body must
  // not turn by itself: the ground's friction on a box pushed along it builds
  // a spin that turns it in circles with the wheel held straight.
  chassis->setFriction(0.0f, 0.0f);
  auto* body = jeep->addComponent<engine::Rigidbody>();
  body->setMass(1200.0f);
  // With rotation frozen, a knock against a block does not spin the jeep either; VehicleDriver
  // turns it by setting the rotation itself.
  body->setConstraints(engine::kFreezeRotation);
  jeep->addComponent<VehicleDriver>();
  jeep->addComponent<Appearance>()->kind = Appearance::Kind::Vehicle;

  engine::Object* camObject = e.createObject("Main Camera");
  camObject->setTag(engine::Camera::kMainCameraTag);
  camObject->addComponent<engine::Camera>();
  auto* look = e.createObject("Look")->addComponent<engine::TouchField>();
  auto* orbit =
      camObject->addComponentWith<ThirdPersonOrbitCamBasic>([&](ThirdPersonOrbitCamBasic& o) {
        o.player = jeep;
        o.fieldTouch = look;
        // Behind and above the jeep, so the road ahead shows over its roof.
        o.pivotOffset = {0.0f, 1.2f, 0.0f};
        o.camOffset = {0.0f, 2.0f, -9.0f};
      });
  // Needs the orbit camera made just above: each frame it swings that camera's angle round behind
  // the jeep.
  camObject->addComponentWith<ChaseView>([&](ChaseView& c) { c.orbit = orbit; });

  engine::Object* levelObject = e.createObject("DrivingLevel");
  auto* level = levelObject->addComponentWith<GamePlayScript>([&](GamePlayScript& g) {
    g.gameBtns = btns;
    g.players = {engine::Ref<engine::Object>(jeep)};
    // Must point into players: with an index outside the list no vehicle is found, so the jeep is
    // neither put at the start nor noticed at the finish.
    g.index = 0;
    g.timeText = clock;
    g.pausePanel = pausePanel;
    g.completeDialog = complete;
    g.failDialog = fail;
    g.LoadingPanle = loading;
    g.LoadingBar = bar;
    // Not the same field as LoadingBar: this one takes the parent of the continue bar's image, the
    // other the loading panel's bar itself.
    g.loadingBar = contBar->object().parent();
    g.currentAmount = 100.0f;
    g.speed = 10.0f;
    g.watchVideoPanel = cont;
    g.startSlider = false;
  });
  auto* progress =
      levelObject->addComponentWith<DrivingProgress>([&](DrivingProgress& p) { p.level = level; });
  // The stored number counts from 0 and the label from 1, so a stored 3 reads "DRIVE 4". The clamp
  // serves the label alone; DrivingProgress passes the stored number on as it is.
  int layout = std::clamp(e.prefs().getInt(DrivingProgress::kDrivingLevelKey, 0), 0,
                          GamePlayScript::kLastLevel);
  levelLabel->setText("DRIVE " + std::to_string(layout + 1));
  auto* pauseMenu = levelObject->addComponentWith<PauseMenuScript>([&](PauseMenuScript& p) {
    p.pausePanel = pausePanel;
    p.LoadingPanle = loading;
    p.LoadingBar = bar;
  });

  // The click handler keeps a Ref and checks it on each press, rather than holding a raw pointer
  // that could outlive the component.
  engine::Ref<DrivingProgress> progressRef(progress);
  // NEXT has two handlers. This one, added first, stores the next drive's number; the level's own
  // handler is added after it. RESTART has no such step, so the stored number stays.
  next->addOnClick("DrivingProgress.advance()", [progressRef] {
    if (DrivingProgress* p = progressRef.get()) p->advance();
  });
  level->connectButton(*next, "NextButtonClicked");
  level->connectButton(*home1, "HomeButtonClicked");
  level->connectButton(*retry, "restartButtonClicked");
  level->connectButton(*home2, "HomeButtonClicked");
  level->connectButton(*contBtn, "callBackFromWatchVideoContinue");
  // The pause button and the pause panel's buttons go to the pause menu script, the other dialogs'
  // buttons to the level controller.
  pauseMenu->connectButton(*pause, "pauseBtnClick");
  pauseMenu->connectButton(*resume, "closePauseBtnClick");
  pauseMenu->connectButton(*restart, "restartButtonClicked");
  pauseMenu->connectButton(*home3, "HomeButtonClicked");
}

}  // namespace

// Each template keeps a pointer into content.driving, not a copy. The content must outlive the
// registered templates, and its driving list must not grow or move meanwhile.
void registerDrivingScene(engine::Engine& e, const content::Content& content) {
  for (const content::DrivingLayout& l : content.driving) {
    const content::DrivingLayout* layout = &l;
    e.registerTemplate(l.name, [layout](engine::Engine& en, engine::Object* parent) {
      return buildLayout(en, parent, *layout);
    });
  }
  e.registerScene(std::string(kDrivingScene), [](engine::Engine& en) { buildDriving(en); });
}

}  // namespace savanna::scenes

// The settings screen and the first level's teaching over the desktop's
// settings file: what the player changes in the game is applied, written to
// settings.json and read back by the next start; and the window host tells
// the level what the player last used.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../scenes/GameFixture.h"
#include "app/GameContent.h"
#include "app/GameSession.h"
#include "app/desktop/DesktopHost.h"
#include "app/desktop/Mixer.h"
#include "app/desktop/Settings.h"
#include "app/desktop/SettingsLink.h"
#include "level/ThirdPersonOrbitCamBasic.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/HostSettings.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiGroup.h"

namespace savanna::desktop {
namespace {

namespace fs = std::filesystem;
using scenestest::Game;
using scenestest::toFirstLevel;
using scenestest::toMainMenu;

// Gives each test an empty folder of its own and the path of a settings file in it. The file does
// not exist until a test or a SettingsLink writes it, so a test can play a first start and then a
// restart over the same file.
class SettingsInGame : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    dir = fs::temp_directory_path() /
          ("savanna-ingame-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "settings.json";
  }
  void TearDown() override { fs::remove_all(dir); }

  // Parses the file directly, past loadSettings, so that a test sees what was really written. A
  // missing or malformed file makes parse throw, which fails the test.
  [[nodiscard]] nlohmann::json onDisk() const {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
  }
  // The settings as a start reads them.
  [[nodiscard]] DesktopSettings load() const {
    std::string warning;
    DesktopSettings s = loadSettings(file, warning);
    EXPECT_EQ(warning, "");
    return s;
  }

  fs::path dir, file;
};

// Leaves the game on the open settings panel. A failed ASSERT here returns from this helper only,
// so the calling test still runs on.
void toSettings(Game& g) {
  toMainMenu(g);
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/SettingsButton"));
  ASSERT_TRUE(g.find("MenuCanvas/SettingsPanel"));
}

// Holds the key for one frame and releases it for another, so that the press is seen and the next
// one starts from a key that is up.
void press(Game& g, engine::Key key) {
  engine::Input::of(g.e).setKey(key, true);
  g.frames(1);
  engine::Input::of(g.e).setKey(key, false);
  g.frames(1);
}

TEST_F(SettingsInGame, TheNewMembersReadBackAndABadOneSetsTheFileAside) {
  // The stream is a temporary, closed at the end of the statement, so the whole text is on disk
  // before it is loaded.
  std::ofstream(file) << R"({"musicVolume": 0.4, "effectsVolume": 0.6, "lookSpeed": 2.5,
                             "invertLook": true, "touchControls": "never", "tutorialDone": true,
                             "buttons": {"Look": "L"}})";
  DesktopSettings s = load();
  EXPECT_FLOAT_EQ(s.musicVolume, 0.4f);
  EXPECT_FLOAT_EQ(s.effectsVolume, 0.6f);
  EXPECT_FLOAT_EQ(s.lookSpeed, 2.5f);
  EXPECT_TRUE(s.invertLook);
  EXPECT_EQ(s.touchControls, "never");
  EXPECT_TRUE(s.tutorialDone);
  EXPECT_EQ(s.buttons.at("Look"), "L");
  EXPECT_EQ(s.buttons.at("Grenade"), "G") << "a binding the file leaves out keeps its default";
  // Published as the scenes read them.
  engine::HostSettings host;
  // Buttons and axes are published under "key." names, an axis with a sign for its direction. The
  // file names neither Horizontal nor width, so those two checks show that defaults are published
  // as well.
  publishSettings(s, host);
  EXPECT_FLOAT_EQ(host.getFloat("lookSpeed"), 2.5f);
  EXPECT_EQ(host.getString("touchControls"), "never");
  EXPECT_TRUE(host.getBool("tutorialDone"));
  EXPECT_EQ(host.getString("key.Horizontal-"), "A");
  EXPECT_EQ(host.getInt("width"), 1280);

  // One fault each: an unknown word, a speed of zero, a volume below zero and a string where a
  // boolean belongs. Any one of them sets the whole file aside.
  const char* broken[] = {R"({"touchControls": "sometimes"})", R"({"lookSpeed": 0})",
                          R"({"effectsVolume": -0.1})", R"({"tutorialDone": "yes"})"};
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    // The folder is emptied for each text; otherwise the .bad file of the case before would
    // satisfy the exists check below.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(file) << text;
    std::string warning;
    DesktopSettings d = loadSettings(file, warning);
    EXPECT_NE(warning.find("kept as"), std::string::npos) << warning;
    EXPECT_TRUE(fs::exists(dir / "settings.json.bad"));
    EXPECT_EQ(d.touchControls, "auto");
    EXPECT_FALSE(d.tutorialDone);
  }
}

TEST(MixerVolumes, TheMusicAndEffectsVolumesEachScaleTheirOwnVoices) {
  auto music = engine::AudioClip::make("menuMusic", 2.0);
  auto shot = engine::AudioClip::make("click", 0.03);
  // The loudest sample of the first block with the given voices and volumes.
  auto peak = [&](bool withMusic, bool withShot, float musicVolume, float effectsVolume) {
    // A new mixer for each measurement, so no voice or volume carries over from the one before.
    Mixer m;
    m.setHostVolumes(musicVolume, effectsVolume);
    if (withMusic) m.startVoice(1, *music, 1.0f, true, 1.0f);
    if (withShot) m.startVoice(2, *shot, 1.0f, false, 1.0f);
    // 512 frames of two samples each.
    std::vector<float> out(2 * 512);
    m.render(out.data(), 512);
    float p = 0;
    for (float v : out) p = std::max(p, std::abs(v));
    return p;
  };
  // The peaks at full volume are the yardstick for the rest. Both must be clearly above silence,
  // or the comparisons below would hold between zeros.
  const float musicAlone = peak(true, false, 1, 1), shotAlone = peak(false, true, 1, 1);
  ASSERT_GT(musicAlone, 0.01f);
  ASSERT_GT(shotAlone, 0.01f);
  EXPECT_FLOAT_EQ(peak(true, true, 0, 1), shotAlone) << "no music: the shot alone";
  EXPECT_FLOAT_EQ(peak(true, true, 1, 0), musicAlone) << "no effects: the music alone";
  EXPECT_NEAR(peak(true, false, 0.5f, 1), 0.5f * musicAlone, 1e-4f);
  EXPECT_NEAR(peak(false, true, 1, 0.25f), 0.25f * shotAlone, 1e-4f);
}

constexpr const char* kKeys = "MenuCanvas/SettingsPanel/Keys/";

TEST_F(SettingsInGame, AReboundKeyDrivesItsActionAndSurvivesARestart) {
  {
    // The first run lives in this block, so its game and link are gone before the restart below
    // reads the file.
    Game g;
    DesktopSettings s;
    // The link ties the engine's host settings to s and the file: a key changed on the screen
    // passes through it to disk. applyKeys then hands the current bindings to the input.
    SettingsLink link(g.e, s, file);
    link.applyKeys();
    toSettings(g);
    EXPECT_EQ(g.text(std::string(kKeys) + "Jump/Button/Label"), "SPACE");
    EXPECT_EQ(g.text(std::string(kKeys) + "Attack/Button/Label"), "F");

    // Escape while waiting cancels and binds nothing.
    ASSERT_TRUE(g.tap(std::string(kKeys) + "Attack/Button"));
    EXPECT_EQ(g.text("MenuCanvas/SettingsPanel/Prompt"), "PRESS THE NEW KEY");
    press(g, engine::Key::Escape);
    EXPECT_EQ(g.text("MenuCanvas/SettingsPanel/Prompt"), "");
    EXPECT_EQ(g.text(std::string(kKeys) + "Attack/Button/Label"), "F");
    // So does the pad's Start, and the screen stays.
    ASSERT_TRUE(g.tap(std::string(kKeys) + "Attack/Button"));
    // The return value tells that something took the Escape. Here that is the waiting row, so the
    // panel must still be there a frame later.
    EXPECT_TRUE(pressEscape(g.e));
    g.frames(1);
    EXPECT_EQ(g.text("MenuCanvas/SettingsPanel/Prompt"), "");
    EXPECT_TRUE(g.find("MenuCanvas/SettingsPanel"));

    ASSERT_TRUE(g.tap(std::string(kKeys) + "Jump/Button"));
    EXPECT_EQ(g.text(std::string(kKeys) + "Jump/Button/Label"), "...");
    press(g, engine::Key::K);
    EXPECT_EQ(g.text(std::string(kKeys) + "Jump/Button/Label"), "K");
    // A key another action had moves: that action takes the row's old key.
    ASSERT_TRUE(g.tap(std::string(kKeys) + "Run/Button"));
    // F belonged to Attack and Run held the left Shift, so the two swap and neither action is left
    // without a key. The screen's Run row is the button called Sprint in the file.
    press(g, engine::Key::F);
    EXPECT_EQ(g.text(std::string(kKeys) + "Run/Button/Label"), "F");
    EXPECT_EQ(g.text(std::string(kKeys) + "Attack/Button/Label"), "SHIFT");
    EXPECT_EQ(onDisk()["buttons"]["Jump"], "K") << "written as it changes";
    EXPECT_EQ(onDisk()["buttons"]["Sprint"], "F");
    EXPECT_EQ(onDisk()["buttons"]["Attack"], "LeftShift");
  }
  // The next start: the file's keys drive the level.
  Game g;
  DesktopSettings s = load();
  SettingsLink link(g.e, s, file);
  link.applyKeys();
  toFirstLevel(g);
  engine::Input& input = engine::Input::of(g.e);
  // The new keys must work and the old ones must be free: Space no longer jumps and the left Shift
  // no longer sprints. E still attacks, because Attack has a second key that the swap does not
  // touch.
  struct Case {
    engine::Key key;
    const char* button;
    bool held;
  } cases[] = {{engine::Key::K, "Jump", true},   {engine::Key::Space, "Jump", false},
               {engine::Key::F, "Sprint", true}, {engine::Key::LeftShift, "Attack", true},
               {engine::Key::E, "Attack", true}, {engine::Key::LeftShift, "Sprint", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(engine::keyName(c.key)) + " -> " + c.button);
    input.setKey(c.key, true);
    g.frames(1);
    EXPECT_EQ(input.button(c.button), c.held);
    // Released for a frame before the next case, so that a key still held cannot answer for
    // another one.
    input.setKey(c.key, false);
    g.frames(1);
  }
}

TEST_F(SettingsInGame, TheScreensControlsWriteTheFileAndARefusedValueIsSetBack) {
  Game g;
  DesktopSettings s;
  SettingsLink link(g.e, s, file);
  std::vector<std::string> applied;
  // Collects the name of each setting as it is applied; the test looks for two of them further
  // down.
  link.onApplied = [&](const std::string& name) { applied.push_back(name); };
  toSettings(g);
  const std::string o = "MenuCanvas/SettingsPanel/Options/";
  // Each tap takes off a tenth: three of them bring the volume from 100% to 70%.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(g.tap(o + "MusicVolume/LessButton"));
  // More taps than the range has steps, so the value has to stop at 3.0 instead of running past
  // it.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(g.tap(o + "LookSpeed/MoreButton"));
  ASSERT_TRUE(g.tap(o + "InvertLook/Button"));
  ASSERT_TRUE(g.tap(o + "Quality/Button"));
  ASSERT_TRUE(g.tap(o + "Window/Button"));
  ASSERT_TRUE(g.tap(o + "Size/Button"));
  ASSERT_TRUE(g.tap(o + "TouchControls/Button"));
  EXPECT_EQ(g.text(o + "MusicVolume/Value"), "70%");
  EXPECT_EQ(g.text(o + "LookSpeed/Value"), "3.0") << "held at the top of its range";
  EXPECT_EQ(g.text(o + "InvertLook/Button/Label"), "ON");
  EXPECT_EQ(g.text(o + "Window/Button/Label"), "FULLSCREEN");
  EXPECT_EQ(g.text(o + "TouchControls/Button/Label"), "ALWAYS");
  nlohmann::json j = onDisk();
  EXPECT_NEAR(j["musicVolume"].get<double>(), 0.7, 1e-6);
  // Never touched on the screen, so it must still hold its default beside the changed music
  // volume.
  EXPECT_NEAR(j["effectsVolume"].get<double>(), 1.0, 1e-6);
  EXPECT_NEAR(j["lookSpeed"].get<double>(), 3.0, 1e-6);
  EXPECT_EQ(j["invertLook"], true);
  EXPECT_EQ(j["quality"], "low") << "an unmeasured preset steps to the first";
  EXPECT_EQ(j["fullscreen"], true);
  EXPECT_EQ(j["width"], 1600);
  EXPECT_EQ(j["height"], 900);
  EXPECT_EQ(j["touchControls"], "always");
  EXPECT_NE(std::find(applied.begin(), applied.end(), "fullscreen"), applied.end());
  EXPECT_NE(std::find(applied.begin(), applied.end(), "musicVolume"), applied.end());

  // What the file would refuse is refused here too, and the screen shows what holds.
  engine::HostSettings& host = g.e.services().hostSettings();
  // These are set on the host settings directly, since the screen's own controls offer no such
  // values: an unknown word, a volume above 1, a key that does not exist and an action that does
  // not exist.
  struct Refused {
    const char* name;
    engine::HostSettings::Value value;
  } refused[] = {{"touchControls", std::string("sometimes")},
                 {"musicVolume", 1.5f},
                 {"key.Jump", std::string("NoSuchKey")},
                 {"key.Fly", std::string("K")}};
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    // A new capture for each case, so that a warning from the one before cannot count for this
    // one.
    engine::Log::Capture warnings;
    host.set(r.name, r.value);
    EXPECT_TRUE(warnings.contains("setting refused")) << r.name;
  }
  // The values from before the attempts: "always" and 0.7 come from the taps above, Space is the
  // default.
  EXPECT_EQ(host.getString("touchControls"), "always");
  EXPECT_FLOAT_EQ(host.getFloat("musicVolume"), 0.7f);
  EXPECT_EQ(host.getString("key.Jump"), "Space");
  EXPECT_EQ(onDisk()["touchControls"], "always");
  EXPECT_EQ(load().buttons.count("Fly"), 0u);
}

TEST_F(SettingsInGame, TheFirstLevelsTeachingOnceSkippedStaysSkippedAfterARestart) {
  {
    Game g;
    DesktopSettings s;
    SettingsLink link(g.e, s, file);
    toFirstLevel(g);
    // Waits up to 300 frames, five seconds, for the teaching to appear and goes on as soon as it
    // does.
    for (int i = 0; i < 5 * 60 && !g.find("HUD/Tutorial"); ++i) g.frames(1);
    ASSERT_TRUE(g.tap("HUD/Tutorial/SkipButton"));
    EXPECT_EQ(onDisk()["tutorialDone"], true);
  }
  Game g;
  DesktopSettings s = load();
  SettingsLink link(g.e, s, file);
  toFirstLevel(g);
  // Watches for 360 frames, longer than the 300 the first run allowed for the teaching to appear,
  // so one that merely came late would be caught.
  for (int i = 0; i < 6 * 60; ++i) {
    g.frames(1);
    ASSERT_FALSE(g.find("HUD/Tutorial")) << "frame " << i;
  }
}

// The window host: a key press hides the touch controls, a touch shows them
// again; and a key the settings screen waits for is taken by it, Escape included.
class WindowFit : public SettingsInGame {
 protected:
  // The base comes first because it makes the folder that XDG_CONFIG_HOME then points to. The SDL
  // drivers let the window and the sound run without a display or an audio device. The session
  // opens last, with all of this in place.
  void SetUp() override {
    SettingsInGame::SetUp();
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    openSession();
  }
  void openSession() {
    // Ends the old session before the next one opens, so the two never exist side by side. Tests
    // that call runDesktop more than once use this to begin again at the consent panel, where
    // their scripts start.
    session.reset();
    app::SessionOptions o;
    o.memoryStore = true;
    o.contentDir = fs::path(SAVANNA_SOURCE_DIR) / "content";
    app::GameSession::OpenError err;
    session = app::GameSession::open(o, app::shippedGame(), err);
    ASSERT_TRUE(session) << err.message;
  }
  // The options shared by the window tests: no sound, and the given script to drive the game. The
  // script goes to one fixed file, so a second call replaces the text of the first.
  DesktopOptions options(const std::string& script) {
    fs::path f = dir / "script.txt";
    std::ofstream(f) << script;
    DesktopOptions d;
    d.screenshot = fs::path();
    d.driveScript = f;
    d.mute = true;
    return d;
  }
  engine::Log::Capture quiet;
  std::unique_ptr<app::GameSession> session;
};

// Walks from the first start into the first level, one step a line. The wait before each tap
// matters, since the object or scene it acts on has to be there first.
constexpr const char* kToFirstLevel =
    "wait-for ConsentCanvas/ConsentPanel/AcceptButton\n"
    "tap-action StarterScriptConsent.AcceptBtnClicked()\n"
    "wait-for scene MainMenuUI\n"
    "tap-action MainUIController.SelectAndLoadBasicMission()\n"
    "tap-action MainUIController.OpenMenu(\"StartGame\")\n"
    "wait-for scene GamePlay-Light\n";

// Past the consent and the daily bonus to the main menu's settings screen.
constexpr const char* kToSettings =
    "wait-for ConsentCanvas/ConsentPanel/AcceptButton\n"
    "tap-action StarterScriptConsent.AcceptBtnClicked()\n"
    "wait-for scene MainMenuUI\n"
    "wait-for DailyBonusCanvas/Window\n"
    "tap-action DailyRewardsWindow.Close()\n"
    "wait-for MenuCanvas/MainMenu/SettingsButton\n"
    "tap MenuCanvas/MainMenu/SettingsButton\n";

TEST_F(WindowFit, AKeyPressHidesTheTouchControlsAndATouchShowsThem) {
  DesktopOptions d = options(kToFirstLevel);
  d.frames = 12;
  // A touch goes down on frame 5 and up on 6; the key follows on 9 and 10. The checks read frames
  // 2, 7 and 11: before either of them, and then two frames after each has begun.
  d.mouse = {{5, 900, 300, true, true}, {6, 900, 300, false, true}};
  d.keys = {{9, "W", true}, {10, "W", false}};
  std::vector<float> alpha;
  d.afterFrame = [&](long long) {
    engine::Object* fire = session->engine().findObject("HUD/Controls/FireButton");
    // -1 stands for a missing button, so it cannot pass for hidden (0) or shown (1).
    alpha.push_back(fire ? engine::UiGroup::alphaInHierarchy(*fire) : -1.0f);
  };
  std::ostringstream err;
  ASSERT_EQ(runDesktop(*session, d, err), DesktopResult::Ok) << err.str();
  EXPECT_EQ(err.str(), "");
  // One entry for each of the twelve frames, so the frames spent on the script are not among them
  // and the indices below match the frame numbers of the events.
  ASSERT_EQ(alpha.size(), 12u);
  EXPECT_EQ(alpha[2], 0.0f) << "a desktop starts with the keyboard and the mouse";
  EXPECT_EQ(alpha[7], 1.0f) << "after a touch";
  EXPECT_EQ(alpha[11], 0.0f) << "after a key";
}

TEST_F(WindowFit, ANewQualityFromTheSettingsScreenIsDrawnAtOnce) {
  // The main menu's sky over the live savanna, above the title: a gradient to
  // blue at the high preset, the haze's flat colour at the low one.
  auto skyAfter = [&](bool stepQuality) {
    DesktopOptions d =
        options(std::string(kToSettings) +
                (stepQuality ? "tap MenuCanvas/SettingsPanel/Options/Quality/Button\n" : "") +
                "tap MenuCanvas/SettingsPanel/CloseButton\nwait 1\n");
    // Both runs start at high; a single step of the Quality button leads from there to low.
    d.quality = "high";
    d.frames = 3;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    // runDesktop fills the pixels and their size through these pointers, so the three variables
    // have to outlive the call.
    d.capture = &rgba;
    d.captureWidth = &w;
    d.captureHeight = &h;
    std::ostringstream err;
    // EXPECT instead of ASSERT, because a fatal assertion can only stand in a function that
    // returns nothing, and this lambda returns a value.
    EXPECT_EQ(runDesktop(*session, d, err), DesktopResult::Ok) << err.str();
    EXPECT_EQ(session->engine().services().hostSettings().getString("quality"),
              stepQuality ? "low" : "high");
    double red = 0, blue = 0;
    // Sums red and blue along one row, 15% of the height into the image and from 15% to 30% of its
    // width, at four bytes a pixel. The result is only used by its sign: positive when blue
    // outweighs red.
    for (int x = w * 15 / 100; x < w * 30 / 100; ++x) {
      const size_t i =
          (static_cast<size_t>(h * 15 / 100) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
      red += rgba[i];
      blue += rgba[i + 2];
    }
    // The next run's script waits for the consent panel again, which takes a session that has just
    // been opened.
    openSession();
    return blue - red;
  };
  EXPECT_GT(skyAfter(false), 0) << "blue overhead at high";
  EXPECT_LT(skyAfter(true), 0) << "the haze's colour once the preset is low";
}

TEST_F(WindowFit, AVolumeBarFollowsTheMouseDraggedAlongIt) {
  const std::string bar = "MenuCanvas/SettingsPanel/Options/MusicVolume/Bar";
  // Where the bar lies in the window (points, origin top-left).
  float left = 0, right = 0, y = 0;
  {
    // A first run, one frame long, only to measure where the bar lies once the panel is open.
    DesktopOptions d = options(kToSettings);
    d.frames = 1;
    d.afterFrame = [&](long long) {
      engine::Object* o = session->engine().findObject(bar);
      engine::Object* root = session->engine().findObject("MenuCanvas");
      ASSERT_TRUE(o && root);
      const engine::Rect r = o->getComponent<engine::RectLayout>()->worldRect();
      const auto* canvas = root->getComponent<engine::Canvas>();
      const engine::Vec2 a = canvas->canvasToScreen({r.x, r.y + r.height / 2});
      const engine::Vec2 b = canvas->canvasToScreen({r.x + r.width, r.y + r.height / 2});
      left = a.x;
      right = b.x;
      // canvasToScreen counts y up from the bottom while the mouse counts down from the top, so y
      // is flipped in the 720-point window: 500 becomes 220.
      y = 720 - a.y;
    };
    std::ostringstream err;
    ASSERT_EQ(runDesktop(*session, d, err), DesktopResult::Ok) << err.str();
  }
  // Also fails when the bar was never measured, since both ends would then still be 0.
  ASSERT_GT(right - left, 50);
  openSession();
  // Pressed near its right end, dragged to a fifth of the way along, let go
  // and then moved on: the music volume goes where the mouse was let go.
  DesktopOptions d = options(kToSettings);
  d.frames = 6;
  // With the bar from 400 to 600 this is 440, where the slider should read 0.2.
  const float at = left + (right - left) * 0.2f;
  // Pressed on frame 1, dragged on 2 and 3, let go on 4. The move to the left end on frame 5 would
  // bring the volume down to 0 if the drag were still on.
  d.mouse = {{1, right - 2, y, true},
             {2, (right + at) / 2, y, true},
             {3, at, y, true},
             {4, at, y, false},
             {5, left, y, false}};
  std::ostringstream err;
  ASSERT_EQ(runDesktop(*session, d, err), DesktopResult::Ok) << err.str();
  engine::HostSettings& host = session->engine().services().hostSettings();
  EXPECT_NEAR(host.getFloat("musicVolume"), 0.2f, 1e-4f);
  // The slider and the setting have to agree exactly, so the bar shows the value that is in force.
  EXPECT_EQ(session->engine().findObject(bar)->getComponent<engine::Slider>()->value(),
            host.getFloat("musicVolume"));
}

TEST_F(WindowFit, TheSettingsScreenTakesTheKeyItWaitsForEscapeIncluded) {
  DesktopOptions d =
      options(std::string(kToSettings) + "tap-action SettingsScreen.ListenForKey(4)\n");
  d.frames = 8;
  d.keys = {{1, "Escape", true}, {2, "Escape", false}};
  std::string prompt;
  bool panelShown = false;
  d.afterFrame = [&](long long frame) {
    // Frames count from 0, so 7 is the last of the eight, well after the key has been released.
    if (frame != 7) return;
    panelShown = session->engine().findObject("MenuCanvas/SettingsPanel") != nullptr;
    if (auto* t = session->engine().findObject("MenuCanvas/SettingsPanel/Prompt"))
      prompt = t->getComponent<engine::Text>()->text();
  };
  std::ostringstream err;
  ASSERT_EQ(runDesktop(*session, d, err), DesktopResult::Ok) << err.str();
  EXPECT_EQ(err.str(), "");
  // An empty prompt alone would prove little, since the text also stays empty when the panel is
  // gone.
  EXPECT_TRUE(panelShown) << "Escape cancelled the wait, not the screen";
  EXPECT_EQ(prompt, "");
  // The cancelled wait must not have bound Escape to anything: Jump keeps its default key.
  EXPECT_EQ(session->engine().services().hostSettings().getString("key.Jump"), "Space");
}

TEST_F(WindowFit, TheMouseLooksAroundWhileTheRightButtonIsHeldAtTheSettingsLookSpeed) {
  struct Turn {
    float yaw = 0, pitch = 0;
  };
  // One run from a fresh start: the right button held over four moves right
  // and up, then let go, and one more move that must not turn the view.
  auto run = [&](const char* settings, bool holdRight) {
    // The window host looks for its settings under XDG_CONFIG_HOME, not in the fixture's file.
    // They are written before the session opens, and each run replaces those of the run before.
    fs::create_directories(dir / "savanna-hunt");
    std::ofstream(dir / "savanna-hunt" / "settings.json") << settings;
    openSession();
    DesktopOptions d = options(kToFirstLevel);
    d.frames = 10;
    // Four moves of 20 right and 10 up make 80 and 40 with the button held. It is let go on frame
    // 7 without moving; the jump of 120 right and 60 up on frame 8 must add nothing.
    d.mouse = {{2, 900, 300, holdRight, false, true}, {3, 920, 290, holdRight, false, true},
               {4, 940, 280, holdRight, false, true}, {5, 960, 270, holdRight, false, true},
               {6, 980, 260, holdRight, false, true}, {7, 980, 260, false, false, true},
               {8, 1100, 200, false, false, true}};
    Turn before, after;
    d.afterFrame = [&](long long frame) {
      auto* cam = session->engine().findObjectOfType<ThirdPersonOrbitCamBasic>();
      if (!cam) return;
      // Frame 1 is the last before the button goes down and frame 9 the last of the run, so the
      // difference holds the whole drag and whatever the loose move added.
      if (frame == 1) before = {cam->angleH, cam->angleV};
      if (frame == 9) after = {cam->angleH, cam->angleV};
    };
    std::ostringstream err;
    EXPECT_EQ(runDesktop(*session, d, err), DesktopResult::Ok) << err.str();
    return Turn{after.yaw - before.yaw, after.pitch - before.pitch};
  };
  const Turn plain = run(R"({"lookSpeed": 1})", true);
  const Turn fast = run(R"({"lookSpeed": 2})", true);
  const Turn inverted = run(R"({"lookSpeed": 1, "invertLook": true})", true);
  const Turn free = run(R"({"lookSpeed": 1})", false);
  EXPECT_GT(std::abs(plain.yaw), 1.0f) << "the view turned with the mouse";
  // The tolerance is a tenth of the plain turn: if that is 10 degrees, twice the speed must give
  // 19 to 21.
  EXPECT_NEAR(fast.yaw, 2 * plain.yaw, 0.1f * std::abs(plain.yaw)) << "twice the look speed";
  EXPECT_NE(plain.pitch, 0.0f);
  EXPECT_NEAR(inverted.pitch, -plain.pitch, 0.1f * std::abs(plain.pitch)) << "up looks down";
  EXPECT_NEAR(inverted.yaw, plain.yaw, 0.1f * std::abs(plain.yaw));
  // Exactly zero, so the camera may not drift by itself between the two readings either.
  EXPECT_EQ(free.yaw, 0.0f) << "without the button the mouse only points";
}

}  // namespace
}  // namespace savanna::desktop

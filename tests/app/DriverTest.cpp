// The automation driver against a small scene: paths, taps, waits, input and
// the errors a tester sees.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/DataDir.h"
#include "app/Driver.h"
#include "app/GameContent.h"
#include "app/GameSession.h"
#include "app/Hierarchy.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace savanna::app {
namespace {

using nlohmann::json;

// A menu with two rows of the same name, a locked button and a panel that
// never opens; "Play" loads the second scene.
GameSetup tinyGame(int* clicks) {
  // The pointer is copied into the click handlers, so the caller's array needs two elements and
  // must outlive the session.
  return [clicks](engine::Engine& e, const std::filesystem::path&, GameStart& start, std::string&) {
    e.registerScene("Menu", [clicks](engine::Engine& eng) {
      auto* canvas = eng.createObject("Canvas");
      for (int i = 0; i < 2; ++i) {
        auto* row = eng.createObject("Row", canvas);
        auto* buy = eng.createObject("Buy", row);
        // The rows share their object names but not their labels, so a path needs a position to
        // tell them apart while a label picks one by itself.
        buy->addComponent<engine::Text>()->setText(i == 0 ? "BUY" : "BUY 2");
        buy->addComponent<engine::Button>()->addOnClick("Shop.Buy(" + std::to_string(i) + ")",
                                                        [clicks, i] { clicks[i]++; });
      }
      auto* locked = eng.createObject("Locked", canvas);
      locked->addComponent<engine::Text>()->setText("LOCKED");
      auto* lb = locked->addComponent<engine::Button>();
      // The locked button has a label and an operation like the others, so a tap finds it and is
      // refused for its state, not for a missing target.
      lb->addOnClick("Shop.Locked()", [] {});
      lb->setInteractable(false);
      auto* play = eng.createObject("Play", canvas);
      play->addComponent<engine::Text>()->setText("PLAY");
      play->addComponent<engine::Button>()->addOnClick("Menu.Play()",
                                                       [&eng] { eng.loadScene("Level"); });
      // The last argument creates the object inactive, and no handler here activates it. That
      // makes it a target for waits that must time out and for the dump that must leave it out.
      eng.createObject("Later", canvas, false);
    });
    e.registerScene("Level", [](engine::Engine& eng) { eng.createObject("Ground"); });
    start.firstScene = "Menu";
    return true;
  };
}

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SessionOptions o;
    o.memoryStore = true;
    GameSession::OpenError err;
    session = GameSession::open(o, tinyGame(clicks), err);
    // A fatal failure in SetUp keeps the test body from running, so run() can rely on the driver
    // being there.
    ASSERT_TRUE(session) << err.message;
    driver = std::make_unique<Driver>(*session);
  }
  json run(const std::string& line) { return driver->execute(line); }

  int clicks[2] = {0, 0};
  // Members are destroyed in reverse order: the driver goes before the session it works on, and
  // the session before the counters its click handlers write to.
  std::unique_ptr<GameSession> session;
  std::unique_ptr<Driver> driver;
  engine::Log::Capture quiet;
};

TEST_F(DriverTest, PathsAddressRepeatedSiblingsByPosition) {
  auto& e = session->engine();
  engine::Object* second = findByPath(e, "Canvas/Row[2]/Buy");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(pathOf(*second), "Canvas/Row[2]/Buy");
  // Positions count from 1, and a name without a position means the first match.
  EXPECT_EQ(findByPath(e, "Canvas/Row[1]/Buy"), findByPath(e, "Canvas/Row/Buy"));
  // The refused paths cover a position past the last row, position zero, an unknown name, an empty
  // path and an empty step between two slashes.
  for (const char* bad : {"Canvas/Row[3]", "Canvas/Row[0]", "Nope", "", "Canvas//Row"})
    EXPECT_EQ(findByPath(e, bad), nullptr) << bad;
}

TEST_F(DriverTest, TapsByPathLabelAndOperation) {
  EXPECT_TRUE(run("tap Canvas/Row[2]/Buy")["ok"]);
  EXPECT_TRUE(run("tap-label BUY")["ok"]);
  EXPECT_TRUE(run("tap-action Shop.Buy(1)")["ok"]);
  // The path and the operation both hit the second row, giving clicks[1] = 2. The label "BUY" must
  // match whole, or it could also fit "BUY 2", and it accounts for the single click on the first
  // row.
  EXPECT_EQ(clicks[0], 1);
  EXPECT_EQ(clicks[1], 2);
}

TEST_F(DriverTest, ErrorsAreClearAndTheGameGoesOn) {
  struct Case {
    std::string line;
    std::string needle;
  } cases[] = {
      {"fly away", "unknown command \"fly\""},
      {"tap Canvas/Missing", "no object at \"Canvas/Missing\""},
      {"tap Canvas/Locked", "not interactable"},
      {"tap-label LOCKED", "not interactable"},
      {"tap-label NOTHING", "no active button labelled \"NOTHING\""},
      {"tap-action Shop.Sell()", "no active button bound to \"Shop.Sell()\""},
      {"wait soon", "expected a number of seconds"},
      {"axis Horizontal", "expected NAME VALUE"},
      {"key NoSuchKey", "unknown key"},
      {"wait-for Canvas/Later 0.5", "not reached within 0.5 s"},
      {"wait-for scene Level 0.1", "scene is \"Menu\""},
  };
  for (const auto& c : cases) {
    json a = run(c.line);
    EXPECT_FALSE(a["ok"]) << c.line;
    EXPECT_NE(a["error"].get<std::string>().find(c.needle), std::string::npos)
        << c.line << " -> " << a["error"];
  }
  // The refused commands, including the two waits that ran out, must leave the game answering and
  // still on its first scene.
  EXPECT_TRUE(run("scene")["ok"]);
  EXPECT_EQ(run("scene")["scene"], "Menu");
}

// Numbers beyond the caps, trailing words and huge echoes are refused at once,
// without running a frame.
TEST_F(DriverTest, OutOfRangeNumbersAndExtraWordsAreRefused) {
  const std::string huge(1'000'000, 'x');
  // The numbers sit at the edges of the checks. 1000001 is one past the frame cap, 2147483648 is
  // one more than a 32-bit int holds, and the twenty nines exceed 64 bits, so a range check made
  // after narrowing could see a wrapped value. nan compares false with everything, so testing only
  // for "below 0" or "above the cap" would let it pass.
  struct Case {
    std::string line;
    std::string needle;
  } cases[] = {
      {"wait 1e17", "from 0 to"},
      {"wait 1e300", "from 0 to"},
      {"wait -1", "from 0 to"},
      {"wait nan", "from 0 to"},
      {"frames 2147483648", "from 0 to 1000000"},
      {"frames 1000001", "from 0 to 1000000"},
      {"frames 99999999999999999999", "from 0 to"},
      {"frames 5 garbage", "unexpected \"garbage\""},
      {"wait 1 2", "unexpected \"2\""},
      {"wait-for Canvas/Later 2147483648", "the timeout must be from 0 to"},
      {"wait-for scene Level 1e300", "the timeout must be from 0 to"},
      {"axis Horizontal 1e300", "a value from -1 to 1"},
      {"drag 1e300 0", "from -10000 to 10000"},
      {"drag 1 2 3", "expected DX DY"},
      {"scene now", "unexpected \"now\""},
      {"online on off", "expected on|off"},
      {"autoplay on 0", "expected on [LEVELS]"},
      {"autoplay off 3", "expected on [LEVELS]"},
      {"autoplay on 5 more", "expected on [LEVELS]"},
      {"tap " + huge, "... (1000000 bytes)"},
      {huge, "... (1000000 bytes)"},
  };
  // The count is compared after the whole table, so a single frame run by any of the refused
  // commands would show.
  const long long before = session->engine().frameCount();
  for (const auto& c : cases) {
    json a = run(c.line);
    ASSERT_FALSE(a["ok"]) << c.line.substr(0, 60);
    std::string error = a["error"].get<std::string>();
    EXPECT_NE(error.find(c.needle), std::string::npos) << c.line.substr(0, 60) << " -> " << error;
    // The bound proves that the million-byte inputs are shortened in the answer; the needle shows
    // that their full length is reported instead.
    EXPECT_LT(error.size(), 600u) << c.line.substr(0, 60);
  }
  EXPECT_EQ(session->engine().frameCount(), before);
  // A valid command afterwards shows that the refusals left the driver usable and that an accepted
  // count is reported back.
  json ok = run("frames 3");
  EXPECT_TRUE(ok["ok"]);
  EXPECT_EQ(ok["frames"], 3);
}

TEST_F(DriverTest, AnOverlongLineIsAnsweredWithoutBeingKept) {
  // The first line is ten bytes over the limit. Its remainder has to be dropped up to the newline,
  // or those bytes would be taken for a command of their own and push "scene" out of second place.
  std::istringstream in(std::string(Driver::kMaxLine + 10, 'y') + "\nscene\n");
  std::ostringstream out;
  // The result is 1 although the last command succeeds, so a later success does not cancel an
  // earlier failure.
  EXPECT_EQ(driver->run(in, out), 1);
  std::istringstream lines(out.str());
  std::string first, second;
  ASSERT_TRUE(std::getline(lines, first));
  ASSERT_TRUE(std::getline(lines, second));
  EXPECT_NE(json::parse(first)["error"].get<std::string>().find("lines are at most"),
            std::string::npos);
  EXPECT_LT(first.size(), 200u);
  EXPECT_EQ(json::parse(second)["scene"], "Menu");
}

TEST_F(DriverTest, WaitForSceneAfterATap) {
  EXPECT_TRUE(run("tap-label PLAY")["ok"]);
  // The tap's answer only confirms the click. Waiting up to a second covers the scene load whether
  // it happens at once or on a later frame.
  json a = run("wait-for scene Level 1");
  EXPECT_TRUE(a["ok"]) << a.dump();
  EXPECT_EQ(run("scene")["scene"], "Level");
  EXPECT_TRUE(run("wait-for Ground")["ok"]);
}

TEST_F(DriverTest, InputCommandsReachTheInputSystem) {
  auto& input = engine::Input::of(session->engine());
  EXPECT_TRUE(run("axis Vertical 0.75")["ok"]);
  // A frame is stepped after each command before the value is read, so the test checks what the
  // game would see during play.
  session->step();
  EXPECT_FLOAT_EQ(input.axis("Vertical"), 0.75f);
  EXPECT_TRUE(run("hold Sprint on")["ok"]);
  session->step();
  EXPECT_TRUE(input.button("Sprint"));
  // A hold lasts until it is switched off, so the release is a command of its own and is checked
  // separately.
  EXPECT_TRUE(run("hold Sprint off")["ok"]);
  session->step();
  EXPECT_FALSE(input.button("Sprint"));
}

TEST_F(DriverTest, CommentsAndBlankLinesAnswerNothing) {
  std::istringstream in("# a comment\n\n   \nscene\nfly\n");
  std::ostringstream out;
  // Five lines go in, but the comment, the empty line and the line of spaces give no answer. Only
  // "scene" and "fly" do, so a third getline must fail.
  EXPECT_EQ(driver->run(in, out), 1);
  std::istringstream lines(out.str());
  std::string first, second, third;
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_FALSE(std::getline(lines, third));
  EXPECT_TRUE(json::parse(first)["ok"]);
  EXPECT_FALSE(json::parse(second)["ok"]);
}

TEST_F(DriverTest, DumpShowsTheActiveHierarchyWithOperations) {
  json a = run("dump Canvas");
  ASSERT_TRUE(a["ok"]);
  // The object named in the command is itself the first entry, with its children nested inside, so
  // one text search over it covers the whole subtree.
  const json& canvas = a["objects"][0];
  EXPECT_EQ(canvas["name"], "Canvas");
  std::string all = canvas.dump();
  EXPECT_NE(all.find("Shop.Buy(1)"), std::string::npos);
  // dump() without an indent writes no space after the colon, which this search text relies on.
  EXPECT_NE(all.find("\"interactable\":false"), std::string::npos);
  EXPECT_EQ(all.find("Later"), std::string::npos) << "inactive objects are not dumped";
}

// The shipped game in memory, driven by `monkey`.
class MonkeyPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    SessionOptions o;
    o.memoryStore = true;
    // The content is read from the source tree, so the test needs no installed copy of the game.
    o.contentDir = SAVANNA_SOURCE_CONTENT_DIR;
    GameSession::OpenError err;
    session = GameSession::open(o, shippedGame(), err);
    ASSERT_TRUE(session) << err.message;
    driver = std::make_unique<Driver>(*session);
  }

  std::unique_ptr<GameSession> session;
  std::unique_ptr<Driver> driver;
  engine::Log::Capture quiet;
};

TEST_F(MonkeyPlay, RandomPlayAcrossTheScenesKeepsEveryInvariant) {
  // Both seeds run in one session, so the second starts from the scene, balance and unlocks the
  // first left behind.
  for (const char* seed : {"1", "2"}) {
    json a = driver->execute(std::string("monkey 2500 ") + seed);
    ASSERT_TRUE(a["ok"]) << a.dump();
    // The full count shows that the run was not cut short, which a broken invariant or a quit
    // would do.
    EXPECT_EQ(a["actions"], 2500);
    EXPECT_FALSE(a["quit"]);
    // The menus and at least one hunt were reached.
    EXPECT_TRUE(a["scenes"].contains("MainMenuUI")) << a.dump();
    EXPECT_TRUE(a["scenes"].contains("LevelSelection")) << a.dump();
    EXPECT_GE(a["scenes"].size(), 4u) << a.dump();
  }
  EXPECT_TRUE(driver->execute("state")["ok"]);
}

TEST_F(MonkeyPlay, EachBrokenInvariantStopsTheRunAndIsNamed) {
  // Ordinary play must pass first, so that the failures below come from the values broken on
  // purpose.
  ASSERT_TRUE(driver->execute("monkey 300 5")["ok"]);
  auto& prefs = session->engine().prefs();
  struct Case {
    const char* what;
    // Each break is paired with its repair. Without the repair the next case could stop on the
    // earlier fault and report the wrong text.
    std::function<void()> breakIt, mendIt;
    const char* needle;
  } cases[] = {
      {"a gun status outside the two", [&] { prefs.setString("Tiger", "Owned"); },
       [&] { prefs.setString("Tiger", "NON"); }, "gun \"Tiger\" has the status \"Owned\""},
      {"an unlocked level past the mission", [&] { prefs.setInt("Savanna Trail", 12); },
       [&] { prefs.setInt("Savanna Trail", 0); }, "level index 12 unlocked, outside 0..11"},
      {"a time scale between", [&] { session->engine().setTimeScale(0.5); },
       [&] { session->engine().setTimeScale(1.0); }, "the time scale is 0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.breakIt();
    // The broken value is already in place when the run starts, so ten actions are enough for it
    // to be noticed.
    json a = driver->execute("monkey 10");
    EXPECT_FALSE(a["ok"]);
    EXPECT_NE(a["error"].get<std::string>().find(c.needle), std::string::npos) << a.dump();
    c.mendIt();
  }
  EXPECT_NE(driver->execute("monkey -1")["error"].get<std::string>().find("from 0 to"),
            std::string::npos);
  EXPECT_NE(driver->execute("monkey 5 1 2")["error"].get<std::string>().find("unexpected"),
            std::string::npos);
}

// A button that pays an amount no operation of the game pays.
TEST(Monkey, ABalanceStepNoOperationExplainsIsCaught) {
  auto setup = [](engine::Engine& e, const std::filesystem::path&, GameStart& start, std::string&) {
    e.registerScene("Menu", [](engine::Engine& eng) {
      auto* gift = eng.createObject("Gift");
      // The store starts empty, so the missing balance reads as 0 and the first tap makes it 7.
      gift->addComponent<engine::Button>()->addOnClick("Shop.Gift()", [&eng] {
        eng.prefs().setInt("TotalCoins", eng.prefs().getInt("TotalCoins") + 7);
      });
    });
    start.firstScene = "Menu";
    return true;
  };
  SessionOptions o;
  o.memoryStore = true;
  GameSession::OpenError err;
  auto session = GameSession::open(o, setup, err);
  ASSERT_TRUE(session) << err.message;
  Driver driver(*session);
  // The fixed seed makes the random choices repeatable, and the only button is the gift, so a long
  // run is bound to press it.
  json a = driver.execute("monkey 1000 3");
  EXPECT_FALSE(a["ok"]);
  // "By 7 to 7" pins the moment: the check must fire right after the first tap. If it came one tap
  // late, the balance would already be 14.
  EXPECT_NE(a["error"].get<std::string>().find("the balance moved by 7 to 7"), std::string::npos)
      << a.dump();
  EXPECT_NE(a["error"].get<std::string>().find("tap Gift"), std::string::npos) << a.dump();
}

TEST(DataDir, OneProcessAtATime) {
  // The process id keeps test runs that happen side by side out of each other's folder.
  auto dir =
      std::filesystem::temp_directory_path() / ("savanna-lock-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::string why;
  DataDirLock first, second;
  EXPECT_EQ(first.acquire(dir, why), DataDirLock::Result::Locked);
  // Both locks live in this one process, so they must exclude each other as objects. POSIX record
  // locks belong to the process and would let the second one in.
  EXPECT_EQ(second.acquire(dir, why), DataDirLock::Result::Busy);
  EXPECT_NE(why.find(dir.string()), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(DataDir, ResolutionOrder) {
  // A path given explicitly wins and is returned unchanged, without the "savanna-hunt" folder that
  // the defaults add.
  EXPECT_EQ(resolveDataDir(std::filesystem::path("/x/y")), std::filesystem::path("/x/y"));
  ::setenv("XDG_DATA_HOME", "/data", 1);
  EXPECT_EQ(resolveDataDir(std::nullopt), std::filesystem::path("/data/savanna-hunt"));
  ::setenv("XDG_DATA_HOME", "relative", 1);
  ::setenv("HOME", "/home/p", 1);
  // The XDG rules accept absolute paths only, so "relative" is ignored and the folder is built
  // from HOME instead.
  EXPECT_EQ(resolveDataDir(std::nullopt),
            std::filesystem::path("/home/p/.local/share/savanna-hunt"));
  ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace savanna::app

// The shipped game through `savanna drive` as a child process, from an empty
// data directory, pressing the real buttons of the built scenes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/DriverClient.h"

namespace savanna::app {
namespace {

using nlohmann::json;

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("savanna-e2e-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::unique_ptr<DriverClient> launch(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--data-dir", dir.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    auto p = std::make_unique<DriverClient>(SAVANNA_BINARY, args);
    EXPECT_TRUE(p->started());
    return p;
  }
  // Sends a command that must succeed.
  static json must(DriverClient& p, const std::string& line) {
    json a = p.send(line);
    EXPECT_TRUE(a.is_object() && a.value("ok", false)) << line << " -> " << a.dump();
    return a;
  }
  // From a first launch to the main menu.
  static void consent(DriverClient& p) {
    must(p, "wait-for ConsentCanvas/ConsentPanel/AcceptButton");
    must(p, "tap-action StarterScriptConsent.AcceptBtnClicked()");
    must(p, "wait-for scene MainMenuUI");
    must(p, "wait 0.5");
  }
  // A first launch that accepts the consent and quits.
  void consentedInstall() {
    auto p = launch();
    consent(*p);
    EXPECT_EQ(p->finish(), 0);
  }
  // The program with `args` on this data directory, through the shell; the shell's status.
  [[nodiscard]] int runCommand(const std::string& args) const {
    return std::system(
        (std::string(SAVANNA_BINARY) + " --data-dir " + dir.string() + " " + args).c_str());
  }
  static std::string pref(DriverClient& p, const std::string& key) {
    const json answer = must(p, "prefs");
    for (const json& e : answer["prefs"])
      if (e["key"] == key) return e["value"];
    return "<missing>";
  }
  std::filesystem::path dir;
};

TEST_F(EndToEnd, FirstLaunchToTheSecondLevelAndARelaunchKeepsIt) {
  auto p = launch();
  consent(*p);
  json s = must(*p, "state");
  EXPECT_EQ(s["coins"], 100);
  EXPECT_EQ(s["grenades"], 2);
  must(*p, "tap-action MainUIController.SelectAndLoadBasicMission()");
  must(*p, "wait 0.5");
  must(*p, "tap-action MainUIController.OpenMenu(\"StartGame\")");
  must(*p, "wait-for scene GamePlay-Light");
  must(*p, "autoplay on");
  // The bot hunts the first level down; the completion dialog waits for a tap.
  json done = must(*p, "wait-for HUD/CompleteDialog 300");
  (void)done;
  must(*p, "autoplay off");
  s = must(*p, "state");
  EXPECT_EQ(s["complete"], true);
  EXPECT_EQ(s["time_scale"], 0.0);
  const int reward = 100;
  EXPECT_EQ(s["coins"], 100 + reward);
  EXPECT_EQ(pref(*p, "TotalCoins"), std::to_string(100 + reward)) << "state and the store agree";
  EXPECT_EQ(s["unlocked"], 1) << "the second level is unlocked";
  must(*p, "tap-action GameManager.NextButtonClicked()");
  must(*p, "wait 1");
  s = must(*p, "state");
  EXPECT_EQ(s["scene"], "GamePlay-Light");
  EXPECT_EQ(s["level"], 2);
  EXPECT_EQ(s["kills"], 0);
  const json before = s;
  EXPECT_EQ(p->finish(), 0);

  auto again = launch();
  must(*again, "wait-for scene MainMenuUI 5");
  json k = must(*again, "state");
  for (const char* key : {"coins", "unlocked", "grenades", "mission", "level", "equipped"})
    EXPECT_EQ(k[key], before[key]) << key;
}

TEST_F(EndToEnd, ABuyWithExactlyEnoughCash) {
  consentedInstall();
  ASSERT_EQ(runCommand("prefs set TotalCoins int 250"), 0);
  auto p = launch();
  must(*p, "wait-for scene MainMenuUI 5");
  must(*p, "wait 0.5");
  must(*p, "tap-action MainUIController.OpenMenu(\"CashStore\")");
  must(*p, "wait 0.5");
  must(*p, "tap-action WeaponSelectionUI.PurchaseWeapon(\"Tiger\")");
  json s = must(*p, "state");
  EXPECT_EQ(s["coins"], 0);
  EXPECT_EQ(s["equipped"], "Tiger");
  EXPECT_EQ(pref(*p, "Tiger"), "Purchase");
}

TEST_F(EndToEnd, OfflineDailyBonusPressesOpenAPopupEach) {
  auto p = launch({"--offline"});
  consent(*p);
  must(*p, "events");
  for (int i = 0; i < 2; ++i) {
    must(*p, "tap-action DailyBonusIntegration.OpenDailyBonusWindow()");
    must(*p, "wait 0.5");
    // Closing it is what a player does before pressing again.
    p->send("tap-action GenericPopUp.ClosePopUp()");
    must(*p, "wait 1.5");
  }
  int popups = 0;
  const json events = must(*p, "events");
  for (const json& e : events["events"])
    if (e["kind"] == "popup.open") ++popups;
  EXPECT_EQ(popups, 2);
}

TEST_F(EndToEnd, ATimedLevelFailsWhenTheClockRunsOut) {
  consentedInstall();
  // The third level of the first mission is timed.
  ASSERT_EQ(runCommand("prefs set \"Savanna Trail\" int 2"), 0);
  auto p = launch();
  must(*p, "wait-for scene MainMenuUI 5");
  must(*p, "wait 0.5");
  must(*p, "tap-action MainUIController.SelectAndLoadBasicMission()");
  must(*p, "wait 0.5");
  must(*p, "tap-action MainUIController.OpenMenu(\"StartGame\")");
  must(*p, "wait-for scene GamePlay-Light");
  json s = must(*p, "state");
  EXPECT_EQ(s["level"], 3);
  EXPECT_EQ(s["timed"], true);
  must(*p, "wait-for HUD/FailDialog 400");
  s = must(*p, "state");
  EXPECT_EQ(s["failed"], true);
  EXPECT_EQ(s["unlocked"], 2) << "a failure unlocks nothing";
  EXPECT_EQ(s["coins"], 100);
}

TEST_F(EndToEnd, DriverErrorsLeaveTheGameRunning) {
  auto p = launch();
  consent(*p);
  for (const char* bad : {"jump around", "tap No/Such/Thing", "wait-for Nope 0.1"}) {
    json a = p->send(bad);
    EXPECT_FALSE(a.value("ok", true)) << bad;
    EXPECT_FALSE(a.value("error", "").empty());
  }
  EXPECT_EQ(must(*p, "scene")["scene"], "MainMenuUI");
  EXPECT_EQ(p->finish(), 0);
}

TEST_F(EndToEnd, ASecondProcessOnTheSameDataDirectorySaysSoAndExitsOne) {
  auto first = launch();
  must(*first, "scene");
  const auto errFile = dir.string() + ".err";
  int status = runCommand("--headless --frames 1 2> " + errFile);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream err(errFile);
  std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("another savanna process is using the data directory"), std::string::npos)
      << text;
  std::filesystem::remove(errFile);
  EXPECT_EQ(must(*first, "scene")["scene"], "Starter") << "the first one plays on";
}

// The window with no display to open falls back to the bot: it plays in a
// folder of its own, never in the player's save, and leaves nothing behind.
TEST_F(EndToEnd, WithoutADisplayTheBotPlaysOutsideThePlayersSave) {
  const std::filesystem::path tmp = dir / "tmp";
  const std::filesystem::path home = dir / "data";
  std::filesystem::create_directories(tmp);
  const std::string env =
      "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER TMPDIR=" + tmp.string() +
      " XDG_DATA_HOME=" + home.string() + " XDG_CACHE_HOME=" + (dir / "cache").string() + " ";
  const std::string binary = SAVANNA_BINARY;
  const auto errFile = (dir / "err.txt").string();
  int status = std::system((env + binary + " --frames 300 > /dev/null 2> " + errFile).c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream err(errFile);
  std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("temporary data directory"), std::string::npos) << text;
  EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "the bot's folder is removed at the end";

  // The player's store never saw the bot accept the notice and start a level.
  const auto listFile = (dir / "prefs.txt").string();
  status = std::system((env + binary + " prefs list > " + listFile).c_str());
  ASSERT_TRUE(WIFEXITED(status));
  std::ifstream list(listFile);
  std::string prefs((std::istreambuf_iterator<char>(list)), std::istreambuf_iterator<char>());
  EXPECT_EQ(prefs.find("Consented"), std::string::npos) << prefs;
  EXPECT_EQ(prefs.find("CurrentUnLockedMission"), std::string::npos) << prefs;

  // With a data directory asked for, the bot plays there.
  status = std::system((env + binary + " --data-dir " + (dir / "mine").string() +
                        " --frames 300 > /dev/null 2> /dev/null")
                           .c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  status = std::system(
      (env + binary + " --data-dir " + (dir / "mine").string() + " prefs list > " + listFile)
          .c_str());
  std::ifstream mine(listFile);
  std::string kept((std::istreambuf_iterator<char>(mine)), std::istreambuf_iterator<char>());
  EXPECT_NE(kept.find("Consented"), std::string::npos) << kept;
}

// Stuck on a level, the bot takes the failure dialog's advice: after the third
// loss in a row it goes home, buys the animal the dialog names with the cash it
// has, and plays on with that animal. The level is made unwinnable by a clock
// too short to catch three zebras, in a copy of the shipped content.
TEST_F(EndToEnd, TheBotStuckOnALevelBuysTheSuggestedAnimalAndPlaysOnWithIt) {
  const std::filesystem::path content = dir / "content";
  std::filesystem::create_directories(dir);
  std::filesystem::copy(SAVANNA_SOURCE_CONTENT_DIR, content,
                        std::filesystem::copy_options::recursive);
  json levels = json::parse(std::ifstream(content / "levels.json"));
  levels["missions"][0]["levels"][0]["timeLimit"] = 10;
  std::ofstream(content / "levels.json") << levels.dump(2);
  // Enough cash for the first animal on sale, not the second.
  ASSERT_EQ(runCommand("prefs set SetInitialCurrency string Set > /dev/null 2>&1"), 0);
  ASSERT_EQ(runCommand("prefs set TotalCoins int 300 > /dev/null 2>&1"), 0);

  const auto outFile = (dir / "bot.txt").string();
  // Every level is lost, so the bot ends with the status of a failure.
  const int status =
      runCommand("--headless --autoplay --mission 0 --levels 4 --seconds 300 --seed 1 --content " +
                 content.string() + " > " + outFile + " 2> /dev/null");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream out(outFile);
  std::vector<std::string> lines;
  for (std::string line; std::getline(out, line);) lines.push_back(line.substr(line.find(' ') + 1));
  auto at = [&](const std::string& what) {
    return std::find(lines.begin(), lines.end(), what) - lines.begin();
  };
  auto count = [&](const std::string& what, long from, long to) {
    return std::count(lines.begin() + from, lines.begin() + to, what);
  };
  const long shop = at("going to the store for the TIGER");
  const long bought = at("bought and equipped the TIGER");
  const long total = static_cast<long>(lines.size());
  std::string log;
  for (const auto& l : lines) log += l + "\n";
  ASSERT_LT(bought, total) << log;
  EXPECT_EQ(count("playing as the Lion", 0, shop), 3) << log;
  EXPECT_EQ(count("level failed: the time ran out", 0, shop), 3) << log;
  EXPECT_LT(shop, bought);
  EXPECT_EQ(count("playing as the Tiger", bought, total), 1) << log;
  EXPECT_EQ(count("level failed: the time ran out", bought, total), 1) << log;

  auto p = launch();
  EXPECT_EQ(pref(*p, "Tiger"), "Purchase");
  EXPECT_EQ(pref(*p, "_Equiped"), "Tiger");
  EXPECT_EQ(pref(*p, "TotalCoins"), "50");
  EXPECT_EQ(p->finish(), 0);
}

TEST_F(EndToEnd, TheBotFinishesTheFirstThreeLevelsOfEachMainMission) {
#if defined(__SANITIZE_ADDRESS__)
  const std::vector<int> seeds = {1};  // the sanitizer build is slow: one seed shows the path
#else
  const std::vector<int> seeds = {1, 2, 3, 4};
#endif
  for (const char* mission : {"Basic", "Advanced"}) {
    for (int seed : seeds) {
      SCOPED_TRACE(std::string(mission) + " seed " + std::to_string(seed));
      std::filesystem::remove_all(dir);
      auto p = launch({"--seed", std::to_string(seed)});
      consent(*p);
      must(*p,
           std::string("tap-action MainUIController.SelectAnd") + "Load" + mission + "Mission()");
      must(*p, "autoplay on");
      // Ten simulated minutes a level at most.
      int unlocked = 0;
      for (int minute = 0; minute < 30 && unlocked < 3; ++minute) {
        must(*p, "wait 60");
        unlocked = must(*p, "state")["unlocked"].get<int>();
      }
      EXPECT_GE(unlocked, 3);
    }
  }
}

}  // namespace
}  // namespace savanna::app

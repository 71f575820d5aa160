// Opening a main-menu screen: the navigator's switch plus the screen's own
// refresh. Level selection redraws the grid of a 20-level mission; the cash
// store's list of 30 guns redraws its rows on activation (measured as the
// round trip main menu -> cash store, two opens); the weapon store redraws the
// carousel. Each runs against the in-memory preference store and against the
// SQLite store the game ships with. The baseline does the same data work on
// plain structs and a hash map, without the engine.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchReport.h"
#include "ScratchDir.h"
#include "menus/AnimalUIController.h"
#include "menus/MainUIController.h"
#include "menus/MissionSelectionUI.h"
#include "menus/WeaponSelectionUI.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/SqlitePrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progress/AnimalsStoreController.h"
#include "progress/MissionManager.h"
#include "progress/SoundController.h"
#include "progress/StoreManager.h"

using namespace savanna;

namespace {

// Times how long the menu controllers take to open three screens and sets each median beside a
// hand-written equivalent. Each run function builds its own MenuScene, steps it once, then times
// OpenMenu calls with untimed engine frames between them. The plain benchmarks hard-code the
// progress that MenuScene seeds through the managers, so a change to one has to be repeated in the
// other or the ratios compare different work. The reporter gathers the medians; main looks them up
// by function name after the run and judges them against the goal.
constexpr int kLevels = 20;
constexpr int kGuns = 30;
constexpr double kFrame = 1.0 / 60;
// In microseconds, the unit MENU_BENCH gives each benchmark; change the two together.
constexpr double kGoalUs = 200.0;

// The main menu with a 20-level grid on screen 1, the carousel beside it and a
// 30-row list store on screen 2.
struct MenuScene {
  explicit MenuScene(bool sqlite) {
    // Swapped in before anything is created, so the progress seeded below goes into the store
    // being measured. With sqlite false the engine keeps the store it was constructed with.
    if (sqlite) e.setPrefs(engine::SqlitePrefStore::open(dir.path()));
    e.createObject("Missions")->addComponentWith<MissionManager>([](MissionManager& m) {
      MissionManager::Mission mission;
      mission.MissionName = "Basic Mission";
      for (int i = 0; i < kLevels; ++i) {
        mission.SceneName.push_back("GamePlay-Light");
        // Level i pays 100 * (i + 1): index 11, the seeded progress, pays 1200, the sum
        // BM_PlainLevelGrid formats.
        mission.reward.push_back(100 * (i + 1));
        mission.Xp.push_back(10 * (i + 1));
        mission.MSG.push_back("Hunt the herd " + std::to_string(i + 1));
        mission.ObjectiveTimeOrKill.push_back(5);
      }
      m.TotalMissions = {mission};
    });
    e.createObject("Wallet")->addComponent<StoreManager>();
    e.createObject("Arsenal")->addComponentWith<AnimalsStoreController>(
        [](AnimalsStoreController& a) {
          for (int i = 0; i < kGuns; ++i)
            a.AllWeapons.push_back({"Gun" + std::to_string(i), 100 * i});
        });
    engine::Object* audio = e.createObject("Audio");
    audio->addComponent<engine::AudioSource>();
    audio->addComponentWith<SoundController>(
        [](SoundController& s) { s.buttonClickClip = engine::AudioClip::make("click", 0.1); });
    e.prefs().setInt("Basic Mission", 11);
    // The managers are reached through Instance() and used at once, so the objects that carry them
    // have to be created above this point.
    MissionManager::Instance()->SetSelectedMission("Basic Mission");
    AnimalsStoreController::Instance()->EquipWeapon("Gun3");
    // Steps by two: fifteen purchases, Gun0 to Gun28, while the equipped Gun3 is an odd one.
    // BM_PlainGunList seeds the same split.
    for (int i = 0; i < kGuns; i += 2)
      AnimalsStoreController::Instance()->PurchaseWeapon("Gun" + std::to_string(i));

    // A local of the constructor, so it stays open while the whole tree below is made and wired,
    // and ends when the constructor returns, before firstFrame can step the engine.
    engine::Engine::CreationBatch batch(e);
    engine::Object* root = e.createObject("Menu");
    engine::Object* screens[] = {e.createObject("Main", root), e.createObject("Selection", root),
                                 e.createObject("Cash", root)};
    engine::Object* grid = e.createObject("Grid", screens[1]);
    std::vector<engine::Ref<engine::Button>> buttons;
    std::vector<engine::Ref<engine::Object>> locks, texts, locks2;
    // The four lists grow in step, so index i means the same level in each. MissionSelectionUI
    // receives them as separate lists, and skipping an entry in one would shift its later rows.
    for (int i = 0; i < kLevels; ++i) {
      engine::Object* level = e.createObject("Level", grid);
      buttons.emplace_back(level->addComponent<engine::Button>());
      locks.emplace_back(e.createObject("Lock", level));
      texts.emplace_back(e.createObject("Number", level));
      locks2.emplace_back(e.createObject("Lock2", level));
    }
    engine::Text* cash = e.createObject("CashText", grid)->addComponent<engine::Text>();
    grid->addComponentWith<MissionSelectionUI>([&](MissionSelectionUI& s) {
      s.SelectionButtons = buttons;
      s.lockIMG = locks;
      s.levelText = texts;
      s.levelLock = locks2;
      s.CashText = cash;
    });
    engine::Object* carousel = e.createObject("Carousel", screens[1]);
    std::vector<engine::Ref<engine::Object>> models, views;
    for (int i = 0; i < kGuns; ++i) {
      models.emplace_back(e.createObject("Gun" + std::to_string(i), carousel));
      views.emplace_back(e.createObject("View", carousel));
    }
    engine::Object* buyGroup = e.createObject("BuyGroup", carousel);
    engine::Text* price = e.createObject("Price", buyGroup)->addComponent<engine::Text>();
    engine::Button* buy = e.createObject("Buy", carousel)->addComponent<engine::Button>();
    engine::Button* start = e.createObject("Start", carousel)->addComponent<engine::Button>();
    carousel->addComponentWith<AnimalUIController>([&](AnimalUIController& a) {
      a.buyTextObjectParent = buyGroup;
      a.VehiclePriceText = price;
      a.buyBtn = buy;
      a.startgamebtn = start;
      a.AllAnimals = models;
      a.pos = views;
    });
    engine::Object* list = e.createObject("List", screens[2]);
    std::vector<engine::Ref<engine::Object>> buyRows, equipRows, equippedRows;
    // Again parallel lists: each gun adds one object to all three, in the order of the catalogue
    // filled above.
    for (int i = 0; i < kGuns; ++i) {
      engine::Object* row = e.createObject("Row", list);
      buyRows.emplace_back(e.createObject("Buy", row));
      equipRows.emplace_back(e.createObject("Equip", row));
      equippedRows.emplace_back(e.createObject("Equipped", row));
    }
    list->addComponentWith<WeaponSelectionUI>([&](WeaponSelectionUI& w) {
      w.WeaponBuyBtn = buyRows;
      w.WeaponEquipButton = equipRows;
      w.WeaponEquipped = equippedRows;
    });
    // Assigned before the controller is made, because the lambda below reads this member.
    coins = e.createObject("Coins", root)->addComponent<engine::Text>();
    menu = root->addComponentWith<MainUIController>([&](MainUIController& m) {
      m.MenuScreens = {screens[0], screens[1], screens[2]};
      m.TotalCoins = coins;
    });
  }
  // The run functions call this once before their loops, so the work of the first step is not
  // counted as part of opening a screen.
  void firstFrame() { e.step(kFrame); }

  // Declared before the engine on purpose of lifetime: members are destroyed in reverse order, so
  // the engine goes first and the directory its SQLite store was opened in goes last.
  benchutil::ScratchDir dir{"menus"};
  engine::Engine e;
  // Not owned: both point at components of objects in e, so they are good only while this scene
  // lives.
  MainUIController* menu = nullptr;
  engine::Text* coins = nullptr;
};

// A frame between two presses, as in play (sounds end, the click's voices stay few).
void frameBetween(benchmark::State& state, MenuScene& scene) {
  // Keeps the engine step out of the measured time; the clock has to run again on return, since
  // the caller's next OpenMenu is what is measured.
  state.PauseTiming();
  scene.e.step(kFrame);
  state.ResumeTiming();
}

// Reopens the same screen: LastMenu cleared, history kept short.
void reopen(MainUIController& menu, const std::string& id) {
  menu.LastMenu.clear();
  // Drops all but the oldest entry, so the history cannot grow with the iteration count. This trim
  // and the clear above fall inside the timed part.
  if (menu.LastVisitScreens.size() > 1) menu.LastVisitScreens.resize(1);
  menu.OpenMenu(id);
}

void runLevelSelection(benchmark::State& state, bool sqlite) {
  MenuScene scene(sqlite);
  scene.firstFrame();
  const std::string id = "LevelSelection";
  for (auto _ : state) {
    reopen(*scene.menu, id);
    frameBetween(state, scene);
  }
}

// Two different ids take turns, so this loop does without reopen. One iteration times both
// OpenMenu calls, so the reported median is for the pair and not for a single open.
void runCashStoreList(benchmark::State& state, bool sqlite) {
  MenuScene scene(sqlite);
  scene.firstFrame();
  const std::string main = "MainMenu", cash = "CashStore";
  for (auto _ : state) {
    scene.menu->OpenMenu(main);
    frameBetween(state, scene);
    scene.menu->OpenMenu(cash);
    frameBetween(state, scene);
  }
}

void runWeaponStore(benchmark::State& state, bool sqlite) {
  MenuScene scene(sqlite);
  scene.firstFrame();
  const std::string id = "WeaponStore";
  for (auto _ : state) {
    reopen(*scene.menu, id);
    frameBetween(state, scene);
  }
}

// The function name doubles as the key main passes to the reporter, so renaming any of these
// wrappers means changing the string there as well.
void BM_LevelSelection_Memory(benchmark::State& s) {
  runLevelSelection(s, false);
}
void BM_LevelSelection_Sqlite(benchmark::State& s) {
  runLevelSelection(s, true);
}
void BM_CashStoreList_Memory(benchmark::State& s) {
  runCashStoreList(s, false);
}
void BM_CashStoreList_Sqlite(benchmark::State& s) {
  runCashStoreList(s, true);
}
void BM_WeaponStore_Memory(benchmark::State& s) {
  runWeaponStore(s, false);
}
void BM_WeaponStore_Sqlite(benchmark::State& s) {
  runWeaponStore(s, true);
}

// ---- Baseline: the same data work on plain structs --------------------------------------

struct PlainRow {
  // Filled by position in BM_PlainLevelGrid, so the order of the fields matters.
  bool interactable = true, lock = false, text = true, lock2 = false;
};
struct PlainGunRow {
  bool buy = true, equip = false, equipped = false;
};

void BM_PlainLevelGrid(benchmark::State& state) {
  std::unordered_map<std::string, std::string> store{{"CurrentUnLockedMission", "Basic Mission"},
                                                     {"Basic Mission", "11"}};
  std::vector<int> rewards;
  for (int i = 0; i < kLevels; ++i) rewards.push_back(100 * (i + 1));
  std::vector<PlainRow> rows(kLevels);
  bool screens[3] = {};
  std::string cash;
  for (auto _ : state) {
    for (bool& s : screens) s = false;
    const std::string& mission = store["CurrentUnLockedMission"];
    // Both keys are seeded, so neither lookup inserts: the first yields "Basic Mission", the
    // second "11", parsed to 11. The value also indexes rewards below and must stay under kLevels.
    const int unlocked = std::stoi(store[mission]);
    for (int i = 0; i < kLevels; ++i) {
      // The bound is inclusive: with 11 unlocked, rows 0 to 11 are open (twelve) and rows 12 to 19
      // are locked (eight).
      const bool open = i <= unlocked;
      rows[static_cast<size_t>(i)] = {open, !open, open, !open};
    }
    cash = std::to_string(rewards[static_cast<size_t>(unlocked)]);
    screens[1] = true;
    benchmark::DoNotOptimize(rows.data());
    benchmark::DoNotOptimize(cash.data());
  }
}

void BM_PlainGunList(benchmark::State& state) {
  std::unordered_map<std::string, std::string> store{{"_Equiped", "Gun3"}};
  std::vector<std::string> names;
  for (int i = 0; i < kGuns; ++i) {
    names.push_back("Gun" + std::to_string(i));
    store[names.back()] = i % 2 == 0 ? "Purchase" : "NON";
  }
  std::vector<PlainGunRow> rows(kGuns);
  for (auto _ : state) {
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string status = store[names[i]];
      // Looked up afresh for every gun, which makes two hash lookups a row and sixty an iteration.
      const bool equipped = store["_Equiped"] == names[i];
      const bool owned = !equipped && status == "Purchase";
      // Exactly one flag ends up true, with equipped winning over owned. Gun3 gives {false, false,
      // true}, Gun4 {false, true, false} and Gun5 {true, false, false}: in all one equipped,
      // fifteen owned and fourteen for sale.
      rows[i] = {!equipped && !owned, owned, equipped};
    }
    benchmark::DoNotOptimize(rows.data());
  }
}

void BM_PlainCarousel(benchmark::State& state) {
  std::unordered_map<std::string, std::string> store{{"_Equiped", "Gun3"}, {"Gun0", "Purchase"}};
  std::vector<std::pair<std::string, int>> catalogue;
  for (int i = 0; i < kGuns; ++i) catalogue.emplace_back("Gun" + std::to_string(i), 100 * i);
  std::vector<bool> models(kGuns);
  std::string price;
  bool buttons[3] = {};
  const std::string shown = "Gun0";
  for (auto _ : state) {
    // Searches by name and does not stop at the match, so each pass compares all thirty names.
    // Gun0 is the first entry, with a price of "0".
    for (const auto& [name, p] : catalogue) {
      if (name == shown) price = std::to_string(p);
    }
    for (size_t i = 0; i < catalogue.size(); ++i) {
      if (catalogue[i].first == shown) models[i] = true;
    }
    // Gun0 is not the equipped gun, so the second lookup decides: its status is "Purchase", owned
    // is true and the buttons become {false, false, true}.
    const bool owned = store["_Equiped"] == shown || store[shown] == "Purchase";
    buttons[0] = !owned;
    buttons[1] = !owned;
    buttons[2] = owned;
    benchmark::DoNotOptimize(price.data());
    benchmark::DoNotOptimize(buttons);
  }
}

// Nine repetitions give the reporter a median to pick, and only the aggregates are reported, not
// the single runs. The macro leaves out the final semicolon, which each use supplies.
#define MENU_BENCH(fn) \
  BENCHMARK(fn)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond)
MENU_BENCH(BM_PlainLevelGrid);
MENU_BENCH(BM_PlainGunList);
MENU_BENCH(BM_PlainCarousel);
MENU_BENCH(BM_LevelSelection_Memory);
MENU_BENCH(BM_LevelSelection_Sqlite);
MENU_BENCH(BM_CashStoreList_Memory);
MENU_BENCH(BM_CashStoreList_Sqlite);
MENU_BENCH(BM_WeaponStore_Memory);
MENU_BENCH(BM_WeaponStore_Sqlite);

}  // namespace

int main(int argc, char** argv) {
  engine::Log::setDebugEnabled(false);
  benchmark::Initialize(&argc, argv);
  // True when a flag is left over that the library did not take, so a mistyped option ends the
  // program before any benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchutil::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double grid = reporter.median("BM_PlainLevelGrid");
  const double guns = reporter.median("BM_PlainGunList");
  const double carouselBase = reporter.median("BM_PlainCarousel");
  bool met = true;
  std::printf("\nmedians in us; baseline = the same data work on plain structs and a hash map\n");
  std::printf("%-48s %9s %9s %8s  %s\n", "screen", "ours", "baseline", "ratio", "goal <= 200 us");
  // Prints one row and folds its verdict into met, which stays false after a single miss. Exactly
  // 200 us still passes. A median of 50 over a baseline of 0.5 prints 100.0x; a baseline of zero
  // prints 0.0x instead of dividing by it.
  const auto line = [&](const char* label, const char* name, double base) {
    const double ours = reporter.median(name);
    const bool ok = ours <= kGoalUs;
    met = met && ok;
    std::printf("%-48s %9.2f %9.3f %7.1fx  %s\n", label, ours, base, base > 0 ? ours / base : 0.0,
                ok ? "ok" : "MISSED");
  };
  // The memory and SQLite rows of a screen share one baseline, so the gap between their ratios
  // comes from the store.
  line("level selection, 20-level grid (memory store)", "BM_LevelSelection_Memory", grid);
  line("level selection, 20-level grid (SQLite store)", "BM_LevelSelection_Sqlite", grid);
  line("main menu -> cash store, 30-gun list (memory)", "BM_CashStoreList_Memory", guns);
  line("main menu -> cash store, 30-gun list (SQLite)", "BM_CashStoreList_Sqlite", guns);
  line("weapon store carousel (memory store)", "BM_WeaponStore_Memory", carouselBase);
  line("weapon store carousel (SQLite store)", "BM_WeaponStore_Sqlite", carouselBase);
  std::printf("goal: every screen opens in at most %.0f us (median): %s\n", kGoalUs,
              met ? "met" : "NOT met");
  benchmark::Shutdown();
  // A missed goal shows only in the printed text; the exit code stays 0.
  return 0;
}

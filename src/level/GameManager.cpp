/*
 * Runs one level from loading to its end dialog. onCreate chooses the level and the player's
 * animal, and the panel methods keep a record for each required kind, which CombatFeedback reads
 * too. showComplete and showFail settle the outcome: the first call raises its flag at once and
 * schedules the dialog, which stops the timer, fills in the figures, may ask for an ad and freezes
 * time. The button handlers undo the freeze before leaveTo loads a scene, because the level does
 * not go on from there.
 */
#include "level/GameManager.h"

#include <algorithm>
#include <exception>

#include "ads/UltimatePluginManager.h"
#include "level/LevelManager.h"
#include "level/ThirdPersonOrbitCamBasic.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/Minimap.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonWiring.h"
#include "platform/ui/LoadingProgress.h"
#include "platform/ui/Shown.h"
#include "progress/AnimalsStoreController.h"
#include "progress/ClickSound.h"
#include "progress/MissionManager.h"
#include "progress/SoundController.h"
#include "progress/SoundManager.h"
#include "progress/StoreManager.h"

namespace savanna {

namespace {

// A missing object or one without a text is passed over, so a dialog may lack some of its fields.
void setText(engine::Object* o, const std::string& text) {
  if (!o) return;
  if (auto* t = o->getComponent<engine::Text>()) t->setText(text);
}

// The analytics hooks link no service; whatever goes wrong inside them must
// not stop the level.
template <class F>
void guarded(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    engine::Log::warning(std::string("analytics hook failed: ") + e.what());
  } catch (...) {
    engine::Log::warning("analytics hook failed");
  }
}

}  // namespace

GameManager* GameManager::Instance() {
  return instance_->get();
}

void GameManager::onCreate() {
  isGameStarted = true;
  // Set before LoadCurrentLevel, so that scripts woken by activating the level can already find
  // this controller.
  instance_ = engine::Ref<GameManager>(this);
  DisableAnimalToKillPanels();

  MissionManager* missions = MissionManager::Instance();
  int selected = missions ? missions->SelectedLevel : 0;
  int last = std::max(0, static_cast<int>(levels.size()) - 1);
  // With 10 levels a selection of 12 plays index 9. With no levels the index is 0, and
  // LoadCurrentLevel finds nothing to load.
  levelNo = std::clamp(selected, 0, last);
  LoadCurrentLevel();

  // Stays at the first character when the equipped name matches none of the objects in Player.
  index = 0;
  if (AnimalsStoreController* arsenal = AnimalsStoreController::Instance()) {
    std::string equipped = arsenal->GetEquipedWeapon();
    for (size_t i = 0; i < Player.size(); ++i) {
      if (Player[i] && Player[i]->name() == equipped) index = static_cast<int>(i);
    }
  }
  PlayerObject = static_cast<size_t>(index) < Player.size() ? Player[static_cast<size_t>(index)]
                                                            : engine::Ref<engine::Object>();
  if (PlayerObject && levelManager && levelManager->PlayerPos) {
    engine::Transform& start = levelManager->PlayerPos->transform();
    PlayerObject->transform().setPositionAndRotation(start.position(), start.rotation());
  }
  if (PlayerObject) {
    // Activated only after being placed, so scripts that wake here already see the start position.
    PlayerObject->setActive(true);
    if (obj) obj->player = PlayerObject;
    if (objMiniMap) objMiniMap->setTarget(PlayerObject.get());
  }
}

void GameManager::onFirstFrame() {
  if (SoundController* sound = SoundController::Instance()) sound->PlayInGameMusic();
  if (UltimatePluginManager* ads = UltimatePluginManager::Instance()) {
    guarded([&] {
      ads->AnalyticsScreenVisit("InGameScreen");
      ads->Analytics_LevelStart(levelNo);
    });
  }
  // Both handles are kept so that leaveTo can stop the loops.
  timedLoop_ = startSequence(timedLoop());
  adPauseLoop_ = startSequence(adPauseLoop());
}

// Clears pauseAd ten seconds after noticing it, looking every 0.1 seconds. While it is set, the
// end dialogs ask for no ad.
engine::Sequence GameManager::adPauseLoop() {
  for (;;) {
    co_await engine::waitSeconds(0.1);
    if (pauseAd) {
      co_await engine::waitSeconds(10.0);
      pauseAd = false;
    }
  }
}

engine::Sequence GameManager::timedLoop() {
  while (!stopAdWithDelay) {
    co_await engine::waitSeconds(engine().random().range(70.0f, 120.0f));
  }
}

// ---- Objective panels ---------------------------------------------------------------------

void GameManager::RequiredAnimalsToKill(AnimalType type, const std::string& nameOfAnimal,
                                        int animalCount) {
  // More required kinds than panels: the extra kinds get none (and nothing
  // reads past the panel array).
  if (uiPanelIndex < 0 || static_cast<size_t>(uiPanelIndex) >= animalToKillPanels.size()) {
    engine::Log::warning("GameManager: no objective panel left for a required kind");
    return;
  }
  engine::Object* panel = animalToKillPanels[static_cast<size_t>(uiPanelIndex)].get();
  UIAnimalKillStatsPanel record;
  record.type = type;
  record.totalKill = animalCount;
  record.currentKillCount = 0;
  record.gameObjectUIPanelAnimalsToKill = panel;
  for (const AnimalIcon& entry : animal_Icons) {
    if (entry.animalType != type) continue;
    engine::Object* first = panel ? panel->child(0) : nullptr;
    engine::Image* image = first ? first->getComponent<engine::Image>() : nullptr;
    if (!image) break;  // no icon image on this panel: the request goes on without one
    image->setSpriteId(entry.icon);
    record.icon = image;
  }
  // Stored even when the panel slot is empty or has no icon, so kills of this kind are still
  // counted.
  uiAnimalKillStatsPanels.push_back(record);
  if (panel) {
    if (auto* label = panel->getComponentInChildren<engine::Text>(true)) {
      // Nothing is put between the two parts, so the name must bring its own space: "ZEBRA " and 3
      // give "ZEBRA 3".
      label->setText(nameOfAnimal + std::to_string(animalCount));
    }
  }
  ++uiPanelIndex;
}

// Shows only the panels claimed by a required kind; spare ones stay hidden.
void GameManager::TotalAnimalUIPanelsToDisplay() {
  for (const UIAnimalKillStatsPanel& p : uiAnimalKillStatsPanels) {
    setShown(p.gameObjectUIPanelAnimalsToKill, true);
  }
}

void GameManager::DisableAnimalToKillPanels() {
  for (const auto& panel : animalToKillPanels) setShown(panel, false);
}

// The pointer leads into the vector, so it must not be kept across RequiredAnimalsToKill, which
// may move the records. If a kind was added twice, the first record is the one found.
GameManager::UIAnimalKillStatsPanel* GameManager::panelOf(AnimalType type) {
  for (UIAnimalKillStatsPanel& p : uiAnimalKillStatsPanels) {
    if (p.type == type) return &p;
  }
  return nullptr;
}

engine::Text* GameManager::GetAnimalToKillUiText(AnimalType type) {
  UIAnimalKillStatsPanel* p = panelOf(type);
  if (!p || !p->gameObjectUIPanelAnimalsToKill) return nullptr;
  return p->gameObjectUIPanelAnimalsToKill->getComponentInChildren<engine::Text>(true);
}

// Each call adds a kill, so it must be called once per kill and not merely to read the tally. With
// one of three done it returns "2/3"; a kind that is not required gives nullopt and changes
// nothing.
std::optional<std::string> GameManager::GetAnimalToKillCount(AnimalType type) {
  UIAnimalKillStatsPanel* p = panelOf(type);
  if (!p) return std::nullopt;
  ++p->currentKillCount;
  return std::to_string(p->currentKillCount) + "/" + std::to_string(p->totalKill);
}

void GameManager::UpdateTextOnKill(AnimalType type, const std::string& nameOfAnimalAndCountLeft) {
  engine::Text* label = GetAnimalToKillUiText(type);
  // Counted whether or not there is a label to write to, so a missing panel text does not lose the
  // kill.
  std::optional<std::string> count = GetAnimalToKillCount(type);
  if (label) label->setText(nameOfAnimalAndCountLeft + count.value_or(""));
}

// ---- Controls and the level object --------------------------------------------------------

void GameManager::hideGameBtns() {
  for (const auto& b : gameBtns) setShown(b, false);
  DisableAnimalToKillPanels();
}

void GameManager::showGameBtns() {
  for (const auto& b : gameBtns) setShown(b, true);
  TotalAnimalUIPanelsToDisplay();
}

void GameManager::LoadCurrentLevel() {
  // All levels are switched off first, so a level left active in the scene cannot run beside the
  // chosen one.
  for (const auto& level : levels) setShown(level, false);
  if (static_cast<size_t>(levelNo) >= levels.size() || !levels[static_cast<size_t>(levelNo)]) {
    // levelManager may thus be empty, which is why its users test it first.
    levelManager.reset();
    return;
  }
  engine::Object* level = levels[static_cast<size_t>(levelNo)].get();
  level->setActive(true);
  levelManager = level->getComponent<LevelManager>();
}

void GameManager::StartMission() {
  if (static_cast<size_t>(levelNo) < levels.size())
    setShown(levels[static_cast<size_t>(levelNo)], true);
}

// ---- End of the level -----------------------------------------------------------------------

void GameManager::showComplete() {
  hideGameBtns();
  // The first outcome stands: if the player dies after the last kill, showFail stops at its own
  // copy of this test. Later calls do no more than hide the controls again, and no second dialog
  // is scheduled.
  if (isMissionComplete || isGameOver) return;
  isMissionComplete = true;
  invoke(&GameManager::MissionComplete, kCompleteDialogDelay);
}

void GameManager::showFail(float /*delay*/) {
  hideGameBtns();
  if (isMissionComplete || isGameOver) return;
  // Raised before the delay, so a kill that lands while the dialog is pending cannot turn the loss
  // into a win.
  isGameOver = true;
  invoke(&GameManager::MissionFailed, kFailDialogDelay);
}

// Finds the fields by position: the dialog's second child holds the stats, with kills first and
// time second. Reordering those children in the scene would put the figures in the wrong place.
void GameManager::fillDialogStats(engine::Object* dialog) {
  engine::Object* stats = dialog ? dialog->child(1) : nullptr;
  if (!stats) return;
  setText(stats->child(0), std::to_string(totalTargetsKill));
  setText(stats->child(1), timeText ? timeText->text() : std::string());
}

void GameManager::MissionComplete() {
  setShown(completePanel, false);
  // Stopped before fillDialogStats copies the clock's text, so the dialog shows the final time.
  if (levelManager) levelManager->stopTimer();
  isMissionComplete = true;
  engine::Log::debug("Mission Complete");
  setShown(completeDialog, true);
  MissionManager* missions = MissionManager::Instance();
  int reward = missions ? missions->GetReward(missions->GetSelectedMission(), levelNo) : 0;
  if (rewardtxt) rewardtxt->setText(std::to_string(reward));
  fillDialogStats(completeDialog.get());
  {
    // The reward and the level progress are written within one prefs scope, which closes before
    // the ad and analytics calls.
    engine::PrefStore::Scope levelEnd(engine().prefs());
    if (StoreManager* wallet = StoreManager::Instance()) wallet->addCoins(reward);
    if (missions) missions->SetNextLevel();
  }
  UltimatePluginManager* ads = UltimatePluginManager::Instance();
  // Setting pauseAd blocks another request until adPauseLoop clears it.
  if (ads && !pauseAd) {
    stopAdWithDelay = true;
    pauseAd = true;
    ads->ShowMissionCompleteAd(levelNo);
  }
  if (ads) guarded([&] { ads->Analytics_LevelComplete(levelNo + 1); });
  // Freezes the game behind the dialog until a button handler sets the scale back to 1.
  engine().setTimeScale(0.0);
}

// Takes the same path as MissionComplete but pays no reward and does not move on to the next
// level.
void GameManager::MissionFailed() {
  setShown(failPanel, false);
  if (levelManager) levelManager->stopTimer();
  isGameOver = true;
  engine::Log::debug("Game Over");
  setShown(failDialog, true);
  fillDialogStats(failDialog.get());
  UltimatePluginManager* ads = UltimatePluginManager::Instance();
  if (ads && !pauseAd) {
    stopAdWithDelay = true;
    pauseAd = true;
    ads->ShowMissionFailedAd(levelNo);
  }
  if (ads) guarded([&] { ads->Analytics_LevelFailed(levelNo + 1); });
  engine().setTimeScale(0.0);
}

// Fractions are cut off and seconds padded to two digits: 125.8 gives "2 : 05".
std::string GameManager::toMinuteSeconds(float time) const {
  long t = static_cast<long>(time);
  long s = t % 60;
  return std::to_string(t / 60) + (s <= 9 ? " : 0" : " : ") + std::to_string(s);
}

// ---- Dialog buttons ---------------------------------------------------------------------------

void GameManager::leaveTo(const char* scene) {
  stopSequence(timedLoop_);
  stopSequence(adPauseLoop_);
  setShown(LoadingPanle, true);
  // The load replaces this scene, controller included: the engine owns the
  // loading sequence so that its last steps still run in the new scene.
  engine().scheduler().start(LoadingLevel(engine(), scene, LoadingBar), nullptr);
}

void GameManager::NextButtonClicked() {
  playButtonClick();
  engine().setTimeScale(1.0);
  // The same scene as for a restart: which level it plays is read from MissionManager when the new
  // scene's controller is created.
  leaveTo(kGamePlayScene);
}

void GameManager::HomeButtonClicked() {
  playButtonClick();
  engine().setTimeScale(1.0);
  leaveTo(kMainMenuScene);
}

void GameManager::restartButtonClicked() {
  engine().setTimeScale(1.0);
  playButtonClick();
  leaveTo(kGamePlayScene);
}

// Must use no member, since the controller is gone when it resumes after the load. The scene name
// and the bar are taken by value because the caller's copies may not last that long.
engine::Sequence GameManager::LoadingLevel(engine::Engine& e, std::string scene,
                                           engine::Ref<engine::Image> bar) {
  co_await showLoadProgress(e.loadSceneAsync(scene), bar);
  e.releaseUnusedAssets();
  // Set once more after the load, so the new scene does not start frozen if the scale was changed
  // meanwhile.
  e.setTimeScale(1.0);
}

void GameManager::connectButtons(engine::Button* next, engine::Button* home,
                                 engine::Button* restart) {
  bindClick(next, this, "GameManager.NextButtonClicked()",
            [](GameManager& g) { g.NextButtonClicked(); });
  bindClick(home, this, "GameManager.HomeButtonClicked()",
            [](GameManager& g) { g.HomeButtonClicked(); });
  bindClick(restart, this, "GameManager.restartButtonClicked()",
            [](GameManager& g) { g.restartButtonClicked(); });
}

}  // namespace savanna

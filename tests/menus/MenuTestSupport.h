// A small main-menu scene for the menu tests: the persistent managers with a
// little catalogue, a popup template, and the navigator with its three
// screens, its panels, the level grid and the carousel.
//
//   Menu             MainUIController
//     MainScreen     screen 0
//     SelectionScreen  screen 1: Grid (MissionSelectionUI, Level0..Level11), Carousel
//     CashScreen     screen 2
//     Settings, Exit, Loading (panels), Coins (label), LoadingBar, NoAds
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../ads/AdsTestSupport.h"
#include "menus/AnimalUIController.h"
#include "menus/GenericPopUp.h"
#include "menus/MainUIController.h"
#include "menus/MissionSelectionUI.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progress/AnimalsStoreController.h"
#include "progress/MissionManager.h"
#include "progress/SoundController.h"
#include "progress/StoreManager.h"

namespace savanna::test {

inline constexpr double kFrame = 1.0 / 60;
// Both paths are registered by the MenuTest constructor. The menu gets this one as PopUp and the
// congratulation one as PopUp2; the carousel gets only this one.
inline constexpr const char* kOfferPopUp = "PrefabUI/OfferPopUp";
inline constexpr const char* kCongratsPopUp = "PrefabUI/CongratsPopUp";

// A level list of `count` levels: rewards 100, 200, ..., XP 10, 20, ...,
// objectives "Objective 1", ... and the time-or-kill figures given (0 past them).
inline MissionManager::Mission mission(std::string name, int count, std::vector<int> figures = {}) {
  // The five lists grow together, so one index describes one level: index 3 has reward 400, XP 40
  // and "Objective 4".
  MissionManager::Mission m;
  m.MissionName = std::move(name);
  for (int i = 0; i < count; ++i) {
    m.SceneName.push_back("GamePlay-Light");
    m.reward.push_back(100 * (i + 1));
    m.Xp.push_back(10 * (i + 1));
    m.MSG.push_back("Objective " + std::to_string(i + 1));
    // The size check lets a mission pass fewer figures than levels, or none, without reading past
    // the end.
    m.ObjectiveTimeOrKill.push_back(static_cast<size_t>(i) < figures.size() ? figures[i] : 0);
  }
  return m;
}

// Holds the engine and the steps for building a menu scene. GoogleTest makes a new fixture for
// each test, so each starts with a fresh engine and null pointers. Call makeManagers() first, then
// makeMenu(), then step a frame; a test may write preferences or mission state in between.
class MenuTest : public ::testing::Test {
 protected:
  MenuTest() {
    registerPopUpTemplate(engine_, kOfferPopUp);
    registerPopUpTemplate(engine_, kCongratsPopUp);
  }

  engine::Engine& engine() { return engine_; }
  engine::PrefStore& prefs() { return engine_.prefs(); }

  // The catalogue, the wallet (balance `coins`), the arsenal and the audio controller.
  void makeManagers(int coins = 1000) {
    engine_.createObject("Missions")->addComponentWith<MissionManager>([](MissionManager& m) {
      // The level counts serve different tests: 12 fills the grid's default buttons, 5 leaves some
      // without a level, and 1 is the case where stepping has nowhere to go. The Survival figures
      // are seconds.
      m.TotalMissions = {mission("Basic Mission", 12), mission("Advanced Mission", 5),
                         mission("Survival Mission", 4, {600, 59, 65, 90}),
                         mission("Bonus Mission", 1)};
    });
    engine_.createObject("Wallet")->addComponent<StoreManager>();
    // Written straight to the stored key so that a test can choose an exact balance, such as 499,
    // one coin short of the Tiger.
    prefs().setInt(StoreManager::kTotalCoinsKey, coins);
    engine_.createObject("Arsenal")->addComponentWith<AnimalsStoreController>(
        [](AnimalsStoreController& a) {
          // The order is that of the carousel models in makeMenu(), because a gun is found there
          // by index. The prices give one free gun and two that tests can set a balance against.
          a.AllWeapons = {{"Lion", 0}, {"Tiger", 500}, {"Bear", 1000}};
          a.GrenadePrice = 100;
          // The size of one purchase, not the starting stock: buying once adds 3 grenades.
          a.GrenadeCount = 3;
        });
    engine::Object* audio = engine_.createObject("Audio");
    audio->addComponent<engine::AudioSource>();
    // The clip's name is the event subject that clicks() looks for, so renaming it would make
    // every click count zero.
    audio->addComponentWith<SoundController>(
        [](SoundController& s) { s.buttonClickClip = engine::AudioClip::make("click", 0.1); });
  }

  // The main menu scene; its scripts get onCreate once every object exists.
  MainUIController* makeMenu(int levelButtons = 12) {
    // A named local, because its lifetime is what holds onCreate back: it ends when the function
    // returns, after all the fields below have been set.
    engine::Engine::CreationBatch batch(engine_);
    engine::Object* root = engine_.createObject("Menu");
    // A null parent means directly under "Menu", so only nested objects name one.
    auto child = [&](const char* name, engine::Object* parent = nullptr, bool active = true) {
      return engine_.createObject(name, parent ? parent : root, active);
    };
    engine::Object* screens[] = {child("MainScreen"), child("SelectionScreen"),
                                 child("CashScreen")};
    // The three panels start inactive, so a test that finds one active knows that the menu opened
    // it.
    settings = child("Settings", nullptr, false);
    exitPanel = child("Exit", nullptr, false);
    loading = child("Loading", nullptr, false);
    noAds = child("NoAds");
    coins = child("Coins")->addComponent<engine::Text>();
    bar = child("LoadingBar")->addComponent<engine::Image>();

    engine::Object* grid = child("Grid", screens[1]);
    // These four lists run in parallel: entry i of each belongs to the object named Level<i>.
    std::vector<engine::Ref<engine::Button>> buttons;
    std::vector<engine::Ref<engine::Object>> locks, texts, locks2;
    for (int i = 0; i < levelButtons; ++i) {
      engine::Object* level = child(("Level" + std::to_string(i)).c_str(), grid);
      buttons.emplace_back(level->addComponent<engine::Button>());
      locks.emplace_back(child("Lock", level));
      texts.emplace_back(child("Number", level));
      locks2.emplace_back(child("Lock2", level));
    }
    engine::Text* cash = child("Cash", grid)->addComponent<engine::Text>();
    selection = grid->addComponentWith<MissionSelectionUI>([&](MissionSelectionUI& s) {
      s.SelectionButtons = buttons;
      s.lockIMG = locks;
      s.levelText = texts;
      s.levelLock = locks2;
      s.CashText = cash;
    });

    engine::Object* carouselObject = child("Carousel", screens[1]);
    std::vector<engine::Ref<engine::Object>> models, views;
    // Names and order must match the catalogue in makeManagers(), since models and views are
    // matched to guns by position.
    for (const char* name : {"Lion", "Tiger", "Bear"}) {
      models.emplace_back(child(name, carouselObject));
      engine::Object* view = child("View", carouselObject);
      // views.size() is read before the new view is added, so the Lion's view is at x = 0, the
      // Tiger's at 10 and the Bear's at 20.
      view->transform().setPosition({static_cast<float>(views.size()) * 10.0f, 0, 0});
      views.emplace_back(view);
    }
    engine::Object* canvas = child("CarouselCanvas", carouselObject);
    engine::Object* buyGroup = child("BuyGroup", carouselObject);
    engine::Text* price = child("Price", buyGroup)->addComponent<engine::Text>();
    engine::Button* buy = child("Buy", carouselObject)->addComponent<engine::Button>();
    engine::Button* start = child("Start", carouselObject)->addComponent<engine::Button>();
    engine::Camera* camera = child("StoreCamera", carouselObject)->addComponent<engine::Camera>();
    carousel = carouselObject->addComponentWith<AnimalUIController>([&](AnimalUIController& a) {
      a.GenericPopUp = kOfferPopUp;
      a.Canvas = canvas;
      a.buyTextObjectParent = buyGroup;
      a.VehiclePriceText = price;
      a.buyBtn = buy;
      a.startgamebtn = start;
      a.AllAnimals = models;
      a.cam = camera;
      a.pos = views;
      // At this factor the camera covers half of the remaining way each frame: from 0 towards 10
      // it reaches 5, then 7.5.
      a.speedFactor = 0.5f;
    });

    menu = root->addComponentWith<MainUIController>([&](MainUIController& m) {
      m.PopUp = kOfferPopUp;
      m.PopUp2 = kCongratsPopUp;
      m.ExitPanel = exitPanel;
      m.SoundSettingPanel = settings;
      m.TotalCoins = coins;
      // This order gives the digits of shownScreens() their meaning, so reordering it changes the
      // expected strings in the tests.
      m.MenuScreens = {screens[0], screens[1], screens[2]};
      m.LoadingPanle = loading;
      m.LoadingBar = bar;
      m.disableWhenNoAds = noAds;
    });
    return menu;
  }

  // Which of the three screens are shown, as "010".
  std::string shownScreens() const {
    std::string out;
    for (const auto& s : menu->MenuScreens) out += s->activeSelf() ? '1' : '0';
    return out;
  }
  // Clicks heard so far.
  size_t clicks() {
    size_t n = 0;
    for (const engine::Event& e : engine_.events().ofKind("sound.oneshot")) {
      // The name check leaves out other one-shot sounds, such as the "type" clip played while an
      // objective is typed.
      if (e.subject == "click") ++n;
    }
    return n;
  }
  // The popups filled so far (subject the title, detail the message).
  std::vector<engine::Event> popUps() { return engine_.events().ofKind("popup.open"); }
  // The most recently filled popup's script, or null.
  GenericPopUp* lastPopUp() {
    // Relies on the engine listing objects in creation order, so that the last one found is the
    // newest.
    auto all = engine_.findObjectsOfType<GenericPopUp>();
    return all.empty() ? nullptr : all.back();
  }

  // This and the two below go through the managers' Instance(), so makeManagers() must have run;
  // balance() dereferences the result at once.
  MissionManager* missions() { return MissionManager::Instance(); }
  AnimalsStoreController* arsenal() { return AnimalsStoreController::Instance(); }
  int balance() { return StoreManager::Instance()->GetTotalCoins(); }

  // Borrowed pointers into objects created in the engine. They stay null until makeMenu() sets
  // them, and shownScreens() dereferences this one.
  MainUIController* menu = nullptr;
  MissionSelectionUI* selection = nullptr;
  AnimalUIController* carousel = nullptr;
  engine::Object* settings = nullptr;
  engine::Object* exitPanel = nullptr;
  engine::Object* loading = nullptr;
  engine::Object* noAds = nullptr;
  engine::Text* coins = nullptr;
  engine::Image* bar = nullptr;

 private:
  engine::Engine engine_;
};

}  // namespace savanna::test

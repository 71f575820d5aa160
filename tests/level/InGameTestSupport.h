// A small gameplay scene for the in-level flow and result-panel tests: the
// persistent managers (catalogue, wallet, audio, ad placement and an ad
// adapter that can pretend a video is loaded), a UI root, and templates for
// the pause, failure and completion panels and the popup.
//
//   Result panel template (root "Panel", BaseUI):
//     MainPanel   RectLayout starting at (0, -600)
//       Title     Text "MISSION FAILED"
//       KillRow / KillText, RewardRow / RewardText
//       Button0..n
//       Offer, Unlocked   the failure panel's watch-video pair (Unlocked hidden)
//       WatchVideo        Button, the rewardVideoButton
//     PanelRoot   hidden
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ads/AdsTestSupport.h"
#include "ads/UltimatePluginManager.h"
#include "level/BaseUI.h"
#include "level/InGameController.h"
#include "level/InGameUIController.h"
#include "menus/GenericPopUp.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Text.h"
#include "progress/MissionManager.h"
#include "progress/SoundController.h"
#include "progress/StoreManager.h"

namespace inlevel {

using namespace engine;
using namespace savanna;

// A frame step that sums exactly in binary, so a 0.5 s wait is exactly 32 frames.
inline constexpr double kFrame = 1.0 / 64.0;
inline constexpr const char* kPopUpPath = "PrefabUI/PopUp";

class InLevelTest : public ::testing::Test {
 protected:
  Engine e;
  MissionManager* missions = nullptr;
  StoreManager* wallet = nullptr;
  UltimatePluginManager* ads = nullptr;
  // No video is loaded until a test says so.
  test::FakeAdapter* adapter = nullptr;
  Object* canvas = nullptr;
  std::vector<std::string> panelsBuilt;  // template paths, in the order built
  Log::Capture log;

  InLevelTest() {
    for (const char* scene : {"MainMenuUI", "GamePlay", "GamePlay-Light", "Savanna-2"}) {
      e.registerScene(
          scene, [](Engine&) {}, std::vector<Engine::PrepareStep>(12, [] {}));
    }

    missions = e.createObject("Missions")->addComponentWith<MissionManager>([](MissionManager& m) {
      m.TotalMissions = {
          {"Savanna",
           {"GamePlay-Light", "Savanna-2", "GamePlay-Light"},
           {250, 333, 400},
           {1, 2, 3},
           {"a", "b", "c"},
           {5, 6, 7}},
          {"Desert", {"GamePlay-Light"}, {1000}, {1}, {"d"}, {8}},
      };
    });
    wallet = e.createObject("Wallet")->addComponent<StoreManager>();
    Object* audio = e.createObject("Audio");
    audio->addComponent<AudioSource>();
    audio->addComponentWith<SoundController>([](SoundController& s) {
      s.buttonClickClip = AudioClip::make("click", 0.1);
      s.inGameBg = AudioClip::make("level", 60);
      s.mainMenuBg = AudioClip::make("menu", 60);
      s.HitSound = AudioClip::make("hit", 0.05);
      s.typeSound = AudioClip::make("tick", 0.001);
    });
    adapter = e.createObject("Adapter")->addComponent<test::FakeAdapter>();
    adapter->videoLoaded = false;
    ads = e.createObject("Plugins")->addComponent<UltimatePluginManager>();
    canvas = e.createObject("Canvas");
    test::registerPopUpTemplate(e, kPopUpPath);
  }

  // The in-level coordinator and UI controller, as the gameplay scene creates them.
  InGameController* coordinator = nullptr;
  InGameUIController* ui = nullptr;
  void buildScene() {
    Engine::CreationBatch batch(e);
    ui = e.createObject("InGameUI")
             ->addComponentWith<InGameUIController>(
                 [&](InGameUIController& u) { u.Canvas_Ref = canvas; });
    coordinator = e.createObject("InGame")->addComponent<InGameController>();
  }

  // A result or pause panel template at `path` with `buttons` revealed buttons.
  void registerPanel(const std::string& path, int buttons) {
    e.registerTemplate(path, [this, path, buttons](Engine& eng, Object* parent) {
      panelsBuilt.push_back(path);
      Object* root = eng.createObject("Panel", parent);
      root->addComponent<RectLayout>();
      Object* body = eng.createObject("MainPanel", root);
      body->addComponent<RectLayout>()->setAnchoredPosition({0, -600});
      Object* title = eng.createObject("Title", body);
      title->addComponent<Text>()->setText("MISSION FAILED");
      Object* killRow = eng.createObject("KillRow", body);
      auto* killText = eng.createObject("KillText", killRow)->addComponent<Text>();
      Object* rewardRow = eng.createObject("RewardRow", body);
      auto* rewardText = eng.createObject("RewardText", rewardRow)->addComponent<Text>();
      std::vector<Ref<Object>> row;
      for (int i = 0; i < buttons; ++i) {
        Object* b = eng.createObject("Button" + std::to_string(i), body);
        b->addComponent<Button>();
        row.emplace_back(b);
      }
      Object* offer = eng.createObject("Offer", body);
      Object* unlocked = eng.createObject("Unlocked", body, false);
      auto* watch = eng.createObject("WatchVideo", body)->addComponent<Button>();
      Object* pauseRoot = eng.createObject("PanelRoot", root, false);
      root->addComponentWith<BaseUI>([&](BaseUI& b) {
        b.Go_MainPanel = body;
        b.GO_Title = title;
        b.GO_TotalKill = killRow;
        b.Go_TotalReward = rewardRow;
        b.uiButtons = row;
        b.TotalKillText = killText;
        b.TotalRewardText = rewardText;
        b.PanelRoot = pauseRoot;
        b.rewardVideoButton = watch;
        b.watchVideoOnLevelFailed = {offer, unlocked};
        b.PopUp = kPopUpPath;
      });
      return root;
    });
  }
  void registerPanels(int buttons = 2) {
    registerPanel(std::string(InGameUIController::kPausePanelPath), buttons);
    registerPanel(std::string(InGameUIController::kMissionFailedPath), buttons);
    registerPanel(std::string(InGameUIController::kMissionCompletedPath), buttons);
  }

  void frames(int n) { e.run(n, kFrame); }
  void seconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }

  // The subjects of the events of `kind`, in order.
  std::vector<std::string> subjects(const char* kind) {
    std::vector<std::string> out;
    for (const Event& ev : e.events().ofKind(kind)) out.push_back(ev.subject);
    return out;
  }
  // Interstitials that reached the adapter, by placement.
  std::vector<std::string> interstitials() {
    std::vector<std::string> out;
    for (const Event& ev : e.events().ofKind("ad.request")) {
      if (ev.detail == "interstitial") out.push_back(ev.subject);
    }
    return out;
  }
  size_t clicksHeard() {
    size_t n = 0;
    for (const Event& ev : e.events().ofKind("sound.oneshot")) n += ev.subject == "click";
    return n;
  }
  // The titles of the popups opened so far.
  std::vector<std::string> popUps() { return subjects("popup.open"); }
};

}  // namespace inlevel

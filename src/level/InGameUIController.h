// The UI side of a gameplay scene's in-level flow: it owns the UI root, builds
// the pause, failure and completion panels from their templates, leaves for
// the main menu, and drives the small group of panels that offer a grenade
// for watching a rewarded video.
#pragma once

#include <string_view>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/ui/Button.h"

namespace savanna {

class InGameUIController : public engine::Script {
 public:
  static constexpr std::string_view kPausePanelPath = "PrefabUI/PausePanel";
  static constexpr std::string_view kMissionFailedPath = "PrefabUI/MissionFailed";
  static constexpr std::string_view kMissionCompletedPath = "PrefabUI/MissionCompleted";
  // Status strings handed to a result panel's reveal.
  static constexpr std::string_view kFailed = "Failed";
  static constexpr std::string_view kComplete = "Complete";
  // Menu ids for the main menu's next screen after a completion.
  static constexpr std::string_view kLevelSelection = "LevelSelection";
  static constexpr std::string_view kMissionSelection = "MissionSelection";
  static constexpr std::string_view kMainMenuScene = "MainMenuUI";
  // The reward id of the grenade-for-video offer.
  static constexpr std::string_view kGrenadeReward = "Grenade";
  // Game-time waits before the result panels are built.
  static constexpr double kCompletedDelay = 2.0;
  static constexpr double kFailedDelay = 1.5;

  // The panel most recently built from a template; cleared when one cannot be built.
  engine::Ref<engine::Object> currentPanel;
  // Parent of every panel built from a template.
  engine::Ref<engine::Object> Canvas_Ref;
  // The grenade-for-video offer.
  engine::Ref<engine::Object> GrenadeVideoPanel;
  // The container of the offer and its watch button.
  engine::Ref<engine::Object> VideoPanelRoot;
  // Shown when no rewarded video is available.
  engine::Ref<engine::Object> VideoNotAvaiblePanel;
  // Shown after a successful video.
  engine::Ref<engine::Object> VideoSuccessfulPanle;

  // ---- The level end (started by the coordinator, which owns them) --------------------------
  // 2 s of game time, then the next menu id (from the first mission's unlocked count,
  // read before the progress advances), the progress, and the completion panel's reveal.
  engine::Sequence MissionCompleted();
  // 1.5 s of game time, then the failure panel's reveal; progress and menu id unchanged.
  engine::Sequence LevelFailed();

  // ---- Buttons ------------------------------------------------------------------------------
  // Builds the pause panel, shows its root, asks for the pause ad and freezes the game.
  void PauseMenu();
  // Time scale 1, then straight to the main menu (no loading bar).
  void Home();
  // The grenade-for-video group; see each operation's panel order in the source.
  void OpenGrenadeVideoPanel();
  void WatchVideoToGetGrenade();
  void OpenVideoSuccessful();
  void ResumeGameAfterVideo();

  // Wires `button` to the operation named `operation` ("PauseMenu", "Home",
  // "OpenGrenadeVideoPanel", "WatchVideoToGetGrenade", "OpenVideoSuccessful",
  // "ResumeGameAfterVideo"); the handler is named "InGameUIController.<operation>()".
  bool connectButton(engine::Button& button, std::string_view operation);

 protected:
  // Registers itself with the scene's coordinator, when there is one.
  void onFirstFrame() override;

 private:
  // Builds `path` under Canvas_Ref into currentPanel; null (and currentPanel cleared)
  // when the template cannot be built.
  engine::Object* buildPanel(std::string_view path);
  // The result panel's reveal, owned by this controller.
  void startReveal(engine::Object& panel, std::string_view status);
};

}  // namespace savanna

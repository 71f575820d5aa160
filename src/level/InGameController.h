// The in-level coordinator of a gameplay scene: it records which mission and
// level are being played, starts the in-game music, applies the stored camera
// sensitivity, and is the entry point of the template-built level end, which
// ends a level only once and hands the ending to the UI controller.
// Scene-local: it dies with its scene.
#pragma once

#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/core/Singleton.h"

namespace savanna {

class InGameUIController;
class ThirdPersonOrbitCamBasic;

class InGameController : public engine::Script {
 public:
  // The scene's UI controller: looked up at creation when not set, and set again
  // by the UI controller on its first frame.
  engine::Ref<InGameUIController> ref_InGameUIController;
  // 0-based level being played (the catalogue's SelectedLevel at creation).
  int levelNo = 0;
  // Name of the mission being played (the catalogue's selection at creation).
  std::string SelectedMission;
  // Set when the completion path starts.
  bool isMissionComplete = false;
  // Set when the failure path starts.
  bool isGameOver = false;

  // The registered coordinator, or the first one found in the scene (cached); may be null.
  [[nodiscard]] static InGameController* Instance();

  // levelNo and SelectedMission from the mission catalogue.
  void SetInitialReference();
  // Ends the level as completed: the first of MissionComplete and LevelFailed wins,
  // every later call of either does nothing.
  void MissionComplete();
  // Ends the level as failed, under the same once-only rule.
  void LevelFailed();

  // Scales the orbit camera's drag and stick speeds by the stored "Sensitivity":
  // 1 + the value clamped to 0..1, so a fresh install (0.0) plays at the authored
  // speeds and the slider's far end at twice them. Called on the first frame and
  // whenever the slider changes; the authored speeds are kept, so it never compounds.
  void ApplySensitivity();
  // The speed factor for a stored sensitivity value.
  [[nodiscard]] static float sensitivityFactor(float stored);

 protected:
  // Registers itself if nothing is registered (a second coordinator stays but is
  // not registered), finds the UI controller, then SetInitialReference().
  void onCreate() override;
  // The in-game music (when the audio controller exists) and the sensitivity.
  void onFirstFrame() override;

 private:
  // `_instance`.
  static inline engine::SingletonSlot<InGameController> slot_;

  // The camera the sensitivity was applied to, and its authored speeds.
  engine::Ref<ThirdPersonOrbitCamBasic> camera_;
  float baseDragSpeed_ = 0.0f;
  float baseHorizontalSpeed_ = 0.0f;
  float baseVerticalSpeed_ = 0.0f;
};

}  // namespace savanna

// The first level's teaching, on a fresh install: the controls one step at a
// time (move, look, sprint, attack), each step moving on when the player does
// it, with a SKIP button. Once finished or skipped the "tutorialDone" setting
// is set and it never shows again. It waits while the level's briefing is up.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"

namespace engine {
class Text;
class TouchField;
}  // namespace engine

namespace savanna {

class LevelBriefing;

class ControlsTutorial : public engine::Script {
 public:
  enum class Step { Move, Look, Sprint, Attack, Done };
  static constexpr std::string_view kDoneSetting = "tutorialDone";
  // Seconds of steering or sprinting that count as having done it, and how
  // long the closing "READY" stays.
  static constexpr double kHoldSeconds = 0.5, kReadySeconds = 1.5;

  engine::Ref<engine::Object> panel;
  engine::Ref<engine::Text> text;
  engine::Ref<engine::Text> progress;  // "1 / 4"
  engine::Ref<engine::TouchField> look;
  engine::Ref<LevelBriefing> briefing;

  [[nodiscard]] Step step() const { return step_; }
  [[nodiscard]] bool showing() const { return showing_; }
  // Ends the teaching now, for good.
  void Skip();

  // What the step asks, with the keys bound now (or the touch controls').
  [[nodiscard]] std::string instruction(Step step) const;

 protected:
  void onFirstFrame() override;
  void onFrame() override;

 private:
  void show(Step step);
  void finish();

  Step step_ = Step::Move;
  bool active_ = false, showing_ = false;
  double held_ = 0, readyAt_ = 0;
};

}  // namespace savanna

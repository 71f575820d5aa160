// The short briefing a level opens with: its objective and the kinds' icons,
// shown for a few seconds of real time or until the player's first input.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"

namespace savanna {

class LevelBriefing : public engine::Script {
 public:
  engine::Ref<engine::Object> panel;
  double seconds = 2.5;

  // Whether the briefing is still up.
  [[nodiscard]] bool showing() const { return showing_; }
  // Takes the briefing down now.
  void Close();

  // Whether the player pressed, touched, clicked or steered this frame.
  [[nodiscard]] static bool anyInput(engine::Engine& engine);

 protected:
  void onFirstFrame() override;
  void onFrame() override;

 private:
  double shownAt_ = 0;
  bool showing_ = false;
};

}  // namespace savanna

// What the daily-reward window asks of the game: a click sound for its
// buttons and a word when the window starts. The game's component derives
// from this class; the window finds it among the loaded objects, so the kit
// needs no game header.
#pragma once

#include "platform/core/Script.h"

namespace engine {

class DailyRewardsListener : public Script {
 public:
  // A button of the calendar window was pressed (its click sound).
  virtual void onDailyRewardsClick() = 0;
  // The calendar window has started (its first frame).
  virtual void onDailyRewardsWindowStarted() = 0;
};

}  // namespace engine

// What the ad placement manager needs of the main menu's controller once a
// free-cash video has paid: a coin label to refresh, the popup template for
// the follow-up offer, and its own object as the popup's parent. The main
// menu's controller derives from this class, so the ads subsystem finds it
// without depending on the menus.
#pragma once

#include <string>

#include "platform/core/Script.h"

namespace savanna {

class MainMenuHost : public engine::Script {
 public:
  // Shows the wallet's current balance in the main menu's coin label.
  virtual void updateTotalCoinsText() = 0;
  // Resource path of the popup template used for offers ("" when none is set).
  [[nodiscard]] virtual std::string popUpTemplate() const = 0;
};

}  // namespace savanna

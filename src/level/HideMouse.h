// Hides and confines the mouse cursor; Escape toggles it.
#pragma once

#include "platform/core/Script.h"

namespace savanna {

class HideMouse : public engine::Script {
 public:
  // True while the cursor is hidden (set on the first frame).
  bool MouseToggle = false;

 protected:
  void onFirstFrame() override;
  void onFrame() override;

 private:
  void hide();
};

}  // namespace savanna

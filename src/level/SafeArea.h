// Keeps its UI panel inside the screen's safe area (the part not covered by
// notches and rounded corners), re-anchoring it whenever the area changes.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"

namespace engine {
class RectLayout;
}  // namespace engine

namespace savanna {

class SafeArea : public engine::Script {
 public:
  // Its own UI rectangle, taken when created.
  engine::Ref<engine::RectLayout> Panel;
  // The safe area last applied, in pixels; all zero at first.
  engine::Rect LastSafeArea{};

 protected:
  void onCreate() override;
  void onFrame() override;

 private:
  void Refresh();
  void ApplySafeArea(engine::Rect r);
};

}  // namespace savanna

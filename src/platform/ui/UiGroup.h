// Settings over a whole UI subtree: whether its controls react, whether it
// takes part in hit testing, and a fade. Only active, enabled groups count.
#pragma once

#include "platform/core/Script.h"

namespace engine {

class Object;

class UiGroup : public Script {
 public:
  UiGroup() = default;
  ~UiGroup() override;

  // When false, buttons, sliders and scrollbars in the subtree do not react (default true).
  [[nodiscard]] bool interactable() const { return interactable_; }
  void setInteractable(bool on) { interactable_ = on; }
  // When false, hit testing skips the subtree, so taps reach what lies below (default true).
  [[nodiscard]] bool blocksInput() const { return blocksInput_; }
  void setBlocksInput(bool on) { blocksInput_ = on; }
  // Opacity over the subtree, clamped to 0..1 (default 1).
  [[nodiscard]] float alpha() const { return alpha_; }
  void setAlpha(float alpha);

  // No active, enabled, non-interactable group on `object` or its ancestors.
  [[nodiscard]] static bool allowsInteraction(const Object& object);
  // The product of the alphas of active, enabled groups on `object` and its ancestors.
  [[nodiscard]] static float alphaInHierarchy(const Object& object);

 private:
  bool interactable_ = true;
  bool blocksInput_ = true;
  float alpha_ = 1.0f;
};

}  // namespace engine

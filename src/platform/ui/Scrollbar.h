// A UI scrollbar: a position 0..1 and a handle size 0..1. Change handlers run
// only when the position actually changes.
#pragma once

#include "platform/ui/ValueControl.h"

namespace engine {

class Scrollbar : public ValueControl {
 public:
  Scrollbar() = default;
  ~Scrollbar() override;

  // Handle size as a part of the track, clamped to 0..1 (default 0.2).
  [[nodiscard]] float size() const { return size_; }
  void setSize(float s);

 protected:
  // Clamped to 0..1 (NaN to 0).
  [[nodiscard]] float constrain(float v) const override;

 private:
  float size_ = 0.2f;
};

}  // namespace engine

// A UI picture: a sprite tinted by a colour, drawn whole, nine-sliced, or
// partly filled (progress bars, cooldown rings). A tap target by default.
#pragma once

#include <string>
#include <utility>

#include "platform/ui/Graphic.h"

namespace engine {

// How the sprite fills the rectangle.
enum class ImageType { Simple, Filled, Sliced };
// Which way a Filled image fills as fillAmount grows.
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic {
 public:
  // White, Simple, fully filled horizontally, a raycast target.
  Image() : Graphic(Color::white(), true) {}
  ~Image() override;

  // Sprite resource id ("" draws a plain rectangle).
  [[nodiscard]] const std::string& spriteId() const { return spriteId_; }
  void setSpriteId(std::string id) { spriteId_ = std::move(id); }
  // How the sprite fills the rectangle (default Simple).
  [[nodiscard]] ImageType type() const { return type_; }
  void setType(ImageType t) { type_ = t; }
  // Filled part, clamped to 0..1 (default 1).
  [[nodiscard]] float fillAmount() const { return fillAmount_; }
  void setFillAmount(float amount);
  // Fill direction of a Filled image (default Horizontal).
  [[nodiscard]] FillMethod fillMethod() const { return fillMethod_; }
  void setFillMethod(FillMethod m) { fillMethod_ = m; }

 private:
  std::string spriteId_;
  ImageType type_ = ImageType::Simple;
  float fillAmount_ = 1.0f;
  FillMethod fillMethod_ = FillMethod::Horizontal;
};

}  // namespace engine

// A UI label: a string in a font, size, colour and alignment. Not a tap target
// unless asked.
#pragma once

#include <string>
#include <utility>

#include "platform/ui/Graphic.h"

namespace engine {

// Where text sits in its rectangle.
enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

class Text : public Graphic {
 public:
  // Black, upper-left, size 14, not a raycast target.
  Text() : Graphic(Color::black(), false) {}
  ~Text() override;

  // The string shown.
  [[nodiscard]] const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }
  // Font resource id ("" for the default font).
  [[nodiscard]] const std::string& fontId() const { return fontId_; }
  void setFontId(std::string id) { fontId_ = std::move(id); }
  // Size in canvas units; values below 1 become 1.
  [[nodiscard]] int fontSize() const { return fontSize_; }
  void setFontSize(int size) { fontSize_ = size < 1 ? 1 : size; }
  // Placement in the rectangle.
  [[nodiscard]] TextAlignment alignment() const { return alignment_; }
  void setAlignment(TextAlignment a) { alignment_ = a; }

 private:
  std::string text_;
  std::string fontId_;
  int fontSize_ = 14;
  TextAlignment alignment_ = TextAlignment::UpperLeft;
};

}  // namespace engine

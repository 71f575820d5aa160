// Small builders for the game's screens, on the 1280 × 720 reference canvas:
// a canvas, a rectangle placed by anchor, a panel, a label, a button with its
// caption, a fill bar. Every object gets the name it is given, so a path from
// the scene root finds it ("MainMenuCanvas/MainMenu/PlayButton").
//
// Colours follow the game's look: deep brown panels with a gold edge, warm
// orange buttons, green secondary buttons, white text.
#pragma once

#include <string>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace engine {
class Engine;
}

namespace savanna::scenes::ui {

inline constexpr engine::Vec2 kReference{1280.0f, 720.0f};

namespace color {
inline constexpr engine::Color kPanel{0x3B / 255.0f, 0x2A / 255.0f, 0x1A / 255.0f, 0.88f};
// A panel opened over a busy screen without a dimmer: nothing shows through it.
inline constexpr engine::Color kPanelSolid{0x3B / 255.0f, 0x2A / 255.0f, 0x1A / 255.0f, 1.0f};
inline constexpr engine::Color kEdge{0xE0 / 255.0f, 0xB0 / 255.0f, 0x4A / 255.0f, 1.0f};
inline constexpr engine::Color kButton{0xE8 / 255.0f, 0x89 / 255.0f, 0x2B / 255.0f, 1.0f};
inline constexpr engine::Color kSecondary{0x5E / 255.0f, 0x7F / 255.0f, 0x3A / 255.0f, 1.0f};
inline constexpr engine::Color kDim{0.0f, 0.0f, 0.0f, 0.45f};
inline constexpr engine::Color kHealth{0xC8 / 255.0f, 0x39 / 255.0f, 0x2B / 255.0f, 1.0f};
inline constexpr engine::Color kDark{0.08f, 0.06f, 0.04f, 0.85f};
inline constexpr engine::Color kText{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr engine::Color kGold{0xE0 / 255.0f, 0xB0 / 255.0f, 0x4A / 255.0f, 1.0f};
}  // namespace color

inline constexpr const char* kBoldFont = "DejaVuSans-Bold";
inline constexpr const char* kFont = "DejaVuSans";

// Where a rectangle sits: an anchor point in its parent (0..1 each way), the
// offset of its pivot from there, its size, and the pivot (0..1 of its size).
struct Place {
  engine::Vec2 anchor{0.5f, 0.5f};
  engine::Vec2 offset;
  engine::Vec2 size{100.0f, 100.0f};
  engine::Vec2 pivot{0.5f, 0.5f};

  // Centred on the anchor.
  static Place at(engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size) {
    return {anchor, offset, size, anchor};
  }
  static Place center(float x, float y, float w, float h) {
    return {{0.5f, 0.5f}, {x, y}, {w, h}, {0.5f, 0.5f}};
  }
  // Corner-anchored, the rectangle's same corner at the offset (insets from that corner).
  static Place topLeft(float x, float y, float w, float h) {
    return {{0.0f, 1.0f}, {x, -y}, {w, h}, {0.0f, 1.0f}};
  }
  static Place topRight(float x, float y, float w, float h) {
    return {{1.0f, 1.0f}, {-x, -y}, {w, h}, {1.0f, 1.0f}};
  }
  static Place topCenter(float y, float w, float h) {
    return {{0.5f, 1.0f}, {0.0f, -y}, {w, h}, {0.5f, 1.0f}};
  }
  static Place bottomLeft(float x, float y, float w, float h) {
    return {{0.0f, 0.0f}, {x, y}, {w, h}, {0.0f, 0.0f}};
  }
  static Place bottomRight(float x, float y, float w, float h) {
    return {{1.0f, 0.0f}, {-x, y}, {w, h}, {1.0f, 0.0f}};
  }
  static Place bottomCenter(float y, float w, float h) {
    return {{0.5f, 0.0f}, {0.0f, y}, {w, h}, {0.5f, 0.0f}};
  }
};

// A root canvas on the reference size, drawn above canvases of lower order.
engine::Object* canvas(engine::Engine& e, const std::string& name, int sortOrder,
                       engine::Object* parent = nullptr, bool active = true);
// An empty rectangle (a group).
engine::Object* rect(engine::Object* parent, const std::string& name, const Place& place,
                     bool active = true);
// An empty rectangle that fills its parent.
engine::Object* layer(engine::Object* parent, const std::string& name, bool active = true);
// A full-parent picture: a backdrop or the dimmer behind a popup.
engine::Image* backdrop(engine::Object* parent, const std::string& name, engine::Color color);
// A panel: brown, with a gold edge (drawn by its sprite; it adds no children).
engine::Image* panel(engine::Object* parent, const std::string& name, const Place& place,
                     engine::Color color = color::kPanel, bool active = true);
// A dialog: a panel drawn over a dimmed screen (the dimmer needs no object of its own).
engine::Image* dialogPanel(engine::Object* parent, const std::string& name, const Place& place,
                           bool active = true);
// A picture (an icon).
engine::Image* image(engine::Object* parent, const std::string& name, const Place& place,
                     const std::string& sprite, engine::Color color = color::kText);
// A label.
engine::Text* label(engine::Object* parent, const std::string& name, const std::string& text,
                    const Place& place, int fontSize = 24, bool bold = false,
                    engine::TextAlignment align = engine::TextAlignment::MiddleCenter);
// A button: a coloured picture with a caption (a child "Label"). Wire its
// operation with the script's own connect function.
engine::Button* button(engine::Object* parent, const std::string& name, const std::string& caption,
                       const Place& place, engine::Color color = color::kButton, int fontSize = 30);
// Draws a button made by button() as a circle in its square (the level's controls).
void makeRound(engine::Button* button);
// The caption of a button made by button().
engine::Text* caption(engine::Button* button);
// A bar: a dark track with a filled child "Fill", returned; `fill` 0..1.
engine::Image* bar(engine::Object* parent, const std::string& name, const Place& place,
                   engine::Color color, float fill = 1.0f,
                   engine::FillMethod method = engine::FillMethod::Horizontal);

}  // namespace savanna::scenes::ui

// Draws the engine's retained UI tree (every root canvas by sort order, each
// object's images, texts, buttons, sliders and scroll bars in its rect) and
// the kits' overlays (on-screen sticks and buttons) with Dear ImGui draw
// lists, scaled from canvas units to the window's pixels. Text uses DejaVu
// Sans baked at a ladder of sizes, so it stays sharp at every size asked for.
#pragma once

#include <string>
#include <vector>

struct ImFont;
struct ImDrawList;
struct ImGuiContext;

namespace engine {
class Canvas;
class Engine;
class Object;
class StickWidget;
}  // namespace engine

namespace savanna::desktop {

class UiRenderer {
 public:
  UiRenderer() = default;
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Makes the ImGui context, bakes the fonts (a missing font file falls back
  // to the built-in one with a warning) and starts its OpenGL backend.
  bool init(float pixelScale, std::string& error);
  // Draws one empty frame so the backend's shaders and textures are made now.
  void warmUp(int width, int height);
  // Draws the UI over the current framebuffer (`width` × `height` pixels).
  // `pointer` is the mouse in window pixels (origin top-left), `pressed` its button.
  void draw(engine::Engine& engine, int width, int height, float pointerX, float pointerY,
            bool pressed, const std::string& overlay);
  // Triangles and draw calls of the last frame.
  [[nodiscard]] double lastTriangles() const { return lastTriangles_; }
  [[nodiscard]] double lastDraws() const { return lastDraws_; }

 private:
  struct FontSize {
    float size;
    ImFont* regular;
    ImFont* bold;
  };
  void drawTree(engine::Engine& e, engine::Canvas& canvas, engine::Object& o, int height,
                ImDrawList* dl);
  [[nodiscard]] ImFont* font(float pixels, bool bold) const;

  ImGuiContext* context_ = nullptr;
  std::vector<FontSize> fonts_;
  bool backend_ = false;
  float pointerX_ = -1, pointerY_ = -1;
  bool pressed_ = false;
  double lastTriangles_ = 0, lastDraws_ = 0;
  // The sticks drawn this frame with their picture.
  std::vector<const engine::StickWidget*> sticksDrawn_;
};

// The DejaVu Sans file (regular or bold) found on this system, or "".
[[nodiscard]] std::string findUiFont(bool bold);

}  // namespace savanna::desktop

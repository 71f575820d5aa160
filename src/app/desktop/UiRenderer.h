// Draws the engine's retained UI tree (every root canvas by sort order, each
// object's images, texts, buttons, sliders and scroll bars in its rect) and
// the kits' overlays (on-screen sticks and buttons) with Dear ImGui draw
// lists, scaled from canvas units to the window's pixels, and puts the lists
// on screen itself. Text uses DejaVu
// Sans baked at a ladder of sizes, so it stays sharp at every size asked for.
#pragma once

#include <epoxy/gl.h>
#include <imgui.h>

#include <cstdint>
#include <string>
#include <vector>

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
  // Lays out this frame's UI for a `width` × `height` pixel screen; `pointer`
  // is the mouse in window pixels (origin top-left), `pressed` its button.
  void build(engine::Engine& engine, int width, int height, float pointerX, float pointerY,
             bool pressed, const std::string& overlay);
  // Whether what was built hides the whole screen behind an opaque backdrop.
  [[nodiscard]] bool coversScreen() const { return coversScreen_; }
  // Draws what was built over the current framebuffer.
  void present(int width, int height);
  // Writes the nearest depth where what was built is opaque, so the world
  // drawn next is not shaded where the UI will hide it.
  void drawOccluders(int width, int height);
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
  bool initGl(std::string& error);
  // The draw data split into runs by program and blending, sent to GL once
  // per frame (as it is built) for the occluders and the UI itself.
  struct Run;
  void prepare(ImDrawData* data);
  static bool scissorTo(const Run& r, int width, int height);
  void render(int width, int height);

  ImGuiContext* context_ = nullptr;
  std::vector<FontSize> fonts_;
  bool backend_ = false;
  float pointerX_ = -1, pointerY_ = -1;
  bool pressed_ = false;
  bool coversScreen_ = false;
  bool occluded_ = false;  // occluders drawn for this frame's runs
  double lastTriangles_ = 0, lastDraws_ = 0;
  // The sticks drawn this frame with their picture.
  std::vector<const engine::StickWidget*> sticksDrawn_;
  struct Program {
    GLuint id = 0;
    GLint scale = -1, depth = -1;  // its uniforms' locations
  };
  Program solid_, textured_;
  GLuint atlas_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
  ImVec2 white_;
  // Runs of triangles in the lists' order, each of one kind: opaque solid,
  // blended solid, or sampling the atlas (text and textured lines).
  enum class RunKind { Opaque, Blended, Textured };
  struct Run {
    RunKind kind;
    ImVec4 clip;
    size_t first, count;  // into indices_
    float depth = 0;      // in clip space, nearer for later runs
  };
  std::vector<ImDrawVert> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<Run> runs_;
};

// The DejaVu Sans file (regular or bold) found on this system, or "".
[[nodiscard]] std::string findUiFont(bool bold);

}  // namespace savanna::desktop

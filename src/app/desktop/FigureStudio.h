// Creatures drawn alone, offscreen: the gallery's contact sheet and the
// tests' side-view silhouettes. Opens its own hidden window and GL context.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scenes/Content.h"

struct SDL_Window;

namespace savanna::desktop {

class CreatureRenderer;

class FigureStudio {
 public:
  FigureStudio();
  ~FigureStudio();
  FigureStudio(const FigureStudio&) = delete;
  FigureStudio& operator=(const FigureStudio&) = delete;

  // A `width` × `height` drawing surface; false with `error`.
  bool open(int width, int height, std::string& error);

  struct Shot {
    std::string model;
    content::Look look;
    float speed = 0;            // walking pace, metres per second
    float time = 0;             // seconds into the walk
    float viewYaw = 90;         // degrees around the figure; 90 sees its right side
    float viewPitch = 12;       // degrees above the horizon
    bool orthographic = false;  // a flat side view fitted to the figure, from 25 m
    bool dead = false;          // fallen, `time` seconds after its death
    enum class Act { None, Graze, Alert, Attack, Flinch } act = Act::None;
    int attack = 0;  // which attack, with Act::Attack (`time` seconds into it)
    // Where in its leg cycle (0..1) a moving figure is shown; below 0, where
    // two seconds of walking left it.
    float cycle = -1;
  };
  // Clears the cell at (x, y) of `w` × `h` pixels (y from the top) and draws
  // the shot into it, the figure filling it.
  void draw(const Shot& shot, int x, int y, int w, int h);
  // Draws `frames` frames of `count` figures of the content's kinds walking and
  // running across the view of the whole surface, each posed every frame;
  // returns the milliseconds of a frame (wall clock, GL finished).
  double timeCrowd(const std::vector<std::pair<std::string, content::Look>>& kinds, int count,
                   int frames);
  // The surface as RGBA, top row first.
  [[nodiscard]] std::vector<uint8_t> pixels() const;
  [[nodiscard]] CreatureRenderer& creatures() { return *creatures_; }
  // The colour cells are cleared to.
  static constexpr uint8_t kBackground[3] = {214, 222, 230};

 private:
  SDL_Window* window_ = nullptr;
  void* gl_ = nullptr;
  unsigned fbo_ = 0, colour_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
  std::unique_ptr<CreatureRenderer> creatures_;
};

// The kinds of the content in `contentDir` (creatures, then the player
// characters), each with its look.
[[nodiscard]] std::vector<std::pair<std::string, content::Look>> galleryKinds(
    const std::string& contentDir, std::string& error);

// What a contact sheet shows of each kind: walking and running close up with
// its small side silhouette; grazing, alert, in each attack, flinching and
// fallen; or six moments of one walking and one running stride.
enum class Sheet { Gaits, Poses, Strides };

// Every creature kind and player character of the content in `contentDir`
// into one contact sheet at `out` (PNG). The kinds' order, left to right and
// top to bottom, goes to `order`. With `only`, just the kinds it names.
bool renderGallery(const std::string& contentDir, const std::string& out,
                   std::vector<std::string>& order, std::string& error,
                   const std::vector<std::string>& only = {}, Sheet sheet = Sheet::Gaits);

}  // namespace savanna::desktop

/*
 * Renders creatures into an offscreen framebuffer and turns the result into PNG contact sheets or
 * a frame time. Opening a studio makes a hidden window, a GL context and a target the size of the
 * whole sheet; nothing can be drawn before that succeeds. Each shot then settles an animation,
 * poses the model, fits a camera to the posed bounds and fills one cell of the target. The gallery
 * loads the kinds, draws them cell after cell into one studio and reads the pixels back once at
 * the end.
 */
#include "app/desktop/FigureStudio.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/desktop/CreatureRenderer.h"
#include "app/desktop/Gl.h"
#include "app/desktop/Png.h"
#include "scenes/ContentLoader.h"

namespace savanna::desktop {

using engine::Quat;
using engine::Vec3;

FigureStudio::FigureStudio() = default;

// The creature renderer is reset by hand because members are destroyed only after this body, when
// the context would already be gone. The framebuffer objects also go before the context, and the
// context before its window.
FigureStudio::~FigureStudio() {
  if (gl_) {
    creatures_.reset();
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &colour_);
    glDeleteRenderbuffers(1, &depth_);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(gl_));
  }
  if (window_) SDL_DestroyWindow(window_);
  if (window_ || gl_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// On failure the window, context and GL objects made so far stay in the members for the destructor
// to release. The renderer is made last because its init needs a current context.
bool FigureStudio::open(int width, int height, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no video: ") + SDL_GetError();
    return false;
  }
  // These attributes shape the window and context SDL creates next, so they have to be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  window_ = SDL_CreateWindow("figures", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window_) {
    error = std::string("no window: ") + SDL_GetError();
    return false;
  }
  gl_ = SDL_GL_CreateContext(window_);
  if (!gl_) {
    error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
    return false;
  }
  width_ = width;
  height_ = height;
  // An offscreen target of the full size, whatever the window.
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glGenRenderbuffers(1, &colour_);
  glBindRenderbuffer(GL_RENDERBUFFER, colour_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error = "offscreen framebuffer incomplete";
    return false;
  }
  creatures_ = std::make_unique<CreatureRenderer>();
  return creatures_->init(error);
}

// The bounds are measured from the same animation, drive and time that addFigure receives. Keep
// the two alike, or the camera is fitted to another pose than the one shown.
void FigureStudio::draw(const Shot& shot, int x, int y, int w, int h) {
  CreatureRenderer& cr = *creatures_;
  cr.clear();
  auto& model = cr.model(shot.model, shot.look);
  look::Drive drive;
  drive.speed = shot.dead ? 0 : shot.speed;
  if (shot.dead) drive.sinceDeath = shot.time;
  using Act = Shot::Act;
  drive.grazing = shot.act == Act::Graze;
  drive.alert = shot.act == Act::Alert;
  drive.combat = shot.act == Act::Attack;
  drive.aiming = shot.act == Act::Attack && model.spec.has(content::kRifle);
  if (shot.act == Act::Alert || drive.aiming) {
    drive.hasLook = true;
    drive.lookAt = {-3, 1, 6};
  }
  look::Animation anim;
  const int steps = 60;
  // The blends settle over two seconds; the moment of the act is `time`.
  for (int i = 0; i < steps; ++i)
    look::advance(anim, model.spec, model.skeleton, drive, 2.0f / steps);
  // Replaces only the phase and keeps the settled blends. The floor wraps the value, so 1.25 shows
  // the same moment as 0.25.
  if (shot.cycle >= 0) anim.phase = shot.cycle - std::floor(shot.cycle);
  // The moments of the attack and of the hit are set after the loop, so the two settling seconds
  // run without either having begun.
  if (shot.act == Act::Attack) {
    drive.sinceAttack = shot.time;
    drive.attack = shot.attack;
  }
  if (shot.act == Act::Flinch) drive.sinceHit = shot.time;
  look::Pose pose =
      look::poseCreature(model.spec, model.skeleton, anim, drive, shot.time, &model.mesh);
  // Fit the view to the posed figure.
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  // The inverted start values let the first vertex set both ends. Skinned positions are needed
  // because a fallen figure fills a different space from its unposed mesh.
  for (const auto& v : model.mesh.vertices) {
    Vec3 p = look::skinnedPosition(v, model.skeleton, pose);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  cr.addFigure(shot.model, shot.look, {0, 0, 0}, 0, anim, drive, shot.time);
  const Vec3 centre = (lo + hi) * 0.5f;
  const float radius = std::max(0.3f, (hi - lo).length() * 0.5f);
  const float aspect = static_cast<float>(w) / static_cast<float>(std::max(1, h));
  // Pitch is applied before yaw. The added 180 puts the camera on the figure's forward side: with
  // yaw and pitch 0 it looks back along the forward axis.
  const Quat rot = Quat::angleAxis(shot.viewYaw + 180, Vec3::up()) *
                   Quat::angleAxis(shot.viewPitch, Vec3::right());
  const Vec3 fwd = rot * Vec3::forward(), right = rot * Vec3::right(), up = rot * Vec3::up();
  // Half extents of the figure across the view and along it.
  float sx = 0, sy = 0, sz = 0;
  // Projects the box's eight corners onto the camera's axes, since the box lies along the world's
  // axes and is usually seen turned.
  for (float cx : {lo.x, hi.x})
    for (float cy : {lo.y, hi.y})
      for (float cz : {lo.z, hi.z}) {
        Vec3 d = Vec3{cx, cy, cz} - centre;
        sx = std::max(sx, std::fabs(engine::dot(d, right)));
        sy = std::max(sy, std::fabs(engine::dot(d, up)));
        sz = std::max(sz, std::fabs(engine::dot(d, fwd)));
      }
  Mat4 proj;
  Vec3 eye;
  if (shot.orthographic) {
    // From 25 m, so the figure is drawn in the detail it has there.
    const float away = std::max(radius * 4, 25.0f);
    eye = centre - fwd * away;
    // The tighter of height and width decides, plus 5 percent. In a square cell, sx 1.5 and sy 1
    // give 1.575 for both half extents.
    float hy = std::max(sy, sx / aspect) * 1.05f, hx = hy * aspect;
    const float n = 0.1f, f = away + radius * 4;
    proj.m = {1 / hx, 0, 0, 0, 0, 1 / hy, 0, 0, 0, 0, -2 / (f - n), 0, 0, 0, -(f + n) / (f - n), 1};
  } else {
    const float fov = 30;
    const float t = std::tan(fov * 0.5f * engine::kPi / 180);
    // Half the field of view has a tangent of about 0.268, so a figure limited by its height with
    // sy 1 needs 3.73; the factor closes that to 3.43. Adding sz measures from the near side of
    // the box instead of its centre.
    const float dist = std::max(sy / t, sx / (t * aspect)) * 0.92f + sz;
    eye = centre - fwd * dist;
    proj = Mat4::perspective(fov, aspect, 0.05f, dist * 3);
  }
  const Mat4 view = Mat4::view(eye, right, up, fwd);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  // Cells count from the top, GL from the bottom: on a sheet 660 high, a cell at y 0 with h 220
  // starts at GL row 440.
  const int glY = height_ - y - h;
  glViewport(x, glY, w, h);
  // glClear ignores the viewport, so without the scissor each shot would wipe the cells drawn
  // before it.
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, glY, w, h);
  glClearColor(kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  LightParams light;
  light.eye = eye;
  light.sunDir = Vec3{-0.45f, 0.62f, 0.35f}.normalized();
  light.fogStart = 1e4f;
  light.fogEnd = 2e4f;
  cr.draw(proj * view, light);
  glFinish();
}

// `kinds` must not be empty when `count` is positive, as figures choose theirs by remainder.
// Walkers point at looks inside `kinds`, which outlives the call. Animation advances a fixed
// sixtieth of a second per frame, so the poses do not depend on the speed being measured.
double FigureStudio::timeCrowd(const std::vector<std::pair<std::string, content::Look>>& kinds,
                               int count, int frames) {
  CreatureRenderer& cr = *creatures_;
  struct Walker {
    std::string model;
    const content::Look* look;
    Vec3 at;
    float yaw;
    look::Animation anim;
    look::Drive drive;
  };
  std::vector<Walker> crowd;
  for (int i = 0; i < count; ++i) {
    const auto& [name, look] = kinds[static_cast<size_t>(i) % kinds.size()];
    // The model's name ends at the first space, or is the whole string if there is none. Figure 23
    // stands at x -7, z 20, turned 131 degrees, and gets speed 5.4.
    Walker w{name.substr(0, name.find(' ')),
             &look,
             {static_cast<float>(i % 10) * 5 - 22, 0, 8 + static_cast<float>(i / 10) * 6},
             static_cast<float>(i * 37 % 360),
             {},
             {}};
    w.drive.speed = static_cast<float>(i % 4) * 1.8f;
    w.drive.seed = i;
    crowd.push_back(std::move(w));
  }
  const Vec3 eye{0, 6, -6};
  const Vec3 fwd = Vec3{0, -0.35f, 1}.normalized(), right{1, 0, 0};
  const Vec3 up = engine::cross(fwd, right);
  const Mat4 viewProj =
      Mat4::perspective(60, static_cast<float>(width_) / static_cast<float>(height_), 0.2f, 400) *
      Mat4::view(eye, right, up, fwd);
  LightParams light;
  light.eye = eye;
  light.sunDir = Vec3{-0.45f, 0.62f, 0.35f}.normalized();
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, width_, height_);
  glEnable(GL_DEPTH_TEST);
  auto frame = [&](int f) {
    cr.clear();
    for (Walker& w : crowd) {
      look::advance(w.anim, cr.model(w.model, *w.look).spec, cr.model(w.model, *w.look).skeleton,
                    w.drive, 1.0f / 60);
      cr.addFigure(w.model, *w.look, w.at, w.yaw, w.anim, w.drive, static_cast<float>(f) / 60);
    }
    glClearColor(0.8f, 0.75f, 0.6f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    cr.draw(viewProj, light);
    // Waits for GL to finish, so that the clock covers the drawing and not just the queuing of
    // commands.
    glFinish();
  };
  frame(0);  // compiles the shaders' variants
  const auto t0 = std::chrono::steady_clock::now();
  for (int f = 1; f <= frames; ++f) frame(f);
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(t1 - t0).count() / std::max(1, frames);
}

std::vector<uint8_t> FigureStudio::pixels() const {
  std::vector<uint8_t> rgba(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL's rows run bottom up.
  const size_t row = static_cast<size_t>(width_) * 4;
  // Swaps each upper row with its mirror: of five rows, 0 trades with 4 and 1 with 3, while the
  // middle one stays.
  for (int r = 0; r < height_ / 2; ++r)
    std::swap_ranges(rgba.begin() + static_cast<long>(r * row),
                     rgba.begin() + static_cast<long>((r + 1) * row),
                     rgba.begin() + static_cast<long>((height_ - 1 - r) * row));
  return rgba;
}

// Callers take an empty list as failure. The suffix on player characters follows a space, so
// cutting a name at its first space gives back the avatar.
std::vector<std::pair<std::string, content::Look>> galleryKinds(const std::string& contentDir,
                                                                std::string& error) {
  std::vector<std::pair<std::string, content::Look>> kinds;
  auto content = content::loadContent(contentDir, error);
  if (!content) return kinds;
  for (const auto& c : content->creatures)
    kinds.emplace_back(std::string(content::kindName(c.kind)), c.look);
  for (const auto& g : content->characters.guns) kinds.emplace_back(g.avatar + " (player)", g.look);
  return kinds;
}

bool renderGallery(const std::string& contentDir, const std::string& out,
                   std::vector<std::string>& order, std::string& error,
                   const std::vector<std::string>& only, Sheet sheet) {
  auto kinds = galleryKinds(contentDir, error);
  if (kinds.empty()) return false;
  if (!only.empty())
    std::erase_if(kinds, [&](const auto& k) {
      // Only the part before the first space is compared, so an avatar's plain name also selects
      // its player entry.
      return std::find(only.begin(), only.end(), k.first.substr(0, k.first.find(' '))) ==
             only.end();
    });
  // A row of `n` cells of `w` × `h` for each kind, the shot `shotAt` gives for
  // each cell.
  auto rowPerKind = [&](int w, int h, int n, auto shotAt) {
    FigureStudio studio;
    if (!studio.open(w * n, h * static_cast<int>(kinds.size()), error)) return false;
    for (size_t i = 0; i < kinds.size(); ++i) {
      const auto& [name, look] = kinds[i];
      order.push_back(name);
      // One shot serves the whole row, and what shotAt leaves alone carries over from the cell
      // before. It must set each field that differs between cells.
      FigureStudio::Shot shot{name.substr(0, name.find(' ')), look};
      for (int k = 0; k < n; ++k) {
        shotAt(shot, k);
        studio.draw(shot, k * w, static_cast<int>(i) * h, w, h);
      }
    }
    return writePng(out, w * n, h * static_cast<int>(kinds.size()), studio.pixels(), error);
  };
  if (sheet == Sheet::Strides)  // six moments a sixth of a cycle apart: a walk, then a run
    return rowPerKind(170, 130, 12, [](FigureStudio::Shot& shot, int k) {
      shot.speed = k >= 6 ? (shot.look.upright ? 3.5f : 5.0f) : 1.2f;
      shot.cycle = static_cast<float>(k % 6) / 6.0f;
      shot.viewPitch = 6;
    });
  if (sheet == Sheet::Poses) {
    using Act = FigureStudio::Shot::Act;
    struct Pose {
      Act act;
      int attack;
      float time;
      bool dead;
    };
    // `time` counts from the attack, the hit or the death, depending on the entry. The last two
    // cells thus show the same death after 0.4 and after 3 seconds.
    static constexpr Pose kRow[] = {{Act::Graze, 0, 0, false},     {Act::Alert, 0, 0, false},
                                    {Act::Attack, 0, 0.3f, false}, {Act::Attack, 1, 0.3f, false},
                                    {Act::Attack, 0, 0.5f, false}, {Act::Flinch, 0, 0.15f, false},
                                    {Act::None, 0, 0.4f, true},    {Act::None, 0, 3, true}};
    return rowPerKind(220, 170, static_cast<int>(std::size(kRow)),
                      [](FigureStudio::Shot& shot, int k) {
                        shot.time = kRow[k].time;
                        shot.viewYaw = 110;
                        shot.viewPitch = 10;
                        shot.dead = kRow[k].dead;
                        shot.act = kRow[k].act;
                        shot.attack = kRow[k].attack;
                      });
  }
  // Each kind in three cells: close up walking, trotting or running, and its
  // side silhouette as small as it shows 25 metres away.
  const int cellW = 300, cellH = 220, far = 90;
  const int columns = static_cast<int>(std::min<size_t>(3, std::max<size_t>(1, kinds.size())));
  const int rowH = cellH, colW = cellW * 2 + far;
  // Rounds up: seven kinds in three columns take (7 + 2) / 3 = 3 rows.
  const int rows = static_cast<int>((kinds.size() + columns - 1) / columns);
  FigureStudio studio;
  if (!studio.open(colW * columns, rowH * rows, error)) return false;
  // New renderbuffer storage has undefined contents, and the cells leave gaps above and below the
  // small silhouettes and in unused places of the last row, so the whole sheet is filled first.
  glClearColor(0.55f, 0.5f, 0.42f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  for (size_t i = 0; i < kinds.size(); ++i) {
    const auto& [name, look] = kinds[i];
    std::string model = name.substr(0, name.find(' '));
    auto& built = studio.creatures().model(model, look);
    order.push_back(name + " " + std::to_string(built.mesh.triangles()) + "/" +
                    std::to_string(built.lods[0].triangles()) + "/" +
                    std::to_string(built.lods[1].triangles()) + " triangles");
    const int x = static_cast<int>(i % columns) * colW, y = static_cast<int>(i / columns) * rowH;
    // Filled by position, so these values depend on the order of Shot's fields: speed, time, yaw,
    // pitch, orthographic, dead.
    FigureStudio::Shot walk{model, look, 1.2f, 1.3f, 120, 14, false, false};
    studio.draw(walk, x, y, cellW, cellH);
    FigureStudio::Shot run{model, look, look.upright ? 3.5f : 5.0f, 2.1f, 70, 8, false, false};
    studio.draw(run, x + cellW, y, cellW, cellH);
    FigureStudio::Shot side{model, look, 1.2f, 0.7f, 90, 0, true, false};
    studio.draw(side, x + cellW * 2, y + (cellH - far) / 2, far, far);
  }
  std::vector<uint8_t> rgba = studio.pixels();
  return writePng(out, colW * columns, rowH * rows, rgba, error);
}

}  // namespace savanna::desktop

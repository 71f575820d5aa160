/*
 * Draws the game's interface, and a text overlay, through ImGui's background draw list and its own
 * GL code. build walks the scene's canvases and control kits, adds shapes in back-to-front order,
 * and prepare sorts the resulting triangles into runs, each with a kind, a clip and a depth, and
 * uploads them. A frame may then call drawOccluders before the world is drawn, to mark the opaque
 * runs in the depth buffer, and present afterwards to draw the runs in colour. init must succeed
 * before any of this, and the GL context must be current throughout. Scene coordinates have y up
 * while ImGui's have y down, hence the many flips against the height.
 */
#include "app/desktop/UiRenderer.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "app/desktop/Gl.h"
#include "app/desktop/Looks.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/kits/Minimap.h"
#include "platform/kits/OffScreenIndicator.h"
#include "platform/kits/TouchJoystickKit.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiGroup.h"

namespace savanna::desktop {

namespace {

// The UI's depths (in clip space) span [-1, -1 + this): a quarter of the depth
// range, the world drawn behind in the rest.
constexpr float kUiDepthSpan = 0.5f;

// The draw lists' vertices in pixels, their colours as bytes; the font atlas
// is coverage only. Solid shapes use a program that never samples it, and
// opaque ones are drawn without blending: the software rasteriser pays for
// every texel fetched and every pixel read back.
constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScale;
uniform float uDepth;  // the run's place in the drawing order, nearer for later runs
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos * uScale + vec2(-1.0, 1.0), uDepth, 1.0);
}
)";
constexpr const char* kUiSolidFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";
constexpr const char* kUiTexturedFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r); }
)";

// Clamping keeps a brightened channel from spilling into its neighbour's byte. Adding 0.5 rounds:
// 0.43 becomes 110.
ImU32 toU32(engine::Color c, float alphaScale = 1.0f) {
  auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a * alphaScale));
}

// Alpha is kept. A factor above 1 may push channels past 1, which toU32 clamps.
engine::Color shade(engine::Color c, float f) {
  return {c.r * f, c.g * f, c.b * f, c.a};
}

// Moves each channel halfway to the colour's luminance and cuts alpha by a quarter: pure red, of
// luminance 0.3, becomes 0.65, 0.15, 0.15.
engine::Color greyed(engine::Color c) {
  float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  return {(c.r + l) * 0.5f, (c.g + l) * 0.5f, (c.b + l) * 0.5f, c.a * 0.75f};
}

// A pie of `amount` (0..1) clockwise from the top, for radial fills.
void radialFill(ImDrawList* dl, ImVec2 min, ImVec2 max, float amount, ImU32 col) {
  ImVec2 c{(min.x + max.x) / 2, (min.y + max.y) / 2};
  // Three quarters of the longer side reaches past the rectangle's corners (a square's half
  // diagonal is 0.71 of its side), and the clip rectangle trims the excess, so a full pie fills
  // the whole rectangle.
  float r = std::max(max.x - min.x, max.y - min.y) * 0.75f;
  int segs = std::max(3, static_cast<int>(48 * amount));
  dl->PushClipRect(min, max, true);
  // The centre goes first because the fill fans out from the path's first point, which keeps pies
  // of more than half a turn right.
  dl->PathLineTo(c);
  for (int i = 0; i <= segs; ++i) {
    // Starts at twelve o'clock; with y down, growing angles turn clockwise. An amount of 0.25 ends
    // at three o'clock.
    float a = -engine::kPi / 2 +
              2 * engine::kPi * amount * static_cast<float>(i) / static_cast<float>(segs);
    dl->PathLineTo({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  dl->PathFillConvex(col);
  dl->PopClipRect();
}

// A kind's icon, a coin or a padlock, drawn in the icon's square.
void drawIcon(ImDrawList* dl, ImVec2 min, ImVec2 max, const std::string& name, float fade) {
  ImVec2 centre{(min.x + max.x) / 2, (min.y + max.y) / 2};
  float r = std::min(max.x - min.x, max.y - min.y) / 2;
  // Takes the colour by value, so the fade applies to a copy.
  auto col = [fade](engine::Color c) {
    c.a *= fade;
    return toU32(c);
  };
  if (name == "coin") {
    dl->AddCircleFilled(centre, r, col(hexColor(0x9C6F1E)), 28);
    dl->AddCircleFilled(centre, r * 0.8f, col(hexColor(0xE0B04A)), 28);
    dl->AddCircleFilled(centre, r * 0.45f, col(hexColor(0xF2CF72)), 20);
    return;
  }
  if (name == "lock") {
    const float t = std::max(2.0f, r * 0.16f);
    ImU32 metal = col(hexColor(0xEDE3CF));
    // With y down, the half turn from pi to two pi is the upper one: the shackle's arch. The two
    // lines below carry its ends down into the body.
    dl->PathArcTo({centre.x, centre.y - r * 0.12f}, r * 0.42f, engine::kPi, 2 * engine::kPi, 16);
    dl->PathStroke(metal, 0, t);
    dl->AddLine({centre.x - r * 0.42f, centre.y - r * 0.12f},
                {centre.x - r * 0.42f, centre.y + r * 0.05f}, metal, t);
    dl->AddLine({centre.x + r * 0.42f, centre.y - r * 0.12f},
                {centre.x + r * 0.42f, centre.y + r * 0.05f}, metal, t);
    dl->AddRectFilled({centre.x - r * 0.68f, centre.y}, {centre.x + r * 0.68f, centre.y + r * 0.9f},
                      metal, r * 0.15f);
    dl->AddCircleFilled({centre.x, centre.y + r * 0.38f}, r * 0.13f, col(hexColor(0x3B2A1A)), 12);
    return;
  }
  if (name == "none" || name.empty()) return;
  // A kind's icon: a disc in the animal's coat with its accent round it.
  const CreatureLook* kind = lookForText(name);
  // A name with no creature look still gets a disc, in neutral colours, rather than nothing.
  engine::Color coat = kind ? kind->body : engine::Color{0.85f, 0.8f, 0.7f, 1};
  engine::Color ring = kind ? kind->accent : engine::Color{0.3f, 0.25f, 0.2f, 1};
  dl->AddCircleFilled(centre, r, col(ring));
  dl->AddCircleFilled(centre, r * 0.78f, col(coat));
}

// An on-screen stick: its ring and its knob (`height` flips the kit's y-up pixels).
void drawStick(ImDrawList* dl, const engine::StickWidget& s, int height, float fade) {
  ImVec2 c{s.centre().x, static_cast<float>(height) - s.centre().y};
  dl->AddCircleFilled(c, s.radius(), toU32({59 / 255.0f, 42 / 255.0f, 26 / 255.0f, 0.43f * fade}),
                      40);
  dl->AddCircle(c, s.radius(), toU32({224 / 255.0f, 176 / 255.0f, 74 / 255.0f, 0.7f * fade}), 40,
                3.0f);
  engine::Vec2 k = s.knobOffset();
  // The knob's offset is y up like the centre, so its y is subtracted.
  dl->AddCircleFilled({c.x + k.x, c.y - k.y}, s.radius() * 0.42f,
                      toU32({232 / 255.0f, 137 / 255.0f, 43 / 255.0f, 0.86f * fade}));
}

// The minimap: a round top-down view in its frame, turning with the player
// (forward is up), the player as an arrow, animals as dots in their kind's colour.
void drawMinimap(ImDrawList* dl, const engine::Minimap& map, ImVec2 min, ImVec2 max, float fade) {
  const engine::MinimapView& v = map.view();
  if (!v.hasTarget) return;
  ImVec2 c{(min.x + max.x) / 2, (min.y + max.y) / 2};
  float rad = std::min(max.x - min.x, max.y - min.y) / 2;
  dl->AddCircleFilled(c, rad, toU32({59 / 255.0f, 42 / 255.0f, 26 / 255.0f, 0.78f * fade}));
  engine::Color edge = hexColor(0xE0B04A);
  edge.a *= fade;
  dl->AddCircle(c, rad, toU32(edge), 0, 3.0f);
  for (const engine::MinimapBlip& blip : v.blips) {
    // Map positions are fractions of the map's radius; blips beyond the rim are dropped, not
    // pinned to it.
    if (blip.mapPosition.x * blip.mapPosition.x + blip.mapPosition.y * blip.mapPosition.y > 1.0f)
      continue;
    // Indexed by the blip's kind, so the order must follow that numbering, and the bound of 13
    // below must change with the list. Kinds outside it get a light grey dot.
    static const char* kKinds[] = {"cow",     "zebra", "goat",    "sheep", "buffalo",
                                   "hunter",  "pig",   "gazelle", "deer",  "rhinoceros",
                                   "cheetah", "bear",  "elephant"};
    const CreatureLook* look =
        blip.kind >= 0 && blip.kind < 13 ? lookForText(kKinds[blip.kind]) : nullptr;
    engine::Color dot = look ? look->body : engine::Color{0.9f, 0.9f, 0.9f, 1};
    if (blip.kind == 5) dot = {0.85f, 0.2f, 0.15f, 1};  // hunters stand out in red
    dot.a *= fade;
    // Scaling by 0.92 keeps dots at the rim inside the frame: on a map of radius 100, a blip at
    // (0.5, 0) lands 46 pixels right of the centre.
    ImVec2 p{c.x + blip.mapPosition.x * rad * 0.92f, c.y - blip.mapPosition.y * rad * 0.92f};
    // A larger dark disc goes under each dot as its outline; the pixel minimums keep dots visible
    // on a small map.
    dl->AddCircleFilled(p, std::max(3.0f, rad * 0.05f), toU32({0.08f, 0.05f, 0.03f, 0.86f * fade}),
                        12);
    dl->AddCircleFilled(p, std::max(2.0f, rad * 0.035f), toU32(dot));
  }
  float s = rad * 0.09f;
  dl->AddTriangleFilled({c.x, c.y - s * 1.4f}, {c.x - s, c.y + s}, {c.x + s, c.y + s},
                        toU32({1, 1, 1, 0.94f * fade}));
}

}  // namespace

// Returns the first match in the listed directories, or an empty string, which init takes as the
// cue to fall back.
std::string findUiFont(bool bold) {
  const char* name = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
  for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu",
                          "/usr/local/share/fonts", "/usr/share/fonts/TTF"}) {
    std::filesystem::path p = std::filesystem::path(dir) / name;
    // With an error code, a directory that cannot be read counts as not found instead of throwing.
    std::error_code ec;
    if (std::filesystem::exists(p, ec)) return p.string();
  }
  return {};
}

// Without a context init never ran. The GL objects are deleted only if initGl succeeded, which is
// what backend_ records.
UiRenderer::~UiRenderer() {
  if (!context_) return;
  ImGui::SetCurrentContext(context_);
  if (backend_) {
    glDeleteProgram(solid_.id);
    glDeleteProgram(textured_.id);
    glDeleteTextures(1, &atlas_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteVertexArrays(1, &vao_);
  }
  ImGui::DestroyContext(context_);
}

// The fonts must all be added before initGl, which bakes them into the atlas texture. On failure
// the context remains for the destructor to free.
bool UiRenderer::init(float pixelScale, std::string& error) {
  IMGUI_CHECKVERSION();
  context_ = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // Null names stop ImGui from writing its settings and log files.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  std::string regular = findUiFont(false), bold = findUiFont(true);
  if (regular.empty())
    engine::Log::warning(
        "DejaVu Sans was not found (install fonts-dejavu-core): using the built-in font");
  ImFontConfig cfg;
  cfg.OversampleH = 2;
  cfg.OversampleV = 1;
  // Sizes must stay in rising order: font takes the first that is large enough and uses the last
  // for anything bigger.
  for (float s : {13.0f, 16.0f, 20.0f, 24.0f, 28.0f, 34.0f, 42.0f, 52.0f, 64.0f}) {
    // A pixelScale of 2 bakes 13 as 26 and 64 as 128; scales below 0.5 count as 0.5.
    float px = std::round(s * std::max(0.5f, pixelScale));
    FontSize f{px, nullptr, nullptr};
    if (!regular.empty()) {
      f.regular = io.Fonts->AddFontFromFileTTF(regular.c_str(), px, &cfg);
      f.bold = bold.empty() ? f.regular : io.Fonts->AddFontFromFileTTF(bold.c_str(), px, &cfg);
    }
    // Covers a missing file and a failed load alike; bold then shares the built-in font.
    if (!f.regular) {
      ImFontConfig d;
      d.SizePixels = px;
      f.regular = f.bold = io.Fonts->AddFontDefault(&d);
    }
    fonts_.push_back(f);
  }
  if (!initGl(error)) return false;
  backend_ = true;
  // Filled shapes without their anti-aliased fringe, and circles cut into as
  // few segments as keep them round at this size: the software rasteriser
  // pays for every thin fringe triangle.
  ImGuiStyle& style = ImGui::GetStyle();
  style.AntiAliasedFill = false;
  style.CircleTessellationMaxError = 0.6f;
  return true;
}

// Draws one tiny shape for each kind of run, opaque, blended and textured, so that work a driver
// puts off until a program or state is first used is done here. Needs init to have succeeded, and
// clears the depth buffer.
void UiRenderer::warmUp(int width, int height) {
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = {static_cast<float>(width), static_cast<float>(height)};
  io.DeltaTime = 1.0f / 60.0f;
  ImGui::NewFrame();
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  dl->AddRectFilled({0, 0}, {1, 1}, IM_COL32(0, 0, 0, 255));
  // Alpha 1 of 255 is all but invisible, yet not zero, since ImGui skips fully transparent shapes.
  dl->AddRectFilled({0, 0}, {1, 1}, IM_COL32(0, 0, 0, 1), 0.5f);
  dl->AddText(font(20, false), 20, {0, 0}, IM_COL32(0, 0, 0, 1), "a");
  ImGui::Render();
  prepare(ImGui::GetDrawData());
  // Both ways the UI is drawn: over the occluders it marked, and alone.
  glClear(GL_DEPTH_BUFFER_BIT);
  drawOccluders(width, height);
  // The first call uses up the flag set by drawOccluders and tests depth; the second finds it
  // cleared and draws untested.
  render(width, height);
  render(width, height);
}

// Takes the smallest baked size of at least 90% of the request, so text is seldom enlarged much.
// At pixelScale 1, 14 pixels uses the 13 font (12.6 is enough) and 15 uses the 16; above about 71
// the 64 font is stretched. Needs the sizes init loaded.
ImFont* UiRenderer::font(float pixels, bool bold) const {
  const FontSize* best = &fonts_.back();
  for (const FontSize& f : fonts_) {
    if (f.size >= pixels * 0.9f) {
      best = &f;
      break;
    }
  }
  return bold ? best->bold : best->regular;
}

// Draws the object and then its children, so children lie over their parent and later siblings
// over earlier ones. An inactive, doomed or fully faded object takes its whole subtree with it. An
// object without a rectangle draws nothing itself, but its children are still visited.
void UiRenderer::drawTree(engine::Engine& e, engine::Canvas& canvas, engine::Object& o, int height,
                          ImDrawList* dl) {
  if (!o.activeInHierarchy() || o.isDoomed()) return;
  const float fade = engine::UiGroup::alphaInHierarchy(o);
  if (fade <= 0.001f) return;
  auto* rect = o.getComponent<engine::RectLayout>();
  if (rect) {
    engine::Rect r = rect->worldRect();
    engine::Vec2 a = canvas.canvasToScreen({r.x, r.y});
    engine::Vec2 b = canvas.canvasToScreen({r.x + r.width, r.y + r.height});
    // Flipping y swaps top and bottom, so the larger y gives the upper edge: on a screen 720 high,
    // 100 to 150 becomes 570 to 620.
    ImVec2 min{std::min(a.x, b.x), static_cast<float>(height) - std::max(a.y, b.y)};
    ImVec2 max{std::max(a.x, b.x), static_cast<float>(height) - std::min(a.y, b.y)};
    // Screen pixels per canvas unit; text sizes and border widths are multiplied by it.
    const float scale = r.height > 0 ? (max.y - min.y) / r.height : 1.0f;
    auto* button = o.getComponent<engine::Button>();
    // An object without a button counts as clickable, so its picture and text are not dimmed.
    bool clickable = !button || button->isClickable();
    // The pointer must be in pixels from the top left, like min and max.
    bool hover =
        pointerX_ >= min.x && pointerX_ <= max.x && pointerY_ >= min.y && pointerY_ <= max.y;
    float w = max.x - min.x, h = max.y - min.y;
    // Panels and buttons have rounded corners; a backdrop that fills the screen does not.
    const bool backdrop = w >= 0.95f * static_cast<float>(ImGui::GetIO().DisplaySize.x) &&
                          h >= 0.95f * static_cast<float>(ImGui::GetIO().DisplaySize.y);
    // 18% of the shorter side, at most 14 pixels: 200 by 50 gets 9, 100 by 100 gets 14, and a
    // shorter side of 24 or less stays square.
    float rounding =
        !backdrop && std::min(w, h) > 24 ? std::min(14.0f, std::min(w, h) * 0.18f) : 0.0f;

    if (auto* img = o.getComponent<engine::Image>(); img && img->enabled()) {
      engine::Color c = img->color();
      // The disabled colour replaces the picture's own but keeps its alpha; pressed is tested
      // before hover because a pressed button is hovered as well.
      if (button && !clickable)
        c = {0x7D / 255.0f, 0x6F / 255.0f, 0x60 / 255.0f, c.a};  // the disabled colour
      else if (button && hover && pressed_)
        c = shade(c, 0.78f);
      else if (button && hover)
        c = shade(c, 1.06f);
      c.a *= fade;
      if (c.a > 0.001f) {
        // A filled picture that is practically full skips this branch and is drawn like any other,
        // so its sprite's special drawing applies only then.
        if (img->type() == engine::ImageType::Filled && img->fillAmount() < 0.999f) {
          float f = img->fillAmount();
          // A button that fills as it charges shows its empty part greyed.
          if (button) dl->AddRectFilled(min, max, toU32(greyed(c), 0.8f), rounding);
          switch (img->fillMethod()) {
            case engine::FillMethod::Horizontal:
              if (f > 0) dl->AddRectFilled(min, {min.x + w * f, max.y}, toU32(c), rounding * 0.5f);
              break;
            case engine::FillMethod::Vertical:
              // Fills from the bottom up, since max.y is the lower edge.
              if (f > 0) dl->AddRectFilled({min.x, max.y - h * f}, max, toU32(c), rounding * 0.5f);
              break;
            default:
              if (f > 0) radialFill(dl, min, max, f, toU32(c));
              break;
          }
        } else if (img->spriteId().rfind("icons/", 0) == 0) {
          // 6 is the length of "icons/". The icon has its own colours and takes only the fade from
          // here.
          drawIcon(dl, min, max, img->spriteId().substr(6), fade);
        } else if (img->spriteId() == "ui/stick") {
          // The stick's picture: the working stick placed on it, or its ring alone.
          bool placed = false;
          // A stick belongs to this picture when its centre lies inside the rectangle.
          if (auto* kit = e.findSystem<engine::TouchJoystickKit>()) {
            for (const auto& st : kit->sticks()) {
              float sx = st.centre().x, sy = static_cast<float>(height) - st.centre().y;
              if (sx < min.x || sx > max.x || sy < min.y || sy > max.y) continue;
              drawStick(dl, st, height, fade);
              // Remembered by address so that build does not draw it a second time; this relies on
              // sticks() yielding the same objects for the rest of the build.
              sticksDrawn_.push_back(&st);
              placed = true;
            }
          }
          if (!placed) {
            ImVec2 centre{(min.x + max.x) / 2, (min.y + max.y) / 2};
            float r = std::min(w, h) * 0.45f;
            dl->AddCircleFilled(centre, r, toU32(c));
            dl->AddCircle(centre, r, toU32({224 / 255.0f, 176 / 255.0f, 74 / 255.0f, 0.7f * fade}),
                          40, 3.0f);
          }
        } else if (img->spriteId() == "ui/round") {
          // A round button.
          ImVec2 centre{(min.x + max.x) / 2, (min.y + max.y) / 2};
          float r = std::min(w, h) / 2;
          dl->AddCircleFilled(centre, r, toU32(c));
          engine::Color ring = shade(c, 0.7f);
          // Inset by half its width of 3, so the ring's outer edge meets the disc's.
          dl->AddCircle(centre, r - 1.5f * scale, toU32(ring), 0, 3.0f * scale);
        } else {
          // A dialog dims the screen behind it first.
          if (img->spriteId() == "ui/dialog")
            dl->AddRectFilled({0, 0}, ImGui::GetIO().DisplaySize, toU32({0, 0, 0, 0.45f * fade}));
          dl->AddRectFilled(min, max, toU32(c), rounding);
          const ImVec2 screen = ImGui::GetIO().DisplaySize;
          // Set only for an opaque, square-cornered picture that reaches all four screen edges:
          // rounded corners or any transparency would let the world show through.
          if (c.a >= 0.998f && rounding == 0 && min.x <= 0 && min.y <= 0 && max.x >= screen.x &&
              max.y >= screen.y)
            coversScreen_ = true;
          // Panels, and large dark pictures that act as panels, carry the gold
          // edge of the game's frames; a backdrop filling the screen does not.
          const bool framed = img->spriteId() == "ui/panel" || img->spriteId() == "ui/dialog" ||
                              (w > 240 && h > 160 && c.a > 0.6f && c.r < 0.4f);
          if (!button && !backdrop && framed)
            dl->AddRect(min, max, toU32(hexColor(0xE0B04A)), rounding, 0, 3.0f * scale);
        }
      }
    }
    if (auto* s = o.getComponent<engine::Slider>(); s && s->enabled()) {
      float t = s->normalizedValue();
      float cy = (min.y + max.y) / 2;
      // The track is 30% of the rectangle's height, with the filled part over it up to the value
      // and the knob centred on that point.
      dl->AddRectFilled({min.x, cy - h * 0.15f}, {max.x, cy + h * 0.15f}, IM_COL32(40, 30, 20, 200),
                        h * 0.15f);
      dl->AddRectFilled({min.x, cy - h * 0.15f}, {min.x + w * t, cy + h * 0.15f},
                        toU32(hexColor(0xE8892B)), h * 0.15f);
      dl->AddCircleFilled({min.x + w * t, cy}, h * 0.42f, IM_COL32(250, 240, 220, 255));
    }
    if (auto* sb = o.getComponent<engine::Scrollbar>(); sb && sb->enabled()) {
      // The thumb never shrinks below a twentieth of the track, however long the content.
      float size = std::clamp(sb->size(), 0.05f, 1.0f);
      bool vertical = h > w;
      dl->AddRectFilled(min, max, toU32({0.08f, 0.06f, 0.04f, 0.6f * fade}), std::min(w, h) * 0.5f);
      if (vertical) {
        // Value 1 is the top, so the offset is inverted: 400 pixels high with size 0.25 gives a
        // thumb of 100, and value 0.5 puts it 150 down.
        float th = h * size, y = min.y + (h - th) * (1.0f - sb->value());
        dl->AddRectFilled({min.x, y}, {max.x, y + th}, IM_COL32(224, 176, 74, 200), w * 0.4f);
      } else {
        float tw = w * size, x = min.x + (w - tw) * sb->value();
        dl->AddRectFilled({x, min.y}, {x + tw, max.y}, IM_COL32(224, 176, 74, 200), h * 0.4f);
      }
    }
    if (auto* map = o.getComponent<engine::Minimap>(); map && map->enabled())
      drawMinimap(dl, *map, min, max, fade);
    if (auto* t = o.getComponent<engine::Text>(); t && t->enabled() && !t->text().empty()) {
      float px = static_cast<float>(t->fontSize()) * scale;
      bool bold =
          t->fontSize() >= 28 || button != nullptr || o.getComponentInParent<engine::Button>();
      ImFont* f = font(px, bold);
      const char* s = t->text().c_str();
      // Measured with wrapping at the rectangle's width, the same width AddText gets below, so the
      // alignment fits what is drawn.
      ImVec2 size = f->CalcTextSizeA(px, FLT_MAX, w, s);
      // The alignment reads as a three by three grid: the remainder gives left, centre or right,
      // the quotient top, middle or bottom. 4 is the exact centre and 5 the middle right. The
      // block shifts as a whole; wrapped lines stay flush left within it.
      int align = static_cast<int>(t->alignment());
      float x = min.x, y = min.y;
      if (align % 3 == 1) x = min.x + (w - size.x) / 2;
      if (align % 3 == 2) x = max.x - size.x;
      if (align / 3 == 1) y = min.y + (h - size.y) / 2;
      if (align / 3 == 2) y = max.y - size.y;
      engine::Color c = t->color();
      c.a *= fade;
      if (button && !clickable) c.a *= 0.5f;
      float off = std::max(1.0f, 2.0f * scale);
      float lum = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
      // Only light text gets the dark shadow; behind dark text it would just blur the letters.
      if (lum > 0.6f)
        dl->AddText(f, px, {x + off, y + off}, IM_COL32(20, 14, 8, static_cast<int>(160 * c.a)), s,
                    nullptr, w);
      dl->AddText(f, px, {x, y}, toU32(c), s, nullptr, w);
    }
  }
  // A nested canvas maps its subtree with its own canvasToScreen. It is reached from here, which
  // is why build starts from root canvases alone; otherwise it would be drawn twice.
  for (engine::Object* child : o.children()) {
    if (!child) continue;
    if (auto* inner = child->getComponent<engine::Canvas>()) {
      drawTree(e, *inner, *child, height, dl);
    } else {
      drawTree(e, canvas, *child, height, dl);
    }
  }
}

// Records one frame and uploads it, but draws nothing to the screen. The order of the calls is the
// order of layers: indicators, canvases, loose sticks and buttons, then the overlay on top.
void UiRenderer::build(engine::Engine& e, int width, int height, float px, float py, bool pressed,
                       const std::string& overlay) {
  ImGui::SetCurrentContext(context_);
  coversScreen_ = false;
  pointerX_ = px;
  pointerY_ = py;
  pressed_ = pressed;
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = {static_cast<float>(width), static_cast<float>(height)};
  // ImGui wants a positive time step; a fixed one will do, as nothing drawn here depends on its
  // clock.
  io.DeltaTime = 1.0f / 60.0f;
  ImGui::NewFrame();
  ImDrawList* dl = ImGui::GetBackgroundDrawList();

  // Off-screen indicators: an arrow at the screen's edge toward each target
  // out of view, a marker over it when in view, in its style's colour; beneath
  // the interface, so a dialog covers them.
  for (auto* ind : e.findObjectsOfType<engine::OffScreenIndicator>()) {
    for (const engine::IndicatorState& st : ind->indicators()) {
      if (!st.visible || !st.target) continue;
      ImVec2 p{st.screenPosition.x, static_cast<float>(height) - st.screenPosition.y};
      ImU32 col = toU32(st.color);
      if (st.onScreen) {
        float s = 9.0f;
        // The marker points down and stops 5.4 pixels short of the target's point, so it sits just
        // above it.
        dl->AddTriangleFilled({p.x - s, p.y - 2 * s}, {p.x + s, p.y - 2 * s}, {p.x, p.y - s * 0.6f},
                              col);
      } else {
        // An arrowAngle of 0 points right and 90 points up: negated, 90 gives the direction (0,
        // -1), which is upwards with y down.
        float ang = -st.arrowAngle * engine::kDeg2Rad;  // screen y grows downwards
        ImVec2 dir{std::cos(ang), std::sin(ang)};
        ImVec2 side{-dir.y, dir.x};
        float s = 16.0f;
        dl->AddTriangleFilled({p.x + dir.x * s, p.y + dir.y * s},
                              {p.x - dir.x * s * 0.6f + side.x * s * 0.7f,
                               p.y - dir.y * s * 0.6f + side.y * s * 0.7f},
                              {p.x - dir.x * s * 0.6f - side.x * s * 0.7f,
                               p.y - dir.y * s * 0.6f - side.y * s * 0.7f},
                              col);
      }
    }
  }

  // Pointers from the last build may no longer be valid, so the list starts empty each time.
  sticksDrawn_.clear();
  std::vector<engine::Canvas*> roots;
  for (auto* c : e.findObjectsOfType<engine::Canvas>())
    if (c->isRootCanvas()) roots.push_back(c);
  // Higher sort orders are drawn later and end up on top; a stable sort keeps canvases of equal
  // order from swapping places.
  std::stable_sort(roots.begin(), roots.end(),
                   [](auto* a, auto* b) { return a->sortOrder() < b->sortOrder(); });
  for (auto* c : roots) drawTree(e, *c, c->object(), height, dl);

  // The kits' on-screen sticks not drawn with a picture and buttons, when the scene uses them.
  if (auto* kit = e.findSystem<engine::TouchJoystickKit>()) {
    // Sticks drawn with their picture are not drawn again.
    for (const auto& s : kit->sticks())
      if (std::find(sticksDrawn_.begin(), sticksDrawn_.end(), &s) == sticksDrawn_.end())
        drawStick(dl, s, height, 1.0f);
    for (const auto& b : kit->buttons()) {
      engine::Rect r = b.area();
      ImVec2 c{r.x + r.width / 2, static_cast<float>(height) - (r.y + r.height / 2)};
      float rad = std::min(r.width, r.height) / 2;
      dl->AddCircleFilled(c, rad,
                          b.held() ? IM_COL32(184, 102, 28, 220) : IM_COL32(232, 137, 43, 170));
      ImFont* f = font(rad * 0.45f, true);
      // A wrap width of 0 means no wrapping; the measured size then centres the label on the
      // button.
      ImVec2 ts = f->CalcTextSizeA(rad * 0.45f, FLT_MAX, 0, b.button().c_str());
      dl->AddText(f, rad * 0.45f, {c.x - ts.x / 2, c.y - ts.y / 2}, IM_COL32(255, 255, 255, 230),
                  b.button().c_str());
    }
  }
  if (!overlay.empty()) {
    ImFont* f = font(18, false);
    ImVec2 ts = f->CalcTextSizeA(18, FLT_MAX, 0, overlay.c_str());
    // The box starts at 8 and the text at 16, which leaves 8 pixels of padding on every side.
    dl->AddRectFilled({8, 8}, {24 + ts.x, 24 + ts.y}, IM_COL32(0, 0, 0, 170), 8);
    dl->AddText(f, 18, {16, 16}, IM_COL32(255, 255, 255, 255), overlay.c_str());
  }
  ImGui::Render();
  // prepare copies the draw data, so present does not depend on ImGui keeping it.
  prepare(ImGui::GetDrawData());
  lastTriangles_ = static_cast<double>(ImGui::GetDrawData()->TotalIdxCount) / 3;
  lastDraws_ = 0;
}

// Draws the runs of the latest build and can be repeated without a new one.
void UiRenderer::present(int width, int height) {
  ImGui::SetCurrentContext(context_);
  render(width, height);
}

bool UiRenderer::initGl(std::string& error) {
  solid_.id = buildProgram(kUiVertex, kUiSolidFragment, error);
  // The second program is built only if the first succeeded, so that error still describes the
  // first failure.
  textured_.id = solid_.id ? buildProgram(kUiVertex, kUiTexturedFragment, error) : 0;
  if (!textured_.id) {
    error = "the UI's shaders: " + error;
    return false;
  }
  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
  glGenTextures(1, &atlas_);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The atlas has one byte a texel, so its rows need not be multiples of four bytes long; the
  // default alignment of 4 is put back after the upload.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(atlas_)));
  // ImGui gives untextured shapes this one coordinate, which is how prepare tells them from
  // glyphs.
  white_ = io.Fonts->TexUvWhitePixel;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
  glEnableVertexAttribArray(2);
  // Normalised, so colour bytes 0 to 255 arrive in the shader as 0 to 1.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
  glBindVertexArray(0);
  for (Program* p : {&solid_, &textured_}) {
    glUseProgram(p->id);
    // The solid program has no uAtlas; its location is then -1, which GL ignores.
    glUniform1i(glGetUniformLocation(p->id, "uAtlas"), 0);
    p->scale = glGetUniformLocation(p->id, "uScale");
    p->depth = glGetUniformLocation(p->id, "uDepth");
  }
  glUseProgram(0);
  return true;
}

// Merges ImGui's lists into one vertex and one index array and cuts the triangles into runs. A run
// grows only while the kind and the clip stay the same as the triangle before, so drawing order is
// kept: an opaque panel, its text and another panel make three runs.
void UiRenderer::prepare(ImDrawData* data) {
  runs_.clear();
  // With no runs, drawOccluders and render return early, so the stale buffers are never drawn.
  if (!data || data->TotalIdxCount == 0) return;
  vertices_.clear();
  indices_.clear();
  for (int l = 0; l < data->CmdListsCount; ++l) {
    const ImDrawList* list = data->CmdLists[l];
    const auto base = static_cast<uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), list->VtxBuffer.begin(), list->VtxBuffer.end());
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) continue;
      for (unsigned t = 0; t < cmd.ElemCount; t += 3) {
        uint32_t idx[3];
        bool solid = true, opaque = true;
        for (int k = 0; k < 3; ++k) {
          // Each list counts its vertices from zero, so its indices are shifted by where its
          // vertices begin in the merged array.
          idx[k] = base + cmd.VtxOffset + list->IdxBuffer[static_cast<int>(cmd.IdxOffset + t) + k];
          const ImDrawVert& v = vertices_[idx[k]];
          // One corner off the white texel makes the whole triangle textured, and one translucent
          // corner makes it blended.
          solid = solid && v.uv.x == white_.x && v.uv.y == white_.y;
          opaque = opaque && (v.col >> IM_COL32_A_SHIFT & 0xFF) == 0xFF;
        }
        // Textured wins even when all colours are opaque, because a glyph's coverage still needs
        // blending at its edges.
        const RunKind kind = !solid   ? RunKind::Textured
                             : opaque ? RunKind::Opaque
                                      : RunKind::Blended;
        Run* run = runs_.empty() ? nullptr : &runs_.back();
        const bool sameClip = run && run->clip.x == cmd.ClipRect.x &&
                              run->clip.y == cmd.ClipRect.y && run->clip.z == cmd.ClipRect.z &&
                              run->clip.w == cmd.ClipRect.w;
        if (!run || run->kind != kind || !sameClip)
          runs_.push_back({kind, cmd.ClipRect, indices_.size(), 0});
        indices_.insert(indices_.end(), idx, idx + 3);
        runs_.back().count += 3;
      }
    }
  }
  // Each run a little nearer than the one before, all nearer than the world:
  // a later opaque shape then hides what it covers of earlier runs as well.
  const auto n = static_cast<float>(runs_.size());
  // With four runs the depths are -0.625, -0.75, -0.875 and -1. Dividing by n keeps even the first
  // run nearer than -0.5, where the UI's share of the depth range ends.
  for (size_t i = 0; i < runs_.size(); ++i)
    runs_[i].depth = -1.0f + kUiDepthSpan * (n - 1.0f - static_cast<float>(i)) / n;
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(ImDrawVert)),
               vertices_.data(), GL_STREAM_DRAW);
  // Bound while vao_ is, so the vertex array remembers it and the draw calls need not bind it
  // again.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)),
               indices_.data(), GL_STREAM_DRAW);
  glBindVertexArray(0);
}

// Limits drawing to the run's clip, rounded outwards to whole pixels and kept on the screen. GL
// counts from the bottom: on a screen 720 high, a clip from 100 to 150.2 becomes 51 rows starting
// at 569. On false the scissor is left as it was, so the caller must skip the run.
bool UiRenderer::scissorTo(const Run& r, int width, int height) {
  const int x0 = std::max(0, static_cast<int>(r.clip.x)),
            y0 = std::max(0, static_cast<int>(r.clip.y));
  const int x1 = std::min(width, static_cast<int>(std::ceil(r.clip.z))),
            y1 = std::min(height, static_cast<int>(std::ceil(r.clip.w)));
  if (x1 <= x0 || y1 <= y0) return false;
  glScissor(x0, height - y1, x1 - x0, y1 - y0);
  return true;
}

// Belongs after the depth buffer is cleared and before the world is drawn. Blended and textured
// runs are left out, since what lies behind them must still show.
void UiRenderer::drawOccluders(int width, int height) {
  if (runs_.empty() || width <= 0 || height <= 0) return;
  // The opaque shapes at their depths, colour untouched: the world and the
  // UI's own earlier runs behind them then fail their depth test before they
  // are shaded.
  glViewport(0, 0, width, height);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glEnable(GL_DEPTH_TEST);
  // Nothing needs testing here: runs come in order, each nearer than the last, so plain
  // overwriting leaves the nearest depth.
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glEnable(GL_SCISSOR_TEST);
  glUseProgram(solid_.id);
  // Maps pixels to clip space together with the shader's offset: x from 0 to width becomes -1 to
  // 1, and y from 0 to height becomes 1 to -1.
  const float scale[2] = {2.0f / static_cast<float>(width), -2.0f / static_cast<float>(height)};
  glUniform2fv(solid_.scale, 1, scale);
  glBindVertexArray(vao_);
  for (const Run& r : runs_) {
    if (r.kind != RunKind::Opaque || !scissorTo(r, width, height)) continue;
    glUniform1f(solid_.depth, r.depth);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(r.first * sizeof(uint32_t)));
  }
  glBindVertexArray(0);
  glDisable(GL_SCISSOR_TEST);
  // What follows needs these back: a colour mask left off would block the world's drawing and
  // colour clears, and a leftover scissor would clip them. Depth testing stays on, blending and
  // culling off.
  glDepthFunc(GL_LEQUAL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Tells the next render that the depths are in place; render clears it again, so it serves one
  // frame.
  occluded_ = true;
}

// Draws the runs in order and switches program and blending only where a run's kind calls for it.
void UiRenderer::render(int width, int height) {
  lastDraws_ = 0;
  if (runs_.empty() || width <= 0 || height <= 0) return;
  glViewport(0, 0, width, height);
  // Tested against the occluders where they were drawn this frame (the
  // world's own depths all lie behind the UI's), else drawn over everything.
  const bool tested = std::exchange(occluded_, false);
  if (tested) {
    glEnable(GL_DEPTH_TEST);
    // Equal depths must pass: an opaque run meets the very depth drawOccluders wrote for it, and
    // triangles within a run share one depth.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDisable(GL_CULL_FACE);
  glEnable(GL_SCISSOR_TEST);
  glBlendEquation(GL_FUNC_ADD);
  // Alpha has its own factors so that an opaque target stays opaque: a + 1 * (1 - a) is 1.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glBindVertexArray(vao_);
  const float scale[2] = {2.0f / static_cast<float>(width), -2.0f / static_cast<float>(height)};
  const Program* bound = nullptr;
  // Matches neither 0 nor 1, so the first run sets the blend state whatever it was before.
  int blending = -1;
  for (const Run& r : runs_) {
    const Program* prog = r.kind == RunKind::Textured ? &textured_ : &solid_;
    if (prog != bound) {
      glUseProgram(prog->id);
      // Uniforms belong to a program, so the scale is set again after each switch.
      glUniform2fv(prog->scale, 1, scale);
      bound = prog;
    }
    // Without the depth test any depth inside the clip range will do, hence 0.
    glUniform1f(prog->depth, tested ? r.depth : 0.0f);
    const int blend = r.kind != RunKind::Opaque;
    if (blend != blending) {
      if (blend)
        glEnable(GL_BLEND);
      else
        glDisable(GL_BLEND);
      blending = blend;
    }
    if (!scissorTo(r, width, height)) continue;
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(r.first * sizeof(uint32_t)));
    // Runs clipped away entirely are not counted.
    ++lastDraws_;
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  // Depth writes must be back on, or the next depth clear would have no effect.
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

}  // namespace savanna::desktop

/*
 * Keeps one state per registered target and recalculates it on each late frame for a renderer to
 * read through indicators(). Registration checks the style id and edits the list; refresh drops
 * entries whose target is gone, picks a camera and passes the rest to place, which fills in
 * position, angle, colour and visibility. place indexes the style list directly, so an id accepted
 * by addTarget must still be in range when a refresh runs.
 */
#include "platform/kits/OffScreenIndicator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace engine {

bool OffScreenIndicator::addTarget(Object* target, int styleId) {
  if (!target) {
    Log::error("OffScreenIndicator: cannot register a null target");
    return false;
  }
  if (styleId < 0 || static_cast<size_t>(styleId) >= styles.size()) {
    Log::error("OffScreenIndicator: style id " + std::to_string(styleId) +
               " is not in the style list (" + std::to_string(styles.size()) + " styles)");
    return false;
  }
  // Registering twice changes the style in place, so a target has at most one entry; that entry
  // keeps the label font of its first registration.
  for (IndicatorState& s : states_) {
    if (s.target == target) {
      s.style = styleId;
      return true;
    }
  }
  IndicatorState s;
  s.target = target;
  s.style = styleId;
  s.labelFont = labelFont;
  states_.push_back(std::move(s));
  return true;
}

bool OffScreenIndicator::removeTarget(Object* target) {
  // The null test sits in the predicate so that a null argument cannot match an entry whose
  // reference has emptied.
  auto it = std::find_if(states_.begin(), states_.end(),
                         [&](const IndicatorState& s) { return target && s.target == target; });
  if (it == states_.end()) return false;
  states_.erase(it);
  return true;
}

bool OffScreenIndicator::hasTarget(const Object* target) const {
  return target && std::any_of(states_.begin(), states_.end(),
                               [&](const IndicatorState& s) { return s.target.get() == target; });
}

Color OffScreenIndicator::onScreenColor(int styleId) const {
  if (styleId < 0 || static_cast<size_t>(styleId) >= styles.size()) {
    Log::error("OffScreenIndicator: style id " + std::to_string(styleId) +
               " is not in the style list");
    return Color::white();
  }
  return styles[static_cast<size_t>(styleId)].onScreenColor;
}

void OffScreenIndicator::onLateFrame() {
  refresh();
}

void OffScreenIndicator::refresh() {
  // This must come before place, which dereferences each target.
  std::erase_if(states_, [](const IndicatorState& s) { return s.target.empty(); });
  Camera* cam = camera_.get();
  if (!cam) cam = Camera::main(engine());
  if (!cam) {
    // Without a camera only visibility is cleared; the other fields keep their last values.
    for (IndicatorState& s : states_) s.visible = false;
    return;
  }
  auto w = static_cast<float>(engine().services().screenWidth());
  auto h = static_cast<float>(engine().services().screenHeight());
  for (IndicatorState& s : states_) place(s, *cam, w, h);
}

void OffScreenIndicator::place(IndicatorState& s, const Camera& cam, float width,
                               float height) const {
  const IndicatorStyle& style = styles[static_cast<size_t>(s.style)];
  const Transform& view = cam.transform();
  Vec3 local = view.inverseTransformPoint(s.target->transform().position());
  s.distance = local.length();
  Vec2 centre{width * 0.5f, height * 0.5f};
  constexpr float kNear = 0.01f;
  // A perspective projection can mirror a point behind the camera back into the screen, so only
  // points in front are projected.
  if (local.z > kNear) {
    Vec2 p = cam.viewToScreen(local, width, height);
    if (p.x >= 0.0f && p.x <= width && p.y >= 0.0f && p.y <= height) {
      s.onScreen = true;
      s.screenPosition = p;
      s.arrowAngle = 0.0f;
      s.color = style.onScreenColor;
      s.visible = style.showOnScreen;
      return;
    }
  }
  // Off screen: the arrow sits where the line from the centre toward the
  // target meets the inset edge. Behind the camera the direction is its
  // projection on the view plane (a target straight behind points down).
  s.onScreen = false;
  Vec2 dir{local.x, local.y};
  // A zero vector has no direction to normalise, hence the fixed choice of down.
  if (local.z <= kNear && dir.length() < kEpsilon) dir = {0.0f, -1.0f};
  dir = dir.normalized();
  // The floor of 1 keeps the inset box from turning inside out when the margin exceeds half the
  // screen.
  float halfW = std::max(1.0f, centre.x - edgeMargin);
  float halfH = std::max(1.0f, centre.y - edgeMargin);
  // sx and sy are the lengths along dir to the side and top or bottom edges; the shorter is met
  // first. On 800x600 with margin 40, dir (0.6, 0.8) gives 360/0.6 = 600 and 260/0.8 = 325, so the
  // arrow lands at (595, 560).
  float sx = std::fabs(dir.x) > kEpsilon ? halfW / std::fabs(dir.x) : 1e30f;
  float sy = std::fabs(dir.y) > kEpsilon ? halfH / std::fabs(dir.y) : 1e30f;
  s.screenPosition = centre + dir * std::min(sx, sy);
  s.arrowAngle = std::atan2(dir.y, dir.x) * kRad2Deg;
  s.color = style.offScreenColor;
  s.visible = style.showOffScreen;
}

}  // namespace engine

// Off-screen target indicators: targets registered with a style id get, every
// frame, the state a renderer needs to draw an arrow at the screen edge
// pointing at a target outside the view, or a marker over one inside it.
//
//   auto* ind = hud->addComponent<OffScreenIndicator>();
//   ind->styles.push_back({.onScreenColor = {1, 0, 0, 1}});
//   ind->addTarget(deer, 0);
//   ... for (const IndicatorState& s : ind->indicators()) draw(s) ...
//
// The view is the main camera's (or the camera set), over the screen size the
// engine's services report.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Camera.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"

namespace engine {

class Object;

// How one kind of target is shown.
struct IndicatorStyle {
  Color onScreenColor = Color::white();   // the marker over a visible target
  Color offScreenColor = Color::white();  // the arrow at the edge
  std::string markerSprite;
  std::string arrowSprite;
  bool showOnScreen = true;   // draw a marker while the target is in view
  bool showOffScreen = true;  // draw an arrow while it is not
  bool showDistance = false;  // write the distance in the label
};

// The state of one registered target, as of the last refresh.
struct IndicatorState {
  Ref<Object> target;
  int style = 0;
  bool onScreen = false;
  // Pixels, origin at the screen's bottom-left: the target's projection when
  // on screen, the arrow's place on the edge (inset by edgeMargin) when not.
  Vec2 screenPosition;
  // Degrees counter-clockwise from screen right, the way the arrow points
  // (from the screen centre toward the target). 0 when on screen.
  float arrowAngle = 0.0f;
  // The style's colour for the current case.
  Color color;
  bool visible = false;   // the style draws something in the current case
  std::string labelFont;  // the font the label was given when registered
  float distance = 0.0f;  // metres from the camera
};

class OffScreenIndicator : public Script {
 public:
  // The ordered style list: a style id is an index into it.
  std::vector<IndicatorStyle> styles;
  // The font given to the label of each indicator registered from now on.
  std::string labelFont;
  // Pixels between an edge arrow and the screen's edge.
  float edgeMargin = 40.0f;

  // Registers `target` with style `styleId`. A target already registered
  // takes the new style. Unknown style ids and a null target are refused
  // with an error (returns false).
  bool addTarget(Object* target, int styleId);
  // Unregisters `target`; returns false when it was not registered.
  bool removeTarget(Object* target);
  [[nodiscard]] bool hasTarget(const Object* target) const;
  [[nodiscard]] size_t targetCount() const { return states_.size(); }
  // The on-screen colour of a style; white, with an error, for an unknown id.
  [[nodiscard]] Color onScreenColor(int styleId) const;

  // The camera to project with; the main camera when none is set.
  void setCamera(Camera* camera) { camera_ = camera; }

  // Works out every target's state now (what every late frame does);
  // destroyed targets are dropped.
  void refresh();
  [[nodiscard]] const std::vector<IndicatorState>& indicators() const { return states_; }

 protected:
  void onLateFrame() override;

 private:
  void place(IndicatorState& s, const Camera& cam, float width, float height) const;

  std::vector<IndicatorState> states_;
  Ref<Camera> camera_;
};

}  // namespace engine

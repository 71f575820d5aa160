// The orbit camera that follows the player character: a touch drag and two
// analog axes turn it around the character, it keeps the view clear of
// obstacles by pulling in, and it smooths its offsets and field of view. It
// follows the character where it is drawn (Rigidbody::renderedPosition), so
// the view moves every frame whatever the frame rate. Its eye never rests in
// a collider or in a drawn body (a ViewOccluder) other than the character's,
// and a canopy it cannot get out from behind is faded while it covers the view.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/physics/RaycastHit.h"

namespace engine {
class TouchField;
}  // namespace engine

namespace savanna {

class ThirdPersonOrbitCamBasic : public engine::Script {
 public:
  // ---- Editor data ---------------------------------------------------------------------
  // The followed character (the level controller sets it). Assigning it later
  // (or another one) takes the offset and starting yaw from it at the next frame.
  engine::Ref<engine::Object> player;
  // Pivot above the character's origin.
  engine::Vec3 pivotOffset{0.0f, 1.0f, 0.0f};
  // Camera offset from the pivot, in the aim rotation's frame.
  engine::Vec3 camOffset{0.4f, 0.5f, -2.0f};
  // Smoothing rate of the offsets.
  float smooth = 10.0f;
  // Yaw and pitch speeds of the analog axes.
  float horizontalAimingSpeed = 6.0f;
  float verticalAimingSpeed = 6.0f;
  // Pitch limits in degrees.
  float maxVerticalAngle = 10.0f;
  float minVerticalAngle = -10.0f;
  // Names of the analog input axes.
  std::string XAxis = "Analog X";
  std::string YAxis = "Analog Y";

  // ---- Run-time state -----------------------------------------------------------------
  // Current yaw and pitch, degrees.
  float angleH = 0.0f;
  float angleV = 0.0f;
  // Its own object.
  engine::Ref<engine::Object> cam;
  // Camera position − character position when the character was assigned,
  // and its length − 0.5 (the reach of the view-clearance test).
  engine::Vec3 relCameraPos{};
  float relCameraPosMag = 0.0f;
  // The offsets in use and the offsets aimed at.
  engine::Vec3 smoothPivotOffset{};
  engine::Vec3 smoothCamOffset{};
  engine::Vec3 targetPivotOffset{};
  engine::Vec3 targetCamOffset{};
  // Field of view at creation, and the one aimed at.
  float defaultFOV = 60.0f;
  float targetFOV = 60.0f;
  // Pitch upper limit in use.
  float targetMaxVerticalAngle = 10.0f;

  // ---- Editor data: touch look (declared after the run-time state) --------------------
  // The screen area whose drag turns the camera.
  engine::Ref<engine::TouchField> fieldTouch;
  // Has no effect on the camera's final position.
  float CameraAngle = 0.0f;
  // Degrees of turn per pixel of touch drag.
  float CameraAngleSpeed = 0.3f;
  // Not consulted.
  float turnSmoothing = 0.0f;

  // ---- Operations -------------------------------------------------------------------------
  // Aims the offsets at new values / back at the editor ones.
  void SetTargetOffsets(engine::Vec3 newPivotOffset, engine::Vec3 newCamOffset);
  void ResetTargetOffsets();
  // Changes one component of the aimed camera offset / restores its height.
  void SetYCamOffset(float y) { targetCamOffset.y = y; }
  void SetXCamOffset(float x) { targetCamOffset.x = x; }
  void ResetYCamOffset() { targetCamOffset.y = camOffset.y; }
  // Aims the field of view at `f` / back at the default.
  void SetFOV(float f) { targetFOV = f; }
  void ResetFOV() { targetFOV = defaultFOV; }
  // Changes the pitch upper limit / restores it.
  void SetMaxVerticalAngle(float a) { targetMaxVerticalAngle = a; }
  void ResetMaxVerticalAngle() { targetMaxVerticalAngle = maxVerticalAngle; }
  // The current yaw.
  [[nodiscard]] float GetH() const { return angleH; }
  // How far the pivot in use is from `finalPivotOffset`.
  [[nodiscard]] float GetCurrentPivotMagnitude(engine::Vec3 finalPivotOffset) const;

 protected:
  void onCreate() override;
  void onFrame() override;

 private:
  // Whether the camera at `candidate` (camera offset `offset`) sees the character
  // from `raised`, the point 0.75 of its capsule's height above its feet.
  [[nodiscard]] bool DoubleViewingPosCheck(engine::Vec3 candidate, engine::Vec3 offset,
                                           engine::Vec3 raised);
  // Whether a sphere cast finds nothing but the character and triggers.
  [[nodiscard]] bool clearPath(engine::Vec3 from, engine::Vec3 to, float reach);
  // Whether `o` is the followed character, part of it, or this camera.
  [[nodiscard]] bool isOwn(const engine::Object& o) const;
  // The eye on the way from `from` to `wanted`, short of the first collider
  // or solid drawn body, and of a canopy unless it begins too near `from` to
  // pull in before it.
  [[nodiscard]] engine::Vec3 keepOut(engine::Vec3 from, engine::Vec3 wanted);
  // Eases see-through occluders between `from` and `eye` (or round the eye)
  // down, and the others back up.
  void fadeCovering(engine::Vec3 from, engine::Vec3 eye, float dt);

  // Takes the offset and starting yaw from the character now in `player`.
  void TakeTarget();

  std::vector<engine::RaycastHit> hits_;  // reused by every cast
  engine::Ref<engine::Object> followed_;  // the `player` the offset was taken from
};

}  // namespace savanna

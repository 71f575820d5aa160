// A parameter-driven animator, the component character scripts talk to: they set
// floats, booleans, integers and triggers by name (or by the id from
// stringToHash), and an optional AnimatorController turns them into a current
// state and root motion during the animation phase.
//
// Parameters come into existence on their first set; reading one that was
// never set gives 0 / false. A parameter keeps the kind it was first set with:
// setting it as another kind logs a warning and changes nothing, and reading it
// as another kind gives 0 / false.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Math.h"
#include "platform/core/Script.h"

namespace engine {

class Animator : public Script {
 public:
  // Which frame time advances the animator.
  enum class UpdateMode {
    Normal,        // scaled time: frozen at time scale 0
    UnscaledTime,  // real time: keeps running at time scale 0 (pause menus, popups)
  };

  Animator() = default;
  ~Animator() override;

  // A stable id for a parameter or state name (32-bit FNV-1a); usable in constants.
  [[nodiscard]] static constexpr int stringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
      h ^= static_cast<uint8_t>(c);
      h *= 16777619u;
    }
    return static_cast<int>(h);
  }

  // ---- Parameters (any phase) -------------------------------------------------------
  // Sets a float at once (and stops any damping in progress).
  void setFloat(std::string_view name, float value);
  void setFloat(int id, float value);
  // Moves the float toward `value` like a critically damped spring over `dampTime`
  // seconds, advancing by `deltaTime`; call every frame to converge. dampTime <= 0 sets it.
  void setFloat(std::string_view name, float value, float dampTime, float deltaTime);
  void setFloat(int id, float value, float dampTime, float deltaTime);
  // The float's value, or 0 when never set.
  [[nodiscard]] float getFloat(std::string_view name) const;
  [[nodiscard]] float getFloat(int id) const;

  // Sets a boolean.
  void setBool(std::string_view name, bool value);
  void setBool(int id, bool value);
  // The boolean's value, or false when never set.
  [[nodiscard]] bool getBool(std::string_view name) const;
  [[nodiscard]] bool getBool(int id) const;

  // Sets an integer.
  void setInteger(std::string_view name, int value);
  void setInteger(int id, int value);
  // The integer's value, or 0 when never set.
  [[nodiscard]] int getInteger(std::string_view name) const;
  [[nodiscard]] int getInteger(int id) const;

  // Sets a trigger; it stays set until reset or consumed by the controller.
  void setTrigger(std::string_view name);
  void setTrigger(int id);
  // Clears a trigger (does nothing for a parameter that was never set).
  void resetTrigger(std::string_view name);
  void resetTrigger(int id);
  // Whether the trigger is set.
  [[nodiscard]] bool getTrigger(std::string_view name) const;
  [[nodiscard]] bool getTrigger(int id) const;
  // Clears the trigger and says whether it was set (what a controller's transition does).
  bool consumeTrigger(std::string_view name);
  bool consumeTrigger(int id);

  // Whether the parameter has been set at least once (any kind).
  [[nodiscard]] bool hasParameter(std::string_view name) const;
  [[nodiscard]] bool hasParameter(int id) const;

  // ---- Playback -------------------------------------------------------------------------
  // Playback multiplier applied to the frame time (1 normal, 0 holds); negatives become 0.
  [[nodiscard]] float speed() const { return speed_; }
  void setSpeed(float speed);
  // Scaled (default) or real frame time.
  [[nodiscard]] UpdateMode updateMode() const { return updateMode_; }
  void setUpdateMode(UpdateMode mode) { updateMode_ = mode; }

  // ---- Controller and state ---------------------------------------------------------
  // The rule run every animation phase (nullptr: none; parameters are then only stored).
  void setController(std::shared_ptr<AnimatorController> controller);
  // The rule in use, or nullptr.
  [[nodiscard]] const std::shared_ptr<AnimatorController>& controller() const {
    return controller_;
  }
  // Publishes the current state (called by the controller). A new name starts its
  // time at 0; the same name keeps its time unless `restart` is set.
  void setCurrentState(std::string_view name, double length, bool loop, bool restart = false);
  // The current state's name, "" before any was published.
  [[nodiscard]] const std::string& currentState() const { return state_; }
  // Seconds spent in the current state (advanced each animation phase before the controller runs).
  [[nodiscard]] double currentStateTime() const { return stateTime_; }
  // Time over length: passes 1 when a one-shot state has played through (0 for zero length).
  [[nodiscard]] double currentStateNormalizedTime() const;
  // The length and looping the current state was published with.
  [[nodiscard]] double currentStateLength() const { return stateLength_; }
  [[nodiscard]] bool currentStateLoops() const { return stateLoop_; }
  // Whether the current state has this name / this id.
  [[nodiscard]] bool isInState(std::string_view name) const { return state_ == name; }
  [[nodiscard]] bool isInState(int id) const { return !state_.empty() && stateId_ == id; }

  // ---- Root motion ----------------------------------------------------------------------
  // Adds a displacement in the object's local frame (called by the controller).
  void addRootMotion(Vec3 localDelta) { rootMotion_ += localDelta; }
  // Returns and clears the displacement accumulated since the last take (physics applies it).
  Vec3 takeRootMotion();

 protected:
  void onAttached() override;
  void onDetached() override;

 private:
  friend class AnimationSystem;

  enum class Kind : uint8_t { Float, Bool, Integer, Trigger };
  struct Parameter {
    Kind kind = Kind::Float;
    float number = 0.0f;    // Float value
    float velocity = 0.0f;  // Float damping state
    int integer = 0;        // Integer value
    bool flag = false;      // Bool and Trigger value
    std::string name;       // "" when only ever set by id
  };

  // One animation phase: `dt` is the scaled or real frame time, before speed.
  void advance(double dt);
  // The parameter to write, created on first use; nullptr when it exists with another kind.
  Parameter* writable(int id, std::string_view name, Kind kind);
  [[nodiscard]] const Parameter* readable(int id, Kind kind) const;
  void writeFloat(int id, std::string_view name, float value, float dampTime, float deltaTime,
                  bool damped);

  std::unordered_map<int, Parameter> parameters_;
  float speed_ = 1.0f;
  UpdateMode updateMode_ = UpdateMode::Normal;
  std::shared_ptr<AnimatorController> controller_;
  std::string state_;
  int stateId_ = 0;
  double stateTime_ = 0.0;
  double stateLength_ = 0.0;
  bool stateLoop_ = false;
  Vec3 rootMotion_;
};

}  // namespace engine

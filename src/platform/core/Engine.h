// The engine: owns every scene object, runs the frame loop, keeps time, loads
// scenes, builds templates, and holds the services scripts reach.
//
// Sections: construction and the current engine · objects · creation batches ·
// searching · the frame · time · scenes · templates and resources · systems ·
// services.
//
// Frame order (step()): input (systems' beginFrame) → onFirstFrame of new
// scripts → the fixed physics steps due (each: every onPhysicsStep, then the
// systems' physicsStep) → onFrame → due sequences and scheduled calls →
// animation → onLateFrame → rendering → end-of-frame destruction → scene switch.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/AsyncSceneLoad.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/EventRecord.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Script.h"
#include "platform/core/Services.h"

namespace engine {

class Camera;
class PrefStore;

struct EngineConfig {
  double fixedStep = 0.02;          // seconds of scaled time per physics step
  double maxDeltaTime = 1.0 / 3.0;  // a longer frame advances scaled time by this much
  // Bound on the physics steps one frame runs, whatever the time scale; past
  // it the backlog is dropped (physics then runs slower than scaled time).
  int maxPhysicsStepsPerFrame = 250;
  uint64_t randomSeed = 12345;
  size_t eventCapacity = 8192;
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine scripts run in (the most recently constructed live one).
  [[nodiscard]] static Engine& current();
  [[nodiscard]] static bool hasCurrent();

  // ---- Objects -----------------------------------------------------------------
  // Creates an object (under `parent` if given, keeping local values at zero).
  // An object created inactive, or under an inactive parent, gets its scripts'
  // onCreate when it is first activated.
  Object* createObject(std::string name = "Object", Object* parent = nullptr, bool active = true);
  // Marks for destruction at the end of the frame (with its children).
  // Everything in the tree when it is marked, or made or moved into it before
  // the end of the frame, is destroyed then, also when it is moved out of the
  // tree first: it gets onDisable/onDestroy, its Refs read empty and its
  // sequences and scheduled calls end. A doomed object is never revived.
  void destroy(Object* object);
  void destroy(Component* component);
  // Destroys after `seconds` of scaled time.
  void destroy(Object* object, double seconds);
  // Marks the object's root to survive scene loads.
  void keepAcrossLoads(Object* object);
  [[nodiscard]] size_t objectCount() const { return liveObjects_; }
  // Root objects, in creation order (inactive ones too).
  [[nodiscard]] std::vector<Object*> rootObjects() const;

  // While a batch is open, new objects and components get no hooks; when the
  // outermost batch closes, every script created in it gets onCreate and
  // onEnable in creation order. Scene builds and templates run in a batch, so
  // all their objects exist before any onCreate. The one exception is
  // instantiate: a template's own scripts are woken when instantiate returns,
  // also inside an open batch, so they get onCreate before the scripts the
  // batch made earlier (which still wait for the batch to close).
  class CreationBatch {
   public:
    explicit CreationBatch(Engine& e);
    ~CreationBatch();
    CreationBatch(const CreationBatch&) = delete;
    CreationBatch& operator=(const CreationBatch&) = delete;

   private:
    Engine& engine_;
  };

  // ---- Searching -----------------------------------------------------------------
  // Components of type T on active objects, in creation order; doomed ones are skipped.
  template <class T>
  [[nodiscard]] T* findObjectOfType() const;
  template <class T>
  [[nodiscard]] std::vector<T*> findObjectsOfType() const;
  // An active object by name, or by a path from a root ("Canvas/Menu/Play").
  [[nodiscard]] Object* findObject(std::string_view nameOrPath) const;
  [[nodiscard]] Object* findWithTag(std::string_view tag) const;

  // ---- The frame ----------------------------------------------------------------------
  // Runs one frame that took `realDelta` seconds of real time.
  void step(double realDelta);
  // Runs `frames` frames of `realDelta` each.
  void run(int frames, double realDelta);
  // Runs frames of `realDelta` until `seconds` of real time have passed.
  void runFor(double seconds, double realDelta = 1.0 / 60.0);

  // ---- Time -------------------------------------------------------------------------------
  [[nodiscard]] double timeScale() const { return timeScale_; }
  // 1 normal, 0 frozen; negative values are refused with an error. Recorded.
  void setTimeScale(double scale);
  // Scaled frame time (0 while frozen); the fixed step inside onPhysicsStep.
  [[nodiscard]] double deltaTime() const { return inPhysicsStep_ ? fixedStepNow_ : deltaTime_; }
  [[nodiscard]] double unscaledDeltaTime() const { return unscaledDeltaTime_; }
  // Scaled seconds since start.
  [[nodiscard]] double time() const { return clock_.scaled; }
  // Real seconds since start.
  [[nodiscard]] double realTime() const { return clock_.real; }
  [[nodiscard]] double fixedStep() const { return config_.fixedStep; }
  // How far scaled time has run past the last physics step, as a fraction of
  // the fixed step (0 to 1): where rendering sits between the last two
  // physics states.
  [[nodiscard]] double physicsInterpolation() const {
    double a = physicsAccumulator_ / config_.fixedStep;
    return a < 0.0 ? 0.0 : (a > 1.0 ? 1.0 : a);
  }
  [[nodiscard]] uint64_t frameCount() const { return clock_.frame; }
  [[nodiscard]] bool inPhysicsStep() const { return inPhysicsStep_; }
  // Physics steps begun since start; inside a step, that step's own number.
  [[nodiscard]] uint64_t physicsStepCount() const { return physicsSteps_; }

  // ---- Scenes -----------------------------------------------------------------------------
  using SceneBuilder = std::function<void(Engine&)>;
  // One step of a scene's preparation. A plain step runs in one frame on the
  // main thread. A step made with offMainThread() runs on a worker thread
  // while `frames` frames go on (the current scene plays and the loading bar
  // moves through the step's share); in the last of them the load waits for
  // the worker if it has not finished. A fixed count keeps a run's frames the
  // same however fast the machine is (replays, the driver's waits); pick it so
  // that the work usually fits in that many frames at 60 Hz. Such a step must
  // not touch the engine, its objects or the log: it works on data of its own
  // (a navigation bake).
  struct PrepareStep {
    // Steps are written as lambdas.
    template <class F, class = std::enable_if_t<std::is_invocable_v<F&> &&
                                                !std::is_same_v<std::decay_t<F>, PrepareStep>>>
    PrepareStep(F&& f) : work(std::forward<F>(f)) {}  // NOLINT(google-explicit-constructor)
    [[nodiscard]] static PrepareStep offMainThread(std::function<void()> work, int frames) {
      PrepareStep step(std::move(work));
      step.frames = frames < 1 ? 1 : frames;
      return step;
    }
    std::function<void()> work;
    int frames = 0;  // 0: on the main thread, in one frame
  };
  // Registers a scene. `prepare` steps (loading data, warming caches) run one
  // per frame during an asynchronous load; `build` creates the objects. No
  // scene is built while a step runs off the main thread: a switch waits for it.
  void registerScene(std::string name, SceneBuilder build, std::vector<PrepareStep> prepare = {});
  [[nodiscard]] bool hasScene(std::string_view name) const;
  // Switches at the end of this frame: every object not kept across loads is
  // destroyed, then the scene is built. An unknown name logs an error, changes
  // nothing and returns false.
  bool loadScene(std::string_view name);
  // Loads over the coming frames. An unknown name logs an error and returns a
  // handle that is done and failed at once; the current scene keeps running.
  std::shared_ptr<AsyncSceneLoad> loadSceneAsync(std::string_view name);
  [[nodiscard]] const std::string& activeScene() const { return activeScene_; }
  // Releases cached assets nothing references any more. Recorded.
  void releaseUnusedAssets();
  // A cache that can drop unreferenced assets; returns how many it dropped.
  void addAssetCache(std::function<size_t()> purge) { assetCaches_.push_back(std::move(purge)); }

  // ---- Templates and resources ----------------------------------------------------
  // Builds the root of a template under `parent` (local values as the template
  // sets them) and returns it.
  using TemplateBuilder = std::function<Object*(Engine&, Object* parent)>;
  void registerTemplate(std::string path, TemplateBuilder build);
  [[nodiscard]] bool hasTemplate(std::string_view path) const;
  // Creates a copy of a template; its active scripts' onCreate and onEnable
  // have run on return, also when called inside a scene build or another
  // batch (see CreationBatch). An unknown path logs an error and returns nullptr.
  Object* instantiate(std::string_view path, Object* parent = nullptr);
  // The same, with the copy's root placed at this world position and rotation
  // before any of its scripts is created (spawners and pools).
  Object* instantiate(std::string_view path, Vec3 position, Quat rotation,
                      Object* parent = nullptr);

  // ---- Systems --------------------------------------------------------------------------
  // The system of type T, created on first use (also from inside a phase: it
  // joins from the next phase on); systems run in creation order.
  template <class T>
  T& system();
  template <class T>
  [[nodiscard]] T* findSystem() const;

  // ---- Services -------------------------------------------------------------------------
  [[nodiscard]] EventRecord& events() { return events_; }
  // Adds an entry stamped with the current frame and times.
  void record(std::string kind, std::string subject = {}, std::string detail = {},
              double value = 0.0);
  [[nodiscard]] Services& services() { return services_; }
  [[nodiscard]] Random& random() { return random_; }
  [[nodiscard]] PrefStore& prefs() { return *prefs_; }
  void setPrefs(std::unique_ptr<PrefStore> store);
  [[nodiscard]] Scheduler& scheduler() { return scheduler_; }

 private:
  friend class Camera;
  friend class Object;
  friend class Script;

  // Per-frame hook lists (physics, frame, late): only the scripts that override
  // the hook, in creation order, with their runnable flag inline so a phase
  // walks one dense array. Entries are null when gone.
  struct HookEntry {
    Script* script;
    bool runnable;
  };

  Object* instantiateAt(std::string_view path, Object* parent, const Vec3* position,
                        const Quat* rotation);
  void registerComponent(Component* c);
  void awaken(Script* s);
  // Wakes the batch's pending scripts from index `from` on, in creation order.
  void awakenPending(size_t from);
  void activateTree(Object* o);
  void deactivateTree(Object* o);
  void refreshHierarchy(Object* o, bool parentActive);
  void queueStart(Script* s);
  // Queues an already marked object on its own (it left its doomed tree).
  void queueDoomed(Object* o);
  void forgetStart(Script* s);
  void runFirstFrames();
  void runPhysicsSteps();
  void dropPhysicsBacklog(int64_t steps);
  void destroyNow(Object* o);
  void destroyComponentNow(Component* c);
  // onDisable (if live) and onDestroy (if created), once; true if a hook ran.
  bool runLastHooks(Script& s);
  // Ends a component's sequences and calls and unregisters it; Refs read empty after.
  void retire(Component& c);
  void processDestroyQueue();
  void processSceneSwitch();
  // Runs the pending load's next preparation step (or looks in on the one
  // running off the main thread); true once every step is done.
  bool advancePreparation();
  // Blocks until the step running off the main thread, if any, has ended.
  void finishBackgroundStep();
  void switchScene(const std::string& name);
  void compact();
  void syncRunnable(Script& s);
  void forgetHooks(Script& s);
  template <void (Script::*Hook)()>
  void runHook(std::vector<HookEntry>& list);
  // Runs `fn` on each system that existed when the phase began, in creation
  // order. Systems made during the phase (a contact callback playing the first
  // sound) are appended and join from the next phase on.
  template <class Fn>
  void eachSystem(Fn&& fn) {
    const size_t n = systems_.size();
    for (size_t i = 0; i < n; ++i) fn(*systems_[i]);
  }
  void stamp(Event& e) const;

  EngineConfig config_;
  Clock clock_;
  double timeScale_ = 1.0;
  double deltaTime_ = 0.0;
  double unscaledDeltaTime_ = 0.0;
  double fixedStepNow_ = 0.0;
  double physicsAccumulator_ = 0.0;
  uint64_t physicsSteps_ = 0;
  bool inPhysicsStep_ = false;
  bool inFrame_ = false;
  bool warnedPhysicsBacklog_ = false;
  Engine* previous_ = nullptr;

  std::vector<std::unique_ptr<Object>> objects_;  // creation order, null when gone
  std::vector<HookEntry> hookLists_[3];
  std::vector<Component*> components_;  // creation order, null when gone
  std::vector<Camera*> cameras_;        // creation order, for Camera::main
  size_t liveObjects_ = 0;
  size_t tombstones_ = 0;
  uint64_t nextObjectId_ = 1;

  int batchDepth_ = 0;
  std::vector<Ref<Component>> batchPending_;
  std::vector<Script*> startQueue_;
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<Ref<Component>> destroyComponentQueue_;

  struct SceneDef {
    SceneBuilder build;
    std::vector<PrepareStep> prepare;
  };
  std::map<std::string, SceneDef, std::less<>> scenes_;
  std::map<std::string, TemplateBuilder, std::less<>> templates_;
  std::string activeScene_;
  std::string pendingScene_;
  std::shared_ptr<AsyncSceneLoad> pendingAsync_;
  // The preparation step running off the main thread, and the load it is for.
  std::future<void> backgroundStep_;
  std::shared_ptr<AsyncSceneLoad> backgroundOwner_;
  int backgroundFrames_ = 0;      // the frames it was given
  int backgroundFramesSeen_ = 0;  // frames since it started
  std::vector<std::function<size_t()>> assetCaches_;

  std::vector<std::unique_ptr<EngineSystem>> systems_;
  std::unordered_map<std::type_index, EngineSystem*> systemIndex_;

  EventRecord events_;
  Services services_;
  Random random_;
  std::unique_ptr<PrefStore> prefs_;
  Scheduler scheduler_{clock_};
};

// ---- template definitions --------------------------------------------------------

template <class T>
T* Engine::findObjectOfType() const {
  for (Component* c : components_) {
    if (!c || c->doomed_ || !c->object_->activeInHierarchy() || c->object_->isDoomed()) continue;
    if (auto* t = dynamic_cast<T*>(c)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> Engine::findObjectsOfType() const {
  std::vector<T*> out;
  for (Component* c : components_) {
    if (!c || c->doomed_ || !c->object_->activeInHierarchy() || c->object_->isDoomed()) continue;
    if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  }
  return out;
}

template <class T>
T& Engine::system() {
  auto it = systemIndex_.find(std::type_index(typeid(T)));
  if (it != systemIndex_.end()) return static_cast<T&>(*it->second);
  auto sys = std::make_unique<T>();
  T& ref = *sys;
  systemIndex_[std::type_index(typeid(T))] = sys.get();
  systems_.push_back(std::move(sys));
  return ref;
}

template <class T>
T* Engine::findSystem() const {
  auto it = systemIndex_.find(std::type_index(typeid(T)));
  return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
}

}  // namespace engine

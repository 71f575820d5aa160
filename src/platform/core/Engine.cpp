/*
 * Owns the objects, tracks their components and runs the frame: first-frame hooks, physics steps,
 * onFrame, scheduled calls, onLateFrame, rendering, and at the end destruction, a scene switch and
 * compaction. Three hook lists hold the scripts the frame calls, each entry with a copy of its
 * script's runnable flag. Destroying marks a tree at once but leaves the last hooks and the
 * deletion to a queue, and deleted entries become null instead of shifting the others. Objects and
 * components store their own index in these lists, so whatever moves an entry must also update the
 * index.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>

#include "platform/core/Log.h"
#include "platform/core/ProcessStatic.h"
#include "platform/store/MemoryPrefStore.h"

namespace engine {
namespace {
Engine* gCurrent = nullptr;
uint64_t gGeneration = 0;

const char* levelName(LogLevel l) {
  switch (l) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "";
}

// Preorder walk of an object and its descendants.
void collectTree(Object* o, std::vector<Object*>& out) {
  out.push_back(o);
  for (Object* c : o->children()) collectTree(c, out);
}
}  // namespace

uint64_t processGeneration() {
  return gGeneration;
}

Engine::Engine(EngineConfig config)
    : config_(config),
      events_(config.eventCapacity),
      services_(events_, [this](Event& e) { stamp(e); }),
      random_(config.randomSeed),
      prefs_(std::make_unique<MemoryPrefStore>()) {
  previous_ = gCurrent;
  // Engines nest like a stack: the destructor puts the previous one back, so they must be
  // destroyed in reverse order of construction.
  gCurrent = this;
  ++gGeneration;
  Log::setObserver([](const LogLine& line) {
    if (gCurrent) gCurrent->record("log", line.text, levelName(line.level));
  });
}

Engine::~Engine() {
  // A preparation still running off the main thread ends before anything it may read goes.
  if (backgroundStep_.valid()) backgroundStep_.wait();
  // Every object goes the regular way, so onDisable/onDestroy run; objects the
  // last hooks create go the same way, while systems still exist for them.
  for (int pass = 0; pass < 4 && liveObjects_ > 0; ++pass) {
    for (size_t i = 0; i < objects_.size(); ++i) {
      Object* o = objects_[i].get();
      if (o && !o->parent_) destroy(o);
    }
    processDestroyQueue();
  }
  scheduler_.clear();
  systems_.clear();
  systemIndex_.clear();
  // The engine stays current until its objects and systems are gone, so hooks that call current()
  // or log still reach it.
  gCurrent = previous_;
  if (!gCurrent) Log::setObserver(nullptr);
}

Engine& Engine::current() {
  assert(gCurrent && "no engine: construct an engine::Engine before using scripts");
  return *gCurrent;
}

bool Engine::hasCurrent() {
  return gCurrent != nullptr;
}

void Engine::stamp(Event& e) const {
  e.frame = clock_.frame;
  e.time = clock_.scaled;
  e.realTime = clock_.real;
}

void Engine::record(std::string kind, std::string subject, std::string detail, double value) {
  Event e;
  e.kind = std::move(kind);
  e.subject = std::move(subject);
  e.detail = std::move(detail);
  e.value = value;
  stamp(e);
  events_.add(std::move(e));
}

void Engine::setPrefs(std::unique_ptr<PrefStore> store) {
  if (store) prefs_ = std::move(store);
}

// ---- Objects -------------------------------------------------------------------

Object* Engine::createObject(std::string name, Object* parent, bool active) {
  std::unique_ptr<Object> o(new Object(*this, nextObjectId_++, std::move(name)));
  Object* raw = o.get();
  raw->activeSelf_ = active;
  raw->slot_ = static_cast<int64_t>(objects_.size());
  objects_.push_back(std::move(o));
  ++liveObjects_;
  if (parent) {
    raw->parent_ = parent;
    parent->children_.push_back(raw);
  }
  raw->activeInHierarchy_ = active && (!parent || parent->activeInHierarchy_);
  if (parent && parent->doomed_) destroy(raw);  // goes with the tree, wherever it moves
  return raw;
}

void Engine::registerComponent(Component* c) {
  c->registrySlot_ = static_cast<int32_t>(components_.size());
  components_.push_back(c);
  if (auto* s = dynamic_cast<Script*>(c)) {
    // Bit h of hooks_ puts the script in list h: 0 for onPhysicsStep, 1 for onFrame, 2 for
    // onLateFrame. A value of 5 joins the first and the last. The entry stays not runnable until
    // syncRunnable copies the script's flag.
    for (int h = 0; h < 3; ++h) {
      if (!(s->hooks_ & (1u << h))) continue;
      s->hookSlots_[h] = static_cast<int32_t>(hookLists_[h].size());
      hookLists_[h].push_back({s, false});
    }
  }
}

// The lists hold copies of runnable_, so a change of the flag has no effect on the frame until
// this has run.
void Engine::syncRunnable(Script& s) {
  for (int h = 0; h < 3; ++h) {
    if (s.hookSlots_[h] >= 0)
      hookLists_[h][static_cast<size_t>(s.hookSlots_[h])].runnable = s.runnable_;
  }
}

void Engine::forgetHooks(Script& s) {
  for (int h = 0; h < 3; ++h) {
    // Blanked, not erased: erasing would shift later entries away from the slots their scripts
    // hold. compact closes the gap.
    if (s.hookSlots_[h] >= 0)
      hookLists_[h][static_cast<size_t>(s.hookSlots_[h])] = {nullptr, false};
    s.hookSlots_[h] = -1;
  }
}

template <void (Script::*Hook)()>
void Engine::runHook(std::vector<HookEntry>& list) {
  // Scripts created during the phase are appended but not started, so they are
  // not runnable yet: indexing up to the growing size is safe.
  for (size_t i = 0; i < list.size(); ++i) {
    // A copy, because the hook may create scripts and so make the list reallocate.
    HookEntry e = list[i];
    if (e.runnable) (e.script->*Hook)();
  }
}

void Engine::destroy(Object* object) {
  if (!object || object->doomed_) return;
  std::vector<Object*> tree;
  collectTree(object, tree);
  for (Object* o : tree) {
    o->doomed_ = true;
    for (auto& c : o->components_) {
      if (auto* s = dynamic_cast<Script*>(c.get())) s->refreshRunnable();
    }
  }
  destroyQueue_.emplace_back(object);
}

void Engine::queueDoomed(Object* object) {
  destroyQueue_.emplace_back(object);
}

void Engine::destroy(Component* component) {
  if (!component || component->doomed_) return;
  component->doomed_ = true;
  if (auto* s = dynamic_cast<Script*>(component)) s->refreshRunnable();
  destroyComponentQueue_.emplace_back(component);
}

void Engine::destroy(Object* object, double seconds) {
  if (!object) return;
  Ref<Object> target(object);
  scheduler_.schedule(nullptr, "destroy", seconds, -1.0, [this, target] {
    if (Object* o = target.get()) destroy(o);
  });
}

void Engine::keepAcrossLoads(Object* object) {
  // The flag goes on the root because switchScene looks only at roots; moved under another root
  // later, the object shares that root's fate.
  if (object) object->root().persistent_ = true;
}

std::vector<Object*> Engine::rootObjects() const {
  std::vector<Object*> out;
  for (const auto& o : objects_) {
    if (o && !o->parent_) out.push_back(o.get());
  }
  return out;
}

// ---- Lifecycle -------------------------------------------------------------------

void Engine::awaken(Script* s) {
  if (s->created_ || s->destroyed_) return;
  s->created_ = true;
  s->onCreate();
  // Read after onCreate, which may have disabled, deactivated or destroyed the script. live_ is
  // checked because an activation inside the hook may already have run onEnable.
  if (s->enabled_ && !s->live_ && s->object_->activeInHierarchy_ && !s->isDoomed()) {
    s->live_ = true;
    s->onEnable();
    queueStart(s);
  }
  s->refreshRunnable();
}

void Engine::queueStart(Script* s) {
  if (s->started_ || s->startQueued_) return;
  s->startQueued_ = true;
  startQueue_.push_back(s);
}

void Engine::forgetStart(Script* s) {
  if (!s->startQueued_) return;
  s->startQueued_ = false;
  std::replace(startQueue_.begin(), startQueue_.end(), s, static_cast<Script*>(nullptr));
}

void Engine::refreshHierarchy(Object* o, bool parentActive) {
  o->activeInHierarchy_ = o->activeSelf_ && parentActive;
  for (Object* c : o->children_) refreshHierarchy(c, o->activeInHierarchy_);
}

void Engine::activateTree(Object* root) {
  std::vector<Object*> tree;
  collectTree(root, tree);
  std::vector<bool> was(tree.size());
  for (size_t i = 0; i < tree.size(); ++i) was[i] = tree[i]->activeInHierarchy_;
  refreshHierarchy(root, root->parent_ ? root->parent_->activeInHierarchy_ : true);
  // Parents first, each object's scripts in the order they were added.
  for (size_t i = 0; i < tree.size(); ++i) {
    Object* o = tree[i];
    if (was[i] || !o->activeInHierarchy_ || o->doomed_) continue;
    // Indexed and checked anew each round: a hook may add components or deactivate the object
    // again.
    for (size_t k = 0; k < o->components_.size() && o->activeInHierarchy_; ++k) {
      auto* s = dynamic_cast<Script*>(o->components_[k].get());
      if (!s || s->doomed_) continue;
      if (!s->created_) {
        if (batchDepth_ > 0) {
          batchPending_.emplace_back(s);
        } else {
          awaken(s);
        }
      } else if (s->enabled_ && !s->live_ && !s->destroyed_) {
        s->live_ = true;
        s->onEnable();
        queueStart(s);
        s->refreshRunnable();
      }
    }
  }
}

void Engine::deactivateTree(Object* root) {
  std::vector<Object*> tree;
  collectTree(root, tree);
  refreshHierarchy(root, root->parent_ ? root->parent_->activeInHierarchy_ : true);
  for (Object* o : tree) {
    if (o->activeInHierarchy_) continue;
    for (size_t k = 0; k < o->components_.size(); ++k) {
      auto* s = dynamic_cast<Script*>(o->components_[k].get());
      if (!s) continue;
      if (s->live_) {
        s->live_ = false;
        s->onDisable();
      }
      // Sequences end with their owner's deactivation; scheduled calls do not.
      scheduler_.stopAllOf(*s);
      s->refreshRunnable();
    }
  }
}

Engine::CreationBatch::CreationBatch(Engine& e) : engine_(e) {
  ++engine_.batchDepth_;
}

Engine::CreationBatch::~CreationBatch() {
  // Only the outermost batch wakes scripts. The depth is already 0 then, so trees activated by
  // their onCreate wake at once instead of queueing.
  if (--engine_.batchDepth_ > 0) return;
  engine_.awakenPending(0);
}

void Engine::awakenPending(size_t from) {
  // Scripts that onCreate makes while a batch is still open join that batch.
  std::vector<Ref<Component>> pending(batchPending_.begin() + static_cast<ptrdiff_t>(from),
                                      batchPending_.end());
  // Takes the entries off the list before waking them, so onCreate can add new ones behind the
  // mark. With five pending and from at 3, entries 3 and 4 wake and 0 to 2 keep waiting for the
  // outer batch.
  batchPending_.resize(from);
  for (auto& ref : pending) {
    auto* s = static_cast<Script*>(ref.get());
    // A script whose object is inactive is dropped here, still not created; activateTree wakes it
    // once the object turns active.
    if (s && !s->created_ && !s->isDoomed() && s->object_->activeInHierarchy_) awaken(s);
  }
}

// ---- Destruction ---------------------------------------------------------------------

void Engine::destroyNow(Object* root) {
  // Hooks may add objects under the dying tree; walk it until every created
  // script below it has had its last hooks.
  std::vector<Object*> tree;
  // A pass that runs no hook ends the loop, as nothing can have been added since the tree was
  // collected. The bound of eight stops hooks that keep adding objects.
  for (int pass = 0; pass < 8; ++pass) {
    tree.clear();
    collectTree(root, tree);
    bool ranHooks = false;
    for (Object* o : tree) {
      o->doomed_ = true;
      for (size_t k = 0; k < o->components_.size(); ++k) {
        auto* s = dynamic_cast<Script*>(o->components_[k].get());
        // The call stands left of the ||, so it runs for each script even after ranHooks is true.
        if (s) ranHooks = runLastHooks(*s) || ranHooks;
      }
    }
    if (!ranHooks) break;
  }
  // If the eighth pass still ran hooks, the tree may lack objects they added; collecting again
  // catches them.
  tree.clear();
  collectTree(root, tree);
  // All components are retired before any object is freed, so onDetached can still reach its
  // object, its parents and the engine.
  for (Object* o : tree) {
    for (auto& c : o->components_) retire(*c);
  }
  if (root->parent_) {
    auto& siblings = root->parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), root));
    root->parent_ = nullptr;
  }
  for (Object* o : tree) o->markDead();
  // Children before parents, so no object outlives the vector that lists it.
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    Object* o = *it;
    size_t slot = static_cast<size_t>(o->slot_);
    objects_[slot].reset();
    --liveObjects_;
    ++tombstones_;
  }
}

bool Engine::runLastHooks(Script& s) {
  if (s.destroyed_) return false;
  if (s.runnable_) {
    s.runnable_ = false;
    syncRunnable(s);
  }
  bool ran = false;
  if (s.live_) {
    s.live_ = false;
    s.onDisable();
    ran = true;
  }
  if (s.created_) {
    s.destroyed_ = true;
    s.onDestroy();
    ran = true;
  }
  return ran;
}

// Removes the component from the scheduler, the start queue, the hook lists and the registry. It
// must run before the memory is freed, or the next frame would follow a dangling pointer.
void Engine::retire(Component& c) {
  scheduler_.endRunsOf(c);
  if (auto* s = dynamic_cast<Script*>(&c)) {
    forgetStart(s);
    scheduler_.stopAllOf(*s);
    scheduler_.cancelAllOf(*s);
    forgetHooks(*s);
  }
  c.onDetached();
  if (c.registrySlot_ >= 0) components_[static_cast<size_t>(c.registrySlot_)] = nullptr;
  c.markDead();
}

void Engine::destroyComponentNow(Component* c) {
  if (auto* s = dynamic_cast<Script*>(c)) runLastHooks(*s);
  retire(*c);
  ++tombstones_;
  auto& list = c->object_->components_;
  auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
  if (it != list.end()) list.erase(it);
}

void Engine::processDestroyQueue() {
  // Last hooks may destroy more, so it runs until both queues are empty. Each queue is moved aside
  // first, because a hook's destroy call would otherwise grow the vector being walked.
  while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
    auto objects = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& ref : objects) {
      if (Object* o = ref.get()) destroyNow(o);
    }
    auto comps = std::move(destroyComponentQueue_);
    destroyComponentQueue_.clear();
    for (auto& ref : comps) {
      if (Component* c = ref.get()) destroyComponentNow(c);
    }
  }
}

void Engine::compact() {
  // Waits until the holes are worth a pass: 256 of them, or about a quarter of the list. With 100
  // entries in objects_, 28 holes still wait (112 < 116) and 29 start it.
  if (tombstones_ < 256 && tombstones_ * 4 < objects_.size() + 16) return;
  size_t n = 0;
  for (auto& o : objects_) {
    if (!o) continue;
    o->slot_ = static_cast<int64_t>(n);
    // Survivors keep their order, so searches still find the oldest match first. Before the first
    // hole an object is moved onto itself, which unique_ptr allows.
    objects_[n++] = std::move(o);
  }
  objects_.resize(n);
  for (int h = 0; h < 3; ++h) {
    auto& list = hookLists_[h];
    n = 0;
    for (HookEntry& e : list) {
      if (!e.script) continue;
      e.script->hookSlots_[h] = static_cast<int32_t>(n);
      list[n++] = e;
    }
    list.resize(n);
  }
  n = 0;
  for (Component* c : components_) {
    if (!c) continue;
    c->registrySlot_ = static_cast<int32_t>(n);
    components_[n++] = c;
  }
  components_.resize(n);
  tombstones_ = 0;
}

// ---- Searching --------------------------------------------------------------------

Object* Engine::findObject(std::string_view nameOrPath) const {
  // A plain name matches an object at any depth. In a path such as "Yard/Gate" the first part must
  // name a root and Object::find takes the rest; if that fails, the next root of the same name is
  // tried.
  size_t slash = nameOrPath.find('/');
  if (slash == std::string_view::npos) {
    for (const auto& o : objects_) {
      if (o && o->name_ == nameOrPath && o->activeInHierarchy_ && !o->doomed_) return o.get();
    }
    return nullptr;
  }
  std::string_view first = nameOrPath.substr(0, slash);
  std::string_view rest = nameOrPath.substr(slash + 1);
  for (const auto& o : objects_) {
    if (!o || o->parent_ || o->name_ != first) continue;
    Object* hit = o->find(rest);
    if (hit && hit->activeInHierarchy_ && !hit->doomed_) return hit;
  }
  return nullptr;
}

Object* Engine::findWithTag(std::string_view tag) const {
  for (const auto& o : objects_) {
    if (o && o->tag_ == tag && o->activeInHierarchy_ && !o->doomed_) return o.get();
  }
  return nullptr;
}

// ---- The frame ------------------------------------------------------------------------

void Engine::step(double realDelta) {
  if (inFrame_) {
    Log::error("Engine::step called from inside a frame; the nested call is ignored");
    return;
  }
  inFrame_ = true;
  realDelta = std::max(0.0, realDelta);
  ++clock_.frame;
  unscaledDeltaTime_ = realDelta;
  clock_.real += realDelta;
  // Only scaled time is capped. With a cap of 0.1 s and time scale 2, a frame of 0.5 s adds 0.5 to
  // the real clock and 0.2 to the scaled one.
  deltaTime_ = std::min(realDelta, config_.maxDeltaTime) * timeScale_;
  clock_.scaled += deltaTime_;

  eachSystem([&](EngineSystem& sys) { sys.beginFrame(*this); });
  runFirstFrames();
  runPhysicsSteps();
  runHook<&Script::onFrame>(hookLists_[1]);
  scheduler_.runDue();
  eachSystem([&](EngineSystem& sys) { sys.animate(*this, deltaTime_); });
  runHook<&Script::onLateFrame>(hookLists_[2]);
  eachSystem([&](EngineSystem& sys) { sys.render(*this); });
  // From here on no hook list is being walked, so objects may go and compact may move entries;
  // earlier in the frame that would make runHook skip scripts.
  processDestroyQueue();
  processSceneSwitch();
  compact();
  inFrame_ = false;
}

void Engine::run(int frames, double realDelta) {
  for (int i = 0; i < frames; ++i) step(realDelta);
}

void Engine::runFor(double seconds, double realDelta) {
  // The slack absorbs rounding: ten steps of 0.1 add up to just under 1.0, and without it
  // runFor(1.0, 0.1) from zero would run an eleventh.
  double end = clock_.real + seconds - 1e-9;
  while (clock_.real < end) step(realDelta);
}

void Engine::runFirstFrames() {
  // Scripts created by an onFirstFrame are started in the same pass.
  for (size_t i = 0; i < startQueue_.size(); ++i) {
    Script* s = startQueue_[i];
    if (!s) continue;
    s->startQueued_ = false;
    // A script disabled before its first frame leaves the queue here; with startQueued_ cleared,
    // its next onEnable can queue it again.
    if (s->started_ || !s->live_ || s->isDoomed()) continue;
    s->started_ = true;
    s->onFirstFrame();
    s->refreshRunnable();
  }
  startQueue_.clear();
}

void Engine::runPhysicsSteps() {
  // Scaled time that does not fill a step is carried over: with a step of 0.02, a frame of 0.05
  // runs two steps and leaves 0.01. The 1e-9 below keeps a step that rounding left a hair short.
  physicsAccumulator_ += deltaTime_;
  const double stepLen = config_.fixedStep;
  // Every step the scaled time calls for (a long frame at time scale 3 runs 50),
  // up to the hard bound on work per frame.
  const auto due = static_cast<int64_t>((physicsAccumulator_ + 1e-9) / stepLen);
  const int64_t steps = std::min<int64_t>(due, std::max(1, config_.maxPhysicsStepsPerFrame));
  for (int64_t i = 0; i < steps; ++i) {
    inPhysicsStep_ = true;
    ++physicsSteps_;
    fixedStepNow_ = stepLen;
    runHook<&Script::onPhysicsStep>(hookLists_[0]);
    eachSystem([&](EngineSystem& sys) { sys.physicsStep(*this, stepLen); });
    inPhysicsStep_ = false;
    physicsAccumulator_ -= stepLen;
  }
  if (due > steps) dropPhysicsBacklog(due - steps);
}

void Engine::dropPhysicsBacklog(int64_t steps) {
  const double dropped = static_cast<double>(steps) * config_.fixedStep;
  // Without this the backlog would grow from frame to frame. With 60 steps due and a bound of 50,
  // ten leave the accumulator and the part of a step stays.
  physicsAccumulator_ -= dropped;
  if (warnedPhysicsBacklog_) return;
  warnedPhysicsBacklog_ = true;
  Log::warning(
      "physics fell behind: " + std::to_string(steps) + " steps (" + std::to_string(dropped) +
      " s of scaled time, time scale " + std::to_string(timeScale_) +
      ") were dropped in one frame, past the bound of " +
      std::to_string(config_.maxPhysicsStepsPerFrame) +
      " steps per frame; physics runs slower than scaled time while this lasts (said once)");
}

void Engine::setTimeScale(double scale) {
  // Written as a negation so that NaN is refused too: this comparison is false for it.
  if (!(scale >= 0.0)) {
    Log::error("time scale " + std::to_string(scale) + " refused: it must be 0 or more");
    return;
  }
  if (scale == timeScale_) return;
  timeScale_ = scale;
  record("timescale", {}, {}, scale);
}

// ---- Scenes ------------------------------------------------------------------------------

void Engine::registerScene(std::string name, SceneBuilder build, std::vector<PrepareStep> prepare) {
  scenes_[std::move(name)] = SceneDef{std::move(build), std::move(prepare)};
}

bool Engine::hasScene(std::string_view name) const {
  return scenes_.find(name) != scenes_.end();
}

namespace {
template <class Map>
std::string knownNames(const Map& m) {
  std::string out;
  for (const auto& [name, def] : m) {
    if (!out.empty()) out += ", ";
    out += "\"" + name + "\"";
  }
  return out.empty() ? "none" : out;
}
}  // namespace

bool Engine::loadScene(std::string_view name) {
  if (!hasScene(name)) {
    Log::error("cannot load scene \"" + std::string(name) +
               "\": no scene of that name is registered (known: " + knownNames(scenes_) +
               "); the current scene keeps running");
    return false;
  }
  // Only noted; the switch happens at the end of the frame, and a later call before then replaces
  // the name.
  pendingScene_ = std::string(name);
  return true;
}

std::shared_ptr<AsyncSceneLoad> Engine::loadSceneAsync(std::string_view name) {
  auto handle = std::make_shared<AsyncSceneLoad>(std::string(name));
  if (!hasScene(name)) {
    Log::error("cannot load scene \"" + std::string(name) +
               "\": no scene of that name is registered (known: " + knownNames(scenes_) +
               "); the current scene keeps running");
    handle->failed_ = true;
    handle->done_ = true;
    return handle;
  }
  if (pendingAsync_) {
    Log::warning("loading scene \"" + std::string(name) + "\" replaces the pending load of \"" +
                 pendingAsync_->scene_ + "\"");
    pendingAsync_->failed_ = true;
    pendingAsync_->done_ = true;
  }
  handle->requestFrame_ = clock_.frame;
  pendingAsync_ = handle;
  return handle;
}

void Engine::processSceneSwitch() {
  if (!pendingScene_.empty()) {
    std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    if (pendingAsync_) {
      pendingAsync_->failed_ = true;
      pendingAsync_->done_ = true;
      pendingAsync_.reset();
    }
    // Blocks until a running worker is done, so the new scene is not built while a step still
    // works.
    finishBackgroundStep();
    switchScene(name);
    return;
  }
  if (!advancePreparation()) return;
  AsyncSceneLoad& load = *pendingAsync_;
  load.progress_ = 0.9f;
  // The load stays pending at 0.9; with its steps all done, advancePreparation answers true again
  // next frame and the flag is asked anew.
  if (!load.allowActivation_) return;
  // Taken out first, so a loadSceneAsync from the old scene's last hooks or the new build becomes
  // the pending load instead of marking this one failed.
  auto keep = std::move(pendingAsync_);
  switchScene(keep->scene_);
  keep->progress_ = 1.0f;
  keep->done_ = true;
}

bool Engine::advancePreparation() {
  if (!backgroundStep_.valid()) {
    if (!pendingAsync_ || clock_.frame <= pendingAsync_->requestFrame_) return false;
    AsyncSceneLoad& load = *pendingAsync_;
    SceneDef& def = scenes_.find(load.scene_)->second;
    if (load.stepsDone_ >= def.prepare.size()) return true;
    PrepareStep& step = def.prepare[load.stepsDone_];
    // A step of 0 frames runs right here on the main thread, one per frame. After the first of
    // three, progress is 0.3.
    if (step.frames == 0) {
      step.work();
      ++load.stepsDone_;
      load.progress_ =
          0.9f * static_cast<float>(load.stepsDone_) / static_cast<float>(def.prepare.size());
      return load.stepsDone_ >= def.prepare.size();
    }
    // Remembers whose step this is, as pendingAsync_ may change while the worker runs.
    backgroundOwner_ = pendingAsync_;
    backgroundFrames_ = step.frames;
    backgroundFramesSeen_ = 0;
    backgroundStep_ = std::async(std::launch::async, step.work);
  }
  // The frame the worker started in is the first of its frames.
  const bool current = backgroundOwner_ && backgroundOwner_ == pendingAsync_;
  const size_t total =
      current ? scenes_.find(pendingAsync_->scene_)->second.prepare.size() : size_t{1};
  // Adds part of the running step: with one of two steps done and two of four frames seen,
  // progress is 0.9 * 1.5 / 2 = 0.675.
  auto share = [&](float part) {
    pendingAsync_->progress_ =
        0.9f * (static_cast<float>(pendingAsync_->stepsDone_) + part) / static_cast<float>(total);
  };
  // A step of three frames started in frame 10 is collected in frame 12. If the worker needs
  // longer, get() blocks that frame until it is done.
  if (++backgroundFramesSeen_ < backgroundFrames_) {
    if (current)
      share(static_cast<float>(backgroundFramesSeen_) / static_cast<float>(backgroundFrames_));
    return false;
  }
  // A superseded load's worker still runs to its end; the new load starts next frame.
  finishBackgroundStep();
  if (!current) return false;
  ++pendingAsync_->stepsDone_;
  share(0.0f);
  return pendingAsync_->stepsDone_ >= total;
}

void Engine::finishBackgroundStep() {
  if (!backgroundStep_.valid()) return;
  backgroundOwner_.reset();
  // get() hands a failure of the step to the main thread, as a plain step's would be.
  std::future<void> step = std::move(backgroundStep_);
  step.get();
}

void Engine::switchScene(const std::string& name) {
  record("scene.load", name);
  // Objects created by the outgoing scene's last hooks go too.
  for (int pass = 0; pass < 4; ++pass) {
    bool any = false;
    for (size_t i = 0; i < objects_.size(); ++i) {
      Object* o = objects_[i].get();
      if (o && !o->parent_ && !o->persistent_ && !o->doomed_) {
        destroy(o);
        any = true;
      }
    }
    processDestroyQueue();  // doomed roots were queued when marked
    if (!any) break;
  }
  eachSystem([&](EngineSystem& sys) { sys.sceneUnloaded(*this); });
  // Systems hear sceneUnloaded while the old name is still active, and sceneLoaded under the new
  // name before anything of the new scene is built.
  activeScene_ = name;
  eachSystem([&](EngineSystem& sys) { sys.sceneLoaded(*this); });
  auto it = scenes_.find(name);
  // Holds back onCreate until this function returns, so a scene's scripts wake when the whole of
  // it stands. Both load calls accept only registered names, so the lookup above succeeds.
  CreationBatch batch(*this);
  if (it->second.build) it->second.build(*this);
}

void Engine::releaseUnusedAssets() {
  size_t dropped = 0;
  for (auto& purge : assetCaches_) dropped += purge();
  record("assets.release", {}, {}, static_cast<double>(dropped));
}

// ---- Templates ---------------------------------------------------------------------------

void Engine::registerTemplate(std::string path, TemplateBuilder build) {
  templates_[std::move(path)] = std::move(build);
}

bool Engine::hasTemplate(std::string_view path) const {
  return templates_.find(path) != templates_.end();
}

Object* Engine::instantiate(std::string_view path, Object* parent) {
  return instantiateAt(path, parent, nullptr, nullptr);
}

Object* Engine::instantiate(std::string_view path, Vec3 position, Quat rotation, Object* parent) {
  return instantiateAt(path, parent, &position, &rotation);
}

// position and rotation are both null or both set; only position is tested below.
Object* Engine::instantiateAt(std::string_view path, Object* parent, const Vec3* position,
                              const Quat* rotation) {
  auto it = templates_.find(path);
  if (it == templates_.end()) {
    Log::error("no template at resource path \"" + std::string(path) + "\"; nothing was created");
    return nullptr;
  }
  // Inside another batch (a scene build, an outer template) the template's own
  // scripts are woken here, so the caller can set up what it got.
  const size_t mark = batchPending_.size();
  Object* root = nullptr;
  {
    CreationBatch batch(*this);
    root = it->second(*this, parent);
    // Placed while the batch is still open, so the scripts waiting in it find the position set in
    // onCreate.
    if (root && position) root->transform().setPositionAndRotation(*position, *rotation);
  }
  if (batchDepth_ > 0) awakenPending(mark);
  return root;
}

}  // namespace engine

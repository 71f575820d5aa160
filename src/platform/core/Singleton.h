// The pieces every persistent manager is built from: a static instance that
// is a Ref (empty once its object is gone), a lookup that falls back to a
// search of the loaded objects (caching what it finds, possibly nothing, and
// never creating one), and a created flag that lives as long as the process.
// Each manager arranges these steps in its own order.
//
//   class Wallet : public engine::Script {
//    public:
//     static Wallet* Instance() { return slot.instance(); }
//    protected:
//     void onCreate() override {
//       if (slot.created()) { engine().destroy(&object()); return; }
//       slot.registerIfEmpty(this);
//       engine().keepAcrossLoads(&object());
//       slot.setCreated();
//     }
//    private:
//     static inline engine::SingletonSlot<Wallet> slot;
//   };
#pragma once

#include "platform/core/Engine.h"
#include "platform/core/ProcessStatic.h"
#include "platform/core/Ref.h"

namespace engine {

// Whether a manager's first copy registers itself before or after it is marked
// to survive scene loads.
enum class SingletonOrder { RegisterThenKeep, KeepThenRegister };

template <class T>
class SingletonSlot {
 public:
  // The registered object; when none is, the first active T among the loaded
  // objects, which is then registered. May be nullptr.
  [[nodiscard]] T* instance() {
    if (T* t = instance_.get()) return t;
    if (!Engine::hasCurrent()) return nullptr;
    instance_ = Ref<T>(Engine::current().findObjectOfType<T>());
    return instance_.get();
  }
  // The registered object alone, without a search.
  [[nodiscard]] T* registered() const { return instance_.get(); }
  // Registers `t` if nothing (alive) is registered yet.
  void registerIfEmpty(T* t) {
    if (!instance_.get()) instance_ = Ref<T>(t);
  }
  void set(T* t) { instance_ = Ref<T>(t); }

  [[nodiscard]] bool created() { return created_.get(); }
  void setCreated(bool on = true) { created_ = on; }

  // A later copy destroys its own object (taking effect at the end of the
  // frame) and gets false; the first copy registers itself if nothing is
  // registered, survives scene loads in the manager's own order of those two
  // steps, sets the created flag and gets true.
  bool claimOrDestroy(T* self, SingletonOrder order = SingletonOrder::RegisterThenKeep) {
    Engine& e = self->engine();
    if (created()) {
      e.destroy(&self->object());
      return false;
    }
    if (order == SingletonOrder::KeepThenRegister) e.keepAcrossLoads(&self->object());
    registerIfEmpty(self);
    if (order == SingletonOrder::RegisterThenKeep) e.keepAcrossLoads(&self->object());
    setCreated();
    return true;
  }

 private:
  Ref<T> instance_;
  ProcessStatic<bool> created_{false};
};

}  // namespace engine

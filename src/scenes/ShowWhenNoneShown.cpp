/*
 * Each late frame sets the target from the watched objects' own active flags; empty references
 * count as not shown, and an empty list shows the target.
 */
#include "scenes/ShowWhenNoneShown.h"

#include <algorithm>

namespace savanna::scenes {

void ShowWhenNoneShown::onLateFrame() {
  engine::Object* t = target.get();
  if (!t) return;
  bool anyShown =
      std::any_of(watched.begin(), watched.end(),
                  [](const engine::Ref<engine::Object>& w) { return w && w->activeSelf(); });
  t->setActive(!anyShown);
}

}  // namespace savanna::scenes

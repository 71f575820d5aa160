// The loading screens' bar: a scene load's progress shown on an image's fill,
// polled on real time so that it moves while the game is frozen.
#pragma once

#include <memory>

#include "platform/core/AsyncSceneLoad.h"
#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"
#include "platform/ui/Image.h"

namespace engine {

// Every `interval` seconds of real time until `load` is done, its progress as
// `bar`'s fill (no bar, no fill); done at once for a load that already is.
inline Sequence showLoadProgress(std::shared_ptr<AsyncSceneLoad> load, Ref<Image> bar,
                                 double interval = 0.1) {
  while (!load->isDone()) {
    if (Image* fill = bar.get()) fill->setFillAmount(load->progress());
    co_await waitRealSeconds(interval);
  }
}

}  // namespace engine

// The loading screens' bar: a scene load's progress shown on an image's fill,
// polled on real time so that it moves while the game is frozen.
#pragma once

#include <memory>

#include "platform/core/AsyncSceneLoad.h"
#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"
#include "platform/ui/Image.h"

namespace savanna {

// Every `interval` seconds of real time until `load` is done, its progress as
// `bar`'s fill (no bar, no fill); done at once for a load that already is.
inline engine::Sequence showLoadProgress(std::shared_ptr<engine::AsyncSceneLoad> load,
                                         engine::Ref<engine::Image> bar, double interval = 0.1) {
  while (!load->isDone()) {
    if (engine::Image* fill = bar.get()) fill->setFillAmount(load->progress());
    co_await engine::waitRealSeconds(interval);
  }
}

}  // namespace savanna

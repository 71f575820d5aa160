/*
 * Keeps the caption in step with the carousel by polling: when the carousel's weapon name differs
 * from shown_, read() loads the new name and ratings. read() sets target_, and onFrame() moves
 * each bar towards it a little at a time.
 */
#include "menus/CarouselStats.h"

#include <algorithm>

#include "menus/AnimalUIController.h"
#include "platform/core/Engine.h"
#include "progress/AnimalsStoreController.h"

namespace savanna {

bool CarouselStats::read() {
  AnimalUIController* c = carousel.get();
  AnimalsStoreController* arsenal = AnimalsStoreController::Instance();
  // shown_ stays unchanged here, so onFrame tries again while the names differ.
  if (!c || !arsenal) return false;
  shown_ = c->currentWeaponName();
  if (engine::Text* t = nameText.get()) t->setText(shown_);
  for (const auto& w : arsenal->AllWeapons) {
    if (w.WeaponName != shown_) continue;
    target_ = {w.DamageBar, w.AccuracyBar, w.clipBar, w.FireRateBar};
    return true;
  }
  // No catalogue entry: the bars shrink to empty.
  target_ = {};
  return false;
}

void CarouselStats::onEnable() {
  read();
}

void CarouselStats::onFrame() {
  AnimalUIController* c = carousel.get();
  if (c && c->currentWeaponName() != shown_) read();
  // Unscaled time keeps the bars moving at time scale 0. The 0.1 s cap limits one frame to 2.5 *
  // 0.1 = 0.25 of a bar, even after a long stall.
  const float step =
      growPerSecond * std::min(static_cast<float>(engine().unscaledDeltaTime()), 0.1f);
  for (size_t i = 0; i < bars.size(); ++i) {
    engine::Image* fill = bars[i].get();
    if (!fill) continue;
    const float now = fill->fillAmount();
    // Limits the move both ways without overshooting: from 0.50 to 0.52 with a step of 0.04 it
    // moves just 0.02.
    fill->setFillAmount(now + std::clamp(target_[i] - now, -step, step));
  }
}

}  // namespace savanna

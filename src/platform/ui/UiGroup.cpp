/*
 * Walks from an object up through its parents and combines the groups found there; nothing is
 * cached, so a changed group counts from the next call.
 */
#include "platform/ui/UiGroup.h"

#include <cmath>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {

UiGroup::~UiGroup() = default;

void UiGroup::setAlpha(float alpha) {
  alpha_ = std::isnan(alpha) ? 0.0f : clamp01(alpha);
}

bool UiGroup::allowsInteraction(const Object& object) {
  for (const Object* o = &object; o; o = o->parent()) {
    for (const UiGroup* g : o->getComponents<UiGroup>()) {
      if (g->isActiveAndEnabled() && !g->interactable_) return false;
    }
  }
  return true;
}

float UiGroup::alphaInHierarchy(const Object& object) {
  float a = 1.0f;
  for (const Object* o = &object; o; o = o->parent()) {
    for (const UiGroup* g : o->getComponents<UiGroup>()) {
      // Fades multiply: 0.5 on a panel inside a 0.5 parent gives 0.25.
      if (g->isActiveAndEnabled()) a *= g->alpha_;
    }
  }
  return a;
}

}  // namespace engine

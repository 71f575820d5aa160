#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiGroup.h"

namespace engine {

UiSystem::~UiSystem() = default;

void UiSystem::remove(Canvas* c) {
  std::erase(canvases_, c);
}

std::vector<Canvas*> UiSystem::canvasesInOrder() const {
  std::vector<Canvas*> out;
  for (Canvas* c : canvases_) {
    if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
  }
  // Stable, so canvases of equal order keep creation order: the later one on top.
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortOrder() < b->sortOrder();
  });
  return out;
}

Object* UiSystem::hitInTree(Object& o, Vec2 point, bool sliders) {
  if (!o.activeInHierarchy() || o.isDoomed()) return nullptr;
  for (const UiGroup* g : o.getComponents<UiGroup>()) {
    if (g->isActiveAndEnabled() && !g->blocksInput()) return nullptr;
  }
  // Later siblings draw over earlier ones and children over their parent, so the
  // topmost candidate is found by walking that order backwards.
  const auto& children = o.children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (Object* hit = hitInTree(**it, point, sliders)) return hit;
  }
  const RectLayout* r = o.getComponent<RectLayout>();
  if (!r || !r->worldRect().contains(point)) return nullptr;
  for (const Graphic* g : o.getComponents<Graphic>()) {
    if (g->isActiveAndEnabled() && g->raycastTarget()) return &o;
  }
  if (const Slider* s = sliders ? o.getComponent<Slider>() : nullptr;
      s && s->isInteractableInHierarchy())
    return &o;
  return nullptr;
}

Object* UiSystem::hitTest(Vec2 screenPoint) const {
  const std::vector<Canvas*> order = canvasesInOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (Object* hit = hitInTree((*it)->object(), (*it)->screenToCanvas(screenPoint), false))
      return hit;
  }
  return nullptr;
}

Button* UiSystem::buttonAt(Vec2 screenPoint) const {
  Object* hit = hitTest(screenPoint);
  return hit ? hit->getComponentInParent<Button>() : nullptr;
}

bool UiSystem::tap(Vec2 screenPoint) {
  Button* b = buttonAt(screenPoint);
  return b && b->click();
}

Slider* UiSystem::sliderAt(Vec2 screenPoint) const {
  // What lies on top, counting a slider's rect as drawn where the slider is
  // (it needs no graphic of its own): the slider, or a graphic within it.
  const std::vector<Canvas*> order = canvasesInOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Object* hit = hitInTree((*it)->object(), (*it)->screenToCanvas(screenPoint), true);
    if (!hit) continue;
    Slider* s = hit->getComponentInParent<Slider>();
    return s && s->isInteractableInHierarchy() ? s : nullptr;
  }
  return nullptr;
}

void UiSystem::slide(Slider& slider, Vec2 screenPoint) {
  const RectLayout* r = slider.getComponent<RectLayout>();
  if (!r || r->worldRect().width <= 0) return;
  // Into the coordinates of the canvas the slider is laid out on.
  Vec2 p = screenPoint;
  for (Object* o = &slider.object(); o; o = o->parent()) {
    const Canvas* c = o->getComponent<Canvas>();
    if (c && c->isRootCanvas()) {
      p = c->screenToCanvas(screenPoint);
      break;
    }
  }
  const Rect rect = r->worldRect();
  slider.setNormalizedValue(std::clamp((p.x - rect.x) / rect.width, 0.0f, 1.0f));
}

}  // namespace engine

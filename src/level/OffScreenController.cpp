/*
 * Passes target registrations on to one indicator component and keeps the reference once found.
 * Creation searches the scene for it; later uses that still find none fall back to this object's
 * own component.
 */
#include "level/OffScreenController.h"

#include "level/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace savanna {

OffScreenController* OffScreenController::Instance() {
  // Empty when no controller has registered itself yet or the last one is gone; the search result
  // below is stored, so later calls skip the search.
  if (OffScreenController* c = _Instance->get()) return c;
  if (!engine::Engine::hasCurrent()) return nullptr;
  _Instance = engine::Ref<OffScreenController>(
      engine::Engine::current().findObjectOfType<OffScreenController>());
  return _Instance->get();
}

void OffScreenController::onCreate() {
  if (!_Instance->get()) _Instance = engine::Ref<OffScreenController>(this);
  if (!offScreenIndicator)
    offScreenIndicator = engine().findObjectOfType<engine::OffScreenIndicator>();
}

engine::OffScreenIndicator* OffScreenController::indicator() {
  if (!offScreenIndicator) offScreenIndicator = getComponent<engine::OffScreenIndicator>();
  return offScreenIndicator.get();
}

void OffScreenController::AddObjectToOffScreenIndicator(engine::Object* targetObject, int id) {
  engine::OffScreenIndicator* ind = indicator();
  if (!ind) return;
  // The font is set again at each registration, so it is picked up even if the level controller
  // appeared after this object.
  if (GameManager* game = GameManager::Instance()) ind->labelFont = game->fontGlobal;
  ind->addTarget(targetObject, id);
}

void OffScreenController::RemoveObjectFromOffScreenIndicator(engine::Object* targetObject) {
  // No fallback lookup here: adding a target already stores the indicator it used.
  if (engine::OffScreenIndicator* ind = offScreenIndicator.get()) ind->removeTarget(targetObject);
}

engine::Color OffScreenController::GetColorValue(int index) {
  engine::OffScreenIndicator* ind = indicator();
  return ind ? ind->onScreenColor(index) : engine::Color::white();
}

}  // namespace savanna

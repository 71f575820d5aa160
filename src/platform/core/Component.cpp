#include "platform/core/Component.h"

#include "platform/core/Object.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }
Engine& Component::engine() const { return object_->engine(); }
bool Component::isDoomed() const { return doomed_ || object_->isDoomed(); }

}  // namespace engine

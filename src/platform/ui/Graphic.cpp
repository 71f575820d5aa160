#include "platform/ui/Graphic.h"

namespace engine {

Graphic::~Graphic() = default;

}  // namespace engine

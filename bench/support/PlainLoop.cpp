#include "PlainObjects.h"

namespace benchutil {

// In a file of its own, away from the one implementation, like an engine's loop.
void updateAll(std::vector<std::unique_ptr<PlainObject>>& objects) {
  for (auto& o : objects) o->update();
}

}  // namespace benchutil

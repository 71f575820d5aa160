/*
 * Supplies the baseline objects as PlainObject pointers; each update only increments a counter,
 * leaving the virtual call as the main cost.
 */
#include "PlainObjects.h"

namespace benchutil {
namespace {
struct Ticker final : PlainObject {
  int ticks = 0;
  void update() override { ++ticks; }
};
}  // namespace

std::vector<std::unique_ptr<PlainObject>> makePlainObjects(int count) {
  std::vector<std::unique_ptr<PlainObject>> out;
  out.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) out.push_back(std::make_unique<Ticker>());
  return out;
}
}  // namespace benchutil

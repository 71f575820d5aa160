// The baseline of the frame-loop benchmark: a plain vector of objects whose
// virtual per-frame function is called in a loop. The classes are defined in
// their own source file, as a real game's would be, so the compiler cannot
// turn the call into a direct one.
#pragma once

#include <memory>
#include <vector>

namespace benchutil {

struct PlainObject {
  virtual ~PlainObject() = default;
  virtual void update() = 0;
};

std::vector<std::unique_ptr<PlainObject>> makePlainObjects(int count);
void updateAll(std::vector<std::unique_ptr<PlainObject>>& objects);

}  // namespace benchutil

// A script with nothing to do: its start, per-frame and contact handlers are
// empty, so it has no hooks at all.
#pragma once

#include "platform/core/Script.h"

namespace savanna {

class takeDamage : public engine::Script {};

}  // namespace savanna

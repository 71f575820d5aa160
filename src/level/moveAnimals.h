// A script class with no fields and no behaviour.
#pragma once

#include "platform/core/Script.h"

namespace savanna {

class moveAnimals : public engine::Script {};

}  // namespace savanna

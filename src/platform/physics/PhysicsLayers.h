// Layer masks for physics queries and collision filtering.
//
// Every object sits on one of 32 layers (Object::layer()). A query takes a
// 32-bit mask and sees the colliders whose layer's bit is set in it; which
// layers collide with which is PhysicsWorld's layer matrix.
#pragma once

#include <cstdint>

namespace engine {

// Every layer.
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
// Objects on this layer are left out of queries that use the default mask.
inline constexpr int kIgnoreRaycastLayer = 2;
// The mask queries use when the caller names none: every layer but "ignore raycast".
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
// The bit of one layer (0 to 31).
[[nodiscard]] constexpr uint32_t layerBit(int layer) {
  return 1u << (static_cast<unsigned>(layer) & 31u);
}

// Whether a query sees trigger colliders.
enum class TriggerQuery { Collide, Ignore };

}  // namespace engine

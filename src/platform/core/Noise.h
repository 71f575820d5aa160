// Two-dimensional gradient (Perlin) noise.
#pragma once

namespace engine {

// Smooth noise over the plane, in [0, 1]; 0.5 at integer lattice points.
[[nodiscard]] float perlinNoise(float x, float y);

}  // namespace engine

/*
 * Stores a terrain grid and derives from it the box that the collider base uses for bounds.
 * setHeights() checks everything before changing any member, so a refused grid leaves the old one
 * whole, and it requests a rebuild only after the new heights are in place.
 */
#include "platform/physics/HeightfieldCollider.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/core/Log.h"

namespace engine {

bool HeightfieldCollider::setHeights(int columns, int rows, std::vector<float> heights,
                                     float spacingX, float spacingZ) {
  if (columns < 2 || rows < 2 ||
      heights.size() != static_cast<size_t>(columns) * static_cast<size_t>(rows)) {
    Log::error("heightfield of " + std::to_string(columns) + " x " + std::to_string(rows) +
               " samples with " + std::to_string(heights.size()) +
               " heights refused: it needs at least 2 x 2 samples and columns x rows heights");
    return false;
  }
  // Written as a negated comparison so that NaN is refused as well.
  if (!(spacingX > 0.0f) || !(spacingZ > 0.0f)) {
    Log::error("heightfield spacing must be above 0; the grid is unchanged");
    return false;
  }
  columns_ = columns;
  rows_ = rows;
  spacingX_ = spacingX;
  spacingZ_ = spacingZ;
  heights_ = std::move(heights);
  // The size check guarantees at least four heights, so both iterators can be dereferenced.
  auto [lo, hi] = std::minmax_element(heights_.begin(), heights_.end());
  minHeight_ = *lo;
  maxHeight_ = *hi;
  shapeChanged();
  return true;
}

float HeightfieldCollider::sample(int column, int row) const {
  if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return 0.0f;
  return heights_[static_cast<size_t>(row) * static_cast<size_t>(columns_) +
                  static_cast<size_t>(column)];
}

Vec3 HeightfieldCollider::localHalfExtents() const {
  // Without a grid, the formula below would give negative half-sizes.
  if (columns_ < 2) return {};
  return {0.5f * spacingX_ * static_cast<float>(columns_ - 1), 0.5f * (maxHeight_ - minHeight_),
          0.5f * spacingZ_ * static_cast<float>(rows_ - 1)};
}

Vec3 HeightfieldCollider::localMiddle() const {
  Vec3 half = localHalfExtents();
  // Heights from 2 to 6 give a middle of 4 and a half-height of 2.
  return {half.x, 0.5f * (minHeight_ + maxHeight_), half.z};
}

}  // namespace engine

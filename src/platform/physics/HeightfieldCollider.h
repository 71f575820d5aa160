// A terrain: a grid of heights sampled at regular spacing.
//
// Sample (column c, row r) sits at local (c × spacingX, heights[r × columns + c],
// r × spacingZ): the grid starts at the object's origin and runs along +x and
// +z. The collider owns the heights, and Bullet reads them in place (it does
// not copy them), so they are replaced only through setHeights(), which also
// rebuilds the shape. Heightfields are static: on an object with a Rigidbody
// they are left out of the body.
#pragma once

#include <vector>

#include "platform/physics/Collider.h"

namespace engine {

class HeightfieldCollider : public Collider {
 public:
  HeightfieldCollider() : Collider(ColliderShape::Heightfield) {}

  // Replaces the grid. `heights` holds columns × rows values, row by row; a
  // grid smaller than 2 × 2 or a size mismatch is refused with an error.
  bool setHeights(int columns, int rows, std::vector<float> heights, float spacingX = 1.0f,
                  float spacingZ = 1.0f);

  [[nodiscard]] int columns() const { return columns_; }
  [[nodiscard]] int rows() const { return rows_; }
  [[nodiscard]] float spacingX() const { return spacingX_; }
  [[nodiscard]] float spacingZ() const { return spacingZ_; }
  [[nodiscard]] const std::vector<float>& heights() const { return heights_; }
  // Lowest and highest sample.
  [[nodiscard]] float minHeight() const { return minHeight_; }
  [[nodiscard]] float maxHeight() const { return maxHeight_; }
  // The sample at (column, row), 0 outside the grid.
  [[nodiscard]] float sample(int column, int row) const;

 protected:
  [[nodiscard]] Vec3 localHalfExtents() const override;
  // The middle of the grid's box: Bullet centres the shape there, on the
  // height range too, so the body sits offset from the object by this much.
  [[nodiscard]] Vec3 localMiddle() const override;

 private:
  int columns_ = 0;
  int rows_ = 0;
  float spacingX_ = 1.0f;
  float spacingZ_ = 1.0f;
  float minHeight_ = 0.0f;
  float maxHeight_ = 0.0f;
  std::vector<float> heights_;
};

}  // namespace engine

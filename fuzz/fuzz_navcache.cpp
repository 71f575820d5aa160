// The baked navigation mesh reader on crafted files. The checksum is set right
// for each input so that the mutations reach the tile checks; a mesh that is
// accepted must answer queries without fault.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/Hash.h"
#include "platform/core/Random.h"
#include "platform/kits/nav/NavMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  if (bytes.size() >= 24) {
    const uint64_t payload = bytes.size() - 24;
    std::memcpy(bytes.data() + 8, &payload, 8);
    const uint64_t h = engine::fnv1a(bytes.data() + 24, payload);
    std::memcpy(bytes.data() + 16, &h, 8);
  }
  std::string error;
  auto mesh = engine::NavMesh::deserialize(bytes, &error);
  if (!mesh) return 0;
  using engine::Vec3;
  const Vec3 lo = mesh->boundsMin(), hi = mesh->boundsMax();
  const Vec3 mid{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
  std::vector<Vec3> corners;
  (void)mesh->findPath(lo, hi, corners);
  (void)mesh->findPath(mid, hi, corners);
  (void)mesh->nearestPoint(mid, {4, 4, 4});
  (void)mesh->raycast(lo, hi);
  (void)mesh->heightAt(mid, {2, 50, 2});
  (void)mesh->isOnMesh(mid, 0.5f, 1.0f);
  engine::Random rng(7);
  (void)mesh->randomPointAround(mid, 20.0f, rng);
  (void)mesh->serialize();
  return 0;
}

#include "app/look/CreatureMesh.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/look/CreaturePose.h"

namespace savanna::look {

using engine::Color;
using engine::Quat;
using engine::Vec3;

namespace {

using content::LookFeature;

Color shade(Color c, float f) {
  return {std::min(1.0f, c.r * f), std::min(1.0f, c.g * f), std::min(1.0f, c.b * f), 1};
}
Color hex(unsigned rgb) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
          static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
          1};
}
float noise3(Vec3 p) {
  uint32_t h = static_cast<uint32_t>(static_cast<int>(std::floor(p.x * 9)) * 73856093) ^
               static_cast<uint32_t>(static_cast<int>(std::floor(p.y * 9)) * 19349663) ^
               static_cast<uint32_t>(static_cast<int>(std::floor(p.z * 9)) * 83492791);
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>(h & 0xFFFF) / 65535.0f;
}

// One cross-section of a loft: an ellipse about `c` across the direction `t`.
struct Ring {
  Vec3 c;
  Vec3 t;
  float rx, ry;
  int b0, b1;
  float w;  // of b0
};

// What a vertex looks like: its colour and how much coat pattern it carries.
struct Paint {
  Color color;
  float pattern = 0;
};
// Called with the rest position, the outward direction and the share of the
// loft's length (0 at its start).
using PaintFn = std::function<Paint(Vec3, Vec3, float)>;

PaintFn flat(Color c, float pattern = 0) {
  return [c, pattern](Vec3, Vec3, float) { return Paint{c, pattern}; };
}

class Builder {
 public:
  Builder(CreatureMesh& m, Detail detail) : m_(m), detail_(detail) {}

  // Sweeps rings of `seg` sides through `rings` and closes the ends: into a
  // point just beyond the last ring, or with `round` into a dome (bit 1 the
  // start, bit 2 the end) where the end shows. The first ring's y axis is
  // `up` across its direction; each later ring carries the one before it
  // over (parallel transport), so a bending loft never twists or flips its
  // rings. `bump` roughens the radius (fleece). The coarser builds keep every
  // other (every third) ring and fewer sides, and the far-off one drops
  // details too small to see.
  void loft(const std::vector<Ring>& all, int seg, const PaintFn& paint, Vec3 up = Vec3::up(),
            float bump = 0, int round = 0) {
    const size_t step = detail_ == Detail::Full ? 1 : detail_ == Detail::Far ? 2 : 3;
    if (detail_ == Detail::Distant) {
      float r = 0, len = 0;
      for (size_t i = 0; i < all.size(); ++i) {
        r = std::max({r, all[i].rx, all[i].ry});
        if (i) len += (all[i].c - all[i - 1].c).length();
      }
      if (r < 0.04f && len < 0.08f) return;
    }
    std::vector<Ring> rings;
    for (size_t i = 0; i < all.size(); ++i)
      if (all.size() <= 4 || i % step == 0 || i + 1 == all.size()) rings.push_back(all[i]);
    if (detail_ == Detail::Far) seg = std::max(3, (seg * 6 + 5) / 10);
    if (detail_ == Detail::Distant) {
      seg = std::max(3, (seg * 4 + 5) / 10);
      round = 0;
    }
    // A dome: one ring more at each rounded end, drawn in toward the pole.
    for (int end = 0; end < 2; ++end) {
      if (!(round & (1 << end))) continue;
      const Ring& r = end ? rings.back() : rings.front();
      Ring d = r;
      const Vec3 t = r.t.normalized() * (end ? 1.0f : -1.0f);
      d.c = r.c + t * (0.55f * std::min(r.rx, r.ry));
      d.rx = r.rx * 0.78f;
      d.ry = r.ry * 0.78f;
      if (end)
        rings.push_back(d);
      else
        rings.insert(rings.begin(), d);
    }
    // No ring may turn so far from the one before that their rims cross:
    // where a thick loft bends sharply its rings lean over the bend instead,
    // and the inside of the bend is never folded through the outside.
    for (size_t i = 1; i < rings.size(); ++i) {
      const Vec3 prev = rings[i - 1].t.normalized();
      Vec3 t = rings[i].t.normalized();
      const Vec3 gap = rings[i].c - rings[i - 1].c;
      const float reach = std::max({rings[i].rx, rings[i].ry, rings[i - 1].rx, rings[i - 1].ry});
      const float room = std::min(engine::dot(gap, prev), engine::dot(gap, t));
      const float limit = std::asin(std::clamp(0.8f * room / std::max(reach, 1e-5f), 0.0f, 1.0f));
      const float angle = std::acos(std::clamp(engine::dot(prev, t), -1.0f, 1.0f));
      if (angle > limit && angle > 1e-4f) {
        const Vec3 axis = engine::cross(prev, t);
        if (axis.sqrLength() > 1e-10f)
          rings[i].t = Quat::angleAxis(limit * engine::kRad2Deg, axis) * prev;
        else
          rings[i].t = prev;
      }
    }
    const uint32_t base = static_cast<uint32_t>(m_.vertices.size());
    float along = 0, total = 0;
    for (size_t i = 1; i < rings.size(); ++i) total += (rings[i].c - rings[i - 1].c).length();
    total = std::max(total, 1e-4f);
    Vec3 u = up;
    for (size_t i = 0; i < rings.size(); ++i) {
      const Ring& r = rings[i];
      if (i > 0) along += (r.c - rings[i - 1].c).length();
      Vec3 t = r.t.normalized();
      Vec3 carried = u - t * engine::dot(u, t);
      if (carried.sqrLength() < 1e-4f) carried = up - t * engine::dot(up, t);
      if (carried.sqrLength() < 1e-6f)
        carried = Vec3::forward() - t * engine::dot(Vec3::forward(), t);
      u = carried.normalized();
      Vec3 side = engine::cross(u, t).normalized();
      for (int k = 0; k < seg; ++k) {
        float a = 2 * engine::kPi * static_cast<float>(k) / static_cast<float>(seg);
        Vec3 out = side * std::cos(a) + u * std::sin(a);
        Vec3 p = r.c + side * (r.rx * std::cos(a)) + u * (r.ry * std::sin(a));
        if (bump > 0) p = p + out * (bump * (noise3(p) - 0.3f) * std::min(r.rx, r.ry));
        Paint pt = paint(p, out, along / total);
        push(p, pt, along, r.b0, r.b1, r.w);
      }
    }
    const uint32_t n = static_cast<uint32_t>(rings.size()), s = static_cast<uint32_t>(seg);
    for (uint32_t i = 0; i + 1 < n; ++i)
      for (uint32_t k = 0; k < s; ++k) {
        uint32_t a = base + i * s + k, b = base + i * s + (k + 1) % s, c = a + s, d = b + s;
        m_.indices.insert(m_.indices.end(), {a, b, c, b, d, c});
      }
    // Caps: a point just beyond each end.
    for (int end = 0; end < 2; ++end) {
      const Ring& r = end ? rings.back() : rings.front();
      Vec3 t = r.t.normalized() * (end ? 1.0f : -1.0f);
      const bool dome = (round & (1 << end)) != 0;
      Vec3 pole = r.c + t * ((dome ? 0.5f : 0.35f) * std::min(r.rx, r.ry));
      Paint pt = paint(pole, t, end ? 1.0f : 0.0f);
      uint32_t pi = static_cast<uint32_t>(m_.vertices.size());
      push(pole, pt, end ? along : 0.0f, r.b0, r.b1, r.w);
      uint32_t ring = base + (end ? (n - 1) * s : 0);
      for (uint32_t k = 0; k < s; ++k) {
        uint32_t a = ring + k, b = ring + (k + 1) % s;
        if (end)
          m_.indices.insert(m_.indices.end(), {pi, a, b});
        else
          m_.indices.insert(m_.indices.end(), {pi, b, a});
      }
    }
  }

  // A tapering horn (or tine, tusk, beard) from `from` along `dir`, turning
  // by `bend` degrees about `axis` over its length.
  void horn(Vec3 from, Vec3 dir, Vec3 axis, float bend, float length, float r0, float r1, int b,
            Color c, int steps = 4, int seg = 5) {
    std::vector<Ring> rings;
    Vec3 p = from, d = dir.normalized();
    for (int i = 0; i <= steps; ++i) {
      float t = static_cast<float>(i) / static_cast<float>(steps);
      rings.push_back({p, d, r0 + (r1 - r0) * t, r0 + (r1 - r0) * t, b, b, 1});
      p = p + d * (length / static_cast<float>(steps));
      d = Quat::angleAxis(bend / static_cast<float>(steps), axis) * d;
    }
    loft(rings, seg, flat(c));
  }

  void finish() {
    std::vector<Vec3> n(m_.vertices.size());
    auto at = [&](uint32_t i) {
      const float* p = m_.vertices[i].pos;
      return Vec3{p[0], p[1], p[2]};
    };
    for (size_t i = 0; i + 2 < m_.indices.size(); i += 3) {
      uint32_t a = m_.indices[i], b = m_.indices[i + 1], c = m_.indices[i + 2];
      Vec3 f = engine::cross(at(b) - at(a), at(c) - at(a));
      n[a] += f;
      n[b] += f;
      n[c] += f;
    }
    for (size_t i = 0; i < n.size(); ++i) {
      Vec3 v = n[i].normalized();
      m_.vertices[i].normal[0] = v.x;
      m_.vertices[i].normal[1] = v.y;
      m_.vertices[i].normal[2] = v.z;
    }
  }

 private:
  void push(Vec3 p, const Paint& pt, float along, int b0, int b1, float w) {
    SkinVertex v{};
    v.pos[0] = p.x;
    v.pos[1] = p.y;
    v.pos[2] = p.z;
    v.color[0] = pt.color.r;
    v.color[1] = pt.color.g;
    v.color[2] = pt.color.b;
    v.pattern[0] = along;
    v.pattern[1] = pt.pattern;
    v.bones[0] = static_cast<float>(b0);
    v.bones[1] = static_cast<float>(b1);
    v.weight = w;
    m_.vertices.push_back(v);
  }
  CreatureMesh& m_;
  Detail detail_;
};

const Bone& bone(const Skeleton& s, int b) {
  return s.bones[static_cast<size_t>(b)];
}

Vec3 dirOf(const Skeleton& s, int b) {
  return (bone(s, b).tail - bone(s, b).head).normalized();
}

// Rings along a path of bone joints, span i carried by bones[i]; `radius(t)`
// gives (rx, ry) at share t of the length. The centres follow a smooth curve
// through the joints and each ring faces along it, so a bend turns the rings
// a little at a time instead of folding them over one another. Near a joint
// a ring is shared between the bones on either side of it, evenly at the
// joint itself, so bending the joint stretches the skin rather than tearing
// it; how far the sharing reaches grows with the flesh there.
std::vector<Ring> sweep(const std::vector<Vec3>& path, const std::vector<int>& bones, int rings,
                        const std::function<std::pair<float, float>(float)>& radius) {
  std::vector<float> acc{0};
  for (size_t i = 1; i < path.size(); ++i)
    acc.push_back(acc.back() + (path[i] - path[i - 1]).length());
  const float total = std::max(acc.back(), 1e-4f);
  const size_t spans = path.size() - 1;
  auto point = [&](size_t i) -> Vec3 {
    // Beyond the ends, the end spans carried straight on.
    if (i == static_cast<size_t>(-1)) return path[0] * 2 - path[1];
    if (i >= path.size()) return path[spans] * 2 - path[spans - 1];
    return path[i];
  };
  auto centre = [&](float d) {
    size_t seg = 0;
    while (seg + 1 < spans && acc[seg + 1] < d) ++seg;
    const float u =
        std::clamp((d - acc[seg]) / std::max(1e-4f, acc[seg + 1] - acc[seg]), 0.0f, 1.0f);
    if (spans == 1) return lerp(path[0], path[1], u);
    // A Hermite curve through the joints whose tangents are scaled to the
    // spans either side, so a short span between long ones does not loop.
    const float len = acc[seg + 1] - acc[seg];
    const float before = seg > 0 ? acc[seg] - acc[seg - 1] : len;
    const float after = seg + 2 <= spans ? acc[seg + 2] - acc[seg + 1] : len;
    const Vec3 p0 = point(seg - 1), p1 = path[seg], p2 = path[seg + 1], p3 = point(seg + 2);
    const Vec3 m1 = (p2 - p0) * (len / std::max(1e-4f, before + len));
    const Vec3 m2 = (p3 - p1) * (len / std::max(1e-4f, len + after));
    const float u2 = u * u, u3 = u2 * u;
    return p1 * (2 * u3 - 3 * u2 + 1) + m1 * (u3 - 2 * u2 + u) + p2 * (3 * u2 - 2 * u3) +
           m2 * (u3 - u2);
  };
  std::vector<Ring> out;
  const float eps = total * 0.01f;
  for (int r = 0; r < rings; ++r) {
    const float t = static_cast<float>(r) / static_cast<float>(rings - 1);
    const float d = t * total;
    size_t seg = 0;
    while (seg + 1 < spans && acc[seg + 1] < d) ++seg;
    const Vec3 c = centre(d);
    Vec3 dir = centre(std::min(total, d + eps)) - centre(std::max(0.0f, d - eps));
    if (dir.sqrLength() < 1e-12f) dir = path[seg + 1] - path[seg];
    auto [rx, ry] = radius(t);
    // The nearer joint of this span, and how far from it the ring is.
    int b0 = bones[seg], b1 = b0;
    float w = 1;
    const float toStart = d - acc[seg], toEnd = acc[seg + 1] - d;
    const bool startJoint = seg > 0 && toStart <= toEnd;
    const bool endJoint = seg + 1 < spans && toEnd < toStart;
    if (startJoint || endJoint) {
      const size_t other = startJoint ? seg - 1 : seg + 1;
      const float near = startJoint ? toStart : toEnd;
      const float shortest = std::min(acc[seg + 1] - acc[seg], acc[other + 1] - acc[other]);
      const float reach = std::min(0.5f * shortest, std::max(0.3f * shortest, std::max(rx, ry)));
      const float k = std::clamp(near / std::max(reach, 1e-4f), 0.0f, 1.0f);
      b1 = bones[other];
      w = 0.5f + 0.5f * k * k * (3 - 2 * k);
    }
    out.push_back({c, dir, rx, ry, b0, b1, w});
  }
  return out;
}

void quadrupedBody(Builder& B, const CreatureSpec& c, const Skeleton& s) {
  const float D = c.bodyDepth, W = c.width, hs = c.headSize;
  const bool cat = c.plan == BodyPlan::BigCat;
  const bool hoofed = c.plan == BodyPlan::HoofedRunner || c.plan == BodyPlan::HeavyGrazer ||
                      c.plan == BodyPlan::PigLike || c.plan == BodyPlan::Pachyderm;
  const bool fleece = c.has(content::kFleece);
  const bool stripes = c.pattern == content::Pattern::Stripes;
  const Color belly = c.belly;
  const bool lightBelly = c.has(content::kWhiteBelly);
  // ---- the torso ----
  const Vec3 pelvis = bone(s, s.pelvis).tail, mid = bone(s, s.spine).head,
             chest = bone(s, s.chest).head, neck = bone(s, s.neck).head;
  const Vec3 rump = pelvis + (pelvis - mid).normalized() * (D * 0.38f);
  struct Profile {
    std::array<float, 7> x, y, dy;
  };
  // At shares 0, .1, .3, .5, .7, .88, 1 from the rump.
  Profile pr{{0.4f, 0.85f, 0.95f, 0.92f, 0.95f, 1.0f, 0.6f},
             {0.45f, 0.85f, 0.95f, 0.92f, 0.97f, 1.0f, 0.62f},
             {0, 0, 0, 0, 0, 0, 0.05f}};
  switch (c.plan) {
    case BodyPlan::BigCat:
      if (c.has(content::kTearLines))
        pr = {{0.4f, 0.75f, 0.72f, 0.6f, 0.8f, 1.0f, 0.6f},
              {0.45f, 0.7f, 0.6f, 0.55f, 0.85f, 1.1f, 0.6f},
              {0, 0.03f, 0.1f, 0.14f, 0.02f, -0.05f, 0.05f}};
      else
        pr = {{0.4f, 0.85f, 0.9f, 0.82f, 0.9f, 1.0f, 0.6f},
              {0.45f, 0.85f, 0.85f, 0.78f, 0.92f, 1.0f, 0.62f},
              {0, 0, 0.04f, 0.06f, 0, -0.03f, 0.04f}};
      break;
    case BodyPlan::Bear:
      pr = {{0.5f, 0.92f, 1.0f, 1.0f, 1.0f, 0.95f, 0.6f},
            {0.5f, 0.9f, 0.95f, 0.95f, 1.05f, 1.08f, 0.62f},
            {0, 0, 0, 0, 0.05f, 0.14f, 0.08f}};
      break;
    case BodyPlan::PigLike:
    case BodyPlan::HeavyGrazer:
    case BodyPlan::Pachyderm:
      pr = {{0.55f, 0.92f, 1.0f, 1.05f, 1.02f, 0.95f, 0.6f},
            {0.55f, 0.9f, 1.0f, 1.05f, 1.02f, 0.97f, 0.62f},
            {0, 0, -0.02f, -0.04f, -0.02f, 0, 0.04f}};
      break;
    case BodyPlan::Primate:
      // A narrow waist under a broad chest.
      pr = {{0.45f, 0.62f, 0.6f, 0.62f, 0.8f, 0.85f, 0.6f},
            {0.5f, 0.75f, 0.72f, 0.8f, 1.0f, 1.05f, 0.7f},
            {0, 0, 0, 0, 0, 0.05f, 0.08f}};
      break;
    default:
      break;
  }
  auto at = [](const std::array<float, 7>& v, float t) {
    static constexpr std::array<float, 7> ts{0, 0.1f, 0.3f, 0.5f, 0.7f, 0.88f, 1};
    for (size_t i = 1; i < ts.size(); ++i)
      if (t <= ts[i]) return v[i - 1] + (v[i] - v[i - 1]) * (t - ts[i - 1]) / (ts[i] - ts[i - 1]);
    return v.back();
  };
  const float puff = fleece ? 1.22f : 1.0f;

  // ---- the body and neck: one loft from the rump to inside the skull ----
  // One surface, so the neck grows out of the chest with no seam where two
  // skins cut through each other. Its spans ride on the pelvis, spine, chest,
  // neck and head, shared at each joint.
  const Vec3 poll = bone(s, s.neck).tail;
  const float neckR = std::max(D * (c.plan == BodyPlan::HoofedRunner ? 0.28f : 0.42f), hs * 0.4f);
  const float headR = hs * 0.42f;
  const Vec3 hd = dirOf(s, s.head);
  const Vec3 neckDir = (poll - neck).normalized();
  const std::vector<Vec3> path{
      rump, pelvis, mid, chest, neck, poll, poll + neckDir * (headR * 0.5f)};
  float total = 0, chestAt = 0, neckAt = 0, pollAt = 0;
  for (size_t i = 1; i < path.size(); ++i) {
    total += (path[i] - path[i - 1]).length();
    if (i == 3) chestAt = total;
    if (i == 4) neckAt = total;
    if (i == 5) pollAt = total;
  }
  // The torso's profile runs to just past the chest; the neck's from its
  // joint to the poll; between them the chest narrows into the neck.
  const float torsoEnd = chestAt + (neckAt - chestAt) * 0.3f;
  const float neckFrom = neckAt + (pollAt - neckAt) * 0.3f;
  const float neckSide = (fleece ? 1.1f : 0.85f) * std::min(1.0f, W / D * 0.9f + 0.3f);
  const float neckDeep = c.plan == BodyPlan::HoofedRunner ? 1.25f : 1.0f;
  auto neckRadius = [&](float d) {
    const float u = std::clamp((d - neckAt) / std::max(1e-4f, pollAt - neckAt), 0.0f, 1.0f);
    const float r = neckR + (headR * 0.85f - neckR) * u;
    return std::pair{r * neckSide, r * neckDeep};
  };
  auto torsoShare = [&](float d) { return std::min(d / torsoEnd, 1.0f) * 0.88f; };
  auto blendToNeck = [&](float d) {
    const float k = std::clamp((d - torsoEnd) / std::max(1e-4f, neckFrom - torsoEnd), 0.0f, 1.0f);
    return k * k * (3 - 2 * k);
  };
  constexpr int kBodyRings = 16;
  std::vector<Ring> trunkRings =
      sweep(path, {s.pelvis, s.pelvis, s.spine, s.chest, s.neck, s.head}, kBodyRings, [&](float t) {
        const float d = t * total, tt = torsoShare(d), k = blendToNeck(d);
        const float tx = W * 0.5f * at(pr.x, tt) * puff, ty = D * 0.5f * at(pr.y, tt) * puff;
        auto [nx, ny] = neckRadius(d);
        return std::pair{tx + (nx - tx) * k, ty + (ny - ty) * k};
      });
  for (size_t i = 0; i < trunkRings.size(); ++i) {
    const float d = static_cast<float>(i) / static_cast<float>(kBodyRings - 1) * total;
    trunkRings[i].c.y += D * at(pr.dy, torsoShare(d)) * (1 - blendToNeck(d));
  }
  const float neckShare = (torsoEnd + neckFrom) * 0.5f / total;
  const bool greyBack = c.has(content::kGreyBack);
  B.loft(
      trunkRings, 12,
      [&](Vec3, Vec3 out, float t) {
        if (t > neckShare) {
          if (out.y < -0.6f && lightBelly) return Paint{belly, 0};
          return Paint{c.body, 1};
        }
        if (greyBack && out.y > -0.3f && t > 0.05f) return Paint{c.accent, 0};
        if (out.y < -0.55f && (lightBelly || !stripes))
          return Paint{lightBelly ? belly : shade(c.body, 1.08f), lightBelly ? 0.0f : 0.6f};
        float w = stripes ? std::clamp((out.y + 0.7f) * 2.0f, 0.0f, 1.0f) : 1.0f;
        return Paint{c.body, w};
      },
      Vec3::up(), fleece ? 0.5f : 0.0f, 1);

  // ---- the head ----
  const Vec3 hUp = Quat::angleAxis(-90, Vec3::right()) * hd;
  const float headLen = s.boneLength(s.head);
  std::array<float, 7> hx{0.55f, 0.95f, 1.0f, 0.85f, 0.62f, 0.5f, 0.3f};
  std::array<float, 7> hy{0.55f, 0.95f, 1.0f, 0.8f, 0.6f, 0.5f, 0.3f};
  Color muzzle = c.body;
  switch (c.plan) {
    case BodyPlan::HoofedRunner:
      hx = {0.5f, 0.85f, 0.78f, 0.55f, 0.45f, 0.42f, 0.25f};
      hy = {0.55f, 0.95f, 0.85f, 0.62f, 0.52f, 0.48f, 0.3f};
      muzzle = shade(c.body, 0.6f);
      break;
    case BodyPlan::HeavyGrazer:
      // A bovine face: a broad flat brow, the face barely narrowing down to a
      // wide square muzzle, not a horse's long taper.
      hx = {0.72f, 1.08f, 1.02f, 0.86f, 0.8f, 0.9f, 0.66f};
      hy = {0.66f, 0.95f, 0.78f, 0.6f, 0.56f, 0.62f, 0.44f};
      muzzle = hex(0x4A403A);
      break;
    case BodyPlan::PigLike:
      hx = {0.7f, 1.0f, 0.9f, 0.72f, 0.55f, 0.48f, 0.46f};
      hy = {0.7f, 1.0f, 0.88f, 0.68f, 0.52f, 0.46f, 0.44f};
      muzzle = c.accent;
      break;
    case BodyPlan::Bear:
      hx = {0.6f, 1.0f, 1.0f, 0.62f, 0.45f, 0.4f, 0.22f};
      hy = {0.6f, 1.0f, 0.95f, 0.6f, 0.42f, 0.38f, 0.22f};
      muzzle = c.accent;
      break;
    case BodyPlan::Pachyderm:
      if (c.trunk) {
        hx = {0.7f, 1.0f, 1.05f, 0.95f, 0.75f, 0.55f, 0.4f};
        hy = {0.8f, 1.1f, 1.1f, 0.95f, 0.75f, 0.55f, 0.4f};
      } else {
        hx = {0.6f, 0.95f, 0.85f, 0.7f, 0.62f, 0.55f, 0.35f};
        hy = {0.6f, 0.9f, 0.8f, 0.65f, 0.55f, 0.5f, 0.32f};
      }
      break;
    case BodyPlan::Primate:
      hx = {0.6f, 0.95f, 1.0f, 0.9f, 0.7f, 0.5f, 0.3f};
      hy = {0.6f, 1.05f, 1.1f, 0.9f, 0.7f, 0.5f, 0.3f};
      muzzle = hex(0x2A2624);
      break;
    case BodyPlan::BigCat:
      muzzle = shade(c.body, 1.12f);
      break;
    default:
      break;
  }
  const Vec3 headBack = poll - hd * (headR * 0.5f);
  const bool darkFace = c.has(content::kDarkFace);
  std::vector<Ring> skull = sweep({headBack, poll + hd * headLen}, {s.head}, 7, [&](float t) {
    return std::pair{headR * at(hx, t), headR * at(hy, t)};
  });
  // The nape bends with the neck.
  skull.front().b1 = s.neck;
  skull.front().w = 0.6f;
  B.loft(
      skull, 9,
      [&](Vec3, Vec3 out, float t) {
        if (darkFace) return Paint{c.accent, 0};
        if (t > 0.72f && c.plan != BodyPlan::BigCat) return Paint{muzzle, 0};
        if (t > 0.72f && engine::dot(out, hUp) < 0.2f) return Paint{muzzle, 0};
        return Paint{c.body, c.plan == BodyPlan::BigCat ? 0.7f : 0.5f};
      },
      hUp, 0, 3);
  // The lower jaw, which opens.
  B.loft(sweep({bone(s, s.jaw).head, bone(s, s.jaw).tail}, {s.jaw}, 3,
               [&](float t) {
                 float r = hs * 0.16f * (1 - 0.4f * t);
                 return std::pair{r * 1.2f, r};
               }),
         6, flat(darkFace ? c.accent : shade(c.body, 0.95f)), hUp);
  // Eyes: small dark beads, what a face is read by.
  for (int side = -1; side <= 1; side += 2) {
    float sx = static_cast<float>(side);
    Vec3 e = poll + hd * (headLen * (c.plan == BodyPlan::HoofedRunner ? 0.22f : 0.32f)) +
             hUp * (headR * 0.35f) + Vec3{sx * headR * 0.82f * hx[2], 0, 0};
    B.horn(e, Vec3{sx, 0, 0}, Vec3::up(), 0, headR * 0.12f, headR * 0.14f, headR * 0.1f, s.head,
           hex(0x1A1614), 1, 5);
  }
  if (c.has(content::kTearLines))
    for (int side = -1; side <= 1; side += 2) {
      float sx = static_cast<float>(side);
      Vec3 from =
          poll + hd * (headLen * 0.36f) + hUp * (headR * 0.2f) + Vec3{sx * headR * 0.72f, 0, 0};
      Vec3 to =
          poll + hd * (headLen * 0.92f) - hUp * (headR * 0.25f) + Vec3{sx * headR * 0.42f, 0, 0};
      B.loft({{from, to - from, headR * 0.07f, headR * 0.07f, s.head, s.head, 1},
              {(from + to) * 0.5f + Vec3{sx * headR * 0.08f, 0, 0}, to - from, headR * 0.08f,
               headR * 0.08f, s.head, s.head, 1},
              {to, to - from, headR * 0.06f, headR * 0.06f, s.head, s.head, 1}},
             4, flat(hex(0x1A1614)));
    }

  // ---- ears ----
  for (int e = 0; e < 2; ++e) {
    int ear = s.ears[static_cast<size_t>(e)];
    const Bone& b = bone(s, ear);
    float len = s.boneLength(ear);
    bool wide = c.has(content::kWideEars);
    const bool bovine = c.plan == BodyPlan::HeavyGrazer;
    float width = wide     ? len * 0.75f
                  : bovine ? len * 0.55f
                           : len * (cat || c.plan == BodyPlan::Bear ? 0.6f : 0.38f);
    std::vector<Ring> rings;
    for (int i = 0; i < 4; ++i) {
      float t = static_cast<float>(i) / 3.0f;
      float wdt = width * (wide ? std::sin(0.3f + t * 2.6f) : (i == 0 ? 0.7f : 1.0f - t * 0.8f));
      rings.push_back({lerp(b.head, b.tail, t), b.tail - b.head, std::max(0.01f, len * 0.08f),
                       std::max(0.012f, wdt), ear, ear, 1});
    }
    B.loft(rings, 6,
           flat(darkFace ? c.accent
                : wide   ? shade(c.body, 0.92f)
                         : c.body),
           wide || bovine ? Vec3::up() : Vec3::forward());
  }

  // ---- legs ----
  for (int i = 0; i < 4; ++i) {
    const auto& l = s.limbs[static_cast<size_t>(i)];
    const bool frontLeg = i < 2;
    const Vec3 a = bone(s, l[0]).head, k = bone(s, l[1]).head, w = bone(s, l[2]).head,
               tip = bone(s, l[2]).tail;
    // Heavy forelegs: the ape's arms, the great cats' striking paws.
    const bool heavyFore =
        frontLeg && (c.plan == BodyPlan::Primate || (cat && !c.has(content::kTearLines)));
    const float th = c.legThickness * (heavyFore ? 1.25f : 1.0f);
    const float top = frontLeg ? th * 0.85f : th * 1.05f;
    const bool column = c.plan == BodyPlan::Pachyderm;
    const bool paw = cat || c.plan == BodyPlan::Bear || c.plan == BodyPlan::Primate;
    std::vector<Ring> rings;
    auto ringAt = [&](Vec3 p, float r, int b0, int b1, float wt) {
      rings.push_back({p, Vec3::down(), r, r, b0, b1, wt});
    };
    // The top rides on the body, and the shoulder (hip) is shared by the body
    // and the leg: a swinging leg bends its skin there instead of pushing the
    // top of the leg out through the body's side.
    // The upper leg well inside the flank, so the leg comes out under the
    // belly steeply: two skins meeting almost flat cut each other into
    // jagged shards.
    const int body = bone(s, l[0]).parent;
    const float flank = W * 0.5f * 0.78f * (fleece ? 1.2f : 1.0f);
    const Vec3 in{std::copysign(std::max(0.0f, std::fabs(a.x) + top - flank), -a.x), 0, 0};
    ringAt(a + in + Vec3{0, D * 0.15f, 0}, top * 0.85f, body, body, 1);
    ringAt(a + in, top, l[0], body, 0.5f);
    ringAt(lerp(a, k, 0.4f) + in * 0.8f, top, l[0], l[0], 1);
    ringAt(k + in * 0.3f, column ? th * 0.75f : th * 0.55f, l[1], l[0], 0.5f);
    ringAt(lerp(k, w, 0.6f), column ? th * 0.72f : th * 0.4f, l[1], l[1], 1);
    ringAt(w, column ? th * 0.72f : th * 0.36f, l[2], l[1], 0.5f);
    ringAt(lerp(w, tip, 0.55f), column ? th * 0.78f : paw ? th * 0.48f : th * 0.33f, l[2], l[2], 1);
    ringAt(tip, column ? th * 0.8f : paw ? th * 0.42f : th * 0.36f, l[2], l[2], 1);
    // Each ring faces along the leg between its neighbours, so the knee and
    // fetlock turn the rings halfway rather than all at once.
    for (size_t r = 0; r < rings.size(); ++r) {
      const Vec3 from = rings[r == 0 ? 0 : r - 1].c,
                 to = rings[std::min(r + 1, rings.size() - 1)].c;
      if ((to - from).sqrLength() > 1e-10f) rings[r].t = to - from;
    }
    const bool darkLegs = fleece;
    B.loft(rings, 6, [&](Vec3 p, Vec3, float t) {
      if (hoofed && !column && p.y < s.footRadius * 3.5f) return Paint{c.hoof, 0};
      if (column && p.y < s.footRadius * 1.5f) return Paint{shade(c.body, 0.8f), 0};
      if (darkLegs && t > 0.3f) return Paint{c.accent, 0};
      if (c.plan == BodyPlan::Primate && p.y < s.footRadius * 3) return Paint{hex(0x2A2624), 0};
      return Paint{c.body, t > 0.5f && lightBelly && !stripes ? 0.3f : 1.0f};
    });
  }

  // ---- tail ----
  if (!s.tail.empty()) {
    const float r0 = std::max(0.02f, c.legThickness * (c.plan == BodyPlan::Bear ? 0.45f : 0.28f));
    // Rooted inside the rump on the pelvis, so the root bends out of the body
    // with the tail's first bone rather than standing off it.
    std::vector<Vec3> path{bone(s, s.tail[0]).head + (mid - pelvis).normalized() * (r0 * 2.5f)};
    std::vector<int> bones{s.pelvis};
    for (int b : s.tail) {
      path.push_back(bone(s, b).head);
      bones.push_back(b);
    }
    path.push_back(bone(s, s.tail.back()).tail);
    const bool tuft = c.has(content::kTuftedTail) || c.mane;
    B.loft(sweep(path, bones, static_cast<int>(s.tail.size()) + 3,
                 [&](float t) {
                   float r = r0 * (1 - 0.6f * t);
                   return std::pair{r, r};
                 }),
           5, [&](Vec3, Vec3, float t) {
             if (tuft && t > 0.8f) return Paint{shade(c.accent, 0.8f), 0};
             return Paint{c.body, cat ? 1.0f : 0.4f};
           });
    if (tuft) {
      int last = s.tail.back();
      Vec3 end = bone(s, last).tail;
      Vec3 d = dirOf(s, last);
      float r = std::max(0.035f, r0 * 1.5f);
      B.loft({{end - d * r, d, r * 0.5f, r * 0.5f, last, last, 1},
              {end + d * r * 0.6f, d, r, r, last, last, 1},
              {end + d * r * 2.2f, d, r * 0.5f, r * 0.5f, last, last, 1}},
             5, flat(c.mane ? c.accent : hex(0x1E1A16)));
    }
  }

  // ---- features ----
  const Vec3 top = poll + hUp * (headR * 0.8f);
  if (c.mane) {
    // A ruff that frames the face and runs down the neck to the chest.
    B.loft(
        {{poll + hd * (headR * 0.5f), -hd, headR * 1.1f, headR * 1.15f, s.head, s.head, 1},
         {poll - hd * (headR * 0.3f), -hd, headR * 1.75f, headR * 1.85f, s.head, s.neck, 0.6f},
         {lerp(poll, neck, 0.5f), neck - poll, neckR * 1.7f, neckR * 1.9f, s.neck, s.neck, 1},
         {neck, neck - poll, neckR * 1.45f, neckR * 1.6f, s.neck, s.chest, 0.5f},
         {chest + Vec3{0, -D * 0.1f, 0}, Vec3::back(), D * 0.4f, D * 0.38f, s.chest, s.chest, 1}},
        10,
        [&](Vec3 p, Vec3, float) {
          return Paint{shade(c.accent, 0.9f + 0.25f * noise3(p)), 0};
        },
        Vec3::up(), 0.35f);
  }
  if (c.has(content::kUprightMane)) {
    // A short brush standing on the crest of the neck from the poll to the
    // withers: its root sunk in the neck, rounded along its top, and coated
    // like the neck (a zebra's stripes run up into it) with a dark crest.
    std::vector<Ring> crest;
    const Vec3 upN = Quat::angleAxis(90, Vec3::right()) * -neckDir;
    constexpr int kCrestRings = 6;
    for (int i = 0; i < kCrestRings; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(kCrestRings - 1);
      const Vec3 q = lerp(poll + neckDir * (headR * 0.1f), neck - neckDir * (neckR * 0.4f), t);
      const float surface = (headR * 0.85f + (neckR - headR * 0.85f) * t) * neckDeep;
      const float rise = std::sin(engine::kPi * (0.15f + 0.7f * t));
      crest.push_back({q + upN * (surface * 0.88f), -neckDir, neckR * (0.2f - 0.06f * t),
                       neckR * (0.3f + 0.12f * rise), s.neck, s.neck, 1});
    }
    crest.front().b1 = s.head;
    crest.front().w = 0.5f;
    crest.back().b1 = s.chest;
    crest.back().w = 0.6f;
    B.loft(
        crest, 6,
        [&](Vec3, Vec3 out, float) {
          if (engine::dot(out, upN) > 0.75f) return Paint{shade(c.accent, 1.2f), 0};
          return Paint{c.body, 1};
        },
        upN, 0, 3);
  }
  const Vec3 right = Vec3::right();
  for (int side = -1; side <= 1; side += 2) {
    const float sx = static_cast<float>(side);
    const Vec3 out{sx, 0, 0};
    const Vec3 fwdAxis = Vec3::forward() * sx;
    if (c.horns && c.has(content::kShortHorns))
      B.horn(top + out * (headR * 0.55f), Vec3{sx, 0.25f, 0.1f}, fwdAxis, 80, hs * 0.55f,
             hs * 0.09f, hs * 0.02f, s.head, c.horn);
    else if (c.horns && c.has(content::kHornBoss)) {
      B.horn(top - hd * (headR * 0.1f), out, Vec3::forward(), 0, headR * 0.6f, hs * 0.16f,
             hs * 0.14f, s.head, c.horn, 2, 6);
      B.horn(top + out * (headR * 0.55f) - hUp * (headR * 0.1f), Vec3{sx, -0.5f, -0.1f}, fwdAxis,
             150, hs * 1.1f, hs * 0.13f, hs * 0.025f, s.head, c.horn, 5, 6);
    } else if (c.horns && c.has(content::kLyreHorns))
      B.horn(top + out * (headR * 0.3f), Vec3{sx * 0.22f, 0.85f, -0.5f}, right * 1.0f, -55,
             hs * 1.7f, hs * 0.07f, hs * 0.015f, s.head, hex(0x2E2A26), 5, 5);
    else if (c.horns && !c.has(content::kTwoHorns))
      B.horn(top + out * (headR * 0.3f), Vec3{sx * 0.25f, 0.9f, -0.4f}, right, 110, hs * 1.0f,
             hs * 0.09f, hs * 0.02f, s.head, c.horn, 5, 5);
    if (c.antlers) {
      Vec3 from = top + out * (headR * 0.35f);
      Vec3 dir = Vec3{sx * 0.55f, 0.9f, -0.25f}.normalized();
      const float len = hs * 2.6f;
      B.horn(from, dir, right, -30, len, hs * 0.07f, hs * 0.025f, s.head, c.horn, 5, 5);
      Vec3 p = from, d = dir;
      for (int i = 1; i <= 5; ++i) {
        p = p + d * (len / 5);
        d = Quat::angleAxis(-6, right) * d;
        if (i == 1 || i == 3 || i == 4)
          B.horn(p, Vec3{sx * 0.15f, 0.6f, 1.0f}, right, -20, hs * (i == 1 ? 0.7f : 0.55f),
                 hs * 0.045f, hs * 0.015f, s.head, c.horn, 2, 4);
      }
    }
    if (c.tusks)
      B.horn(poll + hd * (headLen * 0.75f) - hUp * (headR * 0.55f) + out * (headR * 0.45f),
             Vec3{sx * 0.1f, -0.7f, 0.7f}, right, -70, hs * 1.1f, hs * 0.09f, hs * 0.03f, s.head,
             c.accent, 5, 6);
  }
  if (c.has(content::kTwoHorns)) {
    Vec3 nose = poll + hd * (headLen * 0.88f) + hUp * (headR * 0.3f);
    B.horn(nose, hUp * 1.0f + hd * 0.35f, right, -35, hs * 0.9f, hs * 0.2f, hs * 0.02f, s.head,
           c.accent, 4, 7);
    Vec3 second = poll + hd * (headLen * 0.62f) + hUp * (headR * 0.55f);
    B.horn(second, hUp, right, -15, hs * 0.45f, hs * 0.14f, hs * 0.02f, s.head, c.accent, 3, 6);
  }
  if (c.has(content::kBeard)) {
    Vec3 chin = bone(s, s.jaw).tail - hUp * (hs * 0.05f);
    B.horn(chin, Vec3{0, -1, -0.2f}, right, 10, hs * 0.5f, hs * 0.09f, hs * 0.02f, s.jaw,
           shade(c.body, 0.55f), 3, 5);
  }
  if (c.has(content::kSnout)) {
    Vec3 tip = poll + hd * headLen;
    B.loft({{tip - hd * (hs * 0.06f), hd, headR * 0.48f, headR * 0.44f, s.head, s.head, 1},
            {tip + hd * (hs * 0.08f), hd, headR * 0.5f, headR * 0.46f, s.head, s.head, 1}},
           8, flat(c.accent));
  }
  if (!s.trunk.empty()) {
    std::vector<Vec3> path;
    for (int b : s.trunk) path.push_back(bone(s, b).head);
    path.push_back(bone(s, s.trunk.back()).tail);
    B.loft(sweep(path, s.trunk, 8,
                 [&](float t) {
                   float r = hs * (0.2f - 0.12f * t);
                   return std::pair{r, r};
                 }),
           7, [&](Vec3, Vec3, float t) {
             return Paint{shade(c.body, 1.0f - 0.1f * t), 0};
           });
  }
}

void humanBody(Builder& B, const CreatureSpec& c, const Skeleton& s) {
  const float H = c.height, W = c.width;
  const Color shirt = c.body, trousers = shade(c.body, 0.72f), skin = hex(0xC99A72),
              boots = hex(0x3A2E24), hat = c.accent;
  const Vec3 hip = bone(s, s.pelvis).head, chest = bone(s, s.chest).head,
             neck = bone(s, s.neck).head;
  // Torso: hips to shoulders, wider at the shoulders.
  B.loft(
      sweep({hip - Vec3{0, H * 0.04f, 0}, hip, chest, neck}, {s.pelvis, s.spine, s.chest}, 6,
            [&](float t) {
              float w = W * (0.42f + 0.14f * t);
              return std::pair{w, W * 0.26f};
            }),
      10,
      [&](Vec3 p, Vec3, float) {
        // A darker belt and a pack strap so the figure reads at a distance.
        if (p.y < hip.y + H * 0.02f) return Paint{trousers, 0};
        if (std::fabs(p.y - (hip.y + H * 0.04f)) < H * 0.015f) return Paint{boots, 0};
        return Paint{shirt, 0};
      },
      Vec3::forward());
  const Vec3 head = bone(s, s.head).head;
  const float hs = c.headSize;
  B.loft(sweep({head - Vec3{0, hs * 0.1f, 0}, head + Vec3{0, hs * 0.9f, 0}}, {s.head}, 6,
               [&](float t) {
                 float r = hs * 0.42f * std::sin(0.25f + t * 2.7f);
                 return std::pair{r, r * 1.05f};
               }),
         8, flat(skin), Vec3::forward());
  if (c.has(content::kRifle)) {
    // A pack on the back: with the hat's brim and the rifle, a figure no bush
    // is shaped like.
    const Vec3 back = lerp(hip, chest, 0.75f) + Vec3{0, 0, -W * 0.3f};
    B.loft(
        {{back + Vec3{0, -H * 0.1f, 0}, Vec3::up(), W * 0.32f, W * 0.16f, s.chest, s.spine, 0.6f},
         {back, Vec3::up(), W * 0.36f, W * 0.19f, s.chest, s.chest, 1},
         {back + Vec3{0, H * 0.1f, 0}, Vec3::up(), W * 0.3f, W * 0.15f, s.chest, s.chest, 1}},
        6, flat(shade(c.body, 0.62f)), Vec3::forward());
  }
  if (c.has(content::kHat)) {
    Vec3 brim = head + Vec3{0, hs * 0.68f, 0};
    B.loft({{brim, Vec3::up(), hs * 0.95f, hs * 0.95f, s.head, s.head, 1},
            {brim + Vec3{0, hs * 0.03f, 0}, Vec3::up(), hs * 0.95f, hs * 0.95f, s.head, s.head, 1}},
           10, flat(hat), Vec3::forward());
    B.loft({{brim, Vec3::up(), hs * 0.46f, hs * 0.46f, s.head, s.head, 1},
            {brim + Vec3{0, hs * 0.32f, 0}, Vec3::up(), hs * 0.4f, hs * 0.4f, s.head, s.head, 1}},
           8, flat(shade(hat, 0.85f)), Vec3::forward());
  }
  for (int i = 0; i < 4; ++i) {
    const auto& l = s.limbs[static_cast<size_t>(i)];
    const bool arm = i < 2;
    const Vec3 a = bone(s, l[0]).head, k = bone(s, l[1]).head, w = bone(s, l[2]).head,
               tip = bone(s, l[2]).tail;
    const float r = c.legThickness * H * (arm ? 0.45f : 0.6f);
    std::vector<Ring> rings{{a + (arm ? Vec3{0, 0.03f, 0} : Vec3{0, 0.05f, 0}), k - a, r * 1.15f,
                             r * 1.15f, l[0], l[0], 1},
                            {lerp(a, k, 0.5f), k - a, r, r, l[0], l[0], 1},
                            {k, w - k, r * 0.85f, r * 0.85f, l[1], l[0], 0.5f},
                            {lerp(k, w, 0.6f), w - k, r * 0.72f, r * 0.72f, l[1], l[1], 1},
                            // A boot's sole stands on the ground rather than in it.
                            {w, tip - w, r * (arm ? 0.6f : 0.8f),
                             arm ? r * 0.6f : std::min(r * 0.7f, w.y), l[2], l[1], 0.6f},
                            {tip, tip - w, r * (arm ? 0.5f : 0.7f),
                             arm ? r * 0.5f : std::min(r * 0.5f, tip.y), l[2], l[2], 1}};
    B.loft(rings, 6, [&](Vec3 p, Vec3, float t) {
      if (arm) return Paint{t > 0.75f ? skin : shirt, 0};
      return Paint{p.y < H * 0.12f ? boots : trousers, 0};
    });
  }
  if (s.rifle >= 0) {
    const Bone& r = bone(s, s.rifle);
    const Vec3 d = (r.tail - r.head).normalized();
    const float len = s.boneLength(s.rifle);
    const Color gun = hex(0x2D2A26), wood = hex(0x5A3E28);
    B.loft({{r.head - d * (len * 0.2f), d, 0.025f, 0.06f, s.rifle, s.rifle, 1},
            {r.head + d * (len * 0.15f), d, 0.025f, 0.04f, s.rifle, s.rifle, 1},
            {r.head + d * (len * 0.45f), d, 0.022f, 0.03f, s.rifle, s.rifle, 1}},
           5, flat(wood), Vec3::up());
    B.loft({{r.head + d * (len * 0.1f), d, 0.016f, 0.016f, s.rifle, s.rifle, 1},
            {r.tail, d, 0.012f, 0.012f, s.rifle, s.rifle, 1}},
           5, flat(gun), Vec3::up());
  }
}

}  // namespace

CreatureMesh buildMesh(const CreatureSpec& spec, const Skeleton& skeleton, Detail detail) {
  CreatureMesh m;
  Builder b(m, detail);
  if (spec.upright)
    humanBody(b, spec, skeleton);
  else
    quadrupedBody(b, spec, skeleton);
  b.finish();
  return m;
}

Vec3 skinnedPosition(const SkinVertex& v, const Skeleton& s, const std::vector<BonePose>& pose) {
  const Vec3 rest{v.pos[0], v.pos[1], v.pos[2]};
  const int b0 = static_cast<int>(v.bones[0]), b1 = static_cast<int>(v.bones[1]);
  Vec3 p0 = posedPoint(s, pose, b0, rest);
  if (v.weight >= 0.999f) return p0;
  Vec3 p1 = posedPoint(s, pose, b1, rest);
  return p0 * v.weight + p1 * (1 - v.weight);
}

}  // namespace savanna::look

/*
 * Draws a scene's animals and people as skinned figures, posed on the CPU and instanced on the
 * GPU. Each update empties the frame's instances, turns every figure's movement and creature state
 * into a pose, and writes its bone rows into its model's palette. The lit and depth passes then
 * pick from those palettes what is in view, so they must follow the update. Motion records live on
 * between frames by object id, and models are built once and kept. GL must be initialised before
 * anything is drawn, while posing works without it.
 */
#include "app/desktop/CreatureRenderer.h"

#include <algorithm>
#include <cmath>

#include "app/desktop/Looks.h"
#include "app/desktop/TerrainRenderer.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/kits/creature/Creature.h"
#include "platform/kits/nav/NavMeshAgent.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/Rigidbody.h"
#include "scenes/Appearance.h"

namespace savanna::desktop {

using engine::Quat;
using engine::Vec3;

namespace {

// A figure at this limit takes 40 * 3 + 1 = 121 rows, or 484 floats, and 1024 / 121 = 8 such
// figures fit one batch. Bones beyond it get no rows.
constexpr int kMaxBones = 40;
constexpr int kPaletteWidth = kMaxBones * 3;
// Floats a figure takes in the palette: its bones' rows and one row of extras.
constexpr size_t kInstanceFloats = kPaletteWidth * 4 + 4;
// A uniform block of 16 KiB, what GL 3.3 and GLES 3.0 both promise: the bone
// rows of as many instances as fit in it go up per draw. Uniforms are read
// far faster than textures by a software rasteriser's vertex stage.
constexpr int kBlockRows = 1024;

// Skinned by two bones a vertex, its rows from its instance's stretch of the
// bone block; the rest position goes on to the coat pattern.
constexpr const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;
layout(location = 3) in vec2 aPattern;
layout(location = 4) in vec2 aBones;
layout(location = 5) in float aWeight;
layout(std140) uniform Bones {
  vec4 uRows[1024];
};
uniform int uStride;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vColor;
out vec3 vRest;
out vec2 vPattern;
out float vFlash;
void boneRows(int row, int b, out vec4 r0, out vec4 r1, out vec4 r2) {
  int i = row + b * 3;
  r0 = uRows[i];
  r1 = uRows[i + 1];
  r2 = uRows[i + 2];
}
void main() {
  int row = gl_InstanceID * uStride;
  vec4 r0, r1, r2;
  boneRows(row, int(aBones.x), r0, r1, r2);
  if (aWeight < 0.999) {
    // Blending the rows blends the two bones' transforms.
    vec4 s0, s1, s2;
    boneRows(row, int(aBones.y), s0, s1, s2);
    r0 = mix(s0, r0, aWeight);
    r1 = mix(s1, r1, aWeight);
    r2 = mix(s2, r2, aWeight);
  }
  vec4 p = vec4(aPos, 1.0);
  vec4 w = vec4(dot(r0, p), dot(r1, p), dot(r2, p), 1.0);
  vWorld = w.xyz;
  vNormal = vec3(dot(r0.xyz, aNormal), dot(r1.xyz, aNormal), dot(r2.xyz, aNormal));
  vColor = aColor;
  vRest = aPos;
  vPattern = aPattern;
  // After the bones, one row more per figure: how brightly a fresh hit flashes.
  vFlash = uRows[row + uStride - 1].x;
  gl_Position = uViewProj * w;
}
)";

// Lit like the rest of the world; the coat pattern is a function of the
// rest-pose position, so it moves with the body.
constexpr const char* kFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vColor;
in vec3 vRest;
in vec2 vPattern;
in float vFlash;
uniform int uPattern;
uniform vec3 uAccent;
uniform float uScale;
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
float hash(vec3 p) {
  return fract(sin(dot(p, vec3(127.1, 311.7, 74.7))) * 43758.5453);
}
float valueNoise(vec3 p) {
  vec3 i = floor(p);
  vec3 f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  float a = mix(mix(hash(i), hash(i + vec3(1, 0, 0)), f.x),
                mix(hash(i + vec3(0, 1, 0)), hash(i + vec3(1, 1, 0)), f.x), f.y);
  float b = mix(mix(hash(i + vec3(0, 0, 1)), hash(i + vec3(1, 0, 1)), f.x),
                mix(hash(i + vec3(0, 1, 1)), hash(i + vec3(1, 1, 1)), f.x), f.y);
  return mix(a, b, f.z);
}
void main() {
  vec3 c = vColor;
  if (uPattern != 0 && vPattern.y > 0.01) {
    float m = 0.0;
    if (uPattern == 1) {
      float s = vPattern.x * uScale + 0.3 * sin(vRest.y * 9.0 + vRest.x * 5.0);
      m = smoothstep(0.55, 0.62, fract(s));
    } else if (uPattern == 3) {
      m = smoothstep(0.56, 0.6, valueNoise(vRest * uScale));
    } else {
      vec3 q = vRest * uScale;
      vec3 cell = floor(q);
      vec3 f = fract(q) - 0.5 - (vec3(hash(cell), hash(cell + 7.0), hash(cell + 13.0)) - 0.5) * 0.35;
      float d = length(f);
      m = uPattern == 2 ? 1.0 - smoothstep(0.2, 0.26, d)
                        : smoothstep(0.14, 0.18, d) * (1.0 - smoothstep(0.27, 0.31, d));
    }
    c = mix(c, uAccent, m * vPattern.y);
  }
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float diffuse = max(dot(n, uSunDir), 0.0);
  float sky = 0.5 + 0.5 * n.y;
  c *= uSunColor * diffuse * 0.8 + uSkyColor * sky * 0.35 + vec3(0.18);
  vec3 toEye = uEye - vWorld;
  float f = clamp((length(toEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
  c = mix(c, vec3(1.0, 0.93, 0.86), vFlash);
  fragColor = vec4(mix(c, uFogColor, f * f), 1.0);
}
)";

// The depth pass pairs this with the same vertex shader, so shadows are skinned exactly like the
// lit figures.
constexpr const char* kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Heading in degrees: 0 looks along +z and 90 along +x.
float yawOf(const engine::Object& o) {
  Vec3 f = o.transform().forward();
  return std::atan2(f.x, f.z) * engine::kRad2Deg;
}

// Sizes are cut to whole hundredths, so lengths 1.204 and 1.209 both give 120 and share a model.
// Only name, length and height tell models apart; a look that differs elsewhere gets the model
// built first.
std::string keyOf(const std::string& model, const content::Look& l) {
  return model + "/" + std::to_string(static_cast<int>(l.length * 100)) + "/" +
         std::to_string(static_cast<int>(l.height * 100));
}

}  // namespace

CreatureRenderer::~CreatureRenderer() {
  if (!program_) return;  // never given GL
  for (auto& [k, m] : models_) {
    glDeleteVertexArrays(3, m->vao);
    glDeleteBuffers(3, m->vbo);
    glDeleteBuffers(3, m->ibo);
  }
  glDeleteBuffers(kBoneBuffers, bonesUbo_);
  glDeleteProgram(program_);
  glDeleteProgram(depthProgram_);
}

bool CreatureRenderer::init(std::string& error) {
  program_ = buildProgram(kVertex, kFragment, error);
  if (!program_) return false;
  depthProgram_ = buildProgram(kVertex, kDepthFragment, error);
  if (!depthProgram_) return false;
  // Both programs read their bones from binding point 0, where drawModels binds each batch's
  // range.
  for (GLuint p : {program_, depthProgram_})
    glUniformBlockBinding(p, glGetUniformBlockIndex(p, "Bones"), 0);
  glGenBuffers(kBoneBuffers, bonesUbo_);
  GLint align = 256;
  glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &align);
  // Batch offsets are rounded up to this; at least 16 keeps them on whole rows of four 4-byte
  // floats.
  blockAlign_ = static_cast<size_t>(std::max(16, align));
  return true;
}

// Builds the model at first use and returns the kept one after that. The map holds it through a
// pointer, so the reference, and the addresses kept in batches_, stay good when more models are
// added.
CreatureRenderer::Model& CreatureRenderer::model(const std::string& name,
                                                 const content::Look& look) {
  auto& slot = models_[keyOf(name, look)];
  if (slot) return *slot;
  slot = std::make_unique<Model>();
  Model& m = *slot;
  m.spec = look::specFromLook(look, name);
  m.skeleton = look::buildSkeleton(m.spec);
  m.mesh = look::buildMesh(m.spec, m.skeleton);
  // A sphere that holds the figure in any pose: fallen, rearing or stretched.
  m.reach = std::max({m.spec.length, m.skeleton.standingHeight, m.spec.width}) * 0.75f + 0.3f;
  m.lods[0] = look::buildMesh(m.spec, m.skeleton, look::Detail::Far);
  m.lods[1] = look::buildMesh(m.spec, m.skeleton, look::Detail::Distant);
  // Later calls return the kept model without coming here, so init has to run before the first use
  // of any model that is to be drawn.
  if (!program_) return m;  // headless use: no GL
  for (int lod = 0; lod < 3; ++lod) {
    // Level 0 is the full mesh and levels 1 and 2 are lods[0] and lods[1], while the GL arrays are
    // indexed by the level itself.
    const look::CreatureMesh& mesh = lod ? m.lods[lod - 1] : m.mesh;
    glGenVertexArrays(1, &m.vao[lod]);
    glGenBuffers(1, &m.vbo[lod]);
    glGenBuffers(1, &m.ibo[lod]);
    glBindVertexArray(m.vao[lod]);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo[lod]);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(look::SkinVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(look::SkinVertex);
    // With a buffer bound, the pointer argument is a byte offset into it. The locations below must
    // match the layout in kVertex.
    auto attrib = [&](GLuint loc, int n, size_t offset) {
      glEnableVertexAttribArray(loc);
      glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(static_cast<uintptr_t>(offset)));
    };
    attrib(0, 3, offsetof(look::SkinVertex, pos));
    attrib(1, 3, offsetof(look::SkinVertex, normal));
    attrib(2, 3, offsetof(look::SkinVertex, color));
    attrib(3, 2, offsetof(look::SkinVertex, pattern));
    attrib(4, 2, offsetof(look::SkinVertex, bones));
    attrib(5, 1, offsetof(look::SkinVertex, weight));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo[lod]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
  }
  // The index buffer binding belongs to the vertex array, so the array is unbound while that
  // buffer is still attached.
  glBindVertexArray(0);
  return m;
}

// Drops what belongs to one frame and keeps the models and the motion records. With handled_
// empty, poseOf answers null until a figure is posed again.
void CreatureRenderer::clear() {
  for (auto& [k, m] : models_) {
    m->palette.clear();
    m->centres.clear();
    m->instances = 0;
  }
  blobs_.clear();
  handled_.clear();
}

// Appends one instance. The columns of `w` are the turned axes and the position, and each bone's
// rows become `w` times its 3x4 skin matrix. The missing fourth row is taken as 0, 0, 0, 1, which
// is why only column 3 adds the translation.
void CreatureRenderer::push(Model& m, Vec3 at, float yaw, const look::Pose& pose, float flash) {
  look::skinMatrices(m.skeleton, pose, scratch_);
  const Quat r = Quat::angleAxis(yaw, Vec3::up());
  const Vec3 cx = r * Vec3::right(), cy = r * Vec3::up(), cz = r * Vec3::forward();
  const float w[3][4] = {
      {cx.x, cy.x, cz.x, at.x}, {cx.y, cy.y, cz.y, at.y}, {cx.z, cy.z, cz.z, at.z}};
  const size_t bones = std::min<size_t>(m.skeleton.bones.size(), kMaxBones);
  const size_t base = m.palette.size();
  // Every instance takes the full kInstanceFloats whatever its bone count, so drawModels finds
  // instance i by a plain multiplication.
  m.palette.resize(base + kInstanceFloats, 0.0f);
  // The flash goes right behind the last bone in use: with 20 bones at float 240, which is row 60,
  // where the shader looks for it as uStride - 1 with a stride of 61.
  m.palette[base + bones * 12] = flash;
  for (size_t b = 0; b < bones; ++b) {
    const float* s = &scratch_[b * 12];
    float* o = &m.palette[base + b * 12];
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 4; ++col) {
        float v = col == 3 ? w[row][3] : 0.0f;
        for (int k = 0; k < 3; ++k) v += w[row][k] * s[k * 4 + col];
        o[row * 4 + col] = v;
      }
  }
  ++m.instances;
  m.centres.push_back(at + Vec3{0, m.skeleton.standingHeight * 0.5f, 0});
  const bool upright = m.spec.upright;
  // An upright figure gets equal sizes both ways, 0.36 for a height of 1.8; any other gets an
  // oval, 0.6 by 0.9 for a body 1 wide and 2 long.
  blobs_.push_back({at, r, upright ? m.spec.height * 0.2f : m.spec.width * 0.6f,
                    upright ? m.spec.height * 0.2f : m.spec.length * 0.45f});
}

// Adds a figure that has no object, posed from the caller's own animation state. It leaves no
// motion record, and since update begins by clearing the instances, it has to be added after
// update.
void CreatureRenderer::addFigure(const std::string& name, const content::Look& look, Vec3 at,
                                 float yaw, const look::Animation& anim, const look::Drive& drive,
                                 float time) {
  Model& m = model(name, look);
  look::Pose pose = look::poseCreature(m.spec, m.skeleton, anim, drive, time, &m.mesh);
  push(m, at, yaw, pose, 0.0f);
}

// Works in a fixed order: measure the movement, read the creature or animator into a Drive, settle
// the event clocks, then advance the animation and push the pose. The clocks count seconds up from
// their event, and 99 in sinceDeath marks a living figure.
void CreatureRenderer::figure(engine::Engine& eng, engine::Object& o, const std::string& name,
                              const content::Look& look, Vec3 feet, float dt, uint64_t frame,
                              double time) {
  handled_.insert(o.id());
  Model& m = model(name, look);
  Motion& mo = motion_[o.id()];
  const float yaw = yawOf(o);
  // A record starts anew after a gap, so an old position does not turn into a burst of speed: last
  // seen in frame 10, it is kept in frame 12 and reset in frame 13.
  const bool fresh = !mo.seen || mo.seenFrame + 2 < frame;
  if (fresh) {
    mo = Motion{};
    mo.last = feet;
    mo.lastYaw = yaw;
    mo.seen = true;
  }
  Vec3 moved = feet - mo.last;
  moved.y = 0;
  if (dt > 0) {
    // What moves the body says its speed best; positions step with physics.
    float speed = moved.length() / dt;
    Vec3 v{};
    if (auto* agent = o.getComponent<engine::NavMeshAgent>(); agent && agent->enabled())
      v = agent->velocity();
    else if (auto* body = o.getComponent<engine::Rigidbody>())
      v = body->velocity();
    v.y = 0;
    // A reported velocity under 0.01 leaves the speed measured from positions, so a figure moved
    // by other means still walks.
    if (v.sqrLength() > 1e-4f) speed = v.length();
    // The remainder takes the short way round: from 350 to 10 degrees is a turn of 20, not -340.
    float turn = std::remainder(yaw - mo.lastYaw, 360.0f) / dt;
    // Smooths out jumps: at 60 Hz a sixth of the gap is closed each frame, and a step of 0.1
    // seconds closes it whole.
    const float k = std::min(1.0f, dt * 10);
    mo.speed += (speed - mo.speed) * k;
    mo.turn += (turn - mo.turn) * k;
  }
  mo.last = feet;
  mo.lastYaw = yaw;
  mo.seenFrame = frame;
  mo.sinceAttack += dt;
  mo.sinceHit += dt;
  mo.sinceDamage += dt;

  look::Drive d;
  d.speed = mo.speed;
  d.turnRate = mo.turn;
  // The multiplication spreads neighbouring ids apart, and an object keeps its seed from frame to
  // frame.
  d.seed = static_cast<int>(o.id() * 2654435761u >> 8);
  auto* creature = o.getComponent<engine::Creature>();
  auto* anim = o.getComponent<engine::Animator>();
  bool dead = false, hit = false;
  engine::Object* target = nullptr;
  if (creature) {
    dead = creature->isDead();
    const auto& f = creature->animFlags();
    const auto state = creature->state();
    d.grazing = f.grazing && !f.walk && !f.run;
    d.alert = state == engine::CreatureState::Alert || f.alertIdle;
    d.combat = f.idleCombat || state == engine::CreatureState::Chase ||
               state == engine::CreatureState::Attack;
    const bool hunter = m.spec.has(content::kRifle);
    d.aiming =
        hunter && (state == engine::CreatureState::KeepDistance ||
                   state == engine::CreatureState::Attack || state == engine::CreatureState::Chase);
    // Watching the count rather than the attack's index lets two equal attacks in a row each
    // restart the clock.
    if (creature->attackCount() != mo.attackCount) {
      mo.attackCount = creature->attackCount();
      mo.sinceAttack = 0;
    }
    d.attack = std::max(0, creature->currentAttack());
    // A fresh record holds no earlier health to compare with, so an animal that comes into view
    // wounded does not flinch.
    if (!fresh && creature->health() < mo.health && !dead) {
      hit = true;
      mo.sinceDamage = 0;
    }
    mo.health = creature->health();
    if (d.alert || d.combat || d.aiming) target = creature->target();
    if (d.alert && !target && creature->facePoint()) {
      // Turning by -yaw brings the point into the figure's own frame: facing +x at yaw 90, a point
      // 5 along +x becomes 5 along +z, straight ahead.
      d.lookAt = Quat::angleAxis(-yaw, Vec3::up()) * (*creature->facePoint() - feet);
      d.hasLook = true;
    }
  } else if (anim) {
    dead = anim->getBool("DeathPlayer");
    // The flag may stay set for many frames; waiting 0.7 seconds lets the attack play out before a
    // held flag starts it again, instead of pinning the clock at 0.
    if (anim->getBool("attackClaws") && mo.sinceAttack > 0.7f) mo.sinceAttack = 0;
    if (anim->hasParameter("Grounded")) d.airborne = !anim->getBool("Grounded");
  }
  if (anim) {
    // The figure's animation is what plays the flinch: like a controller's
    // transition it takes the trigger, so the next hit sets it afresh.
    const bool creatureHit = anim->consumeTrigger(engine::Creature::kHitTrigger);
    // The creature's trigger is already in a variable and this call stands on the left, so the ||
    // cannot skip consuming either one.
    if (anim->consumeTrigger("getHit") || creatureHit) hit = true;
  }
  if (hit) mo.sinceHit = 0;
  // Runs once per death, while sinceDeath still holds 99, so it must stay ahead of the block that
  // changes it. The slope is stored in the body's own frame.
  if (dead && mo.sinceDeath >= 99) {
    const Quat inv = Quat::angleAxis(-yaw, Vec3::up());
    mo.groundNormal =
        inv * TerrainRenderer::normalAt(eng.findObjectsOfType<engine::HeightfieldCollider>(),
                                        feet.x, feet.z);
  }
  d.groundNormal = mo.groundNormal;
  if (dead) {
    // A body first seen dead is already down.
    mo.sinceDeath = fresh ? 10.0f : mo.sinceDeath >= 99 ? 0.0f : mo.sinceDeath + dt;
    d.speed = 0;
  } else {
    // Back to 99, so that a figure that comes alive again falls afresh the next time.
    mo.sinceDeath = 99;
  }
  d.sinceAttack = mo.sinceAttack;
  d.sinceHit = mo.sinceHit;
  d.sinceDeath = mo.sinceDeath;
  if (target) {
    const Quat inv = Quat::angleAxis(-yaw, Vec3::up());
    Vec3 aimAt = target->transform().position() + Vec3{0, 0.6f, 0};
    d.lookAt = inv * (aimAt - feet);
    d.hasLook = true;
  }
  look::advance(mo.anim, m.spec, m.skeleton, d, dt);
  look::Pose pose = look::poseCreature(m.spec, m.skeleton, mo.anim, d, static_cast<float>(time),
                                       dead ? &m.mesh : nullptr);
  // A fresh wound (health seen to drop, never an animator trigger that may stay set)
  // flashes the body pale for a moment.
  const float flash =
      !dead && mo.sinceDamage < 0.16f ? 0.6f * (1.0f - mo.sinceDamage / 0.16f) : 0.0f;
  // The flash begins at 0.6 and fades in a straight line, reaching 0.3 after 0.08 seconds and
  // nothing at 0.16.
  push(m, feet, yaw, pose, flash);
  // Moved only after push has read it; this is the pose that poseOf hands out.
  mo.pose = std::move(pose);
}

// Answers only for objects posed since the last clear, though older records may still exist. The
// pointer leads into the record, which the next update may rewrite or erase.
const look::Pose* CreatureRenderer::poseOf(uint64_t objectId) const {
  auto it = motion_.find(objectId);
  return it == motion_.end() || !handled_.count(objectId) ? nullptr : &it->second.pose;
}

// An id without a record reads as hit 99 seconds ago. Unlike poseOf, this also answers for an
// object not posed in this frame.
float CreatureRenderer::sinceHitOf(uint64_t objectId) const {
  auto it = motion_.find(objectId);
  return it == motion_.end() ? 99.0f : it->second.sinceHit;
}

void CreatureRenderer::update(engine::Engine& eng, double time) {
  clear();
  // The first call has no earlier time and gives 0. After that a pause of 2 seconds counts as 0.1,
  // and a clock that runs backwards as 0.
  const float dt =
      lastTime_ < 0 ? 0.0f : static_cast<float>(std::clamp(time - lastTime_, 0.0, 0.1));
  lastTime_ = time;
  const uint64_t frame = eng.frameCount();
  for (auto* a : eng.findObjectsOfType<scenes::Appearance>()) {
    if (a->kind != scenes::Appearance::Kind::Creature &&
        a->kind != scenes::Appearance::Kind::Character)
      continue;
    engine::Object& o = a->object();
    figure(eng, o, a->model, a->look, engine::Rigidbody::renderedPosition(o), dt, frame, time);
  }
  // Bodies the content does not describe: a kind guessed from the name and the collider.
  for (auto* col : eng.findObjectsOfType<engine::Collider>()) {
    if (col->shape() == engine::ColliderShape::Heightfield) continue;
    engine::Object& o = col->object();
    // An object with several colliders is posed once, and one whose Appearance is of another kind
    // is not guessed at.
    if (handled_.count(o.id()) || o.getComponent<scenes::Appearance>()) continue;
    const CreatureLook* guess = lookForText(o.name());
    if (!guess && o.parent()) guess = lookForText(o.parent()->name());
    if (o.compareTag("Player") && !guess) guess = lookForText("lion");
    const bool moving = o.getComponent<engine::CharacterController>() ||
                        o.getComponent<engine::Rigidbody>() ||
                        col->shape() == engine::ColliderShape::Capsule;
    if (!guess || !moving) continue;
    engine::Bounds b = col->bounds();
    // The bounds go with the object's own position, while the figure stands where the object is
    // rendered; the difference carries the foot of the bounds over.
    Vec3 shift = engine::Rigidbody::renderedPosition(o) - o.transform().position();
    Vec3 feet{b.center.x + shift.x, b.center.y - b.extents.y + shift.y, b.center.z + shift.z};
    figure(eng, o, guess->kind, lookFromGuess(*guess, b.size().y), feet, dt, frame, time);
  }
  // Every 600 frames, records unseen for more than 600 are dropped, about ten seconds at 60 Hz, so
  // that motion_ does not grow with every object that ever lived.
  if (frame % 600 == 0)
    std::erase_if(motion_, [frame](const auto& kv) { return kv.second.seenFrame + 600 < frame; });
}

namespace {

// Whether a sphere reaches into the clip volume of `vp`.
bool inView(const Mat4& vp, Vec3 c, float r) {
  // Each plane is the matrix's last row plus or minus one of the first three; planes 0 and 1 use
  // row 0. Dividing by the normal's length gives a distance in world units to compare with the
  // radius. A sphere off a corner may pass all six tests, so the error is towards drawing.
  for (int plane = 0; plane < 6; ++plane) {
    const int row = plane / 2;
    const float sign = plane % 2 ? -1.0f : 1.0f;
    float a = vp.at(3, 0) + sign * vp.at(row, 0), b = vp.at(3, 1) + sign * vp.at(row, 1),
          cc = vp.at(3, 2) + sign * vp.at(row, 2), d = vp.at(3, 3) + sign * vp.at(row, 3);
    float len = std::sqrt(a * a + b * b + cc * cc);
    if ((a * c.x + b * c.y + cc * c.z + d) / std::max(len, 1e-6f) < -r) return false;
  }
  return true;
}

}  // namespace

// Expects `program` in use with its view matrix set. Culling follows `viewProj` and detail follows
// `eye`, so the depth pass culls by the light's volume yet takes its detail from the point its
// caller gives. Without `colour` the coat uniforms are left alone.
void CreatureRenderer::drawModels(GLuint program, const Mat4& viewProj, Vec3 eye, bool colour) {
  lastTriangles_ = 0;
  lastDrawCalls_ = 0;
  // Only the instances in view go up, in batches that fit the bone block:
  // each kind's by detail, finest first, each batch at an aligned offset.
  constexpr size_t kBlock = kInstanceFloats;
  constexpr float kDistances[3] = {0, 15, 40};  // where each detail starts
  batches_.clear();
  staging_.clear();
  for (auto& [k, m] : models_) {
    const size_t bones = std::min<size_t>(m->skeleton.bones.size(), kMaxBones);
    const size_t perInstance = bones * 12 + 4;
    // Whole figures only: 20 bones take 61 rows each, so 16 figures fit the 1024 rows.
    const size_t fit = kBlockRows / (bones * 3 + 1);
    for (int lod = 0; lod < 3; ++lod) {
      m->drawn[lod] = 0;
      for (size_t i = 0; i < m->instances; ++i) {
        const float d = engine::distance(m->centres[i], eye);
        // The ranges are half open, so each figure falls into one level: 14.9 is level 0, 15 is
        // level 1 and 40 is level 2.
        if (d < kDistances[lod] || (lod < 2 && d >= kDistances[lod + 1])) continue;
        if (!inView(viewProj, m->centres[i], m->reach)) continue;
        if (batches_.empty() || batches_.back().model != m.get() || batches_.back().lod != lod ||
            batches_.back().count == fit) {
          const size_t alignFloats = blockAlign_ / sizeof(float);
          // Rounds up to the alignment that glBindBufferRange demands: at 256 bytes, or 64 floats,
          // a length of 100 grows to 128.
          staging_.resize((staging_.size() + alignFloats - 1) / alignFloats * alignFloats, 0.0f);
          batches_.push_back({m.get(), lod, 0, staging_.size() * sizeof(float)});
        }
        // Copies only the rows in use, leaving out the palette's padding, because the shader steps
        // from figure to figure by uStride.
        staging_.insert(staging_.end(), m->palette.begin() + static_cast<long>(i * kBlock),
                        m->palette.begin() + static_cast<long>(i * kBlock + perInstance));
        ++batches_.back().count;
        ++m->drawn[lod];
      }
    }
  }
  if (batches_.empty()) return;
  // Each call takes the next buffer in the ring, so it need not write into one that the previous
  // draw may still be reading.
  const int slot = nextBones_;
  nextBones_ = (nextBones_ + 1) % kBoneBuffers;
  const GLuint ubo = bonesUbo_[slot];
  const size_t bytes = staging_.size() * sizeof(float);
  glBindBuffer(GL_UNIFORM_BUFFER, ubo);
  if (bytes > bonesCapacity_[slot]) {
    // At least doubles, so that a slowly growing herd does not reallocate each frame: from 1000
    // bytes, a need of 1200 gives 2000.
    bonesCapacity_[slot] = std::max(bytes, bonesCapacity_[slot] * 2);
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(bonesCapacity_[slot]), nullptr,
                 GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(bytes), staging_.data());
  const GLint stride = glGetUniformLocation(program, "uStride");
  const GLint pattern = glGetUniformLocation(program, "uPattern");
  const GLint accent = glGetUniformLocation(program, "uAccent");
  const GLint scale = glGetUniformLocation(program, "uScale");
  // The figures are wound the other way from the world's meshes: the
  // caller's culling is put back as it was when they are drawn.
  const GLboolean culling = glIsEnabled(GL_CULL_FACE);
  GLint frontFace = GL_CCW, cullFace = GL_BACK;
  glGetIntegerv(GL_FRONT_FACE, &frontFace);
  glGetIntegerv(GL_CULL_FACE_MODE, &cullFace);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  const Model* last = nullptr;
  for (const Batch& batch : batches_) {
    const Model& m = *batch.model;
    // Batches of one model lie next to each other, so the coat is set once per model and not again
    // for each detail level.
    if (colour && &m != last) {
      const auto& s = m.spec;
      float sc = 1;
      switch (s.pattern) {
        case content::Pattern::Stripes:
          // Small bodies get a higher scale and so finer stripes: 10 at a height of 1, with the
          // floor of 0.6 holding it to about 16.7.
          sc = 10.0f / std::max(0.6f, s.height);
          break;
        case content::Pattern::Spots:
          sc = 15.0f;
          break;
        case content::Pattern::Rosettes:
          sc = 9.0f;
          break;
        case content::Pattern::Patches:
          sc = 2.6f / std::max(0.6f, s.height * 0.7f);
          break;
        case content::Pattern::Plain:
          break;
      }
      glUniform1i(pattern, static_cast<int>(s.pattern));
      glUniform3f(accent, s.accent.r, s.accent.g, s.accent.b);
      glUniform1f(scale, sc);
    }
    last = &m;
    const size_t bones = std::min<size_t>(m.skeleton.bones.size(), kMaxBones);
    glUniform1i(stride, static_cast<GLint>(bones * 3 + 1));
    glBindBufferRange(GL_UNIFORM_BUFFER, 0, ubo, static_cast<GLintptr>(batch.offset),
                      static_cast<GLsizeiptr>(batch.count * (bones * 12 + 4) * sizeof(float)));
    const look::CreatureMesh& mesh = batch.lod ? m.lods[batch.lod - 1] : m.mesh;
    glBindVertexArray(m.vao[batch.lod]);
    // gl_InstanceID starts at 0 in each draw, which fits the range bound above, beginning at this
    // batch's first figure.
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(mesh.indices.size()),
                            GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(batch.count));
    lastTriangles_ += mesh.triangles() * batch.count;
    ++lastDrawCalls_;
  }
  glBindVertexArray(0);
  glFrontFace(static_cast<GLenum>(frontFace));
  glCullFace(static_cast<GLenum>(cullFace));
  if (!culling) glDisable(GL_CULL_FACE);
}

void CreatureRenderer::draw(const Mat4& viewProj, const LightParams& l) {
  // Uniform calls write to the program in use, so this comes before them.
  glUseProgram(program_);
  glUniformMatrix4fv(glGetUniformLocation(program_, "uViewProj"), 1, GL_FALSE, viewProj.m.data());
  glUniform3f(glGetUniformLocation(program_, "uEye"), l.eye.x, l.eye.y, l.eye.z);
  glUniform3f(glGetUniformLocation(program_, "uSunDir"), l.sunDir.x, l.sunDir.y, l.sunDir.z);
  glUniform3f(glGetUniformLocation(program_, "uSunColor"), l.sun.r, l.sun.g, l.sun.b);
  glUniform3f(glGetUniformLocation(program_, "uSkyColor"), l.sky.r, l.sky.g, l.sky.b);
  glUniform3f(glGetUniformLocation(program_, "uFogColor"), l.fog.r, l.fog.g, l.fog.b);
  glUniform2f(glGetUniformLocation(program_, "uFog"), l.fogStart, l.fogEnd);
  drawModels(program_, viewProj, l.eye, true);
}

// Goes through the same batching as draw and overwrites the same triangle and draw call counts, so
// these tell of whichever pass ran last.
void CreatureRenderer::drawDepth(const Mat4& lightViewProj, Vec3 eye) {
  glUseProgram(depthProgram_);
  glUniformMatrix4fv(glGetUniformLocation(depthProgram_, "uViewProj"), 1, GL_FALSE,
                     lightViewProj.m.data());
  drawModels(depthProgram_, lightViewProj, eye, false);
}

}  // namespace savanna::desktop

/*
 * Carries a slime's settings both ways between `SlimeData` records and the live `Slimer`. Both
 * `Apply` overloads run through `ApplyToController`, which writes the parameters, sound and light,
 * then the embedded objects if asked, and ends with `Init()`. Stepping through the catalogue
 * follows the apply with `DressBody`, which sets material, sound clip and tint. At start-up the
 * installed applier first gives the controller its own material copies, so that later tints stay
 * off the shared resources.
 */
#include "game/play/slime_apply.h"

#include <cmath>

#include "engine/components/light.h"
#include "engine/components/mesh_renderer.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_file.h"
#include "engine/core/transform.h"
#include "game/play/material_apply.h"
#include "game/play/slime_pager.h"
#include "game/util/game_utils.h"

namespace game {

using engine::components::Light;

namespace {

// Knows two kinds only: a type other than Point counts as Directional.
LightKind KindOf(const Light& light) {
  return light.type == engine::LightType::Point ? LightKind::Point : LightKind::Directional;
}

// Fields 3 to 8 and 10 to 22, and the two sound fields.
void CopyParameters(const SlimeData& d, Slimer& s) {
  s.ambientLightColor = d.ambientLightColor.ToColor();
  s.overrideTextureHue = d.overrideTextureHue;
  s.textureHue = d.textureHue;
  s.applyInitialForces = d.applyInitialForces;
  s.refractionLevel = d.refractionLevel;
  s.defaultSlimeIndex = d.MyTexture;
  s.velocityDecay = d.velocityDecay;
  s.stretchFactor = d.stretchFactor;
  s.tightnessFactor = d.tightnessFactor;
  s.physicsSpeed = d.physicsSpeed;
  s.materialStickiness = d.materialStickiness;
  s.relativeMovementConstraint = d.relativeMovementConstraint;
  s.fingerPressStrength = d.fingerPressStrength;
  s.isFixedDuringSwipe = d.isFixedDuringSwipe;
  // The two enums are matched by number through int, so their values must stay aligned, here and
  // in `CaptureSlimeData`.
  s.flipProtectionLevel = static_cast<sim::FlipProtectionLevel>(static_cast<int>(d.flipProtectionLevel));
  s.fingerRadius = d.fingerRadius;
  s.fingerStrength = d.fingerStrength;
  s.isStickyBubble = d.isStickyBubble;
  s.bubbleFrequency = d.bubbleFrequency;
}

void ApplySound(const SlimeData& d, Slimer& s) {
  s.movementSoundDecayDuration = AppliedDecayDuration(d.movementSoundDecayDuration);
  s.isStartAudioPlaying = d.isStartAudioPlaying;
}

// `d` is not const because a light found on the controller sets its `hasLightData`; without a
// light the flag keeps its value. With `child` false the step that replaces the embedded objects
// is skipped.
void ApplyToController(SlimeData& d, Slimer& s, bool variant, bool child) {
  CopyParameters(d, s);
  if (variant) engine::log::info("Updating slime with child " + std::to_string(d.MyTexture));
  ApplySound(d, s);
  if (Light* light = s.slimeLight()) {
    d.hasLightData = true;
    ApplyLight(d, *light, variant);
  }
  if (child) ApplyChildren(d, s);
  // Comes last, so that the rebuild works from the new values, embedded objects included.
  s.Init();
}

}  // namespace

// Divides by the length, so (0, 0, 0, 2) becomes (0, 0, 0, 1). A NaN component, or one so large
// that its square overflows, makes the length non-finite and is caught by the same test as zero,
// before the division.
Quat NormalizedRotation(Quat q) {
  const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (!std::isfinite(len) || len <= 0) return {};
  return {q.x / len, q.y / len, q.z / len, q.w / len};
}

SlimeData CaptureSlimeData(const Slimer& s) {
  // Members a capture does not set keep the zero a fresh object has.
  SlimeData d = SlimeData::Empty();
  d.isFixedDuringSwipe = true;
  d.fingerRadius = 1;
  d.fingerStrength = 1;
  d.version = CURRENT_VERSION;

  d.ambientLightColor = SerializableColor::From(s.ambientLightColor);
  d.overrideTextureHue = s.overrideTextureHue;
  d.textureHue = s.textureHue;
  d.applyInitialForces = s.applyInitialForces;
  d.refractionLevel = s.refractionLevel;
  d.MyTexture = s.defaultSlimeIndex;
  d.velocityDecay = s.velocityDecay;
  d.stretchFactor = s.stretchFactor;
  d.tightnessFactor = s.tightnessFactor;
  d.physicsSpeed = s.physicsSpeed;
  d.materialStickiness = s.materialStickiness;
  d.relativeMovementConstraint = s.relativeMovementConstraint;
  d.fingerPressStrength = s.fingerPressStrength;
  d.isFixedDuringSwipe = s.isFixedDuringSwipe;
  d.flipProtectionLevel = static_cast<FlipProtectionLevel>(static_cast<int>(s.flipProtectionLevel));
  d.fingerRadius = s.fingerRadius;
  d.fingerStrength = s.fingerStrength;
  d.isStickyBubble = s.isStickyBubble;
  d.bubbleFrequency = s.bubbleFrequency;
  d.childCount = s.childCount;
  d.allowChild3dRotation = s.allowChild3dRotation;
  d.childScale = s.childScale;

  if (const Light* light = s.slimeLight()) {
    d.lightType = KindOf(*light);
    d.lightIntensity = light->intensity;
    d.lightColor = SerializableColor::From(light->color);
    d.lightLocalPos = SerializableVector3::From(light->transform().localPosition());
    // Stored as a quaternion, which is what the full apply reads; the variant apply would take the
    // same x, y, z as Euler degrees.
    d.lightLocalRotation = SerializableQuaternion::From(light->transform().localRotation());
    d.hasLightData = true;
  } else {
    d.hasLightData = false;
  }

  const engine::GameObject* tmpl = s.childObject ? s.scene().resolve(s.childObject) : nullptr;
  // `ApplyChildren` later appends this cleaned name to `MESH_FOLDER`; an empty one means no
  // template.
  d.childObject = tmpl ? GameUtils::CleanObjName(tmpl->name()) : std::string();

  // An empty list leaves the optional unset. Otherwise the entries keep the order of the
  // controller's list.
  if (!s.childMaterials.empty()) {
    std::vector<std::optional<MaterialData>> list;
    list.reserve(s.childMaterials.size());
    for (const auto& m : s.childMaterials) list.emplace_back(CaptureMaterialData(m.get()));
    d.childMaterials = std::move(list);
  }
  return d;
}

void ApplyLight(const SlimeData& d, Light& light, bool eulerRotation) {
  light.color = d.lightColor.ToColor();
  engine::Transform& t = light.transform();
  // The position goes first, because the distance below is measured from the world origin to the
  // light's new place: a light ending at world (0, 3, 4) gives 5.
  t.setLocalPosition(d.lightLocalPos.ToVec3());
  const SerializableQuaternion& r = d.lightLocalRotation;
  if (eulerRotation) t.setLocalEulerAngles({r.x, r.y, r.z});
  else t.setLocalRotation(NormalizedRotation(r.ToQuat()));
  const float distance = t.position().magnitude();
  const LightConversion c = ConvertLightIntensity(d.lightType, KindOf(light), d.lightIntensity, distance);
  // An unsupported pair of kinds is only logged; the intensity returned by the conversion is still
  // assigned.
  if (!c.supported) engine::log::error(UnsupportedLightMessage(d.lightType, KindOf(light)));
  light.intensity = c.intensity;
}

void Apply(SlimeData& data, Slimer& slimer) { ApplyToController(data, slimer, false, true); }

void Apply(SlimeData& data, Slimer& slimer, bool Child) { ApplyToController(data, slimer, true, Child); }

void ApplyChildren(const SlimeData& d, Slimer& s) {
  engine::Resources& res = s.engine().resources();
  // Cleared first, so that a record without a name, or with one that fails to load, does not keep
  // the previous template.
  s.childObject = {};
  if (d.childObject && !d.childObject->empty()) {
    // A missing template is logged by the resource layer; the body then has no objects of it.
    if (auto t = res.load<engine::ObjectTemplate>(std::string(MESH_FOLDER) + *d.childObject)) s.childObject = t->root;
  }
  s.childMaterials.clear();
  if (d.childMaterials) {
    s.childMaterials.reserve(d.childMaterials->size());
    // An absent entry becomes a null pointer instead of being skipped, so the materials after it
    // keep their indices.
    for (const auto& m : *d.childMaterials) s.childMaterials.push_back(m ? GetMaterial(*m, res) : nullptr);
  }
  s.childCount = d.childCount;
  s.allowChild3dRotation = d.allowChild3dRotation;
  s.childScale = AppliedChildScale(d.childScale);
}

// A bad index or an empty material slot costs only the material change; sound and tint are still
// applied.
void DressBody(Slimer& s, int index, const SlimeData& d, int soundIndex) {
  if (index >= 0 && index < static_cast<int>(s.SlimeMaterials.size()) && s.SlimeMaterials[index]) {
    s.SetBodyMaterial(s.SlimeMaterials[index]);
  } else {
    engine::log::warningf("Slimer: no built-in body material {}; the body keeps its material", index);
  }
  s.ChangeSlimeAudio(soundIndex);
  // Must follow the material change, because the tint goes to whichever material the renderer
  // holds now.
  if (auto* r = s.bodyRenderer(); r && r->material()) r->material()->setColor(d.ambientLightColor.ToColor());
}

void ChangeTexture(Slimer& s) {
  const int n = static_cast<int>(s.slimeData.size());
  if (n == 0) {
    engine::log::warning("Slimer: no built-in slimes to step through");
    return;
  }
  // With five slimes, 2 goes to 3 and 4 wraps to 0. The start value -1 gives 0 as well, and so
  // does an index that lies outside the list.
  s.index = (s.index < -1 || s.index + 1 >= n) ? 0 : s.index + 1;
  // Taken by reference, so the light flag set by the apply stays in the catalogue entry.
  SlimeData& d = s.slimeData[s.index];
  Apply(d, s);
  DressBody(s, s.index, d, s.index);
  s.currentSlime = s.index;
}

// Empty slots stay empty, and two slots sharing one material end up with a copy each.
void OwnBuiltinMaterials(Slimer& s) {
  for (auto& m : s.SlimeMaterials)
    if (m) m = m->copy();
}

namespace {

/// Start-up's apply: the built-in materials become the controller's own, then the definition is
/// applied in full (a built-in one in place, so its light flag is kept).
class SlimeDefinitionApplier final : public DefinitionApplier {
 public:
  // The search compares addresses, not contents: `d` is const, and a match yields the writable
  // catalogue entry behind it. Another record is applied through a local copy, whose light flag is
  // dropped on return.
  bool ApplyDefinition(Slimer& s, const SlimeData& d) override {
    OwnBuiltinMaterials(s);
    for (SlimeData& entry : s.slimeData) {
      if (&entry == &d) {
        Apply(entry, s);
        return true;
      }
    }
    SlimeData copy = d;
    Apply(copy, s);
    return true;
  }
};

}  // namespace

void RegisterDataApply(engine::Registry& registry, GameContext& context) {
  AddGameComponent<SlimePager>(registry, "SlimePager", context);
  context.applier = std::make_unique<SlimeDefinitionApplier>();
}

}  // namespace game

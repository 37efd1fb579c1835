// Capture and apply against the controller of the play scene, loaded headless with the real
// components, the built-in catalogue and its resources.
#include "game/play/slime_apply.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/audio/audio_device.h"
#include "engine/components/audio_source.h"
#include "engine/components/camera.h"
#include "engine/components/components.h"
#include "engine/components/context.h"
#include "engine/components/light.h"
#include "engine/components/mesh_renderer.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/math3d.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/services/services.h"
#include "engine/ui/ui.h"
#include "game/collection/slime_collection.h"
#include "game/play/slime_pager.h"
#include "game/data/slime_json.h"
#include "game/sim/sim_components.h"
#include "tests/support/play_scene.h"

namespace game {
namespace {

using engine::components::Light;

// Adds direct access to the light on top of the shared play scene fixture, which is told to load
// the scene and to leave interface input off. L() dereferences the controller's light unchecked,
// so a test may call it just while the scene still has that light.
struct PlayScene : support::PlayScene {
  PlayScene() : support::PlayScene({.interfaceInput = false, .load = true}) {}
  Light& L() { return *S().slimeLight(); }
};

// The controller's fields that a definition sets, against the definition.
void ExpectApplied(const Slimer& s, const SlimeData& d, bool children) {
  // Floats are compared exactly because these values must be carried over unchanged. Two fields
  // differ: the sound decay and the child scale pass through helper functions, so the expected
  // value is put through the same helper.
  EXPECT_EQ(s.ambientLightColor, d.ambientLightColor.ToColor());
  EXPECT_EQ(s.overrideTextureHue, d.overrideTextureHue);
  EXPECT_EQ(s.textureHue, d.textureHue);
  EXPECT_EQ(s.applyInitialForces, d.applyInitialForces);
  EXPECT_EQ(s.refractionLevel, d.refractionLevel);
  EXPECT_EQ(s.defaultSlimeIndex, d.MyTexture);
  EXPECT_EQ(s.velocityDecay, d.velocityDecay);
  EXPECT_EQ(s.stretchFactor, d.stretchFactor);
  EXPECT_EQ(s.tightnessFactor, d.tightnessFactor);
  EXPECT_EQ(s.physicsSpeed, d.physicsSpeed);
  EXPECT_EQ(s.materialStickiness, d.materialStickiness);
  EXPECT_EQ(s.relativeMovementConstraint, d.relativeMovementConstraint);
  EXPECT_EQ(s.fingerPressStrength, d.fingerPressStrength);
  EXPECT_EQ(s.isFixedDuringSwipe, d.isFixedDuringSwipe);
  // Comparing as integers needs no common enum type on the two sides and prints a number when the
  // check fails.
  EXPECT_EQ(static_cast<int>(s.flipProtectionLevel), static_cast<int>(d.flipProtectionLevel));
  EXPECT_EQ(s.fingerRadius, d.fingerRadius);
  EXPECT_EQ(s.fingerStrength, d.fingerStrength);
  EXPECT_EQ(s.isStickyBubble, d.isStickyBubble);
  EXPECT_EQ(s.bubbleFrequency, d.bubbleFrequency);
  // A stored zero is not taken literally: the tests below expect 0.8 in the controller for a
  // record that holds 0.
  EXPECT_EQ(s.movementSoundDecayDuration, AppliedDecayDuration(d.movementSoundDecayDuration));
  EXPECT_EQ(s.isStartAudioPlaying, d.isStartAudioPlaying);
  // An apply without children leaves the template, materials and child count of the previous slime
  // in place, so comparing them with this record would be wrong.
  if (!children) return;
  EXPECT_EQ(s.childCount, d.childCount);
  EXPECT_EQ(s.allowChild3dRotation, d.allowChild3dRotation);
  // A stored scale of 0 stands for full size, so the expected value is 1 in that case.
  EXPECT_EQ(s.childScale, AppliedChildScale(d.childScale));
  // An absent material list is treated like an empty one here, so the controller must then hold no
  // materials.
  const size_t materials = d.childMaterials ? d.childMaterials->size() : 0;
  EXPECT_EQ(s.childMaterials.size(), materials);
  for (const auto& m : s.childMaterials) EXPECT_NE(m, nullptr);
  // An unset template id and an id that no longer resolves both end as an empty name, which is
  // also what an absent name in the record becomes.
  const engine::GameObject* t = s.childObject ? s.scene().resolve(s.childObject) : nullptr;
  EXPECT_EQ(t ? t->name() : std::string(), d.childObject.value_or(""));
}

// Captures the controller, applies that record back and captures again. Any field that capture
// reads but apply forgets or alters would show up as a difference between the two records.
TEST(SlimeApply, CaptureApplyCaptureGivesTheSameRecord) {
  PlayScene p;
  Slimer& s = p.S();
  // A light with a turned, off-origin placement and a body with two embedded materials.
  const SlimeData first = CaptureSlimeData(s);
  ASSERT_TRUE(first.hasLightData);
  ASSERT_TRUE(first.childMaterials);
  EXPECT_GE(first.childMaterials->size(), 1u);
  // Apply receives a modifiable copy, so the first record stays an untouched reference for the
  // comparisons below.
  SlimeData applied = first;
  Apply(applied, s);
  SlimeData second = CaptureSlimeData(s);
  // The stored rotation goes through a normalisation: within a rounding of the first.
  const SerializableQuaternion a = first.lightLocalRotation, b = second.lightLocalRotation;
  EXPECT_NEAR(a.x, b.x, 1e-6f);
  EXPECT_NEAR(a.y, b.y, 1e-6f);
  EXPECT_NEAR(a.z, b.z, 1e-6f);
  EXPECT_NEAR(a.w, b.w, 1e-6f);
  // The rotation has been checked within a tolerance, so it is made identical here. The exact
  // comparisons that follow then cover the remaining fields without failing on rounding.
  second.lightLocalRotation = first.lightLocalRotation;
  // The text form is compared first because a failure there shows which member differs; the
  // comparison of the records themselves follows.
  EXPECT_EQ(SlimeDataToJson(second), SlimeDataToJson(first));
  EXPECT_EQ(second, first);
  // And the record survives the JSON form the files use.
  const auto back = SlimeDataFromJson(SlimeDataToJson(first));
  ASSERT_TRUE(back) << back.error;
  EXPECT_EQ(*back.data, first);
}

// Gives the controller a fade and a start-sound flag that are not zero before capturing, so that
// zeros in the record prove that capture does not read those two from the controller.
TEST(SlimeApply, CaptureTakesTheFieldInitialisersAndLeavesTheSoundFieldsZero) {
  PlayScene p;
  Slimer& s = p.S();
  s.movementSoundDecayDuration = 0.3f;
  s.isStartAudioPlaying = true;
  s.childObject = {};
  s.childMaterials.clear();
  const SlimeData d = CaptureSlimeData(s);
  EXPECT_EQ(d.version, CURRENT_VERSION);
  EXPECT_EQ(d.slimeType, SlimeType::None);
  EXPECT_EQ(d.SoundIndex, 0);
  EXPECT_EQ(d.movementSoundDecayDuration, 0);
  EXPECT_FALSE(d.isStartAudioPlaying);
  EXPECT_EQ(d.childObject, "");          // no template: empty, not absent
  EXPECT_FALSE(d.childMaterials);        // an empty list is stored as absent
  EXPECT_FALSE(d.slimeMat1 || d.slimeMat2);
  EXPECT_EQ(d.lightType, LightKind::Directional);

  // Applied back, the zero fade becomes 0.8 s and the start-sound flag is off.
  SlimeData r = d;
  Apply(r, s);
  EXPECT_EQ(s.movementSoundDecayDuration, 0.8f);
  EXPECT_FALSE(s.isStartAudioPlaying);
}

// Applies a record read from a JSON text with just a version and a child count, and checks what
// the controller ends up with for the members that the text does not mention.
TEST(SlimeApply, ARecordWithoutTheNewerMembersAppliesTheirStandIns) {
  PlayScene p;
  Slimer& s = p.S();
  const auto r = SlimeDataFromJson("{\"version\": \"010500\", \"childCount\": 5}");
  ASSERT_TRUE(r) << r.error;
  SlimeData d = *r.data;
  Apply(d, s);
  EXPECT_EQ(s.movementSoundDecayDuration, 0.8f);
  EXPECT_EQ(s.childScale, 1.f);
  EXPECT_FALSE(s.isFixedDuringSwipe);  // a file read runs no initialisers
  EXPECT_EQ(s.fingerRadius, 0.f);
  EXPECT_EQ(s.fingerStrength, 0.f);
  EXPECT_FALSE(s.childObject);          // absent template name
  EXPECT_TRUE(s.childMaterials.empty());
  EXPECT_TRUE(d.hasLightData);          // the controller has a light
  // The record asks for 5 children, but without a template there is nothing to copy, so the count
  // alone creates none.
  EXPECT_TRUE(!s.children || s.children->empty());
  // The body is built even when there are no children: the simulation holds one position for each
  // cell of the xmax by ymax grid.
  EXPECT_EQ(s.newPos().size(), static_cast<size_t>(s.xmax * s.ymax));
}

// Checks how a stored intensity is converted when the recorded light type differs from the type of
// the scene's light. The type of the live light stays as it is; the brightness is adapted to it.
TEST(SlimeApply, LightConversion) {
  PlayScene p;
  Light& light = p.L();
  // The record member is the stored type and live is the type of the scene's light. Where
  // supported is false, the intensity must pass through unchanged and an error must be logged.
  struct Case {
    LightKind record;
    engine::LightType live;
    float intensity, distance, expected;
    bool supported;
  };
  // The Point to Directional rows fit intensity * 4 / (50 - distance), held between 0.5 and 1.5:
  // distance 48 gives 4 / 2 = 2, cut to 1.5. The opposite rows fit the inverse: distance 10 gives
  // 40 / 4 = 10, while distance 49 gives 1 / 4 = 0.25, raised to 0.5. Equal types keep their
  // intensity whatever the distance.
  const Case cases[] = {
      {LightKind::Point, engine::LightType::Directional, 1, 0, 0.5f, true},    // 0.08 up to 0.5
      {LightKind::Point, engine::LightType::Directional, 1, 60, 0.5f, true},   // -0.4 up to 0.5
      {LightKind::Point, engine::LightType::Directional, 1, 48, 1.5f, true},   // 2 down to 1.5
      {LightKind::Point, engine::LightType::Directional, 1, 50, 0.5f, true},   // no division by zero
      {LightKind::Directional, engine::LightType::Point, 1, 10, 10, true},
      {LightKind::Directional, engine::LightType::Point, 1, 49, 0.5f, true},
      {LightKind::Directional, engine::LightType::Directional, 0.7f, 30, 0.7f, true},
      {LightKind::Point, engine::LightType::Point, 2.5f, 30, 2.5f, true},
      {LightKind::Spot, engine::LightType::Directional, 0.9f, 5, 0.9f, false},
      {LightKind::Disc, engine::LightType::Point, 1.2f, 5, 1.2f, false},
  };
  for (const Case& c : cases) {
    // The cases share one scene light, so its type has to be set again for each of them.
    light.type = c.live;
    SlimeData d;
    d.lightType = c.record;
    d.lightIntensity = c.intensity;
    d.lightColor = {0.2f, 0.4f, 0.6f, 1};
    d.lightLocalPos = {0, 0, c.distance};
    // A new capture for each case keeps a message logged by an earlier row from satisfying a later
    // one.
    engine::log::Capture log;
    ApplyLight(d, light, false);
    EXPECT_NEAR(light.intensity, c.expected, 1e-5f) << static_cast<int>(c.record) << " at " << c.distance;
    EXPECT_EQ(light.color, (ColorRGBA{0.2f, 0.4f, 0.6f, 1}));
    // The table uses just Point and Directional as live types, so this two-way choice is enough to
    // name the live type in the record's own enum.
    const std::string line = UnsupportedLightMessage(c.record, c.live == engine::LightType::Point
                                                                   ? LightKind::Point
                                                                   : LightKind::Directional);
    // Checks both directions: the message must appear for an unsupported pair and must be missing
    // for a supported one.
    EXPECT_EQ(log.contains(engine::log::Level::Error, line), !c.supported) << line;
  }
  EXPECT_EQ(UnsupportedLightMessage(LightKind::Spot, LightKind::Directional),
            "Unsupported light types: (lightType=Spot, l.type=Directional");
}

TEST(SlimeApply, TheFullApplyReadsAQuaternionAndTheVariantEulerDegrees) {
  PlayScene p;
  Slimer& s = p.S();
  Light& light = p.L();
  // Angle in degrees between two rotations. The absolute value is needed because q and -q are the
  // same rotation, and the limit of 1 keeps a dot product such as 1.0000001 from turning acos into
  // NaN. The factor 2 is there because a quaternion holds half the angle.
  auto angleBetween = [](Quat a, Quat b) {
    const float dot = std::min(1.f, std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w));
    return 2.f * std::acos(dot) * 180.f / 3.14159265f;
  };
  // The built-ins hold Euler degrees with w = 360 / pi, so that both readings turn the light
  // nearly the same way.
  float worst = 0;
  // Why the readings agree: normalising (x, 0, 0, 360 / pi) gives a half angle of atan(x * pi /
  // 360), which is close to x / 2 degrees while x is small. For x = 10 the quaternion reading
  // turns by about 9.97 degrees. The gap grows with the angle, hence the limit of 5 degrees after
  // the loop.
  for (size_t i = 0; i < s.slimeData.size(); ++i) {
    SlimeData d = s.slimeData[i];
    d.childObject.reset();
    ApplyLight(d, light, false);
    const Quat q = light.transform().localRotation();
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.f, 1e-5f);
    ApplyLight(d, light, true);
    const Quat e = light.transform().localRotation();
    const SerializableQuaternion& r = d.lightLocalRotation;
    EXPECT_LT(angleBetween(e, engine::fromEuler({r.x, r.y, r.z})), 0.1f);  // float acos near 1
    worst = std::max(worst, angleBetween(q, e));
  }
  EXPECT_LT(worst, 5.f);

  // The logged number is the record's MyTexture, not its position 19 in the list.
  SlimeData d = s.slimeData[19];
  engine::log::Capture log;
  Apply(d, s, false);
  EXPECT_TRUE(log.contains("Updating slime with child " + std::to_string(d.MyTexture)));

  // A zero or broken rotation turns the light nowhere instead of into NaN.
  EXPECT_EQ(NormalizedRotation({0, 0, 0, 0}), Quat{});
  EXPECT_EQ(NormalizedRotation({NAN, 0, 0, 1}), Quat{});
  // A length of 2 is not broken: 2 / 2 = 1 leaves w = 1, which is the identity that Quat{} holds.
  EXPECT_EQ(NormalizedRotation({0, 0, 0, 2}), Quat{});
}

// First applies a built-in with its children to have something to keep, then applies a record with
// other child fields in both variants. Without children the old template, materials and count
// survive; with children they are replaced.
TEST(SlimeApply, TheVariantWithoutChildrenKeepsTheEmbeddedObjectsAndStillRebuilds) {
  PlayScene p;
  Slimer& s = p.S();
  SlimeData with = s.slimeData[0];
  Apply(with, s);
  const engine::ObjectId tmpl = s.childObject;
  const auto materials = s.childMaterials;
  const int count = s.childCount;
  ASSERT_TRUE(tmpl);
  auto oldMesh = s.mesh;

  SlimeData other = s.slimeData[0];
  other.childObject = "";
  other.childMaterials.reset();
  other.childCount = 3;
  other.childScale = 0;
  // A field that has nothing to do with children, changed to show that the rest of the record
  // still reaches the controller.
  other.velocityDecay = 0.123f;
  Apply(other, s, false);
  EXPECT_EQ(s.childObject, tmpl);
  EXPECT_EQ(s.childMaterials, materials);
  EXPECT_EQ(s.childCount, count);
  EXPECT_EQ(s.velocityDecay, 0.123f);
  EXPECT_NE(s.mesh, oldMesh);  // rebuilt
  ASSERT_TRUE(s.children);
  EXPECT_EQ(static_cast<int>(s.children->size()), count);

  // The same record, now with children: the empty template name removes them although childCount
  // is 3, and the scale of 0 becomes 1.
  Apply(other, s, true);
  EXPECT_FALSE(s.childObject);
  EXPECT_EQ(s.childScale, 1.f);
  EXPECT_TRUE(s.children->empty());
}

TEST(SlimeApply, MissingTemplateOrMaterialIsLoggedAndTheSlimeShowsWithoutIt) {
  PlayScene p;
  Slimer& s = p.S();
  SlimeData d = s.slimeData[0];
  // Two materials are needed so that one can fail to load while its neighbour still loads.
  ASSERT_TRUE(d.childMaterials && d.childMaterials->size() >= 2);
  (*d.childMaterials)[0]->name = "NoSuchMaterial";
  {
    engine::log::Capture log;
    Apply(d, s);
    EXPECT_TRUE(log.contains(engine::log::Level::Error, "Unable to load material: Materials/NoSuchMaterial"));
    // The failed material leaves a null in its slot instead of being dropped, so positions in the
    // controller's list still match those in the record.
    ASSERT_EQ(s.childMaterials.size(), d.childMaterials->size());
    EXPECT_EQ(s.childMaterials[0], nullptr);
    EXPECT_NE(s.childMaterials[1], nullptr);
    ASSERT_TRUE(s.children);
    EXPECT_EQ(static_cast<int>(s.children->size()), d.childCount);
  }
  d.childObject = "NoSuchKind";
  {
    engine::log::Capture log;
    Apply(d, s);
    EXPECT_TRUE(log.contains(engine::log::Level::Error, "Meshes/NoSuchKind"));
    EXPECT_FALSE(s.childObject);
    EXPECT_TRUE(s.children->empty());
    EXPECT_EQ(s.newPos().size(), static_cast<size_t>(s.xmax * s.ymax));  // the body is there
  }
}

TEST(SlimeApply, StartUpAndTheKeyApplyTheBuiltIns) {
  PlayScene p;
  Slimer& s = p.S();
  ASSERT_EQ(s.slimeData.size(), 64u);
  ASSERT_EQ(s.SlimeMaterials.size(), 64u);
  ExpectApplied(s, s.slimeData[s.currentSlime], true);

  // Each built-in body material is its own copy: changing one leaves the others and the resource.
  auto resource = s.engine().resources().load<engine::Material>("Materials/Slime_Marble");
  // Entries 1 and 2 are used because they share a resource name. Without that, different pointers
  // would say nothing about copying.
  ASSERT_EQ(s.SlimeMaterials[1]->name, s.SlimeMaterials[2]->name);
  EXPECT_NE(s.SlimeMaterials[1], s.SlimeMaterials[2]);
  EXPECT_NE(s.SlimeMaterials[1], resource);
  s.SlimeMaterials[1]->setMainTexture(nullptr);
  EXPECT_NE(s.SlimeMaterials[2]->mainTexture(), nullptr);
  EXPECT_NE(resource->mainTexture(), nullptr);

  ASSERT_NE(s.gameObject().getComponent<SlimePager>(), nullptr) << "the play scene pages with N";
  for (int i : {0, 19, 63}) {
    // The key moves on by one, so the index is set one lower; for entry 0 that means starting from
    // -1.
    s.index = i - 1;
    engine::InputFrame key;
    // Press and release go into the same frame, so the key is not still held when the next pass
    // presses it again.
    key.keys.push_back({.name = "N", .down = true});
    key.keys.push_back({.name = "N", .down = false});
    p.Frame(key);
    SCOPED_TRACE(i);
    ASSERT_EQ(s.currentSlime, i);
    EXPECT_EQ(s.index, i);
    const SlimeData& d = s.slimeData[i];
    ExpectApplied(s, d, true);
    auto* r = s.bodyRenderer();
    ASSERT_TRUE(r && r->material());
    // One material after several applies shows that each apply replaces the previous one rather
    // than adding to it.
    EXPECT_EQ(r->materials().size(), 1u);
    EXPECT_EQ(r->material()->name, s.SlimeMaterials[i]->name);
    EXPECT_EQ(r->material()->color(), d.ambientLightColor.ToColor());
    EXPECT_EQ(s.audioSlimeMove->clip(), s.SlimeSound[i]);
    EXPECT_EQ(p.L().color, d.lightColor.ToColor());
    EXPECT_EQ(p.L().transform().localPosition(), d.lightLocalPos.ToVec3());
    ASSERT_TRUE(s.children);
    // An empty template name gives no children even if childCount is not zero. The name is
    // dereferenced, so these entries must have one, if only an empty one.
    EXPECT_EQ(static_cast<int>(s.children->size()), d.childObject->empty() ? 0 : d.childCount);
  }
  // The last one wraps to the first.
  ChangeTexture(s);
  EXPECT_EQ(s.currentSlime, 0);
  EXPECT_EQ(s.index, 0);

  // The key is left alone while the authoring panel, with its file-name field, is open.
  s.scene().resolve(s.SavePanel)->setActive(true);
  engine::InputFrame key;
  key.keys.push_back({.name = "N", .down = true});
  key.keys.push_back({.name = "N", .down = false});
  p.Frame(key);
  // Had the key been taken, the slime would now be 1.
  EXPECT_EQ(s.currentSlime, 0);
}

TEST(SlimeApply, EveryBuiltInNamesResourcesThatExist) {
  PlayScene p;
  Slimer& s = p.S();
  engine::Resources& res = s.engine().resources();
  for (size_t i = 0; i < s.slimeData.size(); ++i) {
    SCOPED_TRACE(i);
    const SlimeData& d = s.slimeData[i];
    EXPECT_GE(d.MyTexture, 0);
    EXPECT_LT(d.MyTexture, static_cast<int>(s.SlimeMaterials.size()));
    // Materials and sounds run parallel to the definitions: position i in each list belongs to
    // definition i, so a gap would leave that slime without its look or its sound.
    EXPECT_NE(s.SlimeMaterials[i], nullptr);
    EXPECT_NE(s.SlimeSound[i], nullptr);
    if (d.childObject && !d.childObject->empty()) {
      // Asks just for the file behind a name, which finds a misspelt resource name without loading
      // the resource.
      EXPECT_FALSE(res.fileFor<engine::ObjectTemplate>(std::string(MESH_FOLDER) + *d.childObject).empty());
      ASSERT_TRUE(d.childMaterials);
      for (const auto& m : *d.childMaterials) {
        ASSERT_TRUE(m && m->name);
        EXPECT_FALSE(res.fileFor<engine::Material>("Materials/" + *m->name).empty()) << *m->name;
        EXPECT_FALSE(res.fileFor<engine::Texture>("Textures/" + m->mainTx.value_or("")).empty()) << *m->mainTx;
      }
    }
  }
}

}  // namespace
}  // namespace game

// The definition record's initial values, after-load fix-up, version order and light rule.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "game/data/slime_data.h"

using namespace game;

namespace {

// Contrasts the two ways to start a record. The constructor gives a new slime its usable defaults,
// while Empty() gives zeros and absent values, the state in which members missing from a file must
// be left.
TEST(SlimeData, DefaultAndEmptyRecords) {
  SlimeData d;
  EXPECT_EQ(d.version, CURRENT_VERSION);
  EXPECT_EQ(d.ambientLightColor, (SerializableColor{1, 1, 1, 1}));
  EXPECT_EQ(d.textureHue, 0.5f);
  EXPECT_TRUE(d.applyInitialForces);
  EXPECT_EQ(d.velocityDecay, 0.7f);
  EXPECT_EQ(d.fingerRadius, 0.2f);
  EXPECT_EQ(d.lightType, LightKind::Spot);
  EXPECT_FALSE(d.childMaterials.has_value());

  SlimeData e = SlimeData::Empty();
  EXPECT_FALSE(e.version.has_value());
  EXPECT_EQ(e.ambientLightColor, SerializableColor{});
  EXPECT_FALSE(e.applyInitialForces);
  EXPECT_EQ(e.velocityDecay, 0.0f);
  EXPECT_EQ(e.fingerRadius, 0.0f);
  EXPECT_EQ(e.fingerStrength, 0.0f);
  EXPECT_EQ(e.bubbleFrequency, 0.0f);
}

TEST(SlimeData, VersionNumbersAndText) {
  // One byte per part: 1 * 65536 + 5 * 256 + 0 = 66816.
  EXPECT_EQ(VerToNum(CURRENT_VERSION), 66816);
  EXPECT_EQ(VerToStr(CURRENT_VERSION), "1.5.0");
  EXPECT_EQ(VerToStr({1, 4, 9}), "1.4.9");
  SlimeData d;
  d.version = FormatVersion{1, 4, 255};
  // 1.4.255 is 66815, one below 1.5.0, which makes it the closest possible case. The next line
  // shows that an equal version does not count as before.
  EXPECT_TRUE(d.IsBeforeVersion(1, 5, 0));
  EXPECT_FALSE(d.IsBeforeVersion(1, 4, 255));
  EXPECT_FALSE(d.IsBeforeVersion(1, 4, 0));
}

// The light kind changes when the version is older than 1.5.0 and the record has light data;
// without light data the stored kind stays. Version 1.3.7 is logged as illegal, yet it still gets
// the same conversion.
TEST(SlimeData, AfterLoadFixUp) {
  struct Case {
    FormatVersion version;
    bool hasLight;
    LightKind expected;
    bool illegal;
  };
  const Case cases[] = {
      {{1, 4, 9}, true, LightKind::Point, false},
      {{1, 4, 9}, false, LightKind::Directional, false},
      {{1, 5, 0}, true, LightKind::Directional, false},
      {{1, 3, 7}, true, LightKind::Point, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(VerToStr(c.version));
    SlimeData d = SlimeData::Empty();
    d.version = c.version;
    d.hasLightData = c.hasLight;
    // Starting from Directional makes a change to Point visible in the table.
    d.lightType = LightKind::Directional;
    engine::log::Capture log;
    d.OnDeserializingMethod();
    EXPECT_EQ(d.lightType, c.expected);
    EXPECT_TRUE(log.contains(engine::log::Level::Info, "SlimeData version: " + VerToStr(c.version)));
    // Compares with the flag instead of expecting true, so a legal version must also leave the
    // error out.
    EXPECT_EQ(log.contains(engine::log::Level::Error, "Illegal version: " + VerToStr(c.version)), c.illegal);
  }
}

// The Point to Directional rows fit 4 * intensity / (50 - distance), kept within 0.5 and 1.5: at
// distance 45 that is 4 / 5 = 0.8, at 48 it is 2, cut to 1.5. The other direction fits intensity *
// (50 - distance) / 4 with a lower bound of 0.5 and no cap at 1.5, since distance 10 gives 10.
TEST(SlimeData, LightConversionTable) {
  struct Case {
    LightKind record, live;
    float intensity, distance, expected;
    bool supported;
  };
  const Case cases[] = {
      {LightKind::Point, LightKind::Point, 3.0f, 10.0f, 3.0f, true},
      {LightKind::Spot, LightKind::Spot, 0.2f, 99.0f, 0.2f, true},
      {LightKind::Point, LightKind::Directional, 1.0f, 0.0f, 0.5f, true},   // 0.08, clamped up
      {LightKind::Point, LightKind::Directional, 1.0f, 60.0f, 0.5f, true},  // -0.4
      {LightKind::Point, LightKind::Directional, 1.0f, 48.0f, 1.5f, true},  // 2
      {LightKind::Point, LightKind::Directional, 1.0f, 45.0f, 0.8f, true},
      {LightKind::Point, LightKind::Directional, 0.0f, 50.0f, 0.5f, true},  // 0 / 0: low end, not NaN
      {LightKind::Directional, LightKind::Point, 1.0f, 10.0f, 10.0f, true},
      {LightKind::Directional, LightKind::Point, 1.0f, 52.0f, 0.5f, true},  // -0.5, at least 0.5
      {LightKind::Spot, LightKind::Point, 0.7f, 10.0f, 0.7f, false},
      {LightKind::Area, LightKind::Directional, 0.9f, 10.0f, 0.9f, false},
  };
  for (const auto& c : cases) {
    auto r = ConvertLightIntensity(c.record, c.live, c.intensity, c.distance);
    // Equal kinds and unsupported pairs hand the intensity back unchanged, without clamping: 0.2
    // stays 0.2. `supported` is what separates the two.
    EXPECT_FLOAT_EQ(r.intensity, c.expected)
        << LightKindName(c.record) << " -> " << LightKindName(c.live) << " at " << c.distance;
    EXPECT_EQ(r.supported, c.supported);
  }
  EXPECT_EQ(UnsupportedLightMessage(LightKind::Spot, LightKind::Point),
            "Unsupported light types: (lightType=Spot, l.type=Point");
  // A value outside the named kinds is printed as its number.
  EXPECT_EQ(LightKindName(static_cast<LightKind>(9)), "9");
}

TEST(SlimeData, ApplyTimeReplacements) {
  // Applying a record replaces a zero fade time by 0.8 s and a zero child scale by 1.
  EXPECT_EQ(AppliedDecayDuration(0), 0.8f);
  EXPECT_EQ(AppliedDecayDuration(0.3f), 0.3f);
  EXPECT_EQ(AppliedChildScale(0), 1.0f);
  EXPECT_EQ(AppliedChildScale(0.25f), 0.25f);
}

TEST(SlimeData, ValueRecordsConvert) {
  EXPECT_EQ(SerializableColor::From(ColorRGBA{0.1f, 0.2f, 0.3f, 0.4f}).ToColor(),
            (ColorRGBA{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(SerializableColor({1, 0.5f, 0, 1}).ToString(), "Color(1, 0.5, 0, 1)");
  // A two-part vector gets z = 0, and the way back drops z, so a z of 3 is lost.
  EXPECT_EQ(SerializableVector3::From(Vec2{1, 2}), (SerializableVector3{1, 2, 0}));
  EXPECT_EQ((SerializableVector3{1, 2, 3}).ToVec2(), (Vec2{1, 2}));
  EXPECT_EQ(SerializableQuaternion::From(Quat{0, 0, 0, 1}).ToQuat(), (Quat{0, 0, 0, 1}));
  EXPECT_TRUE(GameConstants{}.IsDemo);
  EXPECT_FALSE(GameConstants{}.PlayDemoAnimtion);
}

}  // namespace

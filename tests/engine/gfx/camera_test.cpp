#include "engine/gfx/camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using engine::Camera;

void expectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(OrthographicCamera, ScreenViewportAndWorldPointsOfThePhoneScreen) {
  Camera cam;  // at (0, 0, -10) looking along +z, size 5, 1080 x 1920
  cam.screen = {1080, 1920};
  const float halfW = 5.0f * 1080 / 1920;
  struct Case { Vec3 world, screen, viewport; };
  const Case cases[] = {
      {{0, 0, 0}, {540, 960, 10}, {0.5f, 0.5f, 10}},
      {{-halfW, -5, 0}, {0, 0, 10}, {0, 0, 10}},          // bottom left
      {{halfW, 5, 2}, {1080, 1920, 12}, {1, 1, 12}},      // top right, deeper
      {{0, 2.5f, -5}, {540, 1440, 5}, {0.5f, 0.75f, 5}},  // y up
  };
  for (const auto& c : cases) {
    expectNear(cam.worldToScreenPoint(c.world), c.screen);
    expectNear(cam.worldToViewportPoint(c.world), c.viewport);
    expectNear(cam.screenToWorldPoint(c.screen), c.world);
    expectNear(cam.viewportToWorldPoint(c.viewport), c.world);
    expectNear(cam.screenToViewportPoint(c.screen), c.viewport);
    expectNear(cam.viewportToScreenPoint(c.viewport), c.screen);
  }
}

TEST(OrthographicCamera, RotatedMovedCameraRoundTrips) {
  Camera cam;
  cam.position = {3, -2, 4};
  cam.rotation = engine::quatFromEuler({20, 35, 10});
  cam.orthographicSize = 7;
  cam.screen = {400, 300};
  for (Vec3 w : {Vec3{0, 0, 0}, Vec3{5, 1, 9}, Vec3{-3, 4, 12}}) {
    expectNear(cam.screenToWorldPoint(cam.worldToScreenPoint(w)), w);
    // The depth is the distance along the view direction.
    expectNear({cam.worldToScreenPoint(w).z, 0, 0}, {dot(w - cam.position, cam.forward()), 0, 0});
  }
  // The camera's own position sits at the screen centre at depth 0.
  expectNear(cam.worldToScreenPoint(cam.position), {200, 150, 0});
}

TEST(OrthographicCamera, TargetTextureAndAspectSetThePixelSpace) {
  Camera cam;
  cam.screen = {1080, 1920};
  cam.targetTexture = engine::Texture::createRenderTarget(256, 256);
  EXPECT_EQ(cam.pixelSize(), (engine::PixelSize{256, 256}));
  EXPECT_FLOAT_EQ(cam.effectiveAspect(), 1.0f);
  expectNear(cam.worldToScreenPoint({5, 5, 0}), {256, 256, 10});
  cam.aspect = 2;
  expectNear(cam.worldToViewportPoint({10, 5, 0}), {1, 1, 10});
}

TEST(OrthographicCamera, ProjectionMatchesTheConversions) {
  Camera cam;
  cam.position = {1, 2, -10};
  cam.rotation = engine::quatFromEuler({0, 0, 30});
  cam.screen = {200, 100};
  const Vec3 w{2, 3, 1};
  glm::vec4 clip = cam.viewProjection() * glm::vec4(w.x, w.y, w.z, 1);
  Vec3 vp = cam.worldToViewportPoint(w);
  EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f, vp.x, 1e-4f);
  EXPECT_NEAR((clip.y / clip.w + 1) * 0.5f, vp.y, 1e-4f);
  EXPECT_GT(clip.z / clip.w, -1);  // inside near..far
  EXPECT_LT(clip.z / clip.w, 1);
}

}  // namespace

namespace fill {

// A body of 8.5 x 17 framed on a phone screen, turned sideways, and on a square window.
TEST(OrthographicCamera, AFillAreaIsFilledAtEveryScreenShape) {
  struct Case { engine::PixelSize screen; bool turned; };
  const Case cases[] = {{{540, 960}, false}, {{1080, 2400}, false}, {{960, 540}, true}, {{800, 800}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen.width);
    Camera cam;
    cam.orthographicSize = 7.6f;
    cam.screen = c.screen;
    cam.fillArea = {8.5f, 17.0f};
    // The screen's corners land inside the area and one pair of its edges on the area's edges.
    float maxX = 0, maxY = 0;
    for (Vec3 corner : {Vec3{0, 0, 10}, Vec3{1, 1, 10}, Vec3{0, 1, 10}, Vec3{1, 0, 10}}) {
      Vec3 w = cam.viewportToWorldPoint(corner);
      maxX = std::max(maxX, std::abs(w.x));
      maxY = std::max(maxY, std::abs(w.y));
      expectNear(cam.worldToViewportPoint(w), corner);
    }
    EXPECT_LE(maxX, 4.25f + 1e-4f);
    EXPECT_LE(maxY, 8.5f + 1e-4f);
    EXPECT_TRUE(std::abs(maxX - 4.25f) < 1e-3f || std::abs(maxY - 8.5f) < 1e-3f || std::abs(maxY - 7.6f) < 1e-3f);
    // Sideways the body's long axis runs along the screen's width.
    const Vec3 right = cam.viewportToWorldPoint({1, 0.5f, 10}) - cam.viewportToWorldPoint({0.5f, 0.5f, 10});
    EXPECT_EQ(std::abs(right.y) > std::abs(right.x), c.turned);
  }
  Camera plain;  // no area: the size as set
  plain.orthographicSize = 7.6f;
  EXPECT_FLOAT_EQ(plain.viewHalfHeight(), 7.6f);
}

}  // namespace fill

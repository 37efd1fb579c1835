// Grid meshes drawn as a smooth surface, and multisampled render targets.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/gfx/renderer.h"
#include "engine/gfx/surface_patch.h"
#include "gl_fixture.h"

namespace {

using namespace engine;

// Shows the texture coordinates and the normal's facing as colour, drawn as a smooth surface
// when the renderer asks.
ShaderSource surfaceProbe() {
  return {.name = "surface-probe",
          .vertex = std::string(R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 3) in vec2 a_uv;
layout(location = 8) in mat4 a_model;
uniform mat4 u_viewProj;
out vec3 v_color;
#ifdef SURFACE_PATCH
)") + surfacePatchGlsl() + R"(
#endif
void main() {
  vec3 position = a_position;
  vec3 normal = a_normal;
  vec2 uv = a_uv;
#ifdef SURFACE_PATCH
  surfacePoint(a_position.xy, position, normal, uv);
#endif
  v_color = vec3(uv, -normal.z);
  gl_Position = u_viewProj * a_model * vec4(position, 1.0);
}
)",
          .fragment = R"(
in vec3 v_color;
out vec4 fragColor;
void main() { fragColor = vec4(v_color, 1.0); }
)",
          .surfacePatch = true};
}

class SurfaceRender : public testgl::GlTest {
 protected:
  SurfaceRender() {
    renderer.shaders().registerShader(surfaceProbe());
    renderer.settings.surfaceStepPixels = 1;  // as fine as asked: the target is small
    material = std::make_shared<Material>("surface-probe");
    materials = {material};
    camera.orthographicSize = 1;
    camera.backgroundColor = {0, 0, 0, 1};
    camera.targetTexture = Texture::createRenderTarget(48, 48);
  }
  Image draw(Mesh& mesh, int refinement) {
    renderer.settings.surfaceRefinement = refinement;
    DrawItem item{&mesh, materials, glm::mat4(1.0f)};
    renderer.render(camera, std::span(&item, 1));
    auto img = renderer.readPixels(camera.targetTexture.get());
    EXPECT_TRUE(img);
    return img ? *img : Image{};
  }
  static int largestDifference(const Image& a, const Image& b) {
    int d = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) d = std::max(d, std::abs(a.pixels[i] - b.pixels[i]));
    return d;
  }
  std::shared_ptr<Material> material;
  std::vector<std::shared_ptr<Material>> materials;
  Camera camera;
};

TEST_F(SurfaceRender, AFlatGridLooksTheSameRefinedAndCostsMoreTriangles) {
  Mesh grid;
  buildGrid(grid, 6, 6, 1.6f, 1.6f);
  grid.setGridLayout(7, 7);
  const Image plain = draw(grid, 1);
  const int plainTriangles = renderer.stats().triangles;
  const Image smooth = draw(grid, 3);
  EXPECT_EQ(renderer.stats().triangles, plainTriangles * 9);
  // The patch reproduces the grid's straight lines, to its borders, and faces the viewer.
  EXPECT_LE(largestDifference(plain, smooth), 3);
  EXPECT_GT(smooth.at(24, 24)[2], 250);
}

TEST_F(SurfaceRender, AMeshThatIsNotTheDeclaredGridDrawsItsOwnTriangles) {
  Mesh grid;
  buildGrid(grid, 6, 6, 1.6f, 1.6f);
  grid.setGridLayout(6, 6);  // 49 vertices are not 6 x 6
  draw(grid, 3);
  EXPECT_EQ(renderer.stats().triangles, 72);
}

TEST_F(SurfaceRender, ADentIsSmoothAndFollowsTheGrid) {
  Mesh grid;
  buildGrid(grid, 6, 6, 1.6f, 1.6f);
  grid.setGridLayout(7, 7);
  std::vector<Vec3> dented = grid.vertices();
  dented[3 + 3 * 7].z = 0.4f;  // the centre pushed away from the viewer
  grid.setVertices(dented);
  grid.recalculateNormals();
  const Image smooth = draw(grid, 4);
  // Around the dent the surface tilts (less blue), away from it the sheet still faces the viewer.
  EXPECT_LT(smooth.at(24 + 5, 24)[2], 250);
  EXPECT_GT(smooth.at(8, 8)[2], 250);
  // Texture coordinates still run across the sheet (red grows to the right).
  EXPECT_LT(smooth.at(8, 24)[0], smooth.at(40, 24)[0]);
}

TEST_F(SurfaceRender, TheRefinementFollowsTheDrawnSizeOfAGridStep) {
  Mesh grid;
  buildGrid(grid, 6, 6, 1.6f, 1.6f);  // a step is 0.27 units: 6.4 pixels on the 48-pixel target
  grid.setGridLayout(7, 7);
  renderer.settings.surfaceRefinement = 3;
  const std::pair<float, int> cases[] = {{7.0f, 72}, {3.0f, 72 * 9}, {0.5f, 72 * 9}, {2.5f, 72 * 9}, {4.0f, 72 * 4}};
  for (const auto& [stepPixels, triangles] : cases) {
    renderer.settings.surfaceStepPixels = stepPixels;
    DrawItem item{&grid, materials, glm::mat4(1.0f)};
    renderer.render(camera, std::span(&item, 1));
    EXPECT_EQ(renderer.stats().triangles, triangles) << stepPixels;
  }
}

TEST_F(SurfaceRender, MultisampledTargetsHaveSoftEdges) {
  auto unlit = std::make_shared<Material>("unlit");
  std::vector<std::shared_ptr<Material>> white{unlit};
  Mesh quad;
  buildGrid(quad, 1, 1, 1, 1);
  auto softPixels = [&](int samples) {
    renderer.settings.targetSamples = samples;
    DrawItem item{&quad, white, trs({}, quatFromEuler({0, 0, 27}), {1, 1, 1})};
    renderer.render(camera, std::span(&item, 1));
    auto img = renderer.readPixels(camera.targetTexture.get());
    int soft = 0;
    for (size_t i = 0; img && i < img->pixels.size(); i += 4) soft += img->pixels[i] > 20 && img->pixels[i] < 235;
    return soft;
  };
  EXPECT_EQ(softPixels(1), 0);
  EXPECT_GT(softPixels(4), 20);
}

}  // namespace

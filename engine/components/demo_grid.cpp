/*
 * Bends a grid mesh under touches and lets it spring back. onCreate() builds the mesh and keeps
 * two vertex copies: rest_ stays as built and current_ carries the moving depths. Each update()
 * turns held touches into local points, eases every vertex towards its dent and hands current_ to
 * the mesh; depthAt() reads the same array.
 */
#include "engine/components/demo_grid.h"

#include <algorithm>
#include <cmath>

#include "engine/components/audio_source.h"
#include "engine/components/camera.h"
#include "engine/components/context.h"
#include "engine/components/mesh_renderer.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine::components {

// Takes the depth of the vertex nearest in x and y, found by scanning them all with squared
// distances, without interpolation. Gives 0 before the grid exists.
float DemoGrid::depthAt(Vec2 local) const {
  float best = 1e30f, depth = 0;
  for (const Vec3& v : current_) {
    const float d = (v.x - local.x) * (v.x - local.x) + (v.y - local.y) * (v.y - local.y);
    if (d < best) best = d, depth = v.z;
  }
  return depth;
}

void DemoGrid::onCreate() {
  columns = std::clamp(columns, 1, 1024);
  rows = std::clamp(rows, 1, 1024);
  auto* filter = gameObject().getComponent<MeshFilter>();
  if (!filter) filter = gameObject().addComponent<MeshFilter>();
  mesh_ = std::make_shared<Mesh>();
  buildGrid(*mesh_, columns, rows, width, height);
  mesh_->markDynamic();
  mesh_->name = gameObject().name();
  filter->setMesh(mesh_);
  rest_ = mesh_->vertices();
  current_ = rest_;
  auto* renderer = gameObject().getComponent<MeshRenderer>();
  if (!renderer) renderer = gameObject().addComponent<MeshRenderer>();
  // A renderer that already has materials keeps them, and texture is then not applied.
  if (renderer->materials().empty()) {
    auto m = std::make_shared<Material>("lit");
    m->name = "DemoGrid";
    if (texture) m->setMainTexture(texture);
    m->setFloat("_Glossiness", 0.7f);
    renderer->setMaterial(std::move(m));
  }
}

void DemoGrid::update() {
  if (!mesh_) return;
  Camera* cam = Camera::main(scene());
  const Transform& t = gameObject().transform();
  // Touch points on the sheet's plane, in its local space.
  std::vector<Vec2> points;
  if (cam)
    for (const Touch& touch : input().touches().touches()) {
      if (!touch.held || touch.startedOverUI) continue;
      if (touch.wentDown())
        if (auto* sound = gameObject().getComponent<AudioSource>()) sound->play();
      // screenToWorldPoint() wants the distance in front of the camera; the z difference gives it
      // for a camera looking along z.
      const float distance = std::abs(t.position().z - cam->gfx().position.z);
      const Vec3 local = t.inverseTransformPoint(cam->screenToWorldPoint({touch.position.x, touch.position.y, distance}));
      points.push_back({local.x, local.y});
    }
  // The floor keeps a dentRadius of 0 from dividing by zero below.
  const float r2 = std::max(dentRadius * dentRadius, 1e-6f);
  // Exponential easing does not depend on the frame rate: springBack 10 over 0.1 s closes about
  // 63% of the gap, in one step or two halves.
  const float k = 1 - std::exp(-springBack * time().deltaTime());
  for (std::size_t i = 0; i < rest_.size(); ++i) {
    float target = 0;
    for (const Vec2& p : points) {
      const float dx = rest_[i].x - p.x, dy = rest_[i].y - p.y;
      // Overlapping touches take the deepest dent, not the sum. With dentDepth 1, a vertex under
      // the touch aims at 1 and one dentRadius away at about 0.37.
      target = std::max(target, dentDepth * std::exp(-(dx * dx + dy * dy) / r2));
    }
    current_[i].z += (target - current_[i].z) * k;
  }
  mesh_->setVertices(current_);
  mesh_->recalculateNormals();
  mesh_->recalculateBounds();
}

void DemoGrid::describe(ComponentInfo& info) {
  info.field("columns", &DemoGrid::columns)
      .field("rows", &DemoGrid::rows)
      .field("width", &DemoGrid::width)
      .field("height", &DemoGrid::height)
      .field("texture", &DemoGrid::texture)
      .field("dentRadius", &DemoGrid::dentRadius)
      .field("dentDepth", &DemoGrid::dentDepth)
      .field("springBack", &DemoGrid::springBack);
}

}  // namespace engine::components

/*
 * Keeps one list of enabled lights for the whole program and converts a light component into the
 * value the renderer takes. onEnable and onDisable maintain the list, and allLights filters it by
 * scene and current state on each call.
 */
#include "engine/components/light.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine::components {
namespace {

std::vector<Light*>& listedLights() {
  static std::vector<Light*> list;
  return list;
}

}  // namespace

// The list holds raw pointers, so a light must leave it before its memory goes; onDisable does
// nothing when that has already happened.
Light::~Light() { onDisable(); }

engine::Light Light::gfx() const {
  const Transform& t = gameObject().transform();
  return {.type = type, .position = t.position(), .rotation = t.rotation(), .color = color,
          .intensity = intensity, .range = range, .cullingMask = cullingMask.bits};
}

bool Light::isActiveAndEnabled() const { return enabled && listed_ && gameObject().activeInHierarchy(); }

std::vector<Light*> Light::allLights(const Scene& scene) {
  std::vector<Light*> out;
  for (Light* l : listedLights())
    if (&l->scene() == &scene && l->isActiveAndEnabled()) out.push_back(l);
  return out;
}

void Light::onEnable() {
  if (listed_) return;
  listedLights().push_back(this);
  listed_ = true;
}

void Light::onDisable() {
  if (!listed_) return;
  auto& list = listedLights();
  // std::remove keeps the others in order; a light enabled again goes to the end.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  listed_ = false;
}

void Light::describe(ComponentInfo& info) {
  info.field("enabled", &Light::enabled)
      .enumField("type", &Light::type, {"Directional", "Point"})
      .field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("range", &Light::range)
      .field("cullingMask", &Light::cullingMask);
}

}  // namespace engine::components

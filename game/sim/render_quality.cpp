/*
 * Maps the chosen quality to multisampling, camera picture scale and surface refinement, and hands
 * them to the running renderer.
 */
#include "game/sim/render_quality.h"

namespace game {

RenderQualityLevel RenderQualitySettings(RenderQuality quality) {
  if (quality == RenderQuality::Low) return {.frame = {.msaaSamples = 1, .renderScale = 0.75f}, .surfaceRefinement = 1};
  return {.frame = {.msaaSamples = 4, .renderScale = 1.0f}, .surfaceRefinement = 3};
}

void ApplyRenderQuality(RenderQuality quality) {
  auto* rs = engine::components::RenderSystem::current();
  // Without a render system the call does nothing; SetRenderQuality has stored the choice by then,
  // and Slimer::onCreate applies it again.
  if (!rs) return;
  const RenderQualityLevel level = RenderQualitySettings(quality);
  rs->setFrameQuality(level.frame);
  rs->renderer().settings.surfaceRefinement = level.surfaceRefinement;
}

void SetRenderQuality(GameContext& context, RenderQuality quality) {
  context.renderQuality = quality;
  ApplyRenderQuality(quality);
}

}  // namespace game

#pragma once
// What each rendering quality draws. `Low` suits slow renderers: no multisampling, the cameras'
// picture at three quarters of the screen's size and the body's own grid triangles. `High`:
// 4x multisampling of the body, sprites and glitter, and the body drawn as a smooth surface of
// drawn steps about 7 pixels wide (up to three per grid step). The settings' quality choice picks
// one through SetRenderQuality.
#include "engine/components/render_system.h"
#include "game/context/game_context.h"

namespace game {

struct RenderQualityLevel {
  engine::components::FrameQuality frame;
  int surfaceRefinement = 1;  ///< most drawn points per grid step of the body
};

/// The drawing settings of a quality.
RenderQualityLevel RenderQualitySettings(RenderQuality quality);
/// Gives the running renderer the drawing settings of `quality`.
void ApplyRenderQuality(RenderQuality quality);
/// Makes `quality` the game's (`context.renderQuality`) and applies it.
void SetRenderQuality(GameContext& context, RenderQuality quality);

}  // namespace game

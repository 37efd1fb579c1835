#pragma once
// GL entry points (through libepoxy) and the life of the current context, so GPU objects that
// outlive their context are dropped without calling into a dead one; and the frame's clip.
#include <cstdint>
#include <optional>
#include <string>

#include <epoxy/gl.h>

#include "engine/gfx/screen.h"

namespace engine::gpu {

/// Number of the current context; 0 while no context is alive.
uint64_t contextGeneration();
/// Called by the platform after it made a context current.
void contextCreated();
/// Called by the platform just before it destroys the context.
void contextDestroyed();

/// True when the current context offers GL 3.3 core or GLES 3.0 (or newer); otherwise logs an
/// error naming what is missing.
bool checkRequiredFeatures();
/// "OpenGL 4.5 (Core Profile) Mesa ..., llvmpipe ..." for logs.
std::string describeContext();
/// True on a GLES context.
bool isGles();
/// True when the current context draws on the CPU (llvmpipe, softpipe, SwiftShader), where every
/// pixel of a picture costs the processor.
bool isSoftwareRenderer();

/// The part of the screen a frame draws again (none: all of it). While it is set the scissor
/// test keeps every draw inside it, and `scissor` keeps a draw's own clip inside it too.
void setFrameClip(std::optional<PixelRect> clip);
/// Clips the following draws to `rect` within the frame's clip, or to the frame's clip alone
/// (none: no clip).
void scissor(std::optional<PixelRect> rect);

}  // namespace engine::gpu

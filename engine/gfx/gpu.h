#pragma once
// GL entry points (through libepoxy) and the life of the current context, so GPU objects that
// outlive their context are dropped without calling into a dead one.
#include <cstdint>
#include <string>

#include <epoxy/gl.h>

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

}  // namespace engine::gpu

#pragma once
// The browser's GL: WebGL 2 through emscripten's OpenGL ES 3.0 headers, with the few libepoxy
// queries the engine makes answered for a GLES 3.0 context.
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <cstring>

inline bool epoxy_is_desktop_gl() { return false; }
inline int epoxy_gl_version() { return 30; }
inline bool epoxy_has_gl_extension(const char* name) {
  const auto* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  return all && name && std::strstr(all, name) != nullptr;
}

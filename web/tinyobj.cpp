// tinyobjloader is header-only in Debian's package; its implementation for the browser build.
#define TINYOBJLOADER_IMPLEMENTATION
#include <tiny_obj_loader.h>

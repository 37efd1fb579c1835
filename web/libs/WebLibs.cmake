# The libraries scripts/web-libs.sh builds for the browser, found under the names the native build
# uses (cmake/SlimeDependencies.cmake). Configure with emcmake and the script's prefixes in
# CMAKE_PREFIX_PATH and CMAKE_FIND_ROOT_PATH; pkg-config searches the same prefixes. Included once,
# in the topmost folder that links them: the targets are seen there and below.
include_guard(GLOBAL)
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(PNG REQUIRED)
find_package(libjpeg-turbo REQUIRED CONFIG)
find_package(GIF REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(Freetype REQUIRED)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(FRIBIDI REQUIRED IMPORTED_TARGET fribidi)
pkg_check_modules(IMAGEQUANT REQUIRED IMPORTED_TARGET imagequant)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)

# The archives are static: FreeType needs zlib, and HarfBuzz's FreeType helpers need FreeType.
set_property(TARGET Freetype::Freetype APPEND PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
set_property(TARGET PkgConfig::HARFBUZZ APPEND PROPERTY INTERFACE_LINK_LIBRARIES Freetype::Freetype)
# libjpeg-turbo names its static targets apart; the native build links the shared name.
if(NOT TARGET libjpeg-turbo::turbojpeg)
  add_library(libjpeg-turbo::turbojpeg INTERFACE IMPORTED)
  set_property(TARGET libjpeg-turbo::turbojpeg PROPERTY INTERFACE_LINK_LIBRARIES libjpeg-turbo::turbojpeg-static)
endif()

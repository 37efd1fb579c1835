# The whole toy for the browser: the project's own library lists, built against the libraries
# scripts/web-libs.sh compiled with emcc (libs/WebLibs.cmake finds them), emscripten's own GL,
# OpenAL and HTML5 libraries, and Debian's header-only libraries.

# Debian's header-only libraries, reached through a folder of links so /usr/include itself (the
# machine's C library) never enters the include path.
set(debian_headers ${CMAKE_BINARY_DIR}/debian-headers)
file(MAKE_DIRECTORY ${debian_headers})
foreach(entry fmt nlohmann CLI glm tiny_obj_loader.h)
  if(NOT EXISTS /usr/include/${entry})
    message(FATAL_ERROR "/usr/include/${entry} is missing (run scripts/setup.sh)")
  endif()
  file(CREATE_LINK /usr/include/${entry} ${debian_headers}/${entry} SYMBOLIC)
endforeach()

function(web_header_target name)
  add_library(${name} INTERFACE IMPORTED)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${debian_headers})
endfunction()
web_header_target(fmt::fmt)
set_property(TARGET fmt::fmt APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)
web_header_target(nlohmann_json::nlohmann_json)
web_header_target(CLI11::CLI11)
web_header_target(glm::glm)
add_library(web_tinyobj STATIC ${CMAKE_CURRENT_SOURCE_DIR}/tinyobj.cpp)
target_include_directories(web_tinyobj PUBLIC ${debian_headers})
add_library(tinyobjloader::tinyobjloader ALIAS web_tinyobj)

# Without -pthread the toy's worker threads fall back to running on the main thread.
find_package(Threads REQUIRED)

# Emscripten's own: OpenAL on Web Audio, GL on WebGL 2 (the libepoxy calls answered by a shim).
add_library(OpenAL::OpenAL INTERFACE IMPORTED)
set_target_properties(OpenAL::OpenAL PROPERTIES INTERFACE_LINK_OPTIONS -lopenal)
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
set_target_properties(PkgConfig::EPOXY PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_CURRENT_SOURCE_DIR}/shim
  INTERFACE_LINK_OPTIONS "-sMAX_WEBGL_VERSION=2;-sMIN_WEBGL_VERSION=2;-sFULL_ES3=1")

# The project's own libraries, from their own lists (the app's list is replaced by the page's
# program below: its manual page writer runs at build time).
set(PROJECT_SOURCE_DIR ${SLIME_ROOT})
set(PROJECT_BINARY_DIR ${CMAKE_BINARY_DIR}/slime)
file(STRINGS ${SLIME_ROOT}/CMakeLists.txt slime_project REGEX "^project\\(slime VERSION ")
string(REGEX REPLACE ".*VERSION ([0-9.]+).*" "\\1" PROJECT_VERSION "${slime_project}")
include(${SLIME_ROOT}/cmake/SlimeHelpers.cmake)
# Every C++ file may throw (the JSON and command-line libraries do); WebAssembly SIMD where the
# compiler finds it useful.
add_compile_options(-fexceptions -msimd128)
# Standard headers libc++ 13 lacks (<coroutine>), and the libepoxy shim.
include_directories(SYSTEM ${CMAKE_CURRENT_SOURCE_DIR}/shim)
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
foreach(dir common engine/core engine/services engine/gfx engine/input engine/audio engine/text
            engine/ui engine/platform engine/components game/sim/kernel game/data/nrbf game/data
            game/util game/sim game/play game/collection game/create game/capture game/shell
            game/ads)
  # Only what the page needs is built (the folders also hold desktop tools).
  add_subdirectory(${SLIME_ROOT}/${dir} ${PROJECT_BINARY_DIR}/${dir} EXCLUDE_FROM_ALL)
endforeach()

# The page's program: the app's command line and frame loop, started by web_main.cpp.
add_library(slime_app_options OBJECT ${SLIME_ROOT}/app/options.cpp)
target_include_directories(slime_app_options PUBLIC ${SLIME_ROOT})
target_link_libraries(slime_app_options PUBLIC slime_platform CLI11::CLI11 PRIVATE slime_warnings)
target_compile_definitions(slime_app_options PUBLIC SLIME_VERSION="${PROJECT_VERSION}")

add_executable(slime web_main.cpp ${SLIME_ROOT}/engine/platform/web_services.cpp
  ${SLIME_ROOT}/app/run.cpp ${SLIME_ROOT}/app/components.cpp ${SLIME_ROOT}/app/ui_hooks.cpp)
target_include_directories(slime PRIVATE ${SLIME_ROOT})
target_link_libraries(slime PRIVATE slime_app_options slime_core slime_services slime_components
  slime_platform slime_input slime_audio slime_text slime_ui slime_util slime_sim slime_play
  slime_collection slime_shell slime_photo slime_create slime_photo_source slime_house_ads
  slime_capture SDL2::SDL2 slime_warnings)

# The file package: the content (without the developer's touch scripts) and the fonts, read
# into the browser's memory file system before main() runs.
set(page_dir ${CMAKE_BINARY_DIR}/page)
set_target_properties(slime PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${page_dir})
target_link_options(slime PRIVATE
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1 -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=['ccall','FS','UTF8ToString']"
  "SHELL:--preload-file ${SLIME_ROOT}/content@/content"
  "SHELL:--exclude-file ${SLIME_ROOT}/content/scripts"
  "SHELL:--preload-file ${PROJECT_BINARY_DIR}/resources/fonts@/fonts")
add_dependencies(slime slime_fonts)
foreach(file index.html page.js manifest.webmanifest)
  configure_file(${file} ${page_dir}/${file} COPYONLY)
endforeach()
configure_file(${SLIME_ROOT}/packaging/icons/slime-256.png ${page_dir}/icon-256.png COPYONLY)
configure_file(${SLIME_ROOT}/packaging/icons/slime-512.png ${page_dir}/icon-512.png COPYONLY)

# Shared compile settings and small helpers for the project's targets.

add_library(slime_warnings INTERFACE)
target_compile_options(slime_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(SLIME_WERROR)
  target_compile_options(slime_warnings INTERFACE -Werror)
endif()

if(SLIME_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Adds each listed folder that exists and has a CMakeLists.txt.
function(slime_add_subdirs)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# slime_library(NAME SOURCES ... [LIBS ...]): a static library with the project's warnings;
# its include root is the repository root, so headers are included as "engine/core/log.h".
function(slime_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE slime_warnings)
endfunction()

# slime_test(NAME SOURCES ... [LIBS ...]): a GoogleTest executable registered with ctest.
function(slime_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock slime_warnings)
  target_compile_definitions(${name} PRIVATE
    SLIME_SOURCE_DIR="${PROJECT_SOURCE_DIR}" SLIME_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endfunction()

# slime_bench(NAME SOURCES ... [LIBS ...]): a Google Benchmark executable.
function(slime_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT SLIME_BENCH)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main slime_warnings)
  target_compile_definitions(${name} PRIVATE
    SLIME_SOURCE_DIR="${PROJECT_SOURCE_DIR}" SLIME_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set_property(GLOBAL APPEND PROPERTY SLIME_BENCHMARKS ${name})
endfunction()

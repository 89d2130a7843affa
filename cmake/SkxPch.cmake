# Precompiled headers (SKX_PCH): the standard library, nlohmann/json (which engine/Engine.h
# brings into nearly every file) and, for the test programs, GoogleTest: parsing them is a large
# share of each file's compile time. Two small host targets compile them once per build; every
# other target reuses theirs. A precompiled header is only valid for the same compile flags, so
# the hosts link SDL through skx_platform as nearly every target does (SDL's flags change the
# system headers); a target without SDL gets its own copy. The fuzz targets (their own
# instrumentation flags) get none.

set(SKX_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdlib> <filesystem>
  <fstream> <functional> <limits> <map> <memory> <mutex> <optional> <set> <span> <sstream>
  <stdexcept> <string> <string_view> <thread> <utility> <variant> <vector>
  <nlohmann/json.hpp>)
set(SKX_PCH_TEST_HEADERS ${SKX_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)

# skx_links_sdl(TARGET OUT): whether TARGET links SDL (itself or through skx_platform), directly
# or not.
function(skx_links_sdl target out)
  set(found OFF)
  get_target_property(libs ${target} LINK_LIBRARIES)
  if(libs)
    foreach(lib ${libs})
      if(lib STREQUAL "skx_platform" OR lib STREQUAL "PkgConfig::SDL2")
        set(found ON)
      elseif(TARGET ${lib})
        get_target_property(imported ${lib} IMPORTED)
        if(NOT imported)
          skx_links_sdl(${lib} found)
        endif()
      endif()
      if(found)
        break()
      endif()
    endforeach()
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Called once all targets exist: gives every C++ library and program its precompiled header.
# Clang writes the headers' times into a precompiled header unless told not to, and ccache then
# never reuses a compile that includes one.
function(skx_precompile_headers)
  set(pch_options -Winvalid-pch)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    list(APPEND pch_options "SHELL:-Xclang -fno-pch-timestamp")
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/skx_pch.cpp "// compiles the shared precompiled headers\n")
  add_library(skx_pch_libs STATIC ${CMAKE_BINARY_DIR}/skx_pch.cpp)
  target_link_libraries(skx_pch_libs PRIVATE skx_platform)
  target_precompile_headers(skx_pch_libs PRIVATE ${SKX_PCH_HEADERS})
  target_compile_options(skx_pch_libs PRIVATE ${pch_options})
  if(TARGET GTest::gtest)
    add_library(skx_pch_tests STATIC ${CMAKE_BINARY_DIR}/skx_pch.cpp)
    target_link_libraries(skx_pch_tests PRIVATE skx_platform GTest::gtest GTest::gmock)
    target_precompile_headers(skx_pch_tests PRIVATE ${SKX_PCH_TEST_HEADERS})
    target_compile_options(skx_pch_tests PRIVATE ${pch_options})
  endif()

  skx_targets_under(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(dir ${target} SOURCE_DIR)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
       OR target MATCHES "^skx_pch_" OR dir MATCHES "^${CMAKE_SOURCE_DIR}/fuzz/")
      continue()
    endif()
    get_target_property(libs ${target} LINK_LIBRARIES)
    set(headers ${SKX_PCH_HEADERS})
    set(host skx_pch_libs)
    if(libs AND "GTest::gtest" IN_LIST libs)
      set(headers ${SKX_PCH_TEST_HEADERS})
      set(host skx_pch_tests)
    endif()
    target_compile_options(${target} PRIVATE ${pch_options})
    skx_links_sdl(${target} shares_flags)
    if(shares_flags)
      target_precompile_headers(${target} REUSE_FROM ${host})
    else()
      target_precompile_headers(${target} PRIVATE ${headers})
    endif()
  endforeach()
endfunction()

# skx_add_fuzz_target(NAME SOURCE LIBRARY...): the libFuzzer program NAME_fuzz from SOURCE,
# linked with the libraries it exercises. Only clang has libFuzzer: with another compiler
# the target is left out with a warning. For coverage, configure the build with
# CMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined (scripts/test.d/fuzz.sh does).
function(skx_add_fuzz_target name source)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(WARNING "fuzz/${name} needs clang; the fuzz target is not built")
    return()
  endif()
  add_executable(${name}_fuzz ${source})
  target_compile_options(${name}_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name}_fuzz PRIVATE ${ARGN})
endfunction()

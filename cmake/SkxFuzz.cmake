# skx_add_fuzz_target(NAME SOURCE LIBRARY...): the libFuzzer program NAME_fuzz from SOURCE,
# linked with the libraries it exercises. Only clang has libFuzzer: with another compiler
# the target is left out with a warning. Configure with SKX_SANITIZE as well, so that the
# libraries it calls carry the sanitizers the target links (scripts/test.sh and
# scripts/test.d/fuzz.sh do). skx_fuzz_targets builds them all.
function(skx_add_fuzz_target name source)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(WARNING "fuzz/${name} needs clang; the fuzz target is not built")
    return()
  endif()
  add_executable(${name}_fuzz ${source})
  if(NOT TARGET skx_fuzz_targets)
    add_custom_target(skx_fuzz_targets)
  endif()
  add_dependencies(skx_fuzz_targets ${name}_fuzz)
  target_compile_options(${name}_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name}_fuzz PRIVATE ${ARGN})
endfunction()

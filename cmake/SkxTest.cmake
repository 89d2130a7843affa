# skx_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [PROPERTIES key value...])
# One GoogleTest executable per test folder, registered with CTest as one test per case;
# PROPERTIES go to every case (fixtures, resource locks).
function(skx_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600 ${ARG_PROPERTIES})
endfunction()

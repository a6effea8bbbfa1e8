# Helper functions shared by the project's folders.

# pairtable_test(<name> SOURCES <files...> [LIBS <targets...>])
# A GoogleTest program under tests/, linked with the shared test main; each test case
# becomes one CTest test.
function(pairtable_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE test_support ${T_LIBS})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 ENVIRONMENT "PAIRTABLE_PACKAGE_DIR=${PAIRTABLE_PACKAGE_DIR}")
endfunction()

# pairtable_bench(<name> SOURCES <files...> [LIBS <targets...>])
function(pairtable_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${B_LIBS})
endfunction()

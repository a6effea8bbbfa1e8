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

# pairtable_link_whole(<target>)
# Links the engine and game libraries whole into an executable, so that components which
# register themselves by name (ENGINE_REGISTER_COMPONENT) in any of their source files
# are present even when no code refers to them. Programs that load templates or scenes
# naming such components use it: the client, whole-game tests, the engine benchmarks.
# Shared libraries hold all their objects already; they are only kept on the link line.
function(pairtable_link_whole target)
  target_link_libraries(${target} PRIVATE game)
  if(PAIRTABLE_SHARED_LIBS)
    target_link_options(${target} PRIVATE "LINKER:--no-as-needed")
  else()
    target_link_options(${target} PRIVATE
      "LINKER:--whole-archive" "$<TARGET_FILE:engine>" "$<TARGET_FILE:game>" "LINKER:--no-whole-archive")
  endif()
endfunction()

# One test binary per folder below tests/, discovered by CTest.
function(savanna_test_folder name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  # Libraries to link, then optionally ENVIRONMENT "VAR=value" for every test.
  cmake_parse_arguments(ARG "" "ENVIRONMENT" "" ${ARGN})
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_UNPARSED_ARGUMENTS} GTest::gtest GTest::gtest_main savanna_warnings)
  # Where the checkout is, for tests that read the shipped content: __FILE__ is
  # relative when a compiler cache rewrites paths.
  target_compile_definitions(${name} PRIVATE SAVANNA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(ARG_ENVIRONMENT)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ENVIRONMENT "${ARG_ENVIRONMENT}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endfunction()

# Warnings for the project's own targets only.
function(discalc_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wconversion -Wshadow)
endfunction()

# One GoogleTest executable per test source: discalc_add_gtest(number_text_test SOURCES ...)
function(discalc_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE discalc::core GTest::gmock_main ${ARG_LIBS})
  discalc_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

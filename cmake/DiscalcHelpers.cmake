# SPDX-License-Identifier: MIT
# Warnings for the project's own targets only.
function(discalc_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wconversion -Wshadow)
endfunction()

# One GoogleTest executable per test source: discalc_add_gtest(number_text_test SOURCES ...)
# LABEL names the part it checks (default core), for ctest -L.
function(discalc_add_gtest name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL core)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE discalc::core GTest::gmock_main ${ARG_LIBS})
  discalc_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS ${ARG_LABEL})
endfunction()

# One Qt Test executable for the window, run on Qt's offscreen platform:
# discalc_add_qttest(form_test SOURCES ...)
function(discalc_add_qttest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE discalc::window Qt6::Test ${ARG_LIBS})
  discalc_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()

# One static library per layer of the core, from the folder of its name:
#   discalc_add_layer(convert BELOW platform SOURCES date_field.cpp ...)
# builds discalc_convert (alias discalc::convert), linking discalc::platform PUBLICly. The layer's
# headers are found through a folder of the build tree that holds nothing but a link named after
# the layer to its source folder, so "convert/date_field.h" is found by the layer itself and by
# whatever links it, while a file of convert/ that includes "calc/calculate.h" fails to build:
# calc/ is on no include path of convert/ or of the layers below.
function(discalc_add_layer name)
  cmake_parse_arguments(ARG "" "BELOW" "SOURCES" ${ARGN})
  set(include_dir ${PROJECT_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${include_dir})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${name} ${include_dir}/${name} SYMBOLIC)
  add_library(discalc_${name} STATIC ${ARG_SOURCES})
  add_library(discalc::${name} ALIAS discalc_${name})
  target_include_directories(discalc_${name} PUBLIC $<BUILD_INTERFACE:${include_dir}>)
  target_compile_features(discalc_${name} PUBLIC cxx_std_20)
  if(ARG_BELOW)
    target_link_libraries(discalc_${name} PUBLIC discalc::${ARG_BELOW})
  endif()
  discalc_warnings(discalc_${name})
endfunction()

# Test binaries set their expected environment themselves (tests/TestEnvironment.cpp), because
# gtest_discover_tests cannot carry a list of environment variables.
function(ombrel_test_environment name)
  target_compile_definitions(${name} PRIVATE
    OMBREL_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}" OMBREL_TEST_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # The shared helpers: #include "support/TempDir.h" and the like.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
endfunction()

# ombrel_add_gtest(<name> SOURCES ... LIBS ...): a GoogleTest binary whose cases ctest discovers.
function(ombrel_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/TestEnvironment.cpp)
  ombrel_test_environment(${name})
  target_link_libraries(${name} PRIVATE ombrel_policy GTest::gtest GTest::gmock GTest::gtest_main ${ARG_LIBS})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# ombrel_add_qtest(<name> SOURCES ... LIBS ...): a QtTest suite run offscreen.
function(ombrel_add_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/TestEnvironment.cpp)
  ombrel_test_environment(${name})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ombrel_policy Qt6::Test ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;OMBREL_SOURCE_DIR=${PROJECT_SOURCE_DIR};XDG_CONFIG_HOME=${PROJECT_BINARY_DIR}/test-config;XDG_RUNTIME_DIR=${PROJECT_BINARY_DIR}/test-runtime" TIMEOUT 300)
endfunction()

# orvelune_add_test(<name> SOURCES <files…> LIBS <targets…> [INCLUDES <dirs…>])
# One GoogleTest binary; each test case becomes its own CTest test.
if(ORVELUNE_BUILD_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

function(orvelune_add_test name)
  if(NOT ORVELUNE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${T_INCLUDES})
  # Listing the cases starts the binary; a loaded machine can take longer
  # than the default five seconds for that.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "ORVELUNE_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
endfunction()

# orvelune_add_test(<name> [XVFB] [ONE_PROCESS] SOURCES <files…> LIBS <targets…> [INCLUDES <dirs…>])
# One GoogleTest binary; each test case becomes its own CTest test.
# ONE_PROCESS: the whole binary is one CTest test instead, so that its cases
# share what a process makes once (a render engine takes seconds to make).
# XVFB: each case runs on its own X server (cmake/run-under-xvfb: Xvfb
# 1920×1080×24, DISPLAY and QT_QPA_PLATFORM=xcb set, the server stopped
# afterwards); without Xvfb the cases are skipped with a message.
if(ORVELUNE_BUILD_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

function(orvelune_add_test name)
  if(NOT ORVELUNE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "XVFB;ONE_PROCESS" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_XVFB)
    # gtest_discover_tests puts the emulator before every command it runs.
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run-under-xvfb)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${T_INCLUDES})
  if(T_ONE_PROCESS)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "ORVELUNE_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
    return()
  endif()
  # Listing the cases starts the binary; a loaded machine can take longer
  # than the default five seconds for that.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "ORVELUNE_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
endfunction()

# orvelune_add_test(<name> [XVFB] [SESSION_BUS] [EACH_CASE] [QA_HOOKS] [WINDOW_MANAGER <cases>]
#                   SOURCES <files…> LIBS <targets…> [INCLUDES <dirs…>])
# One GoogleTest binary, run as one CTest test of that name: its cases share
# one process, so a binary that starts an engine compiles its kernels once
# instead of once a case, which on the software GPU is most of a case's time.
# EACH_CASE: each case becomes its own CTest test in a process of its own.
# XVFB: each case runs on its own X server (cmake/run-under-xvfb: Xvfb
# 1920×1080×24, DISPLAY and QT_QPA_PLATFORM=xcb set, the server stopped
# afterwards); without Xvfb the cases are skipped with a message.
# SESSION_BUS (with XVFB): and on a session bus of its own
# (cmake/run-on-private-bus).
# QA_HOOKS: the test drives the program or the engine through the hooks that
# only ORVELUNE_QA_HOOKS compiles in; without them it is left out, and the
# configuration says which tests it left out.
# WINDOW_MANAGER (with XVFB): the cases that GoogleTest filter <cases>
# selects run once more, named openbox.<case> (openbox.<name> without
# EACH_CASE), with openbox managing the windows of their X server, as on a
# desktop (the runner's --window-manager).
set(ORVELUNE_TEST_WINDOW_MANAGER openbox)
if(ORVELUNE_BUILD_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
  # Every test process runs with folders of its own (see the source).
  add_library(orvelune_test_isolation OBJECT ${CMAKE_CURRENT_LIST_DIR}/test_isolation.cpp)
endif()
# In a sanitizer build every test, and every program a test starts, leaves out
# the leaks that belong to system libraries. A property apart from
# ENVIRONMENT, which some tests set again.
set(ORVELUNE_SANITIZER_TEST_PROPERTIES)
if(ORVELUNE_SANITIZE)
  set(ORVELUNE_SANITIZER_TEST_PROPERTIES ENVIRONMENT_MODIFICATION
    "LSAN_OPTIONS=string_append::suppressions=${CMAKE_CURRENT_LIST_DIR}/../tools/sanitizers/lsan.supp:print_suppressions=0")
endif()

function(orvelune_add_test name)
  if(NOT ORVELUNE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "XVFB;SESSION_BUS;EACH_CASE;QA_HOOKS" "WINDOW_MANAGER" "SOURCES;LIBS;INCLUDES" ${ARGN})
  if(T_QA_HOOKS AND NOT ORVELUNE_QA_HOOKS)
    set_property(GLOBAL APPEND PROPERTY ORVELUNE_TESTS_WITHOUT_HOOKS ${name})
    return()
  endif()
  set(wm ${ORVELUNE_TEST_WINDOW_MANAGER})
  add_executable(${name} ${T_SOURCES})
  if(T_XVFB)
    # gtest_discover_tests puts the emulator before every command it runs.
    set(runner run-under-xvfb)
    if(T_SESSION_BUS)
      set(runner run-on-private-bus)
    endif()
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${runner})
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} orvelune_test_isolation GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${T_INCLUDES})
  # The code under test keeps the build's optimisation; the tests' own code
  # compiles two to three times faster at -O1, which is most of the build.
  target_compile_options(${name} PRIVATE -O1)
  if(T_EACH_CASE)
    # Listing the cases starts the binary; a loaded machine can take longer
    # than the default five seconds for that.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
      PROPERTIES ENVIRONMENT "ORVELUNE_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp" ${ORVELUNE_SANITIZER_TEST_PROPERTIES})
    if(T_WINDOW_MANAGER)
      gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 TEST_PREFIX "${wm}."
        TEST_FILTER "${T_WINDOW_MANAGER}" EXTRA_ARGS "--window-manager=${wm}"
        PROPERTIES ENVIRONMENT "ORVELUNE_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp" ${ORVELUNE_SANITIZER_TEST_PROPERTIES})
    endif()
    return()
  endif()
  # add_test runs a target through its CROSSCOMPILING_EMULATOR (the X server
  # above) too.
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "ORVELUNE_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp"
    # A whole binary may run for minutes on a loaded machine.
    TIMEOUT 900 ${ORVELUNE_SANITIZER_TEST_PROPERTIES})
  if(T_XVFB)
    # The runner skips only when it has no X server to give.
    set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "^\\[  SKIPPED \\] Xvfb")
  endif()
  if(T_XVFB AND T_WINDOW_MANAGER)
    add_test(NAME ${wm}.${name} COMMAND ${name} "--gtest_filter=${T_WINDOW_MANAGER}" "--window-manager=${wm}")
    set_tests_properties(${wm}.${name} PROPERTIES
      ENVIRONMENT "ORVELUNE_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp"
      TIMEOUT 900 ${ORVELUNE_SANITIZER_TEST_PROPERTIES}
      SKIP_REGULAR_EXPRESSION "^\\[  SKIPPED \\] (Xvfb|${wm})")
  endif()
endfunction()

# orvelune_add_validation_test(<binary> [arguments…])
# The binary once more as GpuValidation.<binary>, with the Vulkan validation
# layers watching; any warning or error they report fails the case that
# caused it. The layers make every call slower, so it gets a whole binary's
# time as well.
function(orvelune_add_validation_test binary)
  add_test(NAME GpuValidation.${binary} COMMAND ${binary} ${ARGN})
  set_tests_properties(GpuValidation.${binary} PROPERTIES
    ENVIRONMENT "ORVELUNE_VULKAN_VALIDATION=1;ORVELUNE_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp"
    TIMEOUT 900 ${ORVELUNE_SANITIZER_TEST_PROPERTIES})
endfunction()

# Call at the end of the top-level CMakeLists.txt: a build with tests but
# without the test hooks names what it leaves out, and how to have it.
function(orvelune_report_tests_left_out)
  get_property(left_out GLOBAL PROPERTY ORVELUNE_TESTS_WITHOUT_HOOKS)
  get_property(files GLOBAL PROPERTY ORVELUNE_TEST_FILES_WITHOUT_HOOKS)
  if(NOT left_out AND NOT files)
    return()
  endif()
  list(LENGTH left_out tests)
  list(LENGTH files cases)
  message(STATUS "Orvelune: without -DORVELUNE_QA_HOOKS=ON, ${tests} test programs and ${cases} test files "
                 "that drive the program or the engine through its test hooks are left out (scripts/test "
                 "builds them all)")
endfunction()

# orvelune_without_hooks(<list variable> <files…>)
# Takes test files that need the test hooks out of a list of sources when the
# build has none.
macro(orvelune_without_hooks sources)
  if(NOT ORVELUNE_QA_HOOKS)
    foreach(file ${ARGN})
      list(FILTER ${sources} EXCLUDE REGEX "/${file}$")
      set_property(GLOBAL APPEND PROPERTY ORVELUNE_TEST_FILES_WITHOUT_HOOKS ${file})
    endforeach()
  endif()
endmacro()

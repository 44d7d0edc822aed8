# orvelune_add_fuzz_target(<name> SOURCES <files…> LIBS <targets…> CORPUS <dir>
#                          [DICT <file>] [INCLUDES <dirs…>])
#
# A fuzz target of a reader of outside input. Its source defines
#   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
# and may define LLVMFuzzerInitialize. CORPUS is the folder of its seed files
# (kept in the repository: small valid examples and edge cases), DICT an
# optional libFuzzer dictionary; both relative to the calling folder.
#
# The normal build (ORVELUNE_BUILD_TESTS) links the target with the replay
# driver into fuzz_<name> and adds the test fuzz_<name>, which runs it once
# over every seed file: scripts/test compiles every target and fails on a
# crash its corpus holds. `scripts/fuzz <name> [seconds]` configures a clang
# build with ORVELUNE_FUZZ, where fuzz_<name> is a libFuzzer program under
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs it. The compile
# flags always come from the LIBS targets.

if(ORVELUNE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "orvelune: fuzz: ORVELUNE_FUZZ needs clang; scripts/fuzz configures it")
  endif()
  # Coverage for everything the targets link; libFuzzer's main only in them.
  add_compile_options(-fsanitize=fuzzer-no-link)
  # scripts/fuzz reads the targets, their corpora and dictionaries from here.
  set(ORVELUNE_FUZZ_TARGET_LIST ${CMAKE_BINARY_DIR}/fuzz-targets.txt)
  function(_orvelune_write_fuzz_list)
    get_property(entries GLOBAL PROPERTY ORVELUNE_FUZZ_TARGETS)
    list(JOIN entries "\n" text)
    file(WRITE ${ORVELUNE_FUZZ_TARGET_LIST} "${text}\n")
  endfunction()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _orvelune_write_fuzz_list)
elseif(ORVELUNE_BUILD_TESTS)
  add_library(orvelune_fuzz_replay STATIC ${CMAKE_CURRENT_LIST_DIR}/fuzz_replay.cpp)
endif()

function(orvelune_add_fuzz_target name)
  cmake_parse_arguments(F "" "CORPUS;DICT" "SOURCES;LIBS;INCLUDES" ${ARGN})
  if(NOT F_SOURCES OR NOT F_CORPUS)
    message(FATAL_ERROR "orvelune_add_fuzz_target(${name}): SOURCES and CORPUS are required")
  endif()
  get_filename_component(corpus "${F_CORPUS}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set(dict "")
  if(F_DICT)
    get_filename_component(dict "${F_DICT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()

  if(ORVELUNE_FUZZ)
    add_executable(fuzz_${name} ${F_SOURCES})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY ORVELUNE_FUZZ_TARGETS "${name}\t${corpus}\t${dict}")
  elseif(ORVELUNE_BUILD_TESTS)
    add_executable(fuzz_${name} ${F_SOURCES})
    target_link_libraries(fuzz_${name} PRIVATE orvelune_fuzz_replay orvelune_test_isolation)
    add_test(NAME fuzz_${name} COMMAND fuzz_${name} ${corpus})
    set_tests_properties(fuzz_${name} PROPERTIES ENVIRONMENT "ORVELUNE_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
  else()
    return()
  endif()
  target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
  target_include_directories(fuzz_${name} PRIVATE ${F_INCLUDES})
endfunction()

# Fuzz targets: an entry point (LLVMFuzzerTestOneInput) over the normal library targets, with a
# committed corpus of inputs.
#   tessaline_fuzz_target(NAME name SOURCE entry.cpp LIBS library targets... CORPUS folders or files...
#                         [DEFINES macros...] [OPTIONS libFuzzer options...])
# In the normal build the entry is compiled as the test programs are and linked with one replay
# main (cmake/fuzz/replay.cpp) into the test tree: the test "<name>_replay" (label "fuzz-replay")
# gives every file of the corpus to the entry once; a crash or a failed check of the entry fails it.
# In the fuzzing tree (TESSALINE_FUZZ=ON with clang, built by scripts/fuzz) every library is
# compiled with libFuzzer's coverage and the address and undefined-behaviour sanitizers, the entry
# is linked with libFuzzer, and the test "<name>" (label "fuzz") fuzzes for TESSALINE_FUZZ_SECONDS
# from the corpus. New inputs go into a folder of that tree, never into the sources.
option(TESSALINE_FUZZ "Build the fuzz targets with libFuzzer (clang) instead of the replay main" OFF)
set(TESSALINE_FUZZ_SECONDS 60 CACHE STRING "How long each fuzz target runs in the fuzzing tree")

if(TESSALINE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TESSALINE_FUZZ needs clang (libFuzzer): configure with CXX=clang++")
  endif()
  if(NOT TESSALINE_SANITIZE STREQUAL "")
    message(FATAL_ERROR "TESSALINE_FUZZ carries its own sanitizers: leave TESSALINE_SANITIZE empty")
  endif()
  # Coverage and the sanitizers on everything the targets link, so that libFuzzer sees every branch
  # of the libraries and a fault in them is caught where it happens. Assertions stay on; a little
  # optimisation, as the sanitizers' guides advise; line tables only, enough for symbolised reports.
  set(CMAKE_C_FLAGS_DEBUG "-O1 -gline-tables-only")
  set(CMAKE_CXX_FLAGS_DEBUG "-O1 -gline-tables-only")
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-fsanitize=fuzzer-no-link,address,undefined>
                      $<$<COMPILE_LANGUAGE:C,CXX>:-fno-sanitize-recover=undefined>
                      $<$<COMPILE_LANGUAGE:C,CXX>:-fno-omit-frame-pointer>)
  add_link_options(-fsanitize=address,undefined)
  # clang 14 in C++20 mode cannot compile qpdf's JSON.hh against libstdc++ 12; nothing of ours uses
  # qpdf's JSON, so the header is kept out (see the shim).
  string(APPEND CMAKE_CXX_FLAGS " -include ${TESSALINE_ROOT}/cmake/fuzz/qpdf_json_shim.hpp")
endif()

# The replay main, compiled once for every target (and built only for them).
if(NOT TESSALINE_FUZZ)
  add_library(tessaline_fuzz_replay OBJECT EXCLUDE_FROM_ALL ${TESSALINE_ROOT}/cmake/fuzz/replay.cpp)
  target_compile_options(tessaline_fuzz_replay PRIVATE ${TESSALINE_WARNINGS} ${TESSALINE_TEST_OPTIMISE})
endif()

function(tessaline_fuzz_target)
  cmake_parse_arguments(F "" "NAME;SOURCE" "LIBS;CORPUS;DEFINES;OPTIONS" ${ARGN})
  if(NOT F_NAME OR NOT F_SOURCE OR NOT F_CORPUS)
    message(FATAL_ERROR "tessaline_fuzz_target: NAME, SOURCE and CORPUS are required")
  endif()
  set(target ${F_NAME})
  add_executable(${target} ${F_SOURCE})
  if(TESSALINE_FUZZ)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(${target} PRIVATE tessaline_fuzz_replay)
    target_compile_options(${target} PRIVATE ${TESSALINE_WARNINGS} ${TESSALINE_TEST_OPTIMISE})
  endif()
  target_link_libraries(${target} PRIVATE ${F_LIBS})
  target_include_directories(${target} PRIVATE ${TESSALINE_ROOT})
  if(F_DEFINES)
    target_compile_definitions(${target} PRIVATE ${F_DEFINES})
  endif()
  set(corpus)
  foreach(c ${F_CORPUS})
    if(NOT IS_ABSOLUTE ${c})
      set(c ${CMAKE_CURRENT_SOURCE_DIR}/${c})
    endif()
    if(NOT EXISTS ${c})
      message(FATAL_ERROR "${F_NAME}: no corpus at ${c}")
    endif()
    list(APPEND corpus ${c})
  endforeach()

  if(NOT TESSALINE_FUZZ)
    add_test(NAME ${F_NAME}_replay COMMAND ${target} ${corpus} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${F_NAME}_replay PROPERTIES LABELS fuzz-replay TIMEOUT 120)
    return()
  endif()

  # libFuzzer reads folders of seeds and adds what it finds to the first one: a folder of this tree,
  # holding a copy of the seeds given as single files.
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}-corpus)
  file(MAKE_DIRECTORY ${work})
  set(seed_folders)
  foreach(c ${corpus})
    if(IS_DIRECTORY ${c})
      list(APPEND seed_folders ${c})
    else()
      file(COPY ${c} DESTINATION ${work})
    endif()
  endforeach()
  add_test(NAME ${F_NAME}
    COMMAND ${target} -max_total_time=${TESSALINE_FUZZ_SECONDS} -rss_limit_mb=1024 -timeout=10 ${F_OPTIONS}
            -print_final_stats=1 -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}- ${work} ${seed_folders}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  math(EXPR limit "${TESSALINE_FUZZ_SECONDS} + 300")
  set_tests_properties(${F_NAME} PROPERTIES LABELS fuzz TIMEOUT ${limit}
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()

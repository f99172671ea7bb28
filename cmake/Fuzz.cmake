# libFuzzer targets, built with clang++ beside the main g++ build, and a bounded fuzz run over a
# committed seed corpus in CTest (new inputs go into a folder of the build, never the sources).
#   tessaline_fuzz_target(NAME test-and-target BINARY file SOURCES ... DEPENDS headers...
#                         [LIBS -lfoo ...] [RUN_ARGS libfuzzer options ...] [SECONDS n] [TIMEOUT n])
# Returns quietly without clang++.
function(tessaline_fuzz_target)
  cmake_parse_arguments(F "" "NAME;BINARY;SECONDS;TIMEOUT" "SOURCES;DEPENDS;LIBS;RUN_ARGS" ${ARGN})
  if(NOT F_SECONDS)
    set(F_SECONDS 5)
  endif()
  if(NOT F_TIMEOUT)
    set(F_TIMEOUT 60)
  endif()
  find_program(TESSALINE_CLANGXX NAMES clang++-14 clang++)
  if(NOT TESSALINE_CLANGXX)
    message(STATUS "${F_NAME}: clang++ not found, the fuzz target is not built")
    return()
  endif()
  set(bin ${CMAKE_CURRENT_BINARY_DIR}/${F_BINARY})
  set(flags -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I${TESSALINE_ROOT})
  set(launcher)
  if(CCACHE_PROGRAM)
    set(launcher ${CCACHE_PROGRAM})
  endif()
  # One compile per source, so that the objects build in parallel.
  set(objects)
  foreach(src ${F_SOURCES})
    # Objects are named by their source's path, since sources of two folders may share a name.
    file(RELATIVE_PATH stem ${TESSALINE_ROOT} ${src})
    string(REPLACE "/" "_" stem ${stem})
    set(obj ${CMAKE_CURRENT_BINARY_DIR}/obj/${stem}.o)
    add_custom_command(
      OUTPUT ${obj}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/obj
      COMMAND ${launcher} ${TESSALINE_CLANGXX} ${flags} -c ${src} -o ${obj}
      DEPENDS ${src} ${F_DEPENDS}
      COMMENT "Compiling ${stem} for ${F_NAME} (clang++)"
      VERBATIM)
    list(APPEND objects ${obj})
  endforeach()
  add_custom_command(
    OUTPUT ${bin}
    COMMAND ${TESSALINE_CLANGXX} -fsanitize=fuzzer,address,undefined ${objects} ${F_LIBS} -o ${bin}
    DEPENDS ${objects}
    COMMENT "Linking ${F_NAME}"
    VERBATIM)
  add_custom_target(${F_NAME} ALL DEPENDS ${bin})
  set(work_corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus)
  file(MAKE_DIRECTORY ${work_corpus})
  add_test(NAME ${F_NAME}
    COMMAND ${bin} -max_total_time=${F_SECONDS} -rss_limit_mb=1024 ${F_RUN_ARGS} -timeout=10 -print_final_stats=1
            -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/ ${work_corpus} ${CMAKE_CURRENT_SOURCE_DIR}/corpus
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${F_NAME} PROPERTIES TIMEOUT ${F_TIMEOUT})
endfunction()

# One library per folder: every .cpp below src/ is compiled into tessaline_<name>, every .cpp
# below tests/ into tessaline_<name>_tests. A module folder may add a module.cmake of its own
# (src/<module>/module.cmake) for the libraries it links or the extra targets it builds; it is
# included after the library exists, with TESSALINE_LIB and TESSALINE_TESTS naming the targets.
include(GoogleTest)

set(TESSALINE_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)

function(tessaline_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(lib tessaline_${name})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.c ${CMAKE_CURRENT_SOURCE_DIR}/src/*.S)
  if(srcs)
    add_library(${lib} STATIC ${srcs})
    set(scope PUBLIC)
  else()
    add_library(${lib} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${lib} ${scope} ${TESSALINE_ROOT})
  target_link_libraries(${lib} ${scope} ${ARG_DEPS} fmt::fmt nlohmann_json::nlohmann_json Threads::Threads)
  if(srcs)
    target_compile_options(${lib} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${TESSALINE_WARNINGS}>)
  endif()

  set(tests tessaline_${name}_tests)
  file(GLOB_RECURSE test_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(test_srcs)
    add_executable(${tests} ${test_srcs})
    target_link_libraries(${tests} PRIVATE ${lib} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_options(${tests} PRIVATE ${TESSALINE_WARNINGS})
    target_compile_definitions(${tests} PRIVATE
      TESSALINE_SOURCE_DIR="${TESSALINE_ROOT}"
      TESSALINE_BINARY_DIR="${CMAKE_BINARY_DIR}"
      TESSALINE_NODE_MODULES="${TESSALINE_NODE_MODULES}")
    gtest_discover_tests(${tests} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()

  set(TESSALINE_LIB ${lib})
  set(TESSALINE_TESTS ${tests})
  file(GLOB module_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*/module.cmake ${CMAKE_CURRENT_SOURCE_DIR}/src/module.cmake)
  foreach(m ${module_files})
    include(${m})
  endforeach()
endfunction()

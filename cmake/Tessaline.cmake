# One library per folder: every .cpp below src/ is compiled into tessaline_<name>, every .cpp
# below tests/ into tessaline_<name>_tests. A module folder may add a module.cmake of its own
# (src/<module>/module.cmake) for the libraries it links or the extra targets it builds; it is
# included after the library exists, with TESSALINE_LIB and TESSALINE_TESTS naming the targets and
# TESSALINE_WHOLE the whole library (for a program that needs all of it). A library whose folders
# are modules with an order (tessaline_library's MODULES) is one static library per folder,
# tessaline_<name>_<module>, each linking only the modules it declares; there TESSALINE_LIB names
# the module's own library.
include(GoogleTest)

# Libraries whose packages ship a static archive beside the shared library, and that no shared
# library the program loads anyway needs, are linked from the archive: every shared library in
# the program's list is one more place the loader looks in for each symbol it binds, at the start
# and again for the OpenGL driver the window opens (tens of thousands of symbols, each looked for
# in the program's libraries first). With 42 objects loaded against a bare GLFW + MuPDF viewer's
# 32, the loader's symbol search took about twice the viewer's in a profile of the start; with 32
# the processor time to the first frame at one page (compiled OpenGL programs kept) was 110.5
# against 116.5 ms, medians of 15 starts each, taken by turns.
set(TESSALINE_ARCHIVED_LIBRARIES re2 icuuc icudata utf8proc stb jpeg mujs gumbo openjp2 jbig2dec)

# The archive of a library named in TESSALINE_ARCHIVED_LIBRARIES for one link item (a shared
# library's path or "-l<name>"); the item itself for anything else or where no archive is found.
function(tessaline_archived_item item out)
  set(result "${item}")
  if(item MATCHES "^(.*/)lib([^/]+)\\.so(\\.[0-9.]+)?$")
    set(dir "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
  elseif(item MATCHES "^-l(.+)$")
    set(dir "")
    set(name "${CMAKE_MATCH_1}")
  endif()
  if(DEFINED name AND name IN_LIST TESSALINE_ARCHIVED_LIBRARIES)
    if(dir AND EXISTS "${dir}lib${name}.a")
      set(result "${dir}lib${name}.a")
    else()
      find_library(tessaline_archive_${name} NAMES lib${name}.a)
      if(tessaline_archive_${name})
        set(result "${tessaline_archive_${name}}")
      endif()
    endif()
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# A link line (a list variable) with its archived libraries' archives in place.
function(tessaline_archived_link_line var)
  set(line)
  foreach(item IN LISTS ${var})
    tessaline_archived_item("${item}" one)
    list(APPEND line "${one}")
  endforeach()
  set(${var} "${line}" PARENT_SCOPE)
endfunction()

# The same for an imported target: what it hands its users (pkg_check_modules' IMPORTED_TARGET)
# or the library it stands for (a find_package module's).
function(tessaline_prefer_archives target)
  get_target_property(items ${target} INTERFACE_LINK_LIBRARIES)
  if(items)
    tessaline_archived_link_line(items)
    set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${items}")
  endif()
  foreach(property IMPORTED_LOCATION IMPORTED_LOCATION_RELEASE)
    get_target_property(location ${target} ${property})
    if(location)
      tessaline_archived_item("${location}" location)
      set_target_properties(${target} PROPERTIES ${property} "${location}")
    endif()
  endforeach()
endfunction()

# stb's picture decoders as a link item, for the targets that name the library itself.
tessaline_archived_item(-lstb TESSALINE_STB_LINK)

# Warnings are errors in our own code; code that is not ours (Dear ImGui, the system headers) is
# compiled with its warnings off or included as a system header, so it never breaks the build.
option(TESSALINE_WERROR "Treat warnings in Tessaline's own code as errors" ON)
set(TESSALINE_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)
if(TESSALINE_WERROR)
  list(APPEND TESSALINE_WARNINGS -Werror)
endif()
# GCC 12 at -O3 reports "may be used uninitialized" inside std::variant and std::vector moves and
# "restrict" inside std::string concatenation on code that is correct (known false positives of
# that release). They come and go with inlining decisions, so no source change keeps them away;
# on GCC 12 the two are off. Plain -Wuninitialized stays on and stays an error.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND TESSALINE_WARNINGS -Wno-maybe-uninitialized -Wno-restrict)
endif()

# A sanitizer build of the unit tests: "address" (AddressSanitizer with UndefinedBehaviorSanitizer)
# or "thread" (ThreadSanitizer). Every target of the build is instrumented, Dear ImGui included, so
# that the checks see all the memory the program touches.
set(TESSALINE_SANITIZE "" CACHE STRING "Sanitizer build: empty, address or thread")
set_property(CACHE TESSALINE_SANITIZE PROPERTY STRINGS "" address thread)
if(TESSALINE_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(TESSALINE_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT TESSALINE_SANITIZE STREQUAL "")
  message(FATAL_ERROR "TESSALINE_SANITIZE is \"${TESSALINE_SANITIZE}\": use address or thread")
endif()

# Unity build: each library and test program compiles its files in batches, each batch one unit
# that includes them one after another, so that the headers they share are parsed once a batch.
# A file whose names in an anonymous namespace clash with another's in its batch is kept out of
# the batches (tessaline_library's UNITY_SKIP); files with compile options or definitions of their
# own are kept out by CMake. Every build batches unless told not to (-DTESSALINE_UNITY=OFF, which
# shows a file that forgets an #include a batch-mate makes for it). In a batch, a test fixture in an
# anonymous namespace is one of an included file, which GCC reports (-Wsubobject-linkage) as it
# would in a header; in a batch that is what it is meant to be. Cold, without the compiler cache,
# base and shared with their tests took 298.8 s of summed step time file by file and 195.3 s in
# batches of eight (peak memory of one unit 332 MB and 615 MB); the client's library and tests
# 2,910 s of processor time file by file and 1,640 s in batches (524 MB and 898 MB at most).
option(TESSALINE_UNITY "Compile the files of each library and test program in batches" ON)
set(TESSALINE_UNITY_BATCH 8 CACHE STRING "Files in each batch of the unity build")
if(TESSALINE_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND TESSALINE_WARNINGS -Wno-subobject-linkage)
endif()
# A library may batch more files a unit (tessaline_library's UNITY_BATCH). The client's library and
# tests, the first 96 files of each compiled cold without the compiler cache, twice, alternated:
# 430 and 415 s of processor time in batches of 8, 334 and 367 s in batches of 12, 353 and 314 s
# in batches of 16; peak memory of one unit 1,047, 1,214 and 1,393 MiB. The client batches 12: 16
# would save little more and bring its heaviest units close to the 1.5 GB a unit may take.
function(tessaline_unity target)
  if(TESSALINE_UNITY)
    set(batch ${TESSALINE_UNITY_BATCH})
    if(ARGC GREATER 1)
      set(batch ${ARGV1})
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  endif()
endfunction()

# The batches of a test program with files kept out of the ordinary batches batched among
# themselves (tessaline_library's UNITY_APART: each argument after `batch` one batch of such files,
# relative to the folder). The program's batches are then named groups: once every source of the
# folder is added, the ordinary files are grouped `batch` at a time in their order, as the plain
# batches are; each group of kept-out files is a batch of its own, and the other kept-out files
# are compiled alone. The files that CMake keeps out of every batch (those with options of their
# own) stay out. Compiled cold without the compiler cache on one processor, the reader's 30 test
# files so batched took 64.1 s of processor time one by one and 34.7 s in their 5 batches; the
# client's 30, 98.7 s and 60.9 s in 5 (the heaviest batch at 1,332 MiB).
function(tessaline_unity_apart target batch)
  set(index 0)
  foreach(group IN LISTS ARGN)
    string(STRIP "${group}" group)
    string(REGEX REPLACE "[ \t\n]+" ";" files "${group}")
    foreach(f IN LISTS files)
      set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${f} PROPERTIES
                                  SKIP_UNITY_BUILD_INCLUSION OFF UNITY_GROUP apart_${index})
    endforeach()
    math(EXPR index "${index} + 1")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL tessaline_unity_groups [[${target}]] ${batch})")
endfunction()

function(tessaline_unity_groups target batch)
  get_target_property(sources ${target} SOURCES)
  # The sources the test support adds to each program that links it come last, as in plain batches.
  get_target_property(links ${target} LINK_LIBRARIES)
  if("tessaline_test_support" IN_LIST links)
    list(APPEND sources ${TESSALINE_TEST_PROGRAM_SOURCES})
  endif()
  set(count 0)
  set(group 0)
  foreach(f IN LISTS sources)
    if(NOT f MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    get_source_file_property(skip ${f} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(named ${f} UNITY_GROUP)
    get_source_file_property(options ${f} COMPILE_OPTIONS)
    get_source_file_property(definitions ${f} COMPILE_DEFINITIONS)
    get_source_file_property(flags ${f} COMPILE_FLAGS)
    get_source_file_property(includes ${f} INCLUDE_DIRECTORIES)
    if(skip OR named OR options OR definitions OR flags OR includes)
      continue()
    endif()
    set_source_files_properties(${f} PROPERTIES UNITY_GROUP batch_${group})
    math(EXPR count "${count} + 1")
    if(count EQUAL batch)
      set(count 0)
      math(EXPR group "${group} + 1")
    endif()
  endforeach()
endfunction()

# GCC collects its own garbage once a unit has allocated 128 MB (its default, whatever the
# machine's memory), and again each time the live memory doubles; a batch of the unity build
# allocates 1.5 to 2 GB, and the early collections walk a heap that is almost all live. Starting
# at 512 MB saves most of them: one of the client's test batches and one of the reader's batches,
# compiled cold without the compiler cache on one processor, two rounds alternated, took 23.9 and
# 20.0 s at the default and 20.9 and 18.3 s with it, their peak memory 1,339 and 746 MiB against
# 1,394 and 921 MiB (below the 1.5 GB a unit may take). Code generation is untouched.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:--param=ggc-min-heapsize=524288>)
endif()

# A build may compile only some of the test files (a regular expression over their paths), as the
# ThreadSanitizer build does for the tests of threaded code.
set(TESSALINE_TEST_FILES "" CACHE STRING "Only the test files whose paths match this regular expression")

# Sanitizer builds (Debug: assertions stay on) keep line tables only, enough for symbolised
# reports and much lighter to compile and link than full debug information. -g1 is the least that
# still names file and line in a report: at -g0 a report's frames give the function and an offset
# in the binary only. It costs little: 12 of the AddressSanitizer build's heaviest files, compiled
# cold without the compiler cache, four rounds alternated, took a median of 83 s of processor time
# at -g1 and 77 s at -g0 (69 to 99 s either way). The ThreadSanitizer build optimises a little, as
# its guide advises so that the instrumented threads run at a useful speed; the AddressSanitizer
# build does not, since its tests are short and compiling is most of its stage: base and platform
# with their unit tests, cold, without the compiler cache, on two processors, took 387 s of summed
# step time at -O1 and 258 s at -O0, and their tests 20 s and 52 s of processor time.
if(TESSALINE_SANITIZE STREQUAL "thread")
  set(CMAKE_C_FLAGS_DEBUG "-O1 -g1")
  set(CMAKE_CXX_FLAGS_DEBUG "-O1 -g1")
elseif(NOT TESSALINE_SANITIZE STREQUAL "")
  set(CMAKE_C_FLAGS_DEBUG "-O0 -g1")
  set(CMAKE_CXX_FLAGS_DEBUG "-O0 -g1")
endif()

# The libraries and the program keep line tables in a release build as well (-g1: function names
# and line numbers, no types or variables), so that a crash report from a user's copy names the
# file and line of each of the project's frames, not an offset in the binary. The libraries'
# precompiled header is made with them, as GCC takes a header made with line tables into a unit
# compiled without, but not the other way round. Tests and benchmarks are left as they are.
# The line tables name the checkout's folder "brimwold", wherever it lies: an object the compiler
# cache made in another checkout then names the same files as one made here, and no builder's
# folder reaches a report.
set(TESSALINE_LINE_TABLES "$<$<CONFIG:Release>:-g1;-fdebug-prefix-map=${TESSALINE_ROOT}=brimwold>")
# Only the program's crash reports read those line tables (and the check of them, which sets
# TESSALINE_KEEP_LINE_TABLES as the program does): every other program of a release build, the
# test programs, the benchmarks and the tools, is linked without them (--strip-debug), so that its
# link neither copies nor relocates the libraries' line tables. The symbol table stays. The 59
# other programs a CI run links, each linked again from the same objects, one at a time, two
# rounds alternated: 82.9 and 83.7 s of processor time with the line tables, 43.2 and 43.4 s
# without; 4.5 GB written against 1.8 GB.
add_link_options("$<$<AND:$<CONFIG:Release>,$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>,$<NOT:$<BOOL:$<TARGET_PROPERTY:TESSALINE_KEEP_LINE_TABLES>>>>:LINKER:--strip-debug>")
# Those other programs are linked with LLVM's linker, which does the same link in a third of the
# processor time of the system's default one: the client's test program, linked again from the same
# objects on one processor, two rounds alternated, took 4.5 and 4.4 s of processor time (7.2 and
# 8.9 s wall) with the default linker and 1.4 and 1.3 s (2.8 and 2.6 s) with LLVM's. The program
# itself, the one users run, and the check of its line tables keep the default linker.
find_program(TESSALINE_LLD ld.lld)
if(TESSALINE_LLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_link_options("$<$<AND:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>,$<NOT:$<BOOL:$<TARGET_PROPERTY:TESSALINE_KEEP_LINE_TABLES>>>>:-fuse-ld=lld>")
endif()

# Test programs are compiled at -Og in a release build. They spend their time in the libraries
# under test, which keep the release build's optimisation, while the test bodies themselves (one
# function per case, full of assertion templates) are most of the build's compile time. -Og runs
# the few passes that keep code readable in a debugger and skips the rest of -O1's, which compiles
# test files up to a quarter faster; it still defines __OPTIMIZE__, as the precompiled header made
# for the test programs requires. -O0 saves nothing over it: ten of the client's test batches,
# compiled cold without the compiler cache, two rounds alternated, took 190 and 198 s of processor
# time at -Og and 198 and 195 s at -O0 (which emits every inline function the batch uses). The
# benchmarks are not tests: they keep the release flags.
set(TESSALINE_TEST_OPTIMISE $<$<CONFIG:Release>:-Og>)

# Each library and each test program precompiles the standard library and the outside headers
# most of its files include (cmake/pch), once, instead of every file parsing them again
# (-DTESSALINE_PCH=OFF shows a file that forgets an #include of an outside header).
option(TESSALINE_PCH "Precompile the outside headers once per target" ON)
# GCC 12 reports out-of-bounds copies inside std::string's replace and concatenation on code that is
# correct (known false positives of that release); included directly, they are silenced as coming
# from a system header, but a precompiled header loses that mark. Off with precompiled headers on
# GCC 12; a build without them (-DTESSALINE_PCH=OFF) still reports them.
if(TESSALINE_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND TESSALINE_WARNINGS -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
endif()
# The header is made once for every target of one kind and loaded by all of them: the libraries
# (position-independent code), the test programs, and the other programs (the benchmarks) each
# share one, made by a holder that links only what the header needs. A header is valid only where
# every macro defined when it was made is defined the same way, so the holder defines the least
# (the formatting library's macro, and the test framework's for tests.hpp); the targets that load
# it define more, which these outside headers never read. A target whose flags make it invalid
# fails to build (-Winvalid-pch with -Werror), it never silently parses the headers again.
function(tessaline_precompile target header)
  if(NOT TESSALINE_PCH)
    return()
  endif()
  get_target_property(kind ${target} TYPE)
  string(REPLACE ".hpp" "" stem ${header})
  if(kind STREQUAL "EXECUTABLE")
    set(holder tessaline_pch_${stem}_programs)
  else()
    set(holder tessaline_pch_${stem}_libraries)
  endif()
  if(NOT TARGET ${holder})
    if(kind STREQUAL "EXECUTABLE")
      add_executable(${holder} ${TESSALINE_ROOT}/cmake/pch/holder.cpp)
    else()
      add_library(${holder} OBJECT ${TESSALINE_ROOT}/cmake/pch/holder.cpp)
    endif()
    target_include_directories(${holder} PRIVATE ${TESSALINE_ROOT})
    target_link_libraries(${holder} PRIVATE fmt::fmt Threads::Threads)
    if(header STREQUAL "tests.hpp")
      target_link_libraries(${holder} PRIVATE GTest::gtest)
      target_compile_options(${holder} PRIVATE ${TESSALINE_WARNINGS} ${TESSALINE_TEST_OPTIMISE})
    elseif(kind STREQUAL "EXECUTABLE")
      target_compile_options(${holder} PRIVATE ${TESSALINE_WARNINGS})
    else()
      target_compile_options(${holder} PRIVATE ${TESSALINE_WARNINGS} ${TESSALINE_LINE_TABLES})
    endif()
    target_precompile_headers(${holder} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${TESSALINE_ROOT}/cmake/pch/${header}>")
  endif()
  target_precompile_headers(${target} REUSE_FROM ${holder})
endfunction()

# What every library's tests share: the runner of outside tools (tests/support/run_tool.hpp).
# Header-only until a source file joins it there.
if(NOT TARGET tessaline_test_support)
  file(GLOB tessaline_test_support_srcs CONFIGURE_DEPENDS ${TESSALINE_ROOT}/tests/support/*.cpp)
  # The fake room server is a library of its own (tests/collab_sync): only the room tests and the
  # collaboration benchmark need it.
  list(FILTER tessaline_test_support_srcs EXCLUDE REGEX "/room_server\\.cpp$")
  # The fake account service is compiled into the two test programs that use it, with their
  # HTTP library's options; here it would be a third copy nothing links.
  list(FILTER tessaline_test_support_srcs EXCLUDE REGEX "/fake_account_service\\.cpp$")
  if(tessaline_test_support_srcs)
    add_library(tessaline_test_support STATIC ${tessaline_test_support_srcs})
    target_include_directories(tessaline_test_support PUBLIC ${TESSALINE_ROOT})
    target_link_libraries(tessaline_test_support PUBLIC GTest::gtest Threads::Threads)
    target_compile_options(tessaline_test_support PRIVATE ${TESSALINE_WARNINGS} ${TESSALINE_TEST_OPTIMISE})
    tessaline_precompile(tessaline_test_support tests.hpp)
  else()
    add_library(tessaline_test_support INTERFACE)
    target_include_directories(tessaline_test_support INTERFACE ${TESSALINE_ROOT})
    target_link_libraries(tessaline_test_support INTERFACE GTest::gtest Threads::Threads)
  endif()
  # Compiled into each program that links the support, and into the test programs that do not:
  # its temporary folder of its own, and the loopback's discard port for every server it would
  # otherwise find by name.
  set(TESSALINE_TEST_PROGRAM_SOURCES ${TESSALINE_ROOT}/tests/support/program_temp_folder.cc
      ${TESSALINE_ROOT}/tests/support/no_outside_servers.cc)
  target_sources(tessaline_test_support INTERFACE ${TESSALINE_TEST_PROGRAM_SOURCES})
endif()

# One static library of the sources under `folder` (every .cpp, .c and .S below it), or an interface
# library when it has none, linking `links`; compiled with the libraries' warnings, precompiled
# header and unity batches.
function(tessaline_static_library lib folder batch no_unity)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.c ${folder}/*.S)
  # The folders of modules nested inside this one are theirs, not this module's.
  foreach(nested ${TESSALINE_NESTED_MODULES})
    list(FILTER srcs EXCLUDE REGEX "^${folder}/${nested}/")
  endforeach()
  if(srcs)
    add_library(${lib} STATIC ${srcs})
    set(scope PUBLIC)
  else()
    add_library(${lib} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${lib} ${scope} ${TESSALINE_ROOT})
  target_link_libraries(${lib} ${scope} ${ARGN} fmt::fmt nlohmann_json::nlohmann_json Threads::Threads)
  if(srcs)
    target_compile_options(${lib} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${TESSALINE_WARNINGS}> ${TESSALINE_LINE_TABLES})
    tessaline_precompile(${lib} library.hpp)
    if(NOT no_unity)
      tessaline_unity(${lib} ${batch})
    endif()
  endif()
endfunction()

# tessaline_layers(file var): the modules of a layer table (client/layers.txt) as tessaline_library's
# MODULES words, in the table's order: "layer N" lines and comments dropped, each "module:" with
# the modules it links. The table is a configure input, so an edit of it configures again.
function(tessaline_layers file var)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(STRINGS ${file} lines)
  set(words)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*$" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^layer [0-9]+$")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" line "${line}")
    list(APPEND words ${line})
  endforeach()
  set(${var} ${words} PARENT_SCOPE)
endfunction()

# tessaline_library(name [NO_UNITY] [NO_UNITY_TESTS] [UNITY_BATCH n] [DEPS targets...] [UNITY_SKIP files...]
#                   [MODULES module: [modules it includes...] ...]):
# UNITY_SKIP names the files (relative to the library's folder) kept out of the unity build's
# batches; UNITY_APART batches some of those test files among themselves, each argument one batch
# ("tests/a_test.cpp tests/b_test.cpp"), files whose names clash with others of the ordinary
# batches but not with each other; NO_UNITY keeps the library and its tests out of it, NO_UNITY_TESTS the tests only, for
# the files that still share names in their anonymous namespaces; UNITY_BATCH sets the files a
# batch for the library and its tests (TESSALINE_UNITY_BATCH otherwise).
# MODULES makes each folder of src/ a library of its own: "theme: bidi" is the folder src/theme,
# compiled into tessaline_<name>_theme, which links tessaline_<name>_bidi and the DEPS. A module
# links only the modules listed before it, so the list is an order of the layers; every folder of
# src/ must be listed. A folder inside a module's folder is a module of its own when the list names
# it by its path ("ui/toolbar: ui" is src/ui/toolbar, compiled into tessaline_<name>_ui_toolbar and
# left out of tessaline_<name>_ui); a folder inside a module's that holds a module.cmake must be. tessaline_<name> is then an interface library over the modules no other
# module links (the top of the layers), and through them every other one. Each module's archive
# comes on the link line before those of the modules it declares, so code that calls up into a
# module above its own fails to link. (A call down into a module that a line leaves out may still
# find it later on the line, through another module: scripts/check-includes holds each line to
# the includes.) Per module, the unity batches are smaller and more: the client's 533 sources
# cold without the compiler cache, both trees at once on two processors each, took 757 s of
# processor time in 76 units as 39 module libraries and 779 s in 52 units as one library (peak
# memory of one unit 1,271 and 1,358 MiB).
function(tessaline_library name)
  cmake_parse_arguments(ARG "NO_UNITY;NO_UNITY_TESTS" "UNITY_BATCH" "DEPS;UNITY_SKIP;UNITY_APART;MODULES" ${ARGN})
  if(NOT ARG_UNITY_BATCH)
    set(ARG_UNITY_BATCH ${TESSALINE_UNITY_BATCH})
  endif()
  foreach(f ${ARG_UNITY_SKIP})
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${f} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  set(lib tessaline_${name})
  set(modules)
  if(ARG_MODULES)
    set(module "")
    set(linked)
    foreach(word ${ARG_MODULES})
      if(word MATCHES "^([a-z0-9_]+(/[a-z0-9_]+)*):$")
        set(module ${CMAKE_MATCH_1})
        if(module IN_LIST modules)
          message(FATAL_ERROR "tessaline_library(${name}): the module '${module}' is listed twice")
        endif()
        if(NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/src/${module})
          message(FATAL_ERROR "tessaline_library(${name}): the module '${module}' has no folder src/${module}")
        endif()
        list(APPEND modules ${module})
        set(uses_${module})
      elseif(module STREQUAL "" OR NOT word IN_LIST modules OR word STREQUAL module)
        message(FATAL_ERROR "tessaline_library(${name}): '${word}' in the modules of '${module}' is not a "
                            "module listed before it")
      else()
        list(APPEND uses_${module} ${word})
        list(APPEND linked ${word})
      endif()
    endforeach()
    file(GLOB folders CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/src/*)
    foreach(folder ${folders})
      if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/src/${folder} AND NOT folder IN_LIST modules)
        message(FATAL_ERROR "tessaline_library(${name}): the folder src/${folder} is not in the modules")
      endif()
    endforeach()
    file(GLOB_RECURSE nested_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/src
         ${CMAKE_CURRENT_SOURCE_DIR}/src/*/module.cmake)
    foreach(file ${nested_files})
      get_filename_component(folder ${file} DIRECTORY)
      if(folder MATCHES "/" AND NOT folder IN_LIST modules)
        message(FATAL_ERROR "tessaline_library(${name}): the folder src/${folder} holds a module.cmake and is "
                            "not in the modules")
      endif()
    endforeach()
    set(tops)
    foreach(module ${modules})
      # A module's library is named by its path, with "_" for "/".
      string(REPLACE "/" "_" target_${module} ${module})
      list(TRANSFORM uses_${module} REPLACE "/" "_" OUTPUT_VARIABLE uses)
      list(TRANSFORM uses PREPEND ${lib}_)
      set(TESSALINE_NESTED_MODULES)
      foreach(other ${modules})
        string(FIND "${other}" "${module}/" at)
        if(at EQUAL 0)
          string(LENGTH "${module}/" skip)
          string(SUBSTRING "${other}" ${skip} -1 inner)
          list(APPEND TESSALINE_NESTED_MODULES ${inner})
        endif()
      endforeach()
      tessaline_static_library(${lib}_${target_${module}} ${CMAKE_CURRENT_SOURCE_DIR}/src/${module} ${ARG_UNITY_BATCH}
                               "${ARG_NO_UNITY}" ${uses} ${ARG_DEPS})
      if(NOT module IN_LIST linked)
        list(APPEND tops ${lib}_${target_${module}})
      endif()
    endforeach()
    set(TESSALINE_NESTED_MODULES)
    add_library(${lib} INTERFACE)
    target_link_libraries(${lib} INTERFACE ${tops})
  else()
    tessaline_static_library(${lib} ${CMAKE_CURRENT_SOURCE_DIR}/src ${ARG_UNITY_BATCH} "${ARG_NO_UNITY}" ${ARG_DEPS})
  endif()

  set(tests tessaline_${name}_tests)
  file(GLOB_RECURSE test_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(TESSALINE_TEST_FILES)
    # The chosen test files, with the helpers the tests share (the files not named *_test.cpp),
    # which a chosen test may call.
    set(chosen ${test_srcs})
    list(FILTER chosen INCLUDE REGEX "${TESSALINE_TEST_FILES}")
    set(helpers ${test_srcs})
    list(FILTER helpers EXCLUDE REGEX "_test\\.cpp$")
    if(chosen)
      set(test_srcs ${chosen} ${helpers})
      list(REMOVE_DUPLICATES test_srcs)
    else()
      set(test_srcs)
    endif()
  endif()
  if(test_srcs)
    add_executable(${tests} ${test_srcs})
    target_link_libraries(${tests} PRIVATE ${lib} tessaline_test_support GTest::gtest GTest::gmock GTest::gtest_main)
    if(name STREQUAL "platform" OR "tessaline_platform" IN_LIST ARG_DEPS)
      target_link_libraries(${tests} PRIVATE tessaline_platform_testing)
    endif()
    target_compile_options(${tests} PRIVATE ${TESSALINE_WARNINGS} ${TESSALINE_TEST_OPTIMISE})
    tessaline_precompile(${tests} tests.hpp)
    if(NOT ARG_NO_UNITY AND NOT ARG_NO_UNITY_TESTS)
      tessaline_unity(${tests} ${ARG_UNITY_BATCH})
      if(TESSALINE_UNITY AND ARG_UNITY_APART)
        tessaline_unity_apart(${tests} ${ARG_UNITY_BATCH} ${ARG_UNITY_APART})
      endif()
    endif()
    target_compile_definitions(${tests} PRIVATE
      TESSALINE_SOURCE_DIR="${TESSALINE_ROOT}"
      TESSALINE_BINARY_DIR="${CMAKE_BINARY_DIR}"
      TESSALINE_NODE_MODULES="${TESSALINE_NODE_MODULES}")
    gtest_discover_tests(${tests} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS unit)
  endif()

  cmake_language(DEFER CALL tessaline_window_tests_first)
  set(TESSALINE_WHOLE ${lib})
  set(TESSALINE_TESTS ${tests})
  file(GLOB module_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*/module.cmake ${CMAKE_CURRENT_SOURCE_DIR}/src/module.cmake)
  if(modules)
    # Bottom up, each with its module's own library, so that a module's file may use what a
    # module below it found.
    foreach(module ${modules})
      set(TESSALINE_LIB ${lib}_${target_${module}})
      set(m ${CMAKE_CURRENT_SOURCE_DIR}/src/${module}/module.cmake)
      if(m IN_LIST module_files OR (module MATCHES "/" AND EXISTS ${m}))
        include(${m})
      endif()
    endforeach()
  else()
    set(TESSALINE_LIB ${lib})
    foreach(m ${module_files})
      include(${m})
    endforeach()
  endif()
endfunction()

# CTest starts the tests of the highest cost first, and on a fresh build tree, which has no times
# of earlier runs, it runs them in the order they were declared. The window tests hold the "xvfb"
# lock and so run one after another; those of tests/ are declared after every other test, and on
# two processors they ran alone at the end, for about 110 s, with the other processor idle. At the
# end of each folder that declares window tests (tessaline_library defers it to the end of its
# folder; the folders of tests/ call it), each of them without a cost of its own is given one, so
# that they start first, one after another, beside the other tests.
function(tessaline_window_tests_first)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(t IN LISTS tests)
    get_test_property(${t} RESOURCE_LOCK lock)
    get_test_property(${t} COST cost)
    if(lock AND "xvfb" IN_LIST lock AND NOT cost)
      set_tests_properties(${t} PROPERTIES COST 100)
    endif()
  endforeach()
endfunction()

# A window-picture program of the client: `source` (a .cc file in client/tests, which the test
# glob leaves alone) draws in a real window under a virtual X screen, one picture a theme, and
# compares them with the pictures kept in the folder `pictures`; it runs as the test `test_name`,
# one window test at a time.
function(tessaline_window_pictures target source test_name pictures)
  if(NOT TARGET PkgConfig::TESSALINE_PICTURES_STB)
    pkg_check_modules(TESSALINE_PICTURES_STB REQUIRED IMPORTED_TARGET GLOBAL stb)
    tessaline_prefer_archives(PkgConfig::TESSALINE_PICTURES_STB)
  endif()
  # The harness they share (the window, the themes, comparing with the kept pictures), a library.
  if(NOT TARGET tessaline_window_pictures_harness)
    add_library(tessaline_window_pictures_harness STATIC ${TESSALINE_ROOT}/client/tests/theme_pictures.cc)
    target_link_libraries(tessaline_window_pictures_harness PUBLIC ${TESSALINE_WHOLE} PkgConfig::TESSALINE_PICTURES_STB)
    target_compile_options(tessaline_window_pictures_harness PRIVATE ${TESSALINE_WARNINGS} ${TESSALINE_TEST_OPTIMISE})
    target_include_directories(tessaline_window_pictures_harness PUBLIC ${TESSALINE_ROOT})
  endif()
  add_executable(${target} ${TESSALINE_ROOT}/client/tests/${source} ${TESSALINE_TEST_PROGRAM_SOURCES})
  target_link_libraries(${target} PRIVATE tessaline_window_pictures_harness)
  # Test programs: compiled as the unit tests are (the pictures come from the libraries they link).
  target_compile_options(${target} PRIVATE ${TESSALINE_WARNINGS} ${TESSALINE_TEST_OPTIMISE})
  target_include_directories(${target} PRIVATE ${TESSALINE_ROOT})
  tessaline_precompile(${target} library.hpp)
  add_test(NAME ${test_name} COMMAND ${target} ${pictures})
  set_tests_properties(${test_name} PROPERTIES TIMEOUT 180 RESOURCE_LOCK xvfb)
endfunction()

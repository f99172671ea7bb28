# Stack traces come from gcc's libbacktrace, a static library that ships with gcc 12.
find_library(TESSALINE_LIBBACKTRACE NAMES libbacktrace.a
             HINTS /usr/lib/gcc/x86_64-linux-gnu/12 /usr/lib/gcc/aarch64-linux-gnu/12 REQUIRED)
target_link_libraries(${TESSALINE_LIB} PUBLIC ${TESSALINE_LIBBACKTRACE})
# The folder the compiler ran in, against which the line tables' relative file names are read.
target_compile_definitions(${TESSALINE_LIB} PRIVATE TESSALINE_CRASH_BUILD_DIR="${CMAKE_BINARY_DIR}")

# A planted failure's report names its function, file and line (crash_lines_check.cc). A program
# of its own, compiled with line tables like the libraries; the source folder's definition keeps
# the compiler cache from handing it an object another checkout made, whose line tables would
# name that checkout's files.
add_executable(tessaline_crash_lines_check ${TESSALINE_ROOT}/client/tests/crash_lines_check.cc)
target_link_libraries(tessaline_crash_lines_check PRIVATE ${TESSALINE_LIB} GTest::gtest GTest::gtest_main)
target_compile_options(tessaline_crash_lines_check PRIVATE ${TESSALINE_WARNINGS} ${TESSALINE_LINE_TABLES})
set_target_properties(tessaline_crash_lines_check PROPERTIES TESSALINE_KEEP_LINE_TABLES ON)
target_compile_definitions(tessaline_crash_lines_check PRIVATE TESSALINE_SOURCE_DIR="${TESSALINE_ROOT}")
add_test(NAME CrashReportLines.TheReportNamesThePlantedFailuresFunctionFileAndLine COMMAND tessaline_crash_lines_check)

# Stack traces come from gcc's libbacktrace, a static library that ships with gcc 12.
find_library(TESSALINE_LIBBACKTRACE NAMES libbacktrace.a
             HINTS /usr/lib/gcc/x86_64-linux-gnu/12 /usr/lib/gcc/aarch64-linux-gnu/12 REQUIRED)
target_link_libraries(${TESSALINE_LIB} PUBLIC ${TESSALINE_LIBBACKTRACE})

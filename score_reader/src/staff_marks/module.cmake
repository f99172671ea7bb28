# Letters, lower case and white space of the words printed around the staff (utf8proc).
pkg_check_modules(TESSALINE_MARKS_UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
tessaline_prefer_archives(PkgConfig::TESSALINE_MARKS_UTF8PROC)
target_link_libraries(${TESSALINE_LIB} PUBLIC PkgConfig::TESSALINE_MARKS_UTF8PROC)
# The marks reader's tool: a PDF's bars with what stands at each note.
add_executable(tessaline_marks_dump ${CMAKE_CURRENT_SOURCE_DIR}/tools/marks_dump.cpp)
target_link_libraries(tessaline_marks_dump PRIVATE ${TESSALINE_LIB})
target_compile_options(tessaline_marks_dump PRIVATE ${TESSALINE_WARNINGS})

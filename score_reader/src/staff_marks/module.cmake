# Letters, lower case and white space of the words printed around the staff (utf8proc).
pkg_check_modules(TESSALINE_MARKS_UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
target_link_libraries(${TESSALINE_LIB} PUBLIC PkgConfig::TESSALINE_MARKS_UTF8PROC)

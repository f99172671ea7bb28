# Unicode properties and grapheme clusters (utf8proc) for the text code of the client.
pkg_check_modules(TESSALINE_UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
tessaline_prefer_archives(PkgConfig::TESSALINE_UTF8PROC)
target_link_libraries(${TESSALINE_LIB} PUBLIC PkgConfig::TESSALINE_UTF8PROC)

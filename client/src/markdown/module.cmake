# The link pattern of comment markup is a regular expression (RE2).
pkg_check_modules(TESSALINE_RE2 REQUIRED IMPORTED_TARGET re2)
tessaline_prefer_archives(PkgConfig::TESSALINE_RE2)
target_link_libraries(${TESSALINE_LIB} PUBLIC PkgConfig::TESSALINE_RE2)

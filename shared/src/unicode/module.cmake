# Unicode properties and case mapping come from ICU.
pkg_check_modules(TESSALINE_ICU REQUIRED IMPORTED_TARGET icu-uc)
tessaline_prefer_archives(PkgConfig::TESSALINE_ICU)
target_link_libraries(${TESSALINE_LIB} PUBLIC PkgConfig::TESSALINE_ICU)

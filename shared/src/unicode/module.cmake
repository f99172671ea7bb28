# Unicode properties and case mapping come from ICU.
pkg_check_modules(TESSALINE_ICU REQUIRED IMPORTED_TARGET icu-uc)
target_link_libraries(${TESSALINE_LIB} PUBLIC PkgConfig::TESSALINE_ICU)

# The library model folds and classifies text with ICU (Unicode lower case, Alphabetic and
# numeric characters) and names files by their SHA-256 digest (OpenSSL's libcrypto).
pkg_check_modules(TESSALINE_ICU REQUIRED IMPORTED_TARGET icu-uc)
find_package(OpenSSL REQUIRED)
target_link_libraries(${TESSALINE_LIB} PUBLIC PkgConfig::TESSALINE_ICU OpenSSL::Crypto)
# Key phrases and catalogue numbers are read with RE2.
pkg_check_modules(TESSALINE_LIBRARY_RE2 REQUIRED IMPORTED_TARGET re2)
target_link_libraries(${TESSALINE_LIB} PUBLIC PkgConfig::TESSALINE_LIBRARY_RE2)
# ZIP folders of PDFs are read with libzip.
pkg_check_modules(TESSALINE_LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(${TESSALINE_LIB} PUBLIC PkgConfig::TESSALINE_LIBZIP)

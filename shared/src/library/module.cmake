# The library names files by their SHA-256 digest (OpenSSL's libcrypto), reads key phrases and
# catalogue numbers with RE2 and ZIP folders of PDFs with libzip.
find_package(OpenSSL REQUIRED)
pkg_check_modules(TESSALINE_LIBRARY_RE2 REQUIRED IMPORTED_TARGET re2)
tessaline_prefer_archives(PkgConfig::TESSALINE_LIBRARY_RE2)
pkg_check_modules(TESSALINE_LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(${TESSALINE_LIB} PUBLIC OpenSSL::Crypto PkgConfig::TESSALINE_LIBRARY_RE2
                      PkgConfig::TESSALINE_LIBZIP)

# Staged scores are hashed (SHA-256) with OpenSSL; the forScore index's text is read with utf8proc.
find_package(OpenSSL REQUIRED)
target_link_libraries(${TESSALINE_LIB} PRIVATE OpenSSL::Crypto PkgConfig::TESSALINE_UTF8PROC)

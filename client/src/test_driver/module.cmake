# A test session's identifier is drawn from OpenSSL's generator.
find_package(OpenSSL REQUIRED)
target_link_libraries(${TESSALINE_LIB} PRIVATE OpenSSL::Crypto)

# Browser sign-in draws its PKCE verifier and state from OpenSSL's generator and hashes with it.
find_package(OpenSSL REQUIRED)
target_link_libraries(${TESSALINE_LIB} PRIVATE OpenSSL::Crypto)

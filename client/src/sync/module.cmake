# The room connection speaks WebSocket over TLS.
find_package(OpenSSL REQUIRED)
target_link_libraries(${TESSALINE_LIB} PUBLIC OpenSSL::SSL OpenSSL::Crypto)

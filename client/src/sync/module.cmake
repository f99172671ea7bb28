# The room connection speaks WebSocket over TLS; moderation folds case with utf8proc.
find_package(OpenSSL REQUIRED)
target_link_libraries(${TESSALINE_LIB} PUBLIC OpenSSL::SSL OpenSSL::Crypto PRIVATE PkgConfig::TESSALINE_UTF8PROC)

# Asio and Beast are built in separate-compilation mode: their non-template parts are in one file,
# net_boost_sources.cpp, and every file that includes them must be compiled with the same
# definitions. Here those are the network thread's files (net_*.cpp); the test room server and the
# collab benchmark take them by linking tessaline_boost_net. Nothing here uses Asio's iostreams
# (socket streams, stream buffers, printing addresses), which BOOST_ASIO_NO_IOSTREAM leaves out of
# every file that includes Asio.
add_library(tessaline_boost_net INTERFACE)
target_compile_definitions(tessaline_boost_net INTERFACE BOOST_ASIO_SEPARATE_COMPILATION
                           BOOST_BEAST_SEPARATE_COMPILATION BOOST_ASIO_NO_IOSTREAM)
file(GLOB tessaline_net_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/net_*.cpp)
set_source_files_properties(${tessaline_net_files} PROPERTIES COMPILE_DEFINITIONS
                            "BOOST_ASIO_SEPARATE_COMPILATION;BOOST_BEAST_SEPARATE_COMPILATION;BOOST_ASIO_NO_IOSTREAM")
# The sockets, the connection loop and Asio's and Beast's compiled parts use little of the
# library's precompiled header (the standard library and fmt), which would only add its whole size
# to the memory of each of them, already the library's largest: they parse what they include
# instead, in about the same time.
file(GLOB tessaline_net_socket_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/net_socket_*.cpp
     ${CMAKE_CURRENT_LIST_DIR}/net_boost_sources.cpp ${CMAKE_CURRENT_LIST_DIR}/net_connection.cpp
     ${CMAKE_CURRENT_LIST_DIR}/net_send_once.cpp)
set_source_files_properties(${tessaline_net_socket_files} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)

# In a release build the TLS stream and the connection loop (with the thread's run) are compiled at
# -O1, and the WebSocket (its operations and the Socket awaiting them) at -Og: their code waits on
# the network, and the per-byte work under them is Beast's frame masking (in its compiled parts,
# net_boost_sources.cpp, which keep -O3) and OpenSSL's. The TCP stream under them
# (net_socket_plain.cpp) keeps -O3. The collab benchmark (bench/collab) measured no difference:
# relayed frames per second, median of 8 runs alternating the two builds, 25,300 at -O3 against
# 25,900 at -O1 for the TLS stream and the loop, each run within 22,900 to 30,900; 25,400 at -O1
# (19,000 to 31,900) against 28,000 at -Og (22,900 to 33,300) for the WebSocket, with a
# write-to-arrival latency of 2.36 ms (2.25 to 2.41) against 2.40 ms (2.25 to 2.49); with the TCP
# stream at -Og too, relayed frames came out 6 % fewer (median 28,400 against 30,100).
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/net_socket_tls.cpp ${CMAKE_CURRENT_LIST_DIR}/net_connection.cpp
                            PROPERTIES COMPILE_OPTIONS $<$<CONFIG:Release>:-O1>)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/net_socket_ws.cpp PROPERTIES COMPILE_OPTIONS
                            $<$<CONFIG:Release>:-Og>)

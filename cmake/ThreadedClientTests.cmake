# The client's threaded tests that a CI run can afford under ThreadSanitizer, without the whole
# client library (about 1,900 s of instrumented compiling on two processors): each program is
# compiled from its test files and only the sources they call, found by linking.
#   tessaline_threaded_pdf_tests  the page engine's lock, the page loader's thread and its memory
#                                 bounds, the search over the loader's document: the PDF and page
#                                 search folders and the geometry under them
#   tessaline_threaded_net_tests  the network thread against the room server on loopback and over
#                                 TLS: the sync folder's net_*.cpp, the room server, the
#                                 collaborative document and the room messages
# The full build of the client's threaded tests (TESSALINE_SANITIZERS=1 in scripts/test) still
# builds the client library and runs these tests there, with the rest. The library worker's tests
# stay on that build alone: besides the worker they link the archives, the sidecar codec, shared's
# library folder and, for the thumbnails, the theme's drawing over Dear ImGui.
set(tc ${TESSALINE_ROOT}/client)
# MuPDF and the picture libraries, linked as the client's PDF folder links them.
include(${TESSALINE_ROOT}/cmake/MuPdf.cmake)

add_library(tessaline_threaded_pdf STATIC
  ${tc}/src/pdf/blank_pdf.cpp ${tc}/src/pdf/engine.cpp
  ${tc}/src/pdf/loader.cpp ${tc}/src/pdf/mupdf_steps.cpp ${tc}/src/pdf/page_boxes.cpp
  ${tc}/src/pdf_search/pdf_search.cpp ${TESSALINE_ROOT}/shared/src/blank_pdf/blank_pdf.cpp
  ${TESSALINE_ROOT}/shared/src/image_to_pdf/image_to_pdf.cpp ${TESSALINE_ROOT}/shared/src/pdf_writer/pdf_writer.cpp
  ${TESSALINE_ROOT}/shared/src/document_geometry/geometry.cpp
  ${TESSALINE_ROOT}/shared/src/document_geometry/content_bounds.cpp)
target_include_directories(tessaline_threaded_pdf PUBLIC ${TESSALINE_ROOT})
target_include_directories(tessaline_threaded_pdf PRIVATE ${TESSALINE_MUPDF_INCLUDE_DIRS})
target_include_directories(tessaline_threaded_pdf SYSTEM PRIVATE ${TESSALINE_PICTURES_INCLUDE_DIRS})
target_link_libraries(tessaline_threaded_pdf PUBLIC tessaline_base fmt::fmt nlohmann_json::nlohmann_json
                      Threads::Threads ${tessaline_mupdf_static} harfbuzz PkgConfig::TESSALINE_ZLIB ${TESSALINE_STB_LINK})
target_compile_options(tessaline_threaded_pdf PRIVATE ${TESSALINE_WARNINGS})
tessaline_precompile(tessaline_threaded_pdf library.hpp)
tessaline_unity(tessaline_threaded_pdf 12)

set(tt ${tc}/tests)
add_executable(tessaline_threaded_pdf_tests
  ${tt}/pdf_engine_test.cpp ${tt}/pdf_loader_test.cpp ${tt}/pdf_loader_memory_test.cpp ${tt}/pdf_search_test.cpp)
# The tests write their pictures with the decoders that the engine opens only when a picture needs them.
target_link_libraries(tessaline_threaded_pdf_tests PRIVATE tessaline_threaded_pdf tessaline_test_support
                      PkgConfig::TESSALINE_PICTURES GTest::gtest GTest::gmock GTest::gtest_main)
target_compile_options(tessaline_threaded_pdf_tests PRIVATE ${TESSALINE_WARNINGS} ${TESSALINE_TEST_OPTIMISE})
tessaline_precompile(tessaline_threaded_pdf_tests tests.hpp)
tessaline_unity(tessaline_threaded_pdf_tests 12)
target_compile_definitions(tessaline_threaded_pdf_tests PRIVATE TESSALINE_SOURCE_DIR="${TESSALINE_ROOT}")
gtest_discover_tests(tessaline_threaded_pdf_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS unit)

# The network thread. Asio and Beast in the mode the client builds them in (tessaline_boost_net,
# client/src/sync/module.cmake); its files and the room server's are compiled in batches, as the
# test programs are (file by file they took about three times as long here: the Boost headers they
# all include are most of each).
find_package(OpenSSL REQUIRED)
set(ts ${TESSALINE_ROOT}/shared/src)
add_library(tessaline_threaded_net_shared STATIC ${ts}/platform/platform.cpp ${ts}/audition_room/audition_room.cpp
  ${ts}/score_audio/score_synth.cpp ${ts}/room_messages/room_messages.cpp
  ${ts}/room_messages/room_messages_decode_presence.cpp ${ts}/room_messages/room_messages_decode_tools.cpp
  ${ts}/room_messages/room_messages_encode.cpp)
target_include_directories(tessaline_threaded_net_shared PUBLIC ${TESSALINE_ROOT})
target_link_libraries(tessaline_threaded_net_shared PUBLIC tessaline_base fmt::fmt nlohmann_json::nlohmann_json)
target_compile_options(tessaline_threaded_net_shared PRIVATE ${TESSALINE_WARNINGS})
tessaline_unity(tessaline_threaded_net_shared)
# The room server keeps each room's collaborative document (the document without its undo).
set(threaded_crdt_files)
foreach(f arena content doc flat_update_write integrate lib0 map_ops merge transaction update update_read
          update_write value)
  list(APPEND threaded_crdt_files ${TESSALINE_ROOT}/platform/src/crdt/${f}.cpp)
endforeach()
add_library(tessaline_threaded_crdt STATIC ${threaded_crdt_files})
target_include_directories(tessaline_threaded_crdt PUBLIC ${TESSALINE_ROOT})
target_link_libraries(tessaline_threaded_crdt PUBLIC tessaline_base fmt::fmt nlohmann_json::nlohmann_json)
target_compile_options(tessaline_threaded_crdt PRIVATE ${TESSALINE_WARNINGS})
tessaline_unity(tessaline_threaded_crdt)

file(GLOB threaded_net_files CONFIGURE_DEPENDS ${tc}/src/sync/net_*.cpp)
file(GLOB threaded_room_server_files CONFIGURE_DEPENDS ${TESSALINE_ROOT}/tests/support/room_server*.cpp
     ${TESSALINE_ROOT}/tests/support/room_server_socket/*.cpp)
set(tn ${TESSALINE_ROOT}/tests/collab_sync)
add_executable(tessaline_threaded_net_tests ${tn}/net_thread_test.cpp ${tn}/net_thread_tls_test.cpp
               ${threaded_net_files} ${threaded_room_server_files})
target_link_libraries(tessaline_threaded_net_tests PRIVATE tessaline_threaded_net_shared tessaline_threaded_crdt
                      tessaline_boost_net tessaline_test_support OpenSSL::SSL OpenSSL::Crypto GTest::gtest
                      GTest::gtest_main)
target_compile_options(tessaline_threaded_net_tests PRIVATE ${TESSALINE_WARNINGS} ${TESSALINE_TEST_OPTIMISE})
tessaline_unity(tessaline_threaded_net_tests 12)
gtest_discover_tests(tessaline_threaded_net_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS unit)

# The client's page engine and page loader under ThreadSanitizer in every CI run, without the whole
# client library: their tests (the engine's lock, the loader's thread and its memory bounds, the
# search over the loader's document) compiled with only the sources they call, the PDF folder and
# the geometry under it, found by linking. The full build of the client's threaded tests
# (TESSALINE_SANITIZERS=1 in scripts/test) still builds the client library and runs these tests
# there, with the rest.
#
# The other threaded tests of the client stay on that full build. The network thread's need every
# net_*.cpp of the sync folder and, for the plain connection, the room server (Boost's compiled
# parts, the WebSocket code on both sides, the collaborative document and the room messages):
# compiled in batches, about 100 s of processor time under ThreadSanitizer and 17 s of tests, more
# than a CI run has left beside these. The library worker's tests link the archives, the sidecar
# codec, shared's library folder and, for the thumbnails, the theme's drawing over Dear ImGui.
set(tc ${TESSALINE_ROOT}/client)
# MuPDF and the picture libraries, linked as client/src/pdf/module.cmake links them (its names are
# local to the client's folder).
pkg_check_modules(TESSALINE_THREADED_MUPDF REQUIRED IMPORTED_TARGET mupdf)
execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --static --libs mupdf
                OUTPUT_VARIABLE threaded_mupdf_static OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(threaded_mupdf_static UNIX_COMMAND "${threaded_mupdf_static}")
pkg_check_modules(TESSALINE_THREADED_PICTURES REQUIRED IMPORTED_TARGET libwebp libtiff-4 libexif)
pkg_check_modules(TESSALINE_THREADED_ZLIB REQUIRED IMPORTED_TARGET zlib)

add_library(tessaline_threaded_pdf STATIC
  ${tc}/src/geometry/geometry.cpp
  ${tc}/src/pdf/blank_pdf.cpp ${tc}/src/pdf/drawn_area.cpp ${tc}/src/pdf/engine.cpp
  ${tc}/src/pdf/image_to_pdf.cpp ${tc}/src/pdf/loader.cpp ${tc}/src/pdf/page_boxes.cpp
  ${tc}/src/pdf/pdf_writer.cpp ${tc}/src/pdf/search.cpp
  ${TESSALINE_ROOT}/shared/src/document_geometry/geometry.cpp)
target_include_directories(tessaline_threaded_pdf PUBLIC ${TESSALINE_ROOT})
target_include_directories(tessaline_threaded_pdf PRIVATE ${TESSALINE_THREADED_MUPDF_INCLUDE_DIRS})
target_include_directories(tessaline_threaded_pdf SYSTEM PRIVATE ${TESSALINE_THREADED_PICTURES_INCLUDE_DIRS})
target_link_libraries(tessaline_threaded_pdf PUBLIC tessaline_base fmt::fmt nlohmann_json::nlohmann_json
                      Threads::Threads ${threaded_mupdf_static} harfbuzz PkgConfig::TESSALINE_THREADED_ZLIB stb)
target_compile_options(tessaline_threaded_pdf PRIVATE ${TESSALINE_WARNINGS})
tessaline_precompile(tessaline_threaded_pdf library.hpp)
tessaline_unity(tessaline_threaded_pdf 12)

set(tt ${tc}/tests)
add_executable(tessaline_threaded_pdf_tests
  ${tt}/pdf_engine_test.cpp ${tt}/pdf_loader_test.cpp ${tt}/pdf_loader_memory_test.cpp ${tt}/pdf_search_test.cpp)
# The tests write their pictures with the decoders that the engine opens only when a picture needs them.
target_link_libraries(tessaline_threaded_pdf_tests PRIVATE tessaline_threaded_pdf tessaline_test_support
                      PkgConfig::TESSALINE_THREADED_PICTURES GTest::gtest GTest::gmock GTest::gtest_main)
target_compile_options(tessaline_threaded_pdf_tests PRIVATE ${TESSALINE_WARNINGS} ${TESSALINE_TEST_OPTIMISE})
tessaline_precompile(tessaline_threaded_pdf_tests tests.hpp)
tessaline_unity(tessaline_threaded_pdf_tests 12)
target_compile_definitions(tessaline_threaded_pdf_tests PRIVATE TESSALINE_SOURCE_DIR="${TESSALINE_ROOT}")
gtest_discover_tests(tessaline_threaded_pdf_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS unit)

include(${TESSALINE_ROOT}/cmake/MuPdf.cmake)
# libwebp, libtiff and libexif are opened on the first picture that needs them (image_to_pdf.cpp),
# so the program needs only their headers; the tests link them to write their pictures.
target_include_directories(${TESSALINE_LIB} PRIVATE ${TESSALINE_MUPDF_INCLUDE_DIRS})
target_include_directories(${TESSALINE_LIB} SYSTEM PRIVATE ${TESSALINE_PICTURES_INCLUDE_DIRS})
target_link_libraries(${TESSALINE_LIB} PUBLIC ${tessaline_mupdf_static} harfbuzz
                      PkgConfig::TESSALINE_ZLIB stb)
if(TARGET ${TESSALINE_TESTS})
  target_link_libraries(${TESSALINE_TESTS} PRIVATE PkgConfig::TESSALINE_PICTURES)
endif()

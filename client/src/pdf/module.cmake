include(${TESSALINE_ROOT}/cmake/MuPdf.cmake)
# The tests write their pictures with libwebp, libtiff and libexif, which pictures-to-PDF (in the
# shared library) opens only when a picture needs them.
target_include_directories(${TESSALINE_LIB} PRIVATE ${TESSALINE_MUPDF_INCLUDE_DIRS})
target_link_libraries(${TESSALINE_LIB} PUBLIC ${tessaline_mupdf_static} harfbuzz
                      PkgConfig::TESSALINE_ZLIB ${TESSALINE_STB_LINK})
if(TARGET ${TESSALINE_TESTS})
  target_link_libraries(${TESSALINE_TESTS} PRIVATE PkgConfig::TESSALINE_PICTURES)
endif()

# MuPDF ships static libraries only: link them with their private dependencies. The picture
# decoders of pictures-to-PDF (stb_image, libwebp, libtiff, libexif) and zlib come along.
pkg_check_modules(TESSALINE_MUPDF REQUIRED IMPORTED_TARGET mupdf)
execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --static --libs mupdf
                OUTPUT_VARIABLE tessaline_mupdf_static OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(tessaline_mupdf_static UNIX_COMMAND "${tessaline_mupdf_static}")
# libwebp, libtiff and libexif are opened on the first picture that needs them (image_to_pdf.cpp),
# so the program needs only their headers; the tests link them to write their pictures.
pkg_check_modules(TESSALINE_PICTURES REQUIRED IMPORTED_TARGET libwebp libtiff-4 libexif)
pkg_check_modules(TESSALINE_ZLIB REQUIRED IMPORTED_TARGET zlib)
target_include_directories(${TESSALINE_LIB} PRIVATE ${TESSALINE_MUPDF_INCLUDE_DIRS})
target_include_directories(${TESSALINE_LIB} SYSTEM PRIVATE ${TESSALINE_PICTURES_INCLUDE_DIRS})
target_link_libraries(${TESSALINE_LIB} PUBLIC ${tessaline_mupdf_static} harfbuzz
                      PkgConfig::TESSALINE_ZLIB stb)
if(TARGET ${TESSALINE_TESTS})
  target_link_libraries(${TESSALINE_TESTS} PRIVATE PkgConfig::TESSALINE_PICTURES)
endif()

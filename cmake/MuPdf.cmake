# MuPDF ships static libraries only: they are linked with their private dependencies. The picture
# decoders of pictures-to-PDF (stb_image, libwebp, libtiff, libexif) and zlib come along. Sets, in
# the including folder: TESSALINE_MUPDF_INCLUDE_DIRS, tessaline_mupdf_static (the link line),
# PkgConfig::TESSALINE_PICTURES and PkgConfig::TESSALINE_ZLIB.
pkg_check_modules(TESSALINE_MUPDF REQUIRED IMPORTED_TARGET mupdf)
execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --static --libs mupdf
                OUTPUT_VARIABLE tessaline_mupdf_static OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(tessaline_mupdf_static UNIX_COMMAND "${tessaline_mupdf_static}")
tessaline_archived_link_line(tessaline_mupdf_static)
pkg_check_modules(TESSALINE_PICTURES REQUIRED IMPORTED_TARGET libwebp libtiff-4 libexif)
pkg_check_modules(TESSALINE_ZLIB REQUIRED IMPORTED_TARGET zlib)

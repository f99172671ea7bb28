# QR codes come from libqrencode.
pkg_check_modules(TESSALINE_QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
target_link_libraries(${TESSALINE_LIB} PUBLIC PkgConfig::TESSALINE_QRENCODE)
# The marks' content streams are deflated with libdeflate (whole buffers, faster than zlib).
pkg_check_modules(TESSALINE_LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
target_link_libraries(${TESSALINE_LIB} PUBLIC PkgConfig::TESSALINE_LIBDEFLATE)

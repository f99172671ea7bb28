# QR codes come from libqrencode.
pkg_check_modules(TESSALINE_QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
target_link_libraries(${TESSALINE_LIB} PUBLIC PkgConfig::TESSALINE_QRENCODE)

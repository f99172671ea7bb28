# QR codes come from libqrencode, opened on the first code (qrencode.hpp): only its header here.
pkg_check_modules(TESSALINE_QRENCODE REQUIRED libqrencode)
target_include_directories(${TESSALINE_LIB} SYSTEM PUBLIC ${TESSALINE_QRENCODE_INCLUDE_DIRS})

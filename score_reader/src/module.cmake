# The score reader reads PDF objects through qpdf and inflates through zlib.
pkg_check_modules(TESSALINE_QPDF REQUIRED IMPORTED_TARGET libqpdf)
find_package(ZLIB REQUIRED)
# qpdf is linked from the static archive its package ships beside the shared library: a program
# then starts without the loader resolving qpdf's thousands of C++ symbols, which cost a fresh
# process reading a one-page score more than reading it. The archive's own needs follow it (JPEG
# and zlib); its crypto provider, GnuTLS, is opened on first use (pdf/qpdf_crypto_library.cpp), so
# only GnuTLS's headers are needed. Without the archive the shared library is linked.
pkg_get_variable(TESSALINE_QPDF_LIBDIR libqpdf libdir)
find_library(TESSALINE_QPDF_ARCHIVE NAMES libqpdf.a HINTS ${TESSALINE_QPDF_LIBDIR} NO_DEFAULT_PATH)
pkg_check_modules(TESSALINE_QPDF_GNUTLS gnutls)
find_library(TESSALINE_QPDF_JPEG NAMES jpeg HINTS ${TESSALINE_QPDF_LIBDIR})
tessaline_archived_item("${TESSALINE_QPDF_JPEG}" TESSALINE_QPDF_JPEG)
if(TESSALINE_QPDF_ARCHIVE AND TESSALINE_QPDF_GNUTLS_FOUND AND TESSALINE_QPDF_JPEG)
  target_link_libraries(${TESSALINE_LIB} PUBLIC ${TESSALINE_QPDF_ARCHIVE} ${TESSALINE_QPDF_JPEG} ZLIB::ZLIB)
  target_include_directories(${TESSALINE_LIB} SYSTEM PRIVATE ${TESSALINE_QPDF_GNUTLS_INCLUDE_DIRS})
  target_compile_definitions(${TESSALINE_LIB} PRIVATE TESSALINE_QPDF_CRYPTO_ON_FIRST_USE)
  # The archive comes after this library on a program's link line, so its calls into GnuTLS would
  # find the functions that open it (pdf/qpdf_crypto_library.cpp) only if their object had been
  # taken for another reason (in a unity build, a batch-mate's): the program asks for one of them
  # from the start, so the linker takes that object whenever it reads this library.
  target_link_options(${TESSALINE_LIB} INTERFACE "LINKER:--undefined=gnutls_hash_init")
else()
  target_link_libraries(${TESSALINE_LIB} PUBLIC PkgConfig::TESSALINE_QPDF ZLIB::ZLIB)
endif()
# qpdf 11 asks its users to say they use std::shared_ptr in place of its old PointerHolder.
target_compile_definitions(${TESSALINE_LIB} PUBLIC POINTERHOLDER_TRANSITION=4)

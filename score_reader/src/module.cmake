# The score reader reads PDF objects through qpdf and inflates through zlib.
pkg_check_modules(TESSALINE_QPDF REQUIRED IMPORTED_TARGET libqpdf)
find_package(ZLIB REQUIRED)
# qpdf is linked from the static archive its package ships beside the shared library: a program
# then starts without the loader resolving qpdf's thousands of C++ symbols, which cost a fresh
# process reading a one-page score more than reading it. The archive's own needs follow it (its
# crypto provider, JPEG and zlib); without the archive the shared library is linked.
pkg_get_variable(TESSALINE_QPDF_LIBDIR libqpdf libdir)
find_library(TESSALINE_QPDF_ARCHIVE NAMES libqpdf.a HINTS ${TESSALINE_QPDF_LIBDIR} NO_DEFAULT_PATH)
pkg_check_modules(TESSALINE_QPDF_GNUTLS gnutls)
find_library(TESSALINE_QPDF_JPEG NAMES jpeg HINTS ${TESSALINE_QPDF_LIBDIR})
if(TESSALINE_QPDF_ARCHIVE AND TESSALINE_QPDF_GNUTLS_FOUND AND TESSALINE_QPDF_JPEG)
  # Linked only: nothing of ours includes the crypto provider's headers.
  target_link_libraries(${TESSALINE_LIB} PUBLIC ${TESSALINE_QPDF_ARCHIVE} ${TESSALINE_QPDF_GNUTLS_LINK_LIBRARIES}
                                                ${TESSALINE_QPDF_JPEG} ZLIB::ZLIB)
else()
  target_link_libraries(${TESSALINE_LIB} PUBLIC PkgConfig::TESSALINE_QPDF ZLIB::ZLIB)
endif()
# qpdf 11 asks its users to say they use std::shared_ptr in place of its old PointerHolder.
target_compile_definitions(${TESSALINE_LIB} PUBLIC POINTERHOLDER_TRANSITION=4)

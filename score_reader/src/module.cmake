# The score reader reads PDF objects through qpdf and inflates through zlib.
pkg_check_modules(TESSALINE_QPDF REQUIRED IMPORTED_TARGET libqpdf)
find_package(ZLIB REQUIRED)
target_link_libraries(${TESSALINE_LIB} PUBLIC PkgConfig::TESSALINE_QPDF ZLIB::ZLIB)
# qpdf 11 asks its users to say they use std::shared_ptr in place of its old PointerHolder.
target_compile_definitions(${TESSALINE_LIB} PUBLIC POINTERHOLDER_TRANSITION=4)

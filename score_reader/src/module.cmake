# The score reader reads PDF objects through qpdf and inflates through zlib.
pkg_check_modules(TESSALINE_QPDF REQUIRED IMPORTED_TARGET libqpdf)
find_package(ZLIB REQUIRED)
target_link_libraries(${TESSALINE_LIB} PUBLIC PkgConfig::TESSALINE_QPDF ZLIB::ZLIB)

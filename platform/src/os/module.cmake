# Operating-system services.
# Desktop notifications: libnotify.
pkg_check_modules(TESSALINE_LIBNOTIFY REQUIRED IMPORTED_TARGET libnotify)
target_link_libraries(${TESSALINE_LIB} PRIVATE PkgConfig::TESSALINE_LIBNOTIFY)

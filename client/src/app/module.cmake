# The application shell: desktop notifications through libnotify.
pkg_check_modules(TESSALINE_LIBNOTIFY REQUIRED IMPORTED_TARGET libnotify)
target_link_libraries(${TESSALINE_LIB} PRIVATE PkgConfig::TESSALINE_LIBNOTIFY)

# The hand-over test starts the program itself.
if(TARGET ${TESSALINE_TESTS})
  add_dependencies(${TESSALINE_TESTS} tessaline)
endif()

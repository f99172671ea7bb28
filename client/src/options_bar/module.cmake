# The options bar drawn in a real window under a virtual X screen, one picture a theme, compared
# with the pictures kept in client/tests/fixtures/options_bar_screens.
pkg_check_modules(TESSALINE_OPTIONS_BAR_STB REQUIRED IMPORTED_TARGET stb)
add_executable(tessaline_options_bar_screens ${TESSALINE_ROOT}/client/tests/options_bar_screens.cc)
target_link_libraries(tessaline_options_bar_screens PRIVATE ${TESSALINE_LIB} PkgConfig::TESSALINE_OPTIONS_BAR_STB)
target_compile_options(tessaline_options_bar_screens PRIVATE ${TESSALINE_WARNINGS})
target_include_directories(tessaline_options_bar_screens PRIVATE ${TESSALINE_ROOT})
add_test(NAME OptionsBarScreens.StaffRowAndChordBuilderUnderXvfb
         COMMAND tessaline_options_bar_screens ${TESSALINE_ROOT}/client/tests/fixtures/options_bar_screens)
set_tests_properties(OptionsBarScreens.StaffRowAndChordBuilderUnderXvfb PROPERTIES TIMEOUT 180 RESOURCE_LOCK xvfb)

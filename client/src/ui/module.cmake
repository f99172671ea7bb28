# The plain widgets with the theme's base visuals drawn in a real window under a virtual X screen,
# one picture a theme, compared with the pictures kept in client/tests/fixtures/base_controls_screens.
pkg_check_modules(TESSALINE_BASE_CONTROLS_STB REQUIRED IMPORTED_TARGET stb)
add_executable(tessaline_base_controls_screens ${TESSALINE_ROOT}/client/tests/base_controls_screens.cc)
target_link_libraries(tessaline_base_controls_screens PRIVATE ${TESSALINE_LIB} PkgConfig::TESSALINE_BASE_CONTROLS_STB)
target_compile_options(tessaline_base_controls_screens PRIVATE ${TESSALINE_WARNINGS})
target_include_directories(tessaline_base_controls_screens PRIVATE ${TESSALINE_ROOT})
add_test(NAME BaseControlsScreens.EveryThemeUnderXvfb
         COMMAND tessaline_base_controls_screens ${TESSALINE_ROOT}/client/tests/fixtures/base_controls_screens)
set_tests_properties(BaseControlsScreens.EveryThemeUnderXvfb PROPERTIES TIMEOUT 180 RESOURCE_LOCK xvfb)

# The top strip and one option row of each tool family drawn in a real window under a virtual X
# screen, one picture a theme, compared with the pictures kept in client/tests/fixtures/toolbox_screens.
pkg_check_modules(TESSALINE_TOOLBOX_STB REQUIRED IMPORTED_TARGET stb)
add_executable(tessaline_toolbox_screens ${TESSALINE_ROOT}/client/tests/toolbox_screens.cc)
target_link_libraries(tessaline_toolbox_screens PRIVATE ${TESSALINE_LIB} PkgConfig::TESSALINE_TOOLBOX_STB)
target_compile_options(tessaline_toolbox_screens PRIVATE ${TESSALINE_WARNINGS})
target_include_directories(tessaline_toolbox_screens PRIVATE ${TESSALINE_ROOT})
add_test(NAME ToolboxScreens.StripAndRowsUnderXvfb
         COMMAND tessaline_toolbox_screens ${TESSALINE_ROOT}/client/tests/fixtures/toolbox_screens)
set_tests_properties(ToolboxScreens.StripAndRowsUnderXvfb PROPERTIES TIMEOUT 180 RESOURCE_LOCK xvfb)

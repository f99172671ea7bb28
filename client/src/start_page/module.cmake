# The start page drawn in a real window under a virtual X screen, one picture a theme, compared with
# the pictures kept in client/tests/start_page_screens.
pkg_check_modules(TESSALINE_START_PAGE_STB REQUIRED IMPORTED_TARGET stb)
add_executable(tessaline_start_page_screens ${TESSALINE_ROOT}/client/tests/start_page_screens.cc)
target_link_libraries(tessaline_start_page_screens PRIVATE ${TESSALINE_LIB} PkgConfig::TESSALINE_START_PAGE_STB)
target_compile_options(tessaline_start_page_screens PRIVATE ${TESSALINE_WARNINGS})
target_include_directories(tessaline_start_page_screens PRIVATE ${TESSALINE_ROOT})
add_test(NAME StartPageScreens.EachThemeUnderXvfb
         COMMAND tessaline_start_page_screens ${TESSALINE_ROOT}/client/tests/start_page_screens)
set_tests_properties(StartPageScreens.EachThemeUnderXvfb PROPERTIES TIMEOUT 180 RESOURCE_LOCK xvfb)

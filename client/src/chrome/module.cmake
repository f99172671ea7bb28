# The chrome drawn in a real window under a virtual X screen, one picture a theme, compared with
# the pictures kept in client/tests/fixtures/chrome_screens.
pkg_check_modules(TESSALINE_CHROME_STB REQUIRED IMPORTED_TARGET stb)
add_executable(tessaline_chrome_screens ${TESSALINE_ROOT}/client/tests/chrome_screens.cc)
target_link_libraries(tessaline_chrome_screens PRIVATE ${TESSALINE_LIB} PkgConfig::TESSALINE_CHROME_STB)
target_compile_options(tessaline_chrome_screens PRIVATE ${TESSALINE_WARNINGS})
target_include_directories(tessaline_chrome_screens PRIVATE ${TESSALINE_ROOT})
add_test(NAME ChromeScreens.RailFlyoutAndTimelineUnderXvfb
         COMMAND tessaline_chrome_screens ${TESSALINE_ROOT}/client/tests/fixtures/chrome_screens)
set_tests_properties(ChromeScreens.RailFlyoutAndTimelineUnderXvfb PROPERTIES TIMEOUT 180 RESOURCE_LOCK xvfb)

# The passage audition's marks drawn in a real window under a virtual X screen, one picture a
# theme, compared with the pictures kept in client/tests/fixtures/notation_tools_screens.
pkg_check_modules(TESSALINE_NOTATION_TOOLS_STB REQUIRED IMPORTED_TARGET stb)
add_executable(tessaline_notation_tools_screens ${TESSALINE_ROOT}/client/tests/notation_tools_screens.cc)
target_link_libraries(tessaline_notation_tools_screens PRIVATE ${TESSALINE_LIB} PkgConfig::TESSALINE_NOTATION_TOOLS_STB)
target_compile_options(tessaline_notation_tools_screens PRIVATE ${TESSALINE_WARNINGS})
target_include_directories(tessaline_notation_tools_screens PRIVATE ${TESSALINE_ROOT})
add_test(NAME NotationToolsScreens.AuditionMarksUnderXvfb
         COMMAND tessaline_notation_tools_screens ${TESSALINE_ROOT}/client/tests/fixtures/notation_tools_screens)
set_tests_properties(NotationToolsScreens.AuditionMarksUnderXvfb PROPERTIES TIMEOUT 180 RESOURCE_LOCK xvfb)

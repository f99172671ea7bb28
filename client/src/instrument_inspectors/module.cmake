# The two instrument inspectors drawn in a real window under a virtual X screen, one picture a
# theme, compared with the pictures kept in client/tests/fixtures/instrument_inspector_screens.
pkg_check_modules(TESSALINE_INSPECTOR_STB REQUIRED IMPORTED_TARGET stb)
add_executable(tessaline_instrument_inspector_screens ${TESSALINE_ROOT}/client/tests/instrument_inspector_screens.cc)
target_link_libraries(tessaline_instrument_inspector_screens PRIVATE ${TESSALINE_LIB} PkgConfig::TESSALINE_INSPECTOR_STB)
target_compile_options(tessaline_instrument_inspector_screens PRIVATE ${TESSALINE_WARNINGS})
target_include_directories(tessaline_instrument_inspector_screens PRIVATE ${TESSALINE_ROOT})
add_test(NAME InstrumentInspectorScreens.BothPanelsUnderXvfb
         COMMAND tessaline_instrument_inspector_screens
                 ${TESSALINE_ROOT}/client/tests/fixtures/instrument_inspector_screens)
set_tests_properties(InstrumentInspectorScreens.BothPanelsUnderXvfb PROPERTIES TIMEOUT 180 RESOURCE_LOCK xvfb)

# The sample scores are compiled into the program: PDFs engraved with LilyPond from the sources
# beside them in samples/.
tessaline_embed(${TESSALINE_LIB} sample_gymnopedie_no1_pdf ${CMAKE_CURRENT_LIST_DIR}/samples/gymnopedie_no1.pdf)
tessaline_embed(${TESSALINE_LIB} sample_capricho_arabe_pdf ${CMAKE_CURRENT_LIST_DIR}/samples/capricho_arabe.pdf)
tessaline_embed(${TESSALINE_LIB} sample_bach_bwv1006_preludio_pdf
                ${CMAKE_CURRENT_LIST_DIR}/samples/bach_bwv1006_preludio.pdf)

# The library window's content drawn in a real window under a virtual X screen, one picture a
# theme, compared with the pictures kept in client/tests/fixtures/library_screens.
pkg_check_modules(TESSALINE_LIBRARY_STB REQUIRED IMPORTED_TARGET stb)
add_executable(tessaline_library_screens ${TESSALINE_ROOT}/client/tests/library_screens.cc)
target_link_libraries(tessaline_library_screens PRIVATE ${TESSALINE_LIB} PkgConfig::TESSALINE_LIBRARY_STB)
target_compile_options(tessaline_library_screens PRIVATE ${TESSALINE_WARNINGS})
target_include_directories(tessaline_library_screens PRIVATE ${TESSALINE_ROOT})
add_test(NAME LibraryScreens.TheWindowInEveryThemeUnderXvfb
         COMMAND tessaline_library_screens ${TESSALINE_ROOT}/client/tests/fixtures/library_screens)
set_tests_properties(LibraryScreens.TheWindowInEveryThemeUnderXvfb PROPERTIES TIMEOUT 180 RESOURCE_LOCK xvfb)

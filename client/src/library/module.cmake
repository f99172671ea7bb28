# The sample scores are compiled into the program: PDFs engraved with LilyPond from the sources
# beside them in samples/.
tessaline_embed(${TESSALINE_LIB} sample_gymnopedie_no1_pdf ${CMAKE_CURRENT_LIST_DIR}/samples/gymnopedie_no1.pdf)
tessaline_embed(${TESSALINE_LIB} sample_capricho_arabe_pdf ${CMAKE_CURRENT_LIST_DIR}/samples/capricho_arabe.pdf)
tessaline_embed(${TESSALINE_LIB} sample_bach_bwv1006_preludio_pdf
                ${CMAKE_CURRENT_LIST_DIR}/samples/bach_bwv1006_preludio.pdf)

# The library window's content drawn in a real window under a virtual X screen, one picture a
# theme, compared with the pictures kept in client/tests/fixtures/library_screens.
tessaline_window_pictures(tessaline_library_screens library_screens.cc LibraryScreens.TheWindowInEveryThemeUnderXvfb
                          ${TESSALINE_ROOT}/client/tests/fixtures/library_screens)

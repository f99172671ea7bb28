# The sample scores are compiled into the program: PDFs engraved with LilyPond from the sources
# beside them in samples/, each with its SHA-256 (the library's record of a sample needs it, and a
# first start writes the samples before its first screen).
tessaline_embed(${TESSALINE_LIB} sample_gymnopedie_no1_pdf ${CMAKE_CURRENT_LIST_DIR}/samples/gymnopedie_no1.pdf SHA256)
tessaline_embed(${TESSALINE_LIB} sample_capricho_arabe_pdf ${CMAKE_CURRENT_LIST_DIR}/samples/capricho_arabe.pdf SHA256)
tessaline_embed(${TESSALINE_LIB} sample_bach_bwv1006_preludio_pdf
                ${CMAKE_CURRENT_LIST_DIR}/samples/bach_bwv1006_preludio.pdf SHA256)

# The library window's content drawn in a real window under a virtual X screen, one picture a
# theme, compared with the pictures kept in client/tests/fixtures/library_screens.
tessaline_window_pictures(tessaline_library_screens library_screens.cc LibraryScreens.TheWindowInEveryThemeUnderXvfb
                          ${TESSALINE_ROOT}/client/tests/fixtures/library_screens)

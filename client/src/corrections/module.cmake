# The bar fixer's card in a real window under a virtual X screen, one picture a theme, compared
# with the pictures kept in client/tests/fixtures/corrections_card_screens.
tessaline_window_pictures(tessaline_corrections_card_screens corrections_card_screens.cc
                          CorrectionsCard.EveryThemeUnderXvfb
                          ${TESSALINE_ROOT}/client/tests/fixtures/corrections_card_screens)

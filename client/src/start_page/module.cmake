# The start page drawn in a real window under a virtual X screen, one picture a theme, compared with
# the pictures kept in client/tests/start_page_screens.
tessaline_window_pictures(tessaline_start_page_screens start_page_screens.cc StartPageScreens.EachThemeUnderXvfb
                          ${TESSALINE_ROOT}/client/tests/start_page_screens)

# The chrome drawn in a real window under a virtual X screen, one picture a theme, compared with
# the pictures kept in client/tests/fixtures/chrome_screens.
tessaline_window_pictures(tessaline_chrome_screens chrome_screens.cc ChromeScreens.RailFlyoutAndTimelineUnderXvfb
                          ${TESSALINE_ROOT}/client/tests/fixtures/chrome_screens)

# The plain widgets with the theme's base visuals drawn in a real window under a virtual X screen,
# one picture a theme, compared with the pictures kept in client/tests/fixtures/base_controls_screens.
tessaline_window_pictures(tessaline_base_controls_screens base_controls_screens.cc BaseControlsScreens.EveryThemeUnderXvfb
                          ${TESSALINE_ROOT}/client/tests/fixtures/base_controls_screens)

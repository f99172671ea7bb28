# The plain widgets with the theme's base visuals drawn in a real window under a virtual X screen,
# one picture a theme, compared with the pictures kept in client/tests/fixtures/base_controls_screens.
tessaline_window_pictures(tessaline_base_controls_screens base_controls_screens.cc BaseControlsScreens.EveryThemeUnderXvfb
                          ${TESSALINE_ROOT}/client/tests/fixtures/base_controls_screens)
# The first run's welcome after its entrance, one picture a theme, compared with the pictures kept in
# client/tests/instrument_welcome_screens.
tessaline_window_pictures(tessaline_instrument_welcome_screens instrument_welcome_screens.cc
                          InstrumentWelcomeScreens.EveryThemeUnderXvfb
                          ${TESSALINE_ROOT}/client/tests/instrument_welcome_screens)

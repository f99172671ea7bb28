# The two instrument inspectors drawn in a real window under a virtual X screen, one picture a
# theme, compared with the pictures kept in client/tests/fixtures/instrument_inspector_screens.
tessaline_window_pictures(tessaline_instrument_inspector_screens instrument_inspector_screens.cc InstrumentInspectorScreens.BothPanelsUnderXvfb
                          ${TESSALINE_ROOT}/client/tests/fixtures/instrument_inspector_screens)

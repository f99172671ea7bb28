# The options bar drawn in a real window under a virtual X screen, one picture a theme, compared
# with the pictures kept in client/tests/fixtures/options_bar_screens.
tessaline_window_pictures(tessaline_options_bar_screens options_bar_screens.cc OptionsBarScreens.StaffRowAndChordBuilderUnderXvfb
                          ${TESSALINE_ROOT}/client/tests/fixtures/options_bar_screens)
# The scene is a library of its own, apart from the window program that shows it.
target_sources(tessaline_options_bar_screens PRIVATE ${TESSALINE_ROOT}/client/tests/options_bar_screens_scene.cc)
# The top strip and one option row of each tool family drawn in a real window under a virtual X
# screen, one picture a theme, compared with the pictures kept in client/tests/fixtures/toolbox_screens.
tessaline_window_pictures(tessaline_toolbox_screens toolbox_screens.cc ToolboxScreens.StripAndRowsUnderXvfb
                          ${TESSALINE_ROOT}/client/tests/fixtures/toolbox_screens)
# The scene is a library of its own, apart from the window program that shows it.
target_sources(tessaline_toolbox_screens PRIVATE ${TESSALINE_ROOT}/client/tests/toolbox_screens_scene.cc)

# The top strip and one option row of each tool family drawn in a real window under a virtual X
# screen, one picture a theme, compared with the pictures kept in client/tests/fixtures/toolbox_screens.
tessaline_window_pictures(tessaline_toolbox_screens toolbox_screens.cc ToolboxScreens.StripAndRowsUnderXvfb
                          ${TESSALINE_ROOT}/client/tests/fixtures/toolbox_screens)
# The scene is a library of its own, apart from the window program that shows it.
target_sources(tessaline_toolbox_screens PRIVATE ${TESSALINE_ROOT}/client/tests/toolbox_screens_scene.cc)

# The passage audition's marks drawn in a real window under a virtual X screen, one picture a
# theme, compared with the pictures kept in client/tests/fixtures/notation_tools_screens.
tessaline_window_pictures(tessaline_notation_tools_screens notation_tools_screens.cc NotationToolsScreens.AuditionMarksUnderXvfb
                          ${TESSALINE_ROOT}/client/tests/fixtures/notation_tools_screens)
# The scene is a library of its own, apart from the window program that shows it.
target_sources(tessaline_notation_tools_screens PRIVATE ${TESSALINE_ROOT}/client/tests/notation_tools_screens_scene.cc)

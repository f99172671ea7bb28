# The start page drawn in a real window under a virtual X screen, one picture a theme, compared with
# the pictures kept in client/tests/start_page_screens.
tessaline_window_pictures(tessaline_start_page_screens start_page_screens.cc StartPageScreens.EachThemeUnderXvfb
                          ${TESSALINE_ROOT}/client/tests/start_page_screens)
# The room-share window's set-up form and live panel, likewise.
tessaline_window_pictures(tessaline_room_share_screens room_share_screens.cc RoomShareScreens.EachThemeUnderXvfb
                          ${TESSALINE_ROOT}/client/tests/room_share_screens)
target_sources(tessaline_room_share_screens PRIVATE ${TESSALINE_ROOT}/client/tests/room_share_screens_scene.cc)

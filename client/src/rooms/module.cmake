# The windows of rooms, lessons and students drawn in a real window under a virtual X screen, one
# picture a window, compared with the pictures kept in client/tests/rooms_screens.
tessaline_window_pictures(tessaline_rooms_screens rooms_screens.cc RoomsScreens.EachWindowUnderXvfb
                          ${TESSALINE_ROOT}/client/tests/rooms_screens)
# The windows it draws, with their states, are in a file of their own.
target_sources(tessaline_rooms_screens PRIVATE ${TESSALINE_ROOT}/client/tests/rooms_screens_windows.cc)

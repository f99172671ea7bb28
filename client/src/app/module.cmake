# The hand-over test starts the program itself.
if(TARGET ${TESSALINE_TESTS})
  add_dependencies(${TESSALINE_TESTS} tessaline)
endif()

# The desktop entry: it registers Tessaline for PDF files and as the handler of tessaline://
# links (a link starts the program with the link as its argument; a running window receives it
# from that second start). After `cmake --install`, `update-desktop-database` and
# `xdg-mime default tessaline.desktop x-scheme-handler/tessaline` make it the default handler.
install(PROGRAMS $<TARGET_FILE:tessaline> DESTINATION bin)
install(FILES ${TESSALINE_ROOT}/client/share/tessaline.desktop DESTINATION share/applications)
install(FILES ${TESSALINE_ROOT}/platform/src/shell/assets/tessaline-icon.png
        DESTINATION share/icons/hicolor/512x512/apps RENAME tessaline.png)

# The window shows the open score's page as MuPDF's mutool draws it, under a virtual X screen.
find_program(TESSALINE_PYTHON3 python3)
if(TESSALINE_PYTHON3)
  add_test(NAME BoardFrame.PageOnScreenMatchesMutool
           COMMAND ${TESSALINE_PYTHON3} ${TESSALINE_ROOT}/client/tests/frame_screen_check.py $<TARGET_FILE:tessaline>
                   ${TESSALINE_ROOT}/score_reader/tests/fixtures/lilypond-tune.pdf)
  set_tests_properties(BoardFrame.PageOnScreenMatchesMutool PROPERTIES TIMEOUT 120 RESOURCE_LOCK xvfb SKIP_RETURN_CODE 77)
  # A page of many staves at 100 %: its staff lines as dark as mutool draws them.
  add_test(NAME BoardFrame.StaffLinesOnScreenMatchMutool
           COMMAND ${TESSALINE_PYTHON3} ${TESSALINE_ROOT}/client/tests/frame_screen_check.py $<TARGET_FILE:tessaline>
                   ${TESSALINE_ROOT}/client/tests/fixtures/pdf/score-20.pdf)
  set_tests_properties(BoardFrame.StaffLinesOnScreenMatchMutool PROPERTIES TIMEOUT 120 RESOURCE_LOCK xvfb SKIP_RETURN_CODE 77)
  # A page in colour, its red, green and blue each as mutool draws them, at 100 % and a step zoomed in.
  add_test(NAME BoardFrame.ColouredPageOnScreenMatchesMutool
           COMMAND ${TESSALINE_PYTHON3} ${TESSALINE_ROOT}/client/tests/frame_screen_check.py $<TARGET_FILE:tessaline>
                   --coloured --zoom)
  set_tests_properties(BoardFrame.ColouredPageOnScreenMatchesMutool PROPERTIES TIMEOUT 120 RESOURCE_LOCK xvfb SKIP_RETURN_CODE 77)
  # A window resized three times goes on drawing its page.
  add_test(NAME BoardFrame.AResizedWindowGoesOnDrawing
           COMMAND ${TESSALINE_PYTHON3} ${TESSALINE_ROOT}/client/tests/frame_resize_check.py $<TARGET_FILE:tessaline>
                   ${TESSALINE_ROOT}/score_reader/tests/fixtures/lilypond-tune.pdf)
  set_tests_properties(BoardFrame.AResizedWindowGoesOnDrawing PROPERTIES TIMEOUT 120 RESOURCE_LOCK xvfb SKIP_RETURN_CODE 77)
  # Control+comma opens the preferences in the real window, and a pedal key learned there is stored.
  add_test(NAME BoardFrame.PreferencesLearnAPedalKeyInTheWindow
           COMMAND ${TESSALINE_PYTHON3} ${TESSALINE_ROOT}/client/tests/frame_preferences_check.py $<TARGET_FILE:tessaline>
                   ${TESSALINE_ROOT}/score_reader/tests/fixtures/lilypond-tune.pdf)
  set_tests_properties(BoardFrame.PreferencesLearnAPedalKeyInTheWindow PROPERTIES TIMEOUT 120 RESOURCE_LOCK xvfb SKIP_RETURN_CODE 77)
  # Each page of the preferences window in two themes, against pictures of our own.
  add_test(NAME BoardFrame.PreferencesPagesMatchTheirPictures
           COMMAND ${TESSALINE_PYTHON3} ${TESSALINE_ROOT}/client/tests/frame_preferences_pictures.py $<TARGET_FILE:tessaline>
                   ${TESSALINE_ROOT}/score_reader/tests/fixtures/lilypond-tune.pdf)
  set_tests_properties(BoardFrame.PreferencesPagesMatchTheirPictures PROPERTIES TIMEOUT 180 RESOURCE_LOCK xvfb SKIP_RETURN_CODE 77)
  # A stroke drawn with the pointer in the real window survives the autosave and a kill.
  add_test(NAME BoardFrame.StrokeDrawnInTheWindowIsKept
           COMMAND ${TESSALINE_PYTHON3} ${TESSALINE_ROOT}/client/tests/frame_stroke_check.py $<TARGET_FILE:tessaline>
                   ${TESSALINE_ROOT}/score_reader/tests/fixtures/lilypond-tune.pdf)
  set_tests_properties(BoardFrame.StrokeDrawnInTheWindowIsKept PROPERTIES TIMEOUT 150 RESOURCE_LOCK xvfb SKIP_RETURN_CODE 77)
  # A stroke dragged from the page out over the board beside it stops at the page's edge, kept too.
  add_test(NAME BoardFrame.StrokeDraggedPastThePagesEdgeStopsAtIt
           COMMAND ${TESSALINE_PYTHON3} ${TESSALINE_ROOT}/client/tests/frame_edge_stroke_check.py $<TARGET_FILE:tessaline>
                   ${TESSALINE_ROOT}/score_reader/tests/fixtures/lilypond-tune.pdf)
  set_tests_properties(BoardFrame.StrokeDraggedPastThePagesEdgeStopsAtIt PROPERTIES TIMEOUT 120 RESOURCE_LOCK xvfb SKIP_RETURN_CODE 77)
endif()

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

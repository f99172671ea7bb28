#!/usr/bin/env python3
"""Runs the include check on a tree with known breaks; passes when it fails with exactly these."""
import subprocess
import sys

check, tree = sys.argv[1], sys.argv[2]
expected = [
    "client/src/theme/climbs.hpp:4: theme (floor 1) includes client/src/app/app.hpp from app (floor 13), "
    "which sits above it",
    "client/src/nowhere/new_module.hpp:1: the client module 'nowhere' has no layer: add it to the layer table, "
    "client/layers.txt",
    "platform/src/crdt/gui.cpp:1: includes the GUI header <imgui.h>; below client only platform/src/shell may",
    "shared/src/x/up.hpp:2: shared includes client/src/app/app.hpp from client, which sits above it",
    # Modules of one floor round a cycle, and a cycle that a climb closes.
    "client modules include each other in a cycle (canvas, rooms, tools): canvas -> tools at "
    "client/src/canvas/board.hpp:2; tools -> rooms at client/src/tools/pen.hpp:2; rooms -> canvas at "
    "client/src/rooms/roster.hpp:2",
    "client modules include each other in a cycle (app, theme): app -> theme at client/src/app/app.hpp:2; "
    "theme -> app at client/src/theme/climbs.hpp:4",
    "client/src/app/library_window_peek.cpp:2: includes client/src/app/app.hpp; this step's files see only "
    "the records they are handed",
    # The start page reaching past its records; its calls file, which gathers them, may.
    "client/src/app/start_step_peek.cpp:2: includes client/src/app/app.hpp; this step's files see only "
    "the records they are handed",
    # A file in another folder's namespace; one of app/ in the namespace of no module (its file in
    # the rooms' namespace composes a module's feature, which app/ may).
    "client/src/tools/misplaced.hpp:3: its main namespace is client::rooms; a file of client/src/tools declares "
    "client::tools",
    "client/src/app/strays.cpp:2: its main namespace is client::elsewhere; a file of client/src/app declares "
    "client::app",
    # A page scroll set past its owner (a comparison is only a read).
    "client/src/app/scrolls_itself.cpp:7: sets the board's scroll to a page itself; ask scroll_to_page "
    "(client/src/board/board_state.hpp)",
    # The board's scroll functions called outside the board, plainly or by namespace (a declaration
    # too); a comment, another namespace's function of the name and a member are none.
    "client/src/app/turns_pages.cpp:4: calls the board's scroll to a page past its command; queue ScrollToPage "
    "(frame::commands::ask_page)",
    "client/src/app/turns_pages.cpp:6: calls the board's scroll to a page past its command; queue ScrollToPage "
    "(frame::commands::ask_page)",
    "client/src/app/turns_pages.cpp:7: calls the board's scroll to a page past its command; queue ScrollToPage "
    "(frame::commands::ask_page)",
    "client/src/app/turns_pages.cpp:8: calls the board's scroll to a page past its command; queue ScrollToPage "
    "(frame::commands::ask_page)",
    "shared/src/x/uses_test_helper.hpp:2: shared includes tests/support/helper.hpp from tests, which sits above it",
    # Module libraries that link other modules than they include, a build file that lists them by
    # hand, and a layer table that links up, lists a module twice or names one without a folder.
    "client/CMakeLists.txt:1: the module libraries are not made from client/layers.txt: call "
    "tessaline_layers(${CMAKE_CURRENT_SOURCE_DIR}/layers.txt var) and pass MODULES ${var}",
    "client/layers.txt:4: theme links app, which is not a module listed before it",
    "client/layers.txt:8: tools links canvas, which it does not include: take canvas off its line",
    "client/layers.txt:9: the module 'rooms' is listed twice",
    "client/layers.txt:10: the module 'ghost' has no folder client/src/ghost",
    "client/src/canvas/board.hpp:2: canvas includes from tools, which its library does not link: add tools to "
    "the line of canvas in client/layers.txt",
    "client/src/rooms/roster.hpp:2: rooms includes from canvas, which its library does not link: add canvas to "
    "the line of rooms in client/layers.txt",
    "client/src/theme/climbs.hpp:4: theme includes from app, which its library does not link: add app to the "
    "line of theme in client/layers.txt",
    # A folder inside ui named by its path is a module apart: ui and it include each other round a
    # cycle, ui does not link it, and each has a namespace of its own that the other's files may not
    # take. A folder inside ui with a module.cmake is a module too, and needs its line; a plain
    # folder inside ui (ui/widgets) is ui's.
    "client modules include each other in a cycle (ui, ui/toolbar): ui -> ui/toolbar at client/src/ui/panel.hpp:1; "
    "ui/toolbar -> ui at client/src/ui/toolbar/bar.hpp:1",
    "client/src/ui/panel.hpp:1: ui includes from ui/toolbar, which its library does not link: add ui/toolbar to "
    "the line of ui in client/layers.txt",
    "client/src/ui/toolbar/misfiled.hpp:2: its main namespace is client::ui; a file of client/src/ui/toolbar "
    "declares client::ui::toolbar",
    "client/src/ui/borrows.hpp:2: its main namespace is client::ui::toolbar; a file of client/src/ui declares "
    "client::ui",
    # A folder named as a keyword takes its namespace with an underscore after the name.
    "client/src/export/loose.hpp:2: its main namespace is client::exporting; a file of client/src/export "
    "declares client::export_",
    "client/src/ui/stray/loose.hpp:1: the client module 'ui/stray' has no layer: add it to the layer table, "
    "client/layers.txt",
]
run = subprocess.run([sys.executable, check, tree], capture_output=True, text=True)
lines = sorted(l for l in run.stdout.splitlines() if not l.startswith("check-includes:"))
if run.returncode != 1 or lines != sorted(expected):
    print(f"exit status {run.returncode}, output:\n{run.stdout}{run.stderr}")
    print("expected:\n" + "\n".join(sorted(expected)))
    sys.exit(1)
print("the check reports every break")

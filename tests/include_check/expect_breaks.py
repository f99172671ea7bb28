#!/usr/bin/env python3
"""Runs the include check on a tree with known breaks; passes when it fails with exactly these."""
import subprocess
import sys

check, tree = sys.argv[1], sys.argv[2]
expected = [
    "client/src/theme/climbs.hpp:4: theme (floor 1) includes client/src/app/app.hpp from app (floor 13), "
    "which sits above it",
    "client/src/nowhere/new_module.hpp:1: the client module 'nowhere' has no floor: add it to the floors table "
    "in scripts/check-includes",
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
    # The account's step reaching past its records; its calls file, which gathers them, may.
    "client/src/app/account_peek.cpp:2: includes client/src/app/app.hpp; this step's files see only "
    "the records they are handed",
    "client/src/app/board_inputs_peek.cpp:2: includes client/src/app/app.hpp; this step's files see only "
    "the records they are handed",
    "client/src/app/modals_step_peek.cpp:2: includes client/src/app/app.hpp; this step's files see only "
    "the records they are handed",
    "client/src/app/modals_recap_peek.cpp:2: includes client/src/app/app.hpp; this step's files see only "
    "the records they are handed",
    "client/src/app/modals_bar_fixer_peek.cpp:2: includes client/src/app/app.hpp; this step's files see only "
    "the records they are handed",
    "client/src/app/overlays_room_peek.cpp:2: includes client/src/app/app.hpp; this step's files see only "
    "the records they are handed",
    "client/src/app/overlays_layers_peek.cpp:2: includes client/src/app/app.hpp; this step's files see only "
    "the records they are handed",
    "client/src/app/board_tools_peek.cpp:2: includes client/src/app/app.hpp; this step's files see only "
    "the records they are handed",
    "client/src/app/rooms_comments_peek.cpp:2: includes client/src/app/app.hpp; this step's files see only "
    "the records they are handed",
    "client/src/app/overlays_cursors_peek.cpp:2: includes client/src/app/app.hpp; this step's files see only "
    "the records they are handed",
    "client/src/app/overlays_page_tools_peek.cpp:2: includes client/src/app/app.hpp; this step's files see only "
    "the records they are handed",
    "client/src/app/overlays_pen_peek.cpp:2: includes client/src/app/app.hpp; this step's files see only "
    "the records they are handed",
    # The start page reaching past its records; its calls file, which gathers them, may.
    "client/src/app/start_step_peek.cpp:2: includes client/src/app/app.hpp; this step's files see only "
    "the records they are handed",
    "client/src/app/settings_window_peek.cpp:2: includes client/src/app/app.hpp; this step's files see only "
    "the records they are handed",
    "client/src/app/room_share_peek.cpp:2: includes client/src/app/app.hpp; this step's files see only "
    "the records they are handed",
    "client/src/app/room_lessons_peek.cpp:2: includes client/src/app/app.hpp; this step's files see only "
    "the records they are handed",
    "shared/src/x/uses_test_helper.hpp:2: shared includes tests/support/helper.hpp from tests, which sits above it",
    # Module libraries that link other modules than they include, or that have no line.
    "client/CMakeLists.txt:4: the module 'canvas' has no line in MODULES: add 'canvas:' with the modules it "
    "includes",
    "client/src/rooms/roster.hpp:2: rooms includes from canvas, which its library does not link: add canvas to "
    "the line of rooms in client/CMakeLists.txt",
    "client/CMakeLists.txt:7: tools links canvas, which it does not include: take canvas off its line",
]
run = subprocess.run([sys.executable, check, tree], capture_output=True, text=True)
lines = sorted(l for l in run.stdout.splitlines() if not l.startswith("check-includes:"))
if run.returncode != 1 or lines != sorted(expected):
    print(f"exit status {run.returncode}, output:\n{run.stdout}{run.stderr}")
    print("expected:\n" + "\n".join(sorted(expected)))
    sys.exit(1)
print("the check reports every break")

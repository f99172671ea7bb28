"""Checks the link command scripts/link-sanitized-program makes from a release build's: the
archives and objects named are replaced, every other relative archive or object comes from the
release tree, system libraries and flags stay as they were, the output goes where it is told, the
sanitizers' runtime is added, and an artefact not on the line is refused. And that an archive's
objects are read from ninja's description of it, without what it is only ordered after.

  expect_link.py LINK_SANITIZED_PROGRAM
"""
import importlib.machinery
import importlib.util
import sys

loader = importlib.machinery.SourceFileLoader("link_sanitized_program", sys.argv[1])
spec = importlib.util.spec_from_loader(loader.name, loader)
script = importlib.util.module_from_spec(spec)
loader.exec_module(script)

# A program's link command as ninja prints it for a CMake build.
LINE = (": && /usr/bin/c++ -O3 -DNDEBUG -Wl,--undefined=gnutls_hash_init -pthread "
        "client/CMakeFiles/tessaline.dir/main.cpp.o -o client/tessaline  client/libtessaline_client_app.a  "
        "client/libtessaline_client_theme.a  /usr/lib/x86_64-linux-gnu/libglfw.so  -lmupdf  "
        "platform/libtessaline_imgui.a  base/libtessaline_base.a  /usr/lib/x86_64-linux-gnu/libqpdf.a && :")

failures = []
words = script.command_words(LINE)
made = script.sanitized_link(words, "/r",
                             {"client/libtessaline_client_theme.a": "/s/sanitized-program/client/libtessaline_client_theme.a",
                              "client/CMakeFiles/tessaline.dir/main.cpp.o": "/s/client/CMakeFiles/tessaline.dir/main.cpp.o"},
                             "/s/client/tessaline", "address,undefined")
# (what, the word expected, where it must come in the command: after which word, or None for anywhere)
cases = [
    ("the compiler first, then the runtime", "-fsanitize=address,undefined", "/usr/bin/c++"),
    ("the main object from the sanitizer tree", "/s/client/CMakeFiles/tessaline.dir/main.cpp.o", "-pthread"),
    ("the output into the sanitizer tree", "/s/client/tessaline", "-o"),
    ("an archive not named from the release tree", "/r/client/libtessaline_client_app.a", "/s/client/tessaline"),
    ("a named archive replaced", "/s/sanitized-program/client/libtessaline_client_theme.a",
     "/r/client/libtessaline_client_app.a"),
    ("a system library as it was", "/usr/lib/x86_64-linux-gnu/libglfw.so",
     "/s/sanitized-program/client/libtessaline_client_theme.a"),
    ("a library by name as it was", "-lmupdf", "/usr/lib/x86_64-linux-gnu/libglfw.so"),
    ("the last archive from the release tree", "/r/base/libtessaline_base.a", "/r/platform/libtessaline_imgui.a"),
    ("a system archive as it was", "/usr/lib/x86_64-linux-gnu/libqpdf.a", "/r/base/libtessaline_base.a"),
    ("a link option as it was", "-Wl,--undefined=gnutls_hash_init", "-DNDEBUG"),
]
for what, word, after in cases:
    if word not in made:
        failures.append(f"{what}: {word} is not in {made}")
    elif after is not None and made[made.index(word) - 1] != after:
        failures.append(f"{what}: {word} follows {made[made.index(word) - 1]}, not {after}")
if len(made) != len(words) + 1:
    failures.append(f"{len(made)} words made from {len(words)}: {made}")
if any(w in ("&&", ":") for w in made):
    failures.append(f"the wrapper is left in: {made}")

try:
    script.sanitized_link(words, "/r", {"client/libtessaline_client_pdf.a": "/s/pdf.a"}, "/s/client/tessaline", "address")
    failures.append("an archive not on the link line was taken")
except SystemExit as e:
    if "client/libtessaline_client_pdf.a" not in str(e):
        failures.append(f"the refusal does not name the archive: {e}")

# What `ninja -t query` says of an archive: its objects, then what it is built after.
QUERY = """client/libtessaline_client_theme.a:
  input: CXX_STATIC_LIBRARY_LINKER__tessaline_client_theme_Debug
    client/CMakeFiles/tessaline_client_theme.dir/Unity/unity_0_cxx.cxx.o
    client/CMakeFiles/tessaline_client_theme.dir/__/embedded_files/src/font_bravura.S.o
    | client/CMakeFiles/tessaline_client_theme.dir/link.txt
    || base/libtessaline_base.a
    || shared/libtessaline_shared.a
  outputs:
    client/tessaline
"""
objects = script.explicit_inputs(QUERY)
if objects != ["client/CMakeFiles/tessaline_client_theme.dir/Unity/unity_0_cxx.cxx.o",
               "client/CMakeFiles/tessaline_client_theme.dir/__/embedded_files/src/font_bravura.S.o"]:
    failures.append(f"the archive's objects read as {objects}")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)

"""Runs scripts/build-cost over the small trees of fixture/ and checks its sums: the last build of
each output counts (a.cpp.o was built twice), a step with two outputs counts once (the generated
fonts), CTest's cost data stops at the list of failed tests, and the trees beside the main one
are found by their names.

  expect_sums.py BUILD_COST FIXTURE
"""
import os
import re
import subprocess
import sys

build_cost, fixture = sys.argv[1], sys.argv[2]
main = os.path.join(fixture, "build")


def run(*args, env=None):
    out = subprocess.run([sys.executable, build_cost, *args], capture_output=True, text=True,
                         env=dict(os.environ, **(env or {})))
    if out.returncode != 0:
        sys.exit(f"build-cost {' '.join(args)} failed:\n{out.stdout}{out.stderr}")
    return out.stdout


failures = []
# (what, arguments, environment, lines the output must hold)
cases = [
    ("both trees named", [main, main + "-tsan", "--top", "2"], None,
     [r"build +4 +2s +2s +2s +1s +2s +9s$",
      r"build-tsan +2 +30s +0s +5s +0s +10s +45s$",
      r"^whole run: 54 s of step time; on 2 cores 27 s \(0 min\); budget 4000 s: within it$",
      r"^ +30\.0s  .*build-tsan: client/b\.cpp\.o$",
      r"^ +10\.0s  .*build-tsan: test Threads\.Join$"]),
    ("the trees beside the main one", [], {"TESSALINE_BUILD_DIR": main},
     [r"^whole run: 54 s of step time"]),
    ("over the budget", [main, "--budget", "5"], None,
     [r"^whole run: 9 s of step time; on 2 cores 4 s \(0 min\); budget 5 s: 4 s over$"]),
]
for what, args, env, expected in cases:
    out = run(*args, env=env)
    for rx in expected:
        if not any(re.search(rx, line) for line in out.splitlines()):
            failures.append(f"{what}: no line matches {rx!r} in:\n{out}")
if failures:
    sys.exit("\n".join(failures))
print(f"{len(cases)} cases")

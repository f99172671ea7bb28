#!/usr/bin/env python3
"""Runs scripts/run three times in a throwaway checkout whose dependency check, CMake project and
program only count their runs: the first start checks the dependencies and configures, the second
does neither, and a changed package list checks the dependencies again (without configuring).

Usage: expect_skips.py PATH_TO_SCRIPTS_RUN"""
import os
import shutil
import subprocess
import sys
import tempfile

PROJECT = """cmake_minimum_required(VERSION 3.20)
project(stub NONE)
file(APPEND ${CMAKE_BINARY_DIR}/configured "x\\n")
add_custom_target(tessaline ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/client
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/program ${CMAKE_BINARY_DIR}/client/tessaline)
"""


def main():
    run = sys.argv[1]
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "scripts", "deps"))
        shutil.copy(run, os.path.join(root, "scripts", "run"))
        checks = os.path.join(root, "checks")
        with open(os.path.join(root, "scripts", "install-deps"), "w") as f:
            f.write("#!/bin/sh\necho x >> %s\n" % checks)
        os.chmod(os.path.join(root, "scripts", "install-deps"), 0o755)
        with open(os.path.join(root, "scripts", "deps", "gui.txt"), "w") as f:
            f.write("libglfw3-dev\n")
        with open(os.path.join(root, "CMakeLists.txt"), "w") as f:
            f.write(PROJECT)
        started = os.path.join(root, "started")
        with open(os.path.join(root, "program"), "w") as f:
            f.write("#!/bin/sh\necho \"$@\" >> %s\n" % started)
        os.chmod(os.path.join(root, "program"), 0o755)
        env = dict(os.environ, DISPLAY=":0", TESSALINE_JOBS="1")
        env.pop("TESSALINE_BUILD_DIR", None)

        def count(path):
            try:
                with open(path) as f:
                    return len(f.read().split())
            except FileNotFoundError:
                return 0

        def start(arg):
            subprocess.run(["bash", os.path.join(root, "scripts", "run"), arg], env=env, check=True,
                           stdout=subprocess.DEVNULL)
            return count(checks), count(os.path.join(root, "build", "configured")), count(started)

        failures = []
        for arg, want, what in [("a.pdf", (1, 1, 1), "the first start checks and configures"),
                                ("b.pdf", (1, 1, 2), "a second start does neither"),
                                (None, (2, 1, 3), "a changed package list is checked again")]:
            if arg is None:
                with open(os.path.join(root, "scripts", "deps", "gui.txt"), "a") as f:
                    f.write("libportaudio2\n")
                arg = "c.pdf"
            got = start(arg)
            print("[%s] %s: checks, configures, starts = %s" % ("ok" if got == want else "FAIL", what, got))
            if got != want:
                failures.append(what)
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

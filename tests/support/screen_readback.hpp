#pragma once
// What the programs that draw into a real window under a virtual X screen and read the frame back
// share: the framebuffer read back by a paint callback at its place in the frame, and the program
// started again under xvfb-run when it runs without a display. Needs the window shell; without the
// test framework.
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/src/shell/gl.hpp"
#include "platform/src/shell/paint_callback.hpp"
#include "tests/support/tool_process.hpp"

namespace test_support {

// A check of such a program: printed "[ ok ]" or "[FAIL]" with what it checks, the failures
// counted for the program's exit.
inline int& screen_failures() {
  static int failures = 0;
  return failures;
}
inline void check(bool ok, const std::string& what) {
  std::printf("%s %s\n", ok ? "[ ok ]" : "[FAIL]", what.c_str());
  if (!ok) ++screen_failures();
}

struct Readback {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;  // bottom row first
  bool done = false;
  const unsigned char* at(int x, int y) const { return &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4]; }
};

// Reads the whole framebuffer as it stands when the renderer reaches this callback.
struct ReadFrame : platform::shell::PaintCallback {
  Readback* out;
  explicit ReadFrame(Readback* r) : out(r) {}
  void paint(platform::shell::GpuResources&, const platform::shell::PaintInfo& info) override {
    out->width = static_cast<int>(info.framebuffer_pixels.x);
    out->height = static_cast<int>(info.framebuffer_pixels.y);
    out->rgba.assign(static_cast<size_t>(out->width) * out->height * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, out->width, out->height, GL_RGBA, GL_UNSIGNED_BYTE, out->rgba.data());
    out->done = true;
  }
};

// Runs `self --inside dir` under a virtual screen of its own, which writes `dir`/started first;
// a screen that did not start is tried again, three times in all. The inner run's output is
// passed on; returns 0 when it passed.
inline int run_under_xvfb(const char* self, const std::filesystem::path& dir) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::filesystem::path marker = dir / "started";
    std::filesystem::remove(marker);
    const std::string first = std::to_string(100 + (::getpid() * 7 + attempt * 131) % 800);
    const auto inner =
        run_tool({"xvfb-run", "-a", "-n", first, "-s", "-screen 0 1280x800x24 -noreset", self, "--inside", dir.string()});
    std::fwrite(inner.out.data(), 1, inner.out.size(), stdout);
    std::fwrite(inner.err.data(), 1, inner.err.size(), stderr);
    if (std::filesystem::exists(marker)) return inner.status == 0 ? 0 : 1;
    std::printf("the virtual screen did not start (xvfb-run exit %d); trying again\n", inner.status);
  }
  return 1;
}

// The main of such a program: with `--inside DIR` (under the screen) it marks the screen started
// and runs `inside` in DIR; otherwise it makes a folder of its own named after `name`, starts
// itself again under a virtual screen, and removes the folder when the run passed (what a failed
// run wrote there stays to be looked at).
template <class Inside>
int screen_main(int argc, char** argv, const std::string& name, Inside&& inside) {
  if (argc > 2 && std::string(argv[1]) == "--inside") {
    const std::filesystem::path dir = argv[2];
    std::fclose(std::fopen((dir / "started").c_str(), "w"));
    return inside(dir);
  }
  if (!find_tool("xvfb-run")) {
    std::printf("xvfb-run is not installed (run scripts/install-deps).\n");
    return 1;
  }
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const int rc = run_under_xvfb(argv[0], dir);
  std::error_code ec;
  if (rc == 0) std::filesystem::remove_all(dir, ec);
  return rc;
}

}  // namespace test_support

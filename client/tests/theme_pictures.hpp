#pragma once
// What the window picture tests share: a real window under a virtual X screen draws one picture
// in each of the five themes, read back from the framebuffer and compared with the pictures kept
// in a folder (made by the same program when its write variable is set). A picture matches when
// at most 0.01 % of its pixels differ by more than 24 in a channel. The image reader and writer
// come from the system's image library; the harness is in theme_pictures.cc.
#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/style.hpp"
#include "imgui.h"
#include "platform/src/shell/paint_callback.hpp"
#include "platform/src/shell/shell.hpp"

namespace theme_pictures {

namespace shell = platform::shell;

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // top row first
  bool done = false;
};

// Reads the framebuffer into a picture once the frame is painted.
struct Read : shell::PaintCallback {
  Picture* out;
  explicit Read(Picture* p) : out(p) {}
  void paint(shell::GpuResources&, const shell::PaintInfo& info) override;
};

// A program's window that draws one picture in each theme: the theme installed on its first
// frame, `draw` called every frame, and after `frames_per_theme` frames the picture read back and
// the next theme taken; the window closes after the last one.
struct ThemesApp : shell::App {
  std::vector<Picture>* pictures;
  int frames_per_theme;
  std::size_t theme = 0;
  int frame_in_theme = 0;
  explicit ThemesApp(std::vector<Picture>* p, int frames = 8) : pictures(p), frames_per_theme(frames) {}
  virtual void draw(client::theme::AppTheme theme) = 0;
  void update(shell::Frame& frame) override;
  std::array<float, 4> clear_color() const override { return {0.5f, 0.5f, 0.5f, 1.0f}; }
};

// One program's pictures: its name (for temporary files), the variable that makes it write its
// references, and the size of its window.
struct Program {
  std::string name;       // "chrome_screens"
  std::string write_env;  // "CHROME_SCREENS_WRITE"
  int width = 960, height = 600;
};

// Compares each picture with the reference of the same name in `dir` (or writes the references),
// `names[i]` naming `pictures[i]` without its ".png"; gives the number of failures.
int compare_or_write_named(const Program& prog, const std::vector<Picture>& pictures,
                           const std::vector<std::string>& names, const std::filesystem::path& dir);

// The same with the pictures named after the themes, one a theme in their order.
int compare_or_write(const Program& prog, const std::vector<Picture>& pictures, const std::filesystem::path& dir);

// Runs the window with the program's app (made by `make` over the picture list, after the fonts
// are built) and compares what it drew; 0 when every picture matches.
int run_inside(const Program& prog, const std::filesystem::path& refs,
               const std::function<std::unique_ptr<shell::App>(std::vector<Picture>*)>& make);

// The program's main: under a virtual X screen of its own (started again through xvfb-run, up to
// three times when the screen does not come up), then `inside` with the references' folder.
int xvfb_main(int argc, char** argv, const Program& prog, const std::filesystem::path& default_refs,
              const std::function<int(const std::filesystem::path&)>& inside);

// The main of a program whose window is `App` (made over the picture list), with its references
// kept in `default_refs` unless a folder is given.
template <class App>
int screens_main(int argc, char** argv, const Program& prog, const std::filesystem::path& default_refs) {
  return xvfb_main(argc, argv, prog, default_refs, [&](const std::filesystem::path& refs) {
    return run_inside(prog, refs, [](std::vector<Picture>* p) { return std::make_unique<App>(p); });
  });
}

}  // namespace theme_pictures

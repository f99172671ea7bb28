// The window picture tests' shared harness (see theme_pictures.hpp), for all the programs that
// link it.
#include "client/tests/theme_pictures.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include <stb_image.h>
#include <stb_image_write.h>

#include "client/src/theme/style.hpp"
#include "client/src/theme/fonts.hpp"
#include "imgui.h"
#include "platform/src/shell/gl.hpp"
#include "tests/support/tool_process.hpp"

namespace {
// A picture program draws once a test run: it builds its glyph atlas as the program's first start
// does, and leaves no atlas file (neither in the build tree nor in the user's cache folder).
const bool g_pictures_keep_no_atlas_file = (client::theme::use_atlas_cache(std::string()), true);
}  // namespace

namespace theme_pictures {

void Read::paint(shell::GpuResources&, const shell::PaintInfo& info) {
  const int w = static_cast<int>(info.framebuffer_pixels.x), h = static_cast<int>(info.framebuffer_pixels.y);
  std::vector<unsigned char> raw(static_cast<size_t>(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  out->width = w;
  out->height = h;
  out->rgba.resize(raw.size());
  for (int y = 0; y < h; ++y)
    std::copy_n(&raw[static_cast<size_t>(h - 1 - y) * w * 4], static_cast<size_t>(w) * 4,
                &out->rgba[static_cast<size_t>(y) * w * 4]);
  out->done = true;
}

void ThemesApp::update(shell::Frame& frame) {
  const client::theme::AppTheme th = client::theme::kAllThemes[theme];
  if (frame_in_theme == 0) client::theme::apply_style(ImGui::GetCurrentContext(), th);
  draw(th);
  if (++frame_in_theme >= frames_per_theme) {
    pictures->emplace_back();
    shell::add_paint_callback(ImGui::GetForegroundDrawList(), {0, 0, 0, 0},
                              std::make_shared<Read>(&pictures->back()));
    frame_in_theme = 0;
    if (++theme == client::theme::kThemeCount) {
      frame.close_window();
      return;
    }
  }
  frame.request_repaint();
}

// Compares each picture with the reference of the same name in `dir` (or writes the references),
// `names[i]` naming `pictures[i]` without its ".png"; gives the number of failures.
int compare_or_write_named(const Program& prog, const std::vector<Picture>& pictures,
                           const std::vector<std::string>& names, const std::filesystem::path& dir) {
  const bool write = std::getenv(prog.write_env.c_str()) != nullptr;
  int failures = 0;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const Picture& p = pictures[i];
    const std::string name = (i < names.size() ? names[i] : "picture-" + std::to_string(i)) + ".png";
    const auto path = dir / name;
    if (!p.done || p.width != prog.width || p.height != prog.height) {
      std::printf("[FAIL] %s: the picture was not read back at %dx%d\n", name.c_str(), prog.width, prog.height);
      ++failures;
      continue;
    }
    if (write) {
      stbi_write_png(path.c_str(), p.width, p.height, 4, p.rgba.data(), p.width * 4);
      std::printf("[made] %s\n", path.c_str());
      continue;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* ref = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!ref || w != p.width || h != p.height) {
      std::printf("[FAIL] %s: no reference picture of that size at %s\n", name.c_str(), path.c_str());
      ++failures;
      if (ref) stbi_image_free(ref);
      continue;
    }
    std::size_t differ = 0;
    for (std::size_t k = 0; k < p.rgba.size(); k += 4)
      for (int c = 0; c < 3; ++c)
        if (std::abs(int(p.rgba[k + c]) - int(ref[k + c])) > 24) {
          ++differ;
          break;
        }
    stbi_image_free(ref);
    const double share = double(differ) / double(p.width * p.height);
    const bool ok = share <= 0.0001;
    std::printf("%s %s: %zu pixels differ (%.3f %%)\n", ok ? "[ ok ]" : "[FAIL]", name.c_str(), differ, share * 100);
    if (!ok) {
      const auto got = std::filesystem::temp_directory_path() / (prog.name + "_" + name);
      stbi_write_png(got.c_str(), p.width, p.height, 4, p.rgba.data(), p.width * 4);
      std::printf("       this run's picture: %s\n", got.c_str());
      ++failures;
    }
  }
  return failures;
}

// The same with the pictures named after the themes, one a theme in their order.
int compare_or_write(const Program& prog, const std::vector<Picture>& pictures, const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < pictures.size() && i < client::theme::kThemeCount; ++i)
    names.emplace_back(app_theme_name(client::theme::kAllThemes[i]));
  return compare_or_write_named(prog, pictures, names, dir);
}

// Runs the window with the program's app (made by `make` over the picture list, after the fonts
// are built) and compares what it drew; 0 when every picture matches.
int run_inside(const Program& prog, const std::filesystem::path& refs,
               const std::function<std::unique_ptr<shell::App>(std::vector<Picture>*)>& make) {
  // Captions showing a local time are drawn in UTC.
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  std::vector<Picture> pictures;
  pictures.reserve(client::theme::kThemeCount);
  shell::NativeOptions options;
  options.window.inner_size = shell::Vec2{static_cast<float>(prog.width), static_cast<float>(prog.height)};
  const auto state = std::filesystem::temp_directory_path() / (prog.name + "_state_" + std::to_string(::getpid()));
  options.state_dir = state;
  options.persist_window = false;
  options.vsync = false;
  auto result = shell::run("Tessaline", std::move(options), [&](shell::CreationContext& cc) {
    // The fonts are built here, before the window uploads the glyph atlas.
    client::theme::apply_style(cc.imgui, client::theme::AppTheme::SonataGold);
    return make(&pictures);
  });
  std::filesystem::remove_all(state);
  if (!result) {
    std::printf("[FAIL] the window ran: %s\n", result.error().c_str());
    return 1;
  }
  if (pictures.size() != client::theme::kThemeCount) {
    std::printf("[FAIL] %zu pictures for %zu themes\n", pictures.size(), client::theme::kThemeCount);
    return 1;
  }
  return compare_or_write(prog, pictures, refs) == 0 ? 0 : 1;
}

// The program's main: under a virtual X screen of its own (started again through xvfb-run, up to
// three times when the screen does not come up), then `inside` with the references' folder.
int xvfb_main(int argc, char** argv, const Program& prog, const std::filesystem::path& default_refs,
              const std::function<int(const std::filesystem::path&)>& inside) {
  if (argc > 3 && std::string(argv[1]) == "--inside") {
    std::ofstream(argv[3]) << "started\n";
    return inside(argv[2]);
  }
  const std::filesystem::path refs = argc > 1 ? argv[1] : default_refs;
  if (!test_support::find_tool("xvfb-run")) {
    std::printf("xvfb-run is not installed (run scripts/install-deps).\n");
    return 1;
  }
  return test_support::run_again_under_xvfb(argv[0], {refs.string()}, prog.name, 7);
}

}  // namespace theme_pictures

// The start page, signed in with recent rooms, invitations and people, drawn in a real window under
// a virtual X screen in each of the five themes, read back from the framebuffer and compared with
// the pictures kept in start_page_screens/ beside this file (made by this program with
// START_PAGE_SCREENS_WRITE=1). A picture matches when
// at most 0.01 % of its pixels differ by more than 24 in a channel.
//
// Run without a display it starts itself again under xvfb-run; without xvfb-run it fails.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "client/src/start_page/start_page.hpp"
#include "client/src/theme/style.hpp"
#include "imgui.h"
#include "platform/src/shell/gl.hpp"
#include "platform/src/shell/paint_callback.hpp"
#include "platform/src/shell/shell.hpp"
#include "tests/support/run_tool.hpp"

namespace shell = platform::shell;
namespace sp = client::start_page;
using client::theme::AppTheme;

namespace {

constexpr int kWidth = 960, kHeight = 600;

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // top row first
  bool done = false;
};

struct Read : shell::PaintCallback {
  Picture* out;
  explicit Read(Picture* p) : out(p) {}
  void paint(shell::GpuResources&, const shell::PaintInfo& info) override {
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
};

struct ScreensApp : shell::App {
  std::vector<Picture>* pictures;
  std::size_t theme = 0;
  int frame_in_theme = 0;
  std::vector<client::api::PendingInvitation> invitations{{4, "TRIO22", std::string("Trio"), "leo"}};
  std::vector<client::history::HistoryItem> items = [] {
    std::vector<client::history::HistoryItem> v;
    const char* codes[] = {"KHDZRN5FXA", "QUARTET01", "DUO77"};
    for (int i = 0; i < 3; ++i) {
      client::history::HistoryItem it;
      it.id = codes[i];
      it.item_type = client::history::ItemType::RemoteRoom;
      it.last_accessed = 1'000'000 - static_cast<std::uint64_t>(i) * 4000;
      it.hosted = i != 1;
      it.owner_name = "Ms Ruiz";
      v.push_back(std::move(it));
    }
    client::history::HistoryItem file;
    file.id = "/scores/bach-preludio.pdf";
    file.last_accessed = 990'000;
    v.push_back(std::move(file));
    return v;
  }();
  std::vector<sp::RecentPerson> people{{"kim", {"KHDZRN5FXA"}}, {"lou", {}}};
  sp::Presence presence{{"DUO77", {"kim"}}};
  std::string join;
  client::api::Identity me = [] {
    client::api::Identity i;
    i.email = "anna@example.com";
    i.username = "anna";
    return i;
  }();
  std::vector<std::int64_t> answering;
  explicit ScreensApp(std::vector<Picture>* p) : pictures(p) {}

  void update(shell::Frame& frame) override {
    const AppTheme th = client::theme::kAllThemes[theme];
    if (frame_in_theme == 0) client::theme::apply_style(ImGui::GetCurrentContext(), th);
    ImGui::GetIO().MousePos = ImVec2(-1000, -1000);
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({static_cast<float>(kWidth), static_cast<float>(kHeight)});
    ImGui::Begin("start", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    sp::StartView v;
    v.invitations = &invitations;
    v.history_items = &items;
    v.recent_people = &people;
    v.presence = &presence;
    v.join_text = &join;
    v.identity = &me;
    v.answering = &answering;
    v.now = 1'000'100;
    sp::render_start_page(v);
    ImGui::End();
    if (++frame_in_theme >= 8) {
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
  std::array<float, 4> clear_color() const override { return {0.5f, 0.5f, 0.5f, 1.0f}; }
};

int compare_or_write(const std::vector<Picture>& pictures, const std::filesystem::path& dir) {
  const bool write = std::getenv("START_PAGE_SCREENS_WRITE") != nullptr;
  int failures = 0;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const Picture& p = pictures[i];
    const std::string name = std::string(app_theme_name(client::theme::kAllThemes[i])) + ".png";
    const auto path = dir / name;
    if (!p.done || p.width != kWidth || p.height != kHeight) {
      std::printf("[FAIL] %s: the picture was not read back at %dx%d\n", name.c_str(), kWidth, kHeight);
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
      const auto got = std::filesystem::temp_directory_path() / ("start_page_screens_" + name);
      stbi_write_png(got.c_str(), p.width, p.height, 4, p.rgba.data(), p.width * 4);
      std::printf("       this run's picture: %s\n", got.c_str());
      ++failures;
    }
  }
  return failures;
}

int run_inside(const std::filesystem::path& refs) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  std::vector<Picture> pictures;
  pictures.reserve(client::theme::kThemeCount);
  shell::NativeOptions options;
  options.window.inner_size = shell::Vec2{static_cast<float>(kWidth), static_cast<float>(kHeight)};
  options.state_dir =
      std::filesystem::temp_directory_path() / ("start_page_screens_state_" + std::to_string(::getpid()));
  options.persist_window = false;
  options.vsync = false;
  auto result = shell::run("Tessaline", std::move(options), [&](shell::CreationContext& cc) {
    // The fonts are built here, before the window uploads the glyph atlas.
    client::theme::apply_style(cc.imgui, AppTheme::SonataGold);
    return std::make_unique<ScreensApp>(&pictures);
  });
  std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                              ("start_page_screens_state_" + std::to_string(::getpid())));
  if (!result) {
    std::printf("[FAIL] the window ran: %s\n", result.error().c_str());
    return 1;
  }
  if (pictures.size() != client::theme::kThemeCount) {
    std::printf("[FAIL] %zu pictures for %zu themes\n", pictures.size(), client::theme::kThemeCount);
    return 1;
  }
  return compare_or_write(pictures, refs) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 3 && std::string(argv[1]) == "--inside") {
    std::ofstream(argv[3]) << "started\n";
    return run_inside(argv[2]);
  }
  const std::filesystem::path refs = argc > 1 ? argv[1] : "client/tests/start_page_screens";
  if (!test_support::find_tool("xvfb-run")) {
    std::printf("xvfb-run is not installed (run scripts/install-deps).\n");
    return 1;
  }
  const auto marker =
      std::filesystem::temp_directory_path() / ("start-page-screens-started-" + std::to_string(::getpid()));
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::filesystem::remove(marker);
    const std::string first = std::to_string(100 + (::getpid() * 7 + attempt * 131) % 800);
    const auto inner = test_support::run_tool({"xvfb-run", "-a", "-n", first, "-s", "-screen 0 1280x800x24 -noreset",
                                               argv[0], "--inside", refs.string(), marker.string()});
    std::fwrite(inner.out.data(), 1, inner.out.size(), stdout);
    std::fwrite(inner.err.data(), 1, inner.err.size(), stderr);
    const bool started = std::filesystem::exists(marker);
    std::filesystem::remove(marker);
    if (started) return inner.status >= 0 && inner.status < 128 ? inner.status : 1;
  }
  return 1;
}

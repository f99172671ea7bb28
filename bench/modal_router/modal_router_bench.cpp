// CPU time of one frame of the modal router's windows with no renderer: the search bar with five
// matches, the playback window and the update window over its shield. The reference draws plain toolkit windows at the same places
// with the same texts, in the same process and state; the two alternate frame by frame. Prints
// the medians with their spread and the ratio of each pair.
#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/measure.hpp"
#include "client/src/modal_router/audio_windows.hpp"
#include "client/src/modal_router/search_bar.hpp"
#include "client/src/modal_router/update_about.hpp"
#include "bench/support/headless_gui.hpp"
#include "imgui.h"

namespace {

using namespace client::modal_router;

using bench::thread_cpu_ms;

struct Headless : bench::HeadlessGui {
  Headless() : HeadlessGui(client::theme::AppTheme::SonataGold, {1280, 800}, {640, 400}) {}
};

struct RouterFrame {
  SearchBar search;
  PdfBytes pdf = std::make_shared<const std::vector<uint8_t>>();
  std::unique_ptr<SelfUpdate> self_update = unavailable_self_update();
  RouterFrame() {
    search.search_open = true;
    search.search_query = "note";
    for (uint32_t i = 0; i < 5; ++i) search.search_results.push_back({i, {client::geometry::NormRect{0, 0, 0.1f, 0.1f}}});
  }
  void run() {
    bool close = false;
    render_update_window(update::Checking{}, std::nullopt, *self_update, {}, close);
    render_playback_window({"Ana", 24000, 96000, 48000, false, false});
    render_search_window(
        search, false, pdf,
        [](std::span<const uint8_t>, std::string_view, const std::function<bool()>&) -> SearchOutcome {
          return std::vector<client::pdf_search::SearchMatch>{};
        },
        [](std::function<void()>) {});
  }
};

void plain_window(const char* name, ImVec2 at, ImVec2 pivot, const std::vector<std::string>& lines) {
  ImGui::SetNextWindowPos(at, ImGuiCond_Always, pivot);
  ImGui::Begin(name, nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoMove);
  for (const std::string& l : lines) ImGui::TextUnformatted(l.c_str());
  ImGui::End();
}

void reference_frame() {
  plain_window("ref_shield", ImVec2(0, 0), ImVec2(0, 0), {});
  plain_window("ref_update", ImVec2(640, 400), ImVec2(0.5f, 0.5f),
               {"Checking for Updates", "Checking version compatibility with room server..."});
  plain_window("ref_playback", ImVec2(640, 750), ImVec2(0.5f, 1), {"Playing audio by Ana", "0:00 / 0:02"});
  plain_window("ref_search", ImVec2(640, 10), ImVec2(0.5f, 0), {"Search PDF", "note", "1 of 5"});
}

}  // namespace

int main() {
  Headless h;
  RouterFrame router;
  for (int i = 0; i < 60; ++i) {  // settle sizes, animations and caches on both sides
    h.frame([&] { router.run(); });
    h.frame(reference_frame);
  }
  bench::Paired p;
  for (int run = 0; run < 400; ++run) {
    double ours = 0, ref = 0;
    for (int side = 0; side < 2; ++side) {
      const bool router_now = (side == 0) == (run % 2 == 0);
      const double t0 = thread_cpu_ms();
      if (router_now)
        h.frame([&] { router.run(); });
      else
        h.frame(reference_frame);
      (router_now ? ours : ref) = thread_cpu_ms() - t0;
    }
    p.add(ours, ref);
  }
  std::printf("modal router windows, CPU ms a frame: %s\n", bench::show(bench::spread(p.ours), 3).c_str());
  std::printf("plain-window reference frame, CPU ms: %s\n", bench::show(bench::spread(p.ref), 3).c_str());
  std::printf("ratio router / reference: %s (400 alternating runs, median [min-max])\n",
              bench::show(p.ratio(), 2).c_str());
  return 0;
}

// CPU time of one frame of the top strip (menus, title, the right-hand keys with the eye, the
// ear, the zoom field, the playback keys and the presenter badge) plus the piano stamp row, with
// no renderer. The reference draws the same number of the toolkit's plain buttons in the same
// windows, in the same process and state; the two alternate frame by frame.
// Then a size drag of the piano stamp row over 60 frames, each frame drawing the row, applying
// the new size and saving the settings, against the same 60 frames whose apply skips the save;
// and, once, the same drag waiting for each save to reach the disk in the frame, which is what
// the settings' worker thread keeps out of it.
// The save is no longer handed whole to a writer thread: each change writes the file in its own
// frame (a temporary file and a rename) and only the flush to disk waits on the worker, so the
// drag times that write, and the drag kept for the record waits for the flush as well.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/support/measure.hpp"
#include "client/src/history/history.hpp"
#include "client/src/ui/toolbar/masking_tape_options.hpp"
#include "client/src/ui/toolbar/piano_stamp_options.hpp"
#include "client/src/ui/toolbar/toolbox_gui.hpp"
#include "client/src/theme/style.hpp"
#include "bench/support/headless_gui.hpp"
#include "imgui.h"

namespace {

using client::theme::AppTheme;
namespace tb = client::ui::toolbar;

using bench::thread_cpu_ms;

struct Headless : bench::HeadlessGui {
  Headless() : HeadlessGui(AppTheme::SonataGold, {1280, 800}, {1200, 12}) {}  // over the keys
};

struct StripFrame {
  tb::StripState state = [] {
    tb::StripState s;
    s.pdf_path = "/scores/Bach - Cello Suite No. 1 in G major, BWV 1007 (Prelude).pdf";
    s.loaded_pdf_path = s.pdf_path;
    s.reading_playable = 1;
    s.hands_free_enabled = s.acoustic_enabled = true;
    s.page_count = 4;
    s.presenter_active = true;
    s.own_zoom_span = 1.0f;
    s.presenter_zoom_span = 1.2f;
    return s;
  }();
  tb::ListenerHub hub;
  tb::PianoStampArmed stamp;
  void run(ImGuiContext* gui) {
    client::ui::chrome::begin_frame(gui);
    tb::StripInput in;
    in.state = &state;
    in.hub = hub.snapshot();
    in.menus.menu.mode = client::ui::chrome::AppMode::LocalDocument;
    in.menus.menu.document_open = true;
    tb::show_toolbox_content(gui, in, {{10, 3}, {1270, 23}}, AppTheme::SonataGold);
    ImGui::SetCursorScreenPos({10, 34});
    client::ui::toolbar::Row row;
    tb::show_piano_stamp_row(row, false, stamp.editorial, stamp.style.color, stamp.style);
  }
};

// As many plain buttons as the strip and the row place, on the same two lines.
void reference_frame() {
  ImGui::SetCursorScreenPos({10, 3});
  for (int i = 0; i < 18; ++i) {
    ImGui::PushID(i);
    ImGui::Button("K", ImVec2(24, 20));
    ImGui::SameLine();
    ImGui::PopID();
  }
  ImGui::NewLine();
  ImGui::SetCursorScreenPos({10, 34});
  for (int i = 0; i < 10; ++i) {
    ImGui::PushID(100 + i);
    ImGui::Button("S", ImVec2(18, 18));
    ImGui::SameLine();
    ImGui::PopID();
  }
  ImGui::TextUnformatted("Bach - Cello Suite No. 1");
}

}  // namespace

int main() {
  Headless h;
  StripFrame strip;
  for (int i = 0; i < 60; ++i) {
    h.frame([&] { strip.run(h.ctx); });
    h.frame(reference_frame);
  }
  // What the strip placed, so that a strip drawing nothing cannot pass for a fast one.
  const auto* placed = client::theme::temp_peek<client::ui::chrome::ChromeRects>(h.ctx, client::ui::chrome::kChromeRectsId);
  std::printf("strip items placed a frame: %zu\n", placed ? placed->size() : 0);
  bench::Paired p;
  for (int run = 0; run < 400; ++run) {
    double ours = 0, ref = 0;
    for (int side = 0; side < 2; ++side) {
      const bool strip_now = (side == 0) == (run % 2 == 0);
      const double t0 = thread_cpu_ms();
      if (strip_now)
        h.frame([&] { strip.run(h.ctx); });
      else
        h.frame(reference_frame);
      (strip_now ? ours : ref) = thread_cpu_ms() - t0;
    }
    p.add(ours, ref);
  }
  std::printf("strip + piano stamp row frame, CPU ms: %s\n", bench::show(bench::spread(p.ours), 3).c_str());
  std::printf("plain-button reference frame, CPU ms: %s\n", bench::show(bench::spread(p.ref), 3).c_str());
  std::printf("ratio strip / reference: %s (400 alternating runs, median [min-max])\n",
              bench::show(p.ratio(), 2).c_str());

  // The drag: 60 frames, each with a new size; with the save (ours) or without (reference).
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tessaline_bench_toolbox_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  client::history::HistoryManager history = client::history::HistoryManager::at(dir / "history.json");
  history.save();
  std::vector<double> drag_frames, plain_frames, sync_frames;
  bench::Paired drags;
  // The save reaching the disk in the frame, for the record: 60 frames once.
  for (int i = 0; i < 60; ++i) {
    const auto t0 = bench::Clock::now();
    h.frame([&] { strip.run(h.ctx); });
    strip.stamp.style.size = 10.0f + float(i);
    history.config.last_zorv_size = history.config.last_lh_size = history.config.last_string_size =
        strip.stamp.style.size;
    (void)history.try_save();
    (void)history.flush_saves();
    sync_frames.push_back(bench::ms_since(t0));
  }
  for (int run = 0; run < 20; ++run) {
    double ours = 0, ref = 0;
    for (int side = 0; side < 2; ++side) {
      const bool save = (side == 0) == (run % 2 == 0);
      double total = 0;
      for (int i = 0; i < 60; ++i) {
        const float size = 10.0f + float(i) * 1.5f;
        const auto t0 = bench::Clock::now();
        h.frame([&] { strip.run(h.ctx); });
        tb::StampValues picked{strip.stamp.style.color, size};
        if (save) {
          tb::apply_stamp_change(strip.stamp.style, picked, history, client::tools::ToolType::ZorvStamp, std::nullopt, {});
        } else {
          strip.stamp.style = picked;
        }
        const double ms = bench::ms_since(t0);
        (save ? drag_frames : plain_frames).push_back(ms);
        total += ms;
      }
      if (save) (void)history.flush_saves();  // the drag ends with the last size in the file, outside the frames
      (save ? ours : ref) = total;
    }
    drags.add(ours, ref);
  }
  const auto reread = client::history::HistoryManager::at(dir / "history.json");
  std::printf("saved and flushed in the frame, wall ms a frame: %s\n", bench::show(bench::spread(sync_frames), 3).c_str());
  std::printf("last size in the file %.1f (expected %.1f)\n", reread.config.last_lh_size, 10.0f + 59 * 1.5f);
  fs::remove_all(dir);
  std::printf("drag frame saving, flushed off the frame, wall ms: %s\n", bench::show(bench::spread(drag_frames), 3).c_str());
  std::printf("drag frame without the save, wall ms: %s\n", bench::show(bench::spread(plain_frames), 3).c_str());
  std::printf("60-frame drag saving, flushed off the frame / without saving: %s (20 alternating runs, median [min-max])\n",
              bench::show(drags.ratio(), 2).c_str());
  return 0;
}

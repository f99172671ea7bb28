// CPU time of one frame of the part-map editor with no renderer, on a page of twelve staves:
// three systems of four instrument bands, each with a header and two markings, a band selected so
// that the whole side panel is drawn, the pointer resting over the page. The reference draws a
// plain toolkit window with the same rectangles, lines and texts in the same process and state;
// the two alternate frame by frame. Prints the medians with their spread and the ratio of each
// pair.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/headless_gui.hpp"
#include "bench/support/measure.hpp"
#include "client/src/modal_router/score_map_editor.hpp"
#include "imgui.h"

namespace {

namespace sm = shared::score_map;
namespace ui = client::modal_router::score_map_ui;
using bench::thread_cpu_ms;

sm::ScoreMap twelve_staves() {
  sm::ScoreMap m;
  m.page_count = 1;
  m.instruments = {{0, "Flute", "Fl.", 1}, {1, "Oboe", "Ob.", 1}, {2, "Clarinet", "Cl.", 1}, {3, "Bassoon", "Bsn.", 1}};
  sm::PageMap page{0, {}};
  for (int s = 0; s < 3; ++s) {
    sm::SystemMap sys;
    const float top = 0.08f + 0.3f * float(s);
    sys.bounds = {0.08f, top, 0.92f, top + 0.24f};
    sys.header = sm::NormRect{0.08f, top - 0.03f, 0.92f, top};
    for (std::uint16_t k = 0; k < 4; ++k) sys.bands.push_back({k, top + 0.06f * float(k), top + 0.06f * float(k + 1)});
    sys.markings = {{sm::MarkingKind::rehearsal, {0.08f, top - 0.025f, 0.12f, top - 0.005f}, "A"},
                    {sm::MarkingKind::tempo, {0.15f, top - 0.025f, 0.3f, top - 0.005f}, "Allegro"}};
    page.systems.push_back(std::move(sys));
  }
  m.pages.push_back(std::move(page));
  return m;
}

struct Reference {
  std::vector<std::string> texts;
  void run() const {
    ImGui::SetNextWindowPos(ImVec2(640, 450), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::Begin("reference", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoMove);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 o = ImGui::GetCursorScreenPos();
    dl->AddRectFilled(o, ImVec2(o.x + 463, o.y + 600), IM_COL32_WHITE);
    for (int s = 0; s < 3; ++s)
      for (int k = 0; k < 4; ++k) {
        const float y = o.y + 600 * (0.08f + 0.3f * float(s) + 0.06f * float(k));
        dl->AddRectFilled(ImVec2(o.x + 37, y), ImVec2(o.x + 426, y + 36), IM_COL32(66, 133, 244, 46));
        dl->AddLine(ImVec2(o.x + 37, y), ImVec2(o.x + 426, y), IM_COL32(200, 120, 40, 255));
      }
    ImGui::Dummy(ImVec2(463, 600));
    ImGui::SameLine();
    ImGui::BeginGroup();
    for (const std::string& t : texts) ImGui::TextUnformatted(t.c_str());
    ImGui::EndGroup();
    ImGui::End();
  }
};

}  // namespace

int main() {
  bench::HeadlessGui h(client::theme::AppTheme::SonataGold, {1280, 900}, {500, 300});
  client::document_actions::ScoreMapEditor editor;
  editor.map = twelve_staves();
  editor.selected = std::make_pair(1u, 2u);
  Reference ref;
  ref.texts = {"Part Map", "Drag the lines to fit each instrument's staves.", "Instruments"};
  for (const sm::Instrument& i : editor.map.instruments) ref.texts.push_back(i.name + "  " + i.abbrev + "  Merge");
  ref.texts.insert(ref.texts.end(),
                   {"Add Instrument", "System 2 · band 3", "Plays Clarinet", "Split Band", "Remove System",
                    "Markings above every part", "Rehearsal  A  Delete", "Tempo  Allegro  Delete", "Add Marking",
                    "Page 1 of 1 · 3 systems", "Undo", "Redo", "Save Part Map", "Cancel"});
  const ui::PageView view{};
  auto ours = [&] { ui::render(editor, view); };
  auto theirs = [&] { ref.run(); };
  for (int i = 0; i < 60; ++i) {  // settle sizes, animations and caches on both sides
    h.frame(ours);
    h.frame(theirs);
  }
  const int cpu = bench::pin_to_one_processor();
  bench::Paired p;
  for (int run = 0; run < 400; ++run) {
    double a = 0, b = 0;
    bench::in_turn(
        run,
        [&] {
          const double t = thread_cpu_ms();
          h.frame(ours);
          a = thread_cpu_ms() - t;
        },
        [&] {
          const double t = thread_cpu_ms();
          h.frame(theirs);
          b = thread_cpu_ms() - t;
        });
    p.add(a, b);
  }
  std::printf("cpu %d, 400 alternating runs, median [min-max]\n", cpu);
  std::printf("part-map editor frame, CPU ms:   %s\n", bench::show(bench::spread(p.ours), 3).c_str());
  std::printf("plain-window reference, CPU ms:  %s\n", bench::show(bench::spread(p.ref), 3).c_str());
  std::printf("ratio editor / reference:        %s\n", bench::show(p.ratio(), 2).c_str());
  return 0;
}

// CPU time of one board frame: a 40-page document laid out in a column and scrolled to the
// middle, and the markups of every visible page painted as shapes (500 marks of mixed kinds on
// the middle page, 20 on each other page, highlighter ink tessellated for the multiply pass).
// The reference draws the same frame with the same painters from the document read whole
// through the sidecar bridge (every record decoded into the annotation state), the other way a
// board could get its marks. The two alternate run by run; medians with their spread.
#include <cstdio>
#include <string>

#include "bench/support/measure.hpp"
#include "client/src/canvas/board.hpp"
#include "client/src/canvas/paint/ink_layers.hpp"
#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/canvas/paint/record_painters.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/theme/shapes.hpp"

namespace {

using namespace client;
using canvas::paint::HighlighterLists;
using canvas::paint::LayerOut;
using canvas::paint::PageFrame;

std::size_t kPages = 40;
std::size_t kMiddle = 20;

sidecar::SidecarState marks() {
  sidecar::SidecarState s;
  int n = 0;
  auto id = [&n] { return "m" + std::to_string(n++); };
  for (std::size_t page = 0; page < kPages; ++page) {
    const int count = page == kMiddle ? 500 : 20;
    for (int i = 0; i < count; ++i) {
      const float x = 0.05f + 0.9f * float(i % 25) / 25, y = 0.05f + 0.9f * float(i / 25 % 20) / 20;
      const auto p = std::uint16_t(page);
      switch (i % 10) {
        case 0:
        case 1: {
          model::StrokeData m{id(), "ana", p, {}, {20, 20, 20, 255}, i % 20 ? 2.0f : 10.0f};
          for (int k = 0; k < 24; ++k) m.points.push_back({x + 0.002f * float(k), y + 0.001f * float(k % 5)});
          s.strokes.emplace(m.id, m);
          break;
        }
        case 2: {
          model::TextData m{id(), "ana", p, {x, y}, "dolce", {0, 0, 0, 255}, 12};
          s.texts.emplace(m.id, m);
          break;
        }
        case 3: {
          model::BarreData m{id(), "ana", p, {x, y}, {x + 0.1f, y}, "V", {0, 0, 0, 255}, 2};
          s.barres.emplace(m.id, m);
          break;
        }
        case 4: {
          model::LigadoData m{id(), "ana", p, {x, y}, {x + 0.05f, y}, 0.01f, "H", {0, 0, 0, 255}, 2, 12};
          s.ligados.emplace(m.id, m);
          break;
        }
        case 5: {
          model::VoiceHighlightData m{id(), "ana", p, {{x, y}, {x + 0.03f, y}}, 1, 8, {255, 230, 0, 160}};
          s.voice_highlights.emplace(m.id, m);
          break;
        }
        case 6: {
          shared::metric_ruler::MetricRulerData m;
          m.id = id(), m.author = "ana", m.page_index = p, m.start = {x, y}, m.end = {x + 0.2f, y};
          s.metric_rulers.emplace(m.id, m);
          break;
        }
        case 7: {
          model::ZorvStampData m{id(), "ana", p, {x, y}, model::ZorvFinger::M};
          s.zorv_stamps.emplace(m.id, m);
          break;
        }
        case 8: {
          model::StringStampData m{id(), "ana", p, {x, y}, model::StringNumber::S3};
          s.string_stamps.emplace(m.id, m);
          break;
        }
        default: {
          model::AccidentalStampData m{id(), "ana", p, {x, y}, model::Accidental::Flat};
          s.accidental_stamps.emplace(m.id, m);
          break;
        }
      }
    }
  }
  return s;
}

struct Frame {
  std::vector<theme::Rect> rects;
  std::vector<std::size_t> visible;
  theme::Rect view;
};

Frame lay_out() {
  static std::vector<canvas::PageSize> sizes;
  sizes.assign(kPages, canvas::PageSize{600, 800});
  canvas::BoardLayoutInput in;
  in.page_sizes = sizes;
  in.page_count = kPages;
  in.visible_width = 1000;
  // Scrolled so that the middle page fills the view.
  in.content_origin = {0, -float(kMiddle) * (800 + canvas::kItemSpacing) + 40};
  Frame f;
  f.rects = canvas::layout_board(in).page_rects;
  f.view = {{0, 0}, {1000, 760}};
  f.visible = canvas::visible_pages(f.rects, f.view);
  return f;
}

// The board keeps one result a visible page from frame to frame.
std::vector<canvas::paint::PagePaint> kept(4);

std::size_t ours(const platform::crdt::Doc& doc) {
  const Frame f = lay_out();
  std::size_t shapes = 0;
  for (std::size_t slot = 0; slot < f.visible.size(); ++slot) {
    const std::size_t page = f.visible[slot];
    canvas::paint::MarkupInput in;
    in.placement = {std::uint16_t(page), f.rects[page], f.view, f.rects[page].width() / 600};
    in.doc = &doc;
    in.plain_highlighter = false;
    auto& p = kept[slot % kept.size()];
    canvas::paint::paint_page_markups(in, p);
    shapes += p.shapes.size();
  }
  return shapes;
}

std::vector<theme::Shapes> kept_ref(4);

std::size_t reference(const platform::crdt::Doc& doc) {
  const Frame f = lay_out();
  const sidecar::SidecarState s = sidecar::from_doc(doc);
  const auto seams = canvas::paint::MarkupSeams::stand_in();
  std::size_t shapes = 0;
  for (std::size_t slot = 0; slot < f.visible.size(); ++slot) {
    const std::size_t page = f.visible[slot];
    const PageFrame frame({std::uint16_t(page), f.rects[page], f.view, f.rects[page].width() / 600});
    theme::Shapes& out = kept_ref[slot % kept_ref.size()];
    out.clear();
    HighlighterLists lists;
    LayerOut o{out, lists};
    for (const auto& [k, m] : s.strokes)
      if (m.page_index == page) canvas::paint::paint_stroke(frame, m, o);
    for (const auto& [k, m] : s.texts)
      if (m.page_index == page) canvas::paint::paint_text(frame, m, false, seams.text_box, seams.reshape, o);
    for (const auto& [k, m] : s.barres)
      if (m.page_index == page) canvas::paint::paint_barre(frame, m, false, o);
    for (const auto& [k, m] : s.voice_highlights)
      if (m.page_index == page) canvas::paint::paint_voice_highlight(frame, m, false, o);
    for (const auto& [k, m] : s.ligados)
      if (m.page_index == page) canvas::paint::paint_ligado(frame, m, false, o);
    for (const auto& [k, m] : s.metric_rulers)
      if (m.page_index == page)
        canvas::paint::paint_ruler(frame, canvas::Rotation{0}, m, std::nullopt, std::nullopt, {}, out);
    for (const auto& [k, m] : s.zorv_stamps)
      if (m.page_index == page) canvas::paint::paint_stamp(frame, m, false, out);
    for (const auto& [k, m] : s.string_stamps)
      if (m.page_index == page) canvas::paint::paint_stamp(frame, m, false, out);
    for (const auto& [k, m] : s.accidental_stamps)
      if (m.page_index == page) canvas::paint::paint_stamp(frame, m, false, out);
    const auto hl = highlighter_layer::shape(lists.strokes, lists.voices, f.rects[page], false, 0, 1);
    shapes += out.size() + (std::holds_alternative<std::monostate>(hl) ? 0 : 1);
  }
  return shapes;
}

void measure(const char* what) {
  platform::crdt::Doc doc;
  sidecar::sync_to_doc(marks(), doc);
  const Frame f = lay_out();
  std::printf("%s\n", what);
  std::printf("visible pages:");
  for (auto p : f.visible) std::printf(" %zu", p);
  std::printf("; shapes: ours %zu, reference %zu\n", ours(doc), reference(doc));
  constexpr int kRuns = 31, kFrames = 20;
  bench::Paired frame;
  for (int run = 0; run < kRuns; ++run) {
    std::size_t sink = 0;
    double t = bench::cpu_ms();
    for (int i = 0; i < kFrames; ++i) sink += ours(doc);
    const double o = (bench::cpu_ms() - t) / kFrames;
    t = bench::cpu_ms();
    for (int i = 0; i < kFrames; ++i) sink += reference(doc);
    const double r = (bench::cpu_ms() - t) / kFrames;
    frame.add(o, r);
    if (sink == 0) std::printf("nothing painted\n");
  }
  std::printf("  one board frame, CPU ms: ours %s, reference %s, ours/reference %s (%d runs of %d frames)\n",
              bench::show(bench::spread(frame.ours), 3).c_str(), bench::show(bench::spread(frame.ref), 3).c_str(),
              bench::show(frame.ratio(), 2).c_str(), kRuns, kFrames);
}

}  // namespace

int main() {
  kPages = 1, kMiddle = 0;
  measure("a one-page score with 500 marks");
  kPages = 40, kMiddle = 20;
  measure("a 40-page score scrolled to the middle (500 marks there, 20 on every other page)");
  return 0;
}

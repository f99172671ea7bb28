// The reference side of the board frame benchmark: the marks built in a sidecar state and written
// into the document, and the same frame drawn from the document read whole through the sidecar
// bridge.
#include "bench/canvas/sidecar_side.hpp"

#include <string>
#include <variant>

#include "client/src/canvas/paint/ink_layers.hpp"
#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/canvas/paint/record_painters.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"

namespace canvas_bench {

using namespace client;
using canvas::paint::HighlighterLists;
using canvas::paint::LayerOut;
using canvas::paint::PageFrame;

namespace {

// Builds the state page by page with a fixed pattern and no randomness, so each call with the same
// arguments gives the same marks. Every ten values of `i` give two strokes and one mark of each of
// the eight other kinds: 100 strokes and 50 of each other kind on the middle page, 4 and 2 on a
// page of 20. `middle` must be below `pages`, or no page gets the 500.
sidecar::SidecarState marks(std::size_t pages, std::size_t middle) {
  sidecar::SidecarState s;
  int n = 0;
  // One counter serves all pages and kinds, so no id repeats. The maps are filled with `emplace`,
  // which would silently drop a mark whose id was already there.
  auto id = [&n] { return "m" + std::to_string(n++); };
  for (std::size_t page = 0; page < pages; ++page) {
    const int count = page == middle ? 500 : 20;
    for (int i = 0; i < count; ++i) {
      // A grid of 25 columns by 20 rows in page fractions, which 500 marks fill exactly once. Mark
      // 137 is in column 12, row 5, at x = 0.05 + 0.9 * 12 / 25 = 0.482 and y = 0.05 + 0.9 * 5 /
      // 20 = 0.275. A page of 20 marks uses only the first row.
      const float x = 0.05f + 0.9f * float(i % 25) / 25, y = 0.05f + 0.9f * float(i / 25 % 20) / 20;
      const auto p = std::uint16_t(page);
      switch (i % 10) {
        case 0:
        case 1: {
          // Thickness is 10 when `i` is a multiple of 20 and 2 otherwise, so 25 of the middle
          // page's 100 strokes are thick, and one of the four on another page.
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

std::vector<theme::Shapes> kept_ref(4);

}  // namespace

// Both sides draw from the document filled here. `pages` and `middle` have to match the layout
// that `lay_out` gives, or the visible pages are not the ones that hold the marks.
void write_marks(platform::crdt::Doc& doc, std::size_t pages, std::size_t middle) {
  sidecar::sync_to_doc(marks(pages, middle), doc);
}

std::size_t reference(const platform::crdt::Doc& doc) {
  const Frame f = lay_out();
  // Decoded again on every call, since this whole read is part of the frame's measured cost.
  const sidecar::SidecarState s = sidecar::from_doc(doc);
  const auto seams = canvas::paint::MarkupSeams::stand_in();
  std::size_t shapes = 0;
  for (std::size_t slot = 0; slot < f.visible.size(); ++slot) {
    const std::size_t page = f.visible[slot];
    const PageFrame frame({std::uint16_t(page), f.rects[page], f.view, f.rects[page].width() / 600});
    // The lists are kept between calls, so each is cleared before use. With more than four visible
    // pages a list is taken again within one frame, and the total stays right because its size is
    // added before the next page clears it.
    theme::Shapes& out = kept_ref[slot % kept_ref.size()];
    out.clear();
    HighlighterLists lists;
    LayerOut o{out, lists};
    // Each loop goes through the marks of the whole document and keeps this page's, so the work
    // grows with visible pages times all marks.
    for (const auto& [k, m] : s.strokes)
      if (m.page_index == page) canvas::paint::paint_stroke(frame, m, o);
    for (const auto& [k, m] : s.texts)
      if (m.page_index == page) canvas::paint::paint_text(frame, m, false, seams.text_box, o);
    for (const auto& [k, m] : s.barres)
      if (m.page_index == page) canvas::paint::paint_barre(frame, m, false, o);
    for (const auto& [k, m] : s.voice_highlights)
      if (m.page_index == page) canvas::paint::paint_voice_highlight(frame, m, false, o);
    for (const auto& [k, m] : s.ligados)
      if (m.page_index == page) canvas::paint::paint_ligado(frame, m, false, o);
    for (const auto& [k, m] : s.metric_rulers)
      if (m.page_index == page)
        canvas::paint::paint_ruler(frame, geometry::Rotation{0}, m, std::nullopt, std::nullopt, {}, out);
    for (const auto& [k, m] : s.zorv_stamps)
      if (m.page_index == page) canvas::paint::paint_stamp(frame, m, false, out);
    for (const auto& [k, m] : s.string_stamps)
      if (m.page_index == page) canvas::paint::paint_stamp(frame, m, false, out);
    for (const auto& [k, m] : s.accidental_stamps)
      if (m.page_index == page) canvas::paint::paint_stamp(frame, m, false, out);
    // Has to follow the stroke and voice loops, as it reads the `lists` handed to them through
    // `o`. The result counts as one shape, or none when it holds `monostate`.
    const auto hl = highlighter_layer::shape(lists.strokes, lists.voices, f.rects[page], false, 0, 1);
    shapes += out.size() + (std::holds_alternative<std::monostate>(hl) ? 0 : 1);
  }
  return shapes;
}

}  // namespace canvas_bench

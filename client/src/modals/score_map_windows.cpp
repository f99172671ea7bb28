// The score map's windows in the modal pass: the analysis while it runs, otherwise the part-map
// editor, and what happens to the map when the editor closes.
#include <utility>

#include "client/src/modals/modals_parts.hpp"
#include "client/src/document_actions/score_map.hpp"
#include "client/src/document_actions/session.hpp"
#include "client/src/modal_router/score_map_editor.hpp"

namespace client::modals {

namespace da = document_actions;
namespace ui = modal_router::score_map_ui;

void draw_score_map_windows(da::ScoreMapState& m, const ScoreMapInputs& in) {
  if (m.job) {
    ui::render_progress(m.job);
    return;
  }
  if (!m.editor) return;
  std::optional<int> result;
  in.with_session([&](da::DocumentSession& s, da::DocumentWorld&) {
    if (s.mode == da::Mode::Dashboard || (s.mode == da::Mode::Room && !s.is_host)) {
      m.editor.reset();
      return;
    }
    ui::PageView view;
    view.stored_map = m.map.has_value();
    in.page_view(m.editor->page, view);
    result = ui::render(*m.editor, view);
  });
  if (!result) return;
  // The map is written once the document is handed back: the write is the application's own.
  switch (*result) {
    case ui::kClose: m.editor.reset(); break;
    case ui::kSave: {
      std::optional<shared::score_map::ScoreMap> map = std::move(m.editor->map);
      m.editor.reset();
      if (in.write_score_map(map))
        in.with_session([](da::DocumentSession& s, da::DocumentWorld&) {
          da::toast(s, "Part map saved. Pick a part from the Part pill.");
        });
      break;
    }
    case ui::kRemove:
      m.editor.reset();
      (void)in.write_score_map(std::nullopt);
      break;
    default: break;
  }
}

}  // namespace client::modals

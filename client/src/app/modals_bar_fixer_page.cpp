// The bar fixer's overlay of a page, apart from the dialogs' file: it is the one part of the
// dialogs that needs the page layers' types.
#include <array>
#include <optional>
#include <set>
#include <string>

#include "client/src/app/app.hpp"
#include "client/src/app/bar_fixer_state.hpp"
#include "client/src/app/document_generation.hpp"
#include "client/src/app/modals.hpp"
#include "client/src/app/modals_state.hpp"
#include "client/src/canvas/overlays/page_layers.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/modal_router/results.hpp"
#include "client/src/theme/tokens.hpp"
#include "score_reader/src/musicxml/session.hpp"

namespace client::app::modals {

// The bar fixer's overlay of a page while its session is open over the reading of the score in
// view: the session's bar (each of its staves on the page) and the page's bars in doubt.
std::optional<canvas::overlays::BarFixerPage> bar_fixer_page(PdfViewerApp& app, std::uint16_t page) {
  namespace sr = score_reader::notation;
  if (app.chrome->current_tool != tools::ToolType::BarFixer) return std::nullopt;
  const auto reading = score_reading(app);
  if (!reading) return std::nullopt;
  const corrections::Pages& pages = *reading;
  const corrections::Session& session = app.modals->bar_fixer->session;
  if (!session.current || page >= pages.size()) return std::nullopt;
  const sr::PageNotation& notation = pages[page];
  // The reading holds page fractions, as the overlay's bands do.
  const auto band_of = [&](const sr::Measure& m) -> std::optional<std::array<float, 4>> {
    if (m.staff >= notation.staves.size()) return std::nullopt;
    const sr::Staff& staff = notation.staves[m.staff];
    return std::array<float, 4>{m.x0, staff.top, m.x1, staff.bottom};
  };
  corrections::FixerHost host;
  host.pages = &pages;
  canvas::overlays::BarFixerPage out;
  out.original = session.original;
  out.accent = theme::tokens_for(history::chosen_theme(*app.history)).accent;
  for (const auto& [p, i] : session.measures_of_current(host))
    if (p == page)
      if (auto b = band_of(notation.measures[i])) out.session_bands.push_back(*b);
  const std::string hash = reading_hash(app);
  const std::set<std::string>& confirmed = history::audition_confirmed_bars(*app.history);
  for (const corrections::BarRef& bar : corrections::numbered_bars(pages)) {
    if (bar.page != page) continue;
    const sr::Measure& m = notation.measures[bar.measure];
    const auto* err = std::get_if<sr::Err>(&m.music);
    if (err == nullptr) continue;
    if (auto key = corrections::confirmed_key(pages, "", hash, bar.page, bar.measure); key && confirmed.contains(*key))
      continue;
    if (auto b = band_of(m))
      out.doubts.push_back(canvas::overlays::FixerDoubt{
          *b, bar.bar_number, std::string(modal_router::reading_failure_name(static_cast<int>(err->reason))),
          m.partial.has_value()});
  }
  return out;
}

tools::ToolType tool_in_hand(const PdfViewerApp& app) { return app.chrome->current_tool; }
void put_tool_in_hand(PdfViewerApp& app, tools::ToolType tool) { app.chrome->current_tool = tool; }

}  // namespace client::app::modals

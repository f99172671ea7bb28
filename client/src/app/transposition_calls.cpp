// The application's transposition operations: each runs the transposition's own over the
// application's state (client/src/transposition/, client/src/document_actions/transposition.hpp).
#include <memory>

#include "client/src/app/app.hpp"
#include "client/src/app/bar_fixer_calls.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/transposition/transposition.hpp"
#include "score_reader/src/musicxml/export_format.hpp"

namespace client::app {

namespace da = ::client::document_actions;
namespace tr = ::client::transposition;

// The members here dereference the tick state without a test, so it must have been made first. The
// transposition's `Deps` is built for each call and holds nothing between calls.
void PdfViewerApp::refresh_transposition() { tr::refresh(*ticks, ticks::transposition_deps(*this)); }

std::shared_ptr<const da::TransposedPage> PdfViewerApp::transposed_page(std::size_t page) {
  return tr::page_in_key(*ticks, ticks::transposition_deps(*this), page);
}

// Without a reading, a null pointer is passed on, while the stored corrections are fetched all the
// same.
da::TranspositionFixes PdfViewerApp::transposition_fixes() {
  return da::transposition_fixes_of(ticks->reading.get(), ticks::stored_corrections(*this));
}

// Looks only at the pages chosen for the transposition. The bar numbers are narrowed to 32 bits
// one by one, and the total is carried over as given, not counted from the list.
da::TranspositionDoubts PdfViewerApp::transposition_doubts() {
  const auto [bars, total] = bar_fixer::bars_in_doubt_on(*this, ticks->transposition.pages.pages);
  da::TranspositionDoubts out;
  for (const std::size_t n : bars) out.bars.push_back(static_cast<std::uint32_t>(n));
  out.total = total;
  return out;
}

// Uses the same chosen pages as `transposition_doubts`, so the search covers what the count
// covered. The result is dropped on purpose: if no bar opens, nothing more is done.
void PdfViewerApp::fix_first_doubtful_bar() {
  (void)bar_fixer::open_on_first_problem(*this, ticks->transposition.pages.pages);
}

void PdfViewerApp::fix_first_bar_left_as_printed() {
  tr::fix_first_bar_left_as_printed(*ticks, ticks::transposition_deps(*this));
}

void PdfViewerApp::set_transposition_pages(std::string_view text) {
  // Read against the score's page count (its reading's, 0 without one).
  da::set_transposition_pages(ticks->transposition, text, ticks->reading ? ticks->reading->page_count : 0);
}

// The reading's pages are optional and go in as a borrowed pointer, null without a reading; the
// engine is dereferenced, so it must be set.
std::string PdfViewerApp::transposition_file_stem(std::string_view title) {
  const da::Pages* reading = ticks->reading ? ticks->reading->pages.get() : nullptr;
  return da::transposition_file_stem(ticks->transposition, *ticks->transpose_engine, reading, title);
}

void PdfViewerApp::export_transposed_pdf_action() { tr::export_pdf(*ticks, ticks::transposition_deps(*this)); }

std::optional<std::string> PdfViewerApp::export_transposed_pdf_to(const std::filesystem::path& path) {
  return tr::export_pdf_to(*ticks, ticks::transposition_deps(*this), path);
}

void PdfViewerApp::export_transposed_musicxml_action(score_reader::musicxml::ExportFormat format) {
  tr::export_musicxml(*ticks, ticks::transposition_deps(*this), format);
}

// The repaint handle is tested when the callback runs, not when it is made, so one set or cleared
// in between is respected. The callback captures the application itself and must not outlive it.
void PdfViewerApp::render_transposition_window() {
  tr::render_transposition_window(*ticks, ticks::transposition_deps(*this), [this] {
    if (repaint) repaint.request_repaint();
  });
}

}  // namespace client::app

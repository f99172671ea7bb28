// The bar fixer tests' readings, declared in app_bar_fixer_support.hpp: the one file of those
// tests that reads the score reader's session. Their fixes and modals are in
// app_bar_fixer_fixes_support.cpp.
#include "client/tests/app_bar_fixer_support.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "client/src/app/app.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/document_actions/musicxml_export.hpp"

#include "client/src/app/hidden_bars_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/reading/reading_state.hpp"

namespace client::app::documents_test {

namespace nt = score_reader::notation;

bool search_open(const PdfViewerApp& app) { return app.modals->windows.search.search_open; }
bool score_export_taken_up(const PdfViewerApp& app) {
  const auto& toasts = app.board->toasts;
  return app.modals->musicxml_dialog->has_value() ||
         (!toasts.empty() && toasts.back() == "The score is still being read.");
}
bool comments_panel_open(const PdfViewerApp& app) { return app.modals->comments_panel_open; }
bool crop_open(const PdfViewerApp& app) { return app.modals->crop_modal.has_value(); }
bool step_drawn(const PdfViewerApp& app, modal_router::Step step) {
  const auto& d = app.modals->drawn;
  return std::find(d.begin(), d.end(), step) != d.end();
}
theme::Rect erase_remember_button(const PdfViewerApp& app) { return app.modals->erase_buttons.remember; }
theme::Rect erase_button(const PdfViewerApp& app) { return app.modals->erase_buttons.erase; }

namespace {

nt::Measure measure(float x0, nt::Music music) {
  nt::Measure m;
  m.x0 = x0;
  m.x1 = x0 + 1.0f / 3;
  m.music = std::move(music);
  return m;
}

}  // namespace

// The score's first page as the reader would have read it, in page fractions: bars 1 and 3 read,
// 2 refused, each a third of the page wide on a staff from 0.25 to 0.35 of its height.
void put_reading(PdfViewerApp& app) {
  nt::PageNotation page;
  page.size_pts = {300, 400};
  page.staves.push_back(nt::Staff{0.25f, 0.35f, 0, 1, 0, std::nullopt});
  page.measures = {measure(0, nt::Ok{}), measure(1.0f / 3, nt::Err{nt::Unplayable::DoesNotFill}),
                   measure(2.0f / 3, nt::Ok{})};
  page.measures[1].partial = nt::MeasureMusic{};
  put_pages(app, {page});
}

// The reading cache of the document in view, with the worker reading it let go (its result is
// dropped).
::client::reading::HiddenBars& cache_in_place(PdfViewerApp& app) {
  hidden_bars::ensure_reading(app);
  ::client::reading::HiddenBars& r = *app.modals->hidden_bars;
  r.reading_channel.reset();
  return r;
}

void put_pages(PdfViewerApp& app, std::vector<nt::PageNotation> pages) {
  ::client::reading::HiddenBars& r = cache_in_place(app);
  r.pages = std::make_shared<const document_actions::mx::Pages>(std::move(pages));
  ++r.serial;  // as the reading worker's delivery counts
  r.fingerprint = std::make_shared<const document_actions::mx::ScoreFingerprint>(
      document_actions::mx::ScoreFingerprint{"f00d", false});
}

std::vector<nt::PageNotation> read_pages(const PdfViewerApp& app) {
  const auto& pages = app.modals->hidden_bars->pages;
  return pages ? *pages : std::vector<nt::PageNotation>{};
}

void put_read_identity(PdfViewerApp& app, std::size_t pages, const std::string& hash, const std::string& producer) {
  ::client::reading::HiddenBars& r = cache_in_place(app);
  r.pages = std::make_shared<const document_actions::mx::Pages>(pages);
  ++r.serial;
  auto print = std::make_shared<document_actions::mx::ScoreFingerprint>();
  print->hash = hash;
  print->page_count = pages;
  print->producer = producer;
  r.fingerprint = print;
}

void put_empty_fingerprint(PdfViewerApp& app) {
  cache_in_place(app).fingerprint = std::make_shared<document_actions::mx::ScoreFingerprint>();
}

// The reading again, with notes: bar 2 (refused) was read in part, bar 3 holds two quarters.
void put_reading_with_notes(PdfViewerApp& app) {
  put_reading(app);
  auto pages = *app.modals->hidden_bars->pages;
  nt::MeasureMusic part, third;
  part.notes = {{60, {0, 1}, {1, 4}, 0}};
  third.notes = {{67, {0, 1}, {1, 4}, 0}, {69, {1, 4}, {1, 4}, 0}};
  pages[0].measures[1].partial = part;
  pages[0].measures[2].music = nt::Ok{third};
  cache_in_place(app).pages = std::make_shared<const document_actions::mx::Pages>(std::move(pages));
}

bool musicxml_dialog_open(const PdfViewerApp& app) { return app.modals->musicxml_dialog->has_value(); }

}  // namespace client::app::documents_test

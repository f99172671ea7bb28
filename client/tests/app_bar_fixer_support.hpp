#pragma once
// What the tests of the bar fixer and of the dialogs in the running application put in place and
// read: a reading of the score's first page instead of the worker's, the read score's identity,
// fixes stored in the annotation document, and what the dialogs show. Defined in
// app_bar_fixer_support.cpp, which reads the score reader's session, the dialogs' state and the
// records of the annotation document for the tests.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client/src/theme/shapes.hpp"

namespace score_reader::notation {
struct PageNotation;
}  // namespace score_reader::notation
namespace client::bar_fixer {
struct BarFixerState;
}
namespace client::modal_router {
enum class Step;
}  // namespace client::modal_router

namespace client::app {

class PdfViewerApp;

namespace documents_test {

// The modal windows as the last frame left them: the search, the score export
// taken up (waiting for the reading or open), the comments panel and the crop.
bool search_open(const PdfViewerApp& app);
bool score_export_taken_up(const PdfViewerApp& app);
bool comments_panel_open(const PdfViewerApp& app);
bool crop_open(const PdfViewerApp& app);
// Whether the last frame drew the step's window, and the erase question's buttons as it drew them.
bool step_drawn(const PdfViewerApp& app, modal_router::Step step);
theme::Rect erase_remember_button(const PdfViewerApp& app);
theme::Rect erase_button(const PdfViewerApp& app);

// The score's first page as the reader would have read it: bars 1 and 3 read, 2 refused.
void put_reading(PdfViewerApp& app);
// The reading again, with notes: bar 2 (refused) was read in part, bar 3 holds two quarters.
void put_reading_with_notes(PdfViewerApp& app);
// The pages given, in place of the worker's reading of the open document (fingerprint "f00d").
void put_pages(PdfViewerApp& app, std::vector<score_reader::notation::PageNotation> pages);
// The pages of the reading in place (none before one is).
std::vector<score_reader::notation::PageNotation> read_pages(const PdfViewerApp& app);
// A reading of `pages` empty pages in place, of a score whose identity is `hash` made by
// `producer`.
void put_read_identity(PdfViewerApp& app, std::size_t pages, const std::string& hash, const std::string& producer);
// The read score's identity replaced by an empty one.
void put_empty_fingerprint(PdfViewerApp& app);
// The bar fixer's state, which the dialogs hold.
bar_fixer::BarFixerState& bar_fixer(PdfViewerApp& app);
// A fix that whites out bar `bar`, stored under `id`.
void put_fix(PdfViewerApp& app, const std::string& id, std::uint64_t bar);
// How many fixes the annotation document holds.
std::size_t fixes_in(const PdfViewerApp& app);
// Whether the score export's dialog (MusicXML, MIDI) is open.
bool musicxml_dialog_open(const PdfViewerApp& app);
// Whether the dialogs drew `step` in the last frame.
bool modal_drawn(const PdfViewerApp& app, modal_router::Step step);

}  // namespace documents_test
}  // namespace client::app

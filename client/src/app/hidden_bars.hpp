#pragma once
// The score's reading kept for every feature that needs it (the export, the bar fixer, the
// audition, score playback, the tapes): a worker thread named "hidden-bars-read" reads the open
// PDF with the overrides kept for it, again whenever the document or those overrides change; a
// stale worker's result is dropped. The notes hidden under a masking tape are looked up in it.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/frame/frame_step.hpp"
#include "score_reader/src/musicxml/session.hpp"
#include "score_reader/src/notation/page.hpp"
#include "shared/src/score_audio/score_synth.hpp"

namespace client::app {

struct HiddenBarsState;

extern template struct StateFree<HiddenBarsState>;

namespace hidden_bars {

using Pages = std::vector<score_reader::notation::PageNotation>;

OwnedState<HiddenBarsState> make_state();

// Frame step: keeps the reading in step with the open document and drives the tape's player.
void tick_hidden_bars(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
// Starts the reading of the document in view now, when it is not read or being read.
void ensure_reading(PdfViewerApp& app);

// The reading of the document in view; none until it is delivered.
std::shared_ptr<const Pages> pages(const PdfViewerApp& app);

// The pages read so far, handed back while the rest of the score is read (up to a page the
// transposition waits for, or up to the first page holding the music of a bar): as the whole
// reading would be if the score ended with them, except a last bar that a later page completes.
// `page_count` is the document's, `hash` its SHA-256; `whole` when they are the whole reading's own
// pages, read to the end (its other checks still running).
struct PartialReading {
  std::shared_ptr<const Pages> pages;
  std::uint32_t page_count = 0;
  std::string hash;
  bool any_bar_read = false;
  bool whole = false;
};
// While no whole reading is kept: the reading (started now if it waits) hands back the pages up
// to and including `page` as soon as it has read them. Asking again for an earlier page changes
// nothing.
void want_page(PdfViewerApp& app, std::size_t page);
// The latest pages handed back while no whole reading is kept; none otherwise.
const PartialReading* partial_reading(const PdfViewerApp& app);
// Whether the pages handed back so far hold the music of a bar; false once a reading is kept.
bool bar_read_so_far(const PdfViewerApp& app);
std::shared_ptr<const score_reader::musicxml::ScoreFingerprint> fingerprint(const PdfViewerApp& app);
bool reading_running(const PdfViewerApp& app);
// Which reading is kept: one more each time the kept reading is dropped or replaced.
std::uint64_t reading_serial(const PdfViewerApp& app);
bool has_vector_fingerings(const PdfViewerApp& app);

// The kept reading's numbered bars: how many bar numbers it writes, and the first bar number of
// each page (none on a page without a numbered bar). Numbering every bar of a long score takes
// milliseconds and the chrome asks each frame, so it is counted once for each reading kept.
struct BarTally {
  std::uint32_t bars = 0;
  std::vector<std::optional<std::uint32_t>> first_on_page;
};
// None while no reading is kept.
std::shared_ptr<const BarTally> bar_tally(const PdfViewerApp& app);
// The tally of `pages`, counted now.
BarTally count_bars(const Pages& pages);
// The rectangles (left, top, right, bottom; page-normalised) of the printed fingerings on `page`
// that the stored fingering filter hides; none while nothing is hidden or no reading is kept.
std::vector<std::array<float, 4>> fingering_masks(const PdfViewerApp& app, std::size_t page);

// The notes hidden under a tape, voiced for an instrument; none without a reading or a tape.
std::optional<std::vector<shared::score_audio::ScoreNote>> hidden_notes_under(PdfViewerApp& app,
                                                                             std::string_view tape_id,
                                                                             std::uint8_t instrument);

}  // namespace hidden_bars
}  // namespace client::app

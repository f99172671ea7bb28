#pragma once
// The score's reading kept for every feature that needs it (the export, the bar fixer, the
// audition, score playback, the tapes): a worker thread named "hidden-bars" reads the open
// PDF with the overrides kept for it, again whenever the document or those overrides change; a
// stale worker's result is dropped. The notes hidden under a masking tape are looked up in it.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/shared_bytes.hpp"
#include "client/src/frame/frame_step.hpp"
#include "client/src/frame/registry.hpp"
#include "score_reader/src/musicxml/session.hpp"
#include "score_reader/src/notation/page.hpp"
#include "shared/src/score_audio/score_synth.hpp"

namespace client::notation_tools {
struct TapeContext;
}

namespace client::reading {

struct HiddenBars;

using Pages = std::vector<score_reader::notation::PageNotation>;

// What the reading reads of the others: the open document, what it was read with, whether the
// page in view is drawn, and what it asks of them; every call is implemented by the application.
class Host {
 public:
  virtual ~Host() = default;
  // The open PDF's bytes; null or empty without one.
  virtual const base::SharedBytes* pdf() const = 0;
  // The count of the document shown (one more for each document put on the board).
  virtual std::uint64_t generation() const = 0;
  // The glyph overrides kept in the settings, as JSON (one set holding every score's); none while
  // no settings are read, when the reading is left as it is.
  virtual std::optional<std::string> overrides_json() const = 0;
  // Whether the page in view is drawn (or its load ended without it) and the window's first
  // screen is up: until then the reading, which no first frame needs, waits.
  virtual bool page_in_view_drawn() const = 0;
  // The tape playing was read from the reading that goes: it stops.
  virtual void stop_tape() const = 0;
  // Tells the user something (the board's toast).
  virtual void toast(const std::string& text) const = 0;
};

// The record every call of the reading is handed.
struct Deps {
  std::shared_ptr<const Host> host;
  const Host* operator->() const { return host.get(); }
};

frame::OwnedState<HiddenBars> make_state();

// Frame step: keeps the reading in step with the open document.
void tick(HiddenBars& h, const Deps& d, platform::shell::Frame& f);
// Fills the "score reading" slot with that step.
void install(HiddenBars& h, const Deps& d, frame::Registry& slots);
// Starts the reading of the document in view now, when it is not read or being read.
void ensure_reading(HiddenBars& h, const Deps& d);

// The reading of the document in view; none until it is delivered.
std::shared_ptr<const Pages> pages(const HiddenBars& h);

std::shared_ptr<const score_reader::musicxml::ScoreFingerprint> fingerprint(const HiddenBars& h);
bool reading_running(const HiddenBars& h);
// Which reading is kept: one more each time the kept reading is dropped or replaced.
std::uint64_t reading_serial(const HiddenBars& h);
bool has_vector_fingerings(const HiddenBars& h);

// The kept reading's numbered bars: how many bar numbers it writes, and the first bar number of
// each page (none on a page without a numbered bar). Numbering every bar of a long score takes
// milliseconds and the chrome asks each frame, so it is counted once for each reading kept.
struct BarTally {
  std::uint32_t bars = 0;
  std::vector<std::optional<std::uint32_t>> first_on_page;
};
// None while no reading is kept.
std::shared_ptr<const BarTally> bar_tally(HiddenBars& h);
// The tally of `pages`, counted now.
BarTally count_bars(const Pages& pages);
// The rectangles (left, top, right, bottom; page-normalised) of the printed fingerings on `page`
// that the fingering filter (as the settings store it) hides; none while nothing is hidden or no
// reading is kept.
std::vector<std::array<float, 4>> fingering_masks(const HiddenBars& h, std::uint8_t stored_filter,
                                                  std::size_t page);

// The notes hidden under a tape, voiced for an instrument; none without a reading or a tape.
std::optional<std::vector<shared::score_audio::ScoreNote>> hidden_notes_under(const HiddenBars& h,
                                                                             const notation_tools::TapeContext& c,
                                                                             std::string_view tape_id,
                                                                             std::uint8_t instrument);

}  // namespace client::reading

namespace client::frame {
extern template struct StateFree<reading::HiddenBars>;
}  // namespace client::frame

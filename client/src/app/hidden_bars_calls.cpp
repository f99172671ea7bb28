// What the score's reading reads of the application, and its calls as the rest of the application
// makes them: over the reading the dialogs' state holds (none without it).
#include "client/src/app/hidden_bars_calls.hpp"

#include "client/src/app/app.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/app/bar_fixer_calls.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/notation_tools/masking_tape_tool.hpp"

namespace client::app::hidden_bars {

using ::client::reading::BarTally;
using ::client::reading::HiddenBars;
using ::client::reading::Pages;

namespace {

// Null without the dialogs' state, so each caller below tests it before dereferencing. The reading
// it points to is mutable even when the application is const.
HiddenBars* hb(const PdfViewerApp& app) { return app.modals ? app.modals->hidden_bars.get() : nullptr; }

// The page in view is drawn, or the load has ended without it, and the window's first screen
// is up (a frame after the one that drew it).
bool page_in_view_drawn(const PdfViewerApp& app) {
  if (!app.board) return true;
  // Tested before the load, so a page that is already drawn still counts as not in view until the
  // first screen is up.
  if (!app.first_screen_up) return false;
  const canvas::PageLoad& load = app.board->pages;
  // No channel means no load is under way: the answer is then true even if the page's texture is
  // still a placeholder, or a page that never arrives would hold the reading back for good.
  if (!load.channel) return true;
  const std::size_t page = app.board->canvas.current_page;
  // The size test must come first: with 3 textures, page 3 has no entry yet and gives false
  // instead of an index past the end.
  return page < load.textures.size() && !load.textures[page].placeholder;
}

}  // namespace

client::frame::OwnedState<HiddenBars> make_state() { return reading::make_state(); }

namespace {

// The application as the score's reading sees it.
class AppReading final : public reading::Host {
 public:
  explicit AppReading(PdfViewerApp& app) : app_(app) {}
  // Points at the document's own handle, not a copy, so the pointer is good only while that
  // document object lives; null means no document.
  const base::SharedBytes* pdf() const override { return app_.document ? &app_.document->pdf_bytes : nullptr; }
  std::uint64_t generation() const override { return documents::generation(app_); }
  // No value means there is no history yet, which is different from a text that holds no
  // overrides.
  std::optional<std::string> overrides_json() const override {
    if (!app_.history) return std::nullopt;
    return app_.kept_overrides_json();
  }
  // The qualified name is needed because this member hides the free function it calls.
  bool page_in_view_drawn() const override { return hidden_bars::page_in_view_drawn(app_); }
  void stop_tape() const override {
    // The call below is a toggle, so it is made only with the tape that is reported as playing.
    if (app_.board && app_.board->tools)
      if (const auto tape = instrument_steps::instrument_audition::playing_tape(app::instrument_calls::deps(app_)))
        instrument_steps::instrument_audition::toggle_tape_playback(app::instrument_calls::deps(app_), *tape);
  }
  void toast(const std::string& text) const override {
    app_.toast(text);
  }

 private:
  // Not owned: sharing the adapter through the Deps keeps the adapter alive, not the application,
  // which must outlive both.
  PdfViewerApp& app_;
};

}  // namespace

// Each call makes a new adapter; it holds nothing but the reference, so any two for one
// application are interchangeable.
reading::Deps deps(PdfViewerApp& app) { return {std::make_shared<AppReading>(app)}; }

void ensure_reading(PdfViewerApp& app) {
  // Does nothing, and reports nothing, until the dialogs' state, a document and the history all
  // exist.
  if (hb(app) && app.document && app.history) reading::ensure_reading(*hb(app), deps(app));
}

std::shared_ptr<const Pages> pages(const PdfViewerApp& app) { return hb(app) ? reading::pages(*hb(app)) : nullptr; }

std::shared_ptr<const score_reader::musicxml::ScoreFingerprint> fingerprint(const PdfViewerApp& app) {
  return hb(app) ? reading::fingerprint(*hb(app)) : nullptr;
}

bool reading_running(const PdfViewerApp& app) { return hb(app) && reading::reading_running(*hb(app)); }

std::uint64_t reading_serial(const PdfViewerApp& app) { return hb(app) ? reading::reading_serial(*hb(app)) : 0; }

bool has_vector_fingerings(const PdfViewerApp& app) { return hb(app) && reading::has_vector_fingerings(*hb(app)); }

std::shared_ptr<const BarTally> bar_tally(const PdfViewerApp& app) {
  return hb(app) ? reading::bar_tally(*hb(app)) : nullptr;
}

std::vector<std::array<float, 4>> fingering_masks(const PdfViewerApp& app, std::size_t page) {
  // The stored filter lives in the history's configuration, so without the history no fingering is
  // masked.
  if (!hb(app) || !app.history) return {};
  return reading::fingering_masks(*hb(app), app.history->config.guitar_fingering_filter, page);
}

std::optional<std::vector<shared::score_audio::ScoreNote>> hidden_notes_under(PdfViewerApp& app,
                                                                             std::string_view tape_id,
                                                                             std::uint8_t instrument) {
  // The reading and the annotation document are checked before the tape context is gathered;
  // lacking either gives no value, not an empty list.
  if (!hb(app) || !pages(app) || !app.annotations || !app.annotations->doc) return std::nullopt;
  return reading::hidden_notes_under(*hb(app), instrument_steps::tape_context(app::instrument_calls::deps(app)),
                                     tape_id, instrument);
}

}  // namespace client::app::hidden_bars

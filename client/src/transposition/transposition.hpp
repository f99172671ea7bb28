#pragma once
// The printed score shown in another key: its state, the engine that moves the notes, the score's
// reading it works from (the whole reading once delivered, the pages read so far before), the
// window that sets it up and exports it, and the page layer that draws it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/src/shared_bytes.hpp"
#include "client/src/document_actions/session.hpp"
#include "client/src/document_actions/transposition.hpp"
#include "client/src/document_actions/transposition_engine.hpp"
#include "client/src/frame/registry.hpp"
#include "client/src/reading/reading.hpp"
#include "score_reader/src/notation/page.hpp"

namespace client::canvas::paint {
struct MarkupInput;
}

namespace client::transposition {

// How long after a score opens its reading starts in the background.
inline constexpr double kReadScoreAfterSeconds = 1.5;
// The page shown in another key, as the page painting's transposed-notation layer.
inline constexpr int kTransposedNotationLayer = 4;

struct TranspositionState {
  document_actions::Transposition transposition;
  std::shared_ptr<document_actions::TransposeEngine> transpose_engine = document_actions::make_transpose_engine();
  // The reading it works from: none until the score is read.
  std::shared_ptr<const document_actions::Reading> reading;
  // The document (its generation) whose score is read from when (frame clock, seconds).
  std::optional<std::pair<std::uint64_t, double>> read_from;
};

using Pages = std::vector<score_reader::notation::PageNotation>;

// What the transposition reads of the others and asks of them.
struct Deps {
  // The open PDF's bytes (null or empty without one) and whether its pages are on the board.
  std::function<const base::SharedBytes*()> pdf;
  std::function<bool()> has_pages;
  // The count of the document shown, the page in view, and whether the board is drawn this frame.
  std::function<std::uint64_t()> generation;
  std::function<std::size_t()> current_page;
  std::function<bool()> board_drawn;
  // Whether the bar fixer is the tool in hand (it shows the page as printed).
  std::function<bool()> bar_fixer_in_hand;
  // The score's reading: started now, the whole reading (none until delivered) and its hash; the
  // pages read so far (none once the whole is kept, or before any), and asking for the pages up
  // to one.
  std::function<void()> read_score;
  std::function<std::shared_ptr<const Pages>()> whole_reading;
  std::function<std::string()> reading_hash;
  std::function<const reading::PartialReading*()> pages_so_far;
  std::function<void(std::size_t page)> want_page;
  // The corrections stored today: the document's score patches and the bar fixer's confirmations.
  std::function<document_actions::TranspositionFixes()> fixes;
  // The bar fixer opened on a bar, brought into view; on the first doubtful bar of some pages.
  std::function<void(std::size_t page, std::size_t staff, std::size_t nth)> fix_bar;
  std::function<void(const std::optional<std::set<std::size_t>>& pages)> fix_first_doubtful_bar;
  // Runs an export on the open document, lent to the session.
  std::function<void(const std::function<void(document_actions::DocumentSession&, document_actions::DocumentWorld&)>&)>
      with_session;
};

// Whether a reading of the score exists with notation read on at least one page (or, while the
// score is read and no whole reading is kept, the music of a bar read so far).
bool notation_read(const TranspositionState& t, const Deps& d);
bool notation_read(const TranspositionState& t, bool whole_reading_kept, bool bar_read_so_far);
// The view switched (its shortcut): off when on; else refreshed, switched on with every page
// chosen.
void toggle(TranspositionState& t, const Deps& d);
// The page painting's layer that draws the page in another key (none while untransposed).
void install_layer(TranspositionState& t, const Deps& d, canvas::paint::MarkupInput& in);
// Frame step: the reading kept in step with the score, and the window while open.
void window_step(TranspositionState& t, const Deps& d, platform::shell::Frame& f);
// Fills the "transposition" slot with that step.
void install(TranspositionState& t, const Deps& d, frame::Registry& slots);

}  // namespace client::transposition

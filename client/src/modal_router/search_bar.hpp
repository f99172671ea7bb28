#pragma once
// The PDF search bar: its state, the search workers it starts and the frame steps that draw it
// and pick up answers. Edits start a search only after typing has rested, a newer search cancels
// the running one, and closing the bar drops the answer still on its way.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/pdf/search.hpp"

namespace client::modal_router {

using SearchOutcome = base::Result<std::vector<pdf::SearchMatch>>;
// One search over the whole document; it checks `cancel` between pages and gives up when set.
using SearchWork = std::function<SearchOutcome(std::span<const uint8_t> bytes, std::string_view query,
                                               const std::atomic<bool>& cancel)>;
// Starts a job off the UI thread (a detached thread in the program; at once in tests).
using StartWorker = std::function<void(std::function<void()>)>;

// The mailbox of one running search: its worker fills it once.
struct SearchTicket {
  std::atomic<bool> cancel{false};
  std::mutex mu;
  std::optional<SearchOutcome> outcome;
};

// Seconds of rest after the last keystroke before a search starts.
inline constexpr double kSearchRest = 0.2;

struct SearchBar {
  bool open = false;
  std::string query;
  std::vector<pdf::SearchMatch> results;
  std::size_t current = 0;
  bool jump = false;  // the canvas scrolls the current match into view, then clears it
  std::optional<std::string> error;
  std::shared_ptr<SearchTicket> receiver;  // the search whose answer is awaited
  std::optional<double> edited_at;         // an edit not searched yet, and when it was made
  bool field_had_focus = false;            // the query field held the keyboard last frame
};

// The document the bar searches, shared with the workers rather than copied for each.
using PdfBytes = std::shared_ptr<const std::vector<uint8_t>>;

// The field's text changed at `now`. Without a document, edits only change the text.
void note_search_edit(SearchBar& bar, double now, bool has_pdf);
// Starts the waiting search once typing has rested: the running one is cancelled and its answer
// dropped. Returns true when a search started.
bool start_rested_search(SearchBar& bar, double now, const PdfBytes& pdf, const SearchWork& work,
                         const StartWorker& start);
// Frame prologue: takes a delivered answer. Returns true when a repaint is wanted.
bool receive_search(SearchBar& bar);
// Escape, the close button or the shortcut: empties query and results, cancels the running
// search and drops its answer so that late matches are not painted on a closed bar.
void close_search(SearchBar& bar);
void step_next(SearchBar& bar);
void step_previous(SearchBar& bar);

enum class SearchStatusKind { None, Spinner, Error, Count };
struct SearchStatus {
  SearchStatusKind kind = SearchStatusKind::None;
  std::string text;  // "Error", "2 of 5", "0 of 0"
};
SearchStatus search_status(const SearchBar& bar);

// The real search: every page of the document through the PDF engine, cancelled between pages.
SearchOutcome search_document(std::span<const uint8_t> bytes, std::string_view query, const std::atomic<bool>& cancel);

// Draws the bar and applies its input. Escape is checked while the bar is open, also when the
// full-screen mode hides it. `now` is in seconds on the frame clock; `free_top` is the top of the
// window's free content area (below the toolbox strip), which the bar hangs 10 points under.
// Escape closes the bar unless a dialog has the keyboard (`dialog_has_keys`).
void render_search_bar(SearchBar& bar, bool fullscreen, double now, const PdfBytes& pdf, const SearchWork& work,
                       const StartWorker& start, float free_top = 0, bool dialog_has_keys = false);

}  // namespace client::modal_router

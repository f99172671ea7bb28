#pragma once
// The PDF search bar: its state, the search workers it starts and the frame steps that draw it
// and pick up answers. Every edit starts a search at once; a newer search drops the one still
// running, which ends at its next page, unheard (the engine runs one search at a time, so an
// outdated search left to finish would hold back the answer to the last key). Closing the bar drops
// nothing: a search still running brings its matches later, and they are painted on the pages.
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
#include "client/src/pdf_search/pdf_search.hpp"

namespace client::modal_router {

using SearchOutcome = base::Result<std::vector<pdf_search::SearchMatch>>;
// One search over the whole document; `stopped` tells it that nobody waits for its answer any more
// (a newer search took its place, or the program is closing).
using SearchWork = std::function<SearchOutcome(std::span<const uint8_t> bytes, std::string_view query,
                                               const std::function<bool()>& stopped)>;
// Starts a job off the UI thread (a detached thread in the program; at once in tests).
using StartWorker = std::function<void(std::function<void()>)>;

// The mailbox of one running search: its worker fills it once.
struct SearchTicket {
  std::mutex mu;
  std::optional<SearchOutcome> outcome;
  // Raised when a newer search takes the bar's place: the worker stops at its next page.
  std::atomic<bool> dropped{false};
};

struct SearchBar {
  bool search_open = false;
  std::string search_query;  // as typed, not trimmed
  std::vector<pdf_search::SearchMatch> search_results;
  std::size_t search_current = 0;
  bool search_jump = false;  // the canvas scrolls the current match into view, then clears it
  std::optional<std::string> search_error;
  std::shared_ptr<SearchTicket> search_receiver;  // the search whose answer is awaited
  bool field_had_focus = false;            // the query field held the keyboard last frame
  // Raised as the program closes (by the owner of the threads the searches run on): a search
  // still running ends at its next page, so that closing waits for no search.
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
};

// The document the bar searches, shared with the workers rather than copied for each: a search
// that a newer key made outdated still reads the page it is on, and the searches queued behind the
// engine would each hold one whole copy of the document (a long scanned score typed into quickly
// makes gigabytes); the bytes never change while a worker reads them.
using PdfBytes = std::shared_ptr<const std::vector<uint8_t>>;

// The field's text changed: a search of the query starts on a worker, and a search still running
// is dropped (told to stop at its next page; its answer is never taken). Without a document, edits
// only change the text. Returns true when a search started.
bool start_search(SearchBar& bar, const PdfBytes& pdf, const SearchWork& work, const StartWorker& start);
// Frame prologue: takes a delivered answer. Returns true when a repaint is wanted.
bool receive_search(SearchBar& bar);
// Escape, the close button or the shortcut: empties query and results; the running search and
// the last error are kept.
void close_search(SearchBar& bar);
void step_next(SearchBar& bar);
void step_previous(SearchBar& bar);

enum class SearchStatusKind { None, Spinner, Error, Count };
struct SearchStatus {
  SearchStatusKind kind = SearchStatusKind::None;
  std::string text;  // "Error", "2 of 5", "0 of 0"
};
SearchStatus search_status(const SearchBar& bar);

// The real search: every page of the document through the PDF engine, until `stopped`.
SearchOutcome search_document(std::span<const uint8_t> bytes, std::string_view query,
                              const std::function<bool()>& stopped = {});

// Draws the bar and applies its input. Escape is checked while the bar is open, also when the
// full-screen mode hides it. `free_top` is the top of the window's free content area (below the
// toolbox strip), which the bar hangs 10 points under. Escape is read, not taken: a dialog open
// beside the bar closes on the same press.
void render_search_window(SearchBar& bar, bool fullscreen, const PdfBytes& pdf, const SearchWork& work,
                       const StartWorker& start, float free_top = 0);

}  // namespace client::modal_router

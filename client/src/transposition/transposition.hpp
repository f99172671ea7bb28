#pragma once
// The printed score shown in another key: its state, the engine that moves the notes, the score's
// reading it works from (none until the whole score is read), the window that sets it up and
// exports it, and the page layer that draws it.
#include <cstdint>
#include <functional>
#include <string_view>
#include <memory>
#include <filesystem>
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
  // While an export runs on the document lent to the session: its inputs (the lent PDF bytes
  // among them) and the world it writes through.
  const document_actions::TranspositionInputs* lent_inputs = nullptr;
  document_actions::DocumentWorld* lent_world = nullptr;
};

using document_actions::Pages;

using SessionCall = std::function<void(document_actions::DocumentSession&, document_actions::DocumentWorld&)>;

// What the transposition reads of the others and asks of them.
class Host {
 public:
  virtual ~Host() = default;
  // The open PDF's bytes (null or empty without one) and whether its pages are on the board.
  virtual const base::SharedBytes* pdf() const = 0;
  virtual bool has_pages() const = 0;
  // The count of the document shown, and whether the board is drawn this frame.
  virtual std::uint64_t generation() const = 0;
  virtual bool board_drawn() const = 0;
  // Whether the bar fixer is the tool in hand (it shows the page as printed).
  virtual bool bar_fixer_in_hand() const = 0;
  // The score's reading: started now, the whole reading (none until delivered) and the score's
  // fingerprint it was read with.
  virtual void read_score() const = 0;
  virtual std::shared_ptr<const Pages> whole_reading() const = 0;
  virtual std::shared_ptr<const score_reader::musicxml::ScoreFingerprint> reading_fingerprint() const = 0;
  // The corrections stored today: the document's bar-fix patches and the bar fixer's word; and
  // the corrections the fixed score is built from (the application's `transposition_fixes`).
  virtual document_actions::StoredCorrections stored_corrections() const = 0;
  virtual document_actions::TranspositionFixes transposition_fixes() const = 0;
  // The bar fixer opened from the window on a bar, brought into view.
  virtual void fix_bar(std::size_t page, std::size_t staff, std::size_t nth) const = 0;
  // The application's transposition operations, which the window, the page layer and the
  // shortcut carry out through: each runs this module's own over the application's state.
  virtual void refresh_transposition() const = 0;
  virtual std::shared_ptr<const document_actions::TransposedPage> transposed_page(std::size_t page) const = 0;
  virtual document_actions::TranspositionDoubts transposition_doubts() const = 0;
  virtual void fix_first_doubtful_bar() const = 0;
  virtual void fix_first_bar_left_as_printed() const = 0;
  virtual void set_transposition_pages(std::string_view text) const = 0;
  virtual std::string transposition_file_stem(std::string_view title) const = 0;
  virtual void export_transposed_pdf_action() const = 0;
  virtual std::optional<std::string> export_transposed_pdf_to(const std::filesystem::path& path) const = 0;
  virtual void export_transposed_musicxml_action(score_reader::musicxml::ExportFormat format) const = 0;
  virtual void render_transposition_window() const = 0;
  // Runs an export on the open document, lent to the session.
  virtual void with_session(const SessionCall& call) const = 0;
};

// The record every call of the transposition is handed.
struct Deps {
  std::shared_ptr<const Host> host;
  const Host* operator->() const { return host.get(); }
};

// Whether the score's reading is there with the music of at least one bar read.
bool notation_read(const TranspositionState& t);
// The view switched (its shortcut): off when on; else refreshed, switched on with every page
// chosen.
void toggle(TranspositionState& t, const Deps& d);
// The state brought in step with the PDF, the reading and the corrections; a page in the chosen key.
void refresh(TranspositionState& t, const Deps& d);
std::shared_ptr<const document_actions::TransposedPage> page_in_key(TranspositionState& t, const Deps& d,
                                                                    std::size_t page);
// The exports: the PDF, and the MusicXML (compressed or not), each through its save dialog.
void export_pdf(TranspositionState& t, const Deps& d);
void export_musicxml(TranspositionState& t, const Deps& d, score_reader::musicxml::ExportFormat format);
// The transposed PDF written to a path: the error text, or none. Within an export it writes
// from the document lent to it; otherwise the document is lent for the write.
std::optional<std::string> export_pdf_to(TranspositionState& t, const Deps& d, const std::filesystem::path& path);
// The bar fixer opened on the first bar, by number, that the transposition left as printed: a bar
// whose left edge starts one of its page's tinted rectangles, which covers the bar's staff.
void fix_first_bar_left_as_printed(TranspositionState& t, const Deps& d);
// The page painting's layer that draws the page in another key (none while untransposed).
void install_layer(TranspositionState& t, const Deps& d, canvas::paint::MarkupInput& in);
// Frame step: the reading kept in step with the score, and the window while open.
void window_step(TranspositionState& t, const Deps& d, platform::shell::Frame& f);
// The window, while open and the score's PDF is there, in a frame with a GUI: drawn, then its
// choices applied in order; `request_repaint` asks for the next frame when they changed something.
void render_transposition_window(TranspositionState& t, const Deps& d, const std::function<void()>& request_repaint);
// Fills the "transposition" slot with that step.
void install(TranspositionState& t, const Deps& d, frame::Registry& slots);

}  // namespace client::transposition

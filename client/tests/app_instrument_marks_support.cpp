// The instrument tools' application tests' reach into the board's, the chrome's,
// the overlays' and the settings' state, declared in app_instrument_marks_support.hpp (the
// instrument tools' own state, the painted layers and the stored records are reached in files of
// their own beside this one): only this file reaches the states it reads.
#include "client/tests/app_instrument_marks_support.hpp"

#include <fstream>
#include <iterator>

#include "client/src/app/app.hpp"

#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/audio/metronome_driver.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/ui/chrome/islands.hpp"
#include "client/src/history/history.hpp"
#include "client/src/barre_label/barre_label.hpp"

namespace client::app::instrument_testing {

// Empties the optional in the tools' state and nothing else: the document's records and the tool
// in hand stay as they were.
void clear_selection(PdfViewerApp& app) { app.board->tools->selection.reset(); }
// Written straight into the state with no click or hit test, so the item's id is not checked
// against the document here.
void select(PdfViewerApp& app, const tools::SelectedItem& item) { app.board->tools->selection = item; }
std::optional<tools::SelectedItem> selection(const PdfViewerApp& app) { return app.board->tools->selection; }
// Reads a count kept from drawing instead of counting now, so a test must run a frame after a
// change before comparing.
std::size_t marks_shapes(const PdfViewerApp& app) { return app.board->drawn.marks_shapes; }
std::size_t highlighter_shapes(const PdfViewerApp& app) { return app.board->drawn.highlighter_shapes; }
std::optional<std::pair<std::uint16_t, std::array<float, 4>>> audition_selection(const PdfViewerApp& app) {
  return app.board->tools->page.audition.selection;
}
bool score_read(const PdfViewerApp& app) { return modals::score_reading(app) != nullptr; }

tools::ToolType current_tool(const PdfViewerApp& app) { return app.chrome->current_tool; }
void set_current_tool(PdfViewerApp& app, tools::ToolType tool) { app.chrome->current_tool = tool; }
// The application draws in the harness's context, the current one between frames.
std::optional<theme::Rect> island_rect(const PdfViewerApp&, std::string_view name) {
  return ui::chrome::rect_of(ImGui::GetCurrentContext(), name);
}

shared::piano_guide::PianoGuideStyle armed_piano_guide_style(const PdfViewerApp& app) {
  return app.tool_styles->piano_guide_style;
}
std::string settings_notation_recent(const PdfViewerApp& app) { return app.history->config.notation_recent; }
// Reads the settings in memory, which are held apart from both the armed style in `tool_styles`
// and the file on disk.
shared::piano_guide::PianoGuideStyle settings_piano_guide_style(const PdfViewerApp& app) {
  return app.history->config.last_piano_guide_style;
}
std::optional<shared::piano_guide::PianoGuideStyle> settings_file_piano_guide_style(const PdfViewerApp& app) {
  // A file that cannot be opened raises no error here: the text stays empty and goes to the parser
  // like any other.
  std::ifstream in(app.history->path, std::ios::binary);
  // The empty braces are the end-of-stream iterator, so the whole file is read.
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  auto config = history::read_history_json(text);
  if (!config) return std::nullopt;
  return config->last_piano_guide_style;
}
std::string composed_barre_label(const PdfViewerApp& app, std::uint8_t fret) {
  const auto& styles = *app.tool_styles;
  return client::barre_label::compose(styles.barre_fraction, styles.barre_prefix, fret);
}

// Goes through the application's own call, so its side effects happen too, such as silencing a
// ruler's running click track.
void start_metronome(PdfViewerApp& app) { app::practice_calls::metronome(app).start_metronome(); }
void toggle_metronome(PdfViewerApp& app) { app::practice_calls::metronome(app).toggle_metronome(); }

std::optional<BarreDialView> barre_dial(PdfViewerApp& app) {
  const auto& dial = overlays::state(app).barre_dial;
  // Two levels of none: no view means the dial is closed, while a view with an empty `relabel_id`
  // means it is open without a barre to relabel.
  if (!dial) return std::nullopt;
  return BarreDialView{dial->relabel_id};
}
const model::FretboardEditor* chord_editor(const PdfViewerApp& app) {
  const auto& editor = app.overlays->chord_editor;
  // Points into the optional the overlays own, so it must not be kept once the editor may have
  // closed; null when none is open.
  return editor ? &*editor : nullptr;
}

}  // namespace client::app::instrument_testing

// What the instrument tools' application tests read and set of the running application: the
// records stored in its document, the board's, the chrome's, the overlays' and the instrument
// tools' state. Declared here and defined in the app_instrument_*_support.cpp files beside this
// one, which alone read those states; the tests see only the facade, the harness and the records
// they compare.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/model/marks.hpp"
#include "client/src/model/stamps.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/tools/selected_item.hpp"
#include "client/src/tools/tool_type.hpp"
#include "shared/src/hairpin_guide/hairpin_guide.hpp"
#include "shared/src/metric_ruler/metric_ruler.hpp"
#include "shared/src/notation_stamp/notation_stamp.hpp"
#include "shared/src/piano_guide/piano_guide.hpp"
#include "shared/src/piano_guide/piano_guide_style.hpp"
#include "shared/src/piano_keyboard/piano_keyboard.hpp"
#include "shared/src/piano_stamp/piano_stamp.hpp"
#include "shared/src/violin_guide/violin_guide.hpp"
#include "shared/src/staff_bar/staff_bar.hpp"
#include "shared/src/violin_fingerboard/violin_fingerboard.hpp"
#include "shared/src/violin_stamp/violin_stamp.hpp"

namespace client::app {
class PdfViewerApp;
}
namespace client::canvas::paint {
struct MarkupInput;
}

namespace client::app::instrument_testing {

// The kinds of record stored in the document that the tests count.
enum class Stored {
  HairpinGuides,
  Masks,
  MetricRulers,
  ZorvStamps,
  LhStamps,
  StringStamps,
  PianoStamps,
  ViolinStamps,
  PianoKeyboards,
  ViolinHarmonics,
  ChordStamps,
  StaffBars,
  ViolinGuides,
  PianoGuides,
  NotationStamps,
  ViolinFingerboards,
  Barres,
  FretboardDiagrams,
  Strokes,
  Audios,
  Ligados,
  ScorePatches,
};

// How many records of `kind` the document holds.
std::size_t stored_count(const PdfViewerApp& app, Stored kind);
// The ids of the records of `kind`, in order.
std::vector<std::string> stored_ids(const PdfViewerApp& app, Stored kind);
// The authors of the records of `kind`, each once (the records that carry one).
std::set<std::string> stored_authors(const PdfViewerApp& app, Stored kind);
// The position of the first record of `kind` (the right-hand, left-hand and string stamps, chord
// symbols and staff bars carry one); none when there is no record or the kind has no position.
std::optional<std::array<float, 2>> stored_first_pos(const PdfViewerApp& app, Stored kind);

// The records the tests compare field by field, by id.
std::map<std::string, shared::notation_stamp::NotationStampData> stored_notation_stamps(const PdfViewerApp& app);
std::map<std::string, shared::piano_keyboard::PianoKeyboardData> stored_piano_keyboards(const PdfViewerApp& app);
std::map<std::string, shared::violin_fingerboard::ViolinFingerboardData> stored_violin_fingerboards(
    const PdfViewerApp& app);
std::map<std::string, shared::piano_guide::PianoGuideData> stored_piano_guides(const PdfViewerApp& app);
std::map<std::string, shared::hairpin_guide::HairpinGuideData> stored_hairpin_guides(const PdfViewerApp& app);
std::map<std::string, shared::violin_guide::ViolinGuideData> stored_violin_guides(const PdfViewerApp& app);
std::map<std::string, model::BarreData> stored_barres(const PdfViewerApp& app);
std::map<std::string, model::AudioData> stored_audios(const PdfViewerApp& app);
std::map<std::string, model::StrokeData> stored_strokes(const PdfViewerApp& app);
std::map<std::string, model::ZorvStampData> stored_zorv_stamps(const PdfViewerApp& app);
std::map<std::string, model::LhStampData> stored_lh_stamps(const PdfViewerApp& app);
std::map<std::string, model::StringStampData> stored_string_stamps(const PdfViewerApp& app);
std::map<std::string, model::LigadoData> stored_ligados(const PdfViewerApp& app);
std::map<std::string, model::FretboardDiagramData> stored_fretboard_diagrams(const PdfViewerApp& app);
std::map<std::string, shared::staff_bar::StaffBarData> stored_staff_bars(const PdfViewerApp& app);
std::map<std::string, shared::violin_stamp::ViolinStampData> stored_violin_stamps(const PdfViewerApp& app);
std::map<std::string, shared::piano_stamp::PianoStampData> stored_piano_stamps(const PdfViewerApp& app);
std::map<std::string, shared::piano_keyboard::PianoMarkData> stored_piano_marks(const PdfViewerApp& app);

// Writes staff bars into the document as the staff tool stores them; false when no transaction
// could be opened.
bool write_staff_bars(PdfViewerApp& app, const std::vector<shared::staff_bar::StaffBarData>& bars);
// Writes a chord diagram into the document as a record from elsewhere (the board's written state
// untouched).
void write_fretboard_diagram(PdfViewerApp& app, const model::FretboardDiagramData& d);
// The same for a violin fingerboard diagram.
void write_violin_fingerboard(PdfViewerApp& app, const shared::violin_fingerboard::ViolinFingerboardData& d);
void write_piano_keyboard(PdfViewerApp& app, const shared::piano_keyboard::PianoKeyboardData& d);
void write_violin_guide(PdfViewerApp& app, const shared::violin_guide::ViolinGuideData& g);
void write_piano_guide(PdfViewerApp& app, const shared::piano_guide::PianoGuideData& g);
void write_violin_stamp(PdfViewerApp& app, const shared::violin_stamp::ViolinStampData& s);

// Writes a record into the document as one read from the file or sent by a room peer is there:
// the tools' own state beside the document is left as it was.
void write_from_elsewhere(PdfViewerApp& app, const model::StrokeData& r);
void write_from_elsewhere(PdfViewerApp& app, const model::TextData& r);
void write_from_elsewhere(PdfViewerApp& app, const model::LigadoData& r);
void write_from_elsewhere(PdfViewerApp& app, const model::FretboardDiagramData& r);
void write_from_elsewhere(PdfViewerApp& app, const model::AudioData& r);
void write_from_elsewhere(PdfViewerApp& app, const model::ZorvStampData& r);
void write_from_elsewhere(PdfViewerApp& app, const shared::notation_stamp::NotationStampData& r);
void write_from_elsewhere(PdfViewerApp& app, const shared::metric_ruler::MetricRulerData& r);
// A ruler's custom rhythm, written the same way.
void write_rhythm_from_elsewhere(PdfViewerApp& app, const std::string& ruler,
                                 const shared::metric_ruler::CustomRhythm& rhythm);
// The rulers the document holds, and a ruler's custom rhythm there.
std::map<std::string, shared::metric_ruler::MetricRulerData> stored_rulers(const PdfViewerApp& app);
std::optional<shared::metric_ruler::CustomRhythm> stored_rhythm(const PdfViewerApp& app, const std::string& ruler);
void write_piano_stamp(PdfViewerApp& app, const shared::piano_stamp::PianoStampData& s);
void write_piano_mark(PdfViewerApp& app, const shared::piano_keyboard::PianoMarkData& m);

// The masking tape's shared state of tape `id` in the room's map, none when nothing is stored.
std::optional<std::vector<std::uint8_t>> shared_mask_state(PdfViewerApp& app, const std::string& id);

// The instrument layers installed once for page 0 over a 300 x 400 page, as the board installs
// them for a frame, then painted on demand (with the state of the moment they are painted).
class InstrumentLayers {
 public:
  explicit InstrumentLayers(PdfViewerApp& app);
  ~InstrumentLayers();
  InstrumentLayers(const InstrumentLayers&) = delete;
  InstrumentLayers& operator=(const InstrumentLayers&) = delete;

  bool installed(std::size_t hook) const;
  // The shapes layer `hook` paints (which must be installed).
  theme::Shapes paint(std::size_t hook) const;

 private:
  PdfViewerApp& app_;
  std::unique_ptr<canvas::paint::MarkupInput> input_;
};

// The board: its selection and the shapes of the marks drawn in the last frame.
void clear_selection(PdfViewerApp& app);
void select(PdfViewerApp& app, const tools::SelectedItem& item);
std::optional<tools::SelectedItem> selection(const PdfViewerApp& app);
std::size_t marks_shapes(const PdfViewerApp& app);
// The highlighter ink's plain shapes over the visible pages in the last frame.
std::size_t highlighter_shapes(const PdfViewerApp& app);
// The passage audition's selection: its page and normalised rectangle (left, top, right, bottom).
std::optional<std::pair<std::uint16_t, std::array<float, 4>>> audition_selection(const PdfViewerApp& app);
// Whether a reading of the score has arrived.
bool score_read(const PdfViewerApp& app);

// The chrome: the tool in hand, and the rectangle of an island.
tools::ToolType current_tool(const PdfViewerApp& app);
void set_current_tool(PdfViewerApp& app, tools::ToolType tool);
std::optional<theme::Rect> island_rect(const PdfViewerApp& app, std::string_view name);

// The styles the tools are armed with, and the settings' last piano guide style.
shared::piano_guide::PianoGuideStyle armed_piano_guide_style(const PdfViewerApp& app);
shared::piano_guide::PianoGuideStyle settings_piano_guide_style(const PdfViewerApp& app);
// The same as the settings file holds it right now (none when the file does not read).
std::optional<shared::piano_guide::PianoGuideStyle> settings_file_piano_guide_style(const PdfViewerApp& app);
// A barre label as the armed styles compose it for `fret`.
std::string composed_barre_label(const PdfViewerApp& app, std::uint8_t fret);

// The metronome.
void start_metronome(PdfViewerApp& app);
void toggle_metronome(PdfViewerApp& app);

// The overlays: the barre dial (open, and the barre it relabels) and the chord diagram editor.
struct BarreDialView {
  std::optional<std::string> relabel_id;
};
std::optional<BarreDialView> barre_dial(PdfViewerApp& app);
const model::FretboardEditor* chord_editor(const PdfViewerApp& app);

// The instrument tools.
bool ruler_playing(const PdfViewerApp& app);
std::optional<std::string> playing_ruler(const PdfViewerApp& app);
bool palette_open(const PdfViewerApp& app);
// The notation symbol armed for the next click (255 when none is), and the settings' recent
// symbols as they store them.
std::uint8_t armed_notation_symbol(const PdfViewerApp& app);
void arm_notation_symbol(PdfViewerApp& app, std::uint8_t symbol);
std::string settings_notation_recent(const PdfViewerApp& app);
// Whether a note of a staff bar is picked.
bool staff_note_picked(const PdfViewerApp& app);
std::optional<std::string> palette_stamp(const PdfViewerApp& app);
// The part of the palette's body in view in the last frame it was shown (screen points).
theme::Rect palette_view(const PdfViewerApp& app);
// The keyboard inspector's editor: the diagram it edits, its octaves, and its dots taken off.
std::optional<std::string> keyboard_editor_id(const PdfViewerApp& app);
std::uint8_t keyboard_editor_octaves(const PdfViewerApp& app);
void clear_keyboard_editor_keys(PdfViewerApp& app);
// The fingerboard inspector: open or not, and the dots of a string set in it.
bool fingerboard_panel_open(const PdfViewerApp& app);
shared::violin_fingerboard::ViolinFingerboardData fingerboard_panel_data(const PdfViewerApp& app);
void set_fingerboard_panel_dots(PdfViewerApp& app, std::size_t string,
                                std::vector<shared::violin_fingerboard::FingerboardDot> dots);
// A piano guide waiting for its dial's mark.
bool piano_guide_pending(const PdfViewerApp& app);
// The chord player: playing or not, muted on this device, and who hears it.
bool chord_player_running(const PdfViewerApp& app);
bool chord_player_muted(PdfViewerApp& app);
void set_chord_audience(PdfViewerApp& app, std::uint8_t audience);
void stop_chord(PdfViewerApp& app);

}  // namespace client::app::instrument_testing

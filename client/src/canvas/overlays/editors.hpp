#pragma once
// The editors shown in place over a page, as rules over plain inputs and writes into the
// collaborative document: where a diagram editor sits and when it closes, the chord-diagram
// editor's clicks and barre drags, the text input's and comment composers' outcomes, and the
// stores that a commit makes. Records are found in the collaborative document (so that editing
// works the same in a room as alone) and written through the view-frame codec.
#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/model/comment_data.hpp"
#include "client/src/model/marks.hpp"
#include "client/src/sidecar/sidecar_types.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/tools/hit_hooks.hpp"
#include "platform/src/crdt/doc.hpp"
#include "shared/src/comment_sign/comment_sign.hpp"

namespace client::canvas::overlays::editors {

using theme::Rect;
using theme::Vec2;

// ---- the pass --------------------------------------------------------------------------------

// The overlays of one page in the order they are shown.
enum class Overlay : std::uint8_t {
  ChordDiagram,
  Fingerboard,
  Keyboard,
  TextInput,
  CommentInput,
  BarreDial,
  PianoGuideDial,
  NotationPalette,
  CommentEdit,
};
inline constexpr Overlay kPassOrder[] = {Overlay::ChordDiagram,   Overlay::Fingerboard, Overlay::Keyboard,
                                         Overlay::TextInput,      Overlay::CommentInput, Overlay::BarreDial,
                                         Overlay::PianoGuideDial, Overlay::NotationPalette, Overlay::CommentEdit};
// Every overlay but the piano guide dial (itself worked by dragging) hides while the page is
// dragged.
bool shown_during_drag(Overlay o);

// The pass over one page: each overlay's step in the order above, those hidden during a drag
// skipped (their states untouched, so they reappear when the drag ends). A step left empty is
// skipped too.
using OverlaySteps = std::array<std::function<void()>, std::size(kPassOrder)>;
void run_pass(const OverlaySteps& steps, bool page_dragged);

// ---- diagram editors -----------------------------------------------------------------------------

// The editor's top-left: its anchor, held inside the visible area (the upper bound first, so a
// visible area smaller than the editor keeps its top-left corner).
Vec2 place_editor(Vec2 anchor, Vec2 size, const Rect& visible);

// Closing: Done, Escape, or (once armed) a click more than 2 points outside the editor. The first
// frame an editor shows arms it without testing, so the click that opened it cannot close it.
struct EditorFrame {
  bool done = false;
  bool escape = false;
  bool clicked = false;
  std::optional<Vec2> pointer;
};
bool editor_closes(bool& armed, const EditorFrame& f, const Rect& editor);

// The chord-diagram editor: scale max(4 × size, 190); the grid box padded by 0.13 × scale and a
// Done strip of 0.22 × scale below.
float chord_editor_scale(float diagram_size);
Vec2 chord_editor_size(Vec2 grid_box, float scale);

// A cell of the chord grid under the pointer.
struct Cell {
  enum class Kind { None, OpenMute, Fret } kind = Kind::None;
  int string = 0;  // 1..6
  std::uint8_t fret = 0;
};
// A click: the open/mute marker cycles none → open → muted; a fret cell cycles no dot, finger 0
// .. 5, no dot. True when the diagram changed.
bool chord_click(model::FretboardDiagramData& d, const Cell& cell);
// The end of a drag from `start` (a fret cell); the same fret puts a barre across (or takes the
// same barre away). True when the diagram changed.
bool chord_drag_end(model::FretboardEditor& e, const Cell& start, const Cell& end);

struct Target;

// The chord-diagram tool's settings a new diagram starts from.
struct ChordTool {
  std::array<std::uint8_t, 4> color = {0, 0, 0, 255};
  float size = 60.0f;
  std::uint8_t frets = 4;
  std::uint8_t starting_fret = 1;
  std::vector<std::string> tuning;
};
// An editor on a new, empty diagram with its box's corner at `at` (view frame).
model::FretboardEditor new_chord_editor(std::string id, std::string author, std::uint16_t page, Vec2 at,
                                        const ChordTool& tool);
// An editor on a diagram already stored (view frame); none when the document does not hold it.
std::optional<model::FretboardEditor> reopen_chord_editor(const platform::crdt::Doc& doc, std::string_view id);
bool chord_diagram_empty(const model::FretboardDiagramData& d);
// Stores the editor's diagram under its id in "fretboard_diagrams_map" (and the sidecar state
// outside a room) and remembers it as the last stored one. An emptied diagram that had been
// stored is removed instead (and forgotten); an empty new one writes nothing. True when the
// document changed.
bool commit_chord_diagram(const Target& t, model::FretboardEditor e, std::optional<std::string>& last_stored);

// ---- text and comment inputs ----------------------------------------------------------------------

enum class Outcome { Stay, Commit, Cancel };

struct TextFrame {
  bool tool_still_valid = true;  // Text, or the Mover while an existing text is edited
  bool escape = false;
  bool lost_focus = false;
  bool enter = false;
  bool shift = false;
};
// Shift+Enter is a line break, not a commit.
Outcome text_outcome(const TextFrame& f);
bool text_tool_valid(std::string_view tool, bool editing_existing);
// Trailing white space dropped; leading white space kept.
std::string text_to_store(std::string_view buffer);
// White space dropped at both ends.
std::string comment_to_store(std::string_view buffer);

struct ComposerFrame {
  bool dismiss = false, send = false;
  bool escape = false;
  bool enter = false, shift = false;
  bool lost_focus = false;
  bool own_control_used = false;  // a formatting or sign control of the composer
  bool pointer_over = false;
};
Outcome composer_outcome(const ComposerFrame& f);
// Whether the comment editor's field takes the focus after this frame's composer: only when it
// has none, no control of the composer was used, neither send nor dismiss was pressed, and the
// editor stays open (a focus left on a field no longer drawn would keep the keys from every other).
bool edit_field_takes_focus(const ComposerFrame& f, bool has_focus_now);

// ---- stores ----------------------------------------------------------------------------------------

// What a commit needs of the place it writes to.
struct Target {
  platform::crdt::Doc* doc = nullptr;
  sidecar::SidecarState* state = nullptr;
  bool in_room = false;
  // The room's own copy of this user's private comments (the settings' room comment cache);
  // needed in a room.
  std::vector<model::CommentData>* private_cache = nullptr;
  // The search that also removes a mark with what belongs to it (the hit test's): an emptied
  // chord diagram is removed through it; none: the diagram stays.
  const tools::HitSearch* hits = nullptr;
};

// A new text (view frame): none when its stored text is empty. Also kept in the sidecar state
// outside a room.
std::optional<model::TextData> commit_new_text(const Target& t, model::TextData text);

// A pick on the barre dial: relabel the barre of `relabel_id` when the document still holds it,
// else a new horizontal barre from `fresh`. Kept in the sidecar state outside a room.
model::BarreData store_barre_pick(const Target& t, const std::optional<std::string>& relabel_id,
                                  model::BarreData fresh, std::string label);

// The comment being edited, read from the collaborative document in the view frame.
std::optional<model::CommentData> find_comment(const platform::crdt::Doc& doc, std::string_view id);

// A new comment (view frame) with its privacy and sign. In a room a private comment stays in this
// client's own cache and never enters the shared document (its text would reach every peer);
// alone it is kept in "comments_map" with its private mark. False when nothing was stored (an
// empty text).
bool commit_new_comment(const Target& t, model::CommentData c, bool is_private,
                        const std::optional<shared::comment_sign::CommentSignSpec>& sign);

// A save of the comment editor: in a room a private comment is rewritten in this client's own
// cache (and a comment made private there leaves the shared document); otherwise the document's
// comment, privacy mark and sign are rewritten together. True when something changed.
bool save_comment_edit(const Target& t, const std::string& id, std::string_view text, bool is_private,
                       const std::optional<shared::comment_sign::CommentSignSpec>& sign);

// ---- the barre dial's frame ----------------------------------------------------------------------

struct BarreDialFrame {
  bool pointer_in_visible = true;
  bool clicked = false;
  bool escape = false;
  Vec2 delta;  // pointer − centre
  std::string fraction, prefix;  // the Barre tool's
  std::optional<std::string> relabel_id;
  model::BarreData fresh;  // the new barre if none is relabelled: id, author, page, anchor, end x, look
};
struct BarreDialResult {
  enum class Outcome { Open, Stored, Cancelled } outcome = Outcome::Open;
  std::optional<model::BarreData> stored;
};
// One frame of the open barre dial: a click in a sector stores the barre with that fret's label;
// a click in the dead zone or past 320 points, or Escape, cancels.
BarreDialResult barre_dial_frame(const Target& t, const BarreDialFrame& f);

}  // namespace client::canvas::overlays::editors

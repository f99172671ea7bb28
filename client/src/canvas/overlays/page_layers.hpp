#pragma once
// The overlay layers of one page put into the page painting's layer slots: comment badges,
// audio pins, masking tapes, other participants' pointers, presenter flashes, part lines and
// arrival beacons, each from what the frame already knows (no layer decodes a recording or asks
// the network). The board calls `install_page_layers` for each page before painting its marks.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "client/src/canvas/overlays/action_slots.hpp"
#include "client/src/canvas/overlays/layers.hpp"
#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/model/comment_data.hpp"
#include "client/src/tools/verdict_rows.hpp"
#include "shared/src/comment_sign/comment_sign.hpp"
#include "shared/src/score_patch/score_patch.hpp"

namespace client::canvas::overlays {

inline constexpr int kCommentLayer = 29;
inline constexpr int kAudioLayer = 30;
inline constexpr int kTapeLayer = 40;
// After the tape being dragged out: the repaint a running tape flash asks for.
inline constexpr int kTapeFlashLayer = 41;
inline constexpr int kAuditionDialLayer = 42;
inline constexpr int kNotePreviewLayer = 43;
inline constexpr int kDoubtfulBarsLayer = 44;
inline constexpr int kPlayheadLayer = 45;
inline constexpr int kPassageLayer = 46;
inline constexpr int kBarFixerLayer = 47;
inline constexpr int kListenerLayer = 48;
inline constexpr int kPointerLayer = 49;
inline constexpr int kFlashLayer = 50;
inline constexpr int kPartLineLayer = 51;
inline constexpr int kBeaconLayer = 52;

struct CommentLayerState {
  std::optional<std::string> open_id;
  std::set<std::string> private_ids;
  std::map<std::string, std::uint8_t> sign_kinds;  // decoded signs by comment id
  // The whole decoded sign by comment id (its alarm and duration too), for an editor opened on it.
  std::map<std::string, shared::comment_sign::CommentSignSpec> signs;
  std::map<std::string, std::string> sign_captions;
  std::vector<Rush> rushes;
  double now_s = 0;  // the toolkit's clock
  // This user's private comments of the room, kept off the shared document (canonical frame).
  std::span<const model::CommentData> own_private;
  // Called for the open comment with its badge's point, to show its window, and the board's
  // action slots its buttons fill (none: nothing takes them).
  std::function<void(const model::CommentData&, Vec2 at, ActionSlots* slots)> open_window;
};

// The bar fixer's overlay of one page while its session is open (page-normalised rectangles
// x0, y0, x1, y1 in the page's own frame): the bands of the session's bar on the page, and the
// page's bars in doubt.
struct FixerDoubt {
  std::array<float, 4> band{};
  std::uint64_t bar = 0;
  std::string reason;
  bool partly_read = false;
};
struct BarFixerPage {
  // The bands of the session's bar and of the bars played with it, in the order of the bars; a
  // context bar is filled with the context tint and outlined, the session's bar outlined alone.
  struct Band {
    std::array<float, 4> box{};
    bool context = false;
  };
  std::vector<Band> bands;
  std::vector<FixerDoubt> doubts;
  bool original = false;  // the session shows its bar as printed
  Color32 accent{}, border{}, context_tint{};
  // What is picked, and the edit being tried with its other patches (drawn in the accent colour).
  std::optional<std::array<float, 4>> pick;
  std::vector<shared::score_patch::ScorePatch> tried;
  bool music_font = false;
  // The fixer's playback on this page, pulsing with the toolkit's clock.
  std::optional<::client::tools::audition::DialRecord> dial;
  double now_s = 0;
  // The repair tools: the signs the reader could not name (red, the one being named outlined),
  // the boxes of the font picked or hovered (green), and the handles between staves labelled
  // "Join" or "Split".
  std::vector<std::array<float, 4>> unknown_signs;
  std::optional<std::array<float, 4>> sign;
  std::vector<std::array<float, 4>> font_boxes;
  struct Handle {
    float y = 0, left = 0, right = 0;
    bool join = false;
  };
  std::vector<Handle> handles;
  Color32 red{}, green{};
  // How the tags of the bars in doubt and the dial's label are laid out in the toolkit's font
  // (an estimate from the font's average advance without one).
  ::client::tools::audition::Measure measure;
};

// The stored fixes of one page (layers 2 and 3): drawn over the printed music in black, and a dot
// above each bar and staff carrying fixes.
struct FixesPage {
  std::vector<shared::score_patch::ScorePatch> patches;
  std::vector<std::array<float, 2>> marks;
  Color32 mark_color{};
  bool music_font = false;
};
// The printed fingerings the fingering filter hides, covered in white on this screen only.
inline constexpr int kFingeringMaskLayer = 1;
inline constexpr int kBarFixPatchesLayer = 2;
inline constexpr int kBarFixMarksLayer = 3;

// One fix over the page: its white-out with the staff lines inside it drawn again, its redrawn
// segments, then its glyph of the music font (none without that font). A length change draws
// nothing.
void paint_patch(theme::Shapes& out, const paint::PageFrame& frame, geometry::Rotation turn,
                 const shared::score_patch::ScorePatch& patch, Color32 color, bool music_font);
// The dots of a page's fixes: one per bar and staff, at the right edge of the first fix's measure
// (`measure_right` gives it, when the reading has that measure) or of its box, a staff space above
// the staff.
std::vector<std::array<float, 2>> bar_fix_marks(const std::vector<shared::score_patch::ScorePatch>& patches,
                                            const std::function<std::optional<float>(const shared::score_patch::ScorePatch&)>& measure_right);

// Score playback and the audition on one page (layers 42 to 45), as the players report them
// (page-normalised records of this page): the room's audition dial, the tapped note's preview,
// the bars in doubt (while score playback exists and "Play doubtful bars" is on) and the
// playhead. Each is painted in the theme's accent colour.
struct PlaybackPage {
  std::optional<::client::tools::audition::DialRecord> remote_dial;
  std::optional<::client::tools::audition::NotePreview> note_preview;
  std::optional<std::vector<::client::tools::audition::DoubtfulBar>> doubtful;
  std::optional<::client::tools::audition::Playhead> playhead;
  double now_s = 0;  // the toolkit's clock: the dial's pulse and the preview's fade
  Color32 accent{};
};

// The passage audition on one page while its tool is in hand (layer 46), page-normalised
// rectangles x0, y0, x1, y1.
struct PassageSelection {
  std::array<float, 4> rect{};
  bool adjusting = false;  // one of its edges is being dragged
  // The reading's label; none while the reading is not ready.
  std::optional<std::string> label;
  int display_mode = 2;          // the passage's display mode (2 while there is no reading)
  bool playing = false;          // its player is present and not paused
  bool show_unverified = false;  // in display mode 1, the settings show unverified bars
  std::vector<::client::tools::audition::UnreadableBar> unreadable;
  // In display mode 1: whether the settings show a bar's verdict (unset: none is shown).
  std::function<bool(const ::client::tools::audition::UnreadableBar&)> verdict_shown;
  // The passage the selection plays, whose doubtful bars get their verdict rows; none: no rows.
  const ::shared::audition::AuditionPassage* passage = nullptr;
  ::client::tools::audition_verdict::VerdictLookup verdict;
  std::optional<::client::tools::audition_verdict::RowsNote> note;
  std::optional<::client::tools::audition_verdict::InspectedBar> inspected;
  bool picture = false;  // the rows show the bar's picture
};
struct PassagePage {
  std::optional<std::array<float, 4>> drag;  // being dragged out, both ends on this page
  std::optional<PassageSelection> selection;
  std::optional<::client::tools::audition::DialRecord> local_dial;
  std::optional<Vec2> pointer;  // on screen
  double now_s = 0;
  // The texts' sizes in the serif face (the verdict card's body and the note); none: `measure`.
  ::client::tools::audition::Measure serif_measure;
  Color32 accent{};
  // Where the tooltip of the unverified bar under the pointer goes, for the caller to show at
  // the pointer (none: not asked).
  std::optional<::client::tools::audition::Tooltip>* unverified_tip = nullptr;
};
struct PassagePainted {
  std::vector<::client::tools::audition_verdict::ShownThumb> thumbs;
  std::vector<::client::tools::audition_verdict::ShownFix> fixes;
  // The row button under the pointer: its tooltip, and whether it shows the pointing hand.
  std::optional<::client::tools::audition::Tooltip> tooltip;
  bool pointing_hand = false;
};

// Following the player by listening on one page (layer 48), page-normalised boxes of this page.
// Bar following: the lit pieces of bars (the bar's box, the piece's ends as fractions of its width
// and their offsets in beats from the followed position) and the followed bar with its flag and
// confidence; or system following: the system the listener's alignment names.
struct ListenerLitBar {
  std::array<float, 4> box{};
  float from = 0, to = 1;
  float start_offset = 0, end_offset = 0;
};
struct ListenerFollowed {
  std::array<float, 4> box{};
  bool flagged = false;
  float confidence = 0;
};
struct ListenerPage {
  bool bar_following = false;
  std::vector<ListenerLitBar> lit;
  std::optional<ListenerFollowed> followed;
  std::optional<std::array<float, 4>> system;  // system following (when not bar following)
  Color32 positive{};
};

// The painters of page turning by listening.
namespace acoustic_turn {
// The lit piece of a bar's band (the band in screen points): a quad over the band's height from
// its `from` to its `to` fraction, each edge the colour scaled by 0.24 of the band light of its
// offset; nothing for a piece under half a point wide.
theme::Shapes paint_band_piece(theme::Rect band, const ListenerLitBar& piece, theme::Color32 color);
// The follower's dial on a band: a line down the band at `progress` (0..1) of its width inside
// 2 points, in the colour at 45 %, and a disc of 4.5 at its top.
theme::Shapes paint_dial(theme::Rect band, theme::Color32 color, float progress);
}  // namespace acoustic_turn

// The bar fixer's overlay of a page (none: its layer is empty), the stored fixes' patches and marks
// of a page (none: their layers are empty), and where the session's bar was drawn on screen.
class BarFixerLayers {
 public:
  virtual ~BarFixerLayers() = default;
  virtual std::optional<BarFixerPage> bar_fixer(std::uint16_t page) const = 0;
  // The page's stored fixes and their dots, read afresh from `doc`, the document the page painting
  // paints (none without one).
  virtual std::optional<FixesPage> fixes(std::uint16_t page, const platform::crdt::Doc* doc) const = 0;
  virtual void bar_band_drawn(const Rect& band) const = 0;
  // Whether a fix was written or deleted since the last call (a one-shot word, cleared here).
  virtual bool take_fix_written() const = 0;
};

struct PageLayers {
  const CommentLayerState* comments = nullptr;
  // Whose takes of the audio pins this viewer hears; none: layer 30 empty.
  std::optional<TakeViewer> pins;
  // The page's tapes with their animation values, the hover point and the playing tape.
  std::function<TapeLayerInput(std::uint16_t page)> tapes;
  // Whether a tape's flash or unveiling runs at the frame's clock: then the page's paint asks for
  // the next frame at once, after the tape being dragged out (none: layer 41 asks nothing).
  std::function<bool()> tape_flash_running;
  std::span<const RemoteCursor> cursors;
  const PresenterFlashes* flashes = nullptr;
  std::uint64_t flash_now = 0;
  // The score map's part lines of a page, when shown (canonical frame), and the crop's turn.
  std::function<std::vector<PartLine>(std::uint16_t page)> part_lines;
  geometry::Rotation crop_turn;
  // The bar fixer's layers; none: they are empty. It outlives the frame.
  const BarFixerLayers* bar_fixes = nullptr;
  // The rectangles of a page's printed fingerings to cover (page-normalised, canonical frame);
  // none: layer 1 empty.
  std::function<std::vector<std::array<float, 4>>(std::uint16_t page)> fingering_masks;
  // Score playback and audition (none: layers 42 to 45 empty).
  std::function<std::optional<PlaybackPage>(std::uint16_t page)> playback;
  // Told the playhead's rectangle on the screen each time layer 45 paints it.
  std::function<void(const Rect& playhead)> playhead_drawn;
  // (Layer 46, the passage audition, is painted by the audition's own hook,
  // instrument_steps/instrument_step_audition_paint.cpp; the verdict rows keep the buttons they
  // show in the toolkit's memory.)
  // The listening follower (none: layer 48 empty).
  std::function<std::optional<ListenerPage>(std::uint16_t page)> listener;
  // Text sizes for the audition's labels; unset: the proportional font's average advance.
  ::client::tools::audition::Measure measure;
  std::span<const sync::markup_flash::ActiveBeacon> beacons;
  bool dark_rosewood = false;
};

// The page's tapes as layer 40 paints them: the records of "masks_map" on the page in painting
// order (view frame), those the view filter hides dropped, each with its cover from its shared
// state ("mask_states_map") through this participant's flash tracker at `now`; `cover`, when set,
// gives a tape's cover instead (the application's, over the same tracker).
std::vector<TapeOnPage> tapes_on_page(const platform::crdt::Doc& doc, std::uint16_t page,
                                      shared::masking_tape::FlashTracker& tracker, std::uint64_t now,
                                      const paint::MarkupSeams& seams,
                                      const std::function<shared::masking_tape::Cover(std::string_view id)>& cover = {});

// The bar fixer's layer: each bar in doubt washed and tagged, and the session's bar outlined in
// the accent colour when the page holds no bar in doubt or the session shows its bar as printed.
void paint_bar_fixer(paint::LayerContext& ctx, const BarFixerPage& fixer,
                     const std::function<void(const Rect&)>& band_drawn);

// Layers 42 to 45 (`layer` names which), layer 46 and layer 48 of one page. Layer 45 returns the
// playhead's rectangle when it drew one.
std::optional<Rect> paint_playback(paint::LayerContext& ctx, int layer, const PlaybackPage& playback,
                                   const ::client::tools::audition::Measure& measure);
PassagePainted paint_audition(paint::LayerContext& ctx, const PassagePage& passage,
                              const ::client::tools::audition::Measure& measure);
void paint_listener(paint::LayerContext& ctx, const ListenerPage& listener);

// Fills the hooks of layers 29, 30, 40 and 42 to 52 of one page; a layer without its input is
// left empty. The inputs must outlive the painting of the page.
void install_page_layers(paint::MarkupInput& in, const PageLayers& layers);

}  // namespace client::canvas::overlays

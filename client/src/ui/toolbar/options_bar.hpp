#pragma once
// The options bar, the tip pill and the bottom bar in the toolkit, drawn each frame from plain
// records: what the application holds (`BarContext`), what this module keeps between frames
// (`OptionsBarState`), and the services other parts of the program own (`BarServices`, whose
// every answer is "not available" until they are there).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/src/ui/chrome/islands.hpp"
#include "client/src/ui/toolbar/nav_bar.hpp"
#include "client/src/ui/toolbar/dispatch.hpp"
#include "client/src/ui/toolbar/rows.hpp"
#include "client/src/ui/toolbar/rows_gui.hpp"
#include "client/src/ui/toolbar/tips.hpp"
#include "client/src/ui/toolbar/tool_buttons.hpp"
#include "client/src/ui/toolbar/widgets.hpp"
#include "client/src/sidecar/sidecar_types.hpp"
#include "platform/src/crdt/doc.hpp"
#include "shared/src/metric_ruler/metric_ruler_config.hpp"
#include "shared/src/notation_stamp/notation_stamp.hpp"

namespace client::ui::toolbar {

// The armed styles of the tools that the customizing rows update together with a record.
struct ToolStyles {
  Rgba8 pen_color{0x3A, 0x3A, 0x3C, 255};
  float pen_thickness = 3;
  bool pen_straight = false;
  Rgba8 highlighter_color{0xB8, 0x86, 0x0B, 90};
  float highlighter_thickness = 14;
  bool highlighter_straight = false;
  Rgba8 text_color{0x3A, 0x3A, 0x3C, 255};
  float text_size = 18;
  Rgba8 stamp_color{0x3A, 0x3A, 0x3C, 255};
  float stamp_size = 24;
  std::string barre_fraction, barre_prefix = "C";
  shared::metric_ruler::MetricRulerConfig ruler;
  bool ruler_custom = false;
  Rgba8 ruler_color{0x3A, 0x3A, 0x3C, 255};
  float ruler_size = 14;
  uint16_t ruler_bpm = 90;
  uint8_t ruler_rail_mix = 0;
  Rgba8 fretboard_color{0x3A, 0x3A, 0x3C, 255};
  float fretboard_size = 60;
  uint8_t fretboard_frets = 4;
  std::vector<std::string> fretboard_tuning;  // empty: standard
  std::string ligado_articulation;
  Rgba8 ligado_color{0x3A, 0x3A, 0x3C, 255};
  float ligado_thickness = 2;
  float ligado_text_size = 14;
  Rgba8 barre_color{0x3A, 0x3A, 0x3C, 255};
  float barre_thickness = 3;
  MagicPenBase magic_pen{{0x3A, 0x3A, 0x3C, 255}, 3, false, {ToolType::Eraser, ToolType::Text, ToolType::Comment,
                                                               ToolType::Audio, ToolType::Mover}};
};

// What the application holds that the bar reads and writes.
struct BarContext {
  ToolType tool = ToolType::None;
  std::optional<SelectedItem> mover_selection;
  std::optional<SelectedItem> magic_pen_selection;
  bool full_screen = false;
  bool show_tool_settings = true;
  bool timeline_locked = false;
  theme::Rect board;                   // the board area (below the toolbox strip)
  ImGuiContext* gui = nullptr;
  // The tool rail's rectangle and the metronome key's as the chrome laid them out for this frame
  // (the rail's last rectangle before it was laid out): both are drawn after the bar.
  std::optional<theme::Rect> last_tool_rail;
  std::optional<theme::Rect> metronome_key_place;
  float scroll_dim = 1;
  platform::crdt::Doc* doc = nullptr;  // the room document
  // The tools' state beside the document, which the rows' writes keep up; the records shown are
  // read from `doc`, which alone holds the marks of the file and of the room's peers.
  sidecar::SidecarState* cache = nullptr;
  std::optional<std::string> last_placed_barre;
  ToolStyles styles;
  ToolbarsShown toolbars;
  bool document_changed = false;       // raised by the bar; the frame sends the change
  // A settings save that failed, shown once as the status message (empty: nothing to show).
  std::string status_message;
  // The audio status line, when a voice note could not be played.
  std::string audio_status;
};

// What other parts of the program provide. Every default answers "not available".
class BarServices {
 public:
  virtual ~BarServices() = default;
  virtual TipLedger& tips() { return no_tips_; }
  // Settings: the key takes its value from the bar's armed styles (`BarContext::styles`) of this
  // frame; then the settings are saved (a failed save is dropped: the settings in memory stand).
  virtual void set_setting(std::string_view /*key*/) {}
  // A colour or a size key that takes the given value instead of the armed one (a restyled
  // record's look saved as it is, whatever the tool holds).
  virtual void set_colour_setting(std::string_view key, Rgba8 colour) = 0;
  virtual void set_size_setting(std::string_view key, float size) = 0;
  virtual void save_settings() {}
  // The magic pen's settings: the dial's tools (stored as their ids and saved at once; a failed
  // save is dropped like every other), the pen ink it shares with the pen ("last_pen_color",
  // "last_pen_thickness") and its straight-line switch.
  virtual void set_magic_pen_tools(const std::vector<ToolType>&) {}
  virtual void set_pen_ink(Rgba8 /*colour*/, float /*thickness*/) {}
  virtual void set_magic_pen_straight(bool) {}
  // Whether the user may rewrite this mark (its author, a blocked user, the room's rules).
  virtual bool may_move(const SelectedItem&) const { return true; }
  // Hands-free page turning.
  virtual bool hands_free_on() const { return false; }
  virtual bool hands_free_paused() const { return false; }
  virtual void toggle_hands_free_pause() {}
  // The rows that the toolbox draws inside the bar (the inner strips); none drawn until there.
  // The pen-family row reports a change of the barre fraction or prefix.
  virtual bool pen_family_row(Row&, ToolType, ToolStyles&) { return false; }
  virtual void tool_row(Row&, ToolRow, uint8_t /*kind*/, const std::optional<std::string>& /*selected id*/,
                        BarContext&) {}
  // Gives a placed mark a colour and a size or thickness; true when it changed the mark.
  virtual bool restyle_placed(const SelectedItem&, Rgba8 /*colour*/, float /*size*/) { return false; }
  // The row of the tool in hand (draw_tool_options below, unless the program draws it through
  // the application); true when the barre row changed the barre style.
  virtual bool draw_tool_options(BarContext& ctx, Row& row);
  // The options of the Mover's selection (draw_selection_options below, unless the program draws
  // them through the application); false when it has none. The magic pen's base row likewise.
  virtual bool draw_selection_options(BarContext& ctx, Row& row, ToolType tool, SelectedItem selection);
  virtual void draw_magic_pen_base(BarContext& ctx, Row& row);
  // The chord-diagram style of the bar's styles saved and given to the diagram it concerns (the
  // selected one first); true when a diagram was restyled.
  virtual bool arm_fretboard_style() { return false; }
  // The metric ruler settings of the bar's styles made the tool's armed ones and applied to the
  // ruler they concern (the selected one first), its rhythm kept, cut, set or cleared to match;
  // true when a ruler was rewritten.
  virtual bool apply_metric_ruler_arming() { return false; }
  virtual void toast(std::string_view) {}
  // The metric ruler's click track: whether it plays, and the play control's start or stop.
  virtual bool ruler_playing() const { return false; }
  virtual void toggle_metric_ruler_playback() {}
  // A running click track handed the changed ruler settings at once.
  virtual void sync_metric_ruler_playback() {}
  // The notation tool's recent marks and its held mark; a pick arms the mark.
  virtual std::vector<shared::notation_stamp::NotationSymbol> notation_recents() const { return {}; }
  virtual std::optional<shared::notation_stamp::NotationSymbol> notation_held() const { return std::nullopt; }
  virtual void pick_notation_tool_symbol(shared::notation_stamp::NotationSymbol) {}
  // Starts a player on the voice note `pin_id`'s audio (replacing the current one), shown as the
  // note of `author`; the error text when it cannot start. "Not available" where there is no audio.
  virtual std::optional<std::string> play_voice_note(std::string_view /*pin_id*/, const std::vector<uint8_t>& /*wav*/,
                                                     const std::string& /*author*/) {
    return std::string("audio playback is not available");
  }

 private:
  TipLedger no_tips_;
};

// What the bar keeps between frames.
struct OptionsBarState {
  TipState tips;
  ToolChangeRecord tool_change;
  RandomBelow random = default_random();
};

// The options bar, the tip pill and the hands-free pill of one frame.
void render_options_bar(BarContext& ctx, OptionsBarState& state, BarServices& services);
// True while a tempo is typed in the audition row's field of the bar (in the current toolkit).
bool audition_tempo_typing();

// The badge and row of the current tool; true when the barre row changed the label parts.
bool draw_tool_options(BarContext& ctx, Row& row, BarServices& services);
// The options of the Mover's selection; false when it has none and the tool's row is drawn.
bool draw_selection_options(BarContext& ctx, Row& row, BarServices& services, ToolType tool,
                            const SelectedItem& selection);
// The magic pen's base row: its badge, the pen's colour and thickness (stored, saved, and given
// to the stroke it has just drawn or selected), the Dial Tools panel and the straight-line switch.
void draw_magic_pen_base(BarContext& ctx, Row& row, BarServices& services);

// The magic pen's target row for the mark it has just made or selected; raises `barre_changed`
// when the barre label options changed (never lowers it). Draws nothing for a mark it has no
// controls for.
void draw_magic_pen_target(BarContext& ctx, Row& row, BarServices& services, const SelectedItem& target,
                           bool& barre_changed);

// The tip pill (its place from the board, the settings pill of this frame and the rail).
void draw_tip_pill(BarContext& ctx, OptionsBarState& state, BarServices& services);

// The bottom bar, drawn over the application: what it shows, read once a frame, and the
// operations its keys and buttons carry out as they are clicked.
struct BottomBarView {
  BottomBarInput input;
  uint32_t page_index = 0;
  bool metronome_muted = false, audition_muted = false;
  PageViewInput page_view;
  std::function<void()> setlist_controls;  // the setlist's own controls, when it has them
};
struct BottomBarHost {
  virtual ~BottomBarHost() = default;
  virtual BarContext& context() = 0;
  virtual const BottomBarView& view() const = 0;
  virtual void step_page(bool forward) = 0;
  virtual void go_to_page(uint32_t index) = 0;  // an index below the page count
  virtual void toggle_page_view_mode() = 0;
  virtual void toggle_room_metronome_mute() = 0;
  virtual void set_audition_peer_muted(bool muted) = 0;
  virtual void crown_presenter() = 0;
  virtual void stand_down_as_presenter() = 0;
  virtual void trigger_share_room() = 0;
};
void render_bottom_bar(BottomBarHost& app, ImGuiContext* gui);
// The page-view key and the two mutes of the room pill, each drawn in the row with its click
// applied at once.
void page_view_toggle(BottomBarHost& app, Row& row);
void metronome_mute_button(BottomBarHost& app, Row& row);
void audition_mute_button(BottomBarHost& app, Row& row);

}  // namespace client::ui::toolbar

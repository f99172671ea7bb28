#pragma once
// Hand-drawn staff bars: placing a bar, focusing it, writing and reading it, edits (only on bars
// the local user may move), the time signature, the picked note moved or deleted, playing a bar,
// the hit test under a point, the drags of its grips, and the Mover's move.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "client/src/audio/score_player.hpp"
#include "client/src/sidecar/sidecar_types.hpp"
#include "client/src/tools/selected_item.hpp"
#include "platform/src/crdt/doc.hpp"
#include "shared/src/staff_bar/staff_bar.hpp"
#include "shared/src/staff_bar/staff_edit.hpp"
#include "shared/src/staff_bar/staff_layout.hpp"

namespace client::tools::staff {

namespace sb = ::shared::staff_bar;

enum class PickKind { Head, Event };
struct StaffPick {
  PickKind kind = PickKind::Event;
  std::size_t head = 0;
  std::string bar;
  std::size_t event = 0;
  bool operator==(const StaffPick&) const = default;
};

// The part of a bar that a drag holds: the bar itself, its length grip or its size grip.
enum class StaffDragKind : std::uint8_t { Move, Length, Size };

struct StaffDrag {
  std::optional<std::string> id;        // the dragged bar; none: the drag draws a new bar
  std::optional<sb::StaffBarData> bar;  // the bar as it was when the drag began
  StaffDragKind kind = StaffDragKind::Move;
  sb::Vec2 grab{};  // page points
  std::uint16_t page = 0;
};

// What the staff tool holds between frames.
struct StaffState {
  sb::StaffArmed armed;
  std::optional<std::string> focused;
  std::optional<StaffPick> pick;
  std::optional<StaffDrag> drag;
  std::optional<sb::StaffBarData> preview;
  std::optional<std::string> last_placed;
  std::unique_ptr<audio::ScorePlayer> player;
  std::optional<std::string> playing;
  std::optional<sb::StaffBarData> playing_copy;
  std::uint16_t playing_tempo = 0;
  // A value or rest was just picked in the row: the pointer shows the armed glyph off a staff
  // too, until the tool is put down.
  bool note_entry = false;

  // Drops everything but playback and the armed note.
  void put_down();
  // Drops the drag under way and its preview.
  void cancel_staff_drag();
};

struct StaffContext {
  platform::crdt::Doc& doc;
  sidecar::SidecarState& state;
  std::string local_user;
  StaffState& staff;
  std::optional<tools::SelectedItem>& selection;
  std::uint8_t output_mode = 0;  // the audio output mode (1: synthetic)
  std::uint16_t tempo = 100;     // the metronome's tempo as the caller reads it
  std::uint8_t instrument = 1;   // the audition instrument as the caller chooses it
  // Whether the local user may change a stored mark (the move rule); unset: every mark.
  std::function<bool(std::string_view id, std::string_view author)> may_change;
  std::function<void()> silence_others;  // the tape, score, passage and chord players
  std::function<void(const std::string&)> toast;
  std::function<void()> close_undo_step;
  std::function<void(const sb::StaffArmed&)> save_settings;  // "last_staff_armed"
  std::function<std::string()> new_id;                       // unset: a time-ordered UUID
  // The application's own operations, where it binds them: placing, focusing, writing and playing
  // a bar, and the bar a drag would leave. Unset: this module's functions of the same names.
  std::function<std::string(std::uint16_t, std::optional<sb::Vec2>, float, float, float, float)> place;
  std::function<void(std::string_view)> focus;
  std::function<void(const sb::StaffBarData&)> write;
  std::function<void(std::string_view)> play;
  std::function<std::optional<sb::StaffBarData>(float, float, float, float, float)> drag_result;

  bool allowed(const sb::StaffBarData& b) const { return !may_change || may_change(b.id, b.author); }
};

std::string place_staff(StaffContext& c, std::uint16_t page, std::optional<sb::Vec2> drag_end, float x, float y,
                        float page_w, float page_h);
void focus_staff(StaffContext& c, std::string_view id);
void write_staff(StaffContext& c, const sb::StaffBarData& bar);
std::optional<sb::StaffBarData> stored_staff(const StaffContext& c, std::string_view id);
// The same read inside a transaction the caller holds (the canvas's pointer glyph, which has just
// asked `staff_at` in it).
std::optional<sb::StaffBarData> stored_staff(const platform::crdt::Doc& doc, const platform::crdt::ReadTxn& txn,
                                             std::string_view id);
bool update_staff(StaffContext& c, std::string_view id, const sb::StaffEdit& edit);
bool set_staff_time(StaffContext& c, std::optional<sb::TimeSig> time);
std::optional<std::pair<StaffPick, sb::StaffBarData>> staff_note(const StaffContext& c);
bool shift_staff_note(StaffContext& c, int delta);
bool delete_staff_note(StaffContext& c);
void play_staff(StaffContext& c, std::string_view id);
void stop_staff(StaffState& s);
std::optional<sb::StaffBarData> staff_drag_result(const StaffContext& c, float nx, float ny, float view_w,
                                                  float view_h, float zoom);
// The bar and its part under a point (the focused bar tried first, with its grips).
std::optional<std::pair<std::string, sb::StaffPart>> staff_at(const platform::crdt::ReadTxn& txn, std::uint16_t page,
                                                               const std::optional<std::string>& focused, float nx,
                                                               float ny, float view_w, float view_h, float zoom);
// The bar whose drawn bounds hold the point, for the hit test across kinds (no tolerance), read
// in the hit test's write transaction; the read form serves the searches that hold only a read
// transaction (the hover and the clicks).
std::optional<tools::SelectedItem> staff_item_at(const platform::crdt::TransactionMut& txn, std::uint16_t page,
                                                 float nx, float ny, float view_w, float view_h, float zoom);
std::optional<tools::SelectedItem> staff_item_at(const platform::crdt::ReadTxn& txn, std::uint16_t page, float nx,
                                                 float ny, float view_w, float view_h, float zoom);
// A bar from one value of the document's map, in the view frame: none for a value that is not a
// byte buffer or whose bytes do not read as a bar.
std::optional<sb::StaffBarData> decode(const platform::crdt::Value& value);
// A click on a bar's part: play, pick a head or rest, or write the armed note. `local_x`: the
// click's distance from the bar's origin in page points. Returns whether the bar was written.
bool staff_part_click(StaffContext& c, const std::string& id, const sb::StaffPart& part, float local_x);
std::optional<std::string_view> staff_cursor_glyph(const sb::StaffArmed& armed, bool staff_tool, bool over_staff);
// Moves a bar by a page-fraction offset in the caller's transaction (across pages as the page count
// allows) and puts the moved copy, in the unturned page frame, in the bar map the caller hands in.
void move_in(platform::crdt::TransactionMut& txn, sidecar::ById<sb::StaffBarData>& bars, std::string_view id,
             std::uint16_t page_count, float dx, float dy);

}  // namespace client::tools::staff

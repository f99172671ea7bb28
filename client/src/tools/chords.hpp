#pragma once
// Chord symbols above the staff: the click that places one (lifted onto the staff it belongs
// to), the editor on a stored symbol, arming a chord (which rewrites the symbol being edited),
// the hit test, moving, sounding a chord, and a room peer's audition. A symbol someone else owns
// is rewritten only when the local user may move it; the room's host plays no peer's audition.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/src/audio/score_player.hpp"
#include "client/src/sidecar/sidecar_types.hpp"
#include "client/src/tools/selected_item.hpp"
#include "platform/src/crdt/doc.hpp"
#include "shared/src/chord_symbol/layout.hpp"
#include "shared/src/chord_symbol/room.hpp"
#include "shared/src/chord_symbol/voicing.hpp"
#include "shared/src/room_messages/chord_audition.hpp"

namespace client::tools::chords {

namespace cs = ::shared::chord_symbol;

struct ChordArming {
  cs::Chord chord;
  cs::NotationStyle style = cs::NotationStyle::Standard;
  std::array<std::uint8_t, 4> color = {0, 0, 0, 255};
  float size = 20.0f;
};

struct ChordContext {
  platform::crdt::Doc& doc;
  sidecar::SidecarState& state;
  std::string local_user;
  ChordArming& armed;
  std::optional<tools::SelectedItem>& selection;
  std::optional<std::string>& last_placed;
  std::optional<std::string>& edited;  // the stamp the editor is open on
  std::string* editor_text = nullptr;
  bool* editor_open = nullptr;
  bool timeline_locked = false;
  // Whether the local user may change a stored mark (the move rule); unset: every mark.
  std::function<bool(std::string_view id, std::string_view author)> may_change;
  // The staff boxes of a page, page-normalised; unset (no reading of the score): none.
  std::function<std::vector<cs::layout::StaffBox>(std::uint16_t page)> staff_boxes;
  std::function<void()> close_undo_step;
  std::function<void(const ChordArming&)> save_settings;  // last_chord, _style, _color, _size
  // Keeps an armed chord and look as the tool's without saving them (a stamp opened in the editor).
  std::function<void(const ChordArming&)> arm;
  std::function<std::string()> new_id;                    // unset: a time-ordered UUID

  bool allowed(std::string_view id, std::string_view author) const { return !may_change || may_change(id, author); }
  void undo_boundary() const {
    if (close_undo_step) close_undo_step();
  }
};

std::optional<std::string> chords_click(ChordContext& c, std::uint16_t page, float nx, float ny, float view_w,
                                        float view_h, float zoom);
// Opens the editor on a stored stamp the user may change; returns whether it opened.
bool edit_chord(ChordContext& c, std::string_view id);
bool set_armed_chord(ChordContext& c, const cs::Chord& chord);
void write_chord(ChordContext& c, const cs::ChordStampData& stamp);
std::optional<cs::ChordStampData> stored_chord(const ChordContext& c, std::string_view id);
std::optional<tools::SelectedItem> chord_at(const platform::crdt::ReadTxn& txn, std::uint16_t page, float nx,
                                            float ny, float view_w, float view_h, float zoom);
// One value of "chord_stamps_map": a stamp only from a byte-buffer value the record codec reads.
std::optional<cs::ChordStampData> decode(const platform::crdt::Value& value);
void move_in(platform::crdt::Doc& doc, platform::crdt::TransactionMut& txn, sidecar::SidecarState& state,
             std::string_view id, std::uint16_t page_count, float dx, float dy);

// The chord player and the room facts an audition needs.
struct ChordSound {
  std::uint8_t output_mode = 0;  // the audio output mode (1: synthetic)
  std::unique_ptr<audio::ScorePlayer>* player = nullptr;
  std::function<void()> silence_others;  // the tape, score and passage players
  std::function<void(const std::string&)> toast;
};
bool sound_chord(ChordSound& s, std::vector<shared::score_audio::ScoreNote> notes, std::uint8_t instrument,
                 bool muted);

struct AuditionRoom {
  std::string local_user;
  bool in_room = false;
  bool is_host = false;
  std::optional<std::string> attested_sender;  // who the server says sent the message
  bool auditions_muted = false;
};
// Plays a peer's chord audition, unless it is one's own or this device hosts the room; returns
// whether it played.
bool ingest_chord_audition(ChordSound& s, const AuditionRoom& room, const shared::room_messages::ChordAudition& m,
                           std::optional<std::string>* sounding_stamp = nullptr);

}  // namespace client::tools::chords

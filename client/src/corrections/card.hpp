#pragma once
// The bar fixer's card beside the bar it looks at, and its menu on the page: drawn every frame
// while they are open, each answers with what the user asked for this frame; the caller carries
// the requests out over the session.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shared/src/glyph_overrides/repair_views.hpp"
#include "client/src/theme/shapes.hpp"
#include "shared/src/score_patch/score_patch.hpp"

namespace client::corrections {

// What the card shows, built each frame by its caller.
struct CardView {
  std::uint8_t confirm_state = 0;
  std::optional<std::uint64_t> bar_number;
  std::optional<std::uint64_t> page;  // 1-based
  std::optional<std::string> doubt_reason;
  std::optional<std::string> padded;
  std::vector<shared::score_patch::ScorePatch> fixes;
  // The pitch, as read, of the note each fix changed (parallel to `fixes`; none when unknown).
  std::vector<std::optional<std::uint8_t>> fixes_from;
  std::optional<std::string> compare_label;
  bool by_eye = false;
  bool bar_unread = false;
  std::optional<std::string> same_issue_label;
  std::optional<std::string> confirmed_too;
  bool also_same_issue = false;
  bool original = false;
  std::optional<theme::Rect> rect;  // the bar's screen rectangle to sit beside
  std::uint8_t scan_status = 255;
  // What is picked on the page: 2 nothing, else a note or sign; a printed sign; a head.
  std::uint8_t pick_kind = 2;
  bool picked_sign = false, picked_head = false;
  bool adding = false, adding_rest = false;
  bool in_hand = false, slur_in_hand = false;
  // The slur tool: 0 off, 1 armed, 2 its first note given, 3 placed.
  std::uint8_t slur_step = 0;
  std::optional<std::uint32_t> picked_length;
  bool picked_rest = false, picked_dotted = false;
  bool context_before = false, context_after = false;
  // The glyph the edit in hand draws (the variant index of its glyph type, with a fingering's digit).
  std::optional<std::size_t> current_sign;
  std::uint8_t current_digit = 0;
  std::optional<std::string> note_name, length_name, new_note_name;
  // Where the picked note's written length sits on the length dial: its value and whether dotted.
  std::optional<std::pair<std::uint8_t, bool>> length_place;
  std::uint8_t note_doubt = 0, note_midi = 0;
  std::string pitch_text;
  // The bar's sound: whether it plays, where the playback is and how long it lasts (seconds),
  // its speed, and whether notes are named in solfège.
  bool playing = false;
  float position_secs = 0, length_secs = 0;
  float speed = 1;
  bool solfege = false;
  std::uint8_t mode = 0;  // 0 fix the bar, 1 what is this, 2 fonts, 3 lines
  std::optional<std::string> message;
  // The repair tools: the Advanced row open, a naming for this score only, the font of the sign
  // being named, the fonts of the page (made only in the Fonts mode), the font picked on the page
  // and whether its row is to be brought into view.
  bool advanced = false, only_this_score = false, bring_font_into_view = false;
  std::optional<std::string> sign_font;
  std::vector<shared::glyph_overrides::ScoreFont> fonts;
  std::optional<std::string> picked_font;
};

struct CardActions {
  bool confirm = false, unconfirm = false, next_problem = false, previous_problem = false, close = false;
  std::optional<bool> set_original, also_same_issue;
  std::optional<float> speed;
  bool toggle_note_names = false, toggle_play = false, undo_lines = false;
  std::optional<std::string> remove;  // a stored fix's id
  std::optional<std::uint8_t> mode;
  // The note work: an edit packed as the fixer's choice (kind in the lowest byte, then its
  // payload), a move by staff steps, a written length, a typed pitch, applying the edit in hand,
  // the note and rest values, the slur, the dot, the note sounded, the note confirmed or not.
  std::optional<std::uint32_t> choose;
  std::optional<std::int8_t> step;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> set_length;
  std::optional<std::string> pitch;
  bool apply = false, pick_slur = false, flip_slur = false;
  std::optional<std::uint32_t> pick_value, pick_rest;
  bool toggle_dotted = false, play_note = false, confirm_note = false, unconfirm_note = false;
  // The pitch field's text as typed this frame.
  std::optional<std::string> pitch_text;
  // The repair tools' requests: the Advanced row, the naming's scope, the sign's name, a font's
  // mark (none: back to Auto), the font row under the pointer, the picked row brought into view.
  std::optional<bool> advanced, only_this_score;
  std::optional<score_reader::pdf::Target> named;
  std::optional<std::pair<std::string, std::optional<shared::glyph_overrides::FontKind>>> font_mark;
  std::optional<std::string> hovered_font;
  bool brought_into_view = false;
};

// Where the card drew its buttons this frame (for pointer scripts).
struct CardLayout {
  theme::Rect window, close, previous, next, confirm, same_issue, original, changes, finish, apply, erase;
  theme::Rect play, play_note, speed, note_names, undo_system;
  theme::Rect context_before, context_after;  // "Prev Bar", "Next Bar"
  std::vector<theme::Rect> modes;    // fix, what is this, fonts, lines
  std::vector<theme::Rect> signs;    // sharp, flat, natural, double sharp, double flat
  std::vector<theme::Rect> steps;    // up, down, up an octave, down an octave
  std::vector<theme::Rect> removes;  // one per fix shown, in order
  theme::Rect advanced;
  std::vector<theme::Rect> names;  // the Signs card's 27 buttons, in order
  std::vector<std::array<theme::Rect, 3>> font_buttons;  // per font row shown: Music, Text, Auto
};

// The card's time caption: "1:05 / 2:06" for 65.4 of 125.5 seconds; "0:00" without a length.
std::string time_caption(float elapsed, float duration);

// "0:07" for 7.4 seconds: minutes and whole seconds.
std::string clock_text(float secs);

// The caption of a fix in the card's list: what was added (a note by its name and octave, in
// letters or solfège), the new length, or the kind of sign drawn.
// What a fix did: "Added G4", "Length 1/8 dotted", and for a note it moved from a pitch read as
// `from`, the move itself ("D5 \u2192 E5").
std::string fix_caption(const shared::score_patch::ScorePatch& fix, bool solfege,
                        std::optional<std::uint8_t> from = std::nullopt);

// The session's two context switches ("Prev Bar", "Next Bar"), which the card turns itself; a
// card drawn without them (a picture of it) turns nothing.
struct ContextSwitches {
  bool* before = nullptr;
  bool* after = nullptr;
};

CardActions render_card(const CardView& view, CardLayout* layout = nullptr, ContextSwitches context = {});

// The menu on a bar of the page.
enum class BarMenuItem { FixThisBar, PlayBar, WhatIsThis, Lines };
struct BarMenuAnswer {
  std::optional<BarMenuItem> item;
  theme::Rect rect;  // the menu's rectangle this frame
  std::vector<theme::Rect> items;
};
BarMenuAnswer render_bar_fixer_menu(theme::Vec2 at);

}  // namespace client::corrections

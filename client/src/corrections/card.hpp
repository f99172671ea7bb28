#pragma once
// The bar fixer's card beside the bar it looks at, and its menu on the page: drawn every frame
// while they are open, each answers with what the user asked for this frame; the caller carries
// the requests out over the session.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/src/theme/shapes.hpp"
#include "shared/src/score_patch/score_patch.hpp"

namespace client::corrections {

// What the card shows, built each frame by its caller.
struct CardView {
  std::uint8_t confirm_state = 0;
  std::optional<std::uint64_t> bar_number;
  std::optional<std::uint64_t> page;  // 1-based
  std::optional<std::string> failure_name;
  std::optional<std::string> partly_read;
  std::vector<shared::score_patch::ScorePatch> fixes;
  std::optional<std::string> compare_label;
  bool by_eye = false;
  std::optional<std::string> same_issue_label;
  bool also_same_issue = false;
  bool original = false;
  std::optional<theme::Rect> rect;  // the bar's screen rectangle to sit beside
  std::uint8_t scan_status = 255;
  // The bar's sound: nothing to hear in it, whether it plays, where the audition is and how long
  // it lasts (seconds), its speed, and whether notes are named in solfège.
  bool silent = false;
  bool playing = false;
  float position_secs = 0, length_secs = 0;
  float speed = 1;
  bool solfege = false;
  std::uint8_t mode = 0;  // 0 fix the bar, 1 what is this, 2 fonts, 3 lines
  bool compare = false;
  bool hint = false;  // the first-use hint is up
  std::optional<std::string> message;
};

struct CardRequests {
  bool confirm = false, unconfirm = false, next_problem = false, previous_problem = false, finish = false;
  std::optional<bool> set_original, also_same_issue;
  std::optional<float> speed;
  bool toggle_note_names = false, toggle_audition = false, dismiss_hint = false, undo_system = false;
  std::optional<std::string> remove;  // a stored fix's id
  std::optional<std::uint8_t> mode;
  std::optional<bool> compare;
  // The note editing: an option of the draft by its number, a step to the next (1) or previous
  // (-1) note, the length and the pitch (as typed), applying the draft, the values, rests and
  // slurs picked, the dot, the note sounded, the note confirmed or not, the answer to a naming
  // question, the card's text as edited, the second card's switch, and a font marked as music
  // (false) or text (true).
  std::optional<int> choose, step;
  bool set_length = false;
  std::optional<std::string> set_pitch;
  bool apply = false, pick_value = false, pick_rest = false, pick_slur = false, flip_slur = false;
  bool toggle_dotted = false, play_note = false, confirm_note = false, unconfirm_note = false;
  std::optional<std::uint8_t> name_asked;
  std::optional<std::string> text;
  std::optional<bool> second_card;
  std::optional<std::pair<std::string, bool>> mark_font;
};

// The note editing of the bar fixer: the operations that work on the draft fix of the current
// bar through the score's patches. Each is reached only when set.
struct FixerEditing {
  std::function<void(int)> choose;
  std::function<void(int)> step;
  std::function<void()> set_length;
  std::function<void(const std::string&)> set_pitch;
  std::function<bool()> apply;  // false when it refuses
  std::function<void()> pick_value, pick_rest, pick_slur, flip_slur, toggle_dotted, play_note;
  std::function<void()> confirm_note, unconfirm_note;
  std::function<void(std::uint8_t)> name_asked;
  // Marks a font of the score as music or text; the sentence the user is shown.
  std::function<std::string(const std::string& font, bool text)> mark_font;
  // Whether a draft fix waits, and dropping it.
  std::function<bool()> has_draft;
  std::function<void()> drop_draft;
};

// Where the card drew its buttons this frame (for pointer scripts).
struct CardLayout {
  theme::Rect window, previous, next, confirm, same_issue, original, finish;
  theme::Rect play, slower, faster, note_names, hint, undo_system, compare;
  std::vector<theme::Rect> modes;    // fix, what is this, fonts, lines
  std::vector<theme::Rect> removes;  // one per fix shown, in order
};

// "0:07" for 7.4 seconds: minutes and whole seconds.
std::string clock_text(float secs);

CardRequests render_card(const CardView& view, CardLayout* layout = nullptr);

// The menu on a bar of the page.
enum class BarMenuItem { FixThisBar, PlayBar, WhatIsThis, Lines };
struct BarMenuAnswer {
  std::optional<BarMenuItem> item;
  theme::Rect rect;  // the menu's rectangle this frame
  std::vector<theme::Rect> items;
};
BarMenuAnswer render_bar_fixer_menu(theme::Vec2 at);

}  // namespace client::corrections

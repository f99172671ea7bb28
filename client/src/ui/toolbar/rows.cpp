/*
 * Turns toolbar input into decisions and values that the drawing code then shows or stores. The
 * staff part takes one frame's picks, updates the armed settings held by the caller, passes
 * permitted edits to the document and reports what happened in an outcome. The tempo helpers turn
 * typed, dragged and stepped input into beats per minute. Apart from that armed state and the
 * document, the functions keep nothing between calls.
 */
#include "client/src/ui/toolbar/rows.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>

#include "base/src/text_space.hpp"
#include "shared/src/hairpin_guide/hairpin_guide.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"

namespace client::ui::toolbar {

namespace {
using theme::hex;
}  // namespace

Color32 row_accent(AppTheme theme) {
  static constexpr Color32 kAccent[] = {hex(0xD2A05C), hex(0x56565A), hex(0x945517), hex(0x945517), hex(0x1C69C4)};
  // Entries follow theme_index order, so a new theme needs its own entry or the index runs past
  // the array.
  return kAccent[theme::theme_index(theme)];
}

// ---------------------------------------------------------------------------------------------
// Staff

StaffOutcome apply_staff_results(sb::StaffArmed& armed, const StaffResults& r,
                                 const std::optional<std::string>& target, const std::optional<StaffNote>& note,
                                 const std::optional<sb::TimeSig>& shown_time, StaffDocument& doc) {
  StaffOutcome out;
  auto save = [&] { out.saved = true; };
  auto target_ok = [&] { return target && doc.may_move(*target); };
  auto note_ok = [&] { return note && doc.may_move(note->bar_id); };
  if (r.clef) {
    armed.clef = *r.clef;
    save();
    // The pick stays armed and saved even when there is no target bar or the user may not change
    // it.
    if (target_ok() && doc.set_clef(*target, *r.clef)) out.document_changed = true;
  }
  if (r.time) {
    const std::optional<sb::TimeSig>& t = *r.time;
    // An empty inner value means no time signature and is accepted; an invalid time is dropped
    // before it can be armed.
    if (!t || t->valid()) {
      armed.time = t;
      save();
      if (doc.set_time(t)) out.document_changed = true;
    }
  }
  if (r.custom_time) {
    out.time_field_text = shown_time ? shown_time->label() : std::string();
    out.open_time_field = true;
  }
  if (r.value) {
    armed.value = *r.value;
    out.note_entry = true;
    save();
    if (note_ok() && doc.set_value(*note, *r.value)) out.document_changed = true;
  }
  if (r.dot) {
    if (!note) {
      armed.dotted = !armed.dotted;
      save();
    } else {
      const bool next = !note->dotted;  // the note's opposite, not the armed one's
      armed.dotted = next;
      save();
      if (note_ok() && doc.set_dotted(*note, next)) out.document_changed = true;
    }
  }
  if (r.rest) {
    armed.rest = !armed.rest;
    out.note_entry = true;
    save();
    // Only switching rest on rewrites the selected note; switching it off just changes the armed
    // setting.
    if (armed.rest && note && note->has_heads && note_ok() && doc.make_rest(*note)) {
      out.document_changed = true;
      out.head_deselected = true;
    }
  }
  if (r.chord) {
    armed.chord = !armed.chord;
    save();
  }
  if (r.accidental) {
    armed.accidental = *r.accidental;
    save();
    if (note && note->head && note_ok() && doc.set_head_accidental(*note, *r.accidental)) out.document_changed = true;
  }
  if (r.colour) {
    armed.color = *r.colour;
    save();
    if (target_ok() && doc.set_colour(*target, *r.colour)) out.document_changed = true;
  }
  // Playing needs no edit permission, and it runs last, after this frame's edits.
  if (r.play && target) doc.play(*target);
  return out;
}

// The sum is made in int, so 125 + 7 = 132 saturates at 127 instead of wrapping negative.
int8_t stepped_head(int8_t step, int delta) { return int8_t(std::clamp(int(step) + delta, -128, 127)); }

theme::Shapes paint_move(theme::Rect r, bool up, bool octave, Color32 colour) {
  const float w = r.width(), h = r.height();
  // Screen y grows downward, so -1 puts the tip above the middle.
  const float g = up ? -1.0f : 1.0f;
  const float c = r.min.y + h / 2, x = r.min.x + 0.32f * w, a = 0.42f * h, o = 0.2f * h;
  const theme::Stroke stroke{1.6f, colour};
  theme::Shapes out;
  out.push_back(theme::LineShape{{x, c - g * a}, {x, c + g * a}, stroke});
  auto head = [&](float tip_y) {
    out.push_back(theme::LineShape{{x, tip_y}, {x - o, tip_y - g * o}, stroke});
    out.push_back(theme::LineShape{{x, tip_y}, {x + o, tip_y - g * o}, stroke});
  };
  head(c + g * a);
  if (octave) head(c + g * (a - 1.1f * o));
  out.push_back(theme::EllipseShape{{r.min.x + 0.76f * w, c + g * 0.22f * h}, {0.17f * w, 0.12f * h}, colour, {}});
  return out;
}


// ---------------------------------------------------------------------------------------------
// Chord

bool may_send_to_room(bool connected, AuditionAudience audience, bool hosts) {
  return connected && hosts && audience != AuditionAudience::JustMe;
}

// ---------------------------------------------------------------------------------------------
// Audition tempo

uint16_t clamp_audition_bpm(long long bpm) { return uint16_t(std::clamp<long long>(bpm, kAuditionMinBpm, kAuditionMaxBpm)); }

std::optional<uint16_t> typed_tempo(std::string_view text) {
  text = base::trim_unicode_space(text);
  // from_chars rejects a leading plus, so one is removed here; "++90" still fails.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint16_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The end check refuses "90x"; 70000 overflows and gives none, while 300 fits and becomes 240.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return clamp_audition_bpm(v);
}

uint16_t dragged_tempo(uint16_t start, float dx) {
  if (!std::isfinite(dx)) return start;
  // The offset counts from the drag's start, so rounding does not build up: 120 dragged 10 points
  // is 122.5, giving 123.
  return clamp_audition_bpm(std::lround(double(start) + double(dx) / 4.0));
}

uint16_t stepped_audition_bpm(uint16_t bpm, int direction) {
  // A direction of zero also steps down. The result may lie outside the audition range: 32 gives
  // 27.
  return uint16_t(std::max(0, int(bpm) + (direction > 0 ? 5 : -5)));
}

// ---------------------------------------------------------------------------------------------
// Masking tape

std::string flash_chip_label(uint32_t ms) {
  // Tests the clamped time, as the options row does when it marks the current entry.
  if (shared::masking_tape::clamp_flash_ms(ms) == 0) return "Flash off \u23f7";
  return "Flash " + shared::masking_tape::flash_label(ms) + " \u23f7";
}

}  // namespace client::ui::toolbar

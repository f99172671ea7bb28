// The preferences window's pages of the board's tools, page turning (camera and listening), the
// page-turn pedal and the metronome. Each edits a working copy and stores and saves it in the
// frame it changes.
#include "client/src/preferences_window/preferences_window.hpp"
#include "client/src/theme/base_controls.hpp"
#include "client/src/preferences/preferences_controls.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "client/src/board/board_state.hpp"
#include "client/src/audio/audio_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/ui/chrome/gui.hpp"
#include "client/src/history/history.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "client/src/ui/toolbar/toolbox.hpp"
#include "client/src/ui/rails.hpp"
#include "client/src/theme/dropdown.hpp"
#include "client/src/theme/item.hpp"
#include "client/src/hands_free/hands_free.hpp"
#include "client/src/practice/acoustic_turn.hpp"
#include "client/src/practice/hands_free.hpp"
#include "shared/src/metronome/metronome.hpp"
#include "shared/src/smart_ink/smart_ink.hpp"

namespace client::preferences_window {

namespace gs = shared::gesture;
namespace ip = shared::instrument_profile;

namespace {

// A wrapping row of chips: each chip is placed after the previous one while it fits.
class ChipFlow {
 public:
  explicit ChipFlow(float spacing_x = 8, float spacing_y = 6) : dx_(spacing_x), dy_(spacing_y) {
    // The right edge is measured once, in screen coordinates, from where the cursor stands now. So
    // the flow has to be built where its row begins, in the window that holds the chips, and after
    // the spacing above it.
    right_ = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  }
  // Places a chip against the last item the toolkit drew, so nothing else may be drawn between two
  // chips of one flow. The width is worked out before drawing: the label at size 13 plus 20. With
  // the last chip ending at x 300 and a label 60 wide, the new one would end at 300 + 8 + 80 = 388
  // and stays on the line if right_ is at least that.
  theme::Response chip(std::string_view label, bool on) {
    if (count_++ > 0) {
      const float width = theme::measure_text(label, 13).x + 20;
      if (ImGui::GetItemRectMax().x + dx_ + width <= right_) {
        ImGui::SameLine(0, dx_);
      } else {
        // The cursor has already moved down by the toolkit's own item spacing, so only the
        // difference from dy_ is asked for. With an item spacing of 4 and a dy_ of 6, that is 2.
        space(dy_ - ImGui::GetStyle().ItemSpacing.y);
      }
    }
    return preferences::chip(label, on);
  }

 private:
  float dx_, dy_, right_;
  int count_ = 0;
};

// What the camera reads of the face, while it runs.
struct GestureReading {
  float eyes_closed = 0, lips_left = 0, lips_right = 0, hold = 0;
  bool looking_away = false;
};
// Empty when the camera has no reading to give, which is not the same as a reading of zeros. The
// page hides its meters on empty and draws them at nought on zeros.
std::optional<GestureReading> gesture_reading(const Deps& d) {
  const auto r = practice::hands_free::readings(*d.hands_free);
  if (!r) return std::nullopt;
  return GestureReading{r->blink, r->lip_left, r->lip_right, r->blink_progress, r->away};
}
std::optional<float> head_tilt(const Deps& d) { return practice::hands_free::head_tilt(*d.hands_free); }
bool camera_running(const Deps& d) { return d.hands_free->camera_running(); }

// ------------------------------------------------------------------------------------------------
// Auto Page Turn

const std::vector<std::pair<gs::NavAction, std::string_view>>& action_choices() {
  // Built on the first call and kept while the program runs. The pairs hold views of the labels,
  // not copies, so action_label has to return text that lives as long, such as literals.
  static const std::vector<std::pair<gs::NavAction, std::string_view>> kChoices = [] {
    std::vector<std::pair<gs::NavAction, std::string_view>> v;
    for (gs::NavAction a : {gs::NavAction::PageDown, gs::NavAction::PageUp, gs::NavAction::ScrollDown,
                            gs::NavAction::ScrollUp, gs::NavAction::Disabled})
      v.emplace_back(a, action_label(a));
    return v;
  }();
  return kChoices;
}

// Draws one gesture's title, action, sensitivity and meters. It writes straight into the config it
// is given and saves nothing: hands_free_half passes its working copy and compares it once the
// three rows are done. Rows run blink, lip right, lip left, but the peaks run eyes, left, right,
// so row 1 reads peaks[2] and row 2 reads peaks[1].
void gesture_block(int row, gs::GestureConfig& config, const std::optional<GestureReading>& reading,
                   const std::array<float, 3>& peaks) {
  const Palette p = palette();
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kRows = {{
      {"Long Blink", "Close both eyes and hold them shut. Ordinary blinks never count."},
      {"Lip Right", "Hold your lips to your right."},
      {"Lip Left", "Hold your lips to your left."},
  }};
  gs::NavAction& action = row == 0 ? config.mapping.long_blink : row == 1 ? config.mapping.lip_right : config.mapping.lip_left;
  gs::GestureSensitivity& sensitivity =
      row == 0 ? config.sensitivity.long_blink : row == 1 ? config.sensitivity.lip_right : config.sensitivity.lip_left;
  const auto [title, row_hint] = kRows[static_cast<std::size_t>(row)];
  // The three rows draw chips with the same labels, and the toolkit tells controls apart by ID.
  // Without the row's number in it, a click on one row's chip could be taken for another's.
  ImGui::PushID(row);
  space(12);
  line(title, 14, p.strong);
  hint(row_hint);
  space(4);
  draw_choice_dropdown(std::string("hands_free_action_dropdown") + std::string(title), action,
                       action_choices(), action_label);
  space(8);
  ChipFlow flow;
  // The index is cast to the sensitivity, so this counts on the five levels having the values 0 to
  // 4. A level added to the enum needs the bound raised as well.
  for (std::uint8_t i = 0; i < 5; ++i) {
    const auto s = static_cast<gs::GestureSensitivity>(i);
    if (flow.chip(sensitivity_label(s), s == sensitivity).clicked) sensitivity = s;
  }
  if (reading) {
    space(4);
    if (row == 0) {
      // The mark comes from the sensitivity after the chips above, so a level clicked in this
      // frame moves its mark at once.
      meter("Eyes closed", reading->eyes_closed, peaks[0], eyes_closed_mark(sensitivity));
      // The hold keeps no peak between frames. The present value is passed as its own peak, so
      // only the mark at 1.0 stands apart from the bar.
      meter("Held", reading->hold, reading->hold, 1.0f);
    } else if (row == 1) {
      meter("Lips right", reading->lips_right, peaks[2], lip_mark(sensitivity));
    } else {
      meter("Lips left", reading->lips_left, peaks[1], lip_mark(sensitivity));
    }
  }
  ImGui::PopID();
}

void hands_free_half(PreferencesWindowState& w, const Deps& d) {
  const Palette p = palette();
  history::HistoryConfig& c = d->history()->config;
  // Not stored: every start of the application begins with it off.
  bool& enabled = c.hands_free.enabled;
  // The switch works on the live setting, not on the working copy below, so the status line
  // already follows a click made in this frame. As the flag lies outside the compared config,
  // flipping it alone causes no save here.
  w.hands_free_switch = toggle_switch(enabled, "Enable Hands-Free Page Turning").rect;
  // The failure is shown only while the switch is off. Turning it on again replaces the message
  // with the state of the camera, even if the failure is still set.
  const std::optional<std::string>& failure = d.hands_free->failure;
  if (!enabled && failure)
    line(*failure, 13, p.danger);
  else if (!enabled)
    line("Off \u2014 the camera is not in use.", 13, p.muted);
  else if (!camera_running(d))
    line("On \u2014 the camera starts when a score is open.", 13, p.success);
  else
    line("On \u2014 watching for gestures.", 13, p.success);
  hint("Turns the page from your face, through the camera, so both hands stay on the instrument.");
  line("\U0001F512 Privacy: the camera picture is read live, in memory, on this computer. It is never recorded, saved "
       "or sent, and nobody in a room can tell hands-free is on.",
       12, p.muted);
  space(12);
  theme::eyebrow("SCROLL DISPLACEMENT");
  space(4);
  // The controls below edit this copy, and the stored config stays as it was until the comparison
  // at the end. That gives one save for a frame with changes and none for a frame without.
  gs::GestureConfig work = c.hands_free.config;
  float& share = work.mapping.scroll_percent;
  {
    ChipFlow flow;
    for (float v : {0.1f, 0.2f, 0.3f, 0.5f, 1.0f}) {
      // Rounded rather than cut off, because a share such as 0.3 has no exact float, and a product
      // falling just under a whole number would lose one percent.
      const long pct = std::lround(v * 100);
      const std::string label = v == 0.3f ? fmt::format("{}% (Default)", pct) : fmt::format("{}%", pct);
      // The share may have come from the slider or from the saved file, so it is matched within
      // 0.001 instead of exactly. A share between the presets, such as 0.25, leaves all five chips
      // unselected.
      if (flow.chip(label, std::fabs(share - v) < 0.001f).clicked) share = v;
    }
  }
  space(8);
  {
    // One colour and three style values are pushed for the small framed box, and as many are
    // popped after EndChild. A push added here needs its pop count changed there, or the style
    // leaks into the rest of the window.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImGui::ColorConvertU32ToFloat4(theme::to_toolkit(p.raised)));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 12);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12, 8));
    ImGui::BeginChild("##scroll_custom", ImVec2(0, 46), true, ImGuiWindowFlags_NoScrollbar);
    theme::label({"Custom:", 12, p.muted});
    ImGui::SameLine(0, 10);
    // The slider works in whole percent while the config keeps a share, so the value is converted
    // on the way in and again on the way out.
    int percent = scroll_slider_percent(share);
    ImGui::SetNextItemWidth(140);
    if (theme::slider_int("##scroll_percent", &percent, 5, 100, "")) {
      // Snaps to the nearest multiple of 5 in whole-number arithmetic: 37 gives 39 / 5 = 7 and so
      // 35, while 38 gives 40 / 5 = 8 and so 40. The ends, 5 and 100, stay where they are.
      percent = (percent + 2) / 5 * 5;
      share = scroll_share_from_slider(percent);
    }
    // Takes the rectangle of the last item drawn, so it has to come after the slider and before
    // the percent label.
    ui::chrome::note_rect(ImGui::GetCurrentContext(), "preferences:scroll_percent",
                          {theme::vv(ImGui::GetItemRectMin()), theme::vv(ImGui::GetItemRectMax())});
    ImGui::SameLine(0, 10);
    // Reads the share back instead of the slider's own number, so the text shows what will be
    // stored, including a preset clicked in this frame.
    theme::label({fmt::format("{}%", scroll_slider_percent(share)), 13, p.text});
    ImGui::EndChild();
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor();
  }
  hint("How far a scroll moves, as a share of the window. Page Down and Page Up always turn a whole page.");
  space(12);
  theme::eyebrow("GESTURES & SENSITIVITY");
  space(4);
  // Read once and shared by the peaks, the three rows and the looking-away line, so that they
  // agree within a frame. It is asked after the switch and only while the camera runs.
  const std::optional<GestureReading> reading = camera_running(d) ? gesture_reading(d) : std::nullopt;
  std::array<float, 3>& peaks = w.gesture_peaks;
  // The peaks are raised before the rows are drawn, so this frame's reading already counts in the
  // meters. Without a reading they keep their values.
  if (reading) {
    raise_peak(peaks[0], reading->eyes_closed);
    raise_peak(peaks[1], reading->lips_left);
    raise_peak(peaks[2], reading->lips_right);
  } else {
    hint("Live readings appear here while the camera is on.");
  }
  for (int row = 0; row < 3; ++row) gesture_block(row, work, reading, peaks);
  if (reading && reading->looking_away)
    line("Looking away \u2014 gestures are ignored until you face the score.", 13, p.accent);
  space(8);
  toggle_switch(work.mapping.invert_lips, "Invert Lip Directions");
  // Compares the whole config, so an action, a sensitivity, the scroll share or the inverted lips
  // each lead here. A value changed and put back within the frame costs no save.
  if (!(work == c.hands_free.config)) {
    c.hands_free.config = work;
    d->history()->save();
  }
}

// The line under the acoustic switches: what the microphone is doing.
std::pair<std::string, theme::Color32> acoustic_status(const Deps& d, bool enabled, bool microphone) {
  // The order of the cases decides the message. Off comes first, then a score without notation,
  // even if the microphone is already open, as listening could not help there. A closed microphone
  // comes before unread notes, and listening is what remains.
  const Palette p = palette();
  if (!enabled) return {"Off \u2014 the microphone is not in use.", p.muted};
  const ui::chrome::StandReading stand = d->stand_reading();
  if (stand.state == ui::chrome::ReadingState::NoNotation)
    return {"On \u2014 but the open score has no notation the app can read, so page turning is not supported for it.",
            p.danger};
  if (!microphone) return {"On \u2014 the microphone opens when a score is open.", p.success};
  if (stand.state == ui::chrome::ReadingState::NotYet) return {"On \u2014 waiting for the score's notes to be read.", p.success};
  return {"On \u2014 listening for the page's last lines.", p.success};
}

void acoustic_turn_section(PreferencesWindowState& w, const Deps& d) {
  const Palette p = palette();
  history::HistoryConfig& config = d->history()->config;
  space(12);
  theme::eyebrow("ACOUSTIC PAGE TURN");
  space(4);
  model::AcousticTurnPrefs& acoustic = config.acoustic_turn;
  // The master switch is not stored: listening is off at every start.
  bool& turning = d.chrome->turning_enabled;
  // The flag lives with the chrome and is changed in place, so the code below sees a click in the
  // same frame. Only the response's rectangle is used here, and no save follows.
  theme::Response on = toggle_switch(turning, "Enable Acoustic Page Turn (Experimental)");
  w.acoustic_switch = on.rect;
  // With listening off, the status switch is greyed and takes no clicks, but it is still drawn, so
  // its stored value stays visible and its rectangle stays known.
  ImGui::BeginDisabled(!turning);
  theme::Response status_switch = toggle_switch(acoustic.show_status, "Show Status on the Board");
  ImGui::EndDisabled();
  w.status_switch = status_switch.rect;
  if (status_switch.changed) d->history()->save();
  ui::chrome::PageTurnServices& listener = *d.chrome->page_turn;
  // Asked after the switch was drawn, so the text matches a click made in this frame. If the
  // microphone has not opened yet, the line says so and changes in a later frame.
  const auto [status, ink] = acoustic_status(d, turning, listener.microphone_running());
  line(status, 13, ink);
  hint("Listens as you play and turns the page a beat before its end, following the notes the app read from the "
       "score. A tap, a key or the pedal always turns at once. Needs a score with notation drawn in it, not a scan.");
  line("\U0001F512 Privacy: what the microphone hears is read live, in memory, on this computer. It is never recorded, "
       "saved or sent.",
       12, p.muted);
  const ImVec2 row_top = ImGui::GetCursorScreenPos();
  theme::label({"Turn ahead by", 12, p.muted});
  ImGui::SameLine(0, 10);
  float beats = acoustic.config.anticipation_beats;
  ImGui::SetNextItemWidth(140);
  // Rounds to half beats by doubling, rounding and halving: 1.3 becomes 2.6, then 3, then 1.5. It
  // runs only when the slider moves, so a stored value off the half-beat grid is left alone until
  // then.
  if (theme::slider_float("##turn_ahead", &beats, 0.0f, 4.0f, "")) beats = std::round(beats * 2.0f) / 2.0f;
  ImGui::SameLine(0, 10);
  // A value that is not finite is shown as 1.0 beats. This changes the text only, not the value
  // itself.
  theme::label({fmt::format("{:.1f} beats", std::isfinite(beats) ? beats : 1.0f), 13, p.text});
  ui::chrome::note_rect(ImGui::GetCurrentContext(), "preferences:turn_ahead",
                    {theme::vv(row_top), {row_top.x + 140, ImGui::GetCursorScreenPos().y - ImGui::GetStyle().ItemSpacing.y}});
  // A stored value that is not a number differs even from itself, so it enters here without the
  // slider being touched and goes through sanitized() before it is stored.
  if (beats != acoustic.config.anticipation_beats) {
    shared::audio_tracker::AcousticPageTurnConfig next = acoustic.config;
    next.anticipation_beats = beats;
    acoustic.config = next.sanitized();
    d->history()->save();
  }
  // The sound check belongs to listening, so the section ends here while the switch is off.
  if (!turning) return;
  d->sound_check_panel();
}

}  // namespace

void sound_check_panel(const Deps& d) {
  history::HistoryConfig& config = d->history()->config;
  ui::chrome::PageTurnServices& listener = *d.chrome->page_turn;
  // The panel opens with its own space.
  const std::optional<ui::chrome::SoundCheckReading> reading = listener.sound_check();
  // Set by the panel when its button is pressed. It is acted on last, after a new instrument has
  // been stored, so a sound check started in this frame starts with that choice already in the
  // settings.
  bool start_stop = false;
  // The sound check's instrument is the one the listener follows (the hidden bars' setting): the
  // chip shown selected is the effective one, but a click stores the fixed choice whenever the
  // stored one differs (an automatic choice becomes the chip's own instrument).
  namespace sa = shared::score_audio;
  const uint8_t instrument = practice::acoustic::listening_instrument(config);
  if (const auto chosen = ui::chrome::sound_check_panel(ImGui::GetCurrentContext(), instrument, reading.has_value(), reading,
                                                    start_stop, theme::active_theme())) {
    const sa::InstrumentChoice fixed = sa::choice::Fixed{static_cast<sa::PlaybackInstrument>(*chosen)};
    if (config.hidden_bar_instrument != fixed) {
      config.hidden_bar_instrument = fixed;
      d->history()->save();
    }
  }
  if (!start_stop) return;
  // The reading taken before the panel was drawn also tells whether a check is running: present
  // means the button stops it, empty means the button starts one. A start that fails gives its
  // reason, which is shown as a toast on the board.
  if (reading) {
    listener.stop_sound_check();
  } else if (auto started = listener.start_sound_check(); !started) {
    show_toast(*d.board, started.error());
  }
}

void auto_page_turn_page(PreferencesWindowState& w, const Deps& d) {
  hands_free_half(w, d);
  acoustic_turn_section(w, d);
}

// ------------------------------------------------------------------------------------------------
// Tools & Markups

void tools_page(PreferencesWindowState&, const Deps& d) {
  history::HistoryConfig& c = d->history()->config;
  space(12);
  theme::eyebrow("INSTRUMENT");
  space(4);
  hint("Your instrument's tools lead the board's rail, and its starter scores lead the library. Pick any number; "
       "nothing is ever hidden.");
  space(8);
  {
    ChipFlow flow;
    constexpr std::pair<ip::Instrument, std::string_view> kCards[] = {{ip::Instrument::Piano, "Piano"},
                                                                      {ip::Instrument::Guitar, "Guitar"},
                                                                      {ip::Instrument::Strings, "Violin & Strings"},
                                                                      {ip::Instrument::Voice, "Voice"}};
    for (const auto& [instrument, label] : kCards) {
      if (flow.chip(label, c.instrument_profile.count(instrument) > 0).clicked) {
        // Changes a copy and hands the whole set to the host, so this page does not save it
        // itself. erase returns 0 when the instrument was not in the set, and then it is inserted.
        // From Piano and Voice, a click on Piano leaves Voice, and a click on Guitar makes three.
        ip::InstrumentProfile next = c.instrument_profile;
        if (!next.erase(instrument)) next.insert(instrument);
        d->set_instrument_profile(next);
      }
    }
  }
  space(12);
  theme::eyebrow("SECONDARY TOOLBAR");
  space(4);
  hint("One at a time: turning one on puts the others away.");
  // The position in this list is the toolbar's number, both in rails->shown and for
  // set_secondary_toolbar. Reordering or adding a name means changing those to match, and the 5 in
  // the loop.
  constexpr std::string_view kRails[] = {"Guitar tools", "Music tools", "Violin tools", "Piano tools", "My Favorites"};
  for (std::size_t i = 0; i < 5; ++i) {
    // The switch changes a copy and the host does the real work. Writing to the shown flag here
    // would skip what set_secondary_toolbar does for the change.
    bool shown = d.rails->shown[i];
    if (toggle_switch(shown, kRails[i]).changed) d->set_secondary_toolbar(i, shown);
  }

  space(12);
  theme::eyebrow("MAGIC PEN SMART INK");
  space(4);
  hint("Only the Magic Pen: the Pen and Highlighter always keep exactly what you draw.");
  using shared::smart_ink::SmartInkSettings;
  // Three stored values are joined into one settings object, and this first form is kept for the
  // comparison below. If with_hold_ms adjusts a stored value, that alone does not count as an edit
  // and saves nothing.
  const SmartInkSettings formed = SmartInkSettings::with_hold_ms(
      c.magic_pen_smart_smoothing_enabled, c.magic_pen_shape_snapping_enabled, c.magic_pen_hold_duration_ms);
  SmartInkSettings ink = formed;
  toggle_switch(ink.smoothing, "Smooth freehand ink");
  toggle_switch(ink.snapping, "Draw-and-hold shapes");
  hint("Hold still at the end of a stroke to snap it to a line, slur or hairpin.");
  // Follows the working copy, so turning the snapping on above enables the chips in the same
  // frame.
  ImGui::BeginDisabled(!ink.snapping);
  {
    ChipFlow flow;
    // A stored time other than these three leaves no chip selected, and it is kept until one is
    // clicked.
    for (std::uint32_t ms : {160u, 220u, 300u})
      if (flow.chip(fmt::format("{} ms", ms), ink.hold_ms == ms).clicked && ink.snapping) ink.hold_ms = ms;
  }
  ImGui::EndDisabled();
  if (!(ink == formed)) {
    c.magic_pen_smart_smoothing_enabled = ink.smoothing;
    c.magic_pen_shape_snapping_enabled = ink.snapping;
    c.magic_pen_hold_duration_ms = ink.hold_ms;
    d->history()->save();
  }

  space(12);
  theme::eyebrow("PRINTED FINGERINGS");
  space(4);
  hint("Cover what the score prints, on this screen only. Your own marks stay.");
  std::array<bool, 3> flags = fingering_flags(c.guitar_fingering_filter);
  bool flipped = false;
  // The |= is deliberate: it evaluates its right side in any case, so the three switches are all
  // drawn. With || a flip of the first would leave out the other two for that frame.
  flipped |= toggle_switch(flags[0], "Hide left hand (1\u20134, 0)").changed;
  flipped |= toggle_switch(flags[1], "Hide right hand (p, i, m, a, c)").changed;
  flipped |= toggle_switch(flags[2], "Hide string numbers").changed;
  // The three flags are packed back into the one stored value, which is written only if a switch
  // was flipped and the result differs.
  if (flipped && fingering_value(flags) != c.guitar_fingering_filter) {
    c.guitar_fingering_filter = fingering_value(flags);
    d->history()->save();
  }

  space(12);
  theme::eyebrow("EXPERIMENTAL FEATURES");
  space(4);
  hint("Passage Audition reads the printed notes and stays silent on anything it cannot read.");
  bool audition = c.enable_experimental_audition;
  // The host switches the feature from a copy of the flag. The setting is read again below, so the
  // chips there follow what the host left in it, not the switch.
  if (toggle_switch(audition, "Passage Audition (Experimental)").changed)
    d->set_audition_enabled(audition);
  ImGui::BeginDisabled(!c.enable_experimental_audition);
  hint("Note names on the dial");
  {
    using shared::note_name::NoteNameFormat;
    ChipFlow flow;
    for (const auto& [format, label] : {std::pair{NoteNameFormat::Scientific, std::string_view("ABCD")},
                                        std::pair{NoteNameFormat::Solfege, std::string_view("Do Re Mi")}}) {
      if (flow.chip(label, c.audition_note_format == format).clicked && c.enable_experimental_audition) {
        // A click on the format already in use saves nothing, but the audition is still rebuilt.
        if (c.audition_note_format != format) {
          c.audition_note_format = format;
          d->history()->save();
        }
        d->rebuild_audition();
      }
    }
  }
  hint("Default speed");
  {
    ChipFlow flow;
    for (float speed : {0.5f, 0.75f, 1.0f, 1.25f, 1.5f}) {
      // Plain equality is enough here, unlike for the scroll shares: 0.5, 0.75, 1, 1.25 and 1.5
      // are all exact as floats. A stored speed between them selects no chip.
      if (flow.chip(ui::toolbar::speed_label(speed), ui::toolbar::clamp_speed(c.audition_speed) == speed).clicked &&
          c.enable_experimental_audition) {
        const float next = ui::toolbar::clamp_speed(speed);
        if (next != c.audition_speed) {
          c.audition_speed = next;
          d->history()->save();
        }
        d->retime_audition();
      }
    }
  }
  ImGui::EndDisabled();
}

// ------------------------------------------------------------------------------------------------
// Page Turner Pedal

void pedal_settings_page(PreferencesWindowState&, const Deps& d) {
  using shared::pedal::PedalAction;
  using shared::pedal::PedalConfig;
  const Palette p = palette();
  history::HistoryConfig& c = d->history()->config;
  board::BoardState& b = *d.board;
  // Everything on this page, the reset included, edits this copy. It is compared with the stored
  // config only at the very end, so changes from several controls go in together.
  PedalConfig work = c.pedal;
  toggle_switch(work.enabled, "Enable Pedal Control");
  hint("Pair the pedal in your computer's Bluetooth settings. It turns the page as soon as a score is open: right or "
       "Page Down forward, left or Page Up back.");
  space(12);
  theme::eyebrow("DOUBLE-PRESS GUARD");
  space(4);
  theme::label({"Ultra Fast", 12, p.muted});
  ImGui::SameLine(0, 10);
  // Clamped for the slider alone. A stored guard of 50 ms puts the slider at 100 while the text
  // still reads 50 ms, and the stored value changes only when the slider is moved.
  int debounce = static_cast<int>(std::clamp<std::uint64_t>(work.debounce_ms, 100, 1500));
  ImGui::SetNextItemWidth(200);
  // Rounds to the nearest 50: 324 gives 349 / 50 = 6 and so 300, while 325 gives 350 / 50 = 7 and
  // so 350. Both ends of the range are multiples of 50 and stay put.
  if (theme::slider_int("##debounce", &debounce, 100, 1500, "")) work.debounce_ms = static_cast<std::uint64_t>((debounce + 25) / 50 * 50);
  ImGui::SameLine(0, 10);
  theme::label({"Aggressive Guard", 12, p.muted});
  ImGui::SameLine(0, 10);
  theme::label({fmt::format("{} ms", work.debounce_ms), 13, p.text});
  hint("Prevents accidental double page turns if you step twice in excitement.");
  space(12);
  theme::eyebrow("HELD PEDAL");
  space(4);
  toggle_switch(work.suppress_key_repeat, "Suppress Held Pedal Repeat");
  hint("Prevents continuous page scrolling if your foot rests on the pedal.");
  space(12);
  theme::eyebrow("FEEDBACK");
  space(4);
  toggle_switch(work.visual_feedback, "Visual Page Turn Indicator");
  hint("A discreet page number in the bottom-right corner on every turn.");
  space(12);
  theme::eyebrow("PEDAL MAPPING");
  space(4);
  if (b.learning_pedal) {
    theme::label({"Press your pedal now\u2026 (Esc to cancel)", 14, p.text});
    ImGui::SameLine(0, 10);
    // The wait ends with a key press handled outside this page, so frames are kept coming while
    // the prompt is up.
    theme::request_repaint();
  } else if (chip("Learn Pedal", false).clicked) {
    b.learning_pedal = true;
    // Forgets the key learned before, so the line below does not name an old key while a new one
    // is awaited.
    b.learned_key.reset();
  }
  if (!b.learning_pedal) ImGui::SameLine(0, 10);
  if (chip("Reset to Factory Defaults", false).clicked) {
    // Replaces the whole config, not just the bindings: the switch, the guard and the feedback
    // choices return to their defaults too. Learning is ended as well, so a key pressed next is
    // not added to the fresh mapping.
    work = PedalConfig::desktop_default();
    b.learning_pedal = false;
    b.learned_key.reset();
  }
  if (!b.learned_key) {
    hint("Learn Pedal listens for the next key your pedal sends and adds it below, turning forward.");
  } else {
    // The learned key can have lost its binding since, for instance through Remove. It then has no
    // action and is labelled as None.
    const auto action = work.action_for(*b.learned_key);
    theme::label({"Learned " + shared::pedal::label(*b.learned_key) + ": " +
                      std::string(shared::pedal::label(action.value_or(PedalAction::None))) +
                      ". Change it in its row below.",
                  13, p.text});
  }
  space(8);
  static const std::vector<std::pair<PedalAction, std::string_view>> kChoices = [] {
    std::vector<std::pair<PedalAction, std::string_view>> v;
    for (PedalAction a : {PedalAction::NextPage, PedalAction::PreviousPage, PedalAction::NextHalfPage,
                          PedalAction::PreviousHalfPage, PedalAction::FirstPage, PedalAction::LastPage,
                          PedalAction::None})
      v.emplace_back(a, shared::pedal::label(a));
    return v;
  }();
  // A removal waits until the loop is over. Unbinding inside it would change key_bindings while
  // the loop still holds references into it.
  std::optional<shared::pedal::StandardPedalKey> remove;
  for (std::size_t i = 0; i < work.key_bindings.size(); ++i) {
    auto& [key, action] = work.key_bindings[i];
    // The Remove buttons share one label, so the row's index goes into their ID.
    ImGui::PushID(static_cast<int>(i));
    const ImVec2 at = ImGui::GetCursorPos();
    const bool learned = b.learned_key && *b.learned_key == key;
    // The badge is set 6 lower than the row, and the dropdown then goes back to the row's top at a
    // fixed 130 from its left edge. That lines the dropdowns up whatever the length of the key's
    // name.
    ImGui::SetCursorPosY(at.y + 6);
    theme::count_badge_tinted(shared::pedal::label(key), learned ? p.accent : p.muted);
    ImGui::SetCursorPos({at.x + 130, at.y});
    draw_choice_dropdown(std::tuple{"pedal_action_dropdown", i}, action, kChoices,
                         [](PedalAction a) { return shared::pedal::label(a); });
    ImGui::SameLine(0, 10);
    if (chip("Remove", false).clicked) remove = key;
    ImGui::PopID();
    space(4);
  }
  if (remove) work.unbind(*remove);
  if (!(work == c.pedal)) {
    // The config is normalized before it is stored, so the rest of the program sees that form and
    // not the raw edit. If it leaves the pedal off, the filter releases its keys first.
    const PedalConfig next = work.normalized();
    if (!next.enabled) b.pedal_filter.release_all();
    c.pedal = next;
    d->history()->save();
  }
}

// ------------------------------------------------------------------------------------------------
// Metronome

void metronome_settings_page(PreferencesWindowState& w, const Deps& d) {
  using shared::metronome::MetronomeConfig;
  const Palette p = palette();
  // Edits are compared with the sanitized form, so a stored value that sanitizing alters is not
  // written back just because the page was opened.
  const MetronomeConfig stored = d->history()->config.metronome.sanitized();
  MetronomeConfig work = stored;
  space(12);
  theme::eyebrow("BEAT GLOW");
  space(4);
  hint("The edge of the window glows on every beat. Its colour follows the theme until you pick one.");
  static constexpr std::array<std::pair<std::string_view, std::array<std::uint8_t, 3>>, 7> kSwatches = {{
      {"Blue", {0x25, 0x63, 0xEB}},
      {"Graphite", {0x40, 0x40, 0x40}},
      {"Gold", {0xDA, 0xA5, 0x20}},
      {"Orange", {0xF9, 0x73, 0x16}},
      {"Green", {0x22, 0xA0, 0x5A}},
      {"Red", {0xDC, 0x26, 0x26}},
      {"Violet", {0x8B, 0x5C, 0xF6}},
  }};
  if (chip("Follow theme", !work.glow_color).clicked) work.glow_color.reset();
  // Each swatch a 22-point square, centred on the chip's line.
  ImGui::SameLine(0, 6);
  const float row_top = ImGui::GetCursorPosY();
  // The last item is still the Follow theme chip, so its height gives the offset: a chip 30 high
  // puts the swatches 4 lower. For one under 22 the maximum keeps the offset at 0.
  const float swatch_top = row_top + std::max(0.0f, (ImGui::GetItemRectSize().y - 22) / 2);
  bool first_swatch = true;
  for (const auto& [name, rgb] : kSwatches) {
    // The first swatch already had its SameLine before row_top was read. SameLine also restores
    // the line's height, so the swatch offset has to be set again after it, for each swatch.
    if (!std::exchange(first_swatch, false)) ImGui::SameLine(0, 6);
    ImGui::SetCursorPosY(swatch_top);
    theme::Response r = theme::allocate_item(ImGui::GetID(std::string(name).c_str()), {22, 22});
    const theme::Vec2 centre = r.rect.center();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    theme::paint(dl, theme::CircleShape{centre, 9, theme::rgb(rgb[0], rgb[1], rgb[2]), {}});
    // An empty glow colour equals no swatch, so none is ringed while the theme is followed.
    if (work.glow_color == rgb) theme::paint(dl, theme::CircleShape{centre, 10.5f, theme::kTransparent, {1.5f, p.accent}});
    r.fancy_tooltip(name);
    note_control(name, r, work.glow_color == rgb);
    if (r.clicked) work.glow_color = rgb;
  }
  ImGui::SameLine(0, 8);
  ImGui::SetCursorPosY(row_top);
  // The picker starts from the colour in effect, worked out from the copy after the swatches, so a
  // swatch clicked in this frame shows in it. Picking a colour stores it as the user's own and
  // ends following the theme.
  const auto effective = shared::metronome::glow_color_for(work, theme::app_theme_name(theme::active_theme()));
  theme::Color32 picked = theme::rgb(effective[0], effective[1], effective[2]);
  if (theme::color_picker_button("metronome_glow_picker", picked, theme::AlphaMode::Opaque))
    work.glow_color = std::array<std::uint8_t, 3>{picked.r, picked.g, picked.b};
  toggle_switch(work.pulse.mute_glow_in_silence, "Dark during silence");
  hint("With the bar's Pulse trainer on, the glow goes dark wherever the click does: no help from sound or sight.");
  space(12);
  theme::eyebrow("HEAD TEMPO");
  space(4);
  hint("With Head on in the metronome bar, raise your head for faster and lower it for slower. It uses the camera, as "
       "hands-free page turning does, and never turns a page.");
  using shared::metronome::HeadSensitivity;
  chip_row_label("Sensitivity");
  for (const auto& [s, label] : {std::pair{HeadSensitivity::Low, "Low"}, std::pair{HeadSensitivity::Medium, "Medium"},
                                 std::pair{HeadSensitivity::High, "High"}}) {
    ImGui::PushID(label);
    if (chip(label, work.head_sensitivity == s).clicked) work.head_sensitivity = s;
    ImGui::PopID();
    // High ends the row, so it asks for no further chip beside it. If the order changes, this test
    // has to name the new last one.
    if (s != HeadSensitivity::High) ImGui::SameLine(0, 8);
  }
  hint("Low wants a clear tilt held a moment; High takes a small nod.");
  toggle_switch(work.head_invert, "Invert head directions");
  space(8);
  hint("The middle is your head at rest. Tilt past a mark to make a step; watch the highest tilt to pick a "
       "sensitivity.");
  // Asked for only while the camera runs, so an empty tilt in the last two branches means that no
  // head is being read. A camera failure is shown only while the camera is not running.
  const std::optional<float> tilt = camera_running(d) ? head_tilt(d) : std::nullopt;
  if (!camera_running(d) && d.hands_free->failure) {
    line(*d.hands_free->failure, 13, p.danger);
  } else if (!camera_running(d)) {
    hint("Live readings appear here while the camera is on.");
  } else if (!tilt) {
    hint("Look at the screen to see your head here.");
  } else {
    std::array<float, 2>& highest = w.head_peaks;
    const float t = std::isfinite(*tilt) ? *tilt : 0.0f;
    // Both peaks are kept as positive sizes. A tilt of -12 offers 12 to the second and -12 to the
    // first.
    raise_peak(highest[0], t);
    raise_peak(highest[1], -t);
    const shared::metronome::HeadParams params = shared::metronome::head_params(work.head_sensitivity);
    const shared::head_tempo::HeadMeter m = shared::head_tempo::head_meter(params, t);
    theme::Response bar = theme::allocate_item(ImGui::GetID("head_meter"), {300, 12}, false);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float cx = bar.rect.center().x, half = 150;
    // Maps -1 to 1 onto the bar's 300 points: 0.5 lands 75 right of the centre. half has to stay
    // half the width allocated above.
    auto x_at = [&](float v) { return cx + half * v; };
    theme::paint(dl, theme::RectShape{bar.rect, 3, p.raised, {}});
    theme::paint(dl, theme::RectShape{{{x_at(-m.rest), bar.rect.min.y}, {x_at(m.rest), bar.rect.max.y}}, 0,
                                      theme::from_unmultiplied(p.muted.r, p.muted.g, p.muted.b, 38), {}});
    // The fill grows from the centre to either side, and min and max keep its left edge left for a
    // negative angle too.
    theme::paint(dl, theme::RectShape{{{std::min(cx, x_at(m.angle)), bar.rect.min.y},
                                       {std::max(cx, x_at(m.angle)), bar.rect.max.y}},
                                      3, m.zone == 2 ? p.accent : p.success, {}});
    // A highest tilt of 15 gives 15 / 30 = 0.5, so its line stands 75 points from the centre. The
    // clamp holds larger ones at the bar's end, and the minus sign puts the downward peak on the
    // left.
    for (float at : {std::clamp(highest[0] / 30.0f, -1.0f, 1.0f), std::clamp(-highest[1] / 30.0f, -1.0f, 1.0f)})
      theme::paint(dl, theme::LineShape{{x_at(at), bar.rect.min.y},
                                        {x_at(at), bar.rect.max.y},
                                        {1, theme::from_unmultiplied(p.muted.r, p.muted.g, p.muted.b, 153)}});
    // The step marks are drawn after the fill and reach 2 points past the bar at both ends, so
    // they stay visible when the fill covers them.
    for (float at : {m.tilt, -m.tilt})
      theme::paint(dl, theme::LineShape{{x_at(at), bar.rect.min.y - 2}, {x_at(at), bar.rect.max.y + 2}, {1, p.border}});
    theme::paint(dl, theme::LineShape{{cx, bar.rect.min.y}, {cx, bar.rect.max.y}, {1, p.border}});
    theme::label({head_reading_text(t, work.head_sensitivity, work.head_invert), 11, p.muted});
    theme::label({head_highest_text(highest[0], highest[1]), 11, p.muted});
    // About ten readings a second: enough for the meter to follow a nod.
    theme::request_repaint_after(0.1);
  }
  // This page hands its changes to the running metronome instead of saving them itself. Without a
  // metronome an edit is dropped, because the next frame starts again from the stored config.
  if (!(work == stored) && d.audio->metronome) d.audio->metronome->set_metronome_config(work);
}

}  // namespace client::preferences_window

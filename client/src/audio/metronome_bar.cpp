/*
 * Draws the metronome bar in immediate mode and passes the user's clicks to the driver. Each frame
 * starts from a sanitized copy of the settings; the chips and steppers change that copy, and it is
 * sent once at the end if it differs. Tempo, audience, room mute and start/stop go to the driver
 * by their own calls instead. The small functions ahead of the drawing code hold its limits,
 * choices and captions, and optionally the centre of each chip drawn is recorded for the caller.
 */
#include "client/src/audio/metronome_bar.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <imgui.h>

#include "client/src/theme/controls.hpp"

namespace client::audio {

namespace mp = shared::metronome_pulse;
using shared::metronome::MetronomeAudience;
using shared::metronome::MetronomeConfig;
using theme::AppTheme;
using theme::Color32;

Color32 bar_caption_color(AppTheme t) {
  switch (t) {
    case AppTheme::DarkRosewood: return theme::rgb(150, 142, 132);
    case AppTheme::IvoryWhite: return theme::rgb(88, 88, 93);
    case AppTheme::SonataGold:
    case AppTheme::Spruce: return theme::rgb(99, 85, 70);
    case AppTheme::Nocturn: return theme::rgb(74, 94, 118);
  }
  // Reached only by a value outside the listed themes, which then gets the DarkRosewood colour.
  return theme::rgb(150, 142, 132);
}

Color32 bar_value_color(AppTheme t) {
  switch (t) {
    case AppTheme::DarkRosewood: return theme::rgb(242, 221, 184);
    case AppTheme::IvoryWhite: return theme::rgb(18, 18, 20);
    case AppTheme::SonataGold:
    case AppTheme::Spruce: return theme::rgb(28, 21, 13);
    case AppTheme::Nocturn: return theme::rgb(14, 26, 42);
  }
  return theme::rgb(242, 221, 184);
}

// The sum is made as an int, so stepping down from 1 gives 0 and clamps back to 1 instead of
// wrapping to 255.
std::uint8_t stepped_beats(std::uint8_t beats, int d) {
  return static_cast<std::uint8_t>(std::clamp(beats + d, 1, 12));
}
std::uint16_t stepped_step(std::uint16_t step, int d) {
  return static_cast<std::uint16_t>(std::clamp(step + d, 1, 20));
}
std::uint16_t stepped_every(std::uint16_t n, int d) { return static_cast<std::uint16_t>(std::clamp(n + d, 1, 600)); }
// One click moves the stop tempo by a whole tempo step: 238 with step 5 goes up to 243 and is held
// at 240, and the next click down gives 235. The clamp also applies when d is 0.
std::uint16_t stepped_stop_bpm(std::uint16_t stop, std::uint16_t step, int d) {
  return static_cast<std::uint16_t>(std::clamp(static_cast<int>(stop) + d * static_cast<int>(step), 40, 240));
}

// The result is the new row state, then whether to turn training off. An open row closes and ends
// training; a closed row with training on stays closed and ends it too; only with both off does
// the row open. A click on the lit button therefore always leaves it unlit.
PulseButtonResult pulse_button_click(bool row_open, bool training_on) {
  if (row_open) return {false, true};
  if (training_on) return {false, true};
  return {true, false};
}

// Built once on first use, so the returned reference stays valid between frames. A current pattern
// that equals none of these leaves all the gap chips unlit.
const std::vector<GapChoice>& gap_choices() {
  static const std::vector<GapChoice> c{{"No gaps", mp::gap::None{}},
                                        {"2 on/2 off", mp::gap::Periodic{2, 2}},
                                        {"3 on/1 off", mp::gap::Periodic{3, 1}},
                                        {"Random", mp::gap::RandomDrop{25}}};
  return c;
}

const std::vector<AnchorChoice>& anchor_choices() {
  static const std::vector<AnchorChoice> c{{"All beats", mp::anchor::AllBeats{}},
                                           {"Beat 1", mp::anchor::DownbeatOnly{}},
                                           {"1 in 2 bars", mp::anchor::DownbeatEveryNBars{2}},
                                           {"2 & 4", mp::anchor::BackbeatsOnly{}},
                                           {"Offbeats", mp::anchor::OffbeatsOnly{}}};
  return c;
}

bool anchor_selected(const mp::SparseAnchorMode& current, const mp::SparseAnchorMode& choice) {
  return current == choice;
}

// Gives a caption only to someone who is not the host, while a room metronome is running for more
// than its own user. The r check must come before its fields are read.
std::optional<std::string> room_row_caption(const shared::metronome::RoomMetronomeTracker& room, bool is_host) {
  const auto& r = room.room();
  if (is_host || !r || !r->running || r->audience == MetronomeAudience::JustMe) return std::nullopt;
  return fmt::format("{}'s metronome · {} BPM", r->user, r->bpm);
}

std::optional<std::string> pulse_status_label(mp::PulseStatus s) {
  switch (s) {
    case mp::PulseStatus::Silent: return std::string("Silent · keep the pulse");
    case mp::PulseStatus::Clicking: return std::string("Clicking");
    case mp::PulseStatus::Off: break;
  }
  return std::nullopt;
}

std::string_view metronome_key_tooltip(bool has_player) {
  return has_player ? "The metronome is playing. Open its bar to change or stop it."
                    : "A metronome, for you or the whole room.";
}

namespace {

// Points at the caller's vector only during render_metronome_bar. At other times it is null, so a
// bar_stepper drawn elsewhere records nothing.
std::vector<PlacedControl>* g_placed = nullptr;

void note_placed(std::string_view label, const theme::Response& r) {
  if (g_placed != nullptr)
    g_placed->push_back({std::string(label), (r.rect.min.x + r.rect.max.x) / 2, (r.rect.min.y + r.rect.max.y) / 2});
}

void small_text(std::string_view text, Color32 color) { (void)theme::label({std::string(text), 11, color}); }

bool chip(std::string_view label, bool selected, std::string_view tooltip) {
  // Continues the current line, which is why a new row begins with NewLine: without it the first
  // chip would join the row above.
  ImGui::SameLine(0, 3);
  theme::Response r = theme::toggle_chip(label, selected);
  note_placed(label, r);
  if (!tooltip.empty()) r.fancy_tooltip(tooltip);
  return r.clicked;
}

// Returns -1, 0 or 1 for this frame's click and leaves the limits to the caller. If keys is given,
// it receives the minus rectangle first, then the plus one.
int stepper(std::string_view value, std::string_view label, AppTheme t, std::array<theme::Rect, 2>* keys = nullptr) {
  int d = 0;
  // Every stepper draws the same two glyphs: its label keeps their ids apart.
  ImGui::PushID(label.data(), label.data() + label.size());
  ImGui::SameLine(0, 3);
  theme::Response minus = theme::toggle_chip("−", false);
  note_placed(fmt::format("− {}", label), minus);
  minus.fancy_tooltip(fmt::format("Less {}", label));
  if (minus.clicked) d = -1;
  if (keys) (*keys)[0] = minus.rect;
  ImGui::SameLine(0, 3);
  small_text(value, bar_value_color(t));
  ImGui::SameLine(0, 3);
  theme::Response plus = theme::toggle_chip("+", false);
  note_placed(fmt::format("+ {}", label), plus);
  plus.fancy_tooltip(fmt::format("More {}", label));
  if (plus.clicked) d = 1;
  if (keys) (*keys)[1] = plus.rect;
  ImGui::PopID();
  return d;
}

void caption(std::string_view text, AppTheme t) {
  ImGui::SameLine(0, 4);
  small_text(text, bar_caption_color(t));
}

}  // namespace

// Unlike caption, this does not call SameLine, so the text goes wherever the layout cursor stands.
void bar_caption(std::string_view text, AppTheme t) { small_text(text, bar_caption_color(t)); }

int bar_stepper(std::string_view value, std::string_view help, AppTheme t, std::array<theme::Rect, 2>* keys) {
  return stepper(value, help, t, keys);
}

void render_metronome_bar(MetronomeDriver& m, MetronomeHost& host, AppTheme t, std::vector<PlacedControl>* placed) {
  g_placed = placed;
  if (placed != nullptr) placed->clear();
  // Must be popped on both ways out of this function, or the tight spacing would leak into
  // whatever is drawn next.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, 2));
  const bool running = m.mode() == MetronomeMode::Running;
  MetronomeConfig edit = host.settings().sanitized();
  // Taken after sanitizing, so a correction made by sanitized does not by itself count as an edit.
  const MetronomeConfig before = edit;
  int tempo_step = 0;

  ImGui::NewLine();
  if (chip(running ? "■" : "▶", running, running ? "Stop the metronome (Space)" : "Start the metronome (Space)")) {
    m.toggle_metronome();
    // Leaves early because running was read before the toggle and the rest of the bar would be
    // drawn from the old state. Clearing g_placed keeps it from pointing at a vector the caller
    // may destroy.
    ImGui::PopStyleVar();
    g_placed = nullptr;
    return;
  }
  using shared::metronome::MetronomeSound;
  if (chip("Woodblock", edit.sound == MetronomeSound::Woodblock, "The Metric Ruler's click"))
    edit.sound = MetronomeSound::Woodblock;
  if (chip("High/Low", edit.sound == MetronomeSound::HighLow, "A high click on 1, low after"))
    edit.sound = MetronomeSound::HighLow;
  if (chip("Accent", edit.accent, "Stress beat 1")) edit.accent = !edit.accent;
  caption("Beats", t);
  edit.beats = stepped_beats(edit.beats, stepper(fmt::format("{}", edit.beats), "beats", t));
  caption("BPM", t);
  // Keeps only the direction of the click; the tempo shown comes from the driver, not from edit.
  tempo_step = stepper(fmt::format("{}", m.current_bpm()), "tempo", t);
  caption("Step", t);
  edit.step = stepped_step(edit.step, stepper(fmt::format("{}", edit.step), "step", t));
  if (chip("Timer", edit.ramp.enabled, "Change the tempo by the step, every few bars or seconds"))
    edit.ramp.enabled = !edit.ramp.enabled;
  if (chip("Head", edit.head_tempo, "Raise your head for faster, lower it for slower"))
    edit.head_tempo = !edit.head_tempo;
  const bool training_on = !mp::is_off(edit.pulse);
  if (chip("Pulse", m.pulse_row_open || training_on,
           "Pulse trainer: silent bars and sparse clicks, so you keep the time yourself")) {
    const PulseButtonResult r = pulse_button_click(m.pulse_row_open, training_on);
    m.pulse_row_open = r.row_open;
    // A default config replaces the whole pulse setting, so the gaps and clicks chosen before are
    // not kept.
    if (r.turn_training_off) edit.pulse = mp::PulseStrengtheningConfig{};
  }
  if (host.room_code() && host.is_room_host()) {
    caption("For", t);
    const MetronomeAudience a = m.audience();
    if (chip("Just me", a == MetronomeAudience::JustMe, "")) m.set_metronome_audience(MetronomeAudience::JustMe);
    if (chip("Viewers", a == MetronomeAudience::Viewers, "")) m.set_metronome_audience(MetronomeAudience::Viewers);
    if (chip("Everyone", a == MetronomeAudience::Everyone, "")) m.set_metronome_audience(MetronomeAudience::Everyone);
  }
  if (chip("Close", false, "Hide the bar. The metronome keeps playing")) m.bar_open = false;

  // Tests edit rather than before, so the row appears or goes in the same frame as the click on
  // Timer.
  if (edit.ramp.enabled) {
    ImGui::NewLine();
    caption("Timer", t);
    using shared::metronome::RampDirection;
    if (chip("Faster", edit.ramp.direction == RampDirection::Up, "")) edit.ramp.direction = RampDirection::Up;
    if (chip("Slower", edit.ramp.direction == RampDirection::Down, "")) edit.ramp.direction = RampDirection::Down;
    caption("every", t);
    namespace re = shared::metronome::ramp_every;
    const bool bars = std::holds_alternative<re::Bars>(edit.ramp.every);
    // The interval is taken to be either Bars or Seconds; std::get would throw on a third
    // alternative.
    const std::uint16_t n = bars ? std::get<re::Bars>(edit.ramp.every).n : std::get<re::Seconds>(edit.ramp.every).n;
    const std::uint16_t next = stepped_every(n, stepper(fmt::format("{}", n), "time between changes", t));
    if (bars)
      edit.ramp.every = re::Bars{next};
    else
      edit.ramp.every = re::Seconds{next};
    // Changing the unit keeps the number: 4 bars become 4 seconds.
    if (chip("bars", bars, "")) edit.ramp.every = re::Bars{next};
    if (chip("seconds", !bars, "")) edit.ramp.every = re::Seconds{next};
    caption("until", t);
    edit.ramp.stop_bpm = stepped_stop_bpm(edit.ramp.stop_bpm, edit.step,
                                          stepper(fmt::format("{}", edit.ramp.stop_bpm), "stop tempo", t));
    caption("BPM", t);
  }

  // Reads edit.pulse again instead of training_on, so a click that ended training hides the row at
  // once. While training is on, the row shows even with pulse_row_open false.
  if (m.pulse_row_open || !mp::is_off(edit.pulse)) {
    ImGui::NewLine();
    caption("Gaps", t);
    for (const GapChoice& g : gap_choices())
      if (chip(g.label, edit.pulse.gap_pattern == g.pattern, "")) edit.pulse.gap_pattern = g.pattern;
    caption("Clicks", t);
    for (const AnchorChoice& a : anchor_choices())
      if (chip(a.label, anchor_selected(edit.pulse.sparse_anchor, a.mode), "")) edit.pulse.sparse_anchor = a.mode;
    if (chip("Dark gaps", edit.pulse.mute_glow_in_silence,
             "The glow goes dark with the click: no help from sound or sight"))
      edit.pulse.mute_glow_in_silence = !edit.pulse.mute_glow_in_silence;
    if (running) {
      const mp::PulseStatus s = m.metronome_pulse_status();
      if (auto text = pulse_status_label(s)) {
        ImGui::SameLine(0, 3);
        small_text(*text, s == mp::PulseStatus::Silent ? bar_value_color(t) : bar_caption_color(t));
      }
    }
  }

  const bool is_host = host.room_code() && host.is_room_host();
  // A host gets no caption here and falls to the second branch, which shows the muted-by label if
  // there is one.
  if (auto text = room_row_caption(m.room(), is_host)) {
    ImGui::NewLine();
    caption(*text, t);
    const bool muted = m.room().self_muted();
    if (chip(muted ? "Rejoin" : "Stop for me", !muted, muted ? "Hear it again" : "Silence it on this computer only"))
      m.toggle_room_metronome_mute();
  } else if (is_host) {
    if (auto label = m.metronome_muted_by_label()) {
      ImGui::NewLine();
      caption(*label, t);
    }
  }

  // A frame without changes sends nothing, and several changed fields go out as one config.
  if (edit != before) m.set_metronome_config(edit);
  if (tempo_step != 0) m.step_metronome_bpm(static_cast<std::int8_t>(tempo_step));
  ImGui::PopStyleVar();
  g_placed = nullptr;
}

}  // namespace client::audio

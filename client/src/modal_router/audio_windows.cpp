/*
 * Draws the recording and playback windows for audio pins and holds the time arithmetic behind
 * them. Both render functions only report what was chosen: recording as a `RecordingEnd`, playback
 * as the flags of a `PlaybackInput`. `end_recording` is the step that acts on a `RecordingEnd`,
 * reaching the rest of the program through the callbacks in `RecordingPorts`, most of which may be
 * left unbound. Rows are measured before they are drawn so that they are centred from the first
 * frame, which means each measured width must match what its draw callback puts down.
 */
#include "client/src/modal_router/audio_windows.hpp"
#include "client/src/theme/base_controls.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "imgui.h"

#include "client/src/frame/keyboard_owner.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/draw.hpp"
#include "shared/src/audio_echo/audio_echo.hpp"

namespace client::modal_router {

// Without a stream the limit is never reached, so the "no input device" window stays up until the
// user closes it. Both sides are compared as floats.
bool recording_reached_limit(const RecordingView& v) {
  return v.has_stream && static_cast<float>(v.elapsed) >= static_cast<float>(kRecordingLimit);
}

bool recording_warning(double elapsed) { return elapsed >= kRecordingWarning; }

namespace {

// Rounds down and treats negative input as zero: 75.9 gives "1:15" and -2 gives "0:00". Minutes
// are not split into hours, so 3675 gives "61:15".
std::string minutes_seconds(double seconds) {
  const auto whole = static_cast<long long>(std::max(0.0, std::floor(seconds)));
  return fmt::format("{}:{:02}", whole / 60, whole % 60);
}

}  // namespace

bool show_no_signal(const RecordingView& v) { return v.has_stream && v.elapsed > kNoSignalAfter && !v.has_signal; }

// Settles a recording of either kind: a take when `take_pin` is set, otherwise a new note. Saving
// a take commits it, clears `take_pin` and returns, leaving `pending_note` as it was. Saving a
// note clears `pending_note` whether or not the commit reports a change. Discarding drops the
// recorder and clears both. Only a note goes on to the change of tool at the end.
void end_recording(RecordingEnd end, RecordingTarget& target, const RecordingPorts& ports, bool& document_changed) {
  if (end == RecordingEnd::None) return;
  // Read before anything is cleared: the discard branch resets `take_pin` and still has to know
  // afterwards which kind it was.
  const bool note = !target.take_pin;
  if (end == RecordingEnd::Save) {
    if (!note) {
      // The flag is only ever raised, so a change the caller noted earlier in the frame is kept.
      if (ports.commit_take && ports.commit_take()) document_changed = true;
      target.take_pin.reset();
      return;
    }
    if (ports.commit_audio && ports.commit_audio()) document_changed = true;
    target.pending_note = false;
  } else {
    if (ports.drop_recorder) ports.drop_recorder();
    target.pending_note = false;
    target.take_pin.reset();
    if (!note) return;
  }
  // The magic pen is asked first; the mover is selected only when the pen's callback is unbound or
  // answers false.
  const bool handed_back = ports.finish_magic_pen ? ports.finish_magic_pen() : false;
  if (!handed_back && ports.select_mover) ports.select_mover();
}

// An empty clip counts as fully played, which also avoids dividing by zero. A position past the
// end is held at 1. For example, 22050 of 88200 samples gives 0.25.
float playback_progress(std::size_t position, std::size_t total) {
  if (total == 0) return 1.0f;
  return std::min(static_cast<float>(static_cast<double>(position) / static_cast<double>(total)), 1.0f);
}

// The integer division drops any part of a second: 100000 samples at 44100 per second give 2,
// shown as "0:02". A rate of zero is answered first because it could not be divided by.
std::string clip_time(std::size_t samples, std::uint32_t sample_rate) {
  if (sample_rate == 0) return "0:00";
  return minutes_seconds(static_cast<double>(samples / sample_rate));
}

namespace {

ImU32 col(theme::Color32 c) { return theme::to_toolkit(c); }
constexpr float kPlaybackInteractHeight = 20;

// One item of a centred column, or one row of items side by side, `width` wide as measured before
// it is drawn, moved right by half the room it leaves (so that it stands in the middle from the
// window's first frame on).
template <class Draw>
void centred(float width, Draw&& draw) {
  // With 336 points of room and a width of 300 the cursor moves right by 18. Content as wide as
  // the room or wider stays at the left. The group makes everything `draw` adds count as one item
  // for the layout that follows.
  const float room = ImGui::GetContentRegionAvail().x;
  if (room > width) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (room - width) / 2);
  ImGui::BeginGroup();
  draw();
  ImGui::EndGroup();
}

// A label of the column, centred by its own width.
void centred_label(const theme::StyledText& text) {
  centred(theme::text_width(text), [&] { theme::label(text); });
}

}  // namespace

theme::ChipStyle secondary_skin() {
  using theme::rgb;
  switch (theme::active_theme()) {
    case theme::AppTheme::DarkRosewood:
      return {rgb(0x14, 0x11, 0x10), rgb(0xed, 0xe4, 0xd6), rgb(0x5a, 0x4a, 0x38), 15};
    case theme::AppTheme::IvoryWhite: return {rgb(0xe2, 0xe2, 0xe6), rgb(0x1c, 0x1c, 0x1f), rgb(0xd2, 0xd2, 0xd7), 15};
    case theme::AppTheme::Spruce: return {rgb(0xea, 0xdb, 0xc0), rgb(0x27, 0x1f, 0x17), rgb(0xc8, 0xb6, 0x9a), 15};
    case theme::AppTheme::Nocturn: return {rgb(0xde, 0xe8, 0xf2), rgb(0x14, 0x22, 0x34), rgb(0xcc, 0xda, 0xea), 15};
    case theme::AppTheme::SonataGold: break;
  }
  // SonataGold's colours, placed after the switch so that every path returns a style.
  return {rgb(0xe5, 0xda, 0xc8), rgb(0x27, 0x1f, 0x17), rgb(0xd8, 0xc8, 0xb0), 15};
}


// Draws one frame of the recording window and returns None while the recording should go on.
// `is_take` changes only the wording.
RecordingEnd render_recording_window(const RecordingView& v, bool is_take) {
  // Tested before the Escape check and before any drawing, so a recording that reaches its limit
  // is saved even if it is dismissed in the same frame. Both early returns come before
  // `begin_modal` and so have nothing to close.
  if (recording_reached_limit(v)) return RecordingEnd::Save;
  if (frame::escape_for("Audio recording")) return RecordingEnd::Discard;
  const theme::Tokens tk = theme::tokens();
  RecordingEnd end = RecordingEnd::None;
  theme::begin_modal("audio_recording", {360, 0});
  const std::string title = is_take ? "\U0001F50A Recording Your Take" : "\U0001F50A Recording Audio";
  theme::label({title, 18, tk.text_strong, theme::Family::Proportional, false, true});
  ImGui::SameLine(std::max(0.0f, ImGui::GetContentRegionMax().x - 34));
  if (theme::icon_button_sized(theme::icon_close, tk.text_muted, 34).clicked) {
    // This return skips the end of the function, so the modal has to be closed here.
    theme::end_modal();
    return RecordingEnd::Discard;
  }
  theme::draw_modal_rule(v.modal_rule);
  const bool warn = recording_warning(v.elapsed);
  if (!v.has_stream) {
    centred_label({"\u26A0\uFE0F No input audio device found.", 13, tk.danger, theme::Family::Proportional, false, true});
    centred_label({"Please check your system audio settings and ensure a\nmicrophone is connected and enabled.", 12,
                   tk.text_muted});
    theme::extra_gap(10);
    const theme::ButtonSpec close = theme::skinned("Close", secondary_skin());
    centred(theme::button_width_of(close), [&] {
      // Nothing has been recorded without a stream, so the only way out offered here is Discard.
      if (theme::add(close).clicked) end = RecordingEnd::Discard;
    });
  } else {
    if (v.device_name)
      centred_label({"Recording from: " + *v.device_name, 12, tk.text_muted});
    centred_label({"\u23F1 " + shared::audio_limits::countdown_label(static_cast<float>(v.elapsed)), 14,
                   warn ? tk.danger : tk.text_strong, theme::Family::Proportional, false, true});
    theme::extra_gap(8);
    centred(300, [&] {
      const ImVec2 at = ImGui::GetCursorScreenPos();
      // Draw-list shapes take no room in the layout. The dummy item reserves the 300 by 80 box;
      // its corner is read beforehand because the cursor moves on afterwards.
      ImGui::Dummy(ImVec2(300, 80));
      ImDrawList* dl = ImGui::GetWindowDrawList();
      dl->PushClipRect(at, ImVec2(at.x + 300, at.y + 80), true);
      dl->AddRectFilled(at, ImVec2(at.x + 300, at.y + 80), col(tk.field), 12);
      dl->AddRect(at, ImVec2(at.x + 300, at.y + 80), col(tk.border), 12, 0, 1);
      const float mid = at.y + 40;
      const std::size_t n = v.waveline.size();
      for (std::size_t i = 0; i < n; ++i) {
        // Spreads the levels evenly from the left edge: 100 of them stand 3 points apart. With no
        // levels the loop does not run, so `n` is never a zero divisor.
        const float x = at.x + static_cast<float>(i) * 300.0f / static_cast<float>(n);
        // A level of 0.5 reaches 20 points above and below the middle, and 1 fills the box; the
        // clip rectangle cuts off anything louder. The minimum of 1 keeps silence visible as a
        // thin line.
        const float h = std::max(v.waveline[i] * 40.0f, 1.0f);
        dl->AddLine(ImVec2(x, mid - h), ImVec2(x, mid + h), col(warn ? tk.danger : tk.accent), 2);
      }
      dl->PopClipRect();
    });
    if (show_no_signal(v)) {
      theme::extra_gap(8);
      centred_label({"\u26A0\uFE0F No audio signal detected.", 13, tk.danger, theme::Family::Proportional, false, true});
      centred_label({"Check that your microphone is not muted and that\nthe correct input device is selected in "
                     "system settings.",
                     12, tk.text_muted});
    }
    theme::extra_gap(15);
    const theme::ButtonSpec cancel = theme::skinned("Cancel and stop", secondary_skin());
    const char* save = is_take ? "\u23F9\uFE0F Stop & Save Take" : "\u23F9\uFE0F Stop & Save Pin";
    // Used both in the measured width and in `SameLine`; the pair of buttons would stand off
    // centre if the two differed.
    const float between = ImGui::GetStyle().ItemSpacing.x + 8;
    centred(theme::button_width_of(cancel) + between + theme::primary_large_width(save), [&] {
      // The callbacks only set `end`, so the modal is still closed below before the choice is
      // returned.
      if (theme::add(cancel).clicked) end = RecordingEnd::Discard;
      ImGui::SameLine(0, between);
      if (theme::primary_large(save).clicked) end = RecordingEnd::Save;
    });
  }
  theme::end_modal();
  return end;
}

PlaybackInput render_playback_window(const PlaybackView& v) {
  PlaybackInput in;
  const theme::Tokens tk = theme::tokens();
  const std::string title = "\U0001F50A Playing audio by " + v.author;
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x / 2, io.DisplaySize.y - 50), ImGuiCond_Always, ImVec2(0.5f, 1.0f));
  ImGui::SetNextWindowSize(ImVec2(260, 0));
  // In the theme's modal frame with a soft shadow; tight spacing for the small controls.
  const theme::WindowFrame frame = theme::modal_frame_for(theme::active_theme());
  theme::push_side_frame(frame, {frame.margin_left, frame.margin_top});
  // ImGui takes the window's identity from this title, so audio by another author opens as a
  // separate window. Size and position are set on every frame, so nothing depends on remembered
  // window state.
  ImGui::Begin(title.c_str(), nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
  theme::side_frame_shadow(frame);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(6, 4));
  centred_label({title, 13, tk.text_strong, theme::Family::Proportional, false, true});
  theme::extra_gap(2);
  // A local copy for the slider to move; `seek` is set only in a frame where the slider reports a
  // change.
  float progress = playback_progress(v.position, v.total);
  ImGui::SetNextItemWidth(-1);
  // The slider, the one control without a height of its own, takes the window's interaction
  // height of 20 points.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(6, std::max(0.0f, (kPlaybackInteractHeight - ImGui::GetFontSize()) / 2)));
  if (theme::slider_float("##audio_seek", &progress, 0.0f, 1.0f, "")) in.seek = progress;
  // Removes only the slider's padding, so the buttons get the tighter one again. Two style
  // variables remain pushed, matching the `PopStyleVar(2)` below.
  ImGui::PopStyleVar();
  // No colour of their own: the toolkit's default text colour, the style's label text.
  centred_label({clip_time(v.position, v.sample_rate) + " / " + clip_time(v.total, v.sample_rate), 12,
                 theme::label_text(theme::active_theme())});
  theme::extra_gap(2);
  // A finished clip offers play even when it is not marked paused. Either glyph reports the same
  // `toggle`, and the caller decides what it means.
  const bool show_play = v.paused || v.finished;
  const char* play_label = show_play ? "\u25B6" : "\u23F8";
  const theme::StyledText finished{"\u2705 Finished", 11, theme::label_text(theme::active_theme())};
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  // Has to list exactly what the callback below draws, including the "Finished" label that appears
  // only at the end. A control added to one must be added to the other, or the row drifts off
  // centre.
  const float row = theme::primary_small_width(play_label) + spacing + theme::secondary_compact_width("\u23F9") + spacing +
                    theme::secondary_compact_width("\u2716") + (v.finished ? spacing + theme::text_width(finished) : 0);
  centred(row, [&] {
    theme::Response play = theme::primary_small(play_label);
    play.fancy_tooltip(show_play ? "Play" : "Pause");
    if (play.clicked) in.toggle = true;
    ImGui::SameLine();
    theme::Response stop = theme::secondary_compact("\u23F9");
    stop.fancy_tooltip("Stop");
    if (stop.clicked) in.stop = true;
    ImGui::SameLine();
    theme::Response close = theme::secondary_compact("\u2716");
    close.fancy_tooltip("Close");
    if (close.clicked) in.close = true;
    if (v.finished) {
      ImGui::SameLine();
      theme::label(finished);
    }
  });
  ImGui::PopStyleVar(2);
  ImGui::End();
  theme::pop_side_frame();
  return in;
}

}  // namespace client::modal_router

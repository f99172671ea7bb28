/*
 * Draws the inspector window for one audio pin and reports what the user asked for as a list of
 * actions, carrying none of them out. The caller builds an `InspectorView` before each draw and
 * applies the returned actions afterwards, so a click shows its effect only once a later view
 * reflects it. The one thing changed in place is `edits`, the map of notes being typed.
 * `take_offer` and `track_button_action` hold the choices apart from the drawing code, and the
 * drawing code asks them which label or action fits.
 */
#include "client/src/modal_router/audio_inspector.hpp"
#include "client/src/theme/base_controls.hpp"

#include <algorithm>
#include <cctype>

namespace client::modal_router {

std::string audio_byline(std::string_view author, const std::optional<std::string>& recorded_label) {
  std::string out = "By " + std::string(author);
  if (recorded_label) out += " \u00b7 " + *recorded_label;
  return out;
}

// `can_take_here` decides first, however many takes there are. With authors Ann and Ben, user Ann
// gets RecordAnotherTake and user Cem gets RecordMyTake. When the pin takes nothing from this user
// now, the message needs both `can_record` and at least three takes; with two takes the answer is
// None.
TakeOffer take_offer(bool can_take_here, bool can_record, const std::vector<std::string>& take_authors,
                     std::string_view user_name) {
  if (can_take_here) {
    const bool own = std::find(take_authors.begin(), take_authors.end(), user_name) != take_authors.end();
    return own ? TakeOffer::RecordAnotherTake : TakeOffer::RecordMyTake;
  }
  if (can_record && take_authors.size() >= 3) return TakeOffer::ThreeTakesMessage;
  return TakeOffer::None;
}

// None yields an empty view. The switch has no default, so a compiler that checks enum switches
// can point out an offer added without a label.
std::string_view take_offer_label(TakeOffer offer) {
  switch (offer) {
    case TakeOffer::RecordMyTake: return "Record My Take";
    case TakeOffer::RecordAnotherTake: return "+ Record Another Take";
    case TakeOffer::ThreeTakesMessage: return kThreeTakesMessage;
    case TakeOffer::None: break;
  }
  return {};
}

}  // namespace client::modal_router

#include "imgui.h"

#include "client/src/modal_router/audio_windows.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"
#include "shared/src/audio_echo/audio_echo.hpp"

namespace client::modal_router {

// Tracks are equal only when both kind and id match, so a pin and a take sharing an id stay apart.
// The loaded track answers TogglePause even while it is paused, which lets the same button resume
// it instead of starting it over.
InspectorAction track_button_action(const std::optional<EchoTrack>& playing, const EchoTrack& row) {
  if (playing && *playing == row) return TogglePause{};
  return PlayTrack{row};
}

namespace {

theme::ChipStyle danger_skin() {
  using theme::rgb;
  switch (theme::active_theme()) {
    case theme::AppTheme::DarkRosewood: return {rgb(0x14, 0x11, 0x10), rgb(0xd6, 0x6a, 0x54), rgb(0x2e, 0x27, 0x21), 14};
    case theme::AppTheme::IvoryWhite: return {rgb(0xff, 0xff, 0xff), rgb(0xc0, 0x32, 0x22), rgb(0xd2, 0xd2, 0xd7), 14};
    case theme::AppTheme::Nocturn: return {rgb(0xf8, 0xfb, 0xff), rgb(0xcc, 0x34, 0x34), rgb(0xcc, 0xda, 0xea), 14};
    case theme::AppTheme::SonataGold:
    case theme::AppTheme::Spruce: break;
  }
  // SonataGold and Spruce share these colours. The return stands after the switch so that every
  // path yields a style.
  return {rgb(0xfa, 0xf5, 0xed), rgb(0xb8, 0x2e, 0x1e), rgb(0xd8, 0xc8, 0xb0), 14};
}

// One track: its play or pause button, its title (bold while it is the one loaded) and detail.
// Labels without a colour of their own take the toolkit's default text colour, the style's label
// text (lighter than the palette's `text` in DarkRosewood).
void track_row(const InspectorView& v, const EchoTrack& track, const std::string& title, const std::string& detail,
               std::vector<InspectorAction>& out) {
  const theme::Tokens tk = theme::tokens();
  // Loaded and sounding differ while paused: a paused track keeps its bold title but shows the
  // play glyph, because `sounding` also needs a player that is running.
  const bool loaded = v.playing && *v.playing == track;
  const bool sounding = loaded && v.player && v.player->playing;
  // The take rows sit under their take's id; the pin's own row is the window's.
  theme::Response play = theme::primary_sized(sounding ? "\u23F8" : "\u25B6", {0, 0}, 12, 27, 12);
  play.fancy_tooltip("Play");
  if (play.clicked) out.push_back(track_button_action(v.playing, track));
  ImGui::SameLine();
  theme::label({title, 13, theme::label_text(theme::active_theme()), theme::Family::Proportional, false, loaded});
  if (!detail.empty()) {
    ImGui::SameLine();
    theme::label({detail, 11.5f, tk.text_muted});
  }
}

// Cuts a typed note to the 140 characters a note may hold.
void clamp_chars(std::string& s) {
  // Counts UTF-8 characters, not bytes: continuation bytes (binary 10xxxxxx) are skipped, so a
  // two-byte letter counts once. The count is compared before it is raised, so the cut falls on
  // the first byte of the first character past the limit and never splits one. Text at or under
  // the limit is left as it is.
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (chars++ == shared::audio_echo::kFeedbackChars) {
      s.resize(i);
      return;
    }
  }
}

}  // namespace

// Must run inside an ImGui frame. Every push and Begin here is matched near the end or at the foot
// of the take loop, so an early return or a `continue` added in between would leave ImGui's stacks
// unbalanced.
std::vector<InspectorAction> render_audio_inspector(const InspectorView& v, std::map<std::string, std::string>& edits) {
  std::vector<InspectorAction> out;
  const theme::Tokens tk = theme::tokens();
  const ImGuiIO& io = ImGui::GetIO();
  // The pivot (0.5, 1) pins the window's bottom centre, so it grows upwards as takes are added. On
  // a 1200 by 800 display the bottom edge stays at y 750, centred on x 600. The height of 0 in the
  // next call lets the window fit its content.
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x / 2, io.DisplaySize.y - 50), ImGuiCond_Always, ImVec2(0.5f, 1.0f));
  ImGui::SetNextWindowSize(ImVec2(360, 0));
  // In the theme's modal frame with a soft shadow.
  const theme::WindowFrame frame = theme::modal_frame_for(theme::active_theme());
  theme::push_side_frame(frame, {frame.margin_left, frame.margin_top});
  ImGui::Begin("Audio pin###audio_inspector", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
  theme::side_frame_shadow(frame);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 6));
  theme::label({"Audio pin", 15, tk.text_strong, theme::Family::Proportional, false, true});
  theme::label({audio_byline(v.pin_author, v.recorded_label), 12, tk.text_muted});
  theme::draw_modal_rule(v.modal_rule);
  track_row(v, {EchoTrack::Kind::PinDemo, v.pin_id}, "Teacher Demo", "", out);
  // Filled while the rows are drawn and read by `take_offer` below, so the offer must be worked
  // out after the loop.
  std::vector<std::string> authors;
  for (const InspectorTakeRow& t : v.takes) {
    authors.push_back(t.author);
    // The rows repeat the same labels, such as "##take_note" and "Delete". The take's id on the ID
    // stack keeps their ImGui ids apart, so take ids must differ within a pin.
    ImGui::PushID(t.id.c_str());
    track_row(v, {EchoTrack::Kind::TakeTrack, t.id}, t.title, t.detail, out);
    if (t.is_new) {
      ImGui::SameLine();
      theme::label({"New", 11, theme::rgb(0xd2, 0xa0, 0x5c), theme::Family::Proportional, false, true});
    }
    if (t.can_delete) {
      ImGui::SameLine();
      theme::ButtonSpec chip = theme::chip("Delete", danger_skin());
      chip.min_size.y = 34;
      if (theme::add(chip).clicked) out.push_back(DeleteTake{t.id});
    }
    if (t.can_note) {
      // `try_emplace` leaves an existing entry alone, so typed text survives from frame to frame.
      // The stored note is used only the first time; if it changes later, the text in `edits`
      // stays. Entries are never erased here.
      auto [entry, made] = edits.try_emplace(t.id, t.note.value_or(""));
      (void)made;
      theme::sized_field(theme::FontId{13, theme::Family::Proportional}, theme::FieldEditor{"##take_note", entry->second, "Teacher note, e.g. Better!"}, theme::style_fields, 240, 30, 6);
      // Runs on every frame after the field, so "Save note" below sends text that is already
      // within the limit. A stored note that seeded the entry is cut the same way.
      clamp_chars(entry->second);
      ImGui::SameLine();
      if (theme::secondary_compact("Save note").clicked) out.push_back(SetTakeNote{t.id, entry->second});
    } else if (t.note) {
      theme::label({"Teacher note: \u201C" + *t.note + "\u201D", 12, theme::label_text(theme::active_theme()),
                      theme::Family::Proportional, true});
    }
    ImGui::PopID();
  }
  if (v.player) {
    theme::draw_modal_rule(v.modal_rule);
    // The slider moves this local copy. The new position leaves as SeekTo, and the next view's
    // progress decides where the knob stands.
    float progress = v.player->progress;
    // The slider takes the row's width that the times leave.
    const theme::StyledText times{v.player->elapsed + " / " + v.player->total, 11.5f,
                                  theme::label_text(theme::active_theme())};
    // Kept at 1 or more because ImGui reads a width of 0 as the default width and a negative one
    // as a distance from the right edge.
    ImGui::SetNextItemWidth(std::max(1.0f, ImGui::GetContentRegionAvail().x - theme::measure_text(times.text, times.size).x -
                                               ImGui::GetStyle().ItemSpacing.x));
    if (theme::slider_float("##inspector_seek", &progress, 0.0f, 1.0f, "")) out.push_back(SeekTo{progress});
    ImGui::SameLine();
    theme::label(times);
  }
  theme::draw_modal_rule(v.modal_rule);
  const TakeOffer offer = take_offer(v.can_take_here, v.can_record, authors, v.user);
  // "Close" ends at the row's right end: placed by its own width.
  const theme::ButtonSpec close = theme::skinned("Close", secondary_skin());
  // Worked out before drawing, since both the wrapped message and the button's own position depend
  // on it. It has to follow the way the button is sized: its text plus the padding on both sides.
  const float close_w = theme::measure_text(close.label.text, close.label.size).x + 2 * close.padding.x;
  const float close_x = ImGui::GetContentRegionMax().x - close_w;
  if (offer == TakeOffer::RecordMyTake || offer == TakeOffer::RecordAnotherTake) {
    if (theme::primary_sized(take_offer_label(offer), {0, 0}, 16, 44, 24).clicked) out.push_back(StartTake{});
    ImGui::SameLine();
  } else if (offer == TakeOffer::ThreeTakesMessage) {
    // The message wraps in the room the row leaves beside "Close".
    theme::label({std::string(kThreeTakesMessage), 11.5f, tk.text_muted},
                 std::max(1.0f, ImGui::GetContentRegionAvail().x - close_w - ImGui::GetStyle().ItemSpacing.x));
    ImGui::SameLine();
  }
  // With nothing before it, "Close" still starts a row of its own below the rule.
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), close_x));
  if (theme::add(close).clicked) out.push_back(CloseInspector{});
  ImGui::PopStyleVar();
  ImGui::End();
  theme::pop_side_frame();
  return out;
}

}  // namespace client::modal_router

/*
 * Builds the option row for hearing a selected passage, and the labels and lists its controls
 * show. show_audition_row draws from an AuditionValues and answers with an AuditionReport; it
 * changes none of the values itself, so the caller must apply the report before the next frame can
 * show it. The instrument helpers serve both the row and other callers: a choice is either Auto or
 * Fixed, and instrument_in_use settles which instrument that means for the rails in view.
 */
#include "client/src/ui/toolbar/audition_options.hpp"
#include "client/src/theme/draw.hpp"

#include "client/src/ui/toolbar/rows.hpp"
#include "client/src/ui/toolbar/rows_gui.hpp"
#include "client/src/ui/toolbar/toolbox.hpp"
#include "client/src/theme/controls.hpp"
#include "imgui.h"

#include <algorithm>

namespace client::ui::toolbar {

namespace choice = shared::score_audio::choice;

// Only the guitar rail (0) and the violin rail (2) have a say; music, piano and favourites do not
// affect the outcome.
PlaybackInstrument auto_instrument(const RailsShown& rails) { return shared::score_audio::auto_instrument(rails[0], rails[2]); }

// A fixed choice wins whatever rails are in view, so switching rails changes the instrument only
// on Auto.
PlaybackInstrument instrument_in_use(const InstrumentChoice& c, const RailsShown& rails) {
  if (const auto* fixed = std::get_if<choice::Fixed>(&c)) return fixed->instrument;
  return auto_instrument(rails);
}

// The numbers are spelled out rather than cast from the enum, so reordering the enum does not
// change them. A value outside the three cases counts as piano, 1.
uint8_t instrument_number(PlaybackInstrument i) {
  switch (i) {
    case PlaybackInstrument::ClassicalGuitar: return 0;
    case PlaybackInstrument::Piano: return 1;
    case PlaybackInstrument::Violin: return 2;
  }
  return 1;
}

std::string_view instrument_short_name(PlaybackInstrument i) {
  switch (i) {
    case PlaybackInstrument::ClassicalGuitar: return "Guitar";
    case PlaybackInstrument::Violin: return "Violin";
    default: return "Piano";
  }
}

std::string_view instrument_long_name(PlaybackInstrument i) {
  // Only the guitar has a longer name; the other two reuse the short one.
  return i == PlaybackInstrument::ClassicalGuitar ? "Classical guitar" : instrument_short_name(i);
}

std::string_view audience_label(AuditionAudience a) {
  switch (a) {
    case AuditionAudience::Room: return "Room";
    case AuditionAudience::Both: return "Both";
    default: return "Just me";
  }
}

// in_use matters only on Auto. With a piano in use, Auto reads "Auto: Piano", while a fixed guitar
// reads "Classical guitar" regardless.
std::string instrument_chip_label(const InstrumentChoice& c, PlaybackInstrument in_use) {
  if (std::holds_alternative<choice::Auto>(c)) return "Auto: " + std::string(instrument_long_name(in_use));
  return std::string(instrument_long_name(std::get<choice::Fixed>(c).instrument));
}

// Ticks the Auto entry or the matching fixed one, never both: on Auto with a violin in use, "Auto:
// Violin" is ticked and "Violin" is not.
std::vector<InstrumentEntry> instrument_entries(const InstrumentChoice& c, PlaybackInstrument in_use) {
  const bool is_auto = std::holds_alternative<choice::Auto>(c);
  std::vector<InstrumentEntry> out;
  out.push_back({instrument_chip_label(choice::Auto{}, in_use), is_auto, choice::Auto{}});
  for (PlaybackInstrument i : {PlaybackInstrument::ClassicalGuitar, PlaybackInstrument::Piano,
                               PlaybackInstrument::Violin}) {
    // The is_auto test must stay on the left, since std::get throws when the choice holds Auto.
    const bool ticked = !is_auto && std::get<choice::Fixed>(c).instrument == i;
    out.push_back({instrument_chip_label(choice::Fixed{i}, in_use), ticked, choice::Fixed{i}});
  }
  return out;
}

std::vector<ui::toolbar::OptionEntry<float>> speed_entries(float speed) {
  std::vector<ui::toolbar::OptionEntry<float>> out;
  // Exact comparison works because the five offered speeds have exact binary values. A speed of
  // 1.1 leaves the whole list without a tick.
  for (float s : kAuditionSpeeds) out.push_back({speed_label(s), s == speed, s});
  return out;
}

std::string play_tooltip(const AuditionValues& v) {
  // Both conditions are needed for the room wording: an audience other than JustMe left over on
  // someone who is not the host still gives the plain tip.
  if (v.room_host && v.audience != AuditionAudience::JustMe)
    return "Play or pause the selected passage (Space). The room hears it.";
  return "Play or pause the selected passage (Space). Tap a note to hear it alone.";
}

namespace {
theme::Color32 hint_colour(theme::AppTheme th) {
  // One colour per theme in theme_index order, the same values as the muted column in
  // timeline_colors.
  static constexpr theme::Color32 k[] = {theme::rgb(0x96, 0x8e, 0x84), theme::rgb(0x58, 0x58, 0x5d),
                                         theme::rgb(0x63, 0x55, 0x46), theme::rgb(0x63, 0x55, 0x46),
                                         theme::rgb(0x4a, 0x5e, 0x76)};
  return k[theme::theme_index(th)];
}
}  // namespace

// The booleans in the report say that a control was clicked this frame, not what its new value is,
// so the caller does the toggling. The optionals carry what the lists and the tempo stepper
// returned.
AuditionReport show_audition_row(ui::toolbar::Row& row, const AuditionValues& v, theme::AppTheme th) {
  AuditionReport r;
  // 3 points between controls and none between lines, segments padded 5 by 1, 20 points high.
  row.spacing = 3;
  // These two pushes are undone by the single PopStyleVar(2) near the end; a return added in
  // between would leave ImGui's style stack unbalanced.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(3, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(5, 1));
  // Only reserves the badge's place at the head of the row. It is painted last, once the other
  // controls have been laid out.
  const theme::Rect badge = ui::toolbar::reserve_audition_badge(
      row, "Experimental: reads the printed notes, and stays silent on anything it cannot read.");
  ui::toolbar::draw_separator(row);
  ImGui::BeginDisabled(!v.can_play);
  r.play_pause = ui::toolbar::draw_segment(row, v.playing ? "⏸ Pause" : "▶ Play", v.playing)
                     .fancy_tooltip(play_tooltip(v))
                     .clicked;
  ImGui::EndDisabled();
  // Stop takes up room in the row only once a passage has started, so the controls after it shift
  // when it appears.
  if (v.started)
  {
    r.stop = ui::toolbar::draw_segment(row, "■", false).fancy_tooltip("Stop: Play starts from the top again").clicked;
  }

  std::vector<ui::toolbar::OptionEntry<InstrumentChoice>> instruments;
  // Repacks each entry into the type the dropdown takes, keeping order and ticks.
  for (auto& e : instrument_entries(v.instrument, v.in_use)) instruments.push_back({e.label, e.ticked, e.value});
  // The closed control names the instrument that sounds, so on Auto it reads "Guitar" or "Violin"
  // and not "Auto"; the open list shows which choice is ticked.
  r.instrument = ui::toolbar::segment_dropdown<InstrumentChoice>(
      row, "audition_instrument", "♬ " + std::string(instrument_short_name(v.in_use)) + " ⏷", false,
      std::move(instruments));
  r.speed = ui::toolbar::segment_dropdown<float>(row, "audition_speed", speed_label(v.speed) + " ⏷", false,
                                                 speed_entries(v.speed));
  r.note_names = ui::toolbar::draw_segment(row, v.solfege ? "Do Re Mi" : "ABCD", false)
                     .fancy_tooltip("Name notes as letters (C D E) or fixed-Do solfège (Do Re Mi).")
                     .clicked;
  r.tempo = ui::toolbar::tempo_stepper(row, v.base_bpm);
  r.doubtful = ui::toolbar::draw_segment(row, "Doubtful", v.doubtful_sound)
                   .fancy_tooltip("Play doubtful bars: the bars the reader can't verify rest, or play what could be "
                                  "read, and are washed in coral. Off: they stay silent, and everything else keeps "
                                  "time.")
                   .clicked;
  // Anyone but the room's host gets no audience control, and the report's audience then stays
  // empty.
  if (v.room_host) {
    std::vector<ui::toolbar::OptionEntry<AuditionAudience>> audiences;
    for (AuditionAudience a : {AuditionAudience::JustMe, AuditionAudience::Room, AuditionAudience::Both})
      audiences.push_back({std::string(audience_label(a)), a == v.audience, a});
    const std::string icon = v.audience == AuditionAudience::JustMe ? "👤" : "👥";
    // Lit whenever others can hear the passage, that is for Room and Both.
    r.audience = ui::toolbar::segment_dropdown_tip<AuditionAudience>(
        row, "audition_audience", icon + " " + std::string(audience_label(v.audience)) + " ⏷",
        v.audience != AuditionAudience::JustMe, std::nullopt, std::move(audiences));
  }
  const theme::Color32 ink = hint_colour(th);
  if (v.bars_selected) {
    r.clear = ui::toolbar::draw_segment(row, "Clear", false).fancy_tooltip("Put the selection away").clicked;
    if (v.unverified_note) {
      // The size is measured first so the row can make space before the label is drawn. Text and
      // size 11 must match in both calls, or the space and the label disagree.
      const theme::Vec2 size = theme::measure_text(*v.unverified_note, 11);
      row.place(size.x, size.y);
      const theme::Response note = theme::label({*v.unverified_note, 11, ink, theme::Family::Proportional, true});
      ui::toolbar::note_traced(*v.unverified_note, note.rect, false, theme::kTransparent);
      // IsItemHovered asks about the last ImGui item, so no other widget may be added between the
      // label and this test. The details also need doubtful bars switched on and at least one line
      // to show.
      if (v.doubtful_sound && !v.unverified_lines.empty() && ImGui::IsItemHovered()) {
        std::string joined;
        // The break goes before each line but the first, so "a" and "b" join as "a\nb" with none
        // at the end.
        for (const auto& l : v.unverified_lines) joined += (joined.empty() ? "" : "\n") + l;
        theme::hover_text(joined);
      }
    }
  } else {
    const theme::Vec2 size = theme::measure_text("Drag over some music to hear it", 11);
    row.place(size.x, size.y);
    const theme::Response hint =
        theme::label({"Drag over some music to hear it", 11, ink, theme::Family::Proportional, true});
    ui::toolbar::note_traced("Drag over some music to hear it", hint.rect, false, theme::kTransparent);
  }
  ImGui::PopStyleVar(2);
  r.badge = ui::toolbar::paint_audition_badge_compact(badge, badge.center().y);  // the row centres it on its line
  return r;
}

}  // namespace client::ui::toolbar

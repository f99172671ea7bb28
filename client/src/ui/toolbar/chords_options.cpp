#include "client/src/ui/toolbar/bars_mark_rows_parts.hpp"

#include <imgui.h>


#include "client/src/ui/toolbar/bars_views.hpp"
#include "client/src/tools/chords.hpp"
#include "client/src/ui/toolbar/rows_gui.hpp"
#include "client/src/ui/toolbar/chords_options.hpp"
#include "shared/src/chord_symbol/parse.hpp"

namespace client::ui::toolbar {

namespace {

class ChordsRow : public MarkRowEdits {
 public:
  using MarkRowEdits::MarkRowEdits;

  void show(ui::toolbar::Row& row, const std::optional<std::string>& selected, ui::toolbar::BarContext& ctx) {
    namespace cs = shared::chord_symbol;
    tools::ToolStyles& s = *d_.tool_styles;
    InstrumentTools& it = instruments();
    // A selected stamp shows its own chord and look; else the row shows what is armed.
    const std::optional<cs::ChordStampData> own = stored_chord(selected);
    const cs::Chord shown_chord = own ? own->chord : s.chord;
    const cs::NotationStyle shown_style = own ? own->style : s.chord_style;
    const tools::Rgba shown_color = own ? own->color : s.chord_color;
    const float shown_size = own ? own->size : s.chord_size;
    // The stamp the row's picks rewrite: the selected one, else the one the builder edits (as the
    // builder's own report just left it).
    const auto target = [&] { return selected ? selected : it.chords.edited; };
    ui::toolbar::ChordRowValues v;
    v.chord_label = cs::format(shown_chord, shown_style);
    v.style = shown_style;
    v.stamp_selected = selected.has_value();
    v.builder_open = it.chords.editor_open;
    v.size = shown_size;
    v.color = shown_color;
    v.in_room = d_->chord_room_up();
    v.playing = selected && chord_sounding(d_, *selected);
    v.audience = static_cast<ui::toolbar::AuditionAudience>(it.chord_audience);
    const ui::toolbar::ChordRowReport r = ui::toolbar::show_chords_row(row, v);
    // The reports in turn: the builder, a quick chord, the look, the audience, Play.
    if (r.builder) toggle_builder(selected);
    if (r.quick) {
      // The quick chord acts on the target stamp's chord, else on the armed one, and arms it.
      const std::optional<cs::ChordStampData> on = stored_chord(target());
      if (d_->set_armed_chord(cs::apply(*r.quick, on ? on->chord : s.chord))) ctx.document_changed = true;
    }
    if (r.style || r.size_index || r.color) {
      s.chord_style = r.style.value_or(shown_style);
      s.chord_size = r.size_index ? cs::points(static_cast<cs::ChordSize>(*r.size_index)) : shown_size;
      s.chord_color = r.color.value_or(shown_color);
      // Restyling a selected stamp arms its chord with its new look.
      if (own) s.chord = own->chord;
      tools::chords::ChordContext c = chord_context(d_);
      c.save_settings({s.chord, s.chord_style, s.chord_color, s.chord_size});
      // The target stamp takes the look, stored (and the room told) only when that changes it.
      if (stored_chord(target())) {
        rewrite(tools::kinds::chord, target(),
                [&](cs::ChordStampData& d) {
                  d.style = s.chord_style;
                  d.color = s.chord_color;
                  d.size = s.chord_size;
                },
                [&](const cs::ChordStampData& d) { d_->write_chord(d); });
        ctx.document_changed = true;
      }
    }
    if (r.audience) it.chord_audience = static_cast<std::uint8_t>(*r.audience);
    if (r.play && selected) play_chord_stamp(d_, *selected);
    if (it.chords.editor_open) builder(selected, ctx);
  }

 private:
  // The symbol stored under the id, through the application.
  std::optional<shared::chord_symbol::ChordStampData> stored_chord(const std::optional<std::string>& id) const {
    if (!id) return std::nullopt;
    return d_->stored_chord(*id);
  }

  // The row's builder button closes an open builder; a closed one opens on the selected stamp,
  // whose chord and look become the armed ones (kept in the settings only at the next pick), or
  // on the armed chord.
  void toggle_builder(const std::optional<std::string>& selected) {
    InstrumentTools& it = instruments();
    if (it.chords.editor_open) {
      it.chords.editor_open = false;
      it.chords.edited.reset();
      return;
    }
    // With a stamp given, the builder opens on it, and on nothing when the document no longer
    // holds it (a peer erased it): never on the armed chord in its place.
    if (selected) {
      d_->edit_chord(*selected);
      return;
    }
    const tools::ToolStyles& styles = *d_.tool_styles;
    it.chords.editor_text = shared::chord_symbol::format(styles.chord, styles.chord_style);
    it.chords.editor_open = true;
  }

  // The builder card under the options row: every chip and every committed text arms the chord
  // at once, and rewrites the stamp it edits.
  void builder(const std::optional<std::string>& selected, ui::toolbar::BarContext& ctx) {
    namespace cs = shared::chord_symbol;
    InstrumentTools& it = instruments();
    ui::toolbar::ChordBuilderState state{true, it.chords.editor_text, it.chords.edited};
    const theme::Vec2 at{ImGui::GetWindowPos().x, ImGui::GetWindowPos().y + ImGui::GetWindowSize().y + 6};
    const ui::toolbar::ChordReader reader = [](std::string_view text, std::optional<cs::ChordError>* error) {
      auto parsed = cs::parse::parse(text);
      if (auto* chord = std::get_if<cs::Chord>(&parsed)) return std::optional<cs::Chord>(*chord);
      if (error) *error = std::get<cs::ChordError>(parsed);
      return std::optional<cs::Chord>();
    };
    const bool editing = it.chords.edited.has_value() || selected.has_value();
    const ui::toolbar::ChordBuilderResult r =
        ui::toolbar::draw_chord_builder(state, d_.tool_styles->chord, at, reader, editing);
    it.chords.editor_text = state.text;
    if (r.chips && d_->set_armed_chord(*r.chips)) ctx.document_changed = true;
    if (r.text_committed) {
      if (const auto chord = reader(it.chords.editor_text, nullptr))
        if (d_->set_armed_chord(*chord)) ctx.document_changed = true;
    }
    if (r.close) {
      it.chords.editor_open = false;
      it.chords.edited.reset();
    }
  }
};

}  // namespace

void draw_chords_row(const Deps& d, ui::toolbar::Row& row, const std::optional<std::string>& selected,
                     ui::toolbar::BarContext& ctx) {
  const ui::toolbar::MarkGuard guard = mark_guard(d);
  ChordsRow(d, guard).show(row, selected, ctx);
}

}  // namespace client::ui::toolbar

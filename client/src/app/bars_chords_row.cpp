/*
 * Shows the chord row and carries its clicks into the armed chord settings, the saved history
 * config and the chord mark in hand. chords_row builds a short-lived ChordsRow for one call, and
 * show reads the armed state, draws, then applies the report. The mark lookup, the save and the
 * rewrite come from the MarkRowEdits base. A document write is reported through
 * ctx.document_changed, while the return value only tells whether the row was this one.
 */
#include "client/src/app/bars_mark_rows_parts.hpp"

#include <tuple>

#include "client/src/app/instrument_step.hpp"
#include "client/src/toolbox/chord_hairpin_rows.hpp"

namespace client::app::bars {

namespace {

class ChordsRow : public MarkRowEdits {
 public:
  using MarkRowEdits::MarkRowEdits;

  void show(options_bar::Row& row, const std::optional<std::string>& selected, options_bar::BarContext& ctx) {
    namespace cs = shared::chord_symbol;
    ToolStyles& s = *app_.tool_styles;
    InstrumentTools& it = instruments();
    const std::optional<std::string> id = in_hand(selected, tools::SelKind::ChordStamp, it.last_chord);
    toolbox::ChordRowValues v;
    v.chord_label = cs::format(s.chord, s.chord_style);
    v.style = s.chord_style;
    v.stamp_selected = selected.has_value();
    v.builder_open = it.chord_editor_open;
    v.size = s.chord_size;
    v.color = s.chord_color;
    if (const auto* r = std::get_if<mode::Room>(&app_.mode)) v.room_host = r->hosted;
    v.playing = selected && chord_sounding(app_, *selected);
    v.audience = static_cast<toolbox::AuditionAudience>(it.chord_audience);
    const toolbox::ChordRowReport r = toolbox::show_chords_row(row, v);
    if (r.audience) it.chord_audience = static_cast<std::uint8_t>(*r.audience);
    if (r.play && selected) play_chord_stamp(app_, *selected);
    // Taken before the picks are applied, so picking the size that is already armed leaves both
    // tuples equal and neither saves nor rewrites.
    const auto before = std::make_tuple(s.chord, s.chord_style, s.chord_color, s.chord_size);
    if (r.quick) s.chord = cs::apply(*r.quick, s.chord);
    if (r.style) s.chord_style = *r.style;
    if (r.size_index) s.chord_size = cs::points(static_cast<cs::ChordSize>(*r.size_index));
    if (r.color) s.chord_color = *r.color;
    if (before != std::make_tuple(s.chord, s.chord_style, s.chord_color, s.chord_size)) {
      history::HistoryConfig& c = app_.history->config;
      c.last_chord = s.chord;
      c.last_chord_style = s.chord_style;
      c.last_chord_color = s.chord_color;
      c.last_chord_size = s.chord_size;
      save();
      const bool wrote = rewrite_plain(tools::kinds::chord, id, [&](cs::ChordStampData& d) {
        // The quick edit is applied to the mark's own chord instead of copying the armed one, so a
        // placed chord with another root is edited, not replaced.
        if (r.quick) d.chord = cs::apply(*r.quick, d.chord);
        d.style = s.chord_style;
        d.color = s.chord_color;
        d.size = s.chord_size;
      });
      if (wrote) ctx.document_changed = true;
    }
    if (r.builder) it.chord_editor_open = !it.chord_editor_open;
  }
};

}  // namespace

bool chords_row(PdfViewerApp& app, const toolbox::MarkGuard& guard, options_bar::Row& row, options_bar::ToolRow which,
                const std::optional<std::string>& selected, options_bar::BarContext& ctx) {
  if (which != options_bar::ToolRow::Chords) return false;
  ChordsRow(app, guard).show(row, selected, ctx);
  return true;
}

}  // namespace client::app::bars

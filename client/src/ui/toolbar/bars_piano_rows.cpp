/*
 * Draws the options bar's rows for piano stamps, piano marks and piano guides, and carries what
 * the user changes there to the armed tool values, the settings and the mark in hand. The free
 * functions at the end build a guard and a PianoRows for one call; stamp and mark rows go through
 * its switch, the guide row is called directly. Each row finds the mark in hand, lets a selected
 * mark lend its look to the shared tool styles, then draws its controls from those styles, so the
 * lending has to come first. A stored mark that gets rewritten raises ctx.document_changed.
 */
#include "client/src/ui/toolbar/bars_mark_rows_parts.hpp"

#include "client/src/ui/toolbar/bars_views.hpp"
#include "client/src/instrument_tools/instrument_edits.hpp"
#include "client/src/instrument_tools/piano_mark_tool.hpp"
#include "client/src/ui/toolbar/instrument_rows.hpp"
#include "shared/src/piano_guide/guide_geometry.hpp"
#include "shared/src/piano_keyboard/mark_layout.hpp"
#include "client/src/ui/toolbar/piano_guide_options.hpp"
#include "client/src/ui/toolbar/piano_interactive_options.hpp"
#include "client/src/ui/toolbar/masking_tape_options.hpp"
#include "client/src/ui/toolbar/piano_stamp_options.hpp"
#include "client/src/tools/tool_styles.hpp"

namespace client::ui::toolbar {

namespace {

class PianoRows : public MarkRowEdits {
 public:
  using MarkRowEdits::MarkRowEdits;

  // The meaning of `kind` depends on the row: for stamps 1 picks the pedal signs and any other
  // value the fingerings, for marks 1 picks harmonic voicing and any other value touch. A row
  // other than these two draws nothing and answers false.
  bool show(ui::toolbar::Row& row, ui::toolbar::ToolRow which, uint8_t kind, const std::optional<std::string>& selected,
            ui::toolbar::BarContext& ctx) {
    using R = ui::toolbar::ToolRow;
    switch (which) {
      case R::PianoStamp: draw_piano_stamp_row(row, kind, selected, ctx); break;
      case R::PianoMark:
        draw_piano_mark_row(row, kind == 1 ? tools::ToolType::PianoHarmonicVoicing : tools::ToolType::PianoTouchStamp,
                            selected, ctx);
        break;
      default: return false;
    }
    return true;
  }

  void draw_piano_guide_row(ui::toolbar::Row& row, shared::piano_guide::PianoGuideKind tool_kind,
                            const std::optional<std::string>& selected, ui::toolbar::BarContext& ctx) {
    namespace pg = shared::piano_guide;
    tools::ToolStyles& s = *d_.tool_styles;
    std::optional<std::string> id = selected;
    // With a selection, a piano guide found in the mover's selection takes precedence over the id
    // handed in; without one the mover is not asked, and in_hand may fall back to the guide placed
    // last.
    if (selected && ctx.mover_selection)
      if (const auto g = instrument_tools::selected_piano_guide(*ctx.mover_selection)) id = std::get<0>(*g);
    id = in_hand(id, tools::SelKind::PianoGuide);
    const auto guide = stored(tools::kinds::piano_guide, id);
    // Only a selected guide is shown; with nothing selected the row shows the tool, even when a
    // guide placed last is the one a change would restyle.
    const bool customizing = guide && selected;
    const pg::PianoGuideKind shown_kind = customizing ? guide->kind : tool_kind;
    const tools::ToolType shown_tool = shown_kind == pg::PianoGuideKind::Substitution ? tools::ToolType::PianoSubstitutionGuide
                                       : shown_kind == pg::PianoGuideKind::HandDistribution
                                           ? tools::ToolType::HandDistributionGuide
                                           : tools::ToolType::PianoPedalLine;
    ui::toolbar::piano_badge(row, shown_tool, (customizing ? guide->style : s.piano_guide_style).badge(shown_kind),
                             customizing);
    // A selected guide lends the tool its look.
    if (customizing) lend_piano_guide_look(d_, *id);
    ui::toolbar::PianoGuideValues v{s.piano_guide_style.half_pedal, s.piano_guide_style.dashed, s.piano_guide_color,
                                s.piano_guide_width, false};
    ui::toolbar::show_piano_guide_row(row, shown_kind, v);
    // Lending alone ends here: the tool styles may have taken a selected guide's look, but the
    // settings are neither altered nor saved until a control changes.
    if (!v.changed) return;
    s.piano_guide_style.half_pedal = v.half_pedal;
    s.piano_guide_style.dashed = v.dashed;
    s.piano_guide_color = v.color;
    // Clamped once here, then read back from the styles for both the settings and the record, so
    // all three hold the same width.
    s.piano_guide_width = shared::piano_guide::clamp_width(v.width);
    history::HistoryConfig& c = d_->history()->config;
    c.last_piano_guide_style = s.piano_guide_style;
    c.last_piano_guide_color = s.piano_guide_color;
    c.last_piano_guide_width = s.piano_guide_width;
    save();
    const instrument_tools::InstrumentEdits& edits = d_->instrument_edits();
    // The settings are saved by now whether or not a guide is rewritten; with no stored guide
    // under the id, rewrite answers false and the document stays as it is.
    if (rewrite(
            tools::kinds::piano_guide, id,
            [&](pg::PianoGuideData& g) {
              // Worked out from the guide's own kind, not the row's: with the pedal line tool in
              // hand, the guide placed last may be a Substitution guide.
              g.style = ui::toolbar::restyled_guide_style(g.kind, g.style, v);
              g.color = s.piano_guide_color;
              g.width = s.piano_guide_width;
            },
            [&](const pg::PianoGuideData& g) { edits.write_piano_guide(g); }))
      ctx.document_changed = true;
  }

 private:
  // The pedal stamp's symbol by name: the stamp's own label, with "Ped." and "*" for the two
  // pedal signs it draws as music glyphs.
  static std::string pedal_name(shared::piano_stamp::PianoSymbol s) {
    using S = shared::piano_stamp::PianoSymbol;
    if (s == S::PedalDown) return "Ped.";
    if (s == S::PedalUp) return "*";
    return shared::piano_stamp::label(s, shared::piano_stamp::HandPrefix::None, false);
  }

  // `stamp` can be the selected stamp or the one placed last. The row shows its values only when
  // it is selected, but an editorial click is handed it either way.
  void draw_piano_stamp_row(ui::toolbar::Row& row, std::uint8_t kind, const std::optional<std::string>& selected,
                       ui::toolbar::BarContext& ctx) {
    namespace ps = shared::piano_stamp;
    tools::ToolStyles& s = *d_.tool_styles;
    auto& remembered = instruments().dials.piano;
    const std::optional<std::string> id = in_hand(selected, tools::SelKind::PianoStamp);
    const auto stamp = stored(tools::kinds::piano_stamp, id);
    // A selected stamp lends the armed stamp its size and, without a hand prefix, its colour.
    if (stamp && selected) lend_stamp_look(d_, tools::SelKind::PianoStamp, *selected);
    ui::toolbar::PianoStampArmed armed{{s.zorv_color, s.zorv_size}, remembered.editorial};
    tools::Rgba shown_colour = s.zorv_color;
    bool shown_editorial = remembered.editorial;
    // Taken from the record rather than the armed style, because a stamp with a hand prefix does
    // not lend its colour and the two can then differ.
    if (stamp && selected) {
      shown_colour = stamp->color;
      shown_editorial = stamp->editorial;
    }
    const bool pedal = kind == 1;
    if (pedal) {
      ui::toolbar::piano_badge(row, tools::ToolType::PianoPedalStamp, pedal_name(stamp && selected ? stamp->symbol : remembered.last_pedal),
            stamp && selected);
    } else {
      const ps::PianoSymbol symbol = stamp && selected ? stamp->symbol : remembered.last_finger;
      const ps::HandPrefix hand = stamp && selected ? stamp->hand : remembered.hand;
      ui::toolbar::piano_badge(row, tools::ToolType::PianoFingeringStamp, ps::label(symbol, hand, shown_editorial), stamp && selected);
    }
    const ui::toolbar::PianoStampReport r =
        ui::toolbar::show_piano_stamp_row(row, pedal, shown_editorial, shown_colour, armed.style);
    if (r.editorial_clicked) {
      const instrument_tools::InstrumentEdits& edits = d_->instrument_edits();
      if (ui::toolbar::apply_editorial_click(armed, shown_editorial, stamp, guard(), [&](const ps::PianoStampData& d) {
            edits.write_piano_stamp(d);
          }))
        ctx.document_changed = true;
      // The armed flag is remembered after a click even when no stored stamp was rewritten.
      remembered.editorial = armed.editorial;
    }
    if (r.style_changed) {
      // The tool styles take the new pair first, because the next call hands the tool's colour and
      // size to the stamp in hand and would otherwise pass on the old ones.
      tools::set_stamp_style(s, r.style.color, r.style.size);
      apply_piano_stamp_style(ctx);
    }
  }

  void draw_piano_mark_row(ui::toolbar::Row& row, tools::ToolType tool, const std::optional<std::string>& selected,
                           ui::toolbar::BarContext& ctx) {
    namespace pk = shared::piano_keyboard;
    tools::ToolStyles& s = *d_.tool_styles;
    auto& marks = instruments().dials.marks;
    const std::optional<std::string> id = in_hand(selected, tools::SelKind::PianoMark);
    const auto mark = stored(tools::kinds::piano_mark, id);
    const bool harmony_tool = tool == tools::ToolType::PianoHarmonicVoicing;
    // A byte copy of the armed voice for the cycling call to work on; after a click it goes back
    // into the dials as a VoiceBalance.
    std::uint8_t armed_voice = static_cast<std::uint8_t>(marks.harmony.voice);
    const instrument_tools::StampTarget shown_from = stamp_target(d_);
    // The voice shown comes from the target's edits when it has them, else from the target, the
    // dials and the selected mark; without a document it is the armed voice.
    const std::uint8_t shown =
        (*d_.doc) ? static_cast<std::uint8_t>(
                        (shown_from.edits ? shown_from.edits->shown_harmony()
                                          : instrument_tools::shown_harmony(shown_from, marks,
                                                                            item(tools::SelKind::PianoMark, selected)))
                            .voice)
                  : armed_voice;
    // A selected mark outranks the tool: a Touch mark selected while the harmonic voicing tool is
    // in hand gets the touch row and badge.
    const bool shows_harmony = mark && selected ? std::holds_alternative<pk::Harmony>(mark->mark) : harmony_tool;
    const pk::PianoMark shown_mark = mark && selected ? mark->mark
                                     : harmony_tool   ? pk::PianoMark(pk::Harmony{marks.harmony})
                                                      : pk::PianoMark(pk::Touch{marks.touch});
    ui::toolbar::piano_badge(row, shows_harmony ? tools::ToolType::PianoHarmonicVoicing : tools::ToolType::PianoTouchStamp,
          pk::mark_label(shown_mark), mark && selected);
    // A selected mark lends the armed stamp its colour and size.
    if (mark && selected) lend_stamp_look(d_, tools::SelKind::PianoMark, *selected);
    const ui::toolbar::PianoMarkReport r =
        ui::toolbar::show_piano_mark_row(row, shows_harmony, shown, ui::toolbar::StampValues{s.zorv_color, s.zorv_size});
    if (r.voice_clicked) {
      instrument_tools::StampTarget t = stamp_target(d_);
      if (ui::toolbar::apply_voice_cycle(armed_voice, shown, mark, guard(),
                                     [&](const pk::PianoMarkData& d) {
                                       if (t.edits)
                                         t.edits->write_piano_mark(d);
                                       else
                                         instrument_tools::write_piano_mark(t, d);
                                     }))
        ctx.document_changed = true;
      marks.harmony.voice = static_cast<pk::VoiceBalance>(armed_voice);
    }
    if (r.style.changed) {
      tools::set_stamp_style(s, r.style.values.color, r.style.values.size);
      apply_piano_mark_style(ctx);
    }
  }
};

}  // namespace

// Copies the look into the armed styles in memory; the kind is not lent and the settings are left
// alone. An id with no stored guide, or no document, leaves the styles untouched.
void lend_piano_guide_look(const Deps& d, const std::string& id) {
  const auto guide = stored_record(d, tools::kinds::piano_guide, id);
  if (!guide) return;
  tools::ToolStyles& s = *d.tool_styles;
  s.piano_guide_style.half_pedal = guide->style.half_pedal;
  s.piano_guide_style.dashed = guide->style.dashed;
  s.piano_guide_color = guide->color;
  s.piano_guide_width = guide->width;
}

namespace {
void piano_row(const Deps& d, ui::toolbar::Row& row, ui::toolbar::ToolRow which, std::uint8_t kind,
               const std::optional<std::string>& selected, ui::toolbar::BarContext& ctx) {
  // A named local because PianoRows keeps a reference to the guard for the whole call.
  const ui::toolbar::MarkGuard guard = mark_guard(d);
  PianoRows(d, guard).show(row, which, kind, selected, ctx);
}
}  // namespace

void draw_piano_stamp_row(const Deps& d, ui::toolbar::Row& row, std::uint8_t kind,
                          const std::optional<std::string>& selected, ui::toolbar::BarContext& ctx) {
  piano_row(d, row, ui::toolbar::ToolRow::PianoStamp, kind, selected, ctx);
}
// 1 gives Substitution, 2 HandDistribution, and 0 or any other value, such as 5, PedalLine.
shared::piano_guide::PianoGuideKind piano_guide_kind(std::uint8_t row_kind) {
  using K = shared::piano_guide::PianoGuideKind;
  return row_kind == 1 ? K::Substitution : row_kind == 2 ? K::HandDistribution : K::PedalLine;
}
void draw_piano_guide_row(const Deps& d, ui::toolbar::Row& row, shared::piano_guide::PianoGuideKind kind,
                          const std::optional<std::string>& selected, ui::toolbar::BarContext& ctx) {
  // Skips show(), which has no case for guides: this row takes a PianoGuideKind instead of the row
  // byte.
  const ui::toolbar::MarkGuard guard = mark_guard(d);
  PianoRows(d, guard).draw_piano_guide_row(row, kind, selected, ctx);
}
void draw_piano_mark_row(const Deps& d, ui::toolbar::Row& row, tools::ToolType tool,
                         const std::optional<std::string>& selected, ui::toolbar::BarContext& ctx) {
  piano_row(d, row, ui::toolbar::ToolRow::PianoMark, tool == tools::ToolType::PianoHarmonicVoicing ? 1 : 0, selected,
            ctx);
}

}  // namespace client::ui::toolbar

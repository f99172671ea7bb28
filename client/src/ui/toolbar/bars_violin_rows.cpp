/*
 * Draws the options bar rows of the violin tools and carries what the user changes in them to the
 * tool, the settings and the mark in hand. The free functions at the end all pass through one
 * helper, which builds a short-lived row object and lets it pick the row to draw. A row first
 * finds its mark, then takes over the look of a selected one, then draws its controls from the
 * tool styles, so the look must be lent before the control values are read. Changes go back to
 * those shared styles first, and a mark is rewritten under the mark guard.
 */
#include "client/src/ui/toolbar/bars_mark_rows_parts.hpp"

#include <algorithm>

#include "client/src/ui/toolbar/bars_views.hpp"
#include "client/src/ui/toolbar/instrument_rows.hpp"
#include "client/src/ui/toolbar/widgets.hpp"
#include "client/src/ui/toolbar/violin_rows.hpp"

namespace client::ui::toolbar {

namespace {

// Holds no fields of its own and lives for one draw of one row. What must last between frames sits
// in the tool styles, the instrument state and the history config.
class ViolinRows : public MarkRowEdits {
 public:
  using MarkRowEdits::MarkRowEdits;

  // Returns false, with nothing drawn, when `which` is not a violin row. `kind` matters to the
  // stamp and guide rows; the other two ignore it.
  bool show(ui::toolbar::Row& row, ui::toolbar::ToolRow which, uint8_t kind, const std::optional<std::string>& selected,
            ui::toolbar::BarContext& ctx) {
    using R = ui::toolbar::ToolRow;
    switch (which) {
      case R::ViolinStamp: draw_violin_stamp_row(row, kind, selected, ctx); break;
      case R::ViolinGuide: draw_violin_guide_row(row, violin_guide_kind(kind), selected, ctx); break;
      case R::ViolinFingerboard: draw_violin_fingerboard_row(row, selected, ctx); break;
      case R::ViolinHarmonic: draw_violin_harmonic_row(row, selected, ctx); break;
      default: return false;
    }
    return true;
  }

 private:
  // Each violin row opens with its badge, marked while it customizes a selected mark, then a rule
  // between gaps.
  static void badge(ui::toolbar::Row& row, std::string_view text, bool customizing) {
    ui::toolbar::draw_badge(row, text, ui::toolbar::kBadgeGold, customizing);
    ui::toolbar::draw_separator(row);
  }

  void draw_violin_stamp_row(ui::toolbar::Row& row, std::uint8_t kind, const std::optional<std::string>& selected,
                        ui::toolbar::BarContext& ctx) {
    namespace vs = shared::violin_stamp;
    tools::ToolStyles& s = *d_.tool_styles;
    auto& armed = instruments().dials.violin.symbol;
    // The cap keeps the family usable as an index into `armed`: a `kind` of 7 becomes 3, while 0
    // to 3 pass unchanged.
    const auto family = static_cast<vs::ViolinStampFamily>(std::min<std::uint8_t>(kind, 3));
    const std::optional<std::string> id = in_hand(selected, tools::SelKind::ViolinStamp);
    const auto stamp = stored(tools::kinds::violin_stamp, id);
    // False without a stamp, so the reads of `stamp->symbol` that depend on it never touch an
    // empty value. A stamp of another family neither shows its symbol in this row nor has it
    // replaced by a pick.
    const bool same_family = stamp && vs::family(stamp->symbol) == family;
    // A selected stamp shows its own symbol; the tool alone shows the symbol it will place, even
    // where the stamp laid last now carries another.
    const vs::ViolinSymbol shown =
        same_family && selected ? stamp->symbol : armed[static_cast<std::size_t>(family)];
    badge(row, ui::toolbar::violin_stamp_badge(static_cast<std::uint8_t>(family)), selected.has_value());
    // A selected stamp's colour and size become the tool's, so the controls show them.
    if (stamp && selected) lend_stamp_look(d_, tools::SelKind::ViolinStamp, *selected);
    // Colour and size are read from the tool styles here, after the lending above; drawn earlier,
    // the controls would show the tool's previous look for a selected stamp.
    const ui::toolbar::ViolinStampReport r =
        ui::toolbar::show_violin_stamp_row(row, family, shown, ui::toolbar::StampValues{s.zorv_color, s.zorv_size});
    // A pick arms the tool whether or not a stamp can take it. The guard is asked before the edit
    // runs, so a stamp the user may not move keeps its symbol. Picking the symbol the stamp
    // already has still calls the edit but does not flag the document as changed.
    if (r.symbol_picked) {
      ui::toolbar::arm_violin_symbol(armed, *r.symbol_picked);
      if (same_family && guard().allows(stamp->id, stamp->author) &&
          d_->instrument_edits().set_violin_stamp_symbol(stamp->id, *r.symbol_picked) &&
          stamp->symbol != *r.symbol_picked)
        ctx.document_changed = true;
    }
    // Independent of the symbol pick, so one frame can carry both. The styles are set first
    // because the call that applies them is handed no values.
    if (r.style.changed) {
      tools::set_stamp_style(s, r.style.values.color, r.style.values.size);
      apply_violin_stamp_style(ctx);
    }
  }

  void draw_violin_guide_row(ui::toolbar::Row& row, shared::violin_guide::ViolinGuideKind kind,
                             const std::optional<std::string>& selected, ui::toolbar::BarContext& ctx) {
    namespace vg = shared::violin_guide;
    tools::ToolStyles& s = *d_.tool_styles;
    InstrumentTools& it = instruments();
    // The guide selected, else the one the guide tool placed last.
    const std::optional<std::string> id = in_hand(selected, tools::SelKind::ViolinGuide, it.violin_guides.last_placed);
    const auto guide = stored(tools::kinds::violin_guide, id);
    // A guide that is found decides the kind over the caller's argument: with a bow ruler in hand
    // the row shows the bow ruler's badge and controls even if `kind` says Shift.
    const vg::ViolinGuideKind k = guide ? guide->kind : kind;
    // A selected guide's style, colour and width become the tool's, so the controls show them.
    if (guide && selected) lend_violin_guide_look(d_, *selected);
    badge(row, ui::toolbar::violin_guide_badge(k == vg::ViolinGuideKind::BowRuler ? 1 : 0), selected.has_value());
    ui::toolbar::ViolinGuideValues v{s.violin_guide_style, s.violin_guide_color, s.violin_guide_width, false};
    ui::toolbar::show_violin_guide_row(row, k, v);
    // `changed` starts false, so a frame in which nothing is touched ends here, without saving or
    // rewriting.
    if (!v.changed) return;
    // Style and width are brought into range before anything else reads them, so the config, the
    // instrument state and the guide all receive the same corrected values.
    s.violin_guide_style = v.style.sanitized();
    s.violin_guide_color = v.color;
    s.violin_guide_width = vg::clamp_width(v.width);
    history::HistoryConfig& c = d_->history()->config;
    c.last_violin_guide_style = s.violin_guide_style;
    c.last_violin_guide_color = s.violin_guide_color;
    c.last_violin_guide_width = s.violin_guide_width;
    save();
    // The instrument state keeps its own copy of the style, which must follow the tool's; lending
    // a guide's look updates the same copy.
    it.violin_guides.style = s.violin_guide_style;
    const instrument_tools::InstrumentEdits& edits = d_->instrument_edits();
    // All three values are written even if one control moved. A guide that is in hand because it
    // was placed last, not selected, has not lent its look, so a colour change also gives it the
    // tool's current style and width.
    if (rewrite(
            tools::kinds::violin_guide, id,
            [&](vg::ViolinGuideData& g) {
              g.style = s.violin_guide_style;
              g.color = s.violin_guide_color;
              g.width = s.violin_guide_width;
            },
            [&](const vg::ViolinGuideData& g) { edits.write_violin_guide(g); }))
      ctx.document_changed = true;
  }

  void draw_violin_fingerboard_row(ui::toolbar::Row& row, const std::optional<std::string>& selected,
                              ui::toolbar::BarContext& ctx) {
    namespace vf = shared::violin_fingerboard;
    tools::ToolStyles& s = *d_.tool_styles;
    InstrumentTools& it = instruments();
    const instrument_tools::InstrumentEdits& edits = d_->instrument_edits();
    const std::optional<std::string> id =
        in_hand(selected, tools::SelKind::ViolinFingerboard, it.fingerboard.last_placed);
    // A selected diagram's scale, colour and instrument become the tool's.
    if (selected && *d_.doc)
      if (const auto shown = edits.stored_violin_fingerboard(*selected)) {
        s.violin_fingerboard_scale = shown->scale;
        s.violin_fingerboard_color = shown->color;
        s.violin_fingerboard_instrument = shown->instrument;
      }
    // A working copy for the row. Scale and colour edits come back inside it, while preset and
    // instrument picks come back in the report and are merged in below. The preset is the one
    // value a selected diagram does not lend.
    ui::toolbar::FingerboardArmed armed{s.violin_fingerboard_scale, s.violin_fingerboard_color,
                                    s.violin_fingerboard_instrument, s.violin_fingerboard_preset};
    badge(row, ui::toolbar::kViolinFingerboardBadge, selected.has_value());
    const ui::toolbar::FingerboardOutputs r =
        ui::toolbar::show_violin_fingerboard_row(row, armed, it.fingerboard.editor.has_value(), id.has_value());
    if (r.preset_pick) armed.preset = *r.preset_pick;
    if (r.instrument_pick) armed.instrument = *r.instrument_pick;
    if (r.preset_pick || r.instrument_pick || r.style_changed) {
      s.violin_fingerboard_scale = shared::violin_fingerboard::clamp_scale(armed.scale);
      s.violin_fingerboard_color = armed.color;
      s.violin_fingerboard_instrument = armed.instrument;
      s.violin_fingerboard_preset = armed.preset;
      // Each pick keeps only its own keys: the armed scale, colour and instrument may be a selected
      // diagram's, which are not the user's last chosen style until a control sets them.
      history::HistoryConfig& c = d_->history()->config;
      // Example: a selected diagram lends scale 1.5 while the config holds 1.0. Picking just an
      // instrument leaves 1.0 in the config, though the tool styles now hold 1.5.
      if (r.preset_pick || r.style_changed) {
        c.last_violin_fingerboard_preset = s.violin_fingerboard_preset;
        c.last_violin_fingerboard_scale = s.violin_fingerboard_scale;
        c.last_violin_fingerboard_color = s.violin_fingerboard_color;
      }
      if (r.instrument_pick) c.last_violin_fingerboard_instrument = s.violin_fingerboard_instrument;
      save();
      // The inspector open on a diagram shows the change at once; a stored one is rewritten. Each
      // control reaches only what it sets: a preset or an instrument picked leaves the diagram's
      // own scale and colour as they are.
      auto apply = [&](vf::ViolinFingerboardData& d) {
        // The preset goes first because it replaces the whole record; an instrument or style set
        // in the same frame then lands on top of it instead of being lost.
        if (r.preset_pick) d = d.with_preset(*r.preset_pick);
        if (r.instrument_pick) d.instrument = *r.instrument_pick;
        if (r.style_changed) {
          d.scale = s.violin_fingerboard_scale;
          d.color = s.violin_fingerboard_color;
        }
      };
      // With an editor open the change goes to its working copy, and the stored diagram is not
      // rewritten here. `before` has to be a copy, since `apply` alters the working data in place.
      if (it.fingerboard.editor) {
        const vf::ViolinFingerboardData before = it.fingerboard.editor->working;
        apply(it.fingerboard.editor->working);
        // A preset always counts as a change of the editor's copy; an instrument, a scale or a
        // colour when it differs.
        const vf::ViolinFingerboardData& after = it.fingerboard.editor->working;
        if (r.preset_pick || (r.instrument_pick && before.instrument != after.instrument) ||
            (r.style_changed && (before.scale != after.scale || before.color != after.color)))
          ctx.document_changed = true;
      } else if (const auto before = id && *d_.doc ? edits.stored_violin_fingerboard(*id) : std::nullopt) {
        vf::ViolinFingerboardData after = *before;
        apply(after);
        if (ui::toolbar::rewrite_mark<vf::ViolinFingerboardData>(
                guard(), *before, after,
                [&](const vf::ViolinFingerboardData& d) { edits.write_violin_fingerboard(d); }))
          ctx.document_changed = true;
      }
    }
    // Stands outside the change block, so the grid can be opened without any other control being
    // touched. It needs a diagram in hand and no editor already open.
    if (r.edit_grid && id && !it.fingerboard.editor) edits.edit_violin_fingerboard(*id);
  }

  void draw_violin_harmonic_row(ui::toolbar::Row& row, const std::optional<std::string>& selected, ui::toolbar::BarContext& ctx) {
    namespace vh = shared::violin_harmonic;
    tools::ToolStyles& s = *d_.tool_styles;
    InstrumentTools& it = instruments();
    const std::optional<std::string> id =
        in_hand(selected, tools::SelKind::ViolinHarmonic, it.dials.harmonic.last_placed);
    // Must come before `copy` is filled, or the controls would show the tool's former look for a
    // selected harmonic.
    if (selected) lend_harmonic_look(d_, *selected);
    ui::toolbar::HarmonicCopy copy{s.violin_harmonic_style, s.violin_harmonic_color, false};
    badge(row, ui::toolbar::kViolinHarmonicBadge, selected.has_value());
    ui::toolbar::show_violin_harmonic_row(row, copy, d_->history()->config.theme);
    if (!copy.changed) return;
    s.violin_harmonic_style = copy.style.sanitized();
    s.violin_harmonic_color = copy.color;
    it.dials.harmonic.style = s.violin_harmonic_style;
    it.dials.harmonic.color = s.violin_harmonic_color;
    history::HistoryConfig& c = d_->history()->config;
    c.last_violin_harmonic_style = s.violin_harmonic_style;
    c.last_violin_harmonic_color = s.violin_harmonic_color;
    save();
    // The tool and the settings have taken the change by now; without a mark or a document there
    // is nothing further to rewrite.
    if (!id || !(*d_.doc)) return;
    const instrument_tools::InstrumentEdits& edits = d_->instrument_edits();
    const auto before = edits.stored_violin_harmonic(*id);
    if (!before) return;
    // Builds the new record from the stored one, so whatever style and colour do not cover is
    // carried over, and the guard can be given both states.
    auto after = before->with_style(s.violin_harmonic_style);
    after.color = s.violin_harmonic_color;
    if (ui::toolbar::rewrite_mark<vh::ViolinHarmonicData>(
            guard(), *before, after, [&](const vh::ViolinHarmonicData& d) { edits.write_violin_harmonic(d); }))
      ctx.document_changed = true;
  }
};

}  // namespace

// Copies the look into the live tool state but not into the config, so selecting a guide does not
// by itself replace the user's last chosen style there. An `id` without a stored guide changes
// nothing.
void lend_violin_guide_look(const Deps& d, const std::string& id) {
  const auto guide = stored_record(d, tools::kinds::violin_guide, id);
  if (!guide) return;
  tools::ToolStyles& s = *d.tool_styles;
  s.violin_guide_style = guide->style;
  s.violin_guide_color = guide->color;
  s.violin_guide_width = guide->width;
  d.board->tools->instruments->violin_guides.style = guide->style;
}

// Like the guide's lending, this leaves the config alone, and it does nothing without a document
// or a matching record.
void lend_harmonic_look(const Deps& d, const std::string& id) {
  if (!(*d.doc)) return;
  const auto shown = d->instrument_edits().stored_violin_harmonic(id);
  if (!shown) return;
  tools::ToolStyles& s = *d.tool_styles;
  InstrumentTools& it = *d.board->tools->instruments;
  // The record works out its style from the tool's current one, so the old value is still needed
  // as input when this line runs.
  s.violin_harmonic_style = shown->style(s.violin_harmonic_style);
  s.violin_harmonic_color = shown->color;
  it.dials.harmonic.style = s.violin_harmonic_style;
  it.dials.harmonic.color = s.violin_harmonic_color;
}

namespace {
// The guard is a named local so that it outlives the temporary row object using it. The result of
// `show` is dropped because the callers below pass just the rows it handles.
void violin_row(const Deps& d, ui::toolbar::Row& row, ui::toolbar::ToolRow which, std::uint8_t kind,
                const std::optional<std::string>& selected, ui::toolbar::BarContext& ctx) {
  const ui::toolbar::MarkGuard guard = mark_guard(d);
  ViolinRows(d, guard).show(row, which, kind, selected, ctx);
}
}  // namespace

void draw_violin_stamp_row(const Deps& d, ui::toolbar::Row& row, std::uint8_t kind,
                           const std::optional<std::string>& selected, ui::toolbar::BarContext& ctx) {
  violin_row(d, row, ui::toolbar::ToolRow::ViolinStamp, kind, selected, ctx);
}
// 1 means the bow ruler, and every other number falls back to Shift, so an unexpected value still
// gives a valid kind.
shared::violin_guide::ViolinGuideKind violin_guide_kind(std::uint8_t row_kind) {
  return row_kind == 1 ? shared::violin_guide::ViolinGuideKind::BowRuler : shared::violin_guide::ViolinGuideKind::Shift;
}
void draw_violin_guide_row(const Deps& d, ui::toolbar::Row& row, shared::violin_guide::ViolinGuideKind kind,
                           const std::optional<std::string>& selected, ui::toolbar::BarContext& ctx) {
  // The kind travels as a number and is turned back by `violin_guide_kind`: BowRuler goes as 1 and
  // returns as BowRuler, anything else goes as 0 and returns as Shift. The two mappings must stay
  // in step.
  violin_row(d, row, ui::toolbar::ToolRow::ViolinGuide, kind == shared::violin_guide::ViolinGuideKind::BowRuler ? 1 : 0,
             selected, ctx);
}
void draw_violin_fingerboard_row(const Deps& d, ui::toolbar::Row& row, const std::optional<std::string>& selected,
                                 ui::toolbar::BarContext& ctx) {
  // The 0 is a filler, as this row has no kinds; the harmonic row below passes the same.
  violin_row(d, row, ui::toolbar::ToolRow::ViolinFingerboard, 0, selected, ctx);
}
void draw_violin_harmonic_row(const Deps& d, ui::toolbar::Row& row, const std::optional<std::string>& selected,
                              ui::toolbar::BarContext& ctx) {
  violin_row(d, row, ui::toolbar::ToolRow::ViolinHarmonic, 0, selected, ctx);
}

}  // namespace client::ui::toolbar

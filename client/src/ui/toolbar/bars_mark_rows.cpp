/*
 * Carries stamp colour and size both ways between the shared tool styles (`zorv_color`,
 * `zorv_size`) and the stored marks, and routes each mark row to whoever draws it. `mark_row`
 * sends the chord and instrument rows through the host and keeps only the notation row here. A
 * change picked in a row, or re-applied by the `apply_*` calls, goes through `stamp_style`, which
 * hands `restyle_stamp` on as the hook for rewriting a placed mark; that hook asks the guard
 * first. `lend_stamp_look` runs the other way, from a stored mark into the tool styles. A
 * rewritten record is reported by raising `document_changed`, which is never cleared here.
 */
#include "client/src/ui/toolbar/bars_mark_rows.hpp"

#include "client/src/ui/toolbar/bars_mark_rows_parts.hpp"
#include "client/src/ui/toolbar/bars_views.hpp"
#include "client/src/board/board_tools.hpp"
#include "client/src/ui/toolbar/basic_rows.hpp"
#include "client/src/ui/toolbar/masking_tape_options.hpp"
#include "client/src/ui/toolbar/piano_stamp_options.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"
#include "client/src/tools/tool_styles.hpp"

namespace client::ui::toolbar {

// An armed byte at or past `kSymbolCount` means that no symbol is held, so the range test must
// come before the cast to the enum.
std::optional<shared::notation_stamp::NotationSymbol> notation_held(const Deps& d) {
  const std::uint8_t armed = board_tools(d).instruments->notation_armed;
  if (armed >= shared::notation_stamp::kSymbolCount) return std::nullopt;
  return static_cast<shared::notation_stamp::NotationSymbol>(armed);
}

void lend_stamp_look(const Deps& d, tools::SelKind kind, const std::string& id) {
  // Generic because each mark kind has its own record type; an id with no stored record leaves the
  // tool's style untouched.
  auto lend = [&](const auto& mark_kind) {
    if (const auto r = stored_record(d, mark_kind, id))
      tools::set_stamp_style(*d.tool_styles, r->color, r->size);
  };
  if (kind == tools::SelKind::PianoMark) lend(tools::kinds::piano_mark);
  if (kind == tools::SelKind::ViolinStamp) lend(tools::kinds::violin_stamp);
  // A finger marked for a hand keeps its fixed hand colour: only its size is lent.
  if (kind == tools::SelKind::PianoStamp)
    if (const auto r = stored_record(d, tools::kinds::piano_stamp, id)) {
      // Starts from the tool's present colour and size, so whatever the adoption leaves alone is
      // written back unchanged below.
      ui::toolbar::PianoStampArmed armed{{d.tool_styles->zorv_color, d.tool_styles->zorv_size}, false};
      ui::toolbar::adopt_given_piano_stamp(armed, *r);
      tools::set_stamp_style(*d.tool_styles, armed.style.color, armed.style.size);
    }
}

bool MarkRowEdits::stamp_style(const ui::toolbar::StampValues& picked, const std::optional<tools::SelectedItem>& hand) {
  tools::ToolStyles& s = *d_.tool_styles;
  // The change is worked out on a copy of the armed values, which goes back into the tool styles
  // after the call whether or not a mark was rewritten. The result speaks only of the mark: with
  // nothing in hand, a new colour can still become the armed one.
  ui::toolbar::StampValues armed{s.zorv_color, s.zorv_size};
  ui::toolbar::RowHooks hooks;
  hooks.restyle_placed = [this](const tools::SelectedItem& item, tools::Rgba color, float size) {
    return restyle_stamp(item, color, size);
  };
  const bool wrote = ui::toolbar::apply_stamp_change(armed, picked, *d_->history(), tools::ToolType::None, hand, hooks);
  tools::set_stamp_style(s, armed.color, armed.size);
  return wrote;
}

bool MarkRowEdits::restyle_stamp(const tools::SelectedItem& item, tools::Rgba color, float size) {
  // The room's move rule holds for a restyle too; the rewrite itself is the application's one
  // restyle of a placed mark, which answers true for every mark it finds.
  auto may_restyle = [&](const auto& kind) {
    // A mark that is no longer stored gives no record and so counts as not allowed.
    const auto r = stored(kind, item.id());
    return r && guard().allows(r->id, r->author);
  };
  using K = tools::SelKind;
  bool allowed = false;
  switch (item.kind()) {
    case K::ViolinStamp: allowed = may_restyle(tools::kinds::violin_stamp); break;
    case K::PianoStamp: allowed = may_restyle(tools::kinds::piano_stamp); break;
    case K::PianoMark: allowed = may_restyle(tools::kinds::piano_mark); break;
    case K::NotationStamp: allowed = may_restyle(tools::kinds::notation); break;
    // Kinds without a stamp style end here, before the host is asked for anything.
    default: return false;
  }
  return allowed && d_->restyle_placed(item, color, size);
}

namespace {

// The notation stamps' row.
class MarkRows : public MarkRowEdits {
 public:
  using MarkRowEdits::MarkRowEdits;

  bool show(ui::toolbar::Row& row, ui::toolbar::ToolRow which, const std::optional<std::string>& selected,
            ui::toolbar::BarContext& ctx) {
    using R = ui::toolbar::ToolRow;
    switch (which) {
      case R::Notation: notation_row(row, selected, ctx); break;
      // This false travels out through `mark_row` and tells its caller that the row is not one of
      // these.
      default: return false;
    }
    return true;
  }

 private:
  void notation_row(ui::toolbar::Row& row, const std::optional<std::string>& selected, ui::toolbar::BarContext& ctx) {
    tools::ToolStyles& s = *d_.tool_styles;
    InstrumentTools& it = instruments();
    std::vector<std::uint8_t> recents;
    for (const auto symbol : d_->notation_recents()) recents.push_back(static_cast<std::uint8_t>(symbol));
    const std::string hint = d_->notation_hint();
    const ui::toolbar::NotationReport r =
        ui::toolbar::show_notation_row(row, ctx.gui, recents, it.notation_armed,
                                   {s.zorv_color, s.zorv_size}, hint);
    // The row reports a plain number, so it is checked against the symbol count before it becomes
    // a symbol.
    if (r.recent_picked && *r.recent_picked < shared::notation_stamp::kSymbolCount)
      d_->pick_notation_tool_symbol(static_cast<shared::notation_stamp::NotationSymbol>(*r.recent_picked));
    // The order of the two tests matters: `stamp_style` does the work and runs only when the row
    // reports a change, and the flag goes up only if a record was rewritten.
    if (r.stamp.changed && stamp_style(r.stamp.values, item(tools::SelKind::NotationStamp,
                                                            in_hand(selected, tools::SelKind::NotationStamp))))
      ctx.document_changed = true;
  }
};

}  // namespace

namespace {

// The stamps' restyle on its own, outside a row: the tool's stamp colour and size, given to the
// stamp of `kind` in hand.
class StampStyle : public MarkRowEdits {
 public:
  using MarkRowEdits::MarkRowEdits;
  // The stamp in hand: the current selection when it is a stamp of `kind`, else the mark placed
  // last when it is one.
  bool apply(tools::SelKind kind) {
    const tools::ToolStyles& s = *d_.tool_styles;
    const auto& selection = tools_.selection;
    // A selection of another kind counts as none: with a violin stamp selected and `kind`
    // PianoStamp, `selected` is empty and `in_hand` is left to find the mark.
    const std::optional<std::string> selected =
        selection && selection->kind() == kind ? std::optional<std::string>(selection->id()) : std::nullopt;
    // The tool's own values are passed as the picked ones, so the armed style stays what it was
    // and the call serves to store it and bring the mark in hand into line.
    return stamp_style({s.zorv_color, s.zorv_size}, item(kind, in_hand(selected, kind)));
  }
};

void apply_stamp_style(const Deps& d, ui::toolbar::BarContext& ctx, tools::SelKind kind) {
  const ui::toolbar::MarkGuard guard = mark_guard(d);
  if (StampStyle(d, guard).apply(kind)) ctx.document_changed = true;
}

}  // namespace

void apply_piano_stamp_style(const Deps& d, ui::toolbar::BarContext& ctx) {
  apply_stamp_style(d, ctx, tools::SelKind::PianoStamp);
}
void apply_piano_mark_style(const Deps& d, ui::toolbar::BarContext& ctx) {
  apply_stamp_style(d, ctx, tools::SelKind::PianoMark);
}
void apply_violin_stamp_style(const Deps& d, ui::toolbar::BarContext& ctx) {
  apply_stamp_style(d, ctx, tools::SelKind::ViolinStamp);
}

bool mark_row(const Deps& d, ui::toolbar::Row& row, ui::toolbar::ToolRow which, std::uint8_t kind,
              const std::optional<std::string>& selected, ui::toolbar::BarContext& ctx,
              const ui::toolbar::MarkGuard& guard) {
  // The chords' and the instruments' rows are the application's to draw.
  using R = ui::toolbar::ToolRow;
  // True means that the row was recognised, not that anything changed; changes are reported
  // through `ctx`.
  switch (which) {
    case R::Chords: d->draw_chords_row(row, selected, ctx); return true;
    case R::ViolinStamp: d->draw_violin_stamp_row(row, kind, selected, ctx); return true;
    case R::ViolinGuide: d->draw_violin_guide_row(row, violin_guide_kind(kind), selected, ctx); return true;
    case R::ViolinFingerboard: d->draw_violin_fingerboard_row(row, selected, ctx); return true;
    case R::ViolinHarmonic: d->draw_violin_harmonic_row(row, selected, ctx); return true;
    case R::PianoStamp: d->draw_piano_stamp_row(row, kind, selected, ctx); return true;
    case R::PianoGuide: d->draw_piano_guide_row(row, piano_guide_kind(kind), selected, ctx); return true;
    case R::PianoMark:
      // Only kind 1 selects the harmonic voicing; 0 and any other value fall to the touch stamp.
      d->draw_piano_mark_row(row, kind == 1 ? tools::ToolType::PianoHarmonicVoicing : tools::ToolType::PianoTouchStamp,
                             selected, ctx);
      return true;
    default: return MarkRows(d, guard).show(row, which, selected, ctx);
  }
}

}  // namespace client::ui::toolbar

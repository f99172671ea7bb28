#include "client/src/tools/page_tools.hpp"

#include "client/src/tools/markup_store.hpp"

namespace client::tools {

void page_basic_tools(ToolType tool, const PageToolInput& in, PageTools& tools, PageToolsTarget& t) {
  if (tool == ToolType::Eraser) return;
  const auto& r = in.response;
  std::optional<SelectedItem>* selection = t.pins.selection;
  const bool nothing_selected = !selection || !*selection;
  const bool free_click = r.any_click() && nothing_selected && !in.over_own_kind;
  const bool may_start = nothing_selected && !in.over_own_kind;
  auto flag = [&] {
    if (t.doc_changed) *t.doc_changed = true;
  };

  // Ink.
  page_ink(tool, in, tools.ink, t.ink);

  // Texts, comments, audio pins, and the double click on a text. What a click on a pin does
  // runs below with the click's hit.
  page_pins(tool, in, free_click, tools.pins, t.pins);

  // A slur by click.
  if (tool == ToolType::Ligado && free_click && tools.dial_idle) {
    if (auto p = in.press_point()) {
      place_ligado_returning_id(t.place, in.page, std::nullopt, in.normalise(*p), in.page_rect.w / in.scale,
                                in.page_rect.h / in.scale);
      if (t.place.in_room) flag();
    }
  }

  // A ruler by free click (its beams belong to the ruler's own editor).
  if (tool == ToolType::MetricRuler && free_click && !t.ink.tools_locked && tools.actions.place_metric_ruler) {
    if (auto p = in.press_point())
      if (tools.actions.place_metric_ruler(in.normalise(*p), std::nullopt, in.page_rect.w / in.scale, in.page)) flag();
  }

  // Taps on masking tape.
  if (tools.dial_idle && page_tape_tap(tool, in, free_click, t.ink.tools_locked, view_filter(t.pins.access),
                                       t.pins.access.role, t.place, tools.actions))
    flag();

  // A voice mark by tap or by trace.
  if (tool == ToolType::VoiceHighlighter) page_voice(in, free_click, may_start, tools.voice_trace, t.voice);

  // The general click.
  if (r.any_click()) {
    if (const auto press = in.press_point()) {
      const Vec2 uv = in.normalise(*press);
      std::optional<SelectedItem> hit;
      std::optional<std::string> author;
      {
        auto txn = t.pins.doc.transact();
        if (txn) {
          static const HitFinders basic;
          hit = hit_test_where(in.page, t.pins.doc, *txn, view_filter(t.pins.access),
                               HitPoint{uv[0], uv[1], in.page_rect.w, in.page_rect.h, in.scale},
                               t.finders ? *t.finders : basic);
          if (hit) author = markup_author(t.pins.doc, *txn, *hit);
        }
      }
      if (!hit) {
        if (!r.dragged && !in.over_own_kind && (tool == ToolType::Mover || !nothing_selected)) {
          if (selection) selection->reset();
          tools.pins.popup.reset();
        }
      } else {
        if (author && tool == ToolType::Mover && move_filter(t.pins.access)(hit->id, *author) && selection)
          *selection = *hit;
        open_hit_pin(tool, *hit, tools.pins, t.pins);
      }
    }
  }

  // Rubber bands: barre, slur, metric ruler, masking tape.
  const bool band_may_start = may_start && (tool == ToolType::MaskingTape ? !t.ink.tools_locked : true) &&
                              (tool == ToolType::Barre || tool == ToolType::Ligado ? tools.dial_idle : true);
  if (page_rubber_band(tool, in, band_may_start, tools.bands, t.place, tools.actions)) flag();

  // The bar fixer, its note menu and the passage audition.
  page_audition(tool, in, !t.ink.tools_locked && nothing_selected, tools.audition,
                t.audition ? *t.audition : audition_not_available());
}

}  // namespace client::tools

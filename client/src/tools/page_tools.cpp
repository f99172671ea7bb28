#include "client/src/tools/page_tools.hpp"

namespace client::tools {

void page_basic_tools(PageToolsApp& app, const PageGui& gui, app::frame::FrameCtx& frame, const PageToolInput& in) {
  const ToolType tool = app.tool;
  if (tool == ToolType::Eraser) return;
  PageTools& tools = app.tools;
  PageToolsTarget& t = app.target;
  const auto& r = in.response;
  std::optional<SelectedItem>* selection = t.pins.selection;
  const bool nothing_selected = !selection || !*selection;
  const bool free_click = r.any_click() && nothing_selected && !in.over_own_kind;
  const bool may_start = nothing_selected && !in.over_own_kind;
  auto flag = [&] { frame.document_changed = true; };

  // Ink.
  page_ink(tool, in, gui, app.tools_locked, tools.ink, t.ink);

  // Texts, comments and audio pins. What a click on a pin does runs below with the click's hit.
  page_pins(tool, in, free_click, tools.pins, t.pins);

  // A slur by click.
  if (tool == ToolType::Ligado && free_click && tools.dial_idle) {
    if (auto p = in.press_point()) {
      place_ligado(t.place, in.page, std::nullopt, in.normalise(*p), in.page_rect.w / in.scale,
                   in.page_rect.h / in.scale);
      if (t.place.in_room) flag();
    }
  }

  // The ruler tool: a click between two notes of the edited ruler joins or splits their beam; a
  // free click off every ruler places a new one.
  if (tool == ToolType::MetricRuler && r.any_click() && !app.tools_locked) {
    if (auto p = in.press_point()) {
      const Vec2 uv = in.normalise(*p);
      const float W = in.page_rect.w / in.scale, H = in.page_rect.h / in.scale;
      if (tools.actions.ruler_beam_click && tools.actions.ruler_beam_click(in.page, uv, W, H)) flag();
      bool on_ruler = false;
      if (t.pins.hits) {
        auto txn = t.pins.doc.transact();
        if (txn) {
          const auto hit = t.pins.hits->where(in.page, t.pins.doc, *txn, view_filter(t.pins.access),
                                         HitPoint{uv[0], uv[1], in.page_rect.w, in.page_rect.h, in.scale});
          on_ruler = hit && (hit->kind() == SelKind::MetricRuler || hit->kind() == SelKind::MetricRulerStart ||
                             hit->kind() == SelKind::MetricRulerEnd);
        }
      }
      if (free_click && !on_ruler && tools.actions.place_metric_ruler &&
          tools.actions.place_metric_ruler(uv, std::nullopt, W, in.page))
        flag();
    }
  }

  // Taps on masking tape.
  if (tools.dial_idle && page_tape_tap(tool, in, free_click, app.tools_locked, view_filter(t.pins.access), t.place,
                                       tools.actions))
    flag();

  // A voice mark by tap.
  if (tool == ToolType::VoiceHighlighter) page_voice_tap(in, free_click, t.voice);

  // The chord-diagram editor on a free click, then the editors of the selected diagrams.
  if (tools.blocks.chord_diagram_click) tools.blocks.chord_diagram_click(in, t.pins.hits, tool);
  if (tools.blocks.diagram_editors) tools.blocks.diagram_editors(in, tool);

  // The double click on a text, with the Mover or the Text tool.
  page_text_double_click(tool, in, tools.pins, t.pins);

  // The general click.
  if (r.any_click()) {
    if (const auto press = in.press_point()) {
      const Vec2 uv = in.normalise(*press);
      std::optional<SelectedItem> hit;
      std::optional<std::string> author;
      {
        auto txn = t.pins.doc.transact();
        if (txn && t.pins.hits) {
          hit = t.pins.hits->where(in.page, t.pins.doc, *txn, view_filter(t.pins.access),
                              HitPoint{uv[0], uv[1], in.page_rect.w, in.page_rect.h, in.scale});
          if (hit) author = t.pins.hits->author(*txn, *hit);
        }
      }
      if (!hit) {
        if (!r.dragged && !in.over_own_kind && (tool == ToolType::Mover || !nothing_selected)) {
          if (selection) selection->reset();
          tools.pins.popup.reset();
        }
      } else {
        // Only the Mover takes up what the click hit, and only where the page canvas found it may
        // be taken up (not through a covering tape); the canvas takes up a mark of a tool's own
        // kind before the tools run.
        if (author && tool == ToolType::Mover && in.over_own_kind && move_filter(t.pins.access)(hit->id(), *author) &&
            selection)
          *selection = *hit;
        open_hit_pin(tool, *hit, tools.pins, t.pins);
      }
    }
  }

  // Rubber bands: barre, slur, metric ruler, masking tape.
  const bool band_may_start = may_start && (tool == ToolType::MaskingTape ? !app.tools_locked : true) &&
                              (tool == ToolType::Barre || tool == ToolType::Ligado ? tools.dial_idle : true);
  if (page_rubber_band(tool, in, band_may_start, tools.bands, t.place, tools.actions)) flag();

  // The bar fixer, its note menu and the passage audition.
  page_audition(tool, in, !app.tools_locked && nothing_selected, tools.audition,
                t.audition ? *t.audition : audition_not_available());

  // The guides dragged out: bowed-string, piano and hairpin.
  if (tools.blocks.guides && tools.blocks.guides(in, tool)) flag();

  // A voice mark by trace.
  if (tool == ToolType::VoiceHighlighter) page_voice_trace(in, may_start, tools.voice_trace, t.voice);
}

}  // namespace client::tools

/*
 * Routes an instrument tool's options row to its handler and carries what the user changed there
 * into the armed settings and the mark in hand. A handler picks the mark id with in_hand, shows
 * the row from the toolbox, then folds the report back into the tool styles or the instrument
 * state. Changes to a placed mark go through a fresh read of its record and the mark guard.
 * ctx.document_changed is only ever raised here, never cleared, so a caller can gather it over
 * several rows.
 */
#include "client/src/app/bars_mark_rows.hpp"

#include <functional>

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/instrument_step.hpp"
#include "client/src/app/instrument_step_state.hpp"
#include "client/src/app/tool_styles.hpp"
#include "client/src/history/history.hpp"
#include "client/src/options_bar/bar_gui.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/toolbox/chord_hairpin_rows.hpp"
#include "client/src/toolbox/mark_guard.hpp"
#include "client/src/toolbox/piano_rows.hpp"
#include "client/src/toolbox/staff_guide_rows.hpp"
#include "client/src/toolbox/stamp_tape_rows.hpp"
#include "client/src/toolbox/violin_rows.hpp"
#include "client/src/tools/record_io.hpp"

namespace client::app::bars {

namespace {

// Holds references only and keeps no state of its own between rows; what has to last is written to
// the app's tool styles, instrument state or history config.
class MarkRows {
 public:
  MarkRows(PdfViewerApp& app, const toolbox::MarkGuard& guard) : app_(app), guard_(guard) {}

  // The result says whether the row was one of those handled here, not whether anything changed; a
  // change to the document is told through ctx.
  bool show(options_bar::Row& row, options_bar::ToolRow which, uint8_t kind, const std::optional<std::string>& selected,
            options_bar::BarContext& ctx) {
    using R = options_bar::ToolRow;
    switch (which) {

      case R::Chords: chords_row(row, selected, ctx); break;
      case R::Notation: notation_row(row, selected, ctx); break;
      case R::ViolinStamp: violin_stamp_row(row, kind, selected, ctx); break;
      case R::ViolinGuide: violin_guide_row(row, kind, selected, ctx); break;
      case R::ViolinFingerboard: violin_fingerboard_row(row, selected, ctx); break;
      case R::ViolinHarmonic: harmonic_row(row, selected, ctx); break;
      case R::PianoStamp: piano_stamp_row(row, kind, selected, ctx); break;
      case R::PianoGuide: piano_guide_row(row, selected, ctx); break;
      case R::PianoMark: piano_mark_row(row, selected, ctx); break;
      default: return false;
    }
    return true;
  }

 private:
  const toolbox::MarkGuard& guard() const { return guard_; }

  void save() { app_.history->save_soon(); }
  InstrumentTools& instruments() { return *app_.board->tools->instruments; }

  // The id of the mark in hand of a kind: the selection the row is shown for, else the tool's
  // last placed mark when it is of that kind.
  std::optional<std::string> in_hand(const std::optional<std::string>& selected, tools::SelKind kind,
                                     const std::optional<std::string>& own_last = std::nullopt) {
    // The order matters: an explicit selection wins over anything remembered. own_last is taken
    // without a kind check because the caller passes a field of its own tool, while the shared
    // last_placed must match the kind. The id alone does not prove that a record is still there;
    // stored() settles that.
    if (selected) return selected;
    if (own_last) return own_last;
    const auto& last = instruments().last_placed;
    if (last && last->kind == kind) return last->id;
    return std::nullopt;
  }

  // Reads a fresh copy of the record. A missing id, no open document or a refused transaction all
  // give nullopt, which callers treat as having no mark in hand. The read transaction ends on
  // return, so it is no longer open when a writer asks for a mutable one.
  template <class Kind>
  std::optional<typename Kind::Record> stored(const Kind& kind, const std::optional<std::string>& id) {
    if (!id || !app_.annotations->doc) return std::nullopt;
    auto& doc = *app_.annotations->doc;
    auto txn = doc.transact();
    if (!txn) return std::nullopt;
    return tools::read_record<typename Kind::Record>(doc, *txn, kind.map, *id);
  }

  // Writes the changed record in place of the stored one through the guard; true when written.
  template <class Kind, class Change, class Write>
  bool rewrite(const Kind& kind, const std::optional<std::string>& id, Change&& change, Write&& write) {
    using R = typename Kind::Record;
    const std::optional<R> before = stored(kind, id);
    if (!before) return false;
    // The change is made on a copy, so that the guard helper receives the record both as it was
    // and as it would become. When nothing is stored, neither change nor write is called and the
    // result is false.
    R after = *before;
    change(after);
    return toolbox::rewrite_mark<R>(guard(), *before, after, std::function<void(const R&)>(write));
  }
  // For kinds whose record is written straight to the document; the other kinds pass rewrite() a
  // writer from instrument_tools.
  template <class Kind, class Change>
  bool rewrite_plain(const Kind& kind, const std::optional<std::string>& id, Change&& change) {
    auto& doc = *app_.annotations->doc;
    return rewrite(kind, id, change, [&](const typename Kind::Record& r) {
      if (auto txn = doc.transact_mut()) {
        tools::write_record(*txn, *app_.board->tools->written, kind, r.id, r);
        txn->commit();
      }
    });
  }

  // The stamps' one armed colour and size, and the stamp in hand restyled.
  bool stamp_style(const toolbox::StampValues& picked, const std::optional<tools::SelectedItem>& hand) {
    ToolStyles& s = *app_.tool_styles;
    // Works on a local copy of the armed pair, which is written back below whether or not a placed
    // stamp was rewritten. Violin, piano and notation stamps and piano marks share this pair, so a
    // colour picked on one row is also armed on the others.
    toolbox::StampValues armed{s.zorv_color, s.zorv_size};
    toolbox::RowHooks hooks;
    // The hook captures this and lives only as long as this call, so it must not be kept by the
    // helper.
    hooks.restyle_placed = [this](const tools::SelectedItem& item, Rgba color, float size) {
      return restyle_stamp(item, color, size);
    };
    const bool wrote = toolbox::apply_stamp_change(armed, picked, *app_.history, hand, hooks);
    s.zorv_color = armed.color;
    s.zorv_size = armed.size;
    return wrote;
  }
  bool restyle_stamp(const tools::SelectedItem& item, Rgba color, float size) {
    instrument_tools::StampTarget t = stamp_target(app_);
    // Generic over the record type, since the four stamp kinds below differ in type but all have a
    // color and a size.
    auto set = [&](auto& r) {
      r.color = color;
      r.size = size;
    };
    using K = tools::SelKind;
    switch (item.kind) {
      case K::ViolinStamp:
        return rewrite(tools::kinds::violin_stamp, item.id, set,
                       [&](const auto& r) { instrument_tools::write_violin_stamp(t, r); });
      case K::PianoStamp:
        return rewrite(tools::kinds::piano_stamp, item.id, set,
                       [&](const auto& r) { instrument_tools::write_piano_stamp(t, r); });
      case K::PianoMark:
        return rewrite(tools::kinds::piano_mark, item.id, set,
                       [&](const auto& r) { instrument_tools::write_piano_mark(t, r); });
      case K::NotationStamp: return rewrite_plain(tools::kinds::notation, item.id, set);
      // Other kinds have no shared stamp style; false keeps the caller from reporting a document
      // change.
      default: return false;
    }
  }
  // Pairs the id with its kind, which restyle_stamp later switches on to find the right record
  // type. No id stays no item, so only the armed style can change.
  std::optional<tools::SelectedItem> item(tools::SelKind kind, const std::optional<std::string>& id) {
    if (!id) return std::nullopt;
    return tools::SelectedItem{kind, *id};
  }

  void chords_row(options_bar::Row& row, const std::optional<std::string>& selected, options_bar::BarContext& ctx) {
    namespace cs = shared::chord_symbol;
    ToolStyles& s = *app_.tool_styles;
    InstrumentTools& it = instruments();
    const std::optional<std::string> id = in_hand(selected, tools::SelKind::ChordStamp, it.last_chord);
    toolbox::ChordRowValues v;
    v.chord_label = cs::format(s.chord, s.chord_style);
    v.style = s.chord_style;
    // Looks at the selection and not at id, so a chord that is merely the last placed one is not
    // shown as selected, though a change below still reaches it.
    v.stamp_selected = selected.has_value();
    v.builder_open = it.chord_editor_open;
    v.size = s.chord_size;
    v.color = s.chord_color;
    // Outside a room the field keeps its default from ChordRowValues.
    if (const auto* r = std::get_if<mode::Room>(&app_.mode)) v.room_host = r->hosted;
    v.playing = selected && chord_sounding(app_, *selected);
    v.audience = static_cast<toolbox::AuditionAudience>(it.chord_audience);
    const toolbox::ChordRowReport r = toolbox::show_chords_row(row, v);
    if (r.audience) it.chord_audience = static_cast<std::uint8_t>(*r.audience);
    if (r.play && selected) play_chord_stamp(app_, *selected);
    // This snapshot decides whether a click counts. If the armed size is picked again, the tuples
    // match and there is no save and no rewrite; if only the colour differs, all four values are
    // saved.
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
        // Only the quick edit is relative, so it is replayed on the mark's own chord. Style,
        // colour and size are copied from the armed values, so changing just the colour also gives
        // the mark the armed style and size.
        if (r.quick) d.chord = cs::apply(*r.quick, d.chord);
        d.style = s.chord_style;
        d.color = s.chord_color;
        d.size = s.chord_size;
      });
      if (wrote) ctx.document_changed = true;
    }
    // Flipped after the row was shown with the old value, so the new state shows the next time the
    // row is drawn.
    if (r.builder) it.chord_editor_open = !it.chord_editor_open;
  }

  void notation_row(options_bar::Row& row, const std::optional<std::string>& selected, options_bar::BarContext& ctx) {
    ToolStyles& s = *app_.tool_styles;
    InstrumentTools& it = instruments();
    notation_tools::NotationContext nc = notation_context(app_);
    std::vector<std::uint8_t> recents;
    for (const auto symbol : it.notation_recent) recents.push_back(static_cast<std::uint8_t>(symbol));
    // Stands in when the context has no registry, because the row takes a reference. It must
    // outlive the call below, and what is recorded in it is dropped with it.
    chrome::ChromeRegistry unrecorded;
    const toolbox::NotationReport r = toolbox::show_notation_row(row, ctx.registry ? *ctx.registry : unrecorded,
                                                                 recents, it.notation_armed,
                                                                 {s.zorv_color, s.zorv_size},
                                                                 toolbox::stamp_hint(tools::ToolType::NotationStamp));
    // The pick gets its side effects as hooks: one closes the palette, the other drops the board's
    // selection. The timeline lock is passed along for apply_recent_pick to take into account.
    if (r.recent_picked) {
      toolbox::RowHooks hooks;
      hooks.close_notation_palette = [&it] { notation_tools::close_notation_palette(it.palette); };
      hooks.clear_selection = [this] { app_.board->tools->selection.reset(); };
      toolbox::apply_recent_pick(it.notation_armed, *r.recent_picked, ctx.timeline_locked, hooks);
    }
    // The test for a change comes first, so on a frame without a style click stamp_style is not
    // run and no record is read.
    if (r.stamp.changed &&
        stamp_style(r.stamp.values, item(tools::SelKind::NotationStamp, in_hand(selected, tools::SelKind::NotationStamp))))
      ctx.document_changed = true;
  }

  void violin_stamp_row(options_bar::Row& row, std::uint8_t kind, const std::optional<std::string>& selected,
                        options_bar::BarContext& ctx) {
    namespace vs = shared::violin_stamp;
    ToolStyles& s = *app_.tool_styles;
    auto& armed = instruments().dials.violin.symbol;
    // Bounds the family to 0..3, as it indexes the armed symbols below: a kind of 2 stays 2, a
    // kind of 7 becomes 3.
    const auto family = static_cast<vs::ViolinStampFamily>(std::min<std::uint8_t>(kind, 3));
    const std::optional<std::string> id = in_hand(selected, tools::SelKind::ViolinStamp);
    const auto stamp = stored(tools::kinds::violin_stamp, id);
    // A stamp of another family must not drive this row. If the row is for family 2 and the stamp
    // in hand is of family 0, the row shows armed[2], and a pick arms that symbol without touching
    // the stamp.
    const bool same_family = stamp && vs::family(stamp->symbol) == family;
    const vs::ViolinSymbol shown = same_family ? stamp->symbol : armed[static_cast<std::size_t>(family)];
    const toolbox::ViolinStampReport r = toolbox::show_violin_stamp_row(row, family, shown, {s.zorv_color, s.zorv_size});
    if (r.symbol_picked) {
      toolbox::arm_violin_symbol(armed, *r.symbol_picked);
      instrument_tools::StampTarget t = stamp_target(app_);
      // The order of the tests matters: the guard is asked before the write, and the write happens
      // before the comparison. stamp is the copy read earlier, so picking the symbol it already
      // had does not report a changed document.
      if (same_family && guard().allows(stamp->id, stamp->author) &&
          instrument_tools::set_violin_stamp_symbol(t, stamp->id, *r.symbol_picked) && stamp->symbol != *r.symbol_picked)
        ctx.document_changed = true;
    }
    // Unlike the symbol, the style follows the id alone, so a stamp of another family is restyled
    // too.
    if (r.style.changed && stamp_style(r.style.values, item(tools::SelKind::ViolinStamp, id))) ctx.document_changed = true;
  }

  void violin_guide_row(options_bar::Row& row, std::uint8_t kind, const std::optional<std::string>& selected,
                        options_bar::BarContext& ctx) {
    namespace vg = shared::violin_guide;
    ToolStyles& s = *app_.tool_styles;
    InstrumentTools& it = instruments();
    const std::optional<std::string> id = in_hand(selected, tools::SelKind::ViolinGuide);
    const auto guide = stored(tools::kinds::violin_guide, id);
    // The row's kind counts only while no guide is in hand: 1 gives the bow ruler, any other value
    // the shift. A stored guide replaces it with its own kind, so the controls fit the mark they
    // edit.
    toolbox::ViolinGuideKind k = kind == 1 ? toolbox::ViolinGuideKind::BowRuler : toolbox::ViolinGuideKind::Shift;
    if (guide) k = guide->kind == vg::ViolinGuideKind::BowRuler ? toolbox::ViolinGuideKind::BowRuler
                                                                 : toolbox::ViolinGuideKind::Shift;
    toolbox::ViolinGuideValues v{s.violin_guide_style, s.violin_guide_color, s.violin_guide_width, false};
    toolbox::show_violin_guide_row(row, k, v);
    if (!v.changed) return;
    // The cleaned style and clamped width are stored first, and the config, the tool state and the
    // placed guide then copy from here. Copying from v instead would let raw values through.
    s.violin_guide_style = v.style.sanitized();
    s.violin_guide_color = v.color;
    s.violin_guide_width = vg::clamp_width(v.width);
    history::HistoryConfig& c = app_.history->config;
    c.last_violin_guide_style = s.violin_guide_style;
    c.last_violin_guide_color = s.violin_guide_color;
    c.last_violin_guide_width = s.violin_guide_width;
    save();
    // The guide tool keeps its own copy of the style; without this line it would go on with the
    // old one.
    it.violin_guides.style = s.violin_guide_style;
    instrument_tools::StampTarget t = stamp_target(app_);
    if (rewrite(tools::kinds::violin_guide, id,
                [&](vg::ViolinGuideData& g) {
                  // Only the look is replaced; the guide's kind and its other fields stay as they
                  // were read.
                  g.style = s.violin_guide_style;
                  g.color = s.violin_guide_color;
                  g.width = s.violin_guide_width;
                },
                [&](const vg::ViolinGuideData& g) { instrument_tools::write_violin_guide(t, g); }))
      ctx.document_changed = true;
  }

  void violin_fingerboard_row(options_bar::Row& row, const std::optional<std::string>& selected,
                              options_bar::BarContext& ctx) {
    namespace vf = shared::violin_fingerboard;
    ToolStyles& s = *app_.tool_styles;
    InstrumentTools& it = instruments();
    const std::optional<std::string> id = in_hand(selected, tools::SelKind::ViolinFingerboard, it.fingerboard.last_placed);
    toolbox::FingerboardArmed armed{s.violin_fingerboard_scale, s.violin_fingerboard_color,
                                    s.violin_fingerboard_instrument, s.violin_fingerboard_preset};
    const toolbox::FingerboardOutputs r =
        toolbox::show_violin_fingerboard_row(row, armed, it.fingerboard_panel.has_value(), id.has_value());
    // Preset and instrument picks come back in the report and are folded into armed here, while
    // scale and colour are read from armed as the row left them. One block can then store all
    // four.
    if (r.preset_pick) armed.preset = *r.preset_pick;
    if (r.instrument_pick) armed.instrument = *r.instrument_pick;
    if (r.preset_pick || r.instrument_pick || r.style_changed) {
      s.violin_fingerboard_scale = toolbox::fingerboard_clamp_scale(armed.scale);
      s.violin_fingerboard_color = armed.color;
      s.violin_fingerboard_instrument = armed.instrument;
      s.violin_fingerboard_preset = armed.preset;
      history::HistoryConfig& c = app_.history->config;
      c.last_violin_fingerboard_scale = s.violin_fingerboard_scale;
      c.last_violin_fingerboard_color = s.violin_fingerboard_color;
      c.last_violin_fingerboard_instrument = s.violin_fingerboard_instrument;
      c.last_violin_fingerboard_preset = s.violin_fingerboard_preset;
      save();
      // The inspector open on a diagram shows the change at once; a stored one is rewritten.
      auto apply = [&](vf::ViolinFingerboardData& d) {
        // The preset goes first because with_preset yields a whole new record; the instrument,
        // scale and colour set after it would otherwise be lost or overridden. Preset and
        // instrument change only when picked, but scale and colour are always brought to the armed
        // values.
        if (r.preset_pick) d = d.with_preset(*r.preset_pick);
        if (r.instrument_pick) d.instrument = *r.instrument_pick;
        d.scale = s.violin_fingerboard_scale;
        d.color = s.violin_fingerboard_color;
      };
      // With the inspector open the edit stays in the panel's data and the editor's working copy,
      // which must agree. The document is not written on this path, so document_changed stays as
      // it was.
      if (it.fingerboard_panel) {
        apply(it.fingerboard_panel->data);
        if (it.fingerboard.editor) it.fingerboard.editor->working = it.fingerboard_panel->data;
      } else {
        instrument_tools::StampTarget t = stamp_target(app_);
        if (rewrite(tools::kinds::fingerboard, id, apply,
                    [&](const vf::ViolinFingerboardData& d) { instrument_tools::write_violin_fingerboard(t, d); }))
          ctx.document_changed = true;
      }
    }
    // Opens the inspector only for a known diagram and only when none is open, so edits in
    // progress are not replaced. edit_violin_fingerboard has to run first: the panel is filled
    // from the editor it sets up, and without an editor no panel appears.
    if (r.edit_grid && id && !it.fingerboard_panel) {
      instrument_tools::StampTarget t = stamp_target(app_);
      instrument_tools::edit_violin_fingerboard(t, it.fingerboard, *id);
      if (it.fingerboard.editor)
        it.fingerboard_panel = instrument_inspectors::ViolinFingerboardEditor{
            it.fingerboard.editor->working, it.fingerboard.editor->stored_id, it.fingerboard.editor->page, false};
    }
  }

  void harmonic_row(options_bar::Row& row, const std::optional<std::string>& selected, options_bar::BarContext& ctx) {
    namespace vh = shared::violin_harmonic;
    ToolStyles& s = *app_.tool_styles;
    InstrumentTools& it = instruments();
    const std::optional<std::string> id = in_hand(selected, tools::SelKind::ViolinHarmonic, it.dials.harmonic.last_placed);
    toolbox::HarmonicCopy copy{s.violin_harmonic_style, s.violin_harmonic_color, false};
    toolbox::show_violin_harmonic_row(row, copy, app_.history->config.theme);
    // The row runs whenever it is drawn, so without this return every drawing would save the
    // config and rewrite the mark.
    if (!copy.changed) return;
    s.violin_harmonic_style = copy.style.sanitized();
    s.violin_harmonic_color = copy.color;
    // The harmonic dial has its own style and colour, which must be kept in step with the tool
    // styles.
    it.dials.harmonic.style = s.violin_harmonic_style;
    it.dials.harmonic.color = s.violin_harmonic_color;
    history::HistoryConfig& c = app_.history->config;
    c.last_violin_harmonic_style = s.violin_harmonic_style;
    c.last_violin_harmonic_color = s.violin_harmonic_color;
    save();
    instrument_tools::StampTarget t = stamp_target(app_);
    if (rewrite(tools::kinds::harmonic, id,
                [&](vh::ViolinHarmonicData& d) {
                  // Rebuilds the record from the armed style instead of patching it. Identity,
                  // author, page and position are carried over from the old record; anything else
                  // is whatever from_style makes of the style and colour.
                  d = vh::ViolinHarmonicData::from_style(d.id, d.author, d.page_index, s.violin_harmonic_style,
                                                         s.violin_harmonic_color, d.pos);
                },
                [&](const vh::ViolinHarmonicData& d) { instrument_tools::write_violin_harmonic(t, d); }))
      ctx.document_changed = true;
  }

  void piano_stamp_row(options_bar::Row& row, std::uint8_t kind, const std::optional<std::string>& selected,
                       options_bar::BarContext& ctx) {
    namespace ps = shared::piano_stamp;
    ToolStyles& s = *app_.tool_styles;
    auto& remembered = instruments().dials.piano;
    const std::optional<std::string> id = in_hand(selected, tools::SelKind::PianoStamp);
    const auto stamp = stored(tools::kinds::piano_stamp, id);
    toolbox::PianoStampArmed armed{{s.zorv_color, s.zorv_size}, remembered.editorial};
    Rgba shown_colour = s.zorv_color;
    bool shown_editorial = remembered.editorial;
    // Only a selected stamp lends its look to the row. A stamp that is in hand just because it was
    // placed last leaves the armed values showing, yet the clicks below are still offered to it.
    if (stamp && selected) {
      shown_colour = toolbox::adopt_given_piano_stamp(armed, *stamp);
      shown_editorial = stamp->editorial;
    }
    const toolbox::PianoStampReport r =
        toolbox::show_piano_stamp_row(row, kind == 1, shown_editorial, shown_colour, armed.style);
    if (r.editorial_clicked) {
      instrument_tools::StampTarget t = stamp_target(app_);
      // The helper receives the value that was shown, which for a selected stamp may differ from
      // the remembered one, and it gets the guard because it may write the stamp.
      if (toolbox::apply_editorial_click(armed, shown_editorial, stamp, guard(),
                                         [&](const ps::PianoStampData& d) { instrument_tools::write_piano_stamp(t, d); }))
        ctx.document_changed = true;
      // Stored even when no stamp was written, so the click also sets up the next stamp.
      remembered.editorial = armed.editorial;
    }
    if (r.style_changed && stamp_style(r.style, item(tools::SelKind::PianoStamp, id))) ctx.document_changed = true;
  }

  void piano_guide_row(options_bar::Row& row, const std::optional<std::string>& selected, options_bar::BarContext& ctx) {
    namespace pg = shared::piano_guide;
    ToolStyles& s = *app_.tool_styles;
    std::optional<std::string> id = selected;
    // A selection may stand for a guide under another id, so the mover's selection is asked first.
    // If it names a guide, that id is used; otherwise the selected id stays. in_hand then returns
    // it unchanged, and falls back to the last placed guide only when nothing is selected.
    if (selected && ctx.mover_selection)
      if (const auto g = instrument_tools::selected_piano_guide(*ctx.mover_selection)) id = g->first;
    id = in_hand(id, tools::SelKind::PianoGuide);
    const auto guide = stored(tools::kinds::piano_guide, id);
    toolbox::PianoGuideKind k = toolbox::PianoGuideKind::PedalLine;
    // Without a guide in hand the active tool decides the kind, and any tool other than the two
    // named here gives the pedal line.
    const pg::PianoGuideKind tool_kind = ctx.tool == tools::ToolType::PianoSubstitutionGuide ? pg::PianoGuideKind::Substitution
                                         : ctx.tool == tools::ToolType::HandDistributionGuide
                                             ? pg::PianoGuideKind::HandDistribution
                                             : pg::PianoGuideKind::PedalLine;
    const pg::PianoGuideKind shown_kind = guide ? guide->kind : tool_kind;
    // The cast relies on both enums listing their kinds in the same order with the same values; a
    // kind added to one needs its match in the other.
    k = static_cast<toolbox::PianoGuideKind>(shown_kind);
    toolbox::PianoGuideValues v{s.piano_guide_style.half_pedal, s.piano_guide_style.dashed, s.piano_guide_color,
                                s.piano_guide_width, false};
    toolbox::show_piano_guide_row(row, k, v);
    if (!v.changed) return;
    // The row's values go back into the armed style field by field, and any other field of that
    // style is left alone.
    s.piano_guide_style.half_pedal = v.half_pedal;
    s.piano_guide_style.dashed = v.dashed;
    s.piano_guide_color = v.color;
    s.piano_guide_width = clamp_finite(v.width, 0.5f, 6.0f, 1.5f);
    history::HistoryConfig& c = app_.history->config;
    c.last_piano_guide_style = s.piano_guide_style;
    c.last_piano_guide_color = s.piano_guide_color;
    c.last_piano_guide_width = s.piano_guide_width;
    save();
    instrument_tools::StampTarget t = stamp_target(app_);
    if (rewrite(tools::kinds::piano_guide, id,
                [&](pg::PianoGuideData& g) {
                  // The style is worked out from the guide's own kind and its present style, not
                  // copied from the armed one, while colour and width are simply taken over.
                  g.style = toolbox::restyled_guide_style(static_cast<toolbox::PianoGuideKind>(g.kind), g.style, v);
                  g.color = s.piano_guide_color;
                  g.width = s.piano_guide_width;
                },
                [&](const pg::PianoGuideData& g) { instrument_tools::write_piano_guide(t, g); }))
      ctx.document_changed = true;
  }

  void piano_mark_row(options_bar::Row& row, const std::optional<std::string>& selected, options_bar::BarContext& ctx) {
    namespace pk = shared::piano_keyboard;
    ToolStyles& s = *app_.tool_styles;
    auto& marks = instruments().dials.marks;
    const std::optional<std::string> id = in_hand(selected, tools::SelKind::PianoMark);
    const auto mark = stored(tools::kinds::piano_mark, id);
    const bool harmony_tool = ctx.tool == tools::ToolType::PianoHarmonicVoicing;
    std::uint8_t armed_voice = static_cast<std::uint8_t>(marks.harmony.voice);
    // The stored mark is passed on only when it is selected; for a mark that was just placed last,
    // the row works from the armed voice.
    const std::uint8_t shown = toolbox::shown_harmony(selected ? mark : std::nullopt, armed_voice);
    const toolbox::PianoMarkReport r = toolbox::show_piano_mark_row(row, harmony_tool, shown, {s.zorv_color, s.zorv_size});
    if (r.voice_clicked) {
      instrument_tools::StampTarget t = stamp_target(app_);
      // The cycle starts from the voice shown, not from the armed one. mark is passed even when it
      // is not selected, so the last placed mark can be rewritten as well.
      if (toolbox::apply_voice_cycle(armed_voice, shown, mark, guard(),
                                     [&](const pk::PianoMarkData& d) { instrument_tools::write_piano_mark(t, d); }))
        ctx.document_changed = true;
      // The helper works on a plain byte, so the result is turned back into the enum here; left
      // out, the click would not reach the tool.
      marks.harmony.voice = static_cast<pk::VoiceBalance>(armed_voice);
    }
    if (r.style.changed && stamp_style(r.style.values, item(tools::SelKind::PianoMark, id))) ctx.document_changed = true;
  }

  // Both references must outlive the object, which holds because mark_row builds it as a temporary
  // for a single call.
  PdfViewerApp& app_;
  const toolbox::MarkGuard& guard_;
};

}  // namespace

// Returns false for a row that is not one of these, without touching the row or ctx, so the caller
// can offer it elsewhere.
bool mark_row(PdfViewerApp& app, options_bar::Row& row, options_bar::ToolRow which, std::uint8_t kind,
              const std::optional<std::string>& selected, options_bar::BarContext& ctx,
              const toolbox::MarkGuard& guard) {
  return MarkRows(app, guard).show(row, which, kind, selected, ctx);
}

}  // namespace client::app::bars

#include "client/src/ui/toolbar/bars_views.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/ui/toolbar/bars.hpp"
#include "client/src/ui/toolbar/bars_mark_rows.hpp"
#include "client/src/ui/toolbar/bars_tool_rows.hpp"
#include "client/src/ui/toolbar/bars_options_state.hpp"
#include "client/src/ui/toolbar/dispatch.hpp"
#include "client/src/ui/toolbar/bars_state.hpp"
#include "client/src/ui/toolbar/bars_styles.hpp"

#include <utility>

#include <imgui.h>
#include <imgui_internal.h>

#include "client/src/board/board_state.hpp"
#include "client/src/canvas/hit_test/hit_test.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/tools/magic_pen.hpp"
#include "client/src/tools/notation.hpp"
#include "client/src/tools/selected_item.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/ui/toolbar/toolbox_strip.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/ui/toolbar/audition_options.hpp"
#include "client/src/ui/toolbar/basic_rows.hpp"
#include "client/src/ui/toolbar/mark_guard.hpp"
#include "client/src/frame/state_free.hpp"
#include "shared/src/audition/tempo.hpp"

namespace client::ui::toolbar {

namespace {

bool on_board(const Deps& d) { return !std::holds_alternative<mode::Dashboard>((*d.mode)) && d->history() != nullptr; }

// Where the armed style of each tool of the pen family lives among the application's tool
// styles; the fields a tool has no use for stay unset.
struct InkSlots {
  tools::Rgba* color = nullptr;
  float* thickness = nullptr;
  float* size = nullptr;
  float* letter_size = nullptr;
  std::string* fraction = nullptr;
  std::string* prefix = nullptr;
  std::string* articulation = nullptr;
  std::uint8_t* voice = nullptr;

  template <class A, class B>
  static void copy(A* slot, B& value, bool into_value) {
    if (!slot) return;
    if (into_value)
      value = *slot;
    else
      *slot = value;
  }
  void move(ui::toolbar::InkValues& v, bool into_value) const {
    copy(color, v.color, into_value);
    copy(thickness, v.thickness, into_value);
    copy(size, v.size, into_value);
    copy(letter_size, v.letter_size, into_value);
    copy(fraction, v.fraction, into_value);
    copy(prefix, v.prefix, into_value);
    copy(articulation, v.articulation, into_value);
    copy(voice, v.voice, into_value);
  }
  void to(ui::toolbar::InkValues& v) const { move(v, true); }
  void from(ui::toolbar::InkValues& v) const { move(v, false); }
};

InkSlots ink_slots(tools::ToolStyles& s, tools::ToolType tool) {
  using tools::ToolType;
  switch (tool) {
    case ToolType::Highlighter: return {.color = &s.highlighter_color, .thickness = &s.highlighter_thickness};
    case ToolType::Barre:
      return {.color = &s.barre_color,
              .thickness = &s.barre_thickness,
              .fraction = &s.barre_fraction,
              .prefix = &s.barre_prefix};
    case ToolType::Ligado:
      return {.color = &s.ligado_color,
              .thickness = &s.ligado_thickness,
              .letter_size = &s.ligado_text_size,
              .articulation = &s.ligado_articulation};
    case ToolType::VoiceHighlighter: return {.color = &s.voice_color, .size = &s.voice_size, .voice = &s.voice};
    default: return {.color = &s.pen_color, .thickness = &s.pen_thickness};
  }
}

// The tip pill's ledger over the settings, for the rail in view and the tool in hand.
class AppTips : public ui::toolbar::TipLedger {
 public:
  explicit AppTips(const Deps& d) : d_(d) {}
  bool tip_bar_open_here() const override { return d_->tip_bar_open_here(); }
  std::vector<std::string> new_tips_here() const override { return d_->new_tips_here(); }
  std::vector<std::string> tip_deck() const override { return d_->tip_deck(); }
  bool current_tip_is_new(uint32_t index) const override { return d_->current_tip_is_new(index); }
  void close_tip_bar_here() override { d_->close_tip_bar_here(); }

 private:
  const Deps& d_;
};

// The bar's services over the application: the settings, the access rules, toasts and the rows
// of the pen family, texts and the fingering stamps. The other rows answer "not available" until
// their tools are joined to the frame.
class AppBarServices : public ui::toolbar::BarServices {
 public:
  // `ctx`: the bar's record of this frame, whose styles the settings keys are written from.
  AppBarServices(BarsState& bars, const Deps& d, ui::toolbar::BarContext& ctx, double now = 0)
      : bars_(bars), d_(d), ctx_(ctx), now_(now) {}

  // The hands-free pill reads the camera page turner the strip holds.
  bool hands_free_on() const override { return d_->history()->config.hands_free.enabled; }
  bool hands_free_paused() const override { return bars_.toolbox.hands_free.paused(); }
  void toggle_hands_free_pause() override {
    bars_.toolbox.hands_free.toggle_pause(d_->history()->config.hands_free.enabled, now_);
  }

  void set_setting(std::string_view key) override { write_bar_setting(d_, ctx_.styles, key); }
  void set_colour_setting(std::string_view key, ui::toolbar::Rgba8 colour) override {
    write_look_setting(d_, key, &colour, std::nullopt);
  }
  void set_size_setting(std::string_view key, float size) override {
    write_look_setting(d_, key, nullptr, size);
  }
  void save_settings() override { d_->history()->save(); }
  bool draw_selection_options(ui::toolbar::BarContext& ctx, ui::toolbar::Row& row, tools::ToolType tool,
                              tools::SelectedItem selection) override {
    return d_->draw_selection_options(row, ctx, tool, std::move(selection));
  }
  void draw_magic_pen_base(ui::toolbar::BarContext& ctx, ui::toolbar::Row& row) override {
    d_->draw_magic_pen_base(row, ctx);
  }
  bool draw_tool_options(ui::toolbar::BarContext& ctx, ui::toolbar::Row& row) override {
    return d_->draw_tool_options(ctx, row, *this);
  }
  bool restyle_placed(const tools::SelectedItem& item, ui::toolbar::Rgba8 colour, float size) override {
    return d_->restyle_placed(item, {colour.r, colour.g, colour.b, colour.a}, size);
  }
  bool arm_fretboard_style() override {
    // The row changed the bar's copy of the chord-diagram style: it is the tool's from now on.
    tools::ToolStyles& s = *d_.tool_styles;
    const ui::toolbar::ToolStyles& bar = ctx_.styles;
    s.fretboard_color = {bar.fretboard_color.r, bar.fretboard_color.g, bar.fretboard_color.b, bar.fretboard_color.a};
    s.fretboard_size = bar.fretboard_size;
    s.fretboard_frets = bar.fretboard_frets;
    s.fretboard_tuning = bar.fretboard_tuning;
    return d_->arm_fretboard_style();
  }

  bool apply_metric_ruler_arming() override {
    tools::ToolStyles& s = *d_.tool_styles;
    const ui::toolbar::ToolStyles& bar = ctx_.styles;
    s.metric_ruler_config = bar.ruler;
    s.metric_ruler_color = {bar.ruler_color.r, bar.ruler_color.g, bar.ruler_color.b, bar.ruler_color.a};
    s.metric_ruler_size = bar.ruler_size;
    if (!d_.board->tools) return false;
    d_.board->tools->instruments->ruler_arming.custom = bar.ruler_custom;
    return ::client::ui::toolbar::apply_metric_ruler_arming(d_);
  }

  bool ruler_playing() const override {
    return d_.board->tools && d_.board->tools->instruments->ruler_playback.running();
  }
  void toggle_metric_ruler_playback() override { ::client::ui::toolbar::toggle_metric_ruler_playback(d_); }
  void sync_metric_ruler_playback() override { ::client::ui::toolbar::sync_metric_ruler_playback(d_); }

  void set_magic_pen_tools(const std::vector<tools::ToolType>& list) override { d_->set_magic_pen_tools(list); }
  void set_pen_ink(ui::toolbar::Rgba8 colour, float thickness) override {
    tools::ToolStyles& s = *d_.tool_styles;
    s.pen_color = {colour.r, colour.g, colour.b, colour.a};
    s.pen_thickness = thickness;
    d_->history()->config.last_pen_color = s.pen_color;
    d_->history()->config.last_pen_thickness = s.pen_thickness;
  }
  void set_magic_pen_straight(bool on) override { d_.board->tools->page.ink.straight_magic_pen = on; }

  ui::toolbar::TipLedger& tips() override { return tips_; }

  bool may_move(const tools::SelectedItem& item) const override {
    if (!(*d_.doc)) return false;
    auto txn = (*d_.doc)->transact();
    if (!txn) return false;
    const auto author = canvas::hit_test::markup_author(*txn, item);
    return author && d_->move_filter()(item.id(), *author);
  }

  void toast(std::string_view text) override { show_toast(*d_.board, std::string(text)); }
  std::optional<std::string> play_voice_note(std::string_view pin_id, const std::vector<uint8_t>& wav,
                                             const std::string& author) override {
    if (auto played = d_->play_voice_note(pin_id, wav, author); !played) return played.error();
    return std::nullopt;
  }

  std::vector<shared::notation_stamp::NotationSymbol> notation_recents() const override {
    return d_->notation_recents();
  }
  std::optional<shared::notation_stamp::NotationSymbol> notation_held() const override {
    return ::client::ui::toolbar::notation_held(d_);
  }
  void pick_notation_tool_symbol(shared::notation_stamp::NotationSymbol symbol) override {
    d_->pick_notation_tool_symbol(symbol);
  }

  bool pen_family_row(ui::toolbar::Row& row, tools::ToolType tool, ui::toolbar::ToolStyles& styles) override {
    const InkSlots slots = ink_slots(*d_.tool_styles, tool);
    ui::toolbar::InkValues v;
    slots.to(v);
    tools::InkState& ink = d_.board->tools->page.ink;
    using tools::ToolType;
    bool* straight = tool == ToolType::Pen           ? &ink.straight_pen
                     : tool == ToolType::Highlighter ? &ink.straight_highlighter
                                                     : nullptr;
    if (straight) v.straight_line = *straight;
    v.filter_on = ink.voice_filter;
    v.filter_voice = ink.shown_voice;
    const ui::toolbar::InkReport report = ui::toolbar::show_ink_row(row, tool, v);
    if (straight && report.straight_clicked) *straight = !*straight;
    if (report.filter_changed) {
      ink.voice_filter = report.values.filter_on;
      ink.shown_voice = report.values.filter_voice;
    }
    ui::toolbar::InkValues armed = v;
    const bool result = ui::toolbar::apply_ink_report(tool, armed, report, *d_->history());
    slots.from(armed);
    // The barre restyle after the row reads the label style the row has just armed.
    if (tool == ToolType::Barre) {
      styles.barre_fraction = armed.fraction;
      styles.barre_prefix = armed.prefix;
    }
    // A selected voice highlight takes the row's voice, opacity and size at once.
    if (tool == ToolType::VoiceHighlighter && (report.voice_picked || report.size_changed || report.opacity_changed))
      d_->restyle_selected_voice_mark();
    return result;
  }

  void tool_row(ui::toolbar::Row& row, ui::toolbar::ToolRow which, uint8_t kind,
                const std::optional<std::string>& selected, ui::toolbar::BarContext& ctx) override {
    tools::ToolStyles& s = *d_.tool_styles;
    using R = ui::toolbar::ToolRow;
    switch (which) {
      case R::Text: {
        const ui::toolbar::TextReport r = ui::toolbar::show_text_row(row, {s.text_color, s.text_size});
        // The next text mark takes them; the tool's row keeps them for this run only (a selected
        // text's own row is what writes them to the settings).
        if (r.changed) {
          s.text_color = r.values.color;
          s.text_size = r.values.size;
        }
        break;
      }
      case R::ZorvStamp:
      case R::LhStamp:
      case R::StringStamp: {
        const auto tool = which == R::ZorvStamp ? tools::ToolType::ZorvStamp
                          : which == R::LhStamp ? tools::ToolType::LhStamp
                                                : tools::ToolType::StringStamp;
        const tools::StampPair pair = tools::stamp_pair(s);
        const ui::toolbar::StampReport r = ui::toolbar::show_stamp_row(row, tool, {*pair.color, *pair.size});
        if (r.changed) {
          ui::toolbar::StampValues armed{*pair.color, *pair.size};
          // The stamp just placed takes the change too.
          ui::toolbar::RowHooks hooks;
          const tools::SelKind own = which == R::ZorvStamp ? tools::SelKind::ZorvStamp
                                     : which == R::LhStamp ? tools::SelKind::LhStamp
                                                           : tools::SelKind::StringStamp;
          hooks.restyle_placed = [this, own](const tools::SelectedItem& item, tools::Rgba colour, float size) {
            return item.kind() == own && may_move(item) && d_->restyle_placed(item, colour, size);
          };
          if (ui::toolbar::apply_stamp_change(armed, r.values, *d_->history(), tool,
                                          d_.board->tools->instruments->last_placed, hooks))
            ctx.document_changed = true;
          tools::set_stamp_style(s, armed.color, armed.size);
        }
        break;
      }
      case R::VoiceNote: ui::toolbar::show_audio_row(row); break;
      case R::MetricRuler: metric_ruler_row(d_, row, ctx); break;
      case R::MaskingTape: d_->draw_masking_tape_row(row, ctx, selected); break;
      case R::Hairpin: d_->draw_hairpin_guide_row(row, ctx, selected); break;
      case R::PianoKeyboard: d_->draw_piano_keyboard_row(row, ctx, selected); break;
      case R::Staff: d_->draw_staff_row(row, ctx, selected); break;
      case R::Fretboard: fretboard_row(row); break;
      case R::Audition: draw_audition_row(row); break;
      default: mark_row(d_, row, which, kind, selected, ctx, guard()); break;
    }
  }

 private:
  ui::toolbar::MarkGuard guard() const { return mark_guard(d_); }

  void save() { d_->history()->save(); }

  void fretboard_row(ui::toolbar::Row& row) {
    tools::ToolStyles& s = *d_.tool_styles;
    ui::toolbar::FretboardValues v{s.fretboard_color, s.fretboard_size, s.fretboard_frets, s.fretboard_starting_fret,
                               s.fretboard_tuning};
    const ui::toolbar::FretboardReport r = ui::toolbar::show_fretboard_row(row, v);
    // The starting fret is kept for the next diagram; it restyles nothing and is not saved.
    s.fretboard_starting_fret = r.values.starting_fret;
    if (!r.changed) return;
    s.fretboard_color = r.values.color;
    s.fretboard_size = r.values.size;
    s.fretboard_frets = r.values.frets;
    s.fretboard_tuning = r.values.tuning;
    if (d_->arm_fretboard_style()) ctx_.document_changed = true;
  }

  void draw_audition_row(ui::toolbar::Row& row) {
    const history::HistoryConfig& c = d_->history()->config;
    ui::toolbar::AuditionValues v;
    v.instrument = c.audition_instrument;
    ui::toolbar::RailsShown rails{c.show_guitar_toolbar, c.show_music_toolbar, c.show_violin_toolbar, c.show_piano_toolbar,
                              c.show_favorites_toolbar};
    v.in_use = ui::toolbar::instrument_in_use(c.audition_instrument, rails);
    // A stored value out of the player's range shows as what the player takes.
    v.speed = shared::audition::clamp_speed(c.audition_speed);
    v.base_bpm = shared::audition::clamp_base_bpm(c.audition_bpm);
    v.solfege = c.audition_note_format == shared::note_name::NoteNameFormat::Solfege;
    v.doubtful_sound = c.play_doubtful_bars;
    if (const auto* r = std::get_if<mode::Room>(&(*d_.mode))) v.room_host = r->hosted;
    d_->audition_row_state(v);
    const ui::toolbar::AuditionReport r = ui::toolbar::show_audition_row(row, v, c.theme);
    if (ctx_.gui) chrome::note_rect(ctx_.gui, "audition_badge", r.badge);
    d_->apply_audition_row(r);
  }
  BarsState& bars_;
  const Deps& d_;
  ui::toolbar::BarContext& ctx_;
  double now_ = 0;
  AppTips tips_{d_};
};

ui::toolbar::BarContext context_of(const Deps& d, platform::shell::Frame& f) {
  ui::toolbar::BarContext ctx;
  ctx.tool = (*d.current_tool);
  ctx.timeline_locked = (*d.timeline_past);
  fill_bar_styles(d, ctx.styles);
  ctx.mover_selection = d.board->tools->selection;
  ctx.last_placed_barre = d.board->tools->page.last_dial_barre;
  if (ctx.tool == tools::ToolType::MagicPen) {
    ctx.magic_pen_selection = *d.magic_pen_target;
    // The pen's row works on the application's own values: the ink it shares with the pen, the
    // straight-line switch, the dial's tools and whether the toolbox shows the guitar tools.
    ui::toolbar::MagicPenBase& mp = ctx.styles.magic_pen;
    const tools::Rgba& ink = d.tool_styles->pen_color;
    mp.colour = {ink[0], ink[1], ink[2], ink[3]};
    mp.thickness = d.tool_styles->pen_thickness;
    mp.straight = d.board->tools->page.ink.straight_magic_pen;
    mp.dial =
        tools::magic_pen::in_catalog_order(*d.magic_pen_tools);
    mp.guitar_group = d->history()->config.show_guitar_toolbar;
    mp.offered = d->active_magic_pen_tools().size();
  }
  ctx.full_screen = f.fullscreen();
  ctx.show_tool_settings = d->history()->config.show_tool_settings;
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const float top = f.fullscreen() ? 0 : ui::toolbar::kStripHeight;
  ctx.board = theme::Rect{{0, top}, {display.x, display.y}};
  ctx.gui = f.imgui();
  ctx.last_tool_rail = (*d.rail_rect);
  if (d.metronome_key_place) ctx.metronome_key_place = *d.metronome_key_place;
  // The islands that follow the board's motion fade while it scrolls.
  ctx.scroll_dim = chrome::scroll_dim_or_one(f.imgui());
  ctx.doc = (*d.doc).get();
  ctx.cache = d.board->tools->written.get();
  return ctx;
}

// What a change of tool closes here: the Mover's selection, the notation tool's held mark and its
// palette waiting for a symbol, the keyboard's and the violin fingerboard's editors (committed),
// the mark and the tape placed last, the open stamp and guide dials, the chord stamp the builder
// edited, a drag begun and the staff tool's working bar. The chord diagram's editor is stored and
// closed by the overlays' own step, which knows a tool the magic pen lends with the editor already
// open; the text being typed is the overlays' too, closed by their own step when its tool goes.
// Every tool's own mark placed last (a stroke, chord, staff bar, diagram, harmonic or guide) is
// let go with the dials, before the fingerboard's and the keyboard's editors are committed, so a
// diagram committed by the change is the one placed last. The ruler laid last is kept: it stays the rhythm editor's and the click
// track's ruler until the next ruler is laid.
class AppPendingEditors final : public ui::toolbar::PendingEditors {
 public:
  explicit AppPendingEditors(const Deps& d) : d_(d) {}
  void clear_selection() override {
    if (d_.board->tools) d_.board->tools->selection.reset();
  }
  // The held mark, and the placement waiting in the palette for its symbol.
  void reset_notation_marks() override {
    InstrumentTools* it = instruments();
    if (!it) return;
    it->notation_armed = ui::toolbar::kNoSymbol;
    tools::notation::close_notation_palette(it->palette);
  }
  bool commit_violin_fingerboard_editor() override {
    InstrumentTools* it = instruments();
    if (!it || !it->fingerboard.editor || !(*d_.doc)) return false;
    return d_->instrument_edits().commit_violin_fingerboard_editor();
  }
  bool commit_piano_keyboard_editor() override {
    InstrumentTools* it = instruments();
    if (!it || !it->dials.keyboard.editor || !(*d_.doc)) return false;
    const bool changed = d_->instrument_edits().commit_piano_keyboard_editor();
    instrument_tools::adopt_armed_look(it->dials.keyboard, *d_.tool_styles);
    return changed;
  }
  void clear_pending_texts_and_dials() override {
    InstrumentTools* it = instruments();
    if (!it) return;
    it->last_placed.reset();
    // The tape laid last is restyled by its row only while its tool stays in hand.
    it->last_tape.reset();
    if (d_.board->tools) d_.board->tools->page.ink.last_placed.reset();
    for (std::optional<std::string>* id :
         {&it->chords.last_placed, &it->staff.last_placed, &it->fingerboard.last_placed, &it->dials.harmonic.last_placed,
          &it->dials.keyboard.last_placed, &it->violin_guides.last_placed, &it->piano_guides.last_placed})
      id->reset();
    // The chord stamp the builder edited is let go: the next tool's picks rewrite no stamp.
    it->chords.edited.reset();
    it->dials.dial = {};
    it->guide_dial.reset();
    it->barre_to_relabel.reset();
  }
  void clear_unfinished_items() override {
    if (InstrumentTools* it = instruments()) it->drag_from.reset();
  }
  bool commit_fretboard_editor() override {
    if (!(*d_.doc)) return false;
    return d_->commit_fretboard_editor();
  }
  void put_down_staff() override {
    if (InstrumentTools* it = instruments()) it->staff.put_down();
  }
  // An editor the change committed reaches the room as the change is seen; the frame still marks
  // the document changed, for what else follows from a change.
  void broadcast_crdt_update() override {
    d_->broadcast_crdt_update();
    if (d_.board->frame) d_.board->frame->document_changed = true;
  }

 private:
  InstrumentTools* instruments() { return d_.board->tools ? d_.board->tools->instruments.get() : nullptr; }
  const Deps& d_;
};

}  // namespace

void toolbox_strip(BarsState& bars, const Deps& d, platform::shell::Frame& f) {
  if (!on_board(d) || !f.imgui()) return;
  ui::toolbar::ToolboxState& state = bars.toolbox;
  ui::toolbar::render_toolbox(f.fullscreen(), [&](const chrome::Rect& row) {
    const ui::toolbar::ToolboxFrame shown = ui::toolbar::toolbox_content(state, d.strip, f, row);
    d->take_pick(shown.menu);
  });
  d->note_tool_change();
}

bool draw_selection_options(BarsState& bars, const Deps& d, ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                            tools::ToolType tool, const tools::SelectedItem& selection) {
  AppBarServices services(bars, d, ctx);
  return ui::toolbar::draw_selection_options(ctx, row, services, tool, selection);
}

void draw_magic_pen_base(BarsState& bars, const Deps& d, ui::toolbar::Row& row, ui::toolbar::BarContext& ctx) {
  AppBarServices services(bars, d, ctx);
  ui::toolbar::draw_magic_pen_base(ctx, row, services);
}

bool note_tool_change(BarsState& bars, const Deps& d) {
  AppPendingEditors editors(d);
  return ui::toolbar::note_tool_change(bars.options->bar.tool_change, *d.current_tool, editors);
}

void options_bar(BarsState& bars, const Deps& d, platform::shell::Frame& f) {
  if (!on_board(d) || !f.imgui() || !(*d.doc)) return;
  ui::toolbar::BarContext ctx = context_of(d, f);
  const ui::toolbar::ToolStyles before = ctx.styles;
  AppBarServices services(bars, d, ctx, f.time());
  ui::toolbar::render_options_bar(ctx, bars.options->bar, services);
  take_bar_styles(d, before, ctx.styles);
  if (!ctx.status_message.empty()) show_toast(*d.board, ctx.status_message);
  if (!ctx.audio_status.empty()) {
    // The audio status line is drawn nowhere, so a voice note that will not play is told in a
    // toast as well; otherwise the click would seem to do nothing.
    d->set_audio_status(ctx.audio_status);
    show_toast(*d.board, ctx.audio_status);
  }
  if (ctx.document_changed && d.board->frame) d.board->frame->document_changed = true;
}

void lend_selection_look(const Deps& d, bool full_screen) {
  if (!on_board(d) || !(*d.doc) || !d.board->tools) return;
  const std::optional<tools::SelectedItem>& selected = d.board->tools->selection;
  // Only where the options bar shows the selection's row.
  if (!selected || full_screen || !d->history()->config.show_tool_settings) return;
  if (ui::toolbar::selection_row(selected->kind(), *d.current_tool) == ui::toolbar::SelectionRow::Declined) return;
  if (selected->kind() == tools::SelKind::ViolinHarmonic) lend_harmonic_look(d, selected->id());
  if (selected->kind() == tools::SelKind::HairpinGuide) (void)lend_hairpin_look(d, selected->id());
  lend_stamp_look(d, selected->kind(), selected->id());
  if (tools::whole_of(selected->kind()) == tools::SelKind::ViolinGuide) lend_violin_guide_look(d, selected->id());
  if (tools::whole_of(selected->kind()) == tools::SelKind::PianoGuide) lend_piano_guide_look(d, selected->id());
}

namespace {

// The setlist's controls floating at the board's bottom left. Only a local document shows them.
void render_setlist_pill(const Deps& d) {
  if (!std::holds_alternative<mode::LocalDocument>((*d.mode)) || !d->setlist_controls()) return;
  const theme::AppTheme th = theme::active_theme();
  const theme::WindowFrame frame = theme::modal_frame_for(th);
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos({16, display.y - 16}, ImGuiCond_Always, {0, 1});
  // The modal frame (fill, outline, margins, rounding), its shadow softened to a 16-point blur.
  theme::push_side_frame(frame, {frame.margin_left, frame.margin_top});
  if (ImGui::Begin("setlist_pill", nullptr,
                   ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                       ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing)) {
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    theme::side_frame_shadow(frame);
    (void)d->render_setlist_controls();
  }
  ImGui::End();
  theme::pop_side_frame();
}

}  // namespace

// The floating setlist pill, later in the frame than the bottom bar: after the board's other
// overlays and the pedal's flash, before the windows. Not while the tip bar is open, outside
// full screen; nor while the page pill holds the same controls at the same corner, where the
// floating one would cover its page keys.
void setlist_pill(BarsState&, const Deps& d, platform::shell::Frame& f) {
  if (!on_board(d) || !f.imgui()) return;
  const bool fullscreen = f.fullscreen();
  if (!fullscreen && d->tip_bar_open_here()) return;
  if (!fullscreen && d->history()->config.show_bottom_bar) return;
  render_setlist_pill(d);
}

namespace {

// The bottom bar's keys and buttons carried out as they are clicked, over the application.
class BottomBarOnApp final : public ui::toolbar::BottomBarHost {
 public:
  BottomBarOnApp(const Deps& d, platform::shell::Frame& f, ui::toolbar::BarContext ctx,
                 const ui::toolbar::BottomBarView& view)
      : d_(d), f_(f), ctx_(std::move(ctx)), view_(view) {}
  ui::toolbar::BarContext& context() override { return ctx_; }
  const ui::toolbar::BottomBarView& view() const override { return view_; }
  // The page keys and the page field ask the board through its command, carried out at the next
  // frame's commands (the board has drawn this frame's pages already).
  void step_page(bool forward) override {
    namespace cmd = frame::commands;
    if (!d_.commands) return;
    cmd::ask_page(*d_.commands, {0, forward ? cmd::PageMove::SpreadForward : cmd::PageMove::SpreadBack});
    f_.request_repaint();
  }
  void go_to_page(uint32_t index) override {
    namespace cmd = frame::commands;
    if (!d_.commands || index >= d_.board->pages.page_count()) return;
    cmd::ask_page(*d_.commands, {index, cmd::PageMove::Jump});
    f_.request_repaint();
  }
  void toggle_page_view_mode() override {
    d_->toggle_page_view();
    f_.request_repaint();
  }
  void toggle_room_metronome_mute() override {
    d_->metronome().toggle_room_metronome_mute();
    f_.request_repaint();
  }
  void set_audition_peer_muted(bool muted) override {
    d_->set_audition_peer_muted(muted);
    f_.request_repaint();
  }
  void crown_presenter() override {
    d_->presenter_command(frame::commands::Command::CrownPresenter);
    f_.request_repaint();
  }
  void stand_down_as_presenter() override {
    d_->presenter_command(frame::commands::Command::StandDown);
    f_.request_repaint();
  }
  void trigger_share_room() override {
    if (d_.commands) d_.commands->push(frame::commands::Command::ShareRoom);
  }

 private:
  const Deps& d_;
  platform::shell::Frame& f_;
  ui::toolbar::BarContext ctx_;
  const ui::toolbar::BottomBarView& view_;
};

}  // namespace

void bottom_bar(BarsState&, const Deps& d, platform::shell::Frame& f) {
  if (!on_board(d) || !f.imgui()) return;
  if (!(*d.doc)) return;
  BoardState& b = *d.board;
  ui::toolbar::BottomBarView view;
  // With the page controls off or in full screen the bar keeps only its corner mutes.
  view.input.page_controls = d->history()->config.show_bottom_bar;
  view.input.full_screen = f.fullscreen();
  view.input.mode =
      std::holds_alternative<mode::Room>((*d.mode)) ? ui::toolbar::BoardMode::Room : ui::toolbar::BoardMode::Local;
  if (const auto* r = std::get_if<mode::Room>(&(*d.mode))) {
    view.input.hosts_room = r->hosted;
    // The room pill offers the host "Start Presenting" and the presenter "Stop Presenting".
    view.input.active_presenter = d->active_presenter();
  }
  view.input.page_count = static_cast<uint32_t>(b.pages.page_count());
  view.input.user_name = d->local_user();
  view.input.room_name = d->local_participant_name();
  // The room owner's metronome, when it plays for this user, can be silenced here alone.
  audio::MetronomeDriver& metronome = d->metronome();
  view.input.metronome_corner_mute_shown = metronome.room().corner_mute_shown(view.input.user_name);
  view.metronome_muted = metronome.room().self_muted();
  // So can the room owner's audition (its dial and names carry on).
  view.input.owner_audition_running = d->audition_offers_mute();
  view.audition_muted = d->audition_peer_muted();
  view.page_index = static_cast<uint32_t>(b.canvas.current_page);
  view.page_view = d->page_view_key_input();
  // A setlist playing puts its controls after the page keys.
  if (d->setlist_controls()) {
    view.input.in_setlist = true;
    view.setlist_controls = [&] { (void)d->render_setlist_controls(); };
  }
  BottomBarOnApp app(d, f, context_of(d, f), view);
  ui::toolbar::render_bottom_bar(app, app.context().gui);
}

frame::OwnedState<BarsState> make_state() {
  frame::OwnedState<BarsState> state(new BarsState());
  state->options = frame::OwnedState<ui::toolbar::OptionsBarsState>(new ui::toolbar::OptionsBarsState());
  return state;
}

void install(BarsState& bars, const Deps& deps, frame::Registry& slots) {
  slots.bind("bars", deps.host.get());
  slots.bind("toolbox strip", deps.strip.host.get());
  slots.fill("toolbox strip", [&bars, deps](platform::shell::Frame& f) { toolbox_strip(bars, deps, f); });
  slots.fill("options bar", [deps](platform::shell::Frame& f) { deps->render_options_bar(f); });
  slots.fill("bottom bar", [deps](platform::shell::Frame& f) { deps->render_bottom_bar(f); });
  slots.fill("setlist pill", [&bars, deps](platform::shell::Frame& f) { setlist_pill(bars, deps, f); });
}

}  // namespace client::ui::toolbar

namespace client::frame {
template struct StateFree<ui::toolbar::BarsState>;
template struct StateFree<ui::toolbar::OptionsBarsState>;
}  // namespace client::frame

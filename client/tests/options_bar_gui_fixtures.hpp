#pragma once
// The options bar's harness tests' fixtures: a tip ledger and services that record what the bar
// asks, and a bar over a document drawn frame by frame in the harness.
#include "imgui.h"

#include "client/src/ui/toolbar/options_bar.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::ui::toolbar::bar_testing {

using theme::testing::Harness;
using T = ToolType;

struct Ledger : TipLedger {
  bool open = true;
  std::vector<std::string> deck = {"\U0001f4a1 First tip", "Second tip", "Third tip"};
  std::vector<std::string> fresh;
  int closed = 0;
  bool is_new = false;  // every tip reads as new since the tips here were last closed
  bool tip_bar_open_here() const override { return open; }
  bool current_tip_is_new(uint32_t) const override { return is_new; }
  std::vector<std::string> new_tips_here() const override { return fresh; }
  std::vector<std::string> tip_deck() const override { return deck; }
  void close_tip_bar_here() override {
    ++closed;
    open = false;
  }
};

struct Services : BarServices {
  std::vector<shared::notation_stamp::NotationSymbol> recents;
  std::optional<shared::notation_stamp::NotationSymbol> picked;
  std::vector<shared::notation_stamp::NotationSymbol> notation_recents() const override { return recents; }
  void pick_notation_tool_symbol(shared::notation_stamp::NotationSymbol s) override { picked = s; }
  Ledger ledger;
  std::vector<std::string> keys;
  int saves = 0;
  // How many settings had been written at each save.
  std::vector<std::size_t> keys_at_save;
  bool movable = true;
  bool hands_free = false;
  std::vector<ToolRow> rows;
  TipLedger& tips() override { return ledger; }
  void set_setting(std::string_view k) override { keys.emplace_back(k); }
  void set_colour_setting(std::string_view k, Rgba8) override { keys.emplace_back(k); }
  void set_size_setting(std::string_view k, float) override { keys.emplace_back(k); }
  void save_settings() override {
    ++saves;
    keys_at_save.push_back(keys.size());
  }
  bool may_move(const SelectedItem&) const override { return movable; }
  bool hands_free_on() const override { return hands_free; }
  bool pen_family_row(Row& row, ToolType, ToolStyles& s) override {
    // A stand-in barre row: the prefix chips of the widget kit.
    if (auto pick = draw_barre_options(row, s.barre_fraction, s.barre_prefix)) {
      s.barre_fraction = pick->fraction;
      s.barre_prefix = pick->prefix;
      return true;
    }
    return false;
  }
  std::vector<uint8_t> row_kinds;  // the kind each row was handed
  void tool_row(Row&, ToolRow r, uint8_t kind, const std::optional<std::string>&, BarContext&) override {
    rows.push_back(r);
    row_kinds.push_back(kind);
  }
  // The chord-diagram restyles asked of the application, with the tuning of the bar's styles
  // each was asked with (the application writes the diagram).
  const BarContext* bar = nullptr;
  std::vector<std::vector<std::string>> armed_tunings;
  bool arm_fretboard_style() override {
    armed_tunings.push_back(bar ? bar->styles.fretboard_tuning : std::vector<std::string>{});
    return true;
  }
  // The metric ruler armings asked of the application, with the beats of the bar's styles each
  // was asked with (the application writes the ruler and its rhythm).
  std::vector<int> armed_ruler_beats;
  bool apply_metric_ruler_arming() override {
    armed_ruler_beats.push_back(bar ? bar->styles.ruler.num_beats : 0);
    return true;
  }
  int playback_syncs = 0;
  void sync_metric_ruler_playback() override { ++playback_syncs; }
};

struct Bar {
  Harness h;
  ImGuiContext* gui = ImGui::GetCurrentContext();
  platform::crdt::Doc doc;
  sidecar::SidecarState cache;
  BarContext ctx;
  OptionsBarState state;
  Services services;
  explicit Bar(AppTheme theme = AppTheme::SonataGold) : h(theme) {
    ctx.board = {{0, 26}, {1280, 800}};
    ctx.gui = gui;
    ctx.doc = &doc;
    ctx.cache = &cache;
    services.bar = &ctx;
    state.random = [](uint32_t) { return 0u; };
    set_trace(true);
  }
  ~Bar() { set_trace(false); }
  // Stores a record as the tools do: in the document, which the rows read, and in the tools' state
  // beside it.
  template <class Kind>
  void put(const Kind& kind, const typename Kind::Record& r) {
    auto txn = doc.transact_mut();
    ASSERT_TRUE(txn);
    tools::write_record(*txn, cache, kind, r.id, r);
    txn->commit();
  }
  std::function<void()> body() {
    return [this] {
      ui::chrome::begin_frame(gui);
      trace().clear();
      services.rows.clear();
      services.row_kinds.clear();
      render_options_bar(ctx, state, services);
    };
  }
  void frame() { h.frame(body()); }
  bool drawn(std::string_view island) const { return ui::chrome::rect_of(gui, island).has_value(); }
  void click_at(ImVec2 p) {
    h.click(p, body());
    frame();
  }
  // Clicks what the last frame drew under this label; a frame first, so that an island that
  // appeared on the last frame is laid out and takes the pointer.
  void click(std::string_view label) {
    frame();
    const TracedItem* t = traced(label);
    ASSERT_NE(t, nullptr) << label;
    click_at({t->rect.center().x, t->rect.center().y});
  }
};

}  // namespace client::ui::toolbar::bar_testing

// The options bar window picture's scene: the bar of the staff tool with its time field open,
// and the chord builder.
#include "client/tests/options_bar_screens_scene.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/src/ui/toolbar/options_bar.hpp"
#include "client/src/ui/toolbar/instrument_rows.hpp"
#include "client/src/ui/toolbar/rows_gui.hpp"
#include "imgui.h"

namespace options_bar_screens {

using namespace client::ui::toolbar;

namespace {

// The staff row's strip as the toolbox draws it: the clef and time lists and the note values.
struct StaffStripStandIn {
  StaffResults operator()(Row& row) const {
    draw_segment(row, "\U0001d11e Treble \u23f7", true);
    draw_segment(row, "4/4 \u23f7", true);
    // Comparing through string_view compares the text; two const char pointers would compare
    // addresses.
    for (const char* v : {"\u2669", "\u266a", "\u266b"}) draw_segment(row, v, std::string_view(v) == "\u2669");
    draw_check_segment(row, "Dot", false);
    draw_check_segment(row, "Rest", true);
    // Empty results mean that no choice was made, so drawing the strip asks for no change to the
    // armed tool or the document.
    return {};
  }
};

// Adds no overrides, so any edit falls to StaffDocument's own methods.
struct Staffless : StaffDocument {};

// Holds the time field, armed tool and document between frames, while the setting callbacks drop
// what they are given.
struct Services : BarServices {
  TimeFieldState field{true, "7/8"};
  sb::StaffArmed armed;
  Staffless doc;
  void set_colour_setting(std::string_view, Rgba8) override {}
  void set_size_setting(std::string_view, float) override {}
  void tool_row(Row& row, ToolRow r, uint8_t, const std::optional<std::string>&, BarContext&) override {
    if (r != ToolRow::Staff) return;
    StaffRowInput in;
    in.cards_at = {12, 84};
    draw_staff_row(row, armed, field, in, StaffStripStandIn{}, doc);
  }
};

}  // namespace

struct Scene::Impl {
    Services services;
  OptionsBarState state;
  ChordBuilderState builder{true, "Cmaj7/G", std::nullopt};
  // Sets the kind and bass to agree with the builder's text, Cmaj7/G; the other parts keep their
  // defaults.
  shared::chord_symbol::Chord chord = [] {
    shared::chord_symbol::Chord c;
    c.kind = shared::chord_symbol::ChordKind::Major7;
    c.bass = shared::chord_symbol::Pitch{shared::chord_symbol::Letter::G, shared::chord_symbol::Accidental::Natural};
    return c;
  }();
};

Scene::Scene() : impl_(std::make_unique<Impl>()) {
  Impl& s = *impl_;
  // A constant in place of chance keeps the picture the same from run to run.
  s.state.random = [](uint32_t) { return 0u; };
}

// Defined after Impl because unique_ptr needs the complete type to delete it.
Scene::~Scene() = default;

void Scene::draw() {
  // The names bind to Impl's members by position, so adding or reordering members there must be
  // matched here.
  auto& [services, state, builder, chord] = *impl_;
  // Parks the pointer far outside the window so that no control is drawn as hovered.
  ImGui::GetIO().MousePos = ImVec2(-1000, -1000);
  client::ui::chrome::begin_frame(ImGui::GetCurrentContext());
  BarContext ctx;
  ctx.tool = ToolType::Staff;
  ctx.board = {{0, 0}, {static_cast<float>(kWidth), static_cast<float>(kHeight)}};
  ctx.gui = ImGui::GetCurrentContext();
  // Opened again on every frame, here and for the builder below, so that neither can stay closed
  // in the picture.
  services.field.open = true;
  render_options_bar(ctx, state, services);
  builder.open = true;
  draw_chord_builder(builder, chord, {12, 150}, nullptr, false);
}

}  // namespace options_bar_screens

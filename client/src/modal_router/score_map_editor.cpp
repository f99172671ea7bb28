#include "client/src/modal_router/score_map_editor.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "imgui.h"

#include "client/src/theme/draw.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/widgets/controls.hpp"

namespace client::modal_router::score_map_ui {

namespace da = document_actions;

namespace {

constexpr std::array<theme::Color32, 8> kPalette{theme::rgb(0xD6, 0x9E, 0x2E), theme::rgb(0x42, 0x85, 0xF4),
                                                 theme::rgb(0x34, 0xA8, 0x53), theme::rgb(0xAB, 0x47, 0xBC),
                                                 theme::rgb(0xEA, 0x43, 0x35), theme::rgb(0x00, 0xAC, 0xC1),
                                                 theme::rgb(0x7C, 0xB3, 0x42), theme::rgb(0xFF, 0x70, 0x43)};

const char* edge_name(sm::Edge e) {
  switch (e) {
    case sm::Edge::Left: return "Left";
    case sm::Edge::Top: return "Top";
    case sm::Edge::Right: return "Right";
    case sm::Edge::Bottom: return "Bottom";
  }
  return "Top";
}

ImU32 straight(theme::Color32 c) { return IM_COL32(c.r, c.g, c.b, c.a); }

theme::ChipStyle neutral_chip() {
  const theme::Tokens tk = theme::tokens();
  return theme::ChipStyle{tk.surface, tk.text, tk.border, 13};
}

bool chip_button(std::string_view label, bool enabled = true) {
  ImGui::BeginDisabled(!enabled);
  theme::ButtonSpec spec = theme::chip(label, neutral_chip());
  spec.rounding = 17;
  spec.min_size = {0, 34};
  const bool clicked = theme::add(spec).clicked;
  ImGui::EndDisabled();
  return clicked && enabled;
}

// The page with its bands and draggable lines, scaled into at most 520 × 600 points.
void page_preview(da::ScoreMapEditor& e, const PageView& view) {
  const float aspect = view.width > 0 ? view.height / view.width : 792.0f / 612.0f;
  // At most 520 × 600, and short enough on a low screen that the footer stays in view.
  const float tallest = std::clamp(ImGui::GetIO().DisplaySize.y - 290, 200.0f, 600.0f);
  float w = 520, h = 520 * aspect;
  if (h > tallest) {
    h = tallest;
    w = tallest / aspect;
  }
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImGui::PushID("score_map_preview");
  // Where the page lies, kept in the window's storage for whoever needs to aim at it.
  ImGui::GetStateStorage()->SetFloat(ImGui::GetID("origin_x"), origin.x);
  ImGui::GetStateStorage()->SetFloat(ImGui::GetID("origin_y"), origin.y);
  ImGui::GetStateStorage()->SetFloat(ImGui::GetID("width"), w);
  ImGui::GetStateStorage()->SetFloat(ImGui::GetID("height"), h);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 end(origin.x + w, origin.y + h);
  if (view.texture != 0)
    dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(view.texture)), origin, end);
  else
    dl->AddRectFilled(origin, end, IM_COL32(255, 255, 255, 255));
  auto to_screen = [&](float x, float y) { return ImVec2(origin.x + x * w, origin.y + y * h); };

  // The pending edit of a line being dragged: shown live on a copy, made once on release.
  std::optional<sm::edit::ScoreMapEdit> pending;
  bool released = false;
  const sm::PageMap* page = e.map.page(e.page);
  if (page) {
    for (std::uint32_t s = 0; s < page->systems.size(); ++s)
      for (const HandleLine& line : handles(s, page->systems[s])) {
        const ImVec2 a = line.horizontal ? to_screen(line.from, line.at) : to_screen(line.at, line.from);
        const ImVec2 b = line.horizontal ? to_screen(line.to, line.at) : to_screen(line.at, line.to);
        const ImVec2 min(std::min(a.x, b.x) - (line.horizontal ? 0 : 4),
                         std::min(a.y, b.y) - (line.horizontal ? 4 : 0));
        const ImVec2 size(std::max(std::abs(b.x - a.x), 1.0f) + (line.horizontal ? 0 : 8),
                          std::max(std::abs(b.y - a.y), 1.0f) + (line.horizontal ? 8 : 0));
        ImGui::SetCursorScreenPos(min);
        const std::string id = fmt::format("score_map_handle {} {}", e.page, handle_text(line.handle));
        ImGui::InvisibleButton(id.c_str(), size);
        if (ImGui::IsItemHovered() || ImGui::IsItemActive())
          ImGui::SetMouseCursor(line.horizontal ? ImGuiMouseCursor_ResizeNS : ImGuiMouseCursor_ResizeEW);
        const bool stopped = ImGui::IsItemDeactivated();
        if (ImGui::IsItemActive() || stopped) {
          const ImVec2 p = ImGui::GetIO().MousePos;
          const float value = line.horizontal ? (p.y - origin.y) / h : (p.x - origin.x) / w;
          pending = drag_edit(e.page, line.handle, value);
          released = stopped;
        }
      }
  }
  // The page itself after the lines, so that a line is hit before the page under it.
  ImGui::SetCursorScreenPos(origin);
  ImGui::InvisibleButton("page", ImVec2(w, h));
  const bool page_clicked = ImGui::IsItemClicked();

  const sm::ScoreMap* drawn = &e.map;
  std::optional<sm::ScoreMap> preview;
  if (pending && released) {
    e.apply(*pending);
  } else if (pending) {
    auto got = sm::edit::apply(e.map, *pending);
    if (auto* m = std::get_if<sm::ScoreMap>(&got)) preview = std::move(*m);
    if (preview) drawn = &*preview;
  }
  const sm::PageMap* shown = drawn->page(e.page);
  if (!shown) {
    ImGui::PopID();
    return;
  }
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  for (std::uint32_t s = 0; s < shown->systems.size(); ++s) {
    const sm::SystemMap& sys = shown->systems[s];
    for (std::uint32_t k = 0; k < sys.bands.size(); ++k) {
      const sm::Band& band = sys.bands[k];
      const ImVec2 a = to_screen(sys.bounds.left, band.top), b = to_screen(sys.bounds.right, band.bottom);
      dl->AddRectFilled(a, b, straight(band_color_straight(band.instrument_id)));
      const bool chosen = e.selected && e.selected->first == s && e.selected->second == k;
      if (chosen) dl->AddRect(a, b, straight(theme::tokens().accent), 0, 0, 2.5f);
      if (page_clicked && !pending && mouse.x >= a.x && mouse.x <= b.x && mouse.y >= a.y && mouse.y <= b.y)
        e.selected = std::make_pair(s, k);
      if (const auto* inst = drawn->instrument(band.instrument_id))
        theme::draw_text(dl, {a.x + 4, a.y + 2}, inst->name, 11, theme::tokens().text_strong);
    }
    if (sys.header) {
      const ImVec2 a = to_screen(sys.header->left, sys.header->top),
                   b = to_screen(sys.header->right, sys.header->bottom);
      dl->AddRect(a, b, IM_COL32(120, 120, 120, 160), 0, 0, 1);
    }
    for (const HandleLine& line : handles(s, sys)) {
      const ImVec2 a = line.horizontal ? to_screen(line.from, line.at) : to_screen(line.at, line.from);
      const ImVec2 b = line.horizontal ? to_screen(line.to, line.at) : to_screen(line.at, line.to);
      const bool boundary = std::holds_alternative<Boundary>(line.handle);
      dl->AddLine(a, b, boundary ? IM_COL32(40, 40, 40, 220) : straight(theme::tokens().accent), boundary ? 1.5f : 2);
    }
    if (sys.needs_review)
      theme::draw_text(dl, {to_screen(sys.bounds.left, sys.bounds.top).x, to_screen(sys.bounds.left, sys.bounds.top).y},
                       "check", 11, theme::tokens().danger);
  }
  ImGui::PopID();
}

// The instruments and what can be done with them and with the selected band.
void side_panel(da::ScoreMapEditor& e) {
  const theme::Tokens tk = theme::tokens();
  theme::label({"Instruments", 13, tk.text_strong});
  ImGui::Dummy(ImVec2(1, 6));
  const std::vector<std::uint16_t> playable = e.map.playable_ids();
  for (const sm::Instrument& i : e.map.instruments) {
    ImGui::PushID(i.id);
    ImGui::ColorButton("##colour", ImGui::ColorConvertU32ToFloat4(straight(opaque(band_color_straight(i.id)))),
                       ImGuiColorEditFlags_NoTooltip, ImVec2(14, 14));
    ImGui::SameLine();
    const bool plays = std::find(playable.begin(), playable.end(), i.id) != playable.end();
    theme::label({fmt::format("{}{}", i.name, i.abbrev.empty() ? "" : " (" + i.abbrev + ")"), 13,
                  plays ? tk.text : tk.text_muted});
    if (e.selected) {
      ImGui::SameLine();
      if (chip_button("Give band")) {
        e.apply(sm::edit::AssignBand{i.id, e.page, e.selected->first, e.selected->second});
      }
    }
    ImGui::PopID();
  }
  ImGui::Dummy(ImVec2(1, 12));
  if (chip_button("Add Instrument")) e.apply(sm::edit::AddInstrument{next_instrument_name(e.map), ""});
}

}  // namespace

std::string handle_text(const Handle& h) {
  if (const auto* b = std::get_if<Boundary>(&h))
    return fmt::format("Boundary {{ system: {}, upper_band: {} }}", b->system, b->upper_band);
  if (const auto* x = std::get_if<EdgeHandle>(&h))
    return fmt::format("Edge {{ system: {}, edge: {} }}", x->system, edge_name(x->edge));
  return fmt::format("HeaderTop {{ system: {} }}", std::get<HeaderTop>(h).system);
}

std::vector<HandleLine> handles(std::uint32_t i, const sm::SystemMap& s) {
  const auto& r = s.bounds;
  std::vector<HandleLine> out{
      {EdgeHandle{i, sm::Edge::Top}, r.top, true, r.left, r.right},
      {EdgeHandle{i, sm::Edge::Bottom}, r.bottom, true, r.left, r.right},
      {EdgeHandle{i, sm::Edge::Left}, r.left, false, r.top, r.bottom},
      {EdgeHandle{i, sm::Edge::Right}, r.right, false, r.top, r.bottom},
  };
  for (std::size_t k = 0; k + 1 < s.bands.size(); ++k)
    out.push_back({Boundary{i, static_cast<std::uint32_t>(k)}, s.bands[k].bottom, true, r.left, r.right});
  if (s.header) out.push_back({HeaderTop{i}, s.header->top, true, r.left, r.right});
  return out;
}

sm::edit::ScoreMapEdit drag_edit(std::uint32_t page, const Handle& h, float value) {
  value = std::clamp(value, 0.0f, 1.0f);
  if (const auto* b = std::get_if<Boundary>(&h)) return sm::edit::MoveBoundary{page, b->system, b->upper_band, value};
  if (const auto* x = std::get_if<EdgeHandle>(&h)) return sm::edit::MoveEdge{x->edge, page, x->system, value};
  return sm::edit::MoveHeaderTop{page, std::get<HeaderTop>(h).system, value};
}

theme::Color32 band_color(std::uint16_t id) {
  const theme::Color32 c = kPalette[id % 8];
  return theme::from_unmultiplied(c.r, c.g, c.b, 46);
}

theme::Color32 band_color_straight(std::uint16_t id) {
  // The toolkit blends unmultiplied colours: undo the premultiplication in linear light.
  const theme::Color32 c = band_color(id);
  if (c.a == 0) return c;
  const float a = static_cast<float>(c.a) / 255.0f;
  auto channel = [&](std::uint8_t v) { return theme::srgb_from_linear(std::min(1.0f, theme::linear_from_srgb(v) / a)); };
  return theme::rgba(channel(c.r), channel(c.g), channel(c.b), c.a);
}

StepperLabel stepper_label(const da::ScoreMapEditor& e) {
  const std::uint32_t n = std::max<std::uint32_t>(e.map.page_count, 1);
  const sm::PageMap* p = e.map.page(e.page);
  const std::size_t s = p ? p->systems.size() : 0;
  const bool review =
      p && std::any_of(p->systems.begin(), p->systems.end(), [](const sm::SystemMap& m) { return m.needs_review; });
  std::string text = fmt::format("Page {} of {} \u00b7 {} system{}", e.page + 1, n, s, s == 1 ? "" : "s");
  if (review) text += " \u00b7 check this page";
  return {std::move(text), review};
}

void step_page(da::ScoreMapEditor& e, int delta) {
  const std::int64_t last = e.map.page_count == 0 ? 0 : std::int64_t(e.map.page_count) - 1;
  e.page = static_cast<std::uint32_t>(std::clamp<std::int64_t>(std::int64_t(e.page) + delta, 0, last));
  e.selected.reset();
}

bool save_enabled(const da::ScoreMapEditor& e) { return e.unsaved || !e.undo.empty(); }

void undo(da::ScoreMapEditor& e) {
  if (e.undo.empty()) return;
  e.redo.push_back(std::move(e.map));
  e.map = std::move(e.undo.back());
  e.undo.pop_back();
}

void redo(da::ScoreMapEditor& e) {
  if (e.redo.empty()) return;
  e.undo.push_back(std::move(e.map));
  e.map = std::move(e.redo.back());
  e.redo.pop_back();
}

std::string next_instrument_name(const sm::ScoreMap& map) {
  return fmt::format("Instrument {}", map.instruments.size() + 1);
}

std::uint8_t render(da::ScoreMapEditor& e, const PageView& view) {
  theme::shield("score_map_editor_shield");
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) return kClose;
  const theme::Tokens tk = theme::tokens();
  std::uint8_t result = kKeepOpen;
  theme::begin_modal("score_map_editor", {0, 0});
  theme::label({"Part Map", 17, tk.text_strong});
  ImGui::SameLine();
  theme::count_badge_tinted("Experimental Feature", tk.accent)
      .fancy_tooltip("Split by Instrument is new. Check each part against the full score before you rely on it.");
  ImGui::SameLine();
  if (theme::icon_button_sized(theme::icon_close, tk.text_muted, 34).clicked) result = kClose;
  theme::label(
      {"Drag the lines to fit each instrument's staves. Click a band to change whose it is.", 12, tk.text_muted});
  ImGui::Dummy(ImVec2(1, 12));
  theme::rule();
  ImGui::Dummy(ImVec2(1, 12));
  ImGui::BeginGroup();
  page_preview(e, view);
  if (chip_button("\u25c0", e.page != 0)) step_page(e, -1);
  ImGui::SameLine();
  const StepperLabel stepper = stepper_label(e);
  theme::label({stepper.text, 12.5f, stepper.review ? tk.danger : tk.text});
  ImGui::SameLine();
  if (chip_button("\u25b6", e.page + 1 < std::max<std::uint32_t>(e.map.page_count, 1))) step_page(e, 1);
  ImGui::EndGroup();
  ImGui::SameLine(0, 16);
  ImGui::BeginGroup();
  ImGui::PushItemWidth(320);
  side_panel(e);
  ImGui::PopItemWidth();
  ImGui::Dummy(ImVec2(320, 1));
  ImGui::EndGroup();
  if (e.error) {
    ImGui::Dummy(ImVec2(1, 8));
    theme::label({*e.error, 12, tk.danger});
  }
  ImGui::Dummy(ImVec2(1, 12));
  theme::rule();
  ImGui::Dummy(ImVec2(1, 12));
  if (chip_button("Undo", !e.undo.empty())) undo(e);
  ImGui::SameLine();
  if (chip_button("Redo", !e.redo.empty())) redo(e);
  if (view.stored_map) {
    ImGui::SameLine();
    if (chip_button("Remove Part Map")) result = kRemove;
  }
  ImGui::SameLine();
  ImGui::BeginDisabled(!save_enabled(e));
  if (theme::primary_large("Save Part Map").clicked && save_enabled(e)) result = kSave;
  ImGui::EndDisabled();
  ImGui::SameLine(0, 8);
  if (chip_button("Cancel")) result = kClose;
  theme::end_modal();
  return result;
}

void render_progress(std::optional<da::AnalysisJob>& job) {
  if (!job) return;
  const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  const theme::Tokens tk = theme::tokens();
  theme::begin_modal("score_map_progress", {0, 0});
  theme::label({"Splitting by Instrument", 17, tk.text_strong});
  ImGui::SameLine();
  theme::count_badge_tinted("Experimental Feature", tk.accent)
      .fancy_tooltip("Split by Instrument is new. Check each part against the full score before you rely on it.");
  ImGui::Dummy(ImVec2(1, 12));
  {
    // A spinner: an arc turning with the clock.
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float t = static_cast<float>(ImGui::GetTime());
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->PathArcTo(ImVec2(p.x + 8, p.y + 8), 6, t * 6, t * 6 + 4.2f, 16);
    dl->PathStroke(straight(tk.accent), 0, 2);
    ImGui::Dummy(ImVec2(18, 16));
  }
  ImGui::SameLine();
  theme::label({job->label(), 13, tk.text});
  ImGui::Dummy(ImVec2(1, 8));
  const std::uint32_t done = job->done->load(), total = job->total->load();
  ImGui::ProgressBar(total > 0 ? std::min(1.0f, static_cast<float>(done) / static_cast<float>(total)) : 0.0f,
                     ImVec2(340, 8), "");
  ImGui::Dummy(ImVec2(1, 12));
  theme::label({"Finding staves, systems and instrument names. Nothing on the score changes.", 11.5f, tk.text_muted});
  ImGui::Dummy(ImVec2(1, 12));
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), ImGui::GetContentRegionMax().x - 80));
  const bool cancel = chip_button("Cancel");
  ImGui::Dummy(ImVec2(360, 1));
  theme::end_modal();
  if (cancel || escape) {
    da::AnalysisJob taken = std::move(*job);
    job.reset();
    taken.cancel->store(true);
  }
}

}  // namespace client::modal_router::score_map_ui

#include "client/src/modal_router/search_bar.hpp"

#include <algorithm>
#include <cmath>

#include "imgui.h"

#include "client/src/pdf_search/pdf_search.hpp"
#include "client/src/theme/text_edit_widget.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/draw.hpp"

namespace client::modal_router {

bool start_search(SearchBar& bar, const PdfBytes& pdf, const SearchWork& work, const StartWorker& start) {
  if (!pdf) return false;
  // A search still running stops at its next page; whatever it found goes to a mailbox nobody reads.
  if (bar.search_receiver) bar.search_receiver->dropped.store(true);
  auto ticket = std::make_shared<SearchTicket>();
  bar.search_receiver = ticket;
  bar.search_error.reset();
  std::string query = bar.search_query;
  start([ticket, pdf, query = std::move(query), work, stop = bar.stop]() {
    SearchOutcome outcome = work(std::span<const uint8_t>(pdf->data(), pdf->size()), query,
                                 [&stop, &ticket] { return stop->load() || ticket->dropped.load(); });
    std::lock_guard<std::mutex> lock(ticket->mu);
    ticket->outcome = std::move(outcome);
  });
  return true;
}

bool receive_search(SearchBar& bar) {
  if (!bar.search_receiver) return false;
  std::optional<SearchOutcome> got;
  {
    std::lock_guard<std::mutex> lock(bar.search_receiver->mu);
    if (!bar.search_receiver->outcome) return false;
    got = std::move(bar.search_receiver->outcome);
  }
  bar.search_receiver.reset();
  if (!*got) {
    bar.search_error = got->error();
  } else {
    bar.search_results = std::move(**got);
    bar.search_current = 0;
    // An empty answer has no first match to go to: a step still waiting to be brought into view
    // is left as it was.
    if (!bar.search_results.empty()) bar.search_jump = true;
  }
  return true;
}

void close_search(SearchBar& bar) {
  // A search still running is not abandoned, nor is the last one's error forgotten: its matches
  // arrive later and are painted on the pages though the bar is closed.
  bar.search_open = false;
  bar.search_results.clear();
  bar.search_current = 0;
  bar.search_query.clear();
}

void step_next(SearchBar& bar) {
  if (bar.search_results.empty()) return;
  bar.search_current = (bar.search_current + 1) % bar.search_results.size();
  bar.search_jump = true;
}

void step_previous(SearchBar& bar) {
  if (bar.search_results.empty()) return;
  bar.search_current = bar.search_current == 0 ? bar.search_results.size() - 1 : std::min(bar.search_current, bar.search_results.size()) - 1;
  bar.search_jump = true;
}

SearchStatus search_status(const SearchBar& bar) {
  if (bar.search_receiver) return {SearchStatusKind::Spinner, ""};
  if (bar.search_error) return {SearchStatusKind::Error, "Error"};
  if (!bar.search_results.empty())
    return {SearchStatusKind::Count, std::to_string(std::min(bar.search_current, bar.search_results.size() - 1) + 1) + " of " +
                                         std::to_string(bar.search_results.size())};
  if (!bar.search_query.empty()) return {SearchStatusKind::Count, "0 of 0"};
  return {};
}

SearchOutcome search_document(std::span<const uint8_t> bytes, std::string_view query,
                              const std::function<bool()>& stopped) {
  return pdf_search::perform_search(bytes, query, stopped);
}

namespace {

// The bar's one row: at least as high as the query field, every item centred in it.
constexpr float kRowHeight = 44;

// Places the next item of `h` points at the middle of the row that begins at `row_top`.
void at_row_middle(float row_top, float h) {
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, row_top + std::floor((kRowHeight - h) / 2)));
}

// A round button of 20 points with a triangle pointing up or down.
bool step_button(const char* id, bool up) {
  const theme::Tokens tk = theme::tokens();
  ImVec2 at = ImGui::GetCursorScreenPos();
  bool clicked = ImGui::InvisibleButton(id, ImVec2(20, 20));
  bool hovered = ImGui::IsItemHovered();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImVec2 c(at.x + 10, at.y + 10);
  auto col = [](theme::Color32 k) { return theme::to_toolkit(k); };
  dl->AddCircleFilled(c, 10, col(hovered ? tk.surface_alt : tk.field));
  const float s = up ? 1.0f : -1.0f;
  dl->AddTriangleFilled(ImVec2(c.x, c.y - 3 * s), ImVec2(c.x - 4, c.y + 3 * s), ImVec2(c.x + 4, c.y + 3 * s),
                        col(hovered ? tk.accent : tk.text_muted));
  return clicked;
}

}  // namespace

void render_search_window(SearchBar& bar, bool fullscreen, const PdfBytes& pdf, const SearchWork& work,
                       const StartWorker& start, float free_top) {
  if (!bar.search_open) return;
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
    close_search(bar);
    return;
  }
  if (fullscreen) return;
  const theme::Tokens tk = theme::tokens();
  // The theme's modal frame (its rounding, outline, shadow and fill) with 16 points inside.
  const theme::WindowFrame f = theme::modal_frame_for(theme::active_theme());
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x + vp->WorkSize.x / 2, vp->WorkPos.y + free_top + 10), ImGuiCond_Always,
                          ImVec2(0.5f, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(16, 16));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, 0);
  const bool drawn =
      ImGui::Begin("Search PDF", nullptr,
                   ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
  if (!drawn) {
    ImGui::End();
    return;
  }
  {
    const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    theme::paint_window_frame({{at.x, at.y}, {at.x + size.x, at.y + size.y}}, f);
  }
  const float row_top = ImGui::GetCursorScreenPos().y;
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const theme::StyledText title{"Search PDF", 14, tk.text_strong, theme::Family::Proportional, false, true};
  at_row_middle(row_top, theme::measure_text(title.text, title.size).y);
  theme::label(title);
  ImGui::SameLine(0, spacing + 8);
  at_row_middle(row_top, kRowHeight);
  theme::Response field = theme::sized_bidi_field("##search_query", bar.search_query, {"Search...", 15, tk.text_muted}, 15,
                                                  theme::Family::Proportional, theme::style_fields, 220, kRowHeight, 12);
  const bool focused = theme::has_focus(field.id);
  // Enter ends the field's editing: step to the next match and take the keyboard back, so that
  // repeated presses keep stepping.
  const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                     ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
  if (bar.field_had_focus && !focused && enter) {
    step_next(bar);
    theme::request_focus(field.id);
  } else if (!focused && bar.search_query.empty() && bar.search_results.empty()) {
    theme::request_focus(field.id);
  }
  bar.field_had_focus = focused;
  if (field.changed) start_search(bar, pdf, work, start);
  // The status between two gaps of 8; without one, the gaps stand side by side.
  const SearchStatus st = search_status(bar);
  if (st.kind == SearchStatusKind::None) {
    ImGui::SameLine(0, spacing + 16);
  } else {
    ImGui::SameLine(0, spacing + 8);
    switch (st.kind) {
      case SearchStatusKind::Spinner:
        // It turns while the search runs, and keeps the frames coming that take its answer.
        at_row_middle(row_top, 16);
        (void)theme::spinner(8, tk.text_muted);
        theme::request_repaint();
        break;
      case SearchStatusKind::Error:
        at_row_middle(row_top, theme::measure_text(st.text, 13).y);
        theme::label({st.text, 13, tk.danger});
        break;
      default:
        at_row_middle(row_top, theme::measure_text(st.text, 13).y);
        theme::label({st.text, 13, tk.text_muted});
        break;
    }
    ImGui::SameLine(0, spacing + 8);
  }
  at_row_middle(row_top, 20);
  if (step_button("##search_prev", true)) step_previous(bar);
  ImGui::SameLine();
  at_row_middle(row_top, 20);
  if (step_button("##search_next", false)) step_next(bar);
  ImGui::SameLine(0, spacing + 4);
  at_row_middle(row_top, 24);
  if (theme::icon_button_sized(theme::icon_close, tk.text_muted, 24).clicked) close_search(bar);
  ImGui::End();
}

}  // namespace client::modal_router

// The support of the application tests declared in app_documents_support.hpp that needs more
// than the application's facade: the toolkit's internals for a click by id and a window's place,
// the chrome's state for the pen, the annotation document for its strokes and the blank PDF maker
// for the score.
#include "client/tests/app_documents_support.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <cstdlib>
#include <variant>

#include "client/src/chrome/chrome_state.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "tests/support/run_tool.hpp"

namespace client::app::documents_test {

bool click_in(sh::Harness& h, const char* window, const char* label) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(h.imgui());
  ImGuiWindow* w = ImGui::FindWindowByName(window);
  const ImGuiID id = w ? w->GetID(label) : 0;
  ImGui::SetCurrentContext(previous);
  for (const sh::DrawnItem& item : h.last_items())
    if (id != 0 && item.id == id) {
      h.click({(item.rect.min_x + item.rect.max_x) / 2, (item.rect.min_y + item.rect.max_y) / 2});
      return true;
    }
  return false;
}

std::optional<theme::Rect> window_rect(sh::Harness& h, const char* window) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(h.imgui());
  const ImGuiWindow* w = ImGui::FindWindowByName(window);
  std::optional<theme::Rect> r;
  if (w) r = theme::Rect{{w->Pos.x, w->Pos.y}, {w->Pos.x + w->Size.x, w->Pos.y + w->Size.y}};
  ImGui::SetCurrentContext(previous);
  return r;
}

std::string poppler_page(const fs::path& folder, const fs::path& pdf, const std::string& name) {
  const auto r = test_support::run_tool(
      {"pdftoppm", "-r", "72", "-f", "1", "-l", "1", "-gray", "-singlefile", pdf.string(), (folder / name).string()});
  if (r.status != 0) return {};
  const std::string pgm = history::testing::slurp(folder / (name + ".pgm"));
  const std::string head = "P5\n300 400\n255\n";
  if (pgm.rfind(head, 0) != 0) return {};
  return pgm.substr(head.size());
}

std::size_t strokes_in(const PdfViewerApp& app) {
  return sidecar::from_doc(*app.annotations->doc).strokes.size();
}

void AppDocumentsTest::SetUp() {
  ::setenv("HOME", home.path().c_str(), 1);
  ::setenv("ZORV_HISTORY_DIR", settings.path().c_str(), 1);
  ::unsetenv("ZORV_PROFILE");
  ::unsetenv("XDG_CONFIG_HOME");
  pdf::BlankPdfSpec spec;
  spec.page_count = 3;
  spec.page_width = 300;
  spec.page_height = 400;
  auto bytes = pdf::generate_blank_pdf(spec);
  ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(bytes));
  const auto& b = std::get<std::vector<std::uint8_t>>(bytes);
  history::testing::spit(score(), std::string(b.begin(), b.end()));
}

void AppDocumentsTest::draw_line(sh::Harness& h, PdfViewerApp& app, float y) {
  if (app.chrome->current_tool != tools::ToolType::Pen) {
    h.tap_key(sh::Key::P);
    h.run_frames_until_idle(app, 4);
  }
  drag_in_frames(h, app, on_page(app, 0, 0.2f, y), on_page(app, 0, 0.7f, y), 10);
}

}  // namespace client::app::documents_test

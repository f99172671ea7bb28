// The support of the application tests declared in app_documents_support.hpp that needs more
// than the application's facade: the chrome's state for the pen, the annotation document for its strokes and the blank PDF maker
// for the score.
#include "client/tests/app_documents_support.hpp"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <variant>

#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "tests/support/run_tool.hpp"

namespace client::app::documents_test {

// The tool writes its picture as name.pgm into the folder, so two drawings that are to be compared
// need different names or an earlier result is overwritten.
std::string poppler_page(const fs::path& folder, const fs::path& pdf, const std::string& name) {
  const auto r = test_support::run_tool(
      {"pdftoppm", "-r", "72", "-f", "1", "-l", "1", "-gray", "-singlefile", pdf.string(), (folder / name).string()});
  if (r.status != 0) return {};
  const std::string pgm = history::testing::slurp(folder / (name + ".pgm"));
  // Accepts just a 300 x 400 picture with 255 as its highest grey; another page size gives an
  // empty string. Past this header, pixel (x, y) is at y * 300 + x, the indexing changed_near
  // relies on.
  const std::string head = "P5\n300 400\n255\n";
  if (pgm.rfind(head, 0) != 0) return {};
  return pgm.substr(head.size());
}

std::size_t strokes_in(const PdfViewerApp& app) {
  return sidecar::from_doc(*app.annotations->doc).strokes.size();
}

// The page index counts from 0, so 1 is the second page. embedded_pdf is left unset, which is what
// makes the sidecar an older one.
void write_older_sidecar(const std::filesystem::path& side) {
  sidecar::SidecarState state;
  model::StrokeData stroke;
  stroke.id = "kept";
  stroke.author = "ada";
  stroke.page_index = 1;
  stroke.points = {{0.1f, 0.1f}, {0.4f, 0.2f}};
  stroke.thickness = 2;
  state.strokes["kept"] = stroke;
  const auto bytes = sidecar::encode_sidecar(state);
  // The stream is a temporary, closed at the end of the statement, so the file can be read as soon
  // as this returns.
  std::ofstream(side, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::map<std::string, shared::chord_symbol::ChordStampData> chord_stamps_in(const PdfViewerApp& app) {
  return sidecar::from_doc(*app.annotations->doc).chord_stamps;
}

void AppDocumentsTest::SetUp() {
  // The folders are redirected before a test calls start, so the application is created with them
  // already in place.
  frame_testing::use_own_folders(home.path(), settings.path());
  frame_testing::write_blank_score(score(), 3);
}

void AppDocumentsTest::draw_line(sh::Harness& h, PdfViewerApp& app, float y) {
  // P is tapped only when another tool is active, and the frames after it let the change take
  // effect before the drag begins.
  if (app.chrome->current_tool != tools::ToolType::Pen) {
    h.tap_key(sh::Key::P);
    h.run_frames_until_idle(app, 4);
  }
  drag_in_frames(h, app, on_page(app, 0, 0.2f, y), on_page(app, 0, 0.7f, y), 10);
}

}  // namespace client::app::documents_test

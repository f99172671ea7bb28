// Restyling placed marks: the application's members, each over the bars' view of this object,
// which lends the document and the annotation state to the document's restyle.
#include "client/src/app/app.hpp"
#include "client/src/app/bars_calls.hpp"
#include "client/src/bars/bars_styles.hpp"

namespace client::app {

bool PdfViewerApp::restyle_placed(const tools::SelectedItem& item, std::array<std::uint8_t, 4> colour, float size) {
  return ::client::bars::restyle_placed(bars_calls::deps(*this), item, colour, size);
}

bool PdfViewerApp::restyle_fretboard(const std::string& id) {
  return ::client::bars::restyle_fretboard(bars_calls::deps(*this), id);
}

void PdfViewerApp::restyle_selected_voice_mark() {
  ::client::bars::restyle_selected_voice_mark(bars_calls::deps(*this));
}

bool PdfViewerApp::arm_fretboard_style() { return ::client::bars::arm_fretboard_style(bars_calls::deps(*this)); }

}  // namespace client::app

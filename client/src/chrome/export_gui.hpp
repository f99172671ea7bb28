#pragma once
// The two export dialogs in the toolkit: each draws its shield and window and returns the choice.
#include <functional>
#include <optional>
#include <variant>

#include "client/src/chrome/export_dialog.hpp"
#include "client/src/chrome/pdf_export_dialog.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/theme/tokens.hpp"

namespace client::chrome {

std::optional<PdfExportChoice> render_pdf_export_dialog(PdfExportDialogState& state);

struct MusicXmlCancel {};
struct MusicXmlExport {};
struct FixBar {
  LeftOutBar row;
};
using MusicXmlExportChoice = std::variant<MusicXmlCancel, MusicXmlExport, FixBar>;
// The heading of a list of bars in the MusicXML dialog: its fill, under the pointer too, and its
// text, which reads on both.
struct ListHeadingColours {
  theme::Color32 fill, hovered, text;
};
ListHeadingColours list_heading_colours(const theme::Tokens& tokens);

// Where the dialog drew its two buttons this frame (for pointer scripts).
struct MusicXmlLayout {
  theme::Rect cancel, export_button, precision;
};
// `refresh` recomputes the view from the request (the caller asks its export session).
std::optional<MusicXmlExportChoice> render_musicxml_export_dialog(
    MusicXmlExportDialogState& state, const std::function<ExportView(const ExportRequest&)>& refresh,
    MusicXmlLayout* layout = nullptr);

}  // namespace client::chrome

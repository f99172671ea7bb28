#pragma once
// The score export dialog (MusicXML, packed MusicXML or MIDI): what it edits and shows, the chip
// tables and texts, and its window. The export session computes the view; the files are named and
// written by the export's document action.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/src/theme/shapes.hpp"
#include "client/src/theme/tokens.hpp"

namespace client::ui::musicxml_export_dialog {

enum class ExportFormat : uint8_t { Mxl, MusicXml, Midi };

struct DialogRequest {
  ExportFormat format = ExportFormat::Mxl;
  bool split_movements = false;
  uint8_t source = 0;  // 0 with manual edits, 1 the reader's reading only
  std::string pages;
  uint8_t precision_percent = 95;
  uint8_t mode = 0;  // 0 strict, 1 flag and annotate, 2 lucky
  std::optional<uint32_t> movement_index;
  std::optional<std::string> movement_name;
  uint16_t tempo_bpm = 80;
};

struct LeftOutBar {
  uint32_t bar = 0;
  uint32_t page = 0;
  std::string reason;
  std::string heading;  // the row's "Bar 12, page 2"
};

struct DialogView {
  bool scanned = false;
  bool can_export = false;
  bool offers_split = false;
  bool precision_applies = true;
  std::vector<std::string> movement_names;
  std::string button_label = "Export";
  std::string summary;
  std::optional<std::string> page_error;
  std::optional<std::string> warning;
  std::vector<LeftOutBar> left_out, flagged;
  uint32_t bars_written = 0, bars_total = 0;
};

struct MusicXmlExportDialogState {
  DialogRequest request;
  DialogView view;
};

// The chip tables: (value, label), in display order.
template <class T>
struct ChipOption {
  T value;
  std::string_view label;
};
inline constexpr ChipOption<ExportFormat> kFormatChips[] = {{ExportFormat::Mxl, "Compressed MusicXML (.mxl)"},
                                                            {ExportFormat::MusicXml, "MusicXML (.musicxml)"},
                                                            {ExportFormat::Midi, "Standard MIDI (.mid)"}};
// The source: 0 the reading with manual edits, 1 the reader's reading only.
inline constexpr ChipOption<uint8_t> kSourceChips[] = {{0, "With Manual Edits"}, {1, "Raw Engine"}};
// If a bar falls short: 0 strict, 1 flag and annotate, 2 lucky.
inline constexpr ChipOption<uint8_t> kModeChips[] = {{0, "Strict Reject"}, {1, "Flag and Annotate"}, {2, "I Feel Lucky"}};
std::string_view source_explanation(uint8_t source);
std::string_view mode_explanation(uint8_t mode);
std::string split_label(std::size_t movements);
// A chip click: stores the value and reports a change only when it differs.
template <class T>
bool choose(T& current, T value) {
  if (current == value) return false;
  current = value;
  return true;
}

// ---- in the toolkit: the shield and the window, drawn once a frame; the choice, if any

struct Cancel {};
struct Export {};
struct FixBar {
  LeftOutBar row;
};
using MusicXmlExportChoice = std::variant<Cancel, Export, FixBar>;
// The heading of a list of bars in the MusicXML dialog: its fill, under the pointer too, and its
// text, which reads on both.
struct ListHeadingColours {
  theme::Color32 fill, hovered, text;
};
ListHeadingColours list_heading_colours(const theme::Tokens& tokens);

// Where the dialog drew its buttons, its slider and its chips this frame (for pointer scripts;
// the chips of the format, source and short-bar rows in display order).
struct MusicXmlLayout {
  theme::Rect cancel, export_button, precision;
  std::vector<theme::Rect> chips;
};
// `refresh` recomputes the view from the request (the caller asks its export session).
std::optional<MusicXmlExportChoice> render(
    MusicXmlExportDialogState& state, const std::function<DialogView(const DialogRequest&)>& refresh,
    MusicXmlLayout* layout = nullptr);

}  // namespace client::ui::musicxml_export_dialog

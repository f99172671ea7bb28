#pragma once
// The score export dialog's model and what the modal router does with its choice: the chip
// tables and texts, the requests of one export, the file names, and the writing of the files into
// the folder the user chose.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/src/result.hpp"

namespace client::chrome {

enum class ExportFormat : uint8_t { Mxl, MusicXml, Midi };

struct ExportRequest {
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
};

struct ExportView {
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

// What the dialog needs of an export session; the score export issue provides the real one.
class ExportSession {
 public:
  virtual ~ExportSession() = default;
  virtual ExportView view(const ExportRequest& request) = 0;
  virtual base::Result<std::vector<uint8_t>> export_bytes(const ExportRequest& request, std::string_view title) = 0;
};

struct ExportDialogState {
  ExportRequest request;
  ExportView view;
};

// The chip tables, in display order.
struct FormatChip {
  ExportFormat value;
  std::string_view label;
};
inline constexpr FormatChip kFormatChips[] = {{ExportFormat::Mxl, "Compressed MusicXML (.mxl)"},
                                              {ExportFormat::MusicXml, "MusicXML (.musicxml)"},
                                              {ExportFormat::Midi, "Standard MIDI (.mid)"}};
inline constexpr std::string_view kSourceChips[] = {"With Manual Edits", "Raw Engine"};
inline constexpr std::string_view kModeChips[] = {"Strict Reject", "Flag and Annotate", "I Feel Lucky"};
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

std::string_view extension(ExportFormat f);
std::string_view filter_name(ExportFormat f);

// A file name made of text that may come from the PDF (a room peer can supply it): one path
// component, without separators, control characters, "." or "..", at most 120 bytes of UTF-8.
std::string safe_file_component(std::string_view name);
// The title, the movement's number and name when movements go to separate files (not for MIDI),
// and the format's extension; always one safe path component.
std::string file_name(const ExportRequest& request, std::string_view title);

// The requests of one export: one per movement when splitting applies, else the one edited.
std::vector<ExportRequest> export_requests(const ExportDialogState& state);

// The native save dialog: the chosen path, or none when cancelled.
using SaveDialog = std::function<std::optional<std::filesystem::path>(
    std::string_view preset_name, std::string_view filter_name, std::string_view extension)>;
// Asked once, with the further files that already exist, before any of them is replaced.
using ConfirmReplace = std::function<bool(const std::vector<std::filesystem::path>& existing)>;

struct ExportReopen {};  // the save dialog was cancelled: the export dialog goes back unchanged
struct ExportDone {
  std::string status;
  bool format_changed = false;
  std::vector<std::filesystem::path> written;
};
using ExportOutcome = std::variant<ExportReopen, ExportDone>;

// Carries out the Export choice. `last_format` is the format last exported (from the settings).
ExportOutcome carry_out_export(const ExportDialogState& state, ExportSession& session, std::string_view title,
                               ExportFormat last_format, const SaveDialog& save, const ConfirmReplace& confirm);

}  // namespace client::chrome

#pragma once
// The vocabulary every export of a read score shares: which file, which reading, what happens
// to bars that fall short of the precision, and the record that carries it into the writers.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/src/fields.hpp"
#include "score_reader/src/musicxml/export_format.hpp"

namespace score_reader::musicxml {

// File extension (no leading dot) and media type of each format, indexed by its value.
inline constexpr std::array<std::string_view, 3> kFormatExtension{"musicxml", "mid", "mxl"};
inline constexpr std::array<std::string_view, 3> kFormatMediaType{"application/vnd.recordare.musicxml+xml",
                                                                  "audio/midi", "application/vnd.recordare.musicxml"};

inline std::string_view extension_of(ExportFormat f) { return kFormatExtension[static_cast<std::size_t>(f)]; }
inline std::string_view media_type_of(ExportFormat f) { return kFormatMediaType[static_cast<std::size_t>(f)]; }

// Which reading is written: the one with the user's bar fixes, or only what the reader read.
enum class ExportSourceLayer : uint8_t { WithManualEdits, RawEngine };
TESSALINE_ENUM(ExportSourceLayer, WithManualEdits, RawEngine)

// What happens to bars that fall short of the precision.
enum class ExportMode : uint8_t { StrictReject, FlagAndAnnotate, FeelLucky };
TESSALINE_ENUM(ExportMode, StrictReject, FlagAndAnnotate, FeelLucky)

// "Strict Reject", "Flag and Annotate", "I Feel Lucky".
std::string_view display_name(ExportMode m);

// The share of certainty a bar needs to qualify; the percent always lies within 80..100.
struct PrecisionSetting {
  float fraction = 0.95f;
  uint8_t percent = 95;
  // The only way a precision is made from user input: clamps to 80..100.
  static PrecisionSetting from_percent(uint8_t percent);
  friend bool operator==(const PrecisionSetting&, const PrecisionSetting&) = default;
};

// One export's options; lives for one export and has no stored form.
struct MusicXmlExportOptions {
  std::optional<std::size_t> movement;
  std::optional<std::string> title;
  std::optional<std::string> composer;
  PrecisionSetting precision;
  uint16_t tempo_bpm = 80;
  ExportSourceLayer source_layer = ExportSourceLayer::WithManualEdits;
  bool assembly_switch = true;
  bool unroll_repeats = true;
  ExportFormat format = ExportFormat::MusicXml;
  ExportMode mode = ExportMode::StrictReject;
};

}  // namespace score_reader::musicxml

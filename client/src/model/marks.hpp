#pragma once
// The drawn and placed marks of the drawing and guitar tools: strokes, texts, barres, slurs,
// voice highlights and guitar chord diagrams, and the editing state of one chord diagram.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/src/fields.hpp"

namespace client::model {

using Point = std::array<float, 2>;  // page-normalised, unrotated frame
using Color = std::array<std::uint8_t, 4>;

struct StrokeData {
  std::string id;
  std::string author;
  std::uint16_t page_index = 0;
  std::vector<Point> points;
  Color color = {0, 0, 0, 255};
  float thickness = 2.0f;  // 6 or more: drawn as highlighter ink
  TESSALINE_RECORD(StrokeData, id, author, page_index, points, color, thickness)
  bool operator==(const StrokeData&) const = default;
  // A JSON array form too long fails naming the record's array form, as one too short does.
  static constexpr bool tessaline_json_exact_array = true;
};

struct TextData {
  std::string id;
  std::string author;
  std::uint16_t page_index = 0;
  Point pos = {0, 0};  // top-left corner
  std::string text;
  Color color = {0, 0, 0, 255};
  float size = 12.0f;
  TESSALINE_RECORD(TextData, id, author, page_index, pos, text, color, size)
  bool operator==(const TextData&) const = default;
  static constexpr bool tessaline_json_exact_array = true;
};

struct BarreData {
  std::string id;
  std::string author;
  std::uint16_t page_index = 0;
  Point start = {0, 0};
  Point end = {0, 0};
  std::string label;
  Color color = {0, 0, 0, 255};
  float thickness = 2.0f;
  TESSALINE_RECORD(BarreData, id, author, page_index, start, end, label, color, thickness)
  bool operator==(const BarreData&) const = default;
  static constexpr bool tessaline_json_exact_array = true;
};

struct LigadoData {
  std::string id;
  std::string author;
  std::uint16_t page_index = 0;
  Point start = {0, 0};
  Point end = {0, 0};
  float bow = 0;             // signed bend as a fraction of the page height; positive bends down
  std::string articulation;  // empty, "H", "P" or "S"
  Color color = {0, 0, 0, 255};
  float thickness = 2.0f;
  float text_size = 12.0f;
  TESSALINE_RECORD(LigadoData, id, author, page_index, start, end, bow, articulation, color, thickness, text_size)
  bool operator==(const LigadoData&) const = default;
  static constexpr bool tessaline_json_exact_array = true;
};

struct VoiceHighlightData {
  std::string id;
  std::string author;
  std::uint16_t page_index = 0;
  std::vector<Point> points;
  std::uint8_t voice = 1;  // 1 melody, 2 bass, 3 inner voice; any other value is read as 1
  float size = 10.0f;
  Color color = {0, 0, 0, 255};  // note: after `size`
  TESSALINE_RECORD(VoiceHighlightData, id, author, page_index, points, voice, size, color)
  bool operator==(const VoiceHighlightData&) const = default;
  static constexpr bool tessaline_json_exact_array = true;
};

using Triple = std::array<std::uint8_t, 3>;

struct FretboardDiagramData {
  std::string id;
  std::string author;
  std::uint16_t page_index = 0;
  Point pos = {0, 0};  // top-left corner of the diagram's box
  std::uint8_t starting_fret = 1;
  std::uint8_t num_frets = 4;
  std::vector<Triple> dots;                    // (string 1..6, fret row, finger 0..5)
  std::array<std::uint8_t, 6> open_mute = {};  // per string: 0 nothing, 1 open, 2 muted
  std::optional<Triple> barre;                 // (fret row, lowest string, highest string)
  std::vector<std::string> tuning;             // string 1 first
  float size = 60.0f;
  Color color = {0, 0, 0, 255};
  TESSALINE_RECORD(FretboardDiagramData, id, author, page_index, pos, starting_fret, num_frets, dots, open_mute, barre,
                   tuning, size, color)
  bool operator==(const FretboardDiagramData&) const = default;
  static constexpr bool tessaline_json_exact_array = true;
};

// The open/muted row above the nut, as the editor's input names it.
inline constexpr std::uint8_t kOpenMuteRow = 255;

// One chord diagram while the user edits it (never stored).
struct FretboardEditor {
  FretboardDiagramData diagram;           // in the view frame
  std::optional<std::string> editing_id;  // the stored diagram being re-edited
  std::uint16_t page = 0;
  std::optional<std::pair<std::uint8_t, std::uint8_t>> drag_start;  // (fret row, string)
  bool shown = false;

  // Sets the barre across the dragged strings of a row, or takes the same barre away again.
  // False when nothing changed.
  bool drag_barre(std::uint8_t row, std::uint8_t string_a, std::uint8_t string_b);
};

}  // namespace client::model

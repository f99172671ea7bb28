#pragma once
// What the JSON reader's and writer's tests share: records in the forms the annotation, sidecar,
// library and verdict records rely on, a sample text and the error of a reading.
#include "base/src/json_codec.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace json_test {

// The text mark record TextData: seven fields, all required.
struct TextData {
  std::string id;
  std::string author;
  uint16_t page_index;
  std::array<float, 2> pos;
  std::string text;
  std::array<uint8_t, 4> color;
  float size;
  TESSALINE_RECORD(TextData, id, author, page_index, pos, text, color, size)
  bool operator==(const TextData&) const = default;
};

// The comment record CommentData: `timestamp` optional with a default (absent).
struct CommentData {
  std::string id;
  std::string author;
  uint16_t page_index;
  std::array<float, 2> pos;
  std::string text;
  std::array<uint8_t, 4> color;
  std::optional<int64_t> timestamp;
  TESSALINE_RECORD(CommentData, id, author, page_index, pos, text, color, timestamp)
  TESSALINE_FIELD_OPTIONS(base::defaulted("timestamp"))
  bool operator==(const CommentData&) const = default;
};

enum class ZorvFinger { One, Two, Three, Four, Thumb };
TESSALINE_ENUM(ZorvFinger, One, Two, Three, Four, Thumb)

// The stamp records: `color` and `size` take defaults when missing.
struct ZorvStampData {
  std::string id;
  std::string author;
  uint16_t page_index;
  std::array<float, 2> pos;
  ZorvFinger finger;
  std::array<uint8_t, 4> color{0, 0, 0, 255};
  float size = 20.0f;
  TESSALINE_RECORD(ZorvStampData, id, author, page_index, pos, finger, color, size)
  TESSALINE_FIELD_OPTIONS(base::defaulted("color"), base::defaulted("size"))
};

// FretboardDiagramData in small: `barre` optional without a default.
struct Barre {
  uint8_t fret;
  uint8_t from;
  uint8_t to;
  TESSALINE_RECORD(Barre, fret, from, to)
};
struct Diagram {
  uint8_t num_frets;
  std::optional<std::tuple<uint8_t, uint8_t, uint8_t>> barre;
  TESSALINE_RECORD(Diagram, num_frets, barre)
};

// SidecarState in small: two leading optionals with defaults, required maps, then
// defaulted fields.
struct MiniSidecar {
  std::optional<std::string> pdf_path;
  std::optional<std::vector<uint8_t>> embedded_pdf;
  std::map<std::string, TextData> texts;
  std::map<std::string, CommentData> comments;
  std::map<std::string, ZorvStampData> lh_stamps;
  std::set<std::string> private_comments;
  std::string score_map;
  TESSALINE_RECORD(MiniSidecar, pdf_path, embedded_pdf, texts, comments, lh_stamps, private_comments, score_map)
  TESSALINE_FIELD_OPTIONS(base::defaulted("pdf_path"), base::defaulted("embedded_pdf"), base::defaulted("lh_stamps"),
                          base::defaulted("private_comments"), base::defaulted("score_map"))
};

struct Point {
  float x;
  float y;
  TESSALINE_RECORD(Point, x, y)
  bool operator==(const Point&) const = default;
};
struct Cleared {
  TESSALINE_RECORD(Cleared)
  bool operator==(const Cleared&) const = default;
};
struct Label {
  std::string value;
  TESSALINE_NEWTYPE(Label, value)
  bool operator==(const Label&) const = default;
  auto operator<=>(const Label&) const = default;
};
using Mark = std::variant<Cleared, Point, Label>;

struct Renamed {
  std::string kind;
  uint32_t default_;
  std::optional<uint8_t> extra;
  TESSALINE_RECORD(Renamed, kind, default_, extra)
  TESSALINE_FIELD_OPTIONS(base::renamed("kind", "type"), base::omitted_when_absent("extra"))
};

struct AllDefault {
  uint32_t a = 7;
  std::string b = "bee";
  TESSALINE_RECORD(AllDefault, a, b)
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted())
};

struct FromDefaultFn {
  uint32_t a;
  TESSALINE_RECORD(FromDefaultFn, a)
  TESSALINE_FIELD_OPTIONS(base::defaulted("a"))
  static FromDefaultFn tessaline_default() { return {42}; }
};

struct Numbers {
  uint8_t u8;
  int8_t i8;
  uint16_t u16;
  int16_t i16;
  uint32_t u32;
  int32_t i32;
  uint64_t u64;
  int64_t i64;
  float f32;
  double f64;
  bool b;
  TESSALINE_RECORD(Numbers, u8, i8, u16, i16, u32, i32, u64, i64, f32, f64, b)
};

struct Holder {
  std::vector<Mark> marks;
  std::map<uint32_t, std::string> by_number;
  std::map<Label, uint8_t> by_label;
  std::map<ZorvFinger, bool> by_finger;
  std::unordered_map<std::string, int32_t> hashed;
  std::unordered_set<std::string> tags;
  std::pair<uint8_t, std::string> pair;
  std::monostate nothing;
  Cleared cleared;
  TESSALINE_RECORD(Holder, marks, by_number, by_label, by_finger, hashed, tags, pair, nothing, cleared)
};

// A custom form: each key read on its own, a bad value taking its default (as the settings reader
// treats "pulse"), and a non-object taking all the defaults; written in the default form.
struct Pulse {
  uint16_t bpm = 120;
  uint8_t beats = 4;
  TESSALINE_RECORD(Pulse, bpm, beats)
  static bool tessaline_json_read(base::json::Cursor& c, Pulse& out) {
    out = Pulse{};
    if (c.kind() != base::json::Tok::begin_object) {
      c.skip_value();
      return true;
    }
    c.next();
    bool seen_bpm = false;
    while (c.kind() == base::json::Tok::key) {
      const std::string key(c.text());
      c.next();
      if (key == "bpm") {
        if (seen_bpm) return c.duplicate_field("bpm");
        seen_bpm = true;
        if (!base::json::get(c, out.bpm)) {
          out.bpm = 120;
          c.skip_value();
        }
      } else if (key == "beats") {
        if (!base::json::get(c, out.beats)) {
          out.beats = 4;
          c.skip_value();
        }
      } else {
        c.skip_value();
      }
    }
    c.next();
    return true;
  }
};

struct Metronome {
  Pulse pulse;
  bool on;
  TESSALINE_RECORD(Metronome, pulse, on)
};

// The error text of reading a T from text, or "(read)" when it reads.
template <class T>
std::string read_error(std::string_view text) {
  auto r = base::json::read<T>(text);
  if (r.has_value()) return "(read)";
  return r.error();
}

inline const char* const kTextObject = R"({"id":"t1","author":"ann","page_index":3,"pos":[0.5,0.25],"text":"hi",)"
                          R"("color":[255,0,0,255],"size":20.0})";

}  // namespace json_test

#pragma once
// The records both fuzz targets read: every kind of value the record readers know, nested.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "base/src/fields.hpp"

namespace record_fuzz {

enum class Kind { Pen, Text, Stamp };
TESSALINE_ENUM(Kind, Pen, Text, Stamp)

struct Cleared {
  TESSALINE_RECORD(Cleared)
};
struct Label {
  std::string text;
  TESSALINE_NEWTYPE(Label, text)
  auto operator<=>(const Label&) const = default;
};
struct Point {
  float x = 0;
  double y = 0;
  TESSALINE_RECORD(Point, x, y)
};
using Mark = std::variant<Cleared, Label, Point>;

// A record the binary reader takes must not contain itself, so the nesting stops one level down.
struct Child {
  std::string id;
  Kind kind = Kind::Pen;
  std::vector<Mark> marks;
  std::unordered_map<uint32_t, std::string> numbered;
  std::optional<uint16_t> page;
  TESSALINE_RECORD(Child, id, kind, marks, numbered, page)
};

struct Item {
  std::string id;
  Kind kind = Kind::Pen;
  uint8_t small = 0;
  int64_t big = 0;
  std::optional<uint16_t> page;
  std::array<uint8_t, 4> color{0, 0, 0, 255};
  std::vector<Mark> marks;
  std::map<std::string, std::vector<Point>> by_name;
  std::map<Label, bool> flags;
  std::unordered_map<uint32_t, std::string> numbered;
  std::set<char32_t> letters;
  std::pair<bool, std::string> pair;
  std::vector<Child> children;
  TESSALINE_RECORD(Item, id, kind, small, big, page, color, marks, by_name, flags, numbered, letters, pair, children)
  TESSALINE_FIELD_OPTIONS(base::defaulted("color"), base::omitted_when_absent("page"), base::renamed("kind", "type"))
};

}  // namespace record_fuzz

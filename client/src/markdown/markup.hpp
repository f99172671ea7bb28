#pragma once
// The light markup of comments: **bold**, "- " and "* " bullet lines, "1. " and "1) " numbered
// lines (ASCII, Persian or Arabic-Indic digits), and [text](url) links whose URL is http, https
// or mailto. Stored as plain text; parsed anew whenever it is drawn.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

namespace client::markdown {

struct Plain {
  std::string text;
  bool operator==(const Plain&) const = default;
};
struct Bold {
  std::string text;
  bool operator==(const Bold&) const = default;
};
struct Link {
  std::string text, url;
  bool operator==(const Link&) const = default;
};
using Span = std::variant<Plain, Bold, Link>;

struct Paragraph {
  std::vector<Span> spans;
  bool operator==(const Paragraph&) const = default;
};
struct Bullet {
  std::vector<Span> spans;
  bool operator==(const Bullet&) const = default;
};
struct Numbered {
  std::vector<Span> spans;
  uint32_t number;
  bool operator==(const Numbered&) const = default;
};
struct Blank {
  bool operator==(const Blank&) const = default;
};
using Block = std::variant<Paragraph, Bullet, Numbered, Blank>;

struct NoMarker {
  bool operator==(const NoMarker&) const = default;
};
struct BulletMarker {
  bool operator==(const BulletMarker&) const = default;
};
struct NumberMarker {
  uint32_t value;
  bool operator==(const NumberMarker&) const = default;
};
using LineMarker = std::variant<NoMarker, BulletMarker, NumberMarker>;

enum class MarkupAction : uint8_t { Bold = 0, BulletList = 1, NumberedList = 2, Link = 3 };

struct SplitLine {
  std::string indent;
  LineMarker marker;
  std::string rest;
};

std::vector<Block> parse(std::string_view text);
SplitLine split_marker(std::string_view line);
std::vector<Span> parse_spans(std::string_view line);
void push_bold_spans(std::vector<Span>& spans, std::string_view text);
bool is_safe_url(std::string_view url);
// True when the line is shown right to left: any right-to-left character in its visible text.
bool block_direction(const Block& block);
std::optional<std::string> marker_text(const Block& block, bool rtl);

struct MarkupResult {
  std::string text;
  std::size_t start, end;  // the new selection; end is the moving end
  bool operator==(const MarkupResult&) const = default;
};
// Applies a toolbar action to the text and its selection (character indices, either order).
MarkupResult apply_markup(std::string_view text, std::size_t a, std::size_t b, MarkupAction action);

}  // namespace client::markdown

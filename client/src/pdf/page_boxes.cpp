#include "client/src/pdf/page_boxes.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

namespace client::pdf {
namespace {

// The class of every byte, looked up once a byte: white space, a delimiter, or a regular byte
// (part of a name, a number or a keyword).
enum : uint8_t { kRegular = 0, kWhite = 1, kDelim = 2 };
constexpr std::array<uint8_t, 256> kByteClass = [] {
  std::array<uint8_t, 256> t{};
  for (uint8_t c : {'\0', '\t', '\n', '\f', '\r', ' '}) t[c] = kWhite;
  for (uint8_t c : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'}) t[c] = kDelim;
  return t;
}();
bool is_white(uint8_t c) { return kByteClass[c] == kWhite; }
bool is_regular(uint8_t c) { return kByteClass[c] == kRegular; }

enum class Tok { End, Bad, Name, Number, DictOpen, DictClose, ArrayOpen, ArrayClose, String, Keyword };

struct Token {
  Tok kind = Tok::End;
  std::string_view text;  // a name without its slash, a number's or a keyword's characters
};

// Tokens of PDF object syntax over a byte span; never reads past it.
class Lexer {
 public:
  explicit Lexer(std::span<const uint8_t> b) : b_(b) {}

  Token next() {
    skip_space();
    if (pos_ >= b_.size()) return {Tok::End, {}};
    const uint8_t c = b_[pos_];
    switch (c) {
      case '/': {
        const std::size_t start = ++pos_;
        while (pos_ < b_.size() && is_regular(b_[pos_])) ++pos_;
        return {Tok::Name, view(start, pos_)};
      }
      case '[': ++pos_; return {Tok::ArrayOpen, {}};
      case ']': ++pos_; return {Tok::ArrayClose, {}};
      case '<':
        if (pos_ + 1 < b_.size() && b_[pos_ + 1] == '<') {
          pos_ += 2;
          return {Tok::DictOpen, {}};
        }
        while (pos_ < b_.size() && b_[pos_] != '>') ++pos_;  // a hex string
        if (pos_ >= b_.size()) return {Tok::Bad, {}};
        ++pos_;
        return {Tok::String, {}};
      case '>':
        if (pos_ + 1 < b_.size() && b_[pos_ + 1] == '>') {
          pos_ += 2;
          return {Tok::DictClose, {}};
        }
        return {Tok::Bad, {}};
      case '(': return literal_string();
      case ')': return {Tok::Bad, {}};
      case '{':
      case '}': ++pos_; return {Tok::Keyword, view(pos_ - 1, pos_)};
      default: break;
    }
    const std::size_t start = pos_;
    while (pos_ < b_.size() && is_regular(b_[pos_])) ++pos_;
    const bool numeric = c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9');
    return {numeric ? Tok::Number : Tok::Keyword, view(start, pos_)};
  }

  std::size_t position() const { return pos_; }
  void rewind(std::size_t p) { pos_ = p; }

 private:
  void skip_space() {
    while (pos_ < b_.size()) {
      const uint8_t c = b_[pos_];
      if (is_white(c)) {
        ++pos_;
      } else if (c == '%') {
        while (pos_ < b_.size() && b_[pos_] != '\n' && b_[pos_] != '\r') ++pos_;
      } else {
        return;
      }
    }
  }

  Token literal_string() {
    int depth = 0;
    while (pos_ < b_.size()) {
      const uint8_t c = b_[pos_++];
      if (c == '\\') {
        ++pos_;  // the escaped character, whatever it is
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        return {Tok::String, {}};
      }
    }
    return {Tok::Bad, {}};
  }

  std::string_view view(std::size_t a, std::size_t e) const {
    return {reinterpret_cast<const char*>(b_.data()) + a, e - a};
  }

  std::span<const uint8_t> b_;
  std::size_t pos_ = 0;
};

// A number as the engine reads it, when it is plainly one: an optional minus, digits, and at
// most one point among them, short enough that every reader agrees on its value. Anything else
// (a plus sign, a run of minus signs, digits too many to be exact) is not taken.
std::optional<double> plain_number(std::string_view t, bool* integer = nullptr) {
  if (t.size() > 16) return std::nullopt;
  const std::size_t i = t.starts_with('-') ? 1 : 0;
  std::size_t point = std::string_view::npos;
  std::size_t digits = 0;
  uint64_t whole = 0;  // the digits as one integer: sixteen of them at most, so it cannot overflow
  for (std::size_t k = i; k < t.size(); ++k) {
    const char c = t[k];
    if (c == '.' && point == std::string_view::npos) {
      point = k;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;  // a second point included
    ++digits;
    whole = whole * 10 + uint64_t(c - '0');
  }
  if (digits == 0) return std::nullopt;
  if (integer) *integer = point == std::string_view::npos;
  if (point == std::string_view::npos) {
    if (digits > 9) return std::nullopt;
    return i ? -double(whole) : double(whole);
  }
  if (point >= 9) return std::nullopt;
  // The value read as a float, correctly rounded, as the engine reads reals.
  float f = 0;
  const char* from = t.data() + i;
  std::string buf;
  if (*from == '.') {  // from_chars wants a digit before the point
    buf = "0";
    buf.append(from, t.data() + t.size());
    from = buf.data();
    if (std::from_chars(from, from + buf.size(), f).ec != std::errc{}) return std::nullopt;
  } else if (std::from_chars(from, t.data() + t.size(), f).ec != std::errc{}) {
    return std::nullopt;
  }
  return i ? -double(f) : double(f);
}

struct Ref {
  uint32_t number = 0;
  uint32_t generation = 0;
  friend bool operator==(const Ref&, const Ref&) = default;
};

// One entry that matters for the size: absent, a plain value, or present in a form not read here.
template <class T>
struct Entry {
  enum class State { Absent, Plain, Other } state = State::Absent;
  T value{};
};

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

enum class Kind { Unknown, Page, Pages };

struct Node {
  Kind kind = Kind::Unknown;
  bool kids_plain = false;
  std::vector<Ref> kids;
  Entry<int64_t> count;
  Entry<Ref> parent;
  Entry<Box> media, crop;
  Entry<int64_t> rotate;
  Entry<float> user_unit;
};

// The keys a page's shown size depends on, in the order NodeReader::read handles them.
constexpr std::array<std::string_view, 8> kKeys = {"Type",    "Kids",    "Count",  "Parent",
                                                   "MediaBox", "CropBox", "Rotate", "UserUnit"};

// Reads a tree node or a page's dictionary; nothing when its text is not plain to read (the
// tree is then left to the engine).
class NodeReader {
 public:
  explicit NodeReader(std::span<const uint8_t> b) : lex_(b) {}

  std::optional<Node> read(Ref self, bool header) {
    if (header) {
      Token n = lex_.next(), g = lex_.next(), obj = lex_.next();
      if (n.kind != Tok::Number || g.kind != Tok::Number || obj.kind != Tok::Keyword || obj.text != "obj")
        return std::nullopt;
      bool in = false, ig = false;
      auto nv = plain_number(n.text, &in), gv = plain_number(g.text, &ig);
      if (!nv || !gv || !in || !ig || *nv != self.number || *gv != self.generation) return std::nullopt;
    }
    if (lex_.next().kind != Tok::DictOpen) return std::nullopt;
    Node node;
    unsigned seen = 0;  // a bit for each key read here, by its place in kKeys
    for (;;) {
      Token key = lex_.next();
      if (key.kind == Tok::DictClose) return node;
      // An escaped character in a key (#xx) could spell one of the keys read here.
      if (key.kind != Tok::Name || key.text.find('#') != std::string_view::npos) return std::nullopt;
      const std::size_t which = std::find(kKeys.begin(), kKeys.end(), key.text) - kKeys.begin();
      if (which == kKeys.size()) {
        if (!skip_value(0)) return std::nullopt;
        continue;
      }
      if (seen & (1u << which)) return std::nullopt;  // a key given twice
      seen |= 1u << which;
      bool ok = true;
      switch (which) {
        case 0: ok = read_type(node); break;
        case 1: ok = read_kids(node); break;
        case 2: ok = read_int(node.count); break;
        case 3: ok = read_ref_entry(node.parent); break;
        case 4: ok = read_box(node.media); break;
        case 5: ok = read_box(node.crop); break;
        case 6: ok = read_int(node.rotate); break;
        default: ok = read_real(node.user_unit); break;
      }
      if (!ok) return std::nullopt;
    }
  }

 private:
  // An indirect reference when the next three tokens are one; otherwise nothing read.
  std::optional<Ref> try_ref(const Token& first) {
    const std::size_t at = lex_.position();
    bool ia = false, ib = false;
    auto a = plain_number(first.text, &ia);
    Token g = lex_.next(), r = lex_.next();
    if (a && ia && *a >= 0 && g.kind == Tok::Number && r.kind == Tok::Keyword && r.text == "R") {
      auto b = plain_number(g.text, &ib);
      if (b && ib && *b >= 0) return Ref{uint32_t(*a), uint32_t(*b)};
    }
    lex_.rewind(at);
    return std::nullopt;
  }

  bool skip_value(int depth) {
    if (depth > 32) return false;
    Token t = lex_.next();
    switch (t.kind) {
      case Tok::Name:
      case Tok::String:
      case Tok::Keyword: return true;
      case Tok::Number: try_ref(t); return true;
      case Tok::ArrayOpen:
        for (;;) {
          const std::size_t at = lex_.position();
          Token u = lex_.next();
          if (u.kind == Tok::ArrayClose) return true;
          if (u.kind == Tok::End || u.kind == Tok::Bad) return false;
          lex_.rewind(at);
          if (!skip_value(depth + 1)) return false;
        }
      case Tok::DictOpen:
        for (;;) {
          Token u = lex_.next();
          if (u.kind == Tok::DictClose) return true;
          if (u.kind != Tok::Name || !skip_value(depth + 1)) return false;
        }
      default: return false;
    }
  }

  // A value that is not of the plain form is skipped and marked as such.
  template <class T>
  bool other(Entry<T>& e, std::size_t at) {
    lex_.rewind(at);
    e.state = Entry<T>::State::Other;
    return skip_value(0);
  }

  bool read_type(Node& node) {
    const std::size_t at = lex_.position();
    Token t = lex_.next();
    if (t.kind != Tok::Name) {
      lex_.rewind(at);
      return skip_value(0);
    }
    node.kind = t.text == "Page" ? Kind::Page : t.text == "Pages" ? Kind::Pages : Kind::Unknown;
    return true;
  }

  bool read_kids(Node& node) {
    const std::size_t at = lex_.position();
    if (lex_.next().kind != Tok::ArrayOpen) {
      lex_.rewind(at);
      return skip_value(0);
    }
    for (;;) {
      Token t = lex_.next();
      if (t.kind == Tok::ArrayClose) {
        node.kids_plain = true;
        return true;
      }
      std::optional<Ref> r = t.kind == Tok::Number ? try_ref(t) : std::nullopt;
      if (!r) return false;  // a kid that is no reference: the engine decides what it makes of it
      node.kids.push_back(*r);
    }
  }

  bool read_int(Entry<int64_t>& e) {
    const std::size_t at = lex_.position();
    Token t = lex_.next();
    bool integer = false;
    auto v = t.kind == Tok::Number ? plain_number(t.text, &integer) : std::nullopt;
    if (!v || !integer) return other(e, at);
    if (try_ref(t)) return other(e, at);
    e.state = Entry<int64_t>::State::Plain;
    e.value = static_cast<int64_t>(*v);
    return true;
  }

  bool read_real(Entry<float>& e) {
    const std::size_t at = lex_.position();
    Token t = lex_.next();
    auto v = t.kind == Tok::Number ? plain_number(t.text) : std::nullopt;
    if (!v) return other(e, at);
    if (try_ref(t)) return other(e, at);
    e.state = Entry<float>::State::Plain;
    e.value = static_cast<float>(*v);
    return true;
  }

  bool read_ref_entry(Entry<Ref>& e) {
    const std::size_t at = lex_.position();
    Token t = lex_.next();
    auto r = t.kind == Tok::Number ? try_ref(t) : std::nullopt;
    if (!r) return other(e, at);
    e.state = Entry<Ref>::State::Plain;
    e.value = *r;
    return true;
  }

  bool read_box(Entry<Box>& e) {
    const std::size_t at = lex_.position();
    if (lex_.next().kind != Tok::ArrayOpen) return other(e, at);
    float v[4];
    for (float& x : v) {
      Token t = lex_.next();
      auto n = t.kind == Tok::Number ? plain_number(t.text) : std::nullopt;
      if (!n) return other(e, at);
      x = static_cast<float>(*n);
    }
    if (lex_.next().kind != Tok::ArrayClose) return other(e, at);
    e.state = Entry<Box>::State::Plain;
    e.value = {std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
    return true;
  }

  Lexer lex_;
};

// What a page takes from the nodes above it.
struct Inherited {
  Entry<Box> media, crop;
  Entry<int64_t> rotate;
};

template <class T>
Entry<T> inherit(const Entry<T>& own, const Entry<T>& above) {
  return own.state == Entry<T>::State::Absent ? above : own;
}

bool is_empty(const Box& b) { return !(b.x0 < b.x1) || !(b.y0 < b.y1); }

// The page's shown size from plain entries, as the engine computes it; nothing where the entries
// are not plain, or where the engine would put a size of its own choosing in place of an odd box
// (no box, an empty one, one under a point, a turn that is not a multiple of a quarter).
std::optional<geometry::PageSize> shown_size(const Node& page, const Inherited& from) {
  using S = Entry<Box>::State;
  const Entry<Box> media = inherit(page.media, from.media);
  const Entry<Box> crop = inherit(page.crop, from.crop);
  const Entry<int64_t> rotate = inherit(page.rotate, from.rotate);
  if (media.state != S::Plain || crop.state == S::Other || rotate.state == Entry<int64_t>::State::Other ||
      page.user_unit.state == Entry<float>::State::Other)
    return std::nullopt;
  Box box = media.value;
  if (is_empty(box)) return std::nullopt;
  if (crop.state == S::Plain) {
    const Box& c = crop.value;
    if (is_empty(c)) return std::nullopt;
    box = {std::max(box.x0, c.x0), std::max(box.y0, c.y0), std::min(box.x1, c.x1), std::min(box.y1, c.y1)};
    if (is_empty(box)) return std::nullopt;
  }
  constexpr float kLimit = 1e6f;
  for (float v : {box.x0, box.y0, box.x1, box.y1})
    if (!(std::fabs(v) <= kLimit)) return std::nullopt;
  float unit = 1;
  if (page.user_unit.state == Entry<float>::State::Plain) {
    unit = page.user_unit.value;
    if (!(unit > 0) || unit > 100) return std::nullopt;
  }
  int64_t turn = rotate.state == Entry<int64_t>::State::Plain ? rotate.value : 0;
  if (turn % 90 != 0 || turn > 3600 || turn < -3600) return std::nullopt;
  turn = ((turn % 360) + 360) % 360;
  // Scaled by the unit, the box's corners land where the engine puts them; its size is their
  // difference, taken after scaling as the engine does.
  const float w = unit * box.x1 - unit * box.x0;
  const float h = unit * box.y1 - unit * box.y0;
  if (!(w >= 1) || !(h >= 1)) return std::nullopt;
  if (turn == 90 || turn == 270) return geometry::PageSize{h, w};
  return geometry::PageSize{w, h};
}

}  // namespace

std::optional<std::vector<std::optional<geometry::PageSize>>> read_page_boxes(uint32_t root, uint32_t root_generation,
                                                                            std::size_t pages, const FindObject& find) {
  std::vector<std::optional<geometry::PageSize>> sizes;
  sizes.reserve(pages);
  std::unordered_set<uint32_t> visited;
  visited.reserve(pages + pages / 8 + 8);  // every page and the nodes above them, without rehashing
  // Depth-first over the tree, kids in order. A node is left once all its kids are read, and its
  // count is then checked against the pages found under it.
  struct Frame {
    Ref self;
    Node node;
    Inherited inherited;
    std::size_t next_kid = 0;
    std::size_t first_page = 0;
  };
  std::vector<Frame> stack;
  constexpr std::size_t kMaxDepth = 64;

  auto load = [&](Ref r) -> std::optional<Node> {
    if (!visited.insert(r.number).second) return std::nullopt;  // a loop, or a node listed twice
    auto text = find(r.number, r.generation);
    if (!text) return std::nullopt;
    return NodeReader(text->bytes).read(r, text->header);
  };
  auto root_node = load({root, root_generation});
  // A root that names a parent would hand its pages more than the tree walked here.
  if (!root_node || root_node->kind != Kind::Pages || !root_node->kids_plain ||
      root_node->parent.state != Entry<Ref>::State::Absent)
    return std::nullopt;
  {
    Frame f{{root, root_generation}, std::move(*root_node), {}, 0, 0};
    f.inherited = {f.node.media, f.node.crop, f.node.rotate};
    stack.push_back(std::move(f));
  }
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next_kid == top.node.kids.size()) {
      // The count a node states, when plain, must be the pages under it: the engine finds a page
      // by number with these counts.
      if (top.node.count.state == Entry<int64_t>::State::Other) return std::nullopt;
      if (top.node.count.state == Entry<int64_t>::State::Plain &&
          top.node.count.value != static_cast<int64_t>(sizes.size() - top.first_page))
        return std::nullopt;
      stack.pop_back();
      continue;
    }
    const Ref kid_ref = top.node.kids[top.next_kid++];
    auto kid = load(kid_ref);
    if (!kid) return std::nullopt;
    // A kid must name its node as its parent: the engine inherits along /Parent, not along the
    // path walked here.
    if (kid->parent.state != Entry<Ref>::State::Plain || !(kid->parent.value == top.self)) return std::nullopt;
    if (kid->kind == Kind::Page) {
      if (sizes.size() == pages) return std::nullopt;  // more pages than the document counts
      sizes.push_back(shown_size(*kid, top.inherited));
      continue;
    }
    if (kid->kind != Kind::Pages || !kid->kids_plain || stack.size() >= kMaxDepth) return std::nullopt;
    Frame f{kid_ref, std::move(*kid), {}, 0, sizes.size()};
    f.inherited = {inherit(f.node.media, top.inherited.media), inherit(f.node.crop, top.inherited.crop),
                   inherit(f.node.rotate, top.inherited.rotate)};
    stack.push_back(std::move(f));
  }
  if (sizes.size() != pages) return std::nullopt;
  return sizes;
}

std::optional<std::vector<std::pair<uint32_t, std::size_t>>> object_stream_index(std::span<const uint8_t> decoded,
                                                                                 std::size_t count, std::size_t first) {
  if (first > decoded.size() || count > decoded.size()) return std::nullopt;
  Lexer lex(decoded.first(first));
  std::vector<std::pair<uint32_t, std::size_t>> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    Token n = lex.next(), o = lex.next();
    bool in = false, io = false;
    auto nv = n.kind == Tok::Number ? plain_number(n.text, &in) : std::nullopt;
    auto ov = o.kind == Tok::Number ? plain_number(o.text, &io) : std::nullopt;
    if (!nv || !ov || !in || !io || *nv < 0 || *ov < 0 || first + std::size_t(*ov) > decoded.size())
      return std::nullopt;
    out.emplace_back(uint32_t(*nv), first + std::size_t(*ov));
  }
  return out;
}

}  // namespace client::pdf

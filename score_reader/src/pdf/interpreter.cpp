#include "score_reader/src/pdf/interpreter.hpp"
#include "score_reader/src/pdf/producer_rules.hpp"

#include "score_reader/src/pdf/paint.hpp"
#include "score_reader/src/pdf/support.hpp"

#include <algorithm>
#include <cmath>

namespace score_reader::pdf {

namespace {

P apply(const Matrix& m, float x, float y) { return P{m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f}; }

float operand(const std::vector<Obj>& ops, std::size_t i) { return i < ops.size() ? ops[i].num() : 0.0f; }

// An operator's name as one number, its bytes from the lowest: every operator the interpreter
// knows has at most three bytes, so a switch over these numbers dispatches it. Longer names get a
// number no operator has.
constexpr uint32_t op_word(std::string_view op) {
  if (op.size() > 3) return 0xFFFFFFFFu;
  uint32_t w = 0;
  for (std::size_t i = 0; i < op.size(); ++i) w |= uint32_t(uint8_t(op[i])) << (8 * i);
  return w;
}

bool is_painting(uint32_t op) {
  switch (op) {
    case op_word("B"):
    case op_word("B*"):
    case op_word("b"):
    case op_word("b*"):
    case op_word("F"):
    case op_word("f"):
    case op_word("f*"):
    case op_word("S"):
    case op_word("s"):
    case op_word("n"): return true;
    default: return false;
  }
}

}  // namespace

std::optional<Matrix> matrix_of(const std::vector<Obj>& operands) {
  float v[6];
  std::size_t n = 0;
  for (const Obj& o : operands) {
    if (!o.is_number()) continue;
    if (n == 6) return std::nullopt;
    v[n++] = o.num();
  }
  if (n != 6) return std::nullopt;
  return Matrix{v[0], v[1], v[2], v[3], v[4], v[5]};
}

Interpreter::Interpreter(QPDF& d, primitives::PagePrimitives& p, const std::vector<ObjRef>& off,
                         const GlyphOverrides& o, P org, P sc, bool b)
    : doc(d), prims(p), off_groups(off), overrides(o), origin(org), scale(sc), blind(b) {}

void Interpreter::run(std::string_view content, const Resources& resources, const Matrix& start_ctm, int depth) {
  if (over_budget()) return;
  ContentLexer lexer(content);
  hidden = false;
  GState gs;
  gs.ctm = start_ctm;
  std::vector<GState> stack;
  std::size_t unsaved = 0;
  Path path;
  std::optional<Box> pending_clip;
  std::vector<bool> marked;
  std::size_t unmarked = 0;  // marked sequences beyond the cap, closed before the kept ones

  const int key_base = resource_identity(resources);

  auto pt = [&](const std::vector<Obj>& ops, std::size_t i) {
    return apply(gs.ctm, operand(ops, i), operand(ops, i + 1));
  };
  auto refresh_hidden = [&] { hidden = std::find(marked.begin(), marked.end(), true) != marked.end(); };

  Operation op;
  while (lexer.next(op)) {
    if (++operations > budget) return;
    const std::string& name = op.op;
    const uint32_t word = op_word(name);
    const auto& ops = op.operands;
    std::size_t n = ops.size();
    if (pending_clip && is_painting(word)) {
      if (!gs.clip) {
        gs.clip = pending_clip;
      } else {
        gs.clip = Box{std::max(gs.clip->x0, pending_clip->x0), std::max(gs.clip->y0, pending_clip->y0),
                      std::min(gs.clip->x1, pending_clip->x1), std::min(gs.clip->y1, pending_clip->y1)};
      }
      pending_clip.reset();
    }
    if (name.empty()) continue;
    switch (word) {
      case op_word("q"): {
        if (stack.size() < kMaxSavedStates)
          stack.push_back(gs);
        else
          ++unsaved;
        break;
      }
      case op_word("Q"): {
        if (unsaved > 0) {
          --unsaved;
        } else if (!stack.empty()) {
          gs = std::move(stack.back());
          stack.pop_back();
        }
        break;
      }
      case op_word("cm"): {
        if (auto m = matrix_of(ops)) gs.ctm = mul(*m, gs.ctm);
        break;
      }
      case op_word("w"): {
        gs.line_width = n >= 1 ? ops[0].num() : 1.0f;
        break;
      }
      case op_word("g"): {
        gs.fill_white = n >= 1 && ops[0].num() >= 0.99f;
        gs.fill_red = false;
        break;
      }
      case op_word("rg"): {
        bool white = n == 3;
        for (const Obj& o : ops) white = white && o.is_number() && o.num() >= 0.99f;
        gs.fill_white = white;
        gs.fill_red = n == 3 && ops[0].num() >= 0.9f && ops[1].num() <= 0.1f && ops[2].num() <= 0.1f;
        break;
      }
      case op_word("k"): {
        bool white = n == 4;
        for (const Obj& o : ops) white = white && o.num() <= 0.01f;
        gs.fill_white = white;
        gs.fill_red = false;
        break;
      }
      case op_word("m"): {
        path.move_to(pt(ops, 0));
        break;
      }
      case op_word("l"): {
        path.line_to(pt(ops, 0));
        break;
      }
      case op_word("c"):
      case op_word("v"):
      case op_word("y"): {
        path.has_curves = true;
        for (std::size_t i = 0; i < n; i += 2) path.grow(pt(ops, i));
        std::size_t pairs = n / 2;
        if (n >= 4 && path.current) {
          P p = *path.current;
          P e = pt(ops, (pairs - 1) * 2);
          if (word == op_word("v"))
            path.curve_to(p, pt(ops, 0), e);
          else if (word == op_word("c") && pairs == 3)
            path.curve_to(pt(ops, 0), pt(ops, 2), e);
          else
            path.curve_to(pt(ops, 0), e, e);
        }
        if (n >= 2) {
          path.current = pt(ops, (pairs - 1) * 2);
          path.corners.clear();
        }
        break;
      }
      case op_word("re"): {
        float x = operand(ops, 0), y = operand(ops, 1), w = operand(ops, 2), h = operand(ops, 3);
        path.move_to(apply(gs.ctm, x, y));
        path.line_to(apply(gs.ctm, x + w, y));
        path.line_to(apply(gs.ctm, x + w, y + h));
        path.line_to(apply(gs.ctm, x, y + h));
        path.close_subpath();
        break;
      }
      case op_word("h"): {
        path.close_subpath();
        break;
      }
      case op_word("W"):
      case op_word("W*"): {
        pending_clip.reset();
        if (!path.has_curves && path.subpath_count == 1 && path.rects.size() == 1) pending_clip = path.rects[0];
        break;
      }
      case op_word("f"):
      case op_word("F"):
      case op_word("f*"): {
        if (!hidden && !fill_rules_before(*this, path, gs.fill_white)) {
          path.clear();
          break;
        }
        path.close_rect_check();
        bool white_area =
            gs.fill_white && !path.has_curves && !path.quads.empty() && path.quads.size() == path.subpath_count;
        if (white_area)
          paint_out(std::move(path), gs.clip);
        else if (hidden || fill_rules_after(*this, path, gs.clip))
          paint(std::move(path), false, true, gs.clip);
        path.clear();
        break;
      }
      case op_word("S"):
      case op_word("s"): {
        if (word == op_word("s")) path.close_subpath();
        float dev = gs.line_width * std::sqrt(gs.ctm.a * gs.ctm.a + gs.ctm.b * gs.ctm.b);
        path.line_width = dev;
        path.hairline = dev <= 0.2f;
        path.thin = dev <= 0.25f;
        if (hidden || stroke_rules(*this, path, gs.clip)) paint(std::move(path), true, false, gs.clip);
        path.clear();
        break;
      }
      case op_word("B"):
      case op_word("B*"):
      case op_word("b"):
      case op_word("b*"): {
        if (name[0] == 'b') path.close_subpath();
        paint(std::move(path), true, true, gs.clip);
        path.clear();
        break;
      }
      case op_word("n"): {
        path.clear();
        break;
      }
      case op_word("BT"): {
        gs.text_matrix = gs.line_matrix = Matrix{};
        break;
      }
      case op_word("Tf"): {
        if (n >= 1 && ops[0].kind == Obj::Kind::Name)
          gs.font = ops[0].bytes;
        else
          gs.font.reset();
        gs.font_size = n >= 2 ? ops[1].num() : 0.0f;
        break;
      }
      case op_word("Tr"): {
        gs.render_mode = (n >= 1 && ops[0].kind == Obj::Kind::Int) ? ops[0].integer : 0;
        break;
      }
      case op_word("TL"): {
        gs.leading = operand(ops, 0);
        break;
      }
      case op_word("Tc"): {
        gs.char_spacing = operand(ops, 0);
        break;
      }
      case op_word("Tw"): {
        gs.word_spacing = operand(ops, 0);
        break;
      }
      case op_word("Tz"): {
        gs.h_scale = n >= 1 ? ops[0].num() / 100.0f : 1.0f;
        break;
      }
      case op_word("Tm"): {
        if (auto m = matrix_of(ops)) gs.text_matrix = gs.line_matrix = *m;
        break;
      }
      case op_word("Td"):
      case op_word("TD"): {
        float tx = operand(ops, 0), ty = operand(ops, 1);
        if (word == op_word("TD")) gs.leading = -ty;
        gs.line_matrix = mul(Matrix{1, 0, 0, 1, tx, ty}, gs.line_matrix);
        gs.text_matrix = gs.line_matrix;
        break;
      }
      case op_word("T*"):
      case op_word("'"):
      case op_word("\""): {
        gs.line_matrix = mul(Matrix{1, 0, 0, 1, 0, -gs.leading}, gs.line_matrix);
        gs.text_matrix = gs.line_matrix;
        if (word != op_word("T*") && n >= 1 && ops.back().kind == Obj::Kind::String)
          show(resources, key_base, gs, {TjItem{true, ops.back().bytes, 0}});
        break;
      }
      case op_word("Tj"): {
        if (n >= 1 && ops[0].kind == Obj::Kind::String) show(resources, key_base, gs, {TjItem{true, ops[0].bytes, 0}});
        break;
      }
      case op_word("TJ"): {
        if (n >= 1 && ops[0].kind == Obj::Kind::Array) show(resources, key_base, gs, tj_items(ops[0]));
        break;
      }
      case op_word("BI"): {
        if (n >= 1 && ops[0].kind == Obj::Kind::InlineImage && one_dot_mask(ops[0], ops[0].bytes)) dot(gs.ctm, gs.clip);
        break;
      }
      case op_word("Do"): {
        if (n >= 1 && ops[0].kind == Obj::Kind::Name) xobject(resources, "/" + ops[0].bytes, gs.ctm, depth);
        break;
      }
      case op_word("BMC"): {
        if (marked.size() < kMaxMarkedDepth)
          marked.push_back(false);
        else
          ++unmarked;
        break;
      }
      case op_word("BDC"): {
        bool hide = false;
        if (n >= 2) {
          const Obj& props = ops[1];
          Handle prop;
          if (props.kind == Obj::Kind::Name) prop = get(resources, "/Properties", "/" + props.bytes);
          if (ops[0].kind == Obj::Kind::Name && ops[0].bytes == "OC") hide = not_shown(prop);
        }
        if (marked.size() < kMaxMarkedDepth)
          marked.push_back(hide);
        else
          ++unmarked;
        refresh_hidden();
        break;
      }
      case op_word("EMC"): {
        if (unmarked > 0)
          --unmarked;
        else if (!marked.empty())
          marked.pop_back();
        refresh_hidden();
        break;
      }
      default: break;
    }
    if (over_budget()) return;
  }
}

std::shared_ptr<const fonts::FontInfo> Interpreter::read_font(Handle font_dict) {
  auto ref = font_cache ? ref_of(font_dict) : std::nullopt;
  if (!ref) return std::make_shared<const fonts::FontInfo>(fonts::font_info(font_dict));
  auto it = font_cache->find(*ref);
  if (it == font_cache->end())
    it = font_cache->emplace(*ref, std::make_shared<const fonts::FontInfo>(fonts::font_info(font_dict))).first;
  return it->second;
}

int Interpreter::resource_identity(const Resources& resources) {
  if (resources.empty()) return -1;
  for (std::size_t i = 0; i < seen_resources.size(); ++i) {
    try {
      if (seen_resources[i].isSameObjectAs(resources.front())) return int(i);
    } catch (...) {}
  }
  seen_resources.push_back(resources.front());
  return int(seen_resources.size() - 1);
}

void Interpreter::paint(Path&& path, bool stroked, bool filled, const std::optional<Box>& clip) {
  if (hidden) return;
  if (filled) ++painted_fills;
  if (stroked) ++painted_strokes;
  if (observer) observer->painted(path, stroked, filled, clip);
  paint_path(*this, std::move(path), stroked, filled, clip);
}

bool Interpreter::not_shown(Handle prop) const {
  try {
    if (!prop.isDictionary()) return false;
    auto off = [&](Handle g) {
      auto r = ref_of(g);
      return r && std::find(off_groups.begin(), off_groups.end(), *r) != off_groups.end();
    };
    Handle type = entry(prop, "/Type");
    if (type.isName() && type.getName() == "/OCMD") {
      Handle ocgs = entry(prop, "/OCGs");
      std::vector<bool> flags;
      if (ocgs.isArray()) {
        int n = ocgs.getArrayNItems();
        for (int i = 0; i < n; ++i) flags.push_back(off(ocgs.getArrayItem(i)));
      } else if (!ocgs.isNull()) {
        flags.push_back(off(ocgs));
      }
      if (flags.empty()) return false;
      Handle p = entry(prop, "/P");
      std::string policy = p.isName() ? p.getName() : "/AnyOn";
      bool any_on = std::find(flags.begin(), flags.end(), false) != flags.end();
      bool all_on = std::find(flags.begin(), flags.end(), true) == flags.end();
      bool any_off = !all_on, all_off = !any_on;
      if (policy == "/AllOn") return !all_on;
      if (policy == "/AnyOff") return !any_off;
      if (policy == "/AllOff") return !all_off;
      return !any_on;
    }
    return off(prop);
  } catch (...) {
    return false;
  }
}

namespace {
// Decoded within the limit, or the raw bytes when decoding fails.
std::optional<std::string> stream_bytes(Handle stream) {
  if (auto d = decode_stream(stream, kContentLimit)) return d;
  try {
    auto raw = stream.getRawStreamData();
    if (raw->getSize() > kContentLimit) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
  } catch (...) {
    return std::nullopt;
  }
}
}  // namespace

std::shared_ptr<const std::string> Interpreter::decoded(Handle stream) {
  QPDFObjGen id = stream.getObjGen();
  std::pair<int, int> key{id.getObj(), id.getGen()};
  if (auto it = decoded_streams.find(key); it != decoded_streams.end()) return it->second;
  std::shared_ptr<const std::string> bytes;
  bool kept = false;
  const auto ref = stream_cache ? ref_of(stream) : std::nullopt;
  if (ref) {
    if (auto it = stream_cache->streams.find(*ref); it != stream_cache->streams.end()) {
      bytes = it->second;
      kept = true;
    }
  }
  if (!kept) {
    if (auto d = stream_bytes(stream)) bytes = std::make_shared<const std::string>(std::move(*d));
    const std::size_t size = bytes ? bytes->size() : 0;
    if (ref && size <= stream_cache->bound - std::min(stream_cache->bound, stream_cache->bytes)) {
      stream_cache->streams.emplace(*ref, bytes);
      stream_cache->bytes += size;
    }
  }
  // Decoding is work of the page too, even when another page decoded the stream already: every
  // 256 bytes decoded count as one operation.
  if (bytes) operations += bytes->size() / 256;
  decoded_streams.emplace(key, bytes);
  return bytes;
}

void Interpreter::xobject(const Resources& resources, const std::string& name, const Matrix& ctm, int depth) {
  if (hidden || over_budget()) return;
  try {
    Handle x = get(resources, "/XObject", name);
    if (!x.isStream()) return;
    Handle dict = x.getDict();
    if (dict.hasKey("/OC") && not_shown(dict.getKey("/OC"))) return;
    Handle subtype = entry(dict, "/Subtype");
    if (!subtype.isName()) return;
    if (subtype.getName() == "/Image") {
      // Only a one-by-one mask can be a dot: its dictionary is checked before any decoding.
      bool dot = false;
      if (one_dot_mask(dict, std::string_view("\0", 1)) || one_dot_mask(dict, "\x80")) {
        auto data = decoded(x);
        dot = data && one_dot_mask(dict, *data);
      }
      if (dot) {
        this->dot(ctm, std::nullopt);
      } else {
        ++prims.image_count;
      }
      return;
    }
    if (subtype.getName() != "/Form" || depth > kMaxFormDepth - 1) return;
    Matrix m;
    if (auto fm = entry(dict, "/Matrix"); fm.isArray()) {
      std::vector<float> v = numbers_of(fm);
      if (v.size() == 6) m = Matrix{v[0], v[1], v[2], v[3], v[4], v[5]};
    }
    Resources inner;
    Handle own = entry(dict, "/Resources");
    if (own.isDictionary()) inner.push_back(own);
    inner.insert(inner.end(), resources.begin(), resources.end());
    auto content = decoded(x);
    if (!content) return;
    // So is reading the form's bytes again on every use, whatever operators they hold.
    operations += content->size() / 256;
    if (over_budget()) return;
    run(*content, inner, mul(m, ctm), depth + 1);
    hidden = false;
  } catch (...) {}
}

namespace {
const Obj* pick(const Obj& d, const char* short_key, const char* long_key) {
  const Obj* v = d.get(short_key);
  return v ? v : d.get(long_key);
}
}  // namespace

bool one_dot_mask(const Obj& d, std::string_view samples) {
  const Obj* im = pick(d, "IM", "ImageMask");
  if (!im || im->kind != Obj::Kind::Bool || !im->boolean) return false;
  bool inverted = false;
  if (const Obj* dec = pick(d, "D", "Decode"); dec && dec->kind == Obj::Kind::Array && !dec->items.empty())
    inverted = dec->items[0].num() > 0.5f;
  const Obj* w = pick(d, "W", "Width");
  const Obj* h = pick(d, "H", "Height");
  if (!w || w->kind != Obj::Kind::Int || w->integer != 1) return false;
  if (!h || h->kind != Obj::Kind::Int || h->integer != 1) return false;
  if (samples.empty()) return false;
  bool bit = (static_cast<unsigned char>(samples[0]) & 0x80) != 0;
  return bit == inverted;
}

bool one_dot_mask(Handle dict, std::string_view samples) {
  try {
    auto get_key = [&](const char* s, const char* l) { return dict.hasKey(s) ? dict.getKey(s) : entry(dict, l); };
    Handle im = get_key("/IM", "/ImageMask");
    if (!im.isBool() || !im.getBoolValue()) return false;
    bool inverted = false;
    Handle dec = get_key("/D", "/Decode");
    if (dec.isArray() && dec.getArrayNItems() > 0) inverted = num(dec.getArrayItem(0)) > 0.5f;
    Handle w = get_key("/W", "/Width"), h = get_key("/H", "/Height");
    if (!w.isInteger() || w.getIntValue() != 1 || !h.isInteger() || h.getIntValue() != 1) return false;
    if (samples.empty()) return false;
    bool bit = (static_cast<unsigned char>(samples[0]) & 0x80) != 0;
    return bit == inverted;
  } catch (...) {
    return false;
  }
}

}  // namespace score_reader::pdf

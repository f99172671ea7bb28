#include "score_reader/src/pdf/interpreter.hpp"

#include "score_reader/src/pdf/paint.hpp"
#include "score_reader/src/pdf/support.hpp"

#include <algorithm>
#include <cmath>

namespace score_reader::pdf {

namespace {

P apply(const Matrix& m, float x, float y) { return P{m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f}; }

float operand(const std::vector<Obj>& ops, std::size_t i) { return i < ops.size() ? ops[i].num() : 0.0f; }

bool is_painting(std::string_view op) {
  return op == "B" || op == "B*" || op == "b" || op == "b*" || op == "F" || op == "f" || op == "f*" ||
         op == "S" || op == "s" || op == "n";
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
  auto refresh_hidden = [&] {
    hidden = std::find(marked.begin(), marked.end(), true) != marked.end();
  };

  Operation op;
  while (lexer.next(op)) {
    if (++operations > kOperationBudget) return;
    const std::string& name = op.op;
    const auto& ops = op.operands;
    std::size_t n = ops.size();
    if (pending_clip && is_painting(name)) {
      if (!gs.clip) {
        gs.clip = pending_clip;
      } else {
        gs.clip = Box{std::max(gs.clip->x0, pending_clip->x0), std::max(gs.clip->y0, pending_clip->y0),
                      std::min(gs.clip->x1, pending_clip->x1), std::min(gs.clip->y1, pending_clip->y1)};
      }
      pending_clip.reset();
    }
    if (name.empty()) continue;
    if (name == "q") {
      if (stack.size() < kMaxSavedStates) stack.push_back(gs);
      else ++unsaved;
    } else if (name == "Q") {
      if (unsaved > 0) {
        --unsaved;
      } else if (!stack.empty()) {
        gs = std::move(stack.back());
        stack.pop_back();
      }
    } else if (name == "cm") {
      if (auto m = matrix_of(ops)) gs.ctm = mul(*m, gs.ctm);
    } else if (name == "w") {
      gs.line_width = n >= 1 ? ops[0].num() : 1.0f;
    } else if (name == "g") {
      gs.fill_white = n >= 1 && ops[0].num() >= 0.99f;
      gs.fill_red = false;
    } else if (name == "rg") {
      bool white = n == 3;
      for (const Obj& o : ops) white = white && o.is_number() && o.num() >= 0.99f;
      gs.fill_white = white;
      gs.fill_red = n == 3 && ops[0].num() >= 0.9f && ops[1].num() <= 0.1f && ops[2].num() <= 0.1f;
    } else if (name == "k") {
      bool white = n == 4;
      for (const Obj& o : ops) white = white && o.num() <= 0.01f;
      gs.fill_white = white;
      gs.fill_red = false;
    } else if (name == "m") {
      path.move_to(pt(ops, 0));
    } else if (name == "l") {
      path.line_to(pt(ops, 0));
    } else if (name == "c" || name == "v" || name == "y") {
      path.has_curves = true;
      for (std::size_t i = 0; i < n; i += 2) path.grow(pt(ops, i));
      std::size_t pairs = n / 2;
      if (n >= 4 && path.current) {
        P p = *path.current;
        P e = pt(ops, (pairs - 1) * 2);
        if (name == "v") path.curve_to(p, pt(ops, 0), e);
        else if (name == "c" && pairs == 3) path.curve_to(pt(ops, 0), pt(ops, 2), e);
        else path.curve_to(pt(ops, 0), e, e);
      }
      if (n >= 2) {
        path.current = pt(ops, (pairs - 1) * 2);
        path.corners.clear();
      }
    } else if (name == "re") {
      float x = operand(ops, 0), y = operand(ops, 1), w = operand(ops, 2), h = operand(ops, 3);
      path.move_to(apply(gs.ctm, x, y));
      path.line_to(apply(gs.ctm, x + w, y));
      path.line_to(apply(gs.ctm, x + w, y + h));
      path.line_to(apply(gs.ctm, x, y + h));
      path.close_subpath();
    } else if (name == "h") {
      path.close_subpath();
    } else if (name == "W" || name == "W*") {
      pending_clip.reset();
      if (!path.has_curves && path.subpath_count == 1 && path.rects.size() == 1) pending_clip = path.rects[0];
    } else if (name == "f" || name == "F" || name == "f*") {
      path.close_rect_check();
      bool white_area = gs.fill_white && !path.has_curves && !path.quads.empty() &&
                        path.quads.size() == path.subpath_count;
      if (!white_area) paint(std::move(path), false, true, gs.clip);
      else paint_out(std::move(path), gs.clip);
      path = Path();
    } else if (name == "S" || name == "s") {
      if (name == "s") path.close_subpath();
      float dev = gs.line_width * std::sqrt(gs.ctm.a * gs.ctm.a + gs.ctm.b * gs.ctm.b);
      path.line_width = dev;
      path.hairline = dev <= 0.2f;
      path.thin = dev <= 0.25f;
      paint(std::move(path), true, false, gs.clip);
      path = Path();
    } else if (name == "B" || name == "B*" || name == "b" || name == "b*") {
      if (name[0] == 'b') path.close_subpath();
      paint(std::move(path), true, true, gs.clip);
      path = Path();
    } else if (name == "n") {
      path = Path();
    } else if (name == "BT") {
      gs.text_matrix = gs.line_matrix = Matrix{};
    } else if (name == "Tf") {
      if (n >= 1 && ops[0].kind == Obj::Kind::Name) gs.font = ops[0].bytes;
      else gs.font.reset();
      gs.font_size = n >= 2 ? ops[1].num() : 0.0f;
    } else if (name == "Tr") {
      gs.render_mode = (n >= 1 && ops[0].kind == Obj::Kind::Int) ? ops[0].integer : 0;
    } else if (name == "TL") {
      gs.leading = operand(ops, 0);
    } else if (name == "Tc") {
      gs.char_spacing = operand(ops, 0);
    } else if (name == "Tw") {
      gs.word_spacing = operand(ops, 0);
    } else if (name == "Tz") {
      gs.h_scale = n >= 1 ? ops[0].num() / 100.0f : 1.0f;
    } else if (name == "Tm") {
      if (auto m = matrix_of(ops)) gs.text_matrix = gs.line_matrix = *m;
    } else if (name == "Td" || name == "TD") {
      float tx = operand(ops, 0), ty = operand(ops, 1);
      if (name == "TD") gs.leading = -ty;
      gs.line_matrix = mul(Matrix{1, 0, 0, 1, tx, ty}, gs.line_matrix);
      gs.text_matrix = gs.line_matrix;
    } else if (name == "T*" || name == "'" || name == "\"") {
      gs.line_matrix = mul(Matrix{1, 0, 0, 1, 0, -gs.leading}, gs.line_matrix);
      gs.text_matrix = gs.line_matrix;
      if (name != "T*" && n >= 1 && ops.back().kind == Obj::Kind::String)
        show(resources, key_base, gs, {TjItem{true, ops.back().bytes, 0}});
    } else if (name == "Tj") {
      if (n >= 1 && ops[0].kind == Obj::Kind::String) show(resources, key_base, gs, {TjItem{true, ops[0].bytes, 0}});
    } else if (name == "TJ") {
      if (n >= 1 && ops[0].kind == Obj::Kind::Array) show(resources, key_base, gs, tj_items(ops[0]));
    } else if (name == "BI") {
      if (n >= 1 && ops[0].kind == Obj::Kind::InlineImage && one_dot_mask(ops[0], ops[0].bytes))
        dot(gs.ctm, gs.clip);
    } else if (name == "Do") {
      if (n >= 1 && ops[0].kind == Obj::Kind::Name) xobject(resources, "/" + ops[0].bytes, gs.ctm, depth);
    } else if (name == "BMC") {
      if (marked.size() < kMaxMarkedDepth) marked.push_back(false);
      else ++unmarked;
    } else if (name == "BDC") {
      bool hide = false;
      if (n >= 2) {
        const Obj& props = ops[1];
        Handle prop;
        if (props.kind == Obj::Kind::Name) prop = get(resources, "/Properties", "/" + props.bytes);
        if (ops[0].kind == Obj::Kind::Name && ops[0].bytes == "OC") hide = not_shown(prop);
      }
      if (marked.size() < kMaxMarkedDepth) marked.push_back(hide);
      else ++unmarked;
      refresh_hidden();
    } else if (name == "EMC") {
      if (unmarked > 0) --unmarked;
      else if (!marked.empty()) marked.pop_back();
      refresh_hidden();
    }
    if (over_budget()) return;
  }
}

int Interpreter::resource_identity(const Resources& resources) {
  if (resources.empty()) return -1;
  for (std::size_t i = 0; i < seen_resources.size(); ++i) {
    try {
      if (seen_resources[i].isSameObjectAs(resources.front())) return int(i);
    } catch (...) {
    }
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
  if (auto d = stream_bytes(stream)) {
    // Decoding is work of the page too: every 256 bytes decoded count as one operation.
    operations += d->size() / 256;
    bytes = std::make_shared<const std::string>(std::move(*d));
  }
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
  } catch (...) {
  }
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
    auto get_key = [&](const char* s, const char* l) {
      return dict.hasKey(s) ? dict.getKey(s) : entry(dict, l);
    };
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

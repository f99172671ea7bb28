/*
 * Runs a content stream as a loop over the operators the lexer reads: each one changes the
 * graphics state, extends the current path, or hands a finished path, a string or an external
 * object to a handler. Points go through the current matrix as they are added to the path, so a
 * later `cm` does not move them. The graphics state, path, clip and marked-content stack are local
 * to one `run`. The operation count, the `hidden` flag and the paint counters belong to the
 * interpreter and are shared with the nested runs that `xobject` starts for forms.
 */
#include "score_reader/src/pdf/interpreter.hpp"
#include "score_reader/src/pdf/producer_rules.hpp"

#include "score_reader/src/pdf/paint.hpp"
#include "score_reader/src/pdf/support.hpp"

#include <algorithm>
#include <cmath>

namespace score_reader::pdf {

namespace {

P apply(const Matrix& m, float x, float y) { return P{m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f}; }

// A missing operand reads as 0, so an operator with too few operands still runs and never reads
// past the end.
float operand(const std::vector<Obj>& ops, std::size_t i) { return i < ops.size() ? ops[i].num() : 0.0f; }

// An operator's name as one number, its bytes from the lowest: every operator the interpreter
// knows has at most three bytes, so a switch over these numbers dispatches it. Longer names get a
// number no operator has.
constexpr uint32_t op_word(std::string_view op) {
  if (op.size() > 3) return 0xFFFFFFFFu;
  uint32_t w = 0;
  // "re" gives 0x72 | 0x65 << 8 = 0x6572. The cast through uint8_t keeps a byte above 0x7F from
  // spreading its sign into the higher bytes.
  for (std::size_t i = 0; i < op.size(); ++i) w |= uint32_t(uint8_t(op[i])) << (8 * i);
  return w;
}

// `n` belongs here although it paints nothing: it ends the path, and a clip noted by `W` takes
// effect at that point.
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

// Operands that are not numbers are skipped, so the six may have others between them; a seventh
// number rejects the whole list. Callers keep their old matrix on an empty result.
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

  // The same font name can mean different fonts in different resource dictionaries, so the
  // dictionary's identity goes with every `show` of this run.
  const int key_base = resource_identity(resources);

  auto pt = [&](const std::vector<Obj>& ops, std::size_t i) {
    return apply(gs.ctm, operand(ops, i), operand(ops, i + 1));
  };
  // Looks at the whole stack, because closing an inner sequence must not reveal content that an
  // outer one still hides.
  auto refresh_hidden = [&] { hidden = std::find(marked.begin(), marked.end(), true) != marked.end(); };

  Operation op;
  while (lexer.next(op)) {
    if (++operations > budget) return;
    const std::string& name = op.op;
    const uint32_t word = op_word(name);
    const auto& ops = op.operands;
    std::size_t n = ops.size();
    // `W` only notes its rectangle. It joins the clip at the next painting operator, before the
    // switch, so it already holds for that operator's own paint.
    if (pending_clip && is_painting(word)) {
      if (!gs.clip) {
        gs.clip = pending_clip;
      } else {
        // Disjoint boxes give an inverted box rather than an empty optional, which would mean no
        // clip: 0..10 with 20..30 becomes x0 = 20, x1 = 10.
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
        // The saves that were not kept are the innermost, so they are used up first. A `Q` with
        // nothing saved leaves the state alone.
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
        // These are amounts of ink, so white is all four near 0, the reverse of `g` and `rg`.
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
        // Control points count towards the path's extent too, so it may be larger than the curve
        // itself.
        for (std::size_t i = 0; i < n; i += 2) path.grow(pt(ops, i));
        std::size_t pairs = n / 2;
        // `v` takes the current point as its first control point; `y` uses its end point as the
        // second. A `c` without exactly three pairs is drawn like `y`. For `v` with four operands,
        // `pairs` is 2 and the end point starts at operand 2.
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
        // Each corner is transformed by itself, so a rotated matrix yields a rotated quadrilateral
        // and not its bounding box.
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
        // Only a path that is a single rectangle is kept as a clip. For another shape the clip in
        // force stays as it was, wider than the true one.
        pending_clip.reset();
        if (!path.has_curves && path.subpath_count == 1 && path.rects.size() == 1) pending_clip = path.rects[0];
        break;
      }
      case op_word("f"):
      case op_word("F"):
      case op_word("f*"): {
        // A false answer from the rules ends the fill here; only the plain version is still
        // recorded, where asked for. The `clear` after the move puts the path back into a known
        // state.
        if (!hidden && !fill_rules_before(*this, path, gs.fill_white)) {
          if (plain_blobs) plain_fill(*this, std::move(path), gs.fill_white, gs.clip);
          path.clear();
          break;
        }
        path.close_rect_check();
        // Every subpath must be a quadrilateral: three subpaths with two quads go on as an
        // ordinary fill.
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
        // The width is scaled by the length of the transformed x unit vector, so rotation does not
        // change it: width 0.5 with a = 0, b = 2 gives 1.0. Under uneven scaling the x direction
        // decides.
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
        // The operand is a percentage: 50 becomes 0.5.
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
        // `0 -14 TD` sets the leading to 14, so a following `T*` moves down by the same 14.
        if (word == op_word("TD")) gs.leading = -ty;
        // The offset counts from the start of the line, not from where the shown text ended, hence
        // `line_matrix`.
        gs.line_matrix = mul(Matrix{1, 0, 0, 1, tx, ty}, gs.line_matrix);
        gs.text_matrix = gs.line_matrix;
        break;
      }
      case op_word("T*"):
      case op_word("'"):
      case op_word("\""): {
        gs.line_matrix = mul(Matrix{1, 0, 0, 1, 0, -gs.leading}, gs.line_matrix);
        gs.text_matrix = gs.line_matrix;
        // The string is the last operand of both operators; `"` has two numbers before it.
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
        // Names from the lexer carry no slash, while the dictionary keys do.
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
        // Only the tag `OC` can hide content. Properties written in place leave `prop` empty,
        // which `not_shown` answers with false.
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
    // Checked again because the operator itself may have spent operations, by decoding a stream or
    // running a form.
    if (over_budget()) return;
  }
}

// Hidden paths are dropped before the counters and the observer, so neither learns of them. The
// observer must come before `paint_path`, which is given the path to consume.
void Interpreter::paint(Path&& path, bool stroked, bool filled, const std::optional<Box>& clip) {
  if (hidden) return;
  if (filled) ++painted_fills;
  if (stroked) ++painted_strokes;
  if (observer) observer->painted(path, stroked, filled, clip);
  paint_path(*this, std::move(path), stroked, filled, clip);
}

}  // namespace score_reader::pdf

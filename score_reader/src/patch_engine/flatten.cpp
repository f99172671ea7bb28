/*
 * Draws additions onto the pages of a PDF as new content after the old, in two forms: small
 * patches and whole-page ink. Positions arrive as fractions of the shown page with y downwards and
 * leave as points with y upwards, under a matrix that leads back to the page's own axes. Ink also
 * needs fonts and a tint state, which are put into the page's resources under free names before
 * the content using them. apply_patches returns the saved bytes, while apply_ink changes the
 * document in place and leaves writing to its caller.
 */
#include "score_reader/src/patch_engine/flatten.hpp"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <set>

#include "score_reader/src/patch_engine/glyph.hpp"
#include "score_reader/src/pdf/qpdf_util.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/pdf/score_pdf_impl.hpp"

namespace score_reader::patch_engine::flatten {

namespace {

using Handle = QPDFObjectHandle;

#include "score_reader/src/patch_engine/helvetica_widths.inc"

// New streams stay uncompressed, the old ones as they were.
base::Result<std::vector<uint8_t>> saved(QPDF& q) {
  std::string error;
  auto out = pdf::written_document(q, &error);
  if (!out) return base::err(fmt::format("Could not write the PDF: {}", error));
  return std::move(*out);
}

// The numbers go through shortest because PDF has no exponent notation.
std::string matrix_line(const pdf::Matrix& m) {
  return fmt::format("{} {} {} {} {} {} cm\n", shortest(m.a), shortest(m.b), shortest(m.c), shortest(m.d),
                     shortest(m.e), shortest(m.f));
}

template <typename... Args>
void put(std::string& out, fmt::format_string<Args...> f, Args&&... args) {
  fmt::format_to(std::back_inserter(out), f, std::forward<Args>(args)...);
}

// The resource dictionary a page draws with: its own, or the nearest ancestor's. `owned` tells
// whether it is the page's own entry; `shared` whether it is an object of its own (changed in
// place). A null handle when there is none.
struct FoundResources {
  Handle dict;
  bool owned = false;
  bool shared = false;
};
FoundResources resources_of(Handle page) {
  // Resources are inherited in PDF, so a page without its own takes those of the nearest node
  // above it in the page tree.
  Handle own = page.getKey("/Resources");
  if (own.isDictionary()) return {own, true, own.isIndirect()};
  std::set<std::pair<int, int>> seen;
  Handle node = page;
  for (;;) {
    Handle parent = node.getKey("/Parent");
    if (!parent.isIndirect()) return {};
    // A page tree that loops back on itself has no resources to inherit.
    if (!seen.insert({parent.getObjectID(), parent.getGeneration()}).second) return {};
    if (!parent.isDictionary()) return {};
    Handle r = parent.getKey("/Resources");
    // An inherited dictionary is marked as not owned, so add_resource copies it instead of
    // changing it for the other pages below that node.
    if (r.isDictionary()) return {r, false, false};
    node = parent;
  }
}

// True when the page's resources already name something `name` in `category`.
bool named(Handle page, const std::string& category, const std::string& name) {
  try {
    FoundResources r = resources_of(page);
    if (!r.dict.isDictionary()) return false;
    Handle cat = r.dict.getKey("/" + category);
    return cat.isDictionary() && cat.hasKey("/" + name);
  } catch (const std::exception&) {
    return false;
  }
}

// Tries the plain name, then the name with 1, 2 and so on. If "Ink" and "Ink1" are taken, the
// result is "Ink2". Inherited names count as taken too.
std::string free_name(Handle page, const std::string& category, const std::string& name) {
  if (!named(page, category, name)) return name;
  for (int k = 1;; ++k) {
    std::string candidate = fmt::format("{}{}", name, k);
    if (!named(page, category, candidate)) return candidate;
  }
}

// The page's index in page-tree order checked against the count.
template <typename List>
std::optional<std::string> missing_page(const List& items, std::size_t pages) {
  for (const auto& it : items) {
    // The member is chosen at compile time, so one check serves both patches and ink. Messages
    // count pages from 1: index 3 in a file of 3 is reported as page 4.
    const std::size_t p = [&] {
      if constexpr (requires { it.page_index; })
        return it.page_index;
      else
        return it.page;
    }();
    if (p >= pages) return fmt::format("No page {} in a file of {}", p + 1, pages);
  }
  return std::nullopt;
}

// The codes are sorted and free of duplicates, and a glyph's position among them is the character
// code that shows it. ink_body relies on both.
struct MusicFont {
  Handle font;
  std::vector<char32_t> codes;
};

// A glyph of the built-in music font drawn as a Type 3 glyph procedure, 1000 units to the em.
struct GlyphProcedure {
  std::string body;
  float width = 0, minx = 0, miny = 0, maxx = 0, maxy = 0;
};

// Each glyph's procedure is made once for the process: writing its outline out as path text
// costs more than everything else the ink of a page asks for.
const GlyphProcedure& glyph_procedure(char32_t c) {
  static std::mutex lock;
  // Entries are not erased or changed once made, and std::map keeps its nodes in place when it
  // grows, so the returned reference stays valid after the lock is released.
  static std::map<char32_t, GlyphProcedure> made;
  std::lock_guard<std::mutex> hold(lock);
  if (auto it = made.find(c); it != made.end()) return it->second;
  // The glyph lookups are dereferenced unchecked, so the caller must pass a glyph the built-in
  // font has. music_font sees to that by testing for an outline.
  const auto b = *glyph::glyph_bounds(c);
  GlyphProcedure g;
  // Glyph bounds are in staff spaces and an em is four of them, which makes a space 250 units. A
  // glyph 1.2 spaces wide is 300 units.
  g.minx = b.min.first * 250.0f, g.miny = b.min.second * 250.0f;
  g.maxx = b.max.first * 250.0f, g.maxy = b.max.second * 250.0f;
  g.width = std::max(g.maxx, 0.0f);
  // The d1 operator declares width and box and leaves the colour to the page, so the glyph takes
  // the current fill. The box is rounded outwards so that it cannot cut into the outline.
  g.body = fmt::format("{:.0f} 0 {:.0f} {:.0f} {:.0f} {:.0f} d1\n{}\nf\n", g.width, std::floor(g.minx),
                       std::floor(g.miny), std::ceil(g.maxx), std::ceil(g.maxy), *glyph::pdf_path(c, 0, 0, 250));
  return made.emplace(c, std::move(g)).first->second;
}

std::optional<MusicFont> music_font(QPDF& q, pdf::Additions* made, const std::vector<PageInk>& inks) {
  std::vector<char32_t> codes;
  // Codes without an outline are dropped here. With none left there is no font at all, and the
  // glyphs are not drawn.
  for (const PageInk& ink : inks)
    for (const InkGlyph& g : ink.glyphs)
      if (glyph::outline(g.code)) codes.push_back(g.code);
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  if (codes.empty()) return std::nullopt;

  std::vector<Handle> procs;
  std::vector<float> widths;
  // Starting from zero keeps the origin inside the font's box even when the glyphs lie to one side
  // of it.
  float bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
  for (char32_t c : codes) {
    const GlyphProcedure& g = glyph_procedure(c);
    procs.push_back(pdf::made_stream(q, made, g.body, Handle::newDictionary()));
    widths.push_back(g.width);
    bx0 = std::min(bx0, g.minx);
    by0 = std::min(by0, g.miny);
    bx1 = std::max(bx1, g.maxx);
    by1 = std::max(by1, g.maxy);
  }
  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CMapName /ZorvBravura def\n"
      "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
  put(cmap, "{} beginbfchar\n", codes.size());
  // This table leads from the codes shown back to Unicode, so the symbols survive copying and
  // searching. If the first two glyphs are U+E050 and U+E0A4, it reads <00> <E050> and <01>
  // <E0A4>.
  for (std::size_t i = 0; i < codes.size(); ++i) put(cmap, "<{:02X}> <{:04X}>\n", i, uint32_t(codes[i]));
  cmap += "endbfchar\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  Handle to_unicode = pdf::made_stream(q, made, std::move(cmap), Handle::newDictionary());

  // The same name must key the glyph's procedure and stand in the encoding's differences, as it is
  // the only link from a code to its drawing.
  auto name_of = [](char32_t c) { return fmt::format("/uni{:04X}", uint32_t(c)); };
  Handle char_procs = Handle::newDictionary();
  for (std::size_t i = 0; i < codes.size(); ++i) char_procs.replaceKey(name_of(codes[i]), procs[i]);
  char_procs = pdf::made_object(q, made, char_procs);

  Handle differences = Handle::newArray();
  // The names that follow take the codes 0, 1, 2 and so on, in the order of the sorted list.
  differences.appendItem(Handle::newInteger(0));
  for (char32_t c : codes) differences.appendItem(Handle::newName(name_of(c)));
  Handle encoding = Handle::newDictionary();
  encoding.replaceKey("/Type", Handle::newName("/Encoding"));
  encoding.replaceKey("/Differences", differences);
  Handle width_list = Handle::newArray();
  for (float w : widths) width_list.appendItem(Handle::newReal(double(w), 3, true));
  Handle box = Handle::newArray();
  for (float v : {std::floor(bx0), std::floor(by0), std::ceil(bx1), std::ceil(by1)})
    box.appendItem(Handle::newReal(double(v), 0, true));
  // Scales glyph space by a thousandth, so 1000 units come out as one font size.
  Handle matrix = Handle::newArray();
  matrix.appendItem(Handle::newReal(0.001, 3, true));
  matrix.appendItem(Handle::newInteger(0));
  matrix.appendItem(Handle::newInteger(0));
  matrix.appendItem(Handle::newReal(0.001, 3, true));
  matrix.appendItem(Handle::newInteger(0));
  matrix.appendItem(Handle::newInteger(0));

  Handle font = Handle::newDictionary();
  font.replaceKey("/Type", Handle::newName("/Font"));
  font.replaceKey("/Subtype", Handle::newName("/Type3"));
  font.replaceKey("/BaseFont", Handle::newName("/Bravura"));
  font.replaceKey("/Name", Handle::newName("/Bravura"));
  font.replaceKey("/FontBBox", box);
  font.replaceKey("/FontMatrix", matrix);
  font.replaceKey("/CharProcs", char_procs);
  font.replaceKey("/Encoding", encoding);
  font.replaceKey("/FirstChar", Handle::newInteger(0));
  font.replaceKey("/LastChar", Handle::newInteger(static_cast<long long>(codes.size()) - 1));
  font.replaceKey("/Widths", width_list);
  // The glyph procedures are plain path drawing and use no fonts or images, so an empty dictionary
  // is enough.
  font.replaceKey("/Resources", Handle::newDictionary());
  font.replaceKey("/ToUnicode", to_unicode);
  return MusicFont{pdf::made_object(q, made, font), std::move(codes)};
}

// Helvetica is one of the PDF standard fonts and is referred to without being embedded. The
// encoding has to agree with win_ansi, which picks the bytes.
Handle text_font(QPDF& q, pdf::Additions* made) {
  Handle f = Handle::newDictionary();
  f.replaceKey("/Type", Handle::newName("/Font"));
  f.replaceKey("/Subtype", Handle::newName("/Type1"));
  f.replaceKey("/BaseFont", Handle::newName("/Helvetica"));
  f.replaceKey("/Encoding", Handle::newName("/WinAnsiEncoding"));
  return pdf::made_object(q, made, f);
}

Handle tint_state(QPDF& q, pdf::Additions* made) {
  Handle g = Handle::newDictionary();
  g.replaceKey("/Type", Handle::newName("/ExtGState"));
  // Multiplying lets the print show through: black notes under the tint stay black and white paper
  // takes its colour.
  g.replaceKey("/BM", Handle::newName("/Multiply"));
  g.replaceKey("/ca", Handle::newReal(1.0, 1, true));
  return pdf::made_object(q, made, g);
}

// The next code point of UTF-8 text; U+FFFD for a damaged sequence.
char32_t next_char(const std::string& s, std::size_t& i) {
  // The caller must make sure that i is inside the string. It moves past at least one byte, so a
  // loop over damaged text still ends.
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  // The lead byte tells how many bytes follow. One from 0x80 to 0xBF can only continue a
  // character, so finding it here is damage.
  int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (more < 0) return 0xFFFD;
  // The shifted mask keeps the lead byte's payload bits: five, four or three for one, two or three
  // following bytes. E2 99 AD becomes 2, then 0x99, then 0x266D, a flat.
  char32_t c = b & (0x3F >> more);
  for (int k = 0; k < more; ++k) {
    // The offending byte is not consumed, so reading goes on with it as the start of the next
    // character.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return c;
}

// The numbers with three decimals each (as "%.3f" writes them), a space between, then `tail`:
// the ink of a page is tens of thousands of them.
// A float times 1000 is exact in a double, so rounding it to the nearest integer (ties to even, as
// the decimal conversion rounds) gives the same three decimals without a conversion per number.
void put_fixed(std::string& out, std::initializer_list<float> values, std::string_view tail) {
  char buf[64];
  bool first = true;
  for (float v : values) {
    if (!first) out += ' ';
    first = false;
    const double thousandths = std::nearbyint(static_cast<double>(v) * 1000.0);
    // Written as a negation so that NaN and infinity take the slow path too, as do values too
    // large for the integer route. The buffer holds the longest finite float with its three
    // decimals.
    if (!(std::fabs(thousandths) < 1e15)) {
      const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::fixed, 3);
      out.append(buf, r.ptr);
      continue;
    }
    auto n = static_cast<long long>(std::fabs(thousandths));
    char* end = buf + sizeof buf;
    char* p = end;
    // Digits are written from the right end of the buffer: three decimals, the point, then the
    // whole part.
    for (int k = 0; k < 3; ++k, n /= 10) *--p = char('0' + n % 10);
    *--p = '.';
    // Runs at least once, so values below 1 keep their leading zero: 0.5 becomes 500 thousandths
    // and then "0.500".
    do {
      *--p = char('0' + n % 10);
      n /= 10;
    } while (n > 0);
    // The sign is read from the value and not from the rounded count, so a tiny negative number
    // prints as "-0.000", just as printf does.
    if (std::signbit(v)) *--p = '-';
    out.append(p, end);
  }
  out += tail;
}

// Only lays down the closed path in the order of the corners. The caller has to add the fill
// operator, unlike with rect.
void quad(std::string& out, const Quad& q, float W, float H) {
  put_fixed(out, {W * q[0].first, H - H * q[0].second}, " m ");
  put_fixed(out, {W * q[1].first, H - H * q[1].second}, " l ");
  put_fixed(out, {W * q[2].first, H - H * q[2].second}, " l ");
  put_fixed(out, {W * q[3].first, H - H * q[3].second}, " l h\n");
}

// PDF rectangles start at the lower left, which is the bottom edge here. On a page 800 high, top
// 0.25 and bottom 0.5 give y 400 and height 200.
void rect(std::string& out, const Rect& r, float W, float H) {
  put_fixed(out, {W * r.left, H - H * r.bottom, W * (r.right - r.left), H * (r.bottom - r.top)}, " re f\n");
}

// Characters are gathered into runs shown with the text font, while flats and sharps, which
// WinAnsiEncoding lacks, are drawn as outlines of the music font in between. The pen position is
// tracked by hand, because each run is a text object of its own.
void text(std::string& out, const InkText& t, float W, float H, const std::string& font) {
  const float f = H * t.size;
  float pen_x = W * t.x;
  const float pen_y = H - H * t.y;
  std::string run;
  int run_width = 0;
  auto flush = [&] {
    if (run.empty()) return;
    std::string escaped;
    for (char ch : run) {
      // Parentheses delimit a PDF string and the backslash escapes, so these three need a
      // backslash before them.
      if (ch == '(' || ch == ')' || ch == '\\') escaped += '\\';
      escaped += ch;
    }
    put(out, "BT\n/{} {:.3f} Tf\n{:.3f} {:.3f} Td\n({}) Tj\nET\n", font, f, pen_x, pen_y, escaped);
    // Widths are in thousandths of the font size: a run of 1112 at 12 points moves the pen by
    // 13.344.
    pen_x += f / 1000.0f * float(run_width);
    run.clear();
    run_width = 0;
  };
  for (std::size_t i = 0; i < t.text.size();) {
    const char32_t c = next_char(t.text, i);
    if (c == 0x266D || c == 0x266F) {
      // The waiting run must go out first, since it is drawn at the old pen position and moves the
      // pen to where the sign belongs.
      flush();
      const char32_t code = c == 0x266D ? 0xE260 : 0xE262;
      const float s = 0.32f * f;
      float min_x = 0, max_x = 1;
      if (auto b = glyph::glyph_bounds(code)) {
        min_x = b->min.first;
        max_x = b->max.first;
      }
      // Subtracting the left bound makes the visible shape start at the pen, whatever the glyph's
      // own offset. The advance after it is the drawn width plus a small gap.
      if (auto path = glyph::pdf_path(code, pen_x - s * min_x, pen_y + 0.6f * s, s)) put(out, "{}\nf\n", *path);
      pen_x += s * (max_x - min_x) + 0.05f * f;
      continue;
    }
    // Characters outside the encoding show as a question mark, and so do damaged sequences, which
    // arrive here as U+FFFD.
    uint8_t byte = '?';
    if (c < 0x80) {
      byte = static_cast<uint8_t>(c);
    } else if (auto w = win_ansi(c)) {
      byte = *w;
    }
    run += static_cast<char>(byte);
    run_width += helvetica_width(byte);
  }
  flush();
}

}  // namespace

// Gives the shortest decimal that reads back as the same float, never with an exponent, since PDF
// does not allow one. Zero and values that are not finite become "0".
std::string shortest(float v) {
  if (v == 0 || !std::isfinite(v)) return "0";
  std::string s = fmt::format("{}", v);
  if (s.find_first_of("eE") == std::string::npos) return s;
  // Small or large values: fixed notation with enough digits to read back the same float.
  for (int digits = 0; digits < 60; ++digits) {
    s = fmt::format("{:.{}f}", v, digits);
    if (std::strtof(s.c_str(), nullptr) == v) return s;
  }
  return s;
}

// The frame holds left, bottom, right and top in points. Later paint covers earlier paint, so the
// white area comes first, then the staff lines, the strokes and finally the glyph. The save and
// restore around it keep one patch's colours and line widths from reaching the next.
std::string draw(const PdfPatch& patch, const std::array<float, 4>& frame) {
  const float x0 = frame[0], y1 = frame[3];
  // At least one point each way, so a degenerate frame does not give empty or mirrored shapes.
  const float w = std::max(frame[2] - frame[0], 1.0f), h = std::max(frame[3] - frame[1], 1.0f);
  auto X = [&](float x) { return x0 + w * x; };
  auto Y = [&](float y) { return y1 - h * y; };
  std::string out = "q\n";
  if (patch.whiteout) {
    const Rect& r = *patch.whiteout;
    put(out, "1 g\n{:.3f} {:.3f} {:.3f} {:.3f} re f\n", X(r.left), Y(r.bottom), w * (r.right - r.left),
        h * (r.bottom - r.top));
    // The white area also hides the staff, so the lines crossing it are drawn again over its
    // width. Lines outside it were not covered and are left alone.
    for (float y : patch.staff_lines) {
      if (y < r.top || y > r.bottom) continue;
      put(out, "0 G\n{:.3f} w\n{:.3f} {:.3f} m {:.3f} {:.3f} l S\n", h * patch.space * 0.13f, X(r.left), Y(y),
          X(r.right), Y(y));
    }
  }
  if (!patch.strokes.empty()) {
    put(out, "0 G\n{:.3f} w\n", h * patch.space * 0.1f);
    for (const auto& s : patch.strokes)
      put(out, "{:.3f} {:.3f} m {:.3f} {:.3f} l S\n", X(s[0]), Y(s[1]), X(s[2]), Y(s[3]));
  }
  if (patch.glyph != kNoGlyph) {
    if (auto path = glyph::pdf_path(patch.glyph, X(patch.at.first), Y(patch.at.second), h * patch.space))
      put(out, "0 g\n{}\nf\n", *path);
  }
  out += "Q\n";
  return out;
}

namespace {

// The page's former content put between a save and a restore, `content` after them, the two new
// streams made as the additions say (by the document when there are none).
base::Result<void> wrapped(QPDF& document, pdf::Additions* made, Handle page, std::string content) {
  try {
    if (!page.isDictionary()) return base::err("The page object is not a dictionary.");
    std::vector<Handle> present;
    Handle contents = page.getKey("/Contents");
    // A page may have an array of streams, a single one or none, and the three cases end up in the
    // same list.
    if (contents.isArray()) {
      for (int i = 0; i < contents.getArrayNItems(); ++i) present.push_back(contents.getArrayItem(i));
    } else if (!contents.isNull()) {
      present.push_back(contents);
    }
    Handle a = pdf::made_stream(document, made, "q\n", Handle::newDictionary());
    // The restore must stand before the new content, which then starts from the page's initial
    // graphics state.
    Handle b = pdf::made_stream(document, made, "Q\n" + std::move(content), Handle::newDictionary());
    Handle list = Handle::newArray();
    list.appendItem(a);
    for (const Handle& h : present) list.appendItem(h);
    list.appendItem(b);
    page.replaceKey("/Contents", list);
    return {};
  } catch (const std::exception& e) {
    return base::err(e.what());
  }
}

}  // namespace

base::Result<void> wrap_and_append(QPDF& document, Handle page, const std::string& content) {
  return wrapped(document, nullptr, page, content);
}

// Binds the name in the page's resources and overwrites an entry already there, so apply_ink asks
// free_name first. Failures come back as errors instead of exceptions.
base::Result<void> add_resource(QPDF&, Handle page, const std::string& category, const std::string& name,
                                Handle value) {
  try {
    if (!page.isDictionary()) return base::err("The page object is not a dictionary.");
    FoundResources found = resources_of(page);
    Handle res;
    // A separate object owned by the page is changed where it is. An inherited or inline
    // dictionary is copied and the copy set on the page, and a page with neither gets a new one.
    if (found.owned && found.shared)
      res = found.dict;
    else if (found.dict.isDictionary())
      res = found.dict.shallowCopy();
    else
      res = Handle::newDictionary();
    const std::string key = "/" + category;
    Handle cat = res.getKey(key);
    // A category that is an object of its own is extended in place, so its other users see the new
    // name as well. An inline one is copied and put back.
    if (cat.isDictionary() && cat.isIndirect()) {
      cat.replaceKey("/" + name, value);
    } else {
      Handle copy = cat.isDictionary() ? cat.shallowCopy() : Handle::newDictionary();
      copy.replaceKey("/" + name, value);
      res.replaceKey(key, copy);
    }
    if (!(found.owned && found.shared)) page.replaceKey("/Resources", res);
    return {};
  } catch (const std::exception& e) {
    return base::err(e.what());
  }
}

namespace {

base::Result<void> draw_patches(QPDF& q, const std::vector<Handle>& pages, const std::vector<PdfPatch>& patches) {
  try {
    // Checked for the whole list before a page is touched, so a bad index leaves the document
    // unchanged.
    if (auto why = missing_page(patches, pages.size())) return base::err(*why);
    // Grouping first means a page is wrapped once, however many patches it has. Their order on the
    // page is kept, and that decides which lies on top.
    std::vector<std::vector<const PdfPatch*>> by_page(pages.size());
    for (const PdfPatch& p : patches) by_page[p.page].push_back(&p);
    for (std::size_t i = 0; i < pages.size(); ++i) {
      if (by_page[i].empty()) continue;
      const pdf::ShownPage shown = pdf::shown_page_of(pages[i]);
      // The patches are drawn as if on the page as shown, and the matrix carries them to the
      // page's stored axes.
      std::string text = "q\n" + matrix_line(shown.from_shown);
      for (const PdfPatch* p : by_page[i]) text += draw(*p, {0, 0, shown.width, shown.height});
      text += "Q\n";
      if (auto done = wrap_and_append(q, pages[i], text); !done) return base::err(done.error());
    }
  } catch (const std::exception& e) {
    return base::err(fmt::format("Could not read the PDF: {}", e.what()));
  }
  return {};
}

}  // namespace

base::Result<std::vector<uint8_t>> apply_patches(std::span<const uint8_t> bytes,
                                                 const std::vector<PdfPatch>& patches) {
  std::string error;
  auto q = pdf::parsed_document(bytes, &error);
  if (!q) return base::err(fmt::format("Could not read the PDF: {}", error));
  std::vector<Handle> pages;
  try {
    pages = q->getAllPages();
  } catch (const std::exception& e) {
    return base::err(fmt::format("Could not read the PDF: {}", e.what()));
  }
  if (auto drawn = draw_patches(*q, pages, patches); !drawn) return base::err(drawn.error());
  return saved(*q);
}

// Takes over a score that is already parsed, which saves reading it again. The patches are drawn
// into that document itself.
base::Result<std::vector<uint8_t>> apply_patches(pdf::ScorePdf&& score, const std::vector<PdfPatch>& patches) {
  pdf::ScorePdf::Impl& impl = score.impl();
  if (auto drawn = draw_patches(*impl.qpdf, impl.listed_pages(), patches); !drawn) return base::err(drawn.error());
  return saved(*impl.qpdf);
}

uint16_t helvetica_width(uint8_t byte) {
  // The table begins at the space character. Control bytes and entries without a width count as
  // 556, so the pen still moves on.
  if (byte < 0x20) return 556;
  const uint16_t w = kWidths[byte - 0x20];
  return w == 0 ? 556 : w;
}

std::optional<uint8_t> win_ansi(char32_t c) {
  if (c < 0x80) return static_cast<uint8_t>(c);
  // From 0xA0 the encoding agrees with Latin-1. The range 0x80 to 0x9F differs: those code points
  // are controls and get no byte unless the table lists them.
  if (c >= 0xA0 && c <= 0xFF) return static_cast<uint8_t>(c);
  // The characters WinAnsiEncoding puts at 0x80 to 0x9F.
  static constexpr std::pair<char32_t, uint8_t> kHigh[] = {
      {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86}, {0x2021, 0x87},
      {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C}, {0x017D, 0x8E}, {0x2018, 0x91},
      {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98},
      {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}};
  for (const auto& [u, b] : kHigh)
    if (u == c) return b;
  return std::nullopt;
}

// Layers are painted from back to front: tints, white areas, lines, filled shapes, curves, music
// glyphs and text. White areas therefore hide tints but not the new ink. Music codes must be the
// sorted list of the font that names.music stands for.
std::string ink_body(const PageInk& ink, float W, float H, const std::vector<char32_t>& music_codes,
                     const InkNames& names) {
  std::string out;
  if (!ink.tints.empty()) {
    // The save and restore confine the multiply mode and the tint colour, so the ink after them is
    // opaque again.
    put(out, "q\n/{} gs\n{} {} {} rg\n", names.tint, shortest(1.0f), shortest(0.86f), shortest(0.6f));
    for (const Rect& r : ink.tints) rect(out, r, W, H);
    out += "Q\n";
  }
  if (!ink.whiteouts.empty() || !ink.whiteout_polygons.empty()) {
    out += "1 g\n1 G\n";
    for (const Rect& r : ink.whiteouts) rect(out, r, W, H);
    for (const Quad& q : ink.whiteout_polygons) {
      quad(out, q, W, H);
      out += "f\n";
    }
  }
  if (!ink.lines.empty()) {
    // Round caps are wanted for these lines only, so the cap style is set back to its default
    // after them.
    out += "0 G\n1 J\n";
    for (const InkLine& l : ink.lines) {
      // The lower limit keeps very thin lines visible; in PDF a width of zero would mean the
      // thinnest line the device can draw.
      put_fixed(out, {std::max(H * l.width, 0.1f)}, " w\n");
      put_fixed(out, {W * l.x0, H - H * l.y0}, " m ");
      put_fixed(out, {W * l.x1, H - H * l.y1}, " l S\n");
    }
    out += "0 J\n";
  }
  // Puts the fill back to black after the white areas. It is written even for empty ink, and
  // apply_ink recognises a page with nothing to draw by this text alone.
  out += "0 g\n";
  for (const Quad& q : ink.filled_polygons) {
    quad(out, q, W, H);
    out += "f\n";
  }
  // Each curve is a closed outline through its points, smoothed as a Catmull-Rom spline and
  // filled. Fewer than three points enclose no area and are skipped.
  for (const auto& curve : ink.curves) {
    const std::size_t n = curve.size();
    if (n < 3) continue;
    auto P = [&](std::ptrdiff_t k) {
      const auto& p =
          curve[static_cast<std::size_t>(((k % std::ptrdiff_t(n)) + std::ptrdiff_t(n)) % std::ptrdiff_t(n))];
      return std::pair<float, float>{W * p.first, H - H * p.second};
    };
    put_fixed(out, {P(0).first, P(0).second}, " m\n");
    for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(n); ++i) {
      const auto a = P(i - 1), b = P(i), c = P(i + 1), d = P(i + 2);
      // The tangent at a point follows the line between its neighbours, and a sixth of that gives
      // the Bezier control point. For a (0,0), b (6,0), c (12,6) and d (12,12) the controls are
      // (8,1) and (11,4).
      put_fixed(out,
                {b.first + (c.first - a.first) / 6, b.second + (c.second - a.second) / 6,
                 c.first - (d.first - b.first) / 6, c.second - (d.second - b.second) / 6, c.first, c.second},
                " c\n");
    }
    out += "h\nf\n";
  }
  if (!music_codes.empty()) {
    for (const InkGlyph& g : ink.glyphs) {
      // The position found is the glyph's character code in the font. A glyph the font does not
      // hold is skipped, as showing a neighbouring code would print the wrong symbol.
      auto at = std::lower_bound(music_codes.begin(), music_codes.end(), char32_t(g.code));
      if (at == music_codes.end() || *at != g.code) continue;
      static constexpr char kHex[] = "0123456789ABCDEF";
      const auto code = static_cast<std::size_t>(at - music_codes.begin());
      out += "BT\n/";
      out += names.music;
      out += ' ';
      // The glyph's size is a staff space as a share of the page height, and the font size is four
      // spaces. With 0.01 on a page 800 high, the space is 8 points and the font size 32.
      put_fixed(out, {H * g.size * 4}, " Tf\n1 0 0 1 ");
      put_fixed(out, {W * g.x, H - H * g.y}, " Tm\n<");
      if (code > 0xFF) out += fmt::format("{:X}", code >> 8);
      // The code goes out as hexadecimal digits, so glyph 26 is shown as <1A>.
      out += kHex[(code >> 4) & 0xF];
      out += kHex[code & 0xF];
      out += "> Tj\nET\n";
    }
  }
  for (const InkText& t : ink.texts) text(out, t, W, H, names.text);
  return out;
}

base::Result<void> apply_ink(pdf::ScorePdf& score, const std::vector<PageInk>& inks) {
  QPDF& q = *score.impl().qpdf;
  try {
    const std::vector<Handle>& pages = q.getAllPages();
    if (auto why = missing_page(inks, pages.size())) return base::err(*why);
    // Made without the document numbering them, when the changes are to go after the file's bytes.
    pdf::Additions* made = score.impl().appending();
    // A single font with the glyphs of all pages together, so the same codes hold on each page and
    // the glyph procedures are stored once.
    const std::optional<MusicFont> font = music_font(q, made, inks);
    // One text font and one tint for every page that draws with them.
    Handle text, tint;
    const std::vector<char32_t> none;
    for (const PageInk& ink : inks) {
      Handle page = pages[ink.page_index];
      const pdf::ShownPage shown = pdf::shown_page_of(page);
      const float W = shown.width, H = shown.height;
      const bool with_music = font && !ink.glyphs.empty();
      const bool with_text = !ink.texts.empty();
      const bool with_tint = !ink.tints.empty();
      // Names the page already uses (ink drawn by an earlier export) are left bound as they are.
      InkNames names;
      // The chosen names have to be settled before the body is written, since the drawing refers
      // to them. Two inks for one page also work: the second finds the first one's names taken and
      // gets others.
      if (with_music) names.music = free_name(page, "Font", names.music);
      if (with_text) names.text = free_name(page, "Font", names.text);
      if (with_tint) names.tint = free_name(page, "ExtGState", names.tint);
      const std::string body = ink_body(ink, W, H, font ? font->codes : none, names);
      // Nothing was drawn, so the page keeps its contents and resources untouched.
      if (body == "0 g\n") continue;
      if (with_music)
        if (auto r = add_resource(q, page, "Font", names.music, font->font); !r) return base::err(r.error());
      if (with_text)
        if (auto r = add_resource(q, page, "Font", names.text, text.isInitialized() ? text : (text = text_font(q, made))); !r)
          return base::err(r.error());
      if (with_tint)
        if (auto r =
                add_resource(q, page, "ExtGState", names.tint, tint.isInitialized() ? tint : (tint = tint_state(q, made)));
            !r)
          return base::err(r.error());
      // The resources are in place by now, so the appended content finds the names it uses.
      if (auto r = wrapped(q, made, page, "q\n" + matrix_line(shown.from_shown) + body + "Q\n"); !r)
        return base::err(r.error());
    }
  } catch (const std::exception& e) {
    return base::err(fmt::format("Could not read the PDF: {}", e.what()));
  }
  return {};
}

}  // namespace score_reader::patch_engine::flatten

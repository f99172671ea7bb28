#include "client/src/theme/fonts.hpp"

#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "imgui.h"
#include "imgui_freetype.h"

#include "client/src/theme/font_atlases.hpp"

#include "embedded/font_bravura.hpp"
#include "embedded/font_eb_garamond.hpp"
#include "embedded/font_hack_regular.hpp"
#include "embedded/font_noto_color_emoji.hpp"
#include "embedded/font_noto_music.hpp"
#include "embedded/font_noto_sans_arabic.hpp"
#include "embedded/font_noto_sans_hebrew.hpp"
#include "embedded/font_noto_sans_symbols2.hpp"
#include "embedded/font_ubuntu_light_latin.hpp"
#include "embedded/font_ubuntu_light_italic_latin.hpp"
#include "embedded/font_ubuntu_light_latin_ext.hpp"
#include "embedded/font_vazirmatn_ui.hpp"

namespace client::theme {

using namespace font_atlases;

// ---------------------------------------------------------------------------------------------
// Compiled-in faces

namespace {}  // namespace

std::span<const uint8_t> compiled_font(std::string_view name) {
#define TESSALINE_FONT(label, sym) \
  if (name == label) return embedded::sym();
  TESSALINE_FONT("Vazirmatn", font_vazirmatn_ui)
  TESSALINE_FONT("NotoSansArabic", font_noto_sans_arabic)
  TESSALINE_FONT("NotoSansHebrew", font_noto_sans_hebrew)
  TESSALINE_FONT("NotoMusic", font_noto_music)
  TESSALINE_FONT("Bravura", font_bravura)
  TESSALINE_FONT("EBGaramond", font_eb_garamond)
  TESSALINE_FONT("Ubuntu-Light", font_ubuntu_light_latin)
  TESSALINE_FONT("UbuntuLightExt", font_ubuntu_light_latin_ext)
  TESSALINE_FONT("UbuntuLightItalic", font_ubuntu_light_italic_latin)
  TESSALINE_FONT("Hack", font_hack_regular)
  TESSALINE_FONT("NotoColorEmoji", font_noto_color_emoji)
  TESSALINE_FONT("NotoSansSymbols2", font_noto_sans_symbols2)
#undef TESSALINE_FONT
  return {};
}

FamilyLists font_families(const std::vector<FontData>& system_faces) {
  FamilyLists f;
  const std::vector<std::string> scripts = {"Vazirmatn", "NotoSansArabic", "NotoSansHebrew", "NotoMusic"};
  // The toolkit's own faces: text, emoji, and the single-colour technical signs (the media keys'
  // "⏸ ⏹ ⏺") its emoji faces carry.
  f.proportional = {"Ubuntu-Light", "UbuntuLightExt", "NotoColorEmoji", "NotoSansSymbols2"};
  // (the text face comes in two files, its Latin letters and the rest of Latin Extended)
  f.monospace = {"Hack", "Ubuntu-Light", "UbuntuLightExt", "NotoColorEmoji", "NotoSansSymbols2"};
  f.smufl = {"Bravura", "NotoMusic"};
  for (auto* fam : {&f.proportional, &f.monospace}) {
    fam->insert(fam->end(), scripts.begin(), scripts.end());
    for (const auto& s : system_faces) fam->push_back(s.name);
  }
  f.serif = {"EBGaramond"};
  f.serif.insert(f.serif.end(), f.proportional.begin(), f.proportional.end());
  return f;
}

std::span<const uint8_t> FontDefinitions::data(std::string_view name) const {
  for (const FontData& f : fonts)
    if (f.name == name) return f.bytes;
  return {};
}

std::vector<FontData> FontDefinitions::system_faces() const {
  std::vector<FontData> out;
  for (const FontData& f : fonts)
    if (!f.path.empty()) out.push_back(f);
  return out;
}

bool FontDefinitions::operator==(const FontDefinitions& o) const {
  auto same = [](const FontData& a, const FontData& b) {
    return a.name == b.name && a.index == b.index && a.path == b.path && a.bytes.data() == b.bytes.data() &&
           a.bytes.size() == b.bytes.size();
  };
  return std::equal(fonts.begin(), fonts.end(), o.fonts.begin(), o.fonts.end(), same) &&
         families.proportional == o.families.proportional && families.monospace == o.families.monospace &&
         families.serif == o.families.serif && families.smufl == o.families.smufl;
}

FontDefinitions font_definitions() {
  FontDefinitions d;
  auto add_face = [&](std::string_view name) { d.fonts.push_back({std::string(name), compiled_font(name), 0, {}}); };
  // The toolkit's own faces: its text, italic and monospaced faces, the emoji and the technical signs.
  for (std::string_view n : {"Ubuntu-Light", "UbuntuLightExt", "UbuntuLightItalic", "Hack", "NotoColorEmoji",
                             "NotoSansSymbols2"})
    add_face(n);
  for (std::string_view n : {"Vazirmatn", "NotoSansArabic", "NotoSansHebrew", "NotoMusic", "Bravura"}) add_face(n);
  const std::vector<FontData>& system = system_fallbacks();
  d.fonts.insert(d.fonts.end(), system.begin(), system.end());
  add_face("EBGaramond");
  d.families = font_families(system);
  return d;
}

// ---------------------------------------------------------------------------------------------
// Building the families into the toolkit's atlas

namespace {

const ImWchar kLatin[] = {0x0020, 0x024F, 0x0300, 0x036F, 0x1E00, 0x1EFF, 0x2000, 0x206F, 0x20A0,
                          0x20CF, 0x2100, 0x214F, 0x2190, 0x21FF, 0x2200, 0x22FF, 0x2300, 0x23FF,
                          0x25A0, 0x25FF, 0x2600, 0x27BF, 0xFFFD, 0xFFFD, 0};
// The first screen's text: Latin-1 and the symbols of kLatin, without the accented letters of
// Latin Extended and the combining marks (about two thirds of kLatin's glyphs); the whole set
// follows a moment later.
const ImWchar kFirstScreen[] = {0x0020, 0x00FF, 0x2000, 0x206F, 0x20A0, 0x20CF, 0x2100, 0x214F, 0x2190, 0x21FF,
                                0x2200, 0x22FF, 0x2300, 0x23FF, 0x25A0, 0x25FF, 0x2600, 0x27BF, 0xFFFD, 0xFFFD, 0};
// The first screen's spaces and punctuation the toolkit face lacks, from the serif face.
const ImWchar kPunctuation[] = {0x2000, 0x206F, 0x2139, 0x2139, 0};
// Latin Extended-A and -B: the letters of names in central European and other Latin scripts,
// already on the first screen (a composer's "ř" or "ł" is not shown as "?" until the whole set).
const ImWchar kLatinExtended[] = {0x0100, 0x024F, 0};
// The signs of the interface that the text faces lack, from the monospaced face the program
// carries: Greek letters, superscripts, number forms ("⅓"), arrows, mathematical signs,
// geometric shapes ("▶ ▾ ■"). The first screen takes them from there (it has no system face);
// the whole set from the system's broad face, where the families' lists go on.
const ImWchar kCarriedSigns[] = {0x0370, 0x03FF, 0x2070, 0x209F, 0x2150, 0x218F, 0x2190, 0x21FF, 0x2200,
                                 0x22FF, 0x25A0, 0x25FF, 0x2B00, 0x2BFF, 0};
// Signs no carried face draws, shown as a carried sign of the same meaning when no face of the
// family has them: a dropdown's "⏷" as "▾", the media keys' "⏸ ⏹" as "‖ ■", the stopwatch as a
// clock face, the arc as a half circle, the circled "ⓘ" and digits as their plain forms, the
// check marks as a check.
const std::pair<char32_t, char32_t> kStandIns[] = {
    {0x23F7, 0x25BE}, {0x23F8, 0x2016}, {0x23F9, 0x25A0}, {0x23F1, 0x25F7}, {0x2312, 0x25E0}, {0x24D8, 0x2139},
    {0x2713, 0x221A}, {0x2714, 0x221A}, {0x2460, '1'},    {0x2461, '2'},    {0x2462, '3'},    {0x2463, '4'},
    {0x2464, '5'},    {0x2465, '6'},    {0x2466, '7'},    {0x2467, '8'},    {0x2468, '9'}};
const ImWchar kArabic[] = {0x0600, 0x06FF, 0x0750, 0x077F, 0x08A0, 0x08FF, 0xFB50, 0xFDFF, 0xFE70, 0xFEFF, 0};
// The combining marks that follow a Latin, Greek or Cyrillic letter: an accent typed after its
// letter or pasted in decomposed ("e" then U+0301), and the marks stacked on one letter. The text
// faces carry only a few of them, so each comes from the first face that has it, after the Arabic
// face that also writes Latin; a mark none has would be drawn as "?" beside its letter.
const ImWchar kCombiningMarks[] = {0x0300, 0x036F, 0x1AB0, 0x1AFF, 0x1DC0, 0x1DFF, 0x20D0, 0x20FF, 0xFE20, 0xFE2F, 0};
const ImWchar kArabicAndMarks[] = {0x0600, 0x06FF, 0x0750, 0x077F, 0x08A0, 0x08FF, 0xFB50, 0xFDFF, 0xFE70,
                                   0xFEFF, 0x0300, 0x036F, 0x1AB0, 0x1AFF, 0x1DC0, 0x1DFF, 0x20D0, 0x20FF,
                                   0xFE20, 0xFE2F, 0};
const ImWchar kHebrew[] = {0x0590, 0x05FF, 0xFB1D, 0xFB4F, 0};
const ImWchar kMusic[] = {0x2669, 0x266F, 0x1D100, 0x1D1FF, 0};
// The notes and the three accidentals of kMusic, already on the first screen: the toolbox's keys
// and a chord's or a guide's text show "♭ ♮ ♯", which the text faces lack (drawn "?" until the
// whole set came, a second or more after the start).
const ImWchar kMusicSigns[] = {0x2669, 0x266F, 0};
const ImWchar kKorean[] = {0x3131, 0x3163, 0xAC00, 0xD7A3, 0};
// Greek, Cyrillic, and the punctuation and symbols that tool faces and hover texts use and the
// compiled-in text faces lack (the thin space of letter-spaced headings, superscripts, number
// forms "⅓", letterlike "ℹ", arrows, mathematical signs, the circled digits "①–⑨" of string
// numbers, box drawing, geometric shapes "◎ ◊ ▸", "☰", "⬇").
const ImWchar kBroad[] = {0x0300, 0x036F, 0x0370, 0x03FF, 0x0400, 0x04FF, 0x1AB0, 0x1AFF, 0x1DC0, 0x1DFF,
                          0x2000, 0x206F, 0x2070, 0x209F, 0x20D0, 0x20FF, 0x2100, 0x214F, 0x2150, 0x218F,
                          0x2190, 0x21FF, 0x2200, 0x22FF, 0x2460, 0x2468, 0x2500, 0x25FF, 0x2600, 0x26FF,
                          0x2B00, 0x2BFF, 0xFE20, 0xFE2F, 0};
// Miscellaneous technical signs, the media keys' "⏵ ⏸ ⏹ ⏺" among them, and the signs whose
// colour says something, drawn in their text's colour (a colour emoji keeps its own): the thumbs
// "👍 👎" of the audition verdicts, the hands-free status mark "⚫" and eye "👁", green while the
// camera turns pages and muted while it is paused, and the tool glyphs "✂ ✋ 🔊" of the magic
// pen's dial, lit in its accent.
const ImWchar kTechnical[] = {0x2300, 0x23FF, 0x26AB, 0x26AB, 0x2702,  0x2702,  0x270B,  0x270B,
                              0x1F441, 0x1F441, 0x1F44D, 0x1F44E, 0x1F50A, 0x1F50A, 0};
// Signs the technical face draws in place of the colour emoji.
constexpr char32_t kTextSigns[] = {0x26AB, 0x2702, 0x270B, 0x1F441, 0x1F44D, 0x1F44E, 0x1F50A};
// Emoji rasterised from the colour face; its bitmaps are scaled to the text size.
const std::pair<char32_t, char32_t> kEmoji[] = {{0x1F300, 0x1F5FF}, {0x1F600, 0x1F64F}, {0x1F680, 0x1F6FF},
                                                {0x1F900, 0x1F9FF}, {0x2600, 0x26FF},   {0x2700, 0x27BF},
                                                {0x1F1E6, 0x1F1FF}};

struct PendingEmoji {
  int rect;
  FT_UInt glyph;
  char32_t cp;
  ImFont* font;
  int px;  // the side of its square in the atlas
};

// Glyphs a text face is asked for that draw nothing and take no room: the variation selectors
// that ask for a text or an emoji presentation of the sign before them ("\u26A0\uFE0F"). No
// face here has glyphs for them, and without one the toolkit would draw its fallback "?" after
// the sign.
const ImWchar kInvisible[] = {0xFE0E, 0xFE0F};

// Gives each glyph of `small` the advance of the same glyph of `body` at the small size, rounded
// to a whole pixel: the rasteriser rounds every advance up, which at small sizes makes text a
// tenth wider than the same text drawn from the body glyphs, and layouts were made for that.
void match_advances(ImFont* small, const ImFont* body) {
  if (!small || !body || body->FontSize <= 0) return;
  const float scale = small->FontSize / body->FontSize;
  for (ImFontGlyph& g : small->Glyphs)
    if (const ImFontGlyph* b = body->FindGlyphNoFallback(static_cast<ImWchar>(g.Codepoint)))
      g.AdvanceX = std::round(b->AdvanceX * scale);
  small->BuildLookupTable();
}

void add_glyph_margins(ImFontAtlas* atlas) {
  if (atlas->TexWidth <= 0 || atlas->TexHeight <= 0) return;
  const float du = kGlyphMargin / float(atlas->TexWidth), dv = kGlyphMargin / float(atlas->TexHeight);
  for (ImFont* font : atlas->Fonts)
    for (ImFontGlyph& g : font->Glyphs) {
      if (!g.Visible || g.Colored) continue;
      g.X0 -= kGlyphMargin;
      g.Y0 -= kGlyphMargin;
      g.X1 += kGlyphMargin;
      g.Y1 += kGlyphMargin;
      g.U0 -= du;
      g.V0 -= dv;
      g.U1 += du;
      g.V1 += dv;
    }
}

// The glyphs of `from` that `to` lacks, copied into `to` at its size, on its baseline: a family
// whose list goes on with the proportional one (the serif family) or holds the same faces after
// its own (the monospace family, the large proportional raster) falls back to the very glyphs
// proportional text draws, the system faces' and the emoji among them, without rasterising them
// again (copies of the quads, so that the atlas file keeps them).
void borrow_missing(ImFont* to, const ImFont* from) {
  if (!to || !from || from->FontSize <= 0 || to == from) return;
  const float r = to->FontSize / from->FontSize;
  const float from_base = std::round(from->Ascent), to_base = std::round(to->Ascent);
  const int count = from->Glyphs.Size;
  for (int i = 0; i < count; ++i) {
    const ImFontGlyph g = from->Glyphs[i];
    if (to->FindGlyphNoFallback(static_cast<ImWchar>(g.Codepoint))) continue;
    to->AddGlyph(nullptr, static_cast<ImWchar>(g.Codepoint), g.X0 * r, (g.Y0 - from_base) * r + to_base, g.X1 * r,
                 (g.Y1 - from_base) * r + to_base, g.U0, g.V0, g.U1, g.V1, g.AdvanceX * r);
    to->Glyphs.back().Colored = g.Colored;
  }
  to->BuildLookupTable();
}

// A sign the family lacks takes the glyph of its stand-in (a copy, so that the atlas file keeps it).
void add_stand_ins(ImFont* font) {
  if (!font) return;
  for (auto [sign, stand_in] : kStandIns) {
    if (font->FindGlyphNoFallback(static_cast<ImWchar>(sign))) continue;
    const ImFontGlyph* g = font->FindGlyphNoFallback(static_cast<ImWchar>(stand_in));
    if (!g) continue;
    const ImFontGlyph copy = *g;
    font->AddGlyph(nullptr, static_cast<ImWchar>(sign), copy.X0, copy.Y0, copy.X1, copy.Y1, copy.U0, copy.V0, copy.U1,
                   copy.V1, copy.AdvanceX);
    font->Glyphs.back().Colored = copy.Colored;
  }
  font->BuildLookupTable();
}

void add_invisible(ImFont* font) {
  if (!font) return;
  for (ImWchar c : kInvisible)
    if (!font->FindGlyphNoFallback(c)) font->AddGlyph(nullptr, c, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  font->BuildLookupTable();
}

// A combining mark drawn after a Latin, Greek or Cyrillic letter takes no room and must lie over
// that letter, left of where it is drawn from. Faces that place their marks by anchors draw them
// right of that point, over the next letter or space instead ("cafe\u0301 a" showed the accent
// over the space), or centre them on that point, half over the next letter: such a mark is moved
// back to centre over a letter as wide as "o".
void hang_marks_back(ImFont* font) {
  if (!font) return;
  const ImFontGlyph* o = font->FindGlyphNoFallback('o');
  if (!o) return;
  for (ImFontGlyph& g : font->Glyphs) {
    bool mark = false;
    for (const ImWchar* r = kCombiningMarks; r[0] != 0; r += 2) mark = mark || (g.Codepoint >= r[0] && g.Codepoint <= r[1]);
    if (!mark || g.AdvanceX != 0 || !g.Visible || g.X0 + g.X1 < 0) continue;
    const float shift = -o->AdvanceX / 2 - (g.X0 + g.X1) / 2;
    g.X0 += shift;
    g.X1 += shift;
  }
}

}  // namespace

std::vector<std::unique_ptr<AtlasFonts>>& font_atlases::registry() {
  static std::vector<std::unique_ptr<AtlasFonts>> r;
  return r;
}

namespace {

// Range lists (pairs ending in 0) as one list, kept for the process.
// (Never destroyed: a glyph set still being built on a worker when the process ends reads them.)
const ImWchar* joined_all(const std::vector<const ImWchar*>& lists) {
  static auto& m = *new std::mutex;
  static auto& known = *new std::map<std::vector<const ImWchar*>, std::vector<ImWchar>>;
  std::lock_guard<std::mutex> lock(m);
  std::vector<ImWchar>& v = known[lists];
  if (v.empty()) {
    for (const ImWchar* r : lists)
      for (; r && r[0] != 0; r += 2) v.insert(v.end(), {r[0], r[1]});
    v.push_back(0);
  }
  return v.data();
}

// Signs the Chinese, Japanese and Korean faces draw and no compiled-in face has: the circled
// letters and digits ("ⓘ", "①") and the technical signs ("⌒").
const ImWchar kEnclosedAndTechnical[] = {0x2300, 0x23FF, 0x2460, 0x24FF, 0};

// The characters of everyday Traditional Chinese text: the frequent characters of the Big5 set
// (lead bytes A4 to C6, up to C67E), decoded once for the process by the C library's converter.
// The toolkit's Chinese list is of simplified forms only: without these, "臺灣" or "體" draw as
// "?" where the Traditional Chinese face is the one that has them.
const ImWchar* traditional_common() {
  static const auto& ranges = *new std::vector<ImWchar>([] {
    std::vector<char32_t> chars;
    iconv_t cd = iconv_open("UTF-32LE", "BIG5");
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      for (unsigned lead = 0xA4; lead <= 0xC6; ++lead)
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
          if ((trail > 0x7E && trail < 0xA1) || (lead == 0xC6 && trail > 0x7E)) continue;
          char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
          unsigned char out[8] = {};
          char* ip = in;
          char* op = reinterpret_cast<char*>(out);
          std::size_t il = 2, ol = sizeof out;
          iconv(cd, nullptr, nullptr, nullptr, nullptr);
          if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || ol != 4) continue;
          const char32_t c = char32_t(out[0]) | char32_t(out[1]) << 8 | char32_t(out[2]) << 16 | char32_t(out[3]) << 24;
          if (c >= 0x2E80 && c <= 0xFFFF) chars.push_back(c);
        }
      iconv_close(cd);
    }
    std::sort(chars.begin(), chars.end());
    std::vector<ImWchar> r;
    for (char32_t c : chars) {
      const ImWchar w = static_cast<ImWchar>(c);
      if (!r.empty() && (r.back() == w || r.back() + 1 == w))
        r.back() = w;
      else
        r.insert(r.end(), {w, w});
    }
    r.push_back(0);
    return r;
  }());
  return ranges.data();
}

const ImWchar* ranges_for_system(const FontData& face, ImFontAtlas* atlas) {
  // The name ends in "#index"; the candidate's slot is not kept, so choose by the face's script
  // coverage: collections carry Japanese first and the others after.
  if (face.name.find("CJK") != std::string::npos) {
    switch (face.index) {
      case 0: return joined_all({atlas->GetGlyphRangesJapanese(), kEnclosedAndTechnical});
      case 1: return joined_all({kKorean, kEnclosedAndTechnical});
      case 3:
        return joined_all(
            {traditional_common(), atlas->GetGlyphRangesChineseSimplifiedCommon(), kEnclosedAndTechnical});
      default: return joined_all({atlas->GetGlyphRangesChineseSimplifiedCommon(), kEnclosedAndTechnical});
    }
  }
  if (face.name.find("Nanum") != std::string::npos) return kKorean;
  if (face.name.find("DejaVu") != std::string::npos || face.name.find("Arial") != std::string::npos) return kBroad;
  return joined_all({atlas->GetGlyphRangesChineseSimplifiedCommon(), kEnclosedAndTechnical});
}

// What a compiled-in face is asked for where it falls back in a family after its first face:
// the script or the signs it is carried for (null for a face that does not fall back).
const ImWchar* fallback_ranges(std::string_view name) {
  if (name == "Ubuntu-Light" || name == "UbuntuLightExt") return kLatin;
  if (name == "NotoSansSymbols2") return kTechnical;
  if (name == "Vazirmatn") return kArabicAndMarks;
  if (name == "NotoSansArabic") return kArabic;
  if (name == "NotoSansHebrew") return kHebrew;
  if (name == "NotoMusic") return kMusic;
  return nullptr;
}

// Every character a face has a glyph for, as ranges (control characters left out: the toolkit
// lays those out itself). Worked out once per face for the process, and never destroyed (as the
// lists above).
const ImWchar* whole_coverage(std::span<const uint8_t> bytes) {
  static auto& m = *new std::mutex;
  static auto& known = *new std::map<const uint8_t*, std::vector<ImWchar>>;
  {
    std::lock_guard<std::mutex> lock(m);
    if (auto it = known.find(bytes.data()); it != known.end()) return it->second.data();
  }
  std::vector<ImWchar> ranges;
  {
    std::lock_guard<std::mutex> lock(freetype_lock());
    FT_Face face = nullptr;
    if (!bytes.empty() && freetype_library() &&
        FT_New_Memory_Face(freetype_library(), bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) == 0) {
      FT_UInt gi = 0;
      for (FT_ULong c = FT_Get_First_Char(face, &gi); gi != 0; c = FT_Get_Next_Char(face, c, &gi)) {
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c > 0x10FFFF) continue;
        const ImWchar w = static_cast<ImWchar>(c);
        if (!ranges.empty() && ranges.back() + 1 == w)
          ranges.back() = w;
        else
          ranges.insert(ranges.end(), {w, w});
      }
      FT_Done_Face(face);
    }
  }
  ranges.push_back(0);
  std::lock_guard<std::mutex> lock(m);
  return known.emplace(bytes.data(), std::move(ranges)).first->second.data();
}

bool in_ranges(const ImWchar* ranges, char32_t c) {
  for (const ImWchar* r = ranges; r && r[0] != 0; r += 2)
    if (c >= r[0] && c <= r[1]) return true;
  return false;
}

// A face's line height (ascender to descender) in ems; 0 when it cannot be read. The toolkit
// rasterises a face at a pixel size that is this line height, so faces with tall lines (music
// fonts above all) come out with small ems.
// Each face is opened once for it (opening a compressed face inflates all of it, and the first
// atlas alone asks about the same few faces some twenty times); the bytes are compiled in or
// mapped for the process, so where they lie names the face.
float line_height_in_em(std::span<const uint8_t> bytes, uint32_t index) {
  if (bytes.empty()) return 0;
  std::lock_guard<std::mutex> lock(freetype_lock());
  if (!freetype_library()) return 0;
  struct Known {
    const uint8_t* data;
    std::size_t size;
    uint32_t index;
    float height;
  };
  // (never destroyed: a build still running on a worker when the process ends asks it)
  static auto& known = *new std::vector<Known>;
  for (const Known& k : known)
    if (k.data == bytes.data() && k.size == bytes.size() && k.index == index) return k.height;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(freetype_library(), bytes.data(), static_cast<FT_Long>(bytes.size()), static_cast<FT_Long>(index),
                         &face) != 0)
    return 0;
  float h = 0;
  if (face->units_per_EM > 0 && face->ascender > face->descender)
    h = float(face->ascender - face->descender) / float(face->units_per_EM);
  FT_Done_Face(face);
  known.push_back({bytes.data(), bytes.size(), index, h});
  return h;
}

// Adds a face whose em is `em` pixels: the raster size given to the toolkit is the face's own
// line height at that em, so that every face merged into a family draws its glyphs at the same
// em as the family's first face instead of at the same line height.
ImFont* add(ImFontAtlas* atlas, std::span<const uint8_t> bytes, uint32_t index, float em, const ImWchar* ranges,
            bool merge, unsigned flags = 0) {
  if (bytes.empty()) return nullptr;
  const float line = line_height_in_em(bytes, index);
  ImFontConfig cfg;
  cfg.FontData = const_cast<uint8_t*>(bytes.data());
  cfg.FontDataSize = static_cast<int>(bytes.size());
  cfg.FontDataOwnedByAtlas = false;  // static or mapped bytes: referenced, never copied
  cfg.FontNo = static_cast<int>(index);
  // The rasteriser takes whole pixels.
  cfg.SizePixels = line > 0 ? std::max(1.0f, std::round(em * line)) : em;
  cfg.GlyphRanges = ranges;
  cfg.MergeMode = merge;
  cfg.FontBuilderFlags = flags;
  cfg.OversampleH = cfg.OversampleV = 1;
  return atlas->AddFont(&cfg);
}

bool face_has_glyphs(std::span<const uint8_t> bytes, uint32_t index) { return !bytes.empty() && face_parses(bytes, index); }

void blit_emoji(ImFontAtlas* atlas, const std::vector<PendingEmoji>& pending, std::span<const uint8_t> bytes) {
  if (pending.empty()) return;
  std::lock_guard<std::mutex> lock(freetype_lock());
  FT_Face face = nullptr;
  if (!freetype_library() ||
      FT_New_Memory_Face(freetype_library(), bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0)
    return;
  if (face->num_fixed_sizes > 0) FT_Select_Size(face, 0);
  unsigned char* pixels = nullptr;
  int tw = 0, th = 0;
  atlas->GetTexDataAsRGBA32(&pixels, &tw, &th);
  // Several families show the same emoji: each bitmap is decoded once, for every square of it.
  std::vector<const PendingEmoji*> order;
  for (const PendingEmoji& e : pending) order.push_back(&e);
  std::stable_sort(order.begin(), order.end(),
                   [](const PendingEmoji* a, const PendingEmoji* b) { return a->glyph < b->glyph; });
  FT_UInt loaded = 0;
  bool usable = false;
  for (const PendingEmoji* ep : order) {
    const PendingEmoji& e = *ep;
    const ImFontAtlasCustomRect* r = atlas->GetCustomRectByIndex(e.rect);
    if (!r || !r->IsPacked()) continue;
    if (!usable || loaded != e.glyph) {
      loaded = e.glyph;
      usable = FT_Load_Glyph(face, e.glyph, FT_LOAD_COLOR) == 0;
    }
    if (!usable) continue;
    const FT_Bitmap& bm = face->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_BGRA || bm.width == 0 || bm.rows == 0) continue;
    const int px = e.px;
    const float scale = std::max(float(bm.width), float(bm.rows)) / float(px);
    const float ox = (px - bm.width / scale) * 0.5f, oy = (px - bm.rows / scale) * 0.5f;
    for (int y = 0; y < px; ++y) {
      for (int x = 0; x < px; ++x) {
        // Box filter over the source pixels covered by this destination pixel.
        float sx0 = (x - ox) * scale, sy0 = (y - oy) * scale;
        float acc[4] = {0, 0, 0, 0};
        int n = 0;
        for (int sy = int(std::floor(sy0)); sy < int(std::ceil(sy0 + scale)); ++sy) {
          for (int sx = int(std::floor(sx0)); sx < int(std::ceil(sx0 + scale)); ++sx) {
            ++n;
            if (sx < 0 || sy < 0 || sx >= int(bm.width) || sy >= int(bm.rows)) continue;
            const uint8_t* p = bm.buffer + sy * bm.pitch + sx * 4;
            acc[0] += p[2];
            acc[1] += p[1];
            acc[2] += p[0];
            acc[3] += p[3];
          }
        }
        unsigned char* d = pixels + ((r->Y + y) * tw + (r->X + x)) * 4;
        if (n == 0 || acc[3] <= 0) {
          d[0] = d[1] = d[2] = d[3] = 0;
          continue;
        }
        // The bitmap is premultiplied; the atlas holds straight alpha.
        for (int k = 0; k < 3; ++k) d[k] = static_cast<unsigned char>(std::min(255.0f, acc[k] * 255.0f / acc[3]));
        d[3] = static_cast<unsigned char>(std::min(255.0f, acc[3] / n));
      }
    }
    if (ImFontGlyph* g = const_cast<ImFontGlyph*>(e.font->FindGlyphNoFallback(static_cast<ImWchar>(e.cp))))
      g->Colored = 1;
  }
  FT_Done_Face(face);
}

}  // namespace

namespace {
bool g_lean = false;
}  // namespace

void use_lean_fonts(bool lean) { g_lean = lean; }

namespace {

bool still_built(const AtlasFonts& r) {
  for (ImFont* f : r.atlas->Fonts)
    if (f == r.set.proportional) return true;
  return false;
}

}  // namespace

std::vector<ImFontAtlas*>& font_atlases::first_atlases() {
  static std::vector<ImFontAtlas*> a;
  return a;
}

namespace {

// The music family's size is its em (four staff spaces), as engravers count it; it is
// rasterised at this em.
constexpr float kMusicEm = 24.0f;
// The glyph atlas's width in texels (the height follows from what it holds).
constexpr int kAtlasWidth = 2047;

// Makes a built font's size its em: the toolkit scales a font by size over `FontSize`, which it
// sets to the raster line height. The glyphs were rasterised at an em of `em` pixels; the line
// becomes one em high with the baseline across its middle (music glyphs sit on and around it).
void size_by_em(ImFont* font, float em) {
  const float shift = std::round(em / 2) - std::round(font->Ascent);
  for (ImFontGlyph& g : font->Glyphs) {
    g.Y0 += shift;
    g.Y1 += shift;
  }
  font->FontSize = em;
  font->Ascent = std::round(em / 2);
  font->Descent = font->Ascent - em;
}

// Rasterises the families into `atlas`: the work an atlas file saves.
FontSet rasterise(ImFontAtlas* atlas, Breadth breadth, const FontDefinitions& definitions,
                  const std::vector<FontData>& system) {
  FontSet set;
  const bool lean = breadth != Breadth::Whole, first = breadth == Breadth::FirstFrame;
  auto face_data = [&](std::string_view name) { return definitions.data(name); };
  const FamilyLists lists = lean ? font_families(system) : definitions.families;
  set.proportional_faces = lists.proportional;
  set.monospace_faces = lists.monospace;
  set.serif_faces = lists.serif;
  set.smufl_faces = lists.smufl;

  atlas->Clear();
  // Sides that are not powers of two, as page images' are: a software OpenGL samples both with
  // one pixel program (it builds one for each kind of texture a shader meets, and a build costs
  // about what a bare window takes to show its first frame).
  atlas->TexDesiredWidth = kAtlasWidth;
  atlas->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  // Hinting is chosen per family (the toolkit adds the atlas's flags to every font's).
  atlas->FontBuilderFlags = 0;
  // Two empty texels between glyphs: the margin each quad takes samples only empty ones.
  atlas->TexGlyphPadding = 2 * static_cast<int>(kGlyphMargin);
  std::vector<PendingEmoji> emoji;
  const auto emoji_bytes = face_data("NotoColorEmoji");
  const bool have_emoji = !lean && face_has_glyphs(emoji_bytes, 0);
  // The toolkit's technical signs, in the whole set (as its emoji); with them at hand their
  // single-colour signs stay: the colour face's would replace them.
  const auto symbols_bytes = face_data("NotoSansSymbols2");
  const bool have_symbols = !lean && face_has_glyphs(symbols_bytes, 0);
  const bool text_signs = have_symbols;

  // The colour face's emoji in `font`, each as a square put in after the build; those an earlier
  // face of the family was asked for and has stay that face's.
  auto add_emoji = [&](ImFont* font, float px,
                       const std::vector<std::pair<std::span<const uint8_t>, const ImWchar*>>& before) {
    std::lock_guard<std::mutex> lock(freetype_lock());
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(freetype_library(), emoji_bytes.data(), static_cast<FT_Long>(emoji_bytes.size()), 0, &face) !=
        0)
      return;
    std::vector<std::pair<FT_Face, const ImWchar*>> earlier;
    for (const auto& [bytes, ranges] : before) {
      FT_Face f = nullptr;
      if (!bytes.empty() &&
          FT_New_Memory_Face(freetype_library(), bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &f) == 0)
        earlier.push_back({f, ranges});
    }
    const int size = static_cast<int>(std::lround(px));
    for (auto [a, b] : kEmoji)
      for (char32_t cp = a; cp <= b; ++cp) {
        if (text_signs && std::find(std::begin(kTextSigns), std::end(kTextSigns), cp) != std::end(kTextSigns)) continue;
        const FT_UInt gi = FT_Get_Char_Index(face, cp);
        if (gi == 0) continue;
        if (std::any_of(earlier.begin(), earlier.end(), [&](const auto& e) {
              return in_ranges(e.second, cp) && FT_Get_Char_Index(e.first, cp) != 0;
            }))
          continue;
        const int id = atlas->AddCustomRectFontGlyph(font, static_cast<ImWchar>(cp), size, size, float(size) + 1.0f,
                                                     ImVec2(0.5f, std::round(px * 0.05f)));
        emoji.push_back({id, gi, cp, font, size});
      }
    for (const auto& e : earlier) FT_Done_Face(e.first);
    FT_Done_Face(face);
  };

  // One merged toolkit font per family and raster size; later faces only fill glyphs the
  // earlier ones lack, so the order is the fallback order.
  // A text family's size is its first face's line height, as the toolkit counts it; the faces
  // after it take that face's em.
  // The first screen's families: Latin text, the music signs and the interface's signs, from the
  // faces compiled in.
  auto build_first_family = [&](std::string_view lead, std::string_view lead2, float px, unsigned hinting) -> ImFont* {
    const float line = line_height_in_em(face_data(lead), 0);
    const float em = line > 0 ? px / line : px;
    ImFont* font = add(atlas, face_data(lead), 0, em, kFirstScreen, false, hinting);
    if (!font) font = atlas->AddFontDefault();
    if (!lead2.empty()) add(atlas, face_data(lead2), 0, em, kLatinExtended, true, hinting);
    add(atlas, face_data("NotoMusic"), 0, em, kMusicSigns, true, hinting);
    add(atlas, face_data("EBGaramond"), 0, em, kPunctuation, true, hinting);
    add(atlas, face_data("Hack"), 0, em, kCarriedSigns, true, hinting);
    return font;
  };

  // A family of the definitions, its faces merged in the order its list names them. The first
  // face gives every glyph it has; the scripts and signs each later face is carried for name the
  // characters the family holds beyond it (the whole of every face would take the atlas past
  // what the graphics can hold), and each of those characters is drawn by the first face of the
  // list that has it, as though the faces were whole.
  // With `own_tail` the family rasterises every face of its list, the system's and the emoji
  // too; without, it stops at the system's faces (it takes their marks alone, which the serif
  // face's come after) and the rest is lent from the body family after the build: the same
  // list goes on there in the same order (see borrow_missing).
  auto build_family = [&](const std::vector<std::string>& faces, float px, bool own_tail,
                          unsigned hinting = ImGuiFreeTypeBuilderFlags_LightHinting) -> ImFont* {
    if (faces.empty()) return nullptr;
    auto system_face = [&](const std::string& name) -> const FontData* {
      if (name.rfind("system:", 0) != 0) return nullptr;
      const auto it = std::find_if(system.begin(), system.end(), [&](const FontData& f) { return f.name == name; });
      return it == system.end() ? nullptr : &*it;
    };
    std::vector<const ImWchar*> carried = {kCombiningMarks};
    for (std::size_t i = 1; i < faces.size(); ++i) {
      if (const FontData* f = system_face(faces[i]))
        carried.push_back(ranges_for_system(*f, atlas));
      else if (const ImWchar* r = fallback_ranges(faces[i]); r && (faces[i] != "NotoSansSymbols2" || have_symbols))
        carried.push_back(r);
    }
    const ImWchar* held = joined_all(carried);
    const float line = line_height_in_em(face_data(faces.front()), 0);
    const float em = line > 0 ? px / line : px;
    ImFont* font = add(atlas, face_data(faces.front()), 0, em, whole_coverage(face_data(faces.front())), false, hinting);
    if (!font) font = atlas->AddFontDefault();
    // The faces merged so far with what each was asked for: an emoji is a glyph of its own, put
    // in after the build, which would take the place of an earlier face's.
    std::vector<std::pair<std::span<const uint8_t>, const ImWchar*>> before = {
        {face_data(faces.front()), whole_coverage(face_data(faces.front()))}};
    for (std::size_t i = 1; i < faces.size(); ++i) {
      const std::string& name = faces[i];
      if (name == "NotoColorEmoji") {
        if (own_tail && have_emoji) add_emoji(font, px, before);
        continue;
      }
      if (name.rfind("system:", 0) == 0) {
        if (const FontData* f = system_face(name))
          add(atlas, f->bytes, f->index, em, own_tail ? held : kCombiningMarks, true, hinting);
        continue;
      }
      if (!fallback_ranges(name) || (name == "NotoSansSymbols2" && !have_symbols)) continue;
      add(atlas, face_data(name), 0, em, held, true, hinting);
      before.push_back({face_data(name), held});
    }
    // The marks no face before has, from the carried serif face (it holds nearly all of them),
    // so that they show where the system has no broad face too.
    add(atlas, face_data("EBGaramond"), 0, em, kCombiningMarks, true, hinting);
    return font;
  };

  const unsigned light = ImGuiFreeTypeBuilderFlags_LightHinting;
  // Most chrome text is 10 to 15 pixels. Drawn from the 18-pixel glyphs, shrunk on the GPU, thin
  // stems fall between the texels that are sampled and fade out ("d" reads as "c"); that text is
  // drawn from glyphs rasterised at 13 pixels, fully hinted, so that stems are whole pixels that
  // a little shrinking or growing cannot lose.
  if (first) {
    set.proportional = build_first_family("Ubuntu-Light", "UbuntuLightExt", 18.0f, light);
    set.proportional_small = build_first_family("Ubuntu-Light", "UbuntuLightExt", kSmallTextPx, 0);
    set.proportional_large = build_first_family("Ubuntu-Light", "UbuntuLightExt", 32.0f, light);
    set.monospace = build_first_family("Hack", "", 16.0f, light);
    set.serif = build_first_family("EBGaramond", "Ubuntu-Light", 18.0f, light);
  } else {
    set.proportional = build_family(lists.proportional, 18.0f, true);
    set.proportional_small = build_family(lists.proportional, kSmallTextPx, true, 0);
    set.proportional_large = build_family(lists.proportional, 32.0f, false);
    set.monospace = build_family(lists.monospace, 16.0f, false);
    set.serif = build_family(lists.serif, 18.0f, false);
    // The words among the notation marks (cresc., rit., a tempo): the text face's own italic, in
    // the whole set only (the first frame draws no such word; until the whole set is up they are
    // drawn upright). Those words are a fixed few in Latin letters, so the family is that face
    // alone; the glyphs of other scripts and signs would only grow the atlas (each texel is held
    // twice, in the atlas and in the texture made of it), and any the face lacks is lent from the
    // upright family below.
    const float italic_line = line_height_in_em(face_data("UbuntuLightItalic"), 0);
    set.italic = add(atlas, face_data("UbuntuLightItalic"), 0, italic_line > 0 ? 18.0f / italic_line : 18.0f, kLatin,
                     false, light);
  }
  if (!first) {  // (the music font's private-use range is large)
    // Every glyph of both faces: the family is two faces of a few thousand glyphs at one size.
    set.smufl = add(atlas, face_data("Bravura"), 0, kMusicEm, whole_coverage(face_data("Bravura")), false, light);
    if (set.smufl)
      add(atlas, face_data("NotoMusic"), 0, kMusicEm, whole_coverage(face_data("NotoMusic")), true, light);
  }
  atlas->Build();
  if (set.smufl) size_by_em(set.smufl, kMusicEm);
  if (have_emoji) blit_emoji(atlas, emoji, emoji_bytes);
  add_glyph_margins(atlas);
  match_advances(set.proportional_small, set.proportional);
  for (ImFont* f : {set.proportional_large, set.monospace, set.serif, set.italic}) borrow_missing(f, set.proportional);
  for (ImFont* f :
       {set.proportional, set.proportional_small, set.proportional_large, set.monospace, set.serif, set.italic}) {
    add_stand_ins(f);
    add_invisible(f);
    hang_marks_back(f);
  }
  return set;
}

}  // namespace

FontSet font_atlases::build_into(ImFontAtlas* atlas, Breadth breadth, const FontDefinitions& definitions,
                                 const std::function<void(AtlasFile)>& later) {
  const std::vector<FontData> system = breadth == Breadth::Whole ? definitions.system_faces() : std::vector<FontData>{};
  const std::string key = cache_key(breadth, system);
  FontSet set;
  const Loaded found = load_cached(atlas, set, breadth, key);
  if (found.loaded) return set;
  set = rasterise(atlas, breadth, definitions, system);
  count_rasterised();
  if (!later) {
    store_cached(atlas, set, breadth, key, found.rejected);
  } else if (auto file = atlas_file_of(atlas, set, breadth, key, found.rejected)) {
    later(std::move(*file));
  }
  return set;
}

const FontSet& install_font_definitions(ImFontAtlas* atlas, const FontDefinitions& definitions) {
  auto& reg = registry();
  for (auto it = reg.begin(); it != reg.end(); ++it) {
    if ((*it)->atlas != atlas) continue;
    if (still_built(**it) && (*it)->definitions == definitions) return (*it)->set;
    reg.erase(it);
    break;
  }
  auto entry = std::make_unique<AtlasFonts>();
  entry->atlas = atlas;
  entry->definitions = definitions;
  forget_atlas_at_shutdown(atlas);
  const bool first = std::find(first_atlases().begin(), first_atlases().end(), atlas) != first_atlases().end();
  // (a window's first atlas is on the way to its first frame: its file waits until that is up)
  entry->set = first ? build_into(atlas, Breadth::FirstFrame, definitions, write_after_first_screen)
                     : build_into(atlas, g_lean ? Breadth::CompiledIn : Breadth::Whole, definitions);
  registry().push_back(std::move(entry));
  return registry().back()->set;
}

}  // namespace client::theme

namespace client::theme {

const FontSet* current_fonts() {
  if (!ImGui::GetCurrentContext()) return nullptr;
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  for (auto& r : registry())
    if (r->atlas == atlas && still_built(*r)) return &r->set;
  return nullptr;
}

}  // namespace client::theme

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_TRUETYPE_TABLES_H

#include "imgui.h"
#include "imgui_freetype.h"

#include "client/src/theme/draw.hpp"
#include "client/src/theme/font_atlases.hpp"
#include "client/src/theme/fallback_fonts.hpp"
#include "client/src/theme/fonts.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::theme {
namespace {

TEST(ThemeFonts, LocaleOrder) {
  struct Case {
    std::optional<std::string_view> locale;
    std::vector<uint8_t> order;
  };
  const std::vector<uint8_t> han = {1, 2, 0, 3, 4};
  const Case cases[] = {
      {"zh_TW", {2, 1, 0, 3, 4}},
      {"zh-Hant-HK", {2, 1, 0, 3, 4}},
      {"ZH_mo", {2, 1, 0, 3, 4}},
      {"zh_CN", han},
      {"zh", han},
      {"ja_JP", {0, 1, 2, 3, 4}},
      {"ko-KR", {3, 1, 2, 0, 4}},
      {std::nullopt, han},
      {"j", han},
      {"en_US", han},
  };
  for (const auto& c : cases) EXPECT_EQ(slot_order(han_first(c.locale)), c.order) << c.locale.value_or("none");
}

TEST(ThemeFonts, CandidateLists) {
  auto linux_list = candidates(Platform::Other);
  ASSERT_EQ(linux_list.size(), 33u);  // 20 Noto CJK, 9 Han, 1 Korean, 3 broad
  EXPECT_EQ(linux_list[0], (Candidate{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0, 0}));
  EXPECT_EQ(linux_list[5], (Candidate{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2, 1}));
  EXPECT_EQ(linux_list[15].index, 1u);
  EXPECT_EQ(linux_list[32], (Candidate{"/usr/share/fonts/TTF/DejaVuSans.ttf", 0, 4}));
  EXPECT_EQ(linux_list[29], (Candidate{"/usr/share/fonts/truetype/nanum/NanumGothic.ttf", 0, 3}));
  for (const Candidate& c : linux_list) EXPECT_LE(c.slot, 4u) << c.path;
  EXPECT_EQ(candidates(Platform::MacOS).size(), 7u);
  EXPECT_EQ(candidates(Platform::Windows).size(), 11u);
}

// The Debian collection holds the four CJK faces; each slot takes one face of the same file.
TEST(ThemeFonts, NotoCjkCollectionFillsFourSlots) {
  auto faces = load_from(candidates(Platform::Other), slot_order(1));
  std::vector<std::string> names;
  for (const auto& f : faces) names.push_back(f.name);
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(names[0], "system:NotoSansCJK-Regular.ttc#2");
  EXPECT_EQ(names[1], "system:NotoSansCJK-Regular.ttc#3");
  EXPECT_EQ(names[2], "system:NotoSansCJK-Regular.ttc#0");
  EXPECT_EQ(names[3], "system:NotoSansCJK-Regular.ttc#1");
}

TEST(ThemeFonts, MissingFilesAndRepeatedFacesAddNothing) {
  std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::vector<Candidate> list = {{"/nonexistent/a.ttc", 0, 1},
                                 {"/etc/hostname", 0, 1},  // missing, then not a font
                                 {dejavu, 0, 1},
                                 {dejavu, 0, 2},
                                 {dejavu, 0, 0},  // the same face for three slots
                                 {"/nonexistent/b.ttf", 0, 3}};
  auto faces = load_from(list, slot_order(1));
  std::vector<std::string> names;
  for (const auto& f : faces) names.push_back(f.name);
  if (FILE* f = std::fopen(dejavu.c_str(), "rb")) {
    std::fclose(f);
    EXPECT_EQ(names, std::vector<std::string>{"system:DejaVuSans.ttf#0"});
  } else {
    EXPECT_TRUE(names.empty());
  }
  std::size_t opens = mapped_file_opens();
  (void)load_from(list, slot_order(1));
  EXPECT_EQ(mapped_file_opens(), opens);  // each path is opened at most once per process
}

TEST(ThemeFonts, FamiliesFallBackInOrder) {
  std::vector<FontData> sys = {{"system:x.ttc#0", {}, 0}};
  FamilyLists f = font_families(sys);
  EXPECT_EQ(f.smufl, (std::vector<std::string>{"Bravura", "NotoMusic"}));
  ASSERT_FALSE(f.serif.empty());
  EXPECT_EQ(f.serif.front(), "EBGaramond");
  EXPECT_TRUE(std::equal(f.proportional.begin(), f.proportional.end(), f.serif.begin() + 1));
  auto pos = [&](const std::vector<std::string>& v, const char* n) {
    return std::find(v.begin(), v.end(), n) - v.begin();
  };
  EXPECT_LT(pos(f.proportional, "Vazirmatn"), pos(f.proportional, "NotoSansArabic"));
  EXPECT_LT(pos(f.proportional, "NotoSansHebrew"), pos(f.proportional, "NotoMusic"));
  // The toolkit's own faces first, the technical signs among them, then the scripts' faces.
  EXPECT_EQ(f.proportional,
            (std::vector<std::string>{"Ubuntu-Light", "UbuntuLightExt", "NotoColorEmoji", "NotoSansSymbols2", "Vazirmatn",
                                      "NotoSansArabic", "NotoSansHebrew", "NotoMusic", "system:x.ttc#0"}));
  EXPECT_EQ(f.proportional.back(), "system:x.ttc#0");
  EXPECT_EQ(f.monospace.back(), "system:x.ttc#0");
}

// The definitions hold every face's data under its name in the order the faces are added (the
// toolkit's own, the five compiled-in ones, the system's, EB Garamond last), referenced rather than
// copied, with the families; made twice they are equal and no file is opened again.
TEST(ThemeFonts, DefinitionsHoldEveryFaceByNameThenTheFamilies) {
  const std::size_t opens_before = mapped_file_opens();
  const FontDefinitions d = font_definitions();
  const std::vector<FontData>& system = system_fallbacks();
  std::vector<std::string> expected = {"Ubuntu-Light", "UbuntuLightExt",  "UbuntuLightItalic", "Hack",
                                       "NotoColorEmoji", "NotoSansSymbols2", "Vazirmatn", "NotoSansArabic",
                                       "NotoSansHebrew", "NotoMusic",        "Bravura"};
  for (const FontData& f : system) expected.push_back(f.name);
  expected.push_back("EBGaramond");
  std::vector<std::string> names;
  for (const FontData& f : d.fonts) names.push_back(f.name);
  EXPECT_EQ(names, expected);
  for (const char* n : {"Vazirmatn", "NotoSansArabic", "NotoSansHebrew", "NotoMusic", "Bravura", "EBGaramond"}) {
    EXPECT_EQ(d.data(n).data(), compiled_font(n).data()) << n;
    EXPECT_FALSE(d.data(n).empty()) << n;
  }
  EXPECT_TRUE(d.data("NoSuchFace").empty());
  EXPECT_EQ(d.system_faces().size(), system.size());
  EXPECT_EQ(d.families.smufl, (std::vector<std::string>{"Bravura", "NotoMusic"}));
  ASSERT_EQ(d.families.serif.size(), d.families.proportional.size() + 1);
  EXPECT_EQ(d.families.serif.front(), "EBGaramond");
  EXPECT_TRUE(std::equal(d.families.proportional.begin(), d.families.proportional.end(), d.families.serif.begin() + 1));
  EXPECT_TRUE(font_definitions() == d);
  // (the first call of the process looks for the system's faces; later ones open nothing)
  const std::size_t opens = mapped_file_opens();
  (void)font_definitions();
  EXPECT_EQ(mapped_file_opens(), opens);
  EXPECT_GE(opens, opens_before);
}

// Installing the same definitions again keeps the atlas as built; other definitions build it anew.
TEST(ThemeFonts, InstallingEqualDefinitionsKeepsTheAtlas) {
  const std::string kept_folder = atlas_cache_folder();
  use_atlas_cache(std::string());  // (no atlas files: every build rasterises)
  use_lean_fonts(true);
  ImFontAtlas atlas;
  const FontDefinitions d = font_definitions();
  const std::size_t before = font_atlases::rasterised_atlases();
  const FontSet* first = &install_font_definitions(&atlas, d);
  EXPECT_EQ(font_atlases::rasterised_atlases(), before + 1);
  EXPECT_EQ(&install_font_definitions(&atlas, font_definitions()), first);
  EXPECT_EQ(font_atlases::rasterised_atlases(), before + 1);
  FontDefinitions other = d;
  other.families.serif.pop_back();
  (void)install_font_definitions(&atlas, other);
  EXPECT_EQ(font_atlases::rasterised_atlases(), before + 2);
  (void)install_font_definitions(&atlas, other);
  EXPECT_EQ(font_atlases::rasterised_atlases(), before + 2);
  font_atlases::registry().erase(std::remove_if(font_atlases::registry().begin(), font_atlases::registry().end(),
                                                [&](const auto& r) { return r->atlas == &atlas; }),
                                 font_atlases::registry().end());
  use_lean_fonts(false);
  use_atlas_cache(kept_folder);
}

// Every compiled-in face is readable by the rasteriser and the installed
// families carry Hebrew, Arabic presentation forms, the G clef and an emoji.
// The compiled-in faces are the families, versions and outline kinds the build notes name: a
// package that ships another release shows here, not in a changed glyph somewhere.
TEST(ThemeFonts, CompiledInFacesAreTheNotedReleases) {
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  const struct {
    const char* name;
    const char* family;
    const char* revision;  // the head table's, to thousandths
    bool cff;
  } faces[] = {
      {"Vazirmatn", "Vazirmatn UI", "33.003", false},         {"NotoSansArabic", "Noto Sans Arabic", "2.005", false},
      {"NotoSansHebrew", "Noto Sans Hebrew", "3.000", false}, {"NotoMusic", "Noto Music", "2.000", false},
      {"Bravura", "Bravura", "1.392", true},               {"EBGaramond", "EB Garamond", "0.016", true},
  };
  for (const auto& f : faces) {
    SCOPED_TRACE(f.name);
    const auto bytes = compiled_font(f.name);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(lib, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face), 0);
    EXPECT_STREQ(face->family_name, f.family);
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    ASSERT_NE(head, nullptr);
    char revision[16];
    std::snprintf(revision, sizeof revision, "%.3f", static_cast<double>(head->Font_Revision) / 65536.0);
    EXPECT_STREQ(revision, f.revision);
    EXPECT_EQ(std::string(FT_Get_Font_Format(face)) == "CFF", f.cff) << FT_Get_Font_Format(face);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
}

TEST(ThemeFonts, InstalledFamiliesCoverScriptsMusicAndEmoji) {
  for (const char* name : {"Vazirmatn", "NotoSansArabic", "NotoSansHebrew", "NotoMusic", "Bravura", "EBGaramond",
                           "Ubuntu-Light", "Hack", "NotoColorEmoji", "NotoSansSymbols2"})
    EXPECT_FALSE(compiled_font(name).empty()) << name;
  testing::Harness h(AppTheme::SonataGold, {800, 600}, true);
  const FontSet* fs = current_fonts();
  ASSERT_NE(fs, nullptr);
  for (ImWchar c : {ImWchar(0x05E9), ImWchar(0xFEFB), ImWchar(0xFE91), ImWchar(0x06A9), ImWchar(0x1D11E),
                    ImWchar(0x1F600), ImWchar('A'), ImWchar(0x4E2D)})
    EXPECT_NE(fs->proportional->FindGlyphNoFallback(c), nullptr) << std::hex << int(c);
  EXPECT_TRUE(fs->proportional->FindGlyphNoFallback(0x1F600)->Colored);
  EXPECT_NE(fs->smufl->FindGlyphNoFallback(0xE050), nullptr);  // SMuFL G clef
  // Everyday Traditional Chinese has its glyphs too, not only the simplified forms: "臺灣",
  // "體", "麼", "檯", "鬱" (a score named in them showed "?" for all but the last).
  if (::access("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", R_OK) == 0) {
    for (ImWchar c : {ImWchar(0x81FA), ImWchar(0x7063), ImWchar(0x9AD4), ImWchar(0x9EBC), ImWchar(0x6AAF),
                      ImWchar(0x9B31)}) {
      for (const ImFont* f : {fs->proportional, fs->proportional_small}) {
        EXPECT_NE(f->FindGlyphNoFallback(c), nullptr) << std::hex << int(c) << " in the font of size " << f->FontSize;
      }
    }
  }
  // The broad system face fills the symbols of tool faces and hover texts that no compiled-in
  // text face has: the trigram "☰", the string number's "◎", the harmonic's "◊", the
  // touch stamp's "⬇", the menu path's "▸", the hint's "ℹ".
  if (::access("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", R_OK) == 0) {
    for (ImWchar c : {ImWchar(0x2630), ImWchar(0x25CE), ImWchar(0x25CA), ImWchar(0x2B07), ImWchar(0x25B8),
                      ImWchar(0x2139)}) {
      EXPECT_NE(fs->proportional->FindGlyphNoFallback(c), nullptr) << std::hex << int(c);
    }
    // The circled string numbers "①–⑥" of the View menu's fingering filter are drawn as
    // themselves, not as the plain digits that stand in for them where no face has them.
    for (ImWchar c = 0x2460; c <= 0x2465; ++c) {
      const ImFontGlyph* circled = fs->proportional->FindGlyphNoFallback(c);
      const ImFontGlyph* digit = fs->proportional->FindGlyphNoFallback(ImWchar('1' + (c - 0x2460)));
      ASSERT_NE(circled, nullptr) << std::hex << int(c);
      ASSERT_NE(digit, nullptr);
      EXPECT_NE(circled->U0, digit->U0) << std::hex << int(c) << " is its digit's glyph";
      EXPECT_GT(circled->AdvanceX, digit->AdvanceX) << std::hex << int(c);
    }
  }
  // The media signs of the players' keys come from the toolkit's technical signs: the audition
  // row's "⏸ Pause", "⏹" and "⏺", in body and small text.
  {
    for (ImWchar c : {ImWchar(0x23F8), ImWchar(0x23F9), ImWchar(0x23FA)}) {
      EXPECT_NE(fs->proportional->FindGlyphNoFallback(c), nullptr) << std::hex << int(c);
      EXPECT_NE(fs->proportional_small->FindGlyphNoFallback(c), nullptr) << std::hex << int(c);
    }
    // The audition verdict's thumbs "👍 👎" are drawn in the colour their text asks for (white on
    // a chosen thumb, dark red on the others), and so are the hands-free status mark "⚫" and eye
    // "👁" (green while the camera turns pages, muted while paused), and the magic pen dial's
    // tool glyphs "✂ ✋ 🔊" (in its lit label colour while lit): the same face's single-colour
    // signs, not emoji.
    for (ImWchar c : {ImWchar(0x1F44D), ImWchar(0x1F44E), ImWchar(0x26AB), ImWchar(0x1F441), ImWchar(0x2702),
                      ImWchar(0x270B), ImWchar(0x1F50A)})
      for (const ImFont* f : {fs->proportional, fs->proportional_small, fs->proportional_large}) {
        const ImFontGlyph* g = f->FindGlyphNoFallback(c);
        ASSERT_NE(g, nullptr) << std::hex << int(c);
        EXPECT_FALSE(g->Colored) << std::hex << int(c) << " in the font of size " << f->FontSize;
      }
  }
  EXPECT_NE(fs->serif->FindGlyphNoFallback('g'), nullptr);
  EXPECT_NE(fs->monospace->FindGlyphNoFallback('0'), nullptr);
  // Serif text falls back as proportional text does, and the monospace family and the large
  // proportional raster hold the system faces and the emoji too: a Chinese sign, a Hangul
  // syllable and an emoji missing from their own faces are proportional's glyphs, drawn at the
  // family's own size.
  for (ImWchar c : {ImWchar(0x4E2D), ImWchar(0xD55C), ImWchar(0x1F600)}) {
    const ImFontGlyph* body = fs->proportional->FindGlyphNoFallback(c);
    if (!body) continue;  // (no system face for it here)
    for (const ImFont* f : {fs->serif, fs->monospace, fs->proportional_large}) {
      const ImFontGlyph* g = f->FindGlyphNoFallback(c);
      ASSERT_NE(g, nullptr) << std::hex << int(c) << " in the font of size " << f->FontSize;
      EXPECT_FLOAT_EQ(g->AdvanceX, body->AdvanceX * f->FontSize / fs->proportional->FontSize) << std::hex << int(c);
      EXPECT_EQ(g->U0, body->U0);
      EXPECT_EQ(g->Colored, body->Colored);
    }
  }
  // A sign of EB Garamond's own stays its own.
  EXPECT_NE(fs->serif->FindGlyphNoFallback('g')->U0, fs->proportional->FindGlyphNoFallback('g')->U0);
  // A second installation reuses the atlas and opens no file again.
  std::size_t opens = mapped_file_opens();
  apply_style(h.context(), AppTheme::Nocturn);
  EXPECT_EQ(mapped_file_opens(), opens);
  EXPECT_EQ(current_fonts(), fs);
}

// Menu and label text (10 to 15 pixels) is drawn from glyphs rasterised at 13 pixels, hinted so
// that a stem is a whole column of ink: the 18-pixel glyphs shrunk on the GPU lost the stem of
// "d" at 13 pixels ("Cmc+O"). And a variation selector after a sign draws nothing and takes no
// room, instead of the fallback "?" (no face has a glyph for it).
TEST(ThemeFonts, SmallTextHasItsOwnHintedGlyphsAndVariationSelectorsDrawNothing) {
  for (bool whole : {false, true}) {
    testing::Harness h(AppTheme::SonataGold, {800, 600}, whole);
    const FontSet* fs = current_fonts();
    ASSERT_NE(fs, nullptr);
    ASSERT_NE(fs->proportional_small, nullptr);
    EXPECT_EQ(fs->proportional_small->FontSize, kSmallTextPx);
    struct Row {
      float size;
      ImFont* font;
    };
    for (const Row& r :
         {Row{10, fs->proportional_small}, Row{13, fs->proportional_small}, Row{15, fs->proportional_small},
          Row{16, fs->proportional}, Row{18, fs->proportional}, Row{32, fs->proportional_large}})
      EXPECT_EQ(font_for(Family::Proportional, r.size), r.font) << r.size;

    unsigned char* px = nullptr;
    int tw = 0, th = 0;
    ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&px, &tw, &th);
    const ImFontGlyph* d = fs->proportional_small->FindGlyphNoFallback('d');
    ASSERT_NE(d, nullptr);
    const int x0 = int(std::lround(d->U0 * tw)), x1 = int(std::lround(d->U1 * tw));
    const int y0 = int(std::lround(d->V0 * th)), y1 = int(std::lround(d->V1 * th));
    int solid_column = 0;  // the tallest run of nearly full ink in one column of the glyph
    for (int x = x0; x < x1; ++x) {
      int run = 0;
      for (int y = y0; y < y1; ++y) {
        run = px[y * tw + x] >= 200 ? run + 1 : 0;
        solid_column = std::max(solid_column, run);
      }
    }
    EXPECT_GE(solid_column, (y1 - y0) * 2 / 3) << "the stem of d at " << kSmallTextPx << " px";

    for (ImFont* f : {fs->proportional, fs->proportional_small, fs->serif, fs->monospace}) {
      const ImFontGlyph* vs = f->FindGlyphNoFallback(0xFE0F);
      ASSERT_NE(vs, nullptr);
      EXPECT_FALSE(vs->Visible);
      EXPECT_EQ(vs->AdvanceX, 0.0f);
    }
    EXPECT_EQ(measure_text("\u26A0\uFE0F Disconnected", 13).x, measure_text("\u26A0 Disconnected", 13).x);
  }
}

// Text a user types or pastes into a text mark or a field: every letter and every mark has a
// glyph in each size text is drawn at (a missing one is drawn as the fallback "?"), and each
// combining mark takes no room of its own, so that it is drawn over its letter, not beside it.
TEST(ThemeFonts, TypedLettersAndTheirMarksAllHaveGlyphs) {
  testing::Harness h(AppTheme::SonataGold, {800, 600}, true);
  const FontSet* fs = current_fonts();
  ASSERT_NE(fs, nullptr);
  struct Case {
    const char* name;
    std::u32string text;
    std::u32string marks;  // the combining marks among them
  };
  const Case cases[] = {
      {"precomposed accent", U"café", U""},
      {"decomposed accent", U"café", U"́"},
      {"marks stacked on one letter", U"ạ́̂ ȫ ñ", U"̣́̂̈̄̃"},
      {"Hebrew with points", U"שָׁלוֹם", U"ָֹׁ"},
      {"Arabic with its marks", U"مَرْحَبًا", U"ًَْ"},
      {"emoji with a modifier", U"👍🏽", U""},
  };
  for (const Case& c : cases)
    for (const ImFont* f : {fs->proportional, fs->proportional_small, fs->proportional_large, fs->serif}) {
      for (char32_t cp : c.text)
        EXPECT_NE(f->FindGlyphNoFallback(static_cast<ImWchar>(cp)), nullptr)
            << c.name << ": U+" << std::hex << int(cp) << " in the font of size " << f->FontSize;
      for (char32_t cp : c.marks) {
        if (const ImFontGlyph* g = f->FindGlyphNoFallback(static_cast<ImWchar>(cp))) {
          EXPECT_EQ(g->AdvanceX, 0.0f) << c.name << ": U+" << std::hex << int(cp) << " at " << f->FontSize;
          // An accent of a Latin letter lies over the letter before it, not over the next one.
          if (cp < 0x0590) {
            EXPECT_LT(g->X0 + g->X1, 0.0f) << c.name << ": U+" << std::hex << int(cp) << " at " << f->FontSize;
          }
        }
      }
    }
  // A decomposed accent takes the width of the letter alone, as the precomposed one does.
  EXPECT_EQ(measure_text("cafe\u0301", 18).x, measure_text("cafe", 18).x);
}

}  // namespace
}  // namespace client::theme

namespace client::theme {
namespace {

// A context that owns its atlas takes the fonts with it; the next context, whose atlas may sit at
// the same address, gets fonts of its own and draws with them.
TEST(ThemeFonts, ContextsOwningTheirAtlasOneAfterAnother) {
  use_lean_fonts(true);
  for (int round = 0; round < 3; ++round) {
    ImGuiContext* ctx = ImGui::CreateContext();
    ImGui::SetCurrentContext(ctx);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = {400, 300};
    io.DeltaTime = 1.0f / 60.0f;
    apply_style(ctx, AppTheme::Nocturn);
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(1));
    const FontSet* fs = current_fonts();
    ASSERT_NE(fs, nullptr);
    bool found = false;
    for (ImFont* f : io.Fonts->Fonts) found = found || f == fs->proportional;
    EXPECT_TRUE(found) << "round " << round;
    ImGui::NewFrame();
    ImGui::GetForegroundDrawList()->AddText(fs->proportional, 16.0f, {10, 10}, IM_COL32_WHITE, "Tessaline");
    ImGui::Render();
    EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0);
    ImGui::DestroyContext(ctx);
  }
}

}  // namespace
}  // namespace client::theme

namespace client::theme {
namespace {

// A window's first frame draws with Latin text only; the whole set, built on a worker, is taken
// at the end of a later frame and draws from the next one on.
TEST(ThemeFonts, FirstFrameLatinThenTheWholeSet) {
  ImGuiContext* ctx = ImGui::CreateContext();
  ImGui::SetCurrentContext(ctx);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = {400, 300};
  io.DeltaTime = 1.0f / 60.0f;
  std::mutex m;
  std::condition_variable cv;
  bool built = false;
  start_staged_fonts(ctx, [&] {
    std::lock_guard<std::mutex> lock(m);
    built = true;
    cv.notify_all();
  });
  apply_style(ctx, AppTheme::SonataGold);
  ImFontAtlas* first_atlas = io.Fonts;
  const FontSet* first = current_fonts();
  ASSERT_NE(first, nullptr);
  // Latin-1, Latin Extended ("ř", "ł"), the punctuation ("é", "…", "—") and the interface's signs
  // ("⅓", "▶", "⏷" shown as "▾") and the toolbox's accidentals ("♭", "♮", "♯") first; Hebrew later.
  for (ImWchar c : {ImWchar('A'), ImWchar(0x00E9), ImWchar(0x0159), ImWchar(0x0142), ImWchar(0x2026), ImWchar(0x2014),
                    ImWchar(0x2153), ImWchar(0x25B6), ImWchar(0x23F7), ImWchar(0x266D), ImWchar(0x266E), ImWchar(0x266F)})
    EXPECT_NE(first->proportional->FindGlyphNoFallback(c), nullptr) << std::hex << int(c);
  EXPECT_NE(first->monospace->FindGlyphNoFallback(0x00E9), nullptr);
  EXPECT_NE(first->serif->FindGlyphNoFallback(0x00E9), nullptr);
  EXPECT_EQ(first->proportional->FindGlyphNoFallback(0x05E9), nullptr);
  EXPECT_EQ(first->smufl, nullptr);
  // As in the window, the whole set is taken last in a frame, after its drawing and before the
  // frame is rendered.
  auto frame = [&](bool* adopted) {
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
    if (!io.Fonts->TexID) io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(1));
    ImGui::NewFrame();
    ImGui::GetForegroundDrawList()->AddText(current_fonts()->proportional, 18.0f, {10, 10}, IM_COL32_WHITE,
                                            "Tessaline");
    if (adopted) *adopted = adopt_full_fonts(ctx);
    ImGui::Render();
  };
  frame(nullptr);
  {
    std::unique_lock<std::mutex> lock(m);
    // (a bound only so that a broken build fails instead of hanging)
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::minutes(2), [&] { return built; }));
  }
  bool adopted = false;
  frame(&adopted);
  EXPECT_TRUE(adopted);
  // The first atlas, still to be freed, is not left locked by the frame it was given up in: the
  // toolkit refuses to free a locked atlas.
  EXPECT_FALSE(first_atlas->Locked);
  EXPECT_FALSE(adopt_full_fonts(ctx));  // once
  EXPECT_NE(io.Fonts, first_atlas);
  EXPECT_EQ(io.Fonts->TexID, ImTextureID{});  // the renderer uploads the new atlas
  const FontSet* whole = current_fonts();
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(io.FontDefault, whole->proportional);
  for (ImWchar c : {ImWchar('A'), ImWchar(0x0159), ImWchar(0x05E9), ImWchar(0xFEFB), ImWchar(0x1F600)})
    EXPECT_NE(whole->proportional->FindGlyphNoFallback(c), nullptr) << std::hex << int(c);
  ASSERT_NE(whole->smufl, nullptr);
  EXPECT_NE(whole->smufl->FindGlyphNoFallback(0xE050), nullptr);
  frame(&adopted);  // (and the first atlas is freed at its end)
  EXPECT_FALSE(adopted);
  EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0);
  // A theme applied once the whole set is up installs the same definitions: the set is kept as
  // it is, not built again.
  ImFontAtlas* whole_atlas = io.Fonts;
  const std::string kept_folder = atlas_cache_folder();
  use_atlas_cache(std::string());  // (a build would rasterise, not read a file)
  const std::size_t rasterised = font_atlases::rasterised_atlases();
  apply_style(ctx, AppTheme::Nocturn);
  EXPECT_EQ(font_atlases::rasterised_atlases(), rasterised);
  use_atlas_cache(kept_folder);
  EXPECT_EQ(io.Fonts, whole_atlas);
  EXPECT_EQ(io.FontDefault, whole->proportional);
  ImGui::DestroyContext(ctx);
}

// Quitting while the whole set is still being built does not wait for the build (on a loaded
// machine it takes many seconds), and the build that ends afterwards neither calls the window
// back nor leaves the set to be adopted by a later window.
TEST(ThemeFonts, AWindowClosedDuringTheBuildDoesNotWaitForIt) {
  ImGuiContext* ctx = ImGui::CreateContext();
  ImGui::SetCurrentContext(ctx);
  ImGui::GetIO().IniFilename = nullptr;
  std::mutex m;
  std::condition_variable cv;
  bool release = false, finished = false, called_back = false;
  font_atlases::start_staged_build(
      ctx, [&] { called_back = true; },
      [&](ImFontAtlas*) {
        std::unique_lock<std::mutex> lock(m);
        // (a bound only so that a context that waits for its build fails instead of hanging)
        cv.wait_for(lock, std::chrono::minutes(1), [&] { return release; });
        finished = true;
        cv.notify_all();  // under the lock: the test's state is gone once it is released
        return FontSet{};
      });
  ImGui::DestroyContext(ctx);  // returns while the build still waits
  {
    std::unique_lock<std::mutex> lock(m);
    EXPECT_FALSE(finished);
    release = true;
  }
  cv.notify_all();
  {
    std::unique_lock<std::mutex> lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::minutes(1), [&] { return finished; }));
  }
  // The abandoned build is gone: a new window can start its own.
  ImGuiContext* next = ImGui::CreateContext();
  ImGui::SetCurrentContext(next);
  bool next_built = false;
  font_atlases::start_staged_build(next, [&] {
    std::lock_guard<std::mutex> lock(m);
    next_built = true;
    cv.notify_all();
  }, [](ImFontAtlas*) { return FontSet{}; });
  {
    std::unique_lock<std::mutex> lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::minutes(1), [&] { return next_built; }));
  }
  EXPECT_FALSE(called_back);
  ImGui::DestroyContext(next);
}

}  // namespace
}  // namespace client::theme

#include <ft2build.h>
#include FT_FREETYPE_H

#include "base/src/utf8.hpp"
#include "client/src/theme/draw.hpp"

namespace client::theme {
namespace {

// What `measure` reads of a compiled-in face opened by FreeType; 0 when it cannot be opened.
template <typename Measure>
float read_face(std::string_view face_name, Measure measure) {
  const auto bytes = compiled_font(face_name);
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return 0;
  FT_Face face = nullptr;
  float h = 0;
  if (FT_New_Memory_Face(lib, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) == 0) {
    h = measure(face);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return h;
}

// A glyph's outline height in ems, read by FreeType from the face's own outline.
float outline_height_in_em(std::string_view face_name, char32_t c) {
  return read_face(face_name, [c](FT_Face face) {
    const FT_UInt g = FT_Get_Char_Index(face, c);
    if (g == 0 || FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE) != 0) return 0.0f;
    return float(face->glyph->metrics.height) / float(face->units_per_EM);
  });
}

// The line height of a face in ems, ascender to descender.
float line_in_em(std::string_view face_name) {
  return read_face(face_name,
                   [](FT_Face face) { return float(face->ascender - face->descender) / float(face->units_per_EM); });
}

// Glyphs drawn from a face merged into a family come at the family's em, not at the merged face's
// own (much taller) line height, and the music family's size is its em: the accidentals and the
// G clef of the music face beside text, and the notes of the music font, ink as tall as their
// outlines say. (Drawn at the raster size of their family, so that only rasterising rounds.)
TEST(ThemeFonts, EveryFaceOfAFamilyDrawsAtTheFamilysEm) {
  testing::Harness h;
  const float text_em = 18.0f / line_in_em("Ubuntu-Light");  // the body family is 18 lines high
  struct Case {
    char32_t c;
    Family family;
    float size;
    const char* face;
    float em;
  };
  const Case cases[] = {
      {U'H', Family::Proportional, 18, "Ubuntu-Light", text_em},
      {0x266E, Family::Proportional, 18, "NotoMusic", text_em},   // natural
      {0x266F, Family::Proportional, 18, "NotoMusic", text_em},   // sharp
      {0x266D, Family::Proportional, 18, "NotoMusic", text_em},   // flat
      {0x1D11E, Family::Proportional, 18, "NotoMusic", text_em},  // G clef
      {0xE1D5, Family::Smufl, 24, "Bravura", 24},                 // quarter note, stem up
      {0xE050, Family::Smufl, 24, "Bravura", 24},                 // G clef
      {0xE262, Family::Smufl, 24, "Bravura", 24},                 // sharp
  };
  for (const Case& k : cases) {
    const float expected = outline_height_in_em(k.face, k.c) * k.em;
    ASSERT_GT(expected, 4) << std::hex << uint32_t(k.c);
    const auto box = text_ink_box(base::utf8_of(k.c), k.size, k.family);
    ASSERT_TRUE(box) << std::hex << uint32_t(k.c);
    EXPECT_NEAR(box->height(), expected, std::max(1.5f, 0.08f * expected)) << std::hex << uint32_t(k.c);
  }
  // The music family's line is one em high.
  EXPECT_NEAR(measure_text(base::utf8_of(0xE1D5), 24, Family::Smufl).y, 24, 0.01);
}

}  // namespace
}  // namespace client::theme

namespace client::theme {
namespace {

// One glyph as an atlas holds it: its box, advance and pixels.
struct DrawnGlyph {
  float x0, y0, x1, y1, advance;
  std::vector<unsigned char> pixels;
  friend bool operator==(const DrawnGlyph&, const DrawnGlyph&) = default;
};

DrawnGlyph drawn(ImFontAtlas& atlas, const ImFont* font, ImWchar c) {
  unsigned char* px = nullptr;
  int tw = 0, th = 0;
  atlas.GetTexDataAsAlpha8(&px, &tw, &th);
  const ImFontGlyph* g = font->FindGlyphNoFallback(c);
  if (!g) return {};
  DrawnGlyph out{g->X0, g->Y0, g->X1, g->Y1, g->AdvanceX, {}};
  const int x0 = int(std::lround(g->U0 * tw)), x1 = int(std::lround(g->U1 * tw));
  const int y0 = int(std::lround(g->V0 * th)), y1 = int(std::lround(g->V1 * th));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) out.pixels.push_back(px[y * tw + x]);
  return out;
}

// Each family draws a sign from the first face of its list that has it: the serif family from EB
// Garamond wherever it has the sign (its Greek and Cyrillic too), and otherwise exactly as
// proportional text does; the body family from the technical signs' face, the scripts' faces,
// then the system's faces in their order; the monospaced family from its own face, then the
// text face's two files. A glyph
// drawn from a face is that face's own, rasterised at the family's em (the same advance and ink
// as in an atlas of its own); a glyph lent by the body family is the body family's very quad.
TEST(ThemeFonts, EachFamilyDrawsASignFromTheFirstFaceOfItsListThatHasIt) {
  const FontDefinitions defs = font_definitions();
  const std::vector<FontData> system = defs.system_faces();
  const std::string dejavu = "system:DejaVuSans.ttf#0";
  auto has_face = [&](const std::string& name) {
    return std::any_of(system.begin(), system.end(), [&](const FontData& f) { return f.name == name; });
  };
  if (!has_face(dejavu) || system.empty() || system.front().name.find("NotoSansCJK") == std::string::npos)
    GTEST_SKIP() << "needs the Noto CJK collection and DejaVu Sans";
  const std::string cjk = system.front().name;  // the locale's first slot
  testing::Harness h(AppTheme::SonataGold, {800, 600}, true);
  const FontSet* fs = current_fonts();
  ASSERT_NE(fs, nullptr);
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  auto line_of = [&](const FontData& f) {
    FT_Face face = nullptr;
    float line = 0;
    if (FT_New_Memory_Face(lib, f.bytes.data(), FT_Long(f.bytes.size()), FT_Long(f.index), &face) == 0) {
      line = float(face->ascender - face->descender) / float(face->units_per_EM);
      FT_Done_Face(face);
    }
    return line;
  };
  auto data_of = [&](const std::string& name) {
    for (const FontData& f : defs.fonts)
      if (f.name == name) return f;
    return FontData{};
  };
  unsigned char* px = nullptr;
  int tw = 0, th = 0;
  ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&px, &tw, &th);
  auto ink = [](const unsigned char* pixels, int w, int hgt, const ImFontGlyph& g) {
    long sum = 0;
    for (int y = int(std::lround(g.V0 * hgt)); y < int(std::lround(g.V1 * hgt)); ++y)
      for (int x = int(std::lround(g.U0 * w)); x < int(std::lround(g.U1 * w)); ++x) sum += pixels[y * w + x];
    return sum;
  };
  const std::string lent;
  struct Case {
    char32_t c;
    const ImFont* family;
    const char* lead;
    float px;
    std::string face;  // empty: lent by the body family
    float em = 0;      // the family's em where it is not its lead's at `px` (the music family's)
  };
  const Case cases[] = {
      {U'a', fs->proportional, "Ubuntu-Light", 18, "Ubuntu-Light"},
      {0x0394, fs->proportional, "Ubuntu-Light", 18, cjk},     // Δ
      {0x2191, fs->proportional, "Ubuntu-Light", 18, cjk},     // ↑
      {0x21C8, fs->proportional, "Ubuntu-Light", 18, dejavu},  // ⇈
      {0x2153, fs->proportional, "Ubuntu-Light", 18, dejavu},  // ⅓
      {0x2460, fs->proportional, "Ubuntu-Light", 18, cjk},     // ①
      {0x05E9, fs->proportional, "Ubuntu-Light", 18, "NotoSansHebrew"},
      {0x266F, fs->proportional, "Ubuntu-Light", 18, "NotoMusic"},
      {0x23F8, fs->proportional, "Ubuntu-Light", 18, "NotoSansSymbols2"},  // ⏸
      {0x25BE, fs->proportional, "Ubuntu-Light", 18, "NotoSansSymbols2"},  // ▾
      {0x2009, fs->proportional, "Ubuntu-Light", 18, "Vazirmatn"},         // thin space
      {U'g', fs->serif, "EBGaramond", 18, "EBGaramond"},
      {0x03A9, fs->serif, "EBGaramond", 18, "EBGaramond"},  // Ω
      {0x0416, fs->serif, "EBGaramond", 18, "EBGaramond"},  // Ж
      {0x2192, fs->serif, "EBGaramond", 18, "EBGaramond"},  // →
      {0x05E9, fs->serif, "EBGaramond", 18, "NotoSansHebrew"},
      {0x0628, fs->serif, "EBGaramond", 18, "Vazirmatn"},
      {0x23F8, fs->serif, "EBGaramond", 18, "NotoSansSymbols2"},
      {0x2153, fs->serif, "EBGaramond", 18, lent},  // ⅓
      {0x2460, fs->serif, "EBGaramond", 18, lent},
      {0x4E2D, fs->serif, "EBGaramond", 18, lent},   // 中
      {0x1F600, fs->serif, "EBGaramond", 18, lent},  // 😀
      {U'a', fs->monospace, "Hack", 16, "Hack"},
      {0x0416, fs->monospace, "Hack", 16, "Hack"},
      {0x03A9, fs->monospace, "Hack", 16, "Hack"},
      {0x0180, fs->monospace, "Hack", 16, "UbuntuLightExt"},  // ƀ
      {0x05E9, fs->monospace, "Hack", 16, "NotoSansHebrew"},
      {0x4E2D, fs->monospace, "Hack", 16, lent},
      // The music family holds the whole of both its faces: Bravura's own flat and fractions
      // before Noto Music's, and Noto Music's Byzantine and ancient Greek signs after it.
      {0xE050, fs->smufl, "Bravura", 0, "Bravura", 24},   // G clef
      {0x266D, fs->smufl, "Bravura", 0, "Bravura", 24},   // ♭
      {0x00BD, fs->smufl, "Bravura", 0, "Bravura", 24},   // ½
      {0x1D11E, fs->smufl, "Bravura", 0, "Bravura", 24},  // 𝄞
      {0x1D000, fs->smufl, "Bravura", 0, "NotoMusic", 24},
      {0x1D200, fs->smufl, "Bravura", 0, "NotoMusic", 24},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "U+" << std::hex << uint32_t(k.c) << " in the family of " << k.lead);
    const ImFontGlyph* g = k.family->FindGlyphNoFallback(static_cast<ImWchar>(k.c));
    ASSERT_NE(g, nullptr);
    const ImFontGlyph* body = fs->proportional->FindGlyphNoFallback(static_cast<ImWchar>(k.c));
    if (k.face.empty()) {
      ASSERT_NE(body, nullptr);
      EXPECT_EQ(g->U0, body->U0);
      EXPECT_EQ(g->V0, body->V0);
      continue;
    }
    if (k.family != fs->proportional && body) {
      EXPECT_NE(g->U0, body->U0) << "lent, not its own";
    }
    // The face alone, rasterised as the family rasterises it.
    const FontData face = data_of(k.face);
    ASSERT_FALSE(face.bytes.empty()) << k.face;
    const float em = k.em > 0 ? k.em : k.px / line_of(data_of(k.lead));
    ImFontAtlas own;
    own.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    ImFontConfig cfg;
    cfg.FontDataOwnedByAtlas = false;
    cfg.FontNo = int(face.index);
    cfg.OversampleH = cfg.OversampleV = 1;
    cfg.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
    const ImWchar range[] = {ImWchar(k.c), ImWchar(k.c), 0};
    ImFont* alone = own.AddFontFromMemoryTTF(const_cast<uint8_t*>(face.bytes.data()), int(face.bytes.size()),
                                             std::max(1.0f, std::round(em * line_of(face))), &cfg, range);
    ASSERT_TRUE(own.Build());
    const ImFontGlyph* ref = alone->FindGlyphNoFallback(static_cast<ImWchar>(k.c));
    ASSERT_NE(ref, nullptr);
    unsigned char* opx = nullptr;
    int ow = 0, oh = 0;
    own.GetTexDataAsAlpha8(&opx, &ow, &oh);
    EXPECT_EQ(g->AdvanceX, ref->AdvanceX) << k.face;
    EXPECT_EQ(ink(px, tw, th, *g), ink(opx, ow, oh, *ref)) << k.face;
  }
  FT_Done_FreeType(lib);
}

// The atlas builder opens a face once for all the sizes and families that use it; each size
// draws exactly as it does in an atlas of its own.
TEST(ThemeFonts, AFaceSharedBySizesDrawsEachSizeAsAlone) {
  const auto ubuntu = compiled_font("Ubuntu-Light");
  const auto garamond = compiled_font("EBGaramond");
  ASSERT_FALSE(ubuntu.empty());
  ASSERT_FALSE(garamond.empty());
  struct Source {
    std::span<const uint8_t> bytes;
    float px;
    unsigned flags;
    bool merge;
  };
  // Two families of different sizes, each led by the same face, the second with a face merged in.
  const std::vector<Source> sources = {{ubuntu, 13, 0, false},
                                       {ubuntu, 18, ImGuiFreeTypeBuilderFlags_LightHinting, false},
                                       {garamond, 18, ImGuiFreeTypeBuilderFlags_LightHinting, true},
                                       {ubuntu, 32, ImGuiFreeTypeBuilderFlags_LightHinting, false}};
  static const ImWchar kRanges[] = {0x20, 0x7E, 0x2009, 0x2009, 0};
  auto add = [](ImFontAtlas& atlas, const Source& s) {
    ImFontConfig cfg;
    cfg.FontDataOwnedByAtlas = false;
    cfg.MergeMode = s.merge;
    cfg.FontBuilderFlags = s.flags;
    return atlas.AddFontFromMemoryTTF(const_cast<uint8_t*>(s.bytes.data()), int(s.bytes.size()), s.px, &cfg,
                                      kRanges);
  };
  ImFontAtlas together;
  together.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  std::vector<ImFont*> fonts;
  for (const Source& s : sources) {
    ImFont* f = add(together, s);
    if (!s.merge) fonts.push_back(f);
  }
  ASSERT_TRUE(together.Build());
  // Each family alone, in an atlas of its own.
  const std::vector<std::vector<Source>> alone = {{sources[0]}, {sources[1], sources[2]}, {sources[3]}};
  for (std::size_t i = 0; i < alone.size(); ++i) {
    ImFontAtlas own;
    own.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    ImFont* f = nullptr;
    for (const Source& s : alone[i]) {
      ImFont* added = add(own, s);
      if (!s.merge) f = added;
    }
    ASSERT_TRUE(own.Build());
    EXPECT_EQ(fonts[i]->Ascent, f->Ascent) << i;
    EXPECT_EQ(fonts[i]->Descent, f->Descent) << i;
    for (ImWchar c : {ImWchar('a'), ImWchar('g'), ImWchar('M'), ImWchar('@'), ImWchar(0x2009)})
      EXPECT_TRUE(drawn(together, fonts[i], c) == drawn(own, f, c)) << "family " << i << " glyph " << int(c);
  }
}

}  // namespace
}  // namespace client::theme

namespace client::theme {
namespace {

// What the GPU makes of a text's quads: a pixel is drawn when its centre lies in a quad, with the
// atlas filtered linearly at the point the centre maps to. Gives the strongest alpha each quad
// leaves on the screen, in drawing order.
std::vector<int> ink_of_quads(const ImDrawList& dl) {
  unsigned char* px = nullptr;
  int tw = 0, th = 0;
  ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&px, &tw, &th);
  auto texel = [&](int x, int y) {
    return (x < 0 || y < 0 || x >= tw || y >= th) ? 0.0f : float(px[y * tw + x]);
  };
  auto sample = [&](float u, float v) {
    const float x = u * tw - 0.5f, y = v * th - 0.5f;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    return (texel(x0, y0) * (1 - fx) + texel(x0 + 1, y0) * fx) * (1 - fy) +
           (texel(x0, y0 + 1) * (1 - fx) + texel(x0 + 1, y0 + 1) * fx) * fy;
  };
  std::vector<int> out;
  // A glyph is four vertices: top-left, top-right, bottom-right, bottom-left.
  for (int i = 0; i + 3 < dl.VtxBuffer.Size; i += 4) {
    const ImDrawVert& a = dl.VtxBuffer[i];
    const ImDrawVert& c = dl.VtxBuffer[i + 2];
    float best = 0;
    for (int y = int(std::floor(a.pos.y)); y <= int(std::ceil(c.pos.y)); ++y)
      for (int x = int(std::floor(a.pos.x)); x <= int(std::ceil(c.pos.x)); ++x) {
        const float cx = x + 0.5f, cy = y + 0.5f;
        if (cx < a.pos.x || cx >= c.pos.x || cy < a.pos.y || cy >= c.pos.y) continue;
        const float u = a.uv.x + (c.uv.x - a.uv.x) * (cx - a.pos.x) / (c.pos.x - a.pos.x);
        const float v = a.uv.y + (c.uv.y - a.uv.y) * (cy - a.pos.y) / (c.pos.y - a.pos.y);
        best = std::max(best, sample(u, v));
      }
    out.push_back(int(best));
  }
  return out;
}

// Thin letters after a space or after the thin spaces of a letter-spaced heading land at
// fractional positions: at every size the chrome draws text, each of them leaves ink.
TEST(ThemeFonts, ThinLettersLeaveInkAtEverySizeAndPlace) {
  testing::Harness h;
  const char* texts[] = {"T\u2009I\u2009T\u2009L\u2009E", "M\u2009A\u2009S\u2009K\u2009I\u2009N\u2009G",
                         "S\u2009C\u2009R\u2009O\u2009L\u2009L \u2009D\u2009I\u2009S\u2009P", "Ivory lid i I l 1 !",
                         "a I, b i. c l; d j| e I"};
  h.frame([&] {
  for (float size = 9.0f; size <= 18.0f; size += 0.25f) {
    ImFont* font = font_for(Family::Proportional, size);
    for (const char* text : texts)
      for (const char* before : {"", " ", "\u2009", "a "}) {
        ImDrawList dl(ImGui::GetDrawListSharedData());
        dl._ResetForNewFrame();
        dl.PushClipRectFullScreen();
        dl.PushTextureID(ImGui::GetIO().Fonts->TexID);
        const std::string shown = std::string(before) + text;
        dl.AddText(font, size, ImVec2(10, 10), IM_COL32_WHITE, shown.c_str());
        const std::vector<int> ink = ink_of_quads(dl);
        for (std::size_t q = 0; q < ink.size(); ++q)
          EXPECT_GE(ink[q], 24) << "glyph " << q << " of \"" << shown << "\" at " << size << " px";
      }
  }
  });
}

}  // namespace
}  // namespace client::theme

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace client::theme {
namespace {

// The code points past ASCII in the string literals of the program's interface code, with a file
// that uses each. Comments are skipped; "\u" and "\U" escapes count as what they name.
std::map<char32_t, std::string> interface_code_points() {
  namespace fs = std::filesystem;
  const fs::path src = fs::path(TESSALINE_SOURCE_DIR) / "client/src";
  // The folders that draw; the others hold parsers, transliteration tables and font names.
  const char* drawing[] = {"app",           "chrome",       "corrections", "document_actions", "hands_free",
                           "instrument_inspectors", "library", "markdown", "modal_router", "notation_tools",
                           "options_bar",   "rooms",        "start_page",  "toolbox",          "tools",
                           "widgets",       "canvas",       "auth",        "audio",            "ui"};
  std::map<char32_t, std::string> out;
  auto hex_at = [](const std::string& s, std::size_t at, std::size_t n) -> std::optional<char32_t> {
    if (at + n > s.size()) return std::nullopt;
    char32_t v = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const char c = s[at + i];
      const int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                                       : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      if (d < 0) return std::nullopt;
      v = v * 16 + char32_t(d);
    }
    return v;
  };
  for (const char* folder : drawing) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(src / folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string ext = it->path().extension().string();
      if (ext != ".cpp" && ext != ".hpp") continue;
      std::ifstream in(it->path());
      std::string line;
      while (std::getline(in, line)) {
        const std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line.compare(first, 2, "//") == 0) continue;
        bool inside = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
          const unsigned char c = static_cast<unsigned char>(line[i]);
          if (!inside) {
            if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') break;
            if (c == '"') inside = true;
            continue;
          }
          if (c == '"') {
            inside = false;
          } else if (c == '\\' && i + 1 < line.size()) {
            const char e = line[i + 1];
            const std::size_t n = e == 'u' ? 4 : e == 'U' ? 8 : 0;
            if (n) {
              if (auto v = hex_at(line, i + 2, n); v && *v > 0x7E) out.emplace(*v, it->path().filename().string());
              i += 1 + n;
            } else {
              ++i;
            }
          } else if (c >= 0x80) {
            const int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            char32_t v = len == 4 ? c & 0x07 : len == 3 ? c & 0x0F : len == 2 ? c & 0x1F : 0;
            for (int k = 1; k < len && i + k < line.size(); ++k)
              v = (v << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
            if (len > 1) out.emplace(v, it->path().filename().string());
            i += len - 1;
          }
        }
      }
    }
  }
  return out;
}

bool emoji(char32_t c) { return c >= 0x1F000 || (c >= 0x2600 && c <= 0x27BF && c != 0x2713 && c != 0x2714); }
bool invisible(char32_t c) { return c == 0xFE0F || c == 0x200D || (c >= 0x200B && c <= 0x200F); }

// Every sign the interface writes is drawn: on the first screen from the faces compiled in (that
// atlas has no system face; emoji and the music face's symbols come with the whole set), and in the whole set from the faces
// of the families' lists, the system's among them, with the colour face for emoji and the music
// face for the engraving symbols of its private-use area.
TEST(ThemeFonts, EverySignTheInterfaceWritesIsDrawn) {
  const std::map<char32_t, std::string> used = interface_code_points();
  ASSERT_GT(used.size(), 50u) << "the walk found the interface's texts";
  auto check = [&](const FontSet& fs, bool whole) {
    for (const auto& [c, file] : used) {
      if (invisible(c) || (!whole && (emoji(c) || (c >= 0x1D100 && c <= 0x1D1FF)))) continue;
      const bool music = c >= 0xE000 && c <= 0xF8FF;
      if (music && !fs.smufl) continue;  // (the first screen draws no music font)
      const ImFont* font = music ? fs.smufl : fs.proportional;
      ASSERT_NE(font, nullptr);
      EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
          << "U+" << std::hex << std::uppercase << uint32_t(c) << " in " << file;
    }
  };
  {
    SCOPED_TRACE("the first screen");
    const std::string kept_folder = atlas_cache_folder();
    use_atlas_cache(std::string());
    ImFontAtlas atlas;
    const FontSet first = font_atlases::build_into(&atlas, font_atlases::Breadth::FirstFrame, font_definitions());
    use_atlas_cache(kept_folder);
    check(first, false);
  }
  if (::access("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", R_OK) != 0) GTEST_SKIP() << "no broad system face";
  SCOPED_TRACE("the whole set");
  testing::Harness h(AppTheme::SonataGold, {800, 600}, true);
  ASSERT_NE(current_fonts(), nullptr);
  check(*current_fonts(), true);
}

}  // namespace
}  // namespace client::theme

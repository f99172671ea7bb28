// The glyph atlas read from its file is the atlas that was built: texels, glyphs, lookup tables,
// metrics, custom rectangles and the family set; a damaged, foreign or older file is built again
// and replaced; an atlas read uses its file where it lies; processes writing side by side leave
// one good file.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/theme/font_atlases.hpp"
#include "client/src/theme/fonts.hpp"
#include "client/src/theme/style.hpp"
#include "client/tests/atlas_cache_folder.hpp"

namespace client::theme {
namespace {

namespace fs = std::filesystem;
using font_atlases::Breadth;

// A folder of its own for the test's atlas files, the build tree's shared one again afterwards.
class AtlasCache : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("tessaline-atlas-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    use_atlas_cache(folder_.string());
  }
  void TearDown() override {
    test_support::use_test_atlas_cache();
    fs::remove_all(folder_);
  }
  std::vector<fs::path> files() const {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder_, ec)) out.push_back(e.path());
    return out;
  }
  static std::string file_of(Breadth b) {
    static const std::vector<FontData> kNone;
    return font_atlases::cache_file(b, font_atlases::cache_key(b, b == Breadth::Whole ? system_fallbacks() : kNone));
  }
  fs::path folder_;
};

int atlas_font_index(const ImFontAtlas& a, const ImFont* f) {
  for (int i = 0; i < a.Fonts.Size; ++i)
    if (a.Fonts[i] == f) return i;
  return -1;
}

std::vector<unsigned char> colour_texels(ImFontAtlas& a) {
  unsigned char* px = nullptr;
  int w = 0, h = 0;
  a.GetTexDataAsRGBA32(&px, &w, &h);
  return {px, px + static_cast<std::size_t>(w) * h * 4};
}

// Everything a frame draws from: equal atlases draw equal frames.
void expect_same_atlas(ImFontAtlas& built, const FontSet& bs, ImFontAtlas& loaded, const FontSet& ls) {
  ASSERT_EQ(built.TexWidth, loaded.TexWidth);
  ASSERT_EQ(built.TexHeight, loaded.TexHeight);
  EXPECT_EQ(0, std::memcmp(built.TexPixelsAlpha8, loaded.TexPixelsAlpha8,
                           static_cast<std::size_t>(built.TexWidth) * built.TexHeight));
  EXPECT_TRUE(colour_texels(built) == colour_texels(loaded));
  EXPECT_EQ(built.TexPixelsUseColors, loaded.TexPixelsUseColors);
  EXPECT_EQ(built.TexUvScale.x, loaded.TexUvScale.x);
  EXPECT_EQ(built.TexUvScale.y, loaded.TexUvScale.y);
  EXPECT_EQ(built.TexUvWhitePixel.x, loaded.TexUvWhitePixel.x);
  EXPECT_EQ(built.TexUvWhitePixel.y, loaded.TexUvWhitePixel.y);
  EXPECT_EQ(0, std::memcmp(built.TexUvLines, loaded.TexUvLines, sizeof built.TexUvLines));
  EXPECT_EQ(built.PackIdMouseCursors, loaded.PackIdMouseCursors);
  EXPECT_EQ(built.PackIdLines, loaded.PackIdLines);
  EXPECT_TRUE(loaded.IsBuilt());
  ASSERT_EQ(built.CustomRects.Size, loaded.CustomRects.Size);
  for (int i = 0; i < built.CustomRects.Size; ++i) {
    const auto &b = built.CustomRects[i], &l = loaded.CustomRects[i];
    EXPECT_EQ(std::tie(b.Width, b.Height, b.X, b.Y, b.GlyphID), std::tie(l.Width, l.Height, l.X, l.Y, l.GlyphID)) << i;
    EXPECT_EQ(b.GlyphAdvanceX, l.GlyphAdvanceX);
    EXPECT_EQ(atlas_font_index(built, b.Font), atlas_font_index(loaded, l.Font)) << i;
  }
  ASSERT_EQ(built.Fonts.Size, loaded.Fonts.Size);
  for (int i = 0; i < built.Fonts.Size; ++i) {
    const ImFont &b = *built.Fonts[i], &l = *loaded.Fonts[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(b.FontSize, l.FontSize);
    EXPECT_EQ(b.Ascent, l.Ascent);
    EXPECT_EQ(b.Descent, l.Descent);
    EXPECT_EQ(b.Scale, l.Scale);
    EXPECT_EQ(b.FallbackChar, l.FallbackChar);
    EXPECT_EQ(b.EllipsisChar, l.EllipsisChar);
    EXPECT_EQ(b.DotChar, l.DotChar);
    EXPECT_EQ(b.FallbackAdvanceX, l.FallbackAdvanceX);
    EXPECT_EQ(b.MetricsTotalSurface, l.MetricsTotalSurface);
    EXPECT_EQ(l.ContainerAtlas, &loaded);
    ASSERT_EQ(b.Glyphs.Size, l.Glyphs.Size);
    EXPECT_EQ(0, std::memcmp(b.Glyphs.Data, l.Glyphs.Data, sizeof(ImFontGlyph) * b.Glyphs.Size));
    ASSERT_EQ(b.IndexLookup.Size, l.IndexLookup.Size);
    EXPECT_EQ(0, std::memcmp(b.IndexLookup.Data, l.IndexLookup.Data, sizeof(ImWchar) * b.IndexLookup.Size));
    ASSERT_EQ(b.IndexAdvanceX.Size, l.IndexAdvanceX.Size);
    EXPECT_EQ(0, std::memcmp(b.IndexAdvanceX.Data, l.IndexAdvanceX.Data, sizeof(float) * b.IndexAdvanceX.Size));
    EXPECT_EQ(b.FallbackGlyph - b.Glyphs.Data, l.FallbackGlyph - l.Glyphs.Data);
    EXPECT_EQ(0, std::memcmp(b.Used4kPagesMap, l.Used4kPagesMap, sizeof b.Used4kPagesMap));
  }
  EXPECT_EQ(atlas_font_index(built, bs.proportional), atlas_font_index(loaded, ls.proportional));
  EXPECT_EQ(atlas_font_index(built, bs.proportional_small), atlas_font_index(loaded, ls.proportional_small));
  EXPECT_EQ(atlas_font_index(built, bs.proportional_large), atlas_font_index(loaded, ls.proportional_large));
  EXPECT_EQ(atlas_font_index(built, bs.monospace), atlas_font_index(loaded, ls.monospace));
  EXPECT_EQ(atlas_font_index(built, bs.serif), atlas_font_index(loaded, ls.serif));
  EXPECT_EQ(atlas_font_index(built, bs.smufl), atlas_font_index(loaded, ls.smufl));
  EXPECT_EQ(bs.proportional_faces, ls.proportional_faces);
  EXPECT_EQ(bs.monospace_faces, ls.monospace_faces);
  EXPECT_EQ(bs.serif_faces, ls.serif_faces);
  EXPECT_EQ(bs.smufl_faces, ls.smufl_faces);
}

// Each breadth: the second build reads the first one's file (it rasterises nothing) and comes
// out the same.
TEST_F(AtlasCache, TheAtlasReadFromItsFileIsTheAtlasBuilt) {
  for (Breadth b : {Breadth::FirstFrame, Breadth::CompiledIn, Breadth::Whole}) {
    SCOPED_TRACE(static_cast<int>(b));
    ImFontAtlas built, loaded;
    const std::size_t before = font_atlases::rasterised_atlases();
    const FontSet bs = font_atlases::build_into(&built, b, font_definitions());
    EXPECT_EQ(font_atlases::rasterised_atlases(), before + 1);
    ASSERT_TRUE(fs::exists(file_of(b)));
    const FontSet ls = font_atlases::build_into(&loaded, b, font_definitions());
    EXPECT_EQ(font_atlases::rasterised_atlases(), before + 1);
    expect_same_atlas(built, bs, loaded, ls);
  }
  // One file a breadth, and no partial files left.
  EXPECT_EQ(files().size(), 3u);
}

// A file cut short, with a damaged byte, written for another atlas or in an older layout is not
// read: the atlas is built again and the file replaced by a good one.
TEST_F(AtlasCache, ADamagedOrForeignFileIsBuiltAgainAndReplaced) {
  struct Case {
    const char* name;
    void (*spoil)(std::string& bytes);
  };
  const Case cases[] = {
      {"cut short", [](std::string& s) { s.resize(s.size() - 100); }},
      {"one byte changed", [](std::string& s) { s[s.size() / 2] = static_cast<char>(s[s.size() / 2] ^ 0x5a); }},
      {"another atlas's key", [](std::string& s) { s.replace(s.find("atlas first-frame"), 5, "atlaz"); }},
      {"empty", [](std::string& s) { s.clear(); }},
      // (the layout before the lookup tables were kept: the number after the magic says which)
      {"an older format", [](std::string& s) { s[8] = 1; }},
  };
  ImFontAtlas reference;
  const FontSet rs = font_atlases::build_into(&reference, Breadth::FirstFrame, font_definitions());
  const std::string path = file_of(Breadth::FirstFrame);
  std::string good;
  {
    std::ifstream in(path, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(good.size(), 1000u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bad = good;
    c.spoil(bad);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bad;
    const std::size_t before = font_atlases::rasterised_atlases();
    ImFontAtlas rebuilt;
    const FontSet set = font_atlases::build_into(&rebuilt, Breadth::FirstFrame, font_definitions());
    EXPECT_EQ(font_atlases::rasterised_atlases(), before + 1);
    expect_same_atlas(reference, rs, rebuilt, set);
    ImFontAtlas again;
    const FontSet again_set = font_atlases::build_into(&again, Breadth::FirstFrame, font_definitions());
    EXPECT_EQ(font_atlases::rasterised_atlases(), before + 1);  // the replacement was read
    expect_same_atlas(reference, rs, again, again_set);
  }
}

// The lookup tables read with the atlas are the tables the toolkit builds from its glyphs: for
// every font of every breadth, every code point up to the tables' end and every glyph's finds the
// same glyph and advance in the tables read as in tables built afresh from the glyphs read.
TEST_F(AtlasCache, TheLookupTablesReadFindEveryGlyphAsTablesBuiltAfresh) {
  for (Breadth b : {Breadth::FirstFrame, Breadth::CompiledIn, Breadth::Whole}) {
    SCOPED_TRACE(static_cast<int>(b));
    ImFontAtlas built, loaded;
    font_atlases::build_into(&built, b, font_definitions());
    const std::size_t before = font_atlases::rasterised_atlases();
    font_atlases::build_into(&loaded, b, font_definitions());
    ASSERT_EQ(font_atlases::rasterised_atlases(), before);  // read, not built
    ASSERT_GT(loaded.Fonts.Size, 0);
    for (int i = 0; i < loaded.Fonts.Size; ++i) {
      SCOPED_TRACE(i);
      const ImFont& read = *loaded.Fonts[i];
      EXPECT_FALSE(read.DirtyLookupTables);
      ImFont fresh;
      fresh.Glyphs = read.Glyphs;
      fresh.FallbackChar = read.FallbackChar;
      fresh.EllipsisChar = read.EllipsisChar;
      fresh.DotChar = read.DotChar;
      fresh.BuildLookupTable();
      ASSERT_EQ(fresh.Glyphs.Size, read.Glyphs.Size);  // (the tab glyph was there already)
      ASSERT_EQ(fresh.IndexLookup.Size, read.IndexLookup.Size);
      ASSERT_EQ(fresh.IndexAdvanceX.Size, read.IndexAdvanceX.Size);
      EXPECT_EQ(fresh.FallbackAdvanceX, read.FallbackAdvanceX);
      EXPECT_EQ(fresh.FallbackGlyph - fresh.Glyphs.Data, read.FallbackGlyph - read.Glyphs.Data);
      EXPECT_EQ(0, std::memcmp(fresh.Used4kPagesMap, read.Used4kPagesMap, sizeof read.Used4kPagesMap));
      EXPECT_EQ(0, std::memcmp(fresh.Glyphs.Data, read.Glyphs.Data, sizeof(ImFontGlyph) * read.Glyphs.Size));
      auto found = [](const ImFont& f, ImWchar c) { return f.FindGlyph(c) - f.Glyphs.Data; };
      int differ = 0;
      for (int c = 0; c < read.IndexLookup.Size + 2; ++c) {
        const auto ch = static_cast<ImWchar>(c);
        differ += found(fresh, ch) != found(read, ch) || fresh.GetCharAdvance(ch) != read.GetCharAdvance(ch) ||
                  (fresh.FindGlyphNoFallback(ch) == nullptr) != (read.FindGlyphNoFallback(ch) == nullptr);
      }
      EXPECT_EQ(differ, 0);
      for (const ImFontGlyph& g : read.Glyphs) {
        const auto ch = static_cast<ImWchar>(g.Codepoint);
        ASSERT_NE(read.FindGlyphNoFallback(ch), nullptr) << g.Codepoint;
        EXPECT_EQ(found(fresh, ch), found(read, ch)) << g.Codepoint;
      }
    }
  }
}

// The ranges of this process's memory that map `path`.
std::vector<std::pair<uintptr_t, uintptr_t>> mapped_ranges(const std::string& path) {
  std::vector<std::pair<uintptr_t, uintptr_t>> out;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (!line.ends_with(" " + path)) continue;
    uintptr_t from = 0, to = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx", &from, &to) == 2) out.emplace_back(from, to);
  }
  return out;
}

// An atlas read from its file uses the file's texels, glyphs and tables where they lie, and the
// file stays mapped only as long as an atlas uses it: two atlases read from it, freed one after
// the other.
TEST_F(AtlasCache, AnAtlasReadUsesItsFileWhereItLiesUntilFreed) {
  {
    ImFontAtlas built;
    font_atlases::build_into(&built, Breadth::FirstFrame, font_definitions());
  }
  const std::string path = file_of(Breadth::FirstFrame);
  ASSERT_TRUE(fs::exists(path));
  EXPECT_TRUE(mapped_ranges(path).empty());
  auto* first = IM_NEW(ImFontAtlas)();
  auto* second = IM_NEW(ImFontAtlas)();
  const std::size_t before = font_atlases::rasterised_atlases();
  font_atlases::build_into(first, Breadth::FirstFrame, font_definitions());
  font_atlases::build_into(second, Breadth::FirstFrame, font_definitions());
  ASSERT_EQ(font_atlases::rasterised_atlases(), before);
  const auto ranges = mapped_ranges(path);
  ASSERT_EQ(ranges.size(), 2u);
  auto in_file = [&](const void* p) {
    const auto at = reinterpret_cast<uintptr_t>(p);
    return std::any_of(ranges.begin(), ranges.end(), [&](auto r) { return at >= r.first && at < r.second; });
  };
  for (ImFontAtlas* a : {first, second}) {
    EXPECT_TRUE(in_file(a->TexPixelsAlpha8));
    EXPECT_TRUE(in_file(a->TexPixelsRGBA32));
    for (const ImFont* f : a->Fonts) {
      EXPECT_TRUE(in_file(f->Glyphs.Data));
      EXPECT_TRUE(in_file(f->IndexLookup.Data));
      EXPECT_TRUE(in_file(f->IndexAdvanceX.Data));
    }
  }
  // A page written to is the atlas's own: neither the file nor the other atlas sees the change.
  auto contents = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string kept = contents();
  const unsigned char texel = second->TexPixelsAlpha8[0];
  first->TexPixelsAlpha8[0] = static_cast<unsigned char>(texel ^ 0xFF);
  EXPECT_EQ(second->TexPixelsAlpha8[0], texel);
  IM_DELETE(first);
  EXPECT_EQ(mapped_ranges(path).size(), 1u);
  IM_DELETE(second);
  EXPECT_TRUE(mapped_ranges(path).empty());
  EXPECT_TRUE(contents() == kept);
  ImFontAtlas again;
  font_atlases::build_into(&again, Breadth::FirstFrame, font_definitions());
  EXPECT_EQ(font_atlases::rasterised_atlases(), before);  // the file is still whole
}

// Two processes building the same atlas at once into an empty folder: one file stays, whole, and
// no partial file is left.
TEST_F(AtlasCache, TwoProcessesBuildingAtOnceLeaveOneGoodFile) {
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < 2; ++i) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(gate[1]);
      char c;
      while (::read(gate[0], &c, 1) > 0) {}  // both start when the gate closes
      ImFontAtlas atlas;
      font_atlases::build_into(&atlas, Breadth::FirstFrame, font_definitions());
      ::_exit(atlas.IsBuilt() ? 0 : 1);
    }
    children.push_back(pid);
  }
  ::close(gate[0]);
  ::close(gate[1]);
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const auto left = files();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].string(), file_of(Breadth::FirstFrame));
  const std::size_t before = font_atlases::rasterised_atlases();
  ImFontAtlas read;
  font_atlases::build_into(&read, Breadth::FirstFrame, font_definitions());
  EXPECT_EQ(font_atlases::rasterised_atlases(), before);
  EXPECT_TRUE(read.IsBuilt());
}

// The same frame drawn in a context whose atlas was built and in one whose atlas was read: the
// same vertices, texture coordinates, colours and indices, over the same texels, so the same
// pixels on any renderer. Latin, Arabic, Hebrew, music and emoji text, in every family.
TEST_F(AtlasCache, AFrameDrawnWithTheAtlasReadDrawsAsWithTheAtlasBuilt) {
  use_lean_fonts(false);
  auto draw = [](ImFontAtlas* atlas, std::vector<ImDrawVert>& verts, std::vector<ImDrawIdx>& idx) {
    ImGuiContext* ctx = ImGui::CreateContext(atlas);
    ImGui::SetCurrentContext(ctx);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = {800, 400};
    io.DeltaTime = 1.0f / 60.0f;
    apply_style(ctx, AppTheme::SonataGold);
    const FontSet* fs = current_fonts();
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(1));
    ImGui::NewFrame();
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    const char* text =
        "Tessaline \xC3\xA9\xE2\x80\xA6 \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D "
        "\xE2\x99\xAF\xE2\x99\xAD \xF0\x9F\x8E\xB5";
    float y = 10;
    for (ImFont* f : {fs->proportional, fs->proportional_small, fs->proportional_large, fs->monospace, fs->serif}) {
      dl->AddText(f, f->FontSize, {10, y}, IM_COL32_WHITE, text);
      y += 40;
    }
    dl->AddText(fs->smufl, fs->smufl->FontSize, {10, y}, IM_COL32_WHITE, "\xEE\x81\x90\xEE\x81\xA2");  // clefs
    dl->AddLine({10, 380}, {700, 390}, IM_COL32_WHITE, 2.0f);
    ImGui::Render();
    for (int l = 0; l < ImGui::GetDrawData()->CmdListsCount; ++l) {
      const ImDrawList* list = ImGui::GetDrawData()->CmdLists[l];
      verts.insert(verts.end(), list->VtxBuffer.begin(), list->VtxBuffer.end());
      idx.insert(idx.end(), list->IdxBuffer.begin(), list->IdxBuffer.end());
    }
    ImGui::DestroyContext(ctx);
  };
  // (kept for the process, as the theme keeps the families it built into them)
  ImFontAtlas& built = *new ImFontAtlas();
  ImFontAtlas& loaded = *new ImFontAtlas();
  std::vector<ImDrawVert> bv, lv;
  std::vector<ImDrawIdx> bi, li;
  const std::size_t before = font_atlases::rasterised_atlases();
  draw(&built, bv, bi);
  EXPECT_EQ(font_atlases::rasterised_atlases(), before + 1);
  draw(&loaded, lv, li);
  EXPECT_EQ(font_atlases::rasterised_atlases(), before + 1);
  ASSERT_GT(bv.size(), 400u);
  ASSERT_EQ(bv.size(), lv.size());
  EXPECT_EQ(0, std::memcmp(bv.data(), lv.data(), sizeof(ImDrawVert) * bv.size()));
  EXPECT_EQ(bi, li);
  EXPECT_TRUE(colour_texels(built) == colour_texels(loaded));
}

// A window's first atlas is built before its first frame, but its file is not written on the way
// to that frame: the worker writes it, before it builds the whole set, and starts only with the
// frame after the one that found the first screen up (that frame is on the screen by then). A
// window closed before its first screen still leaves the file.
TEST_F(AtlasCache, TheFirstAtlasFileIsWrittenOnceTheFirstScreenIsUp) {
  const std::string first_file = file_of(Breadth::FirstFrame);
  ImGuiContext* ctx = ImGui::CreateContext();
  ImGui::SetCurrentContext(ctx);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = {400, 300};
  io.DeltaTime = 1.0f / 60.0f;
  std::mutex m;
  std::condition_variable cv;
  bool built = false, file_before_build = false;
  int started_in_frame = -1;
  font_atlases::start_staged_build(
      ctx,
      [&] {
        std::lock_guard<std::mutex> lock(m);
        built = true;
        cv.notify_all();
      },
      [&](ImFontAtlas*) {
        file_before_build = fs::exists(first_file);
        started_in_frame = ctx->FrameCount;  // (the window waits meanwhile)
        return FontSet{};
      },
      true);
  const std::size_t before = font_atlases::rasterised_atlases();
  apply_style(ctx, AppTheme::SonataGold);
  EXPECT_EQ(font_atlases::rasterised_atlases(), before + 1);
  EXPECT_FALSE(fs::exists(first_file));
  auto frame = [&](bool shown) {
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
    if (!io.Fonts->TexID) io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(1));
    ImGui::NewFrame();
    ImGui::GetForegroundDrawList()->AddText({10, 10}, IM_COL32_WHITE, "Tessaline");
    if (shown) first_screen_shown(ctx);
    adopt_full_fonts(ctx);
    ImGui::Render();
  };
  frame(false);
  frame(true);  // the first screen: drawn with the first atlas, whose file is not written yet
  const int shown_frame = ImGui::GetFrameCount();
  EXPECT_FALSE(fs::exists(first_file));
  frame(false);  // the next frame starts the worker
  {
    std::unique_lock<std::mutex> lock(m);
    // (a bound only so that a broken build fails instead of hanging)
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::minutes(1), [&] { return built; }));
  }
  EXPECT_EQ(started_in_frame, shown_frame + 1);
  EXPECT_TRUE(file_before_build);
  ImGui::DestroyContext(ctx);
  // The file is the atlas: the next window's first atlas is read from it.
  ImFontAtlas& again = *new ImFontAtlas();  // (kept for the process, as the theme keeps its atlases)
  font_atlases::build_into(&again, Breadth::FirstFrame, font_definitions());
  EXPECT_EQ(font_atlases::rasterised_atlases(), before + 1);

  // Closed before its first screen: the file is written as the window goes.
  fs::remove(first_file);
  ImGuiContext* closed = ImGui::CreateContext();
  ImGui::SetCurrentContext(closed);
  ImGui::GetIO().IniFilename = nullptr;
  font_atlases::start_staged_build(closed, {}, [](ImFontAtlas*) { return FontSet{}; }, true);
  apply_style(closed, AppTheme::SonataGold);
  EXPECT_FALSE(fs::exists(first_file));
  ImGui::DestroyContext(closed);
  EXPECT_TRUE(fs::exists(first_file));
}

}  // namespace
}  // namespace client::theme

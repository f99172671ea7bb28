// The shell's state file, the compiled-in files, the icon and the fonts.
#include <gtest/gtest.h>
#include <imgui.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "embedded/app_icon_png.hpp"
#include "embedded/font_hack_regular.hpp"
#include "platform/src/shell/fonts.hpp"
#include "platform/src/shell/icon.hpp"
#include "platform/src/shell/shell.hpp"
#include "platform/src/shell/state_file.hpp"
#include "tests/support/run_tool.hpp"

namespace platform::shell {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    path_ = fs::temp_directory_path() /
            ("tessaline-shell-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

TEST(ShellStateFile, RoundTripsGeometryGuiMemoryAndStorage) {
  TempDir dir;
  fs::path file = dir.path() / "nested" / kStateFileName;  // the folder is created
  ShellState state;
  state.window = WindowGeometry{40, 60, 1024, 700};
  state.gui_memory = "[Window][Library]\nPos=10,10\n";
  state.storage.set("zoom", "1.25");
  state.storage.set("name", "Étude №3 — ♯");
  ASSERT_TRUE(save_state(file, state).has_value());
  ShellState back = load_state(file);
  EXPECT_EQ(back.window, state.window);
  EXPECT_EQ(back.gui_memory, state.gui_memory);
  EXPECT_EQ(back.storage.entries(), state.storage.entries());
  // Nothing but the file itself is left in the folder (the temporary file was renamed).
  int entries = 0;
  for (auto& e : fs::directory_iterator(file.parent_path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST(ShellStateFile, DamagedOrImplausibleContentGivesDefaults) {
  TempDir dir;
  fs::path file = dir.path() / kStateFileName;
  struct Case {
    const char* name;
    std::string text;
    bool window;
  } cases[] = {
      {"missing file", "", false},
      {"not JSON", "{\"window\": {", false},
      {"not an object", "[1, 2]", false},
      {"size too small", R"({"window": {"x": 0, "y": 0, "width": 3, "height": 600}})", false},
      {"size absurd", R"({"window": {"x": 0, "y": 0, "width": 99999999, "height": 600}})", false},
      {"field of the wrong type", R"({"window": {"x": "0", "y": 0, "width": 800, "height": 600}})", false},
      {"field missing", R"({"window": {"x": 0, "width": 800, "height": 600}})", false},
      {"good", R"({"window": {"x": -20, "y": 30, "width": 800, "height": 600}})", true},
  };
  for (const auto& c : cases) {
    fs::remove(file);
    if (std::string(c.name) != "missing file") write_file(file, c.text);
    ShellState s = load_state(file);
    EXPECT_EQ(s.window.has_value(), c.window) << c.name;
    EXPECT_FALSE(s.gui_memory.has_value()) << c.name;
  }
  // Storage entries that are not text are skipped, the rest kept.
  write_file(file, R"({"storage": {"a": "x", "b": 3}, "gui_memory": 7})");
  ShellState s = load_state(file);
  EXPECT_EQ(s.storage.get("a"), std::optional<std::string>("x"));
  EXPECT_FALSE(s.storage.get("b").has_value());
  EXPECT_FALSE(s.gui_memory.has_value());
}

TEST(ShellStateFile, AnUnwritableFolderIsAnErrorAndLeavesNoTemporaryFile) {
  TempDir dir;
  fs::path blocker = dir.path() / "file";
  write_file(blocker, "x");
  auto r = save_state(blocker / kStateFileName, ShellState{});  // a folder that is a file
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find("Could not"), std::string::npos);

  if (::geteuid() != 0) {  // root writes anywhere
    fs::path ro = dir.path() / "ro";
    fs::create_directories(ro);
    fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(save_state(ro / kStateFileName, ShellState{}).has_value());
    fs::permissions(ro, fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(ro));
  }
}

TEST(ShellStateFile, ARememberedPlaceIsUsedOnlyWhereTheWindowCanBeReached) {
  std::vector<WindowGeometry> screens = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    WindowGeometry window;
    bool reachable;
  } cases[] = {
      {{100, 100, 800, 600}, true},   {{2500, 200, 800, 600}, true},  // on the second screen
      {{-700, 100, 800, 600}, true},                                  // mostly off the left edge, 100 points still show
      {{-780, 100, 800, 600}, false},                                 // only 20 points show
      {{100, -30, 800, 600}, true},                                   // title bar a little above the top
      {{100, -200, 800, 600}, false}, {{100, 1070, 800, 600}, false},  // below the bottom edge
      {{3400, 100, 800, 600}, false},                                  // a third screen that is gone
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reachable_on(c.window, screens), c.reachable) << c.window.x << "," << c.window.y;
  }
  EXPECT_FALSE(reachable_on({0, 0, 800, 600}, {}));
}

TEST(ShellStateFile, DefaultFolderFollowsXdgThenHome) {
  EXPECT_EQ(default_state_dir("/x/cfg", "/home/u"), fs::path("/x/cfg/tessaline"));
  EXPECT_EQ(default_state_dir("", "/home/u"), fs::path("/home/u/.config/tessaline"));
  EXPECT_EQ(default_state_dir(nullptr, "/home/u"), fs::path("/home/u/.config/tessaline"));
  // A relative XDG_CONFIG_HOME is not valid and is ignored.
  EXPECT_EQ(default_state_dir("cfg", "/home/u"), fs::path("/home/u/.config/tessaline"));
}

TEST(ShellEmbed, CompiledInBytesAreTheFileExactly) {
  std::string hack = read_file("/usr/share/fonts/truetype/hack/Hack-Regular.ttf");
  auto span = embedded::font_hack_regular();
  ASSERT_EQ(span.size(), hack.size());
  EXPECT_EQ(std::string(span.begin(), span.end()), hack);
  // Data follows one alignment rule so readers may cast headers in place.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(span.data()) % 16, 0u);

  std::string icon = read_file(fs::path(TESSALINE_SOURCE_DIR) / "platform/src/shell/assets/tessaline-icon.png");
  auto icon_span = embedded::app_icon_png();
  EXPECT_EQ(std::string(icon_span.begin(), icon_span.end()), icon);
}

TEST(ShellIcon, TheAppIconIs512SquareRgba) {
  auto icon = app_icon();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->width, 512u);
  EXPECT_EQ(icon->height, 512u);
  ASSERT_EQ(icon->rgba.size(), 512u * 512u * 4u);
  auto px = [&](int x, int y) { return &icon->rgba[(static_cast<size_t>(y) * 512 + x) * 4]; };
  EXPECT_EQ(px(0, 0)[3], 0);        // the rounded corner is transparent
  EXPECT_EQ(px(256, 256)[3], 255);  // the page is opaque
  EXPECT_GT(px(256, 420)[0], 200);  // and light
}

TEST(ShellIcon, BytesThatAreNoImageGiveNoIcon) {
  const uint8_t garbage[] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  EXPECT_FALSE(decode_icon(garbage).has_value());
  EXPECT_FALSE(decode_icon({}).has_value());
  // A PNG cut short.
  auto png = embedded::app_icon_png();
  EXPECT_FALSE(decode_icon(png.first(100)).has_value());
}

TEST(ShellIcon, DecodesByContentNotByName) {
  // A 2x1 BMP: the decoder recognises it from its bytes alone.
  const uint8_t bmp[] = {
      'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
      40,  0,   0,  0, 2, 0, 0, 0, 1, 0, 0,  0, 1, 0, 24, 0, 0, 0,   0,   0,   8, 0, 0, 0, 0,
      0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 255, 255, 255, 0, 0, 0};  // blue-green-red: red, then
                                                                                          // cyan
  auto icon = decode_icon(bmp);
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 2u);
  EXPECT_EQ(icon->height, 1u);
  EXPECT_EQ(icon->rgba, (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 255, 255}));
}

// PNGs of every layout the reader brings to 8-bit RGBA, written by ImageMagick from a corner of
// the icon, decode to the texels ImageMagick itself reads from them.
TEST(ShellIcon, EveryKindOfPngDecodesToTheTexelsImageMagickReads) {
  ASSERT_TRUE(test_support::require_tool("convert"));
  TempDir dir;
  const fs::path icon = fs::path(TESSALINE_SOURCE_DIR) / "platform/src/shell/assets/tessaline-icon.png";
  struct Kind {
    const char* name;
    std::vector<std::string> options;  // ImageMagick's, before the output file
  };
  const Kind kinds[] = {
      {"rgba", {"PNG32:"}},
      {"rgb", {"-alpha", "off", "PNG24:"}},
      {"palette with transparency", {"-colors", "40", "PNG8:"}},
      {"grey", {"-colorspace", "Gray", "-alpha", "off", "-define", "png:color-type=0"}},
      {"grey with alpha", {"-colorspace", "Gray", "-define", "png:color-type=4"}},
      {"16 bits a channel", {"-depth", "16", "PNG64:"}},
      {"interlaced", {"-interlace", "PNG", "PNG32:"}},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const fs::path png = dir.path() / "kind.png";
    std::vector<std::string> make = {"convert", icon.string(), "-crop", "96x80+0+0", "+repage"};
    std::vector<std::string> options = kind.options;
    std::string prefix;  // a "PNG32:"-style format given with the output name
    if (!options.empty() && options.back().back() == ':') {
      prefix = options.back();
      options.pop_back();
    }
    make.insert(make.end(), options.begin(), options.end());
    make.push_back(prefix + png.string());
    const auto made = test_support::run_tool(make);
    ASSERT_TRUE(made.ok()) << made.err;
    const auto texels = test_support::run_tool({"convert", png.string(), "-depth", "8", "rgba:-"});
    ASSERT_TRUE(texels.ok()) << texels.err;
    const std::string bytes = read_file(png);
    auto decoded = decode_icon(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width, 96u);
    EXPECT_EQ(decoded->height, 80u);
    ASSERT_EQ(decoded->rgba.size(), texels.out.size());
    EXPECT_TRUE(std::equal(decoded->rgba.begin(), decoded->rgba.end(), texels.out.begin(),
                           [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }));
  }
}

class ShellFonts : public ::testing::Test {
 protected:
  void SetUp() override { atlas_ = std::make_unique<ImFontAtlas>(); }
  std::unique_ptr<ImFontAtlas> atlas_;
};

TEST_F(ShellFonts, DefaultsBuildBothFamiliesWithFreeType) {
  ASSERT_TRUE(build_fonts(*atlas_, FontDefinitions::defaults(), 16.0f).has_value());
  ImFont* prop = family_font(*atlas_, kProportional);
  ImFont* mono = family_font(*atlas_, kMonospace);
  ASSERT_NE(prop, nullptr);
  ASSERT_NE(mono, nullptr);
  EXPECT_EQ(atlas_->Fonts[0], prop);  // the first family is ImGui's default font
  // Latin from the Latin subset, "ő" from the Latin Extended one, merged into one font.
  EXPECT_NE(prop->FindGlyphNoFallback(U'A'), nullptr);
  EXPECT_NE(prop->FindGlyphNoFallback(U'ő'), nullptr);
  EXPECT_NE(prop->FindGlyphNoFallback(U'€'), nullptr);
  EXPECT_EQ(prop->FindGlyphNoFallback(U'♯'), nullptr);  // not in Ubuntu
  // Hack is monospaced: every ASCII letter has one advance.
  float w = mono->FindGlyphNoFallback(U'i')->AdvanceX;
  EXPECT_GT(w, 0.0f);
  EXPECT_FLOAT_EQ(mono->FindGlyphNoFallback(U'W')->AdvanceX, w);
  EXPECT_LT(prop->FindGlyphNoFallback(U'i')->AdvanceX, prop->FindGlyphNoFallback(U'W')->AdvanceX);
  EXPECT_EQ(family_font(*atlas_, "smufl"), nullptr);
}

// The atlas reads the faces where their caller keeps them (the compiled-in bytes here), instead
// of a copy of each face's file for every font that uses it.
TEST_F(ShellFonts, FacesAreReadWhereTheCallerKeepsThem) {
  const FontDefinitions defs = FontDefinitions::defaults();
  ASSERT_TRUE(build_fonts(*atlas_, defs, 16.0f).has_value());
  ASSERT_EQ(atlas_->ConfigData.Size, 3);
  for (const ImFontConfig& cfg : atlas_->ConfigData) {
    bool kept = false;
    for (const FontData& d : defs.font_data) kept = kept || cfg.FontData == d.bytes.data();
    EXPECT_TRUE(kept) << cfg.Name;
    EXPECT_FALSE(cfg.FontDataOwnedByAtlas) << cfg.Name;
  }
  EXPECT_NE(family_font(*atlas_, kProportional)->FindGlyphNoFallback(U'A'), nullptr);
}

TEST_F(ShellFonts, AFallbackFaceFillsOnlyWhatTheFirstLacks) {
  FontDefinitions defs = FontDefinitions::defaults();
  // Hack as a fallback of the proportional family supplies "♯"-less box drawing and arrows...
  defs.find_family(kProportional)->faces.push_back("Hack");
  ASSERT_TRUE(build_fonts(*atlas_, defs, 16.0f).has_value());
  ImFont* prop = family_font(*atlas_, kProportional);
  ASSERT_NE(prop, nullptr);
  EXPECT_NE(prop->FindGlyphNoFallback(U'─'), nullptr);  // U+2500 from Hack
  // ...but "i" stays Ubuntu's (narrower than Hack's).
  ImFont* mono = family_font(*atlas_, kMonospace);
  EXPECT_LT(prop->FindGlyphNoFallback(U'i')->AdvanceX, mono->FindGlyphNoFallback(U'i')->AdvanceX);
}

TEST_F(ShellFonts, CallerFamiliesAndCollectionsFromSystemFiles) {
  // A face read at run time (the way system fallbacks are taken), from a collection.
  static const std::string cjk = read_file("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
  ASSERT_FALSE(cjk.empty());
  FontDefinitions defs = FontDefinitions::defaults();
  defs.font_data.push_back({"system:NotoSansCJK-Regular.ttc#0",
                            std::span(reinterpret_cast<const uint8_t*>(cjk.data()), cjk.size()),
                            0,
                            {{0x3040, 0x309F}}});
  defs.families.push_back({"kana", {"system:NotoSansCJK-Regular.ttc#0"}});
  ASSERT_TRUE(build_fonts(*atlas_, defs, 16.0f).has_value());
  ImFont* kana = family_font(*atlas_, "kana");
  ASSERT_NE(kana, nullptr);
  EXPECT_NE(kana->FindGlyphNoFallback(U'あ'), nullptr);
}

TEST_F(ShellFonts, BadDefinitionsFailWithASentence) {
  struct Case {
    const char* name;
    std::function<void(FontDefinitions&)> spoil;
    const char* message;
  } cases[] = {
      {"unknown face", [](FontDefinitions& d) { d.families[0].faces.push_back("Nope"); },
       "The font family \"proportional\" names an unknown face \"Nope\"."},
      {"empty family",
       [](FontDefinitions& d) {
         d.families.push_back({"empty", {}});
       },
       "The font family \"empty\" has no faces."},
      {"no bytes", [](FontDefinitions& d) { d.font_data[2].bytes = {}; }, "The font \"Hack\" has no data."},
  };
  for (const auto& c : cases) {
    FontDefinitions defs = FontDefinitions::defaults();
    c.spoil(defs);
    auto r = build_fonts(*atlas_, defs, 16.0f);
    ASSERT_FALSE(r.has_value()) << c.name;
    EXPECT_EQ(r.error(), c.message) << c.name;
  }
  EXPECT_FALSE(build_fonts(*atlas_, FontDefinitions::defaults(), 0.0f).has_value());

  // Bytes that are no font: the build fails instead of crashing.
  static const uint8_t junk[256] = {1, 2, 3};
  FontDefinitions defs = FontDefinitions::defaults();
  defs.font_data.push_back({"junk", junk});
  defs.families.push_back({"junk", {"junk"}});
  auto r = build_fonts(*atlas_, defs, 16.0f);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "The fonts could not be built (a font file may be damaged).");
}

}  // namespace
}  // namespace platform::shell

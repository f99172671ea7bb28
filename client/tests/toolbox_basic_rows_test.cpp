/*
 * Checks the basic option rows from both ends. Some tests hand a report straight to an apply
 * function and then look at the armed values, the hooks called and the settings, in memory or as
 * Python reads them from the file. Others draw a row in headless frames, click its controls
 * through the trace, and copy the reported values back into the armed ones so that the next frame
 * shows them. Settings are saved by a writer thread, so they must be flushed before their file is
 * read. The colour tests at the end compare byte conversions with a table computed outside the
 * program.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "client/src/ui/toolbar/basic_rows.hpp"
#include "shared/src/fretboard/fretboard_geometry.hpp"
#include "client/tests/theme_harness.hpp"
#include "tests/support/run_tool.hpp"

namespace client::ui::toolbar {
namespace {

namespace fs = std::filesystem;
using theme::testing::Harness;
using tools::ToolType;

// A settings manager on a folder of its own. The process id and the object's address make the
// folder's name, so two of them alive at once, in one process or in several, do not share a file.
// dir must stay declared before history: members are initialised in that order, and history is
// opened from dir.
struct TempHistory {
  fs::path dir;
  history::HistoryManager history;
  TempHistory()
      : dir(fs::temp_directory_path() / ("toolbox_rows_" + std::to_string(::getpid()) + "_" +
                                         std::to_string(reinterpret_cast<std::uintptr_t>(this)))),
        history(make(dir)) {}
  ~TempHistory() {
    std::error_code ec;
    // The error_code form reports a failed removal instead of throwing; an exception leaving a
    // destructor would end the test program.
    fs::remove_all(dir, ec);
  }
  // Static because it runs in the initialiser list, before history exists. The folder is made
  // first so that a later save has somewhere to go.
  static history::HistoryManager make(const fs::path& d) {
    fs::create_directories(d);
    return history::HistoryManager::at(d / "history.json");
  }
  fs::path file() const { return dir / "history.json"; }
  // What Python's json module reads back: one "key=value" line per asked key, with the type name.
  std::vector<std::string> python_read(const std::vector<std::string>& keys) {
    // Saves may still be waiting in the writer thread; without the flush Python could read an
    // older file or find none.
    EXPECT_TRUE(history.flush_saves());
    // The type name tells a float from an int, which the number alone might hide: a size saved as
    // 20.0 reads "float:20.0", while 20 would read "int:20". With ensure_ascii off, characters
    // beyond ASCII come back as themselves and not as escapes.
    std::string script =
        "import json,sys\n"
        "d=json.load(open(sys.argv[1]))\n"
        "for k in sys.argv[2:]:\n"
        "  v=d[k]\n"
        "  print(k+'='+type(v).__name__+':'+json.dumps(v,ensure_ascii=False))\n";
    // After -c and the script, Python numbers the remaining arguments from 1, so the file is
    // argv[1] and the keys follow from argv[2].
    std::vector<std::string> argv = {"python3", "-c", script, file().string()};
    argv.insert(argv.end(), keys.begin(), keys.end());
    const auto r = test_support::run_tool(argv);
    EXPECT_TRUE(r.ok()) << r.err;
    return r.out_lines();
  }
};

TEST(ToolboxBasicRows, HighlighterOpacityNeverDropsBelowTwentySix) {
  // A fully transparent pick from the any-colour picker, and the opacity slider's left end.
  EXPECT_EQ(highlighter_pick({10, 20, 30, 0}), (Rgba{10, 20, 30, 26}));
  // An alpha already above the floor passes unchanged, and the colour channels are left alone in
  // both cases.
  EXPECT_EQ(highlighter_pick({10, 20, 30, 200}), (Rgba{10, 20, 30, 200}));
  EXPECT_EQ(alpha_from_opacity(26.0f / 255.0f), 26);
  EXPECT_EQ(alpha_from_opacity(1.0f), 255);
  // 0.5 times 255 is 127.5, and the half goes up to 128.
  EXPECT_EQ(alpha_from_opacity(0.5f), 128);
  // The old alpha of 4 is replaced, not multiplied: 0.10196 times 255 is about 25.9998, which
  // rounds to 26.
  EXPECT_EQ(with_opacity({1, 2, 3, 4}, 0.10196f), (Rgba{1, 2, 3, 26}));
}

// Opacities whose true product with 255 lies just below a half: the single-precision product
// rounded up to the half and gave one more.
TEST(ToolboxBasicRows, OpacityByteIsTheNearestWholeNumberOfTheTrueProduct) {
  // The first opacity gives a hair under 128.5, so its byte is 128 and not 129. The last one gives
  // 252.45, well away from a half, and checks the ordinary case.
  const std::pair<float, int> cases[] = {{0.503921568f, 128}, {0.507843137f, 129}, {0.511764705f, 130}, {0.99f, 252}};
  for (const auto& [opacity, alpha] : cases) EXPECT_EQ(alpha_from_opacity(opacity), alpha) << opacity;
}

TEST(ToolboxBasicRows, StartingFret) {
  using shared::fretboard::clamp_starting_fret;
  // The range is 1 to 19: 0 is raised to 1, 7 passes, 255 is cut to 19.
  EXPECT_EQ(clamp_starting_fret(0), 1);
  EXPECT_EQ(clamp_starting_fret(7), 7);
  EXPECT_EQ(clamp_starting_fret(255), 19);
}

// The right-hand stamp row writes its style into all three families' keys; the left-hand and
// string rows only into their own, and leave the others' as they were.
TEST(ToolboxBasicRows, EachStampRowWritesItsFamilysKeysAsPythonReadsThem) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  const std::string red = "list:[196, 40, 40, 255]", black = "list:[0, 0, 0, 255]";
  struct Case {
    ToolType tool;
    std::vector<std::string> expected;  // zorv, lh, string colours, then the sizes
  };
  // Each list follows the order of keys below, so the two must be changed together. Red and 42.5
  // mark the keys a row must write. Black and 20.0 are what a fresh settings file holds for the
  // keys it must leave alone.
  const std::vector<Case> cases = {
      {ToolType::ZorvStamp, {red, red, red, "float:42.5", "float:42.5", "float:42.5"}},
      {ToolType::LhStamp, {black, red, black, "float:20.0", "float:42.5", "float:20.0"}},
      {ToolType::StringStamp, {black, black, red, "float:20.0", "float:20.0", "float:42.5"}},
  };
  const std::vector<std::string> keys = {"last_zorv_color", "last_lh_color", "last_string_color",
                                         "last_zorv_size",  "last_lh_size",  "last_string_size"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(tools::tool_name(c.tool)));
    TempHistory t;
    StampValues armed{{0, 0, 0, 255}, 20};
    std::vector<std::pair<tools::SelectedItem, Rgba>> restyled;
    RowHooks hooks;
    hooks.restyle_placed = [&](const tools::SelectedItem& item, Rgba colour, float) {
      restyled.push_back({item, colour});
      return true;
    };
    // The placed mark is a left-hand stamp in all three cases, even under the other two tools: the
    // row restyles the mark it is given and does not compare its family with the tool.
    const tools::SelectedItem placed{tools::selected::LhStamp{"lh-1"}};
    EXPECT_TRUE(apply_stamp_change(armed, {{0xc4, 0x28, 0x28, 255}, 42.5f}, t.history, c.tool, placed, hooks));
    // Colour and size change together here, yet the placed mark is restyled once, not once for
    // each value.
    ASSERT_EQ(restyled.size(), 1u);
    EXPECT_EQ(restyled[0].first, placed);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < keys.size(); ++i) expected.push_back(keys[i] + "=" + c.expected[i]);
    EXPECT_EQ(t.python_read(keys), expected);
  }
}

TEST(ToolboxBasicRows, StampChangeWithoutAPlacedMarkOnlyArms) {
  TempHistory t;
  StampValues armed;
  int calls = 0;
  RowHooks hooks;
  // The hook would answer true if it were called, so both the false result and the count of zero
  // show that it was left alone.
  hooks.restyle_placed = [&](const tools::SelectedItem&, Rgba, float) { return ++calls > 0; };
  EXPECT_FALSE(apply_stamp_change(armed, {{1, 2, 3, 255}, 30}, t.history, ToolType::ZorvStamp, std::nullopt, hooks));
  EXPECT_EQ(calls, 0);
  // The armed values take the change even when there is no mark to restyle.
  EXPECT_EQ(armed, (StampValues{{1, 2, 3, 255}, 30}));
  // A placed mark that is gone: the restyle says false and the row's flag stays down.
  hooks.restyle_placed = [](const tools::SelectedItem&, Rgba, float) { return false; };
  // The result is the hook's own answer, so a failed restyle gives false. The settings are updated
  // all the same: size 31 arrives in the string key, which the right-hand row also writes.
  EXPECT_FALSE(apply_stamp_change(armed, {{1, 2, 3, 255}, 31}, t.history, ToolType::ZorvStamp,
                                  tools::SelectedItem{tools::selected::ZorvStamp{"zorv-x"}}, hooks));
  EXPECT_FLOAT_EQ(t.history.config.last_string_size, 31);
}

TEST(ToolboxBasicRows, BarreLigadoAndVoiceRowsSaveTheirKeys) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  TempHistory t;

  InkValues barre;
  InkReport r;
  r.values = barre;
  r.values.fraction = "1/2";
  r.values.prefix = "B";
  r.values.color = {0x1c, 0x42, 0x96, 255};
  r.values.thickness = 4;
  r.barre_pair_picked = true;
  // The barre's picked pair gives true, while the articulation and the voice picked below give
  // false, although all three reports save their keys. The result therefore does not tell whether
  // anything was saved.
  EXPECT_TRUE(apply_ink_report(ToolType::Barre, barre, r, t.history));

  InkValues ligado;
  // Clears the flags of the report before, so that the barre's pick is not carried into the
  // ligado's.
  r = {};
  r.values.color = {0xb8, 0x86, 0x0b, 255};
  r.values.thickness = 3;
  r.values.letter_size = 20;
  r.values.articulation = "H";
  r.articulation_picked = true;
  EXPECT_FALSE(apply_ink_report(ToolType::Ligado, ligado, r, t.history));

  InkValues voice;
  r = {};
  r.values.voice = 2;
  // The alpha of 90 must reach the file as it is; the last colour checked below ends in 90.
  r.values.color = {10, 20, 30, 90};
  r.values.size = 12;
  r.voice_picked = 2;
  EXPECT_FALSE(apply_ink_report(ToolType::VoiceHighlighter, voice, r, t.history));

  const auto lines =
      t.python_read({"last_barre_color", "last_barre_thickness", "last_barre_fraction", "last_barre_prefix",
                     "last_ligado_color", "last_ligado_thickness", "last_ligado_text_size", "last_ligado_articulation",
                     "last_voice", "last_voice_color", "last_voice_size"});
  // The checks below index the lines directly, so a shorter answer from Python has to stop the
  // test here.
  ASSERT_EQ(lines.size(), 11u);
  // The hex bytes 1c, 42 and 96 are 28, 66 and 150 in the file's decimal list.
  EXPECT_EQ(lines[0], "last_barre_color=list:[28, 66, 150, 255]");
  EXPECT_EQ(lines[1], "last_barre_thickness=float:4.0");
  // 24 characters cover the key, the equals sign and "str:", so this checks that the fraction is
  // stored as a string and leaves its text open. The articulation below is cut at 29 for the same
  // reason.
  EXPECT_EQ(lines[2].substr(0, 24), "last_barre_fraction=str:");
  EXPECT_EQ(lines[3], "last_barre_prefix=str:\"B\"");
  EXPECT_EQ(lines[4], "last_ligado_color=list:[184, 134, 11, 255]");
  EXPECT_EQ(lines[6], "last_ligado_text_size=float:20.0");
  EXPECT_EQ(lines[7].substr(0, 29), "last_ligado_articulation=str:");
  EXPECT_EQ(lines[8], "last_voice=int:2");
  EXPECT_EQ(lines[9], "last_voice_color=list:[10, 20, 30, 90]");
  EXPECT_EQ(lines[10], "last_voice_size=float:12.0");
}

TEST(ToolboxBasicRows, PenAndHighlighterSaveNothing) {
  TempHistory t;
  // A copy of the whole configuration, so that a change to any key would show and not only one to
  // a colour key.
  const history::HistoryConfig before = t.history.config;
  InkValues pen;
  InkReport r;
  r.values.color = {1, 2, 3, 255};
  r.color_changed = true;
  EXPECT_FALSE(apply_ink_report(ToolType::Pen, pen, r, t.history));
  EXPECT_FALSE(apply_ink_report(ToolType::Highlighter, pen, r, t.history));
  // The picked colour is armed for the next stroke even though it is not remembered in the
  // settings.
  EXPECT_EQ(pen.color, (Rgba{1, 2, 3, 255}));
  EXPECT_TRUE(t.history.config == before);
  // Opening the manager makes the folder but no file, so a file here would mean that one of the
  // two reports was saved.
  EXPECT_FALSE(fs::exists(t.file()));
}

TEST(ToolboxBasicRows, RulerTempoIsClampedAndSaved) {
  TempHistory t;
  RulerValues armed;
  int toggled = 0;
  RowHooks hooks;
  hooks.toggle_metric_ruler_playback = [&] { ++toggled; };
  // This hook answers true throughout, yet the first report below gives false: its answer counts
  // only when the report says that the arming changed. The second report sets that flag and gives
  // true.
  hooks.apply_metric_ruler_arming = [] { return true; };
  RulerReport r;
  r.values = armed;
  r.values.bpm = 400;
  r.audio_changed = true;
  EXPECT_FALSE(apply_ruler_report(armed, r, t.history, hooks));
  // 400 is cut to 240 in the armed values as well as in the settings, so the row and the saved
  // tempo agree.
  EXPECT_EQ(armed.bpm, 240);
  EXPECT_EQ(t.history.config.last_metric_ruler_bpm, 240);
  r = {};
  // The new report starts from the armed values, so it carries the clamped tempo on and differs
  // only in size.
  r.values = armed;
  r.values.size = 30;
  r.arming_changed = true;
  r.play_clicked = true;
  EXPECT_TRUE(apply_ruler_report(armed, r, t.history, hooks));
  EXPECT_FLOAT_EQ(armed.size, 30);
  EXPECT_EQ(toggled, 1);
}

// A change in the ruler row reaches a running click track in the same frame; a bare play click
// only starts or stops it.
TEST(ToolboxBasicRows, RulerRowChangesAreHandedToTheClickTrack) {
  struct Case {
    const char* what;
    bool arming, audio, play;
    int synced, toggled;
  };
  // The last two numbers are the expected calls of the sync hook and of the play toggle. Two kinds
  // of change in one report still give a single sync, and a play click gives a toggle without a
  // sync.
  const Case cases[] = {
      {"a tempo change", false, true, false, 1, 0},
      {"a change of beats", true, false, false, 1, 0},
      {"both at once", true, true, false, 1, 0},
      {"the play control alone", false, false, true, 0, 1},
      {"nothing", false, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    TempHistory t;
    RulerValues armed;
    int synced = 0, toggled = 0;
    RowHooks hooks;
    // The sync does not wait for this hook's answer: it is false in every case, and the change of
    // beats is still handed over.
    hooks.apply_metric_ruler_arming = [] { return false; };
    hooks.toggle_metric_ruler_playback = [&] { ++toggled; };
    hooks.sync_metric_ruler_playback = [&] { ++synced; };
    RulerReport r;
    r.values = armed;
    // The tempo differs from the armed one in every case, "nothing" included. With no flag set
    // there is still no sync, so the report's flags decide and not a comparison of values.
    r.values.bpm = 150;
    r.arming_changed = c.arming;
    r.audio_changed = c.audio;
    r.play_clicked = c.play;
    apply_ruler_report(armed, r, t.history, hooks);
    EXPECT_EQ(synced, c.synced) << c.what;
    EXPECT_EQ(toggled, c.toggled) << c.what;
  }
}

// The rows in headless frames, with the widget kit's trace to find the controls.
struct RowFrames {
  Harness h;
  RowFrames() { ui::toolbar::set_trace(true); }
  ~RowFrames() { ui::toolbar::set_trace(false); }
  void frame(const std::function<void()>& body) {
    h.frame([&] {
      ui::toolbar::trace().clear();
      body();
    });
  }
  ImVec2 at(std::string_view label) {
    const ui::toolbar::TracedItem* t = ui::toolbar::traced(label);
    EXPECT_TRUE(t) << label;
    // A missing label has already been recorded as a failure; the point outside the row then lets
    // the test go on without reading a null item.
    return t ? ImVec2{t->rect.center().x, t->rect.center().y} : ImVec2{-1, -1};
  }
  // Press and release each get a frame of their own, since the widgets see the mouse only as it
  // stands when a frame is drawn. The body copies the report after drawing, so the trace can still
  // show the state before the click. Draw one more frame before checking what is selected.
  void click(std::string_view label, const std::function<void()>& body) {
    const ImVec2 p = at(label);
    h.move(p);
    h.press(true);
    frame(body);
    h.press(false);
    frame(body);
  }
};

// The rows keep their colours as unmultiplied bytes and the palette works on them exactly: at half
// opacity "Ink blue" shows chosen and "Red" gives #C42828 with the alpha kept (through a
// premultiplied form neither would hold: #1C4296 at alpha 128 comes back as #1D4296).
TEST(ToolboxBasicRows, PickingRedKeepsTheOpacityInEveryInkRow) {
  for (ToolType tool : {ToolType::Pen, ToolType::Highlighter, ToolType::Barre, ToolType::Ligado}) {
    RowFrames f;
    InkValues armed;
    armed.color = {0x1c, 0x42, 0x96, 128};
    armed.thickness = 15;
    // Keeps the report that carried the change. A click draws two frames, and the report of the
    // one without the change would otherwise replace it.
    std::optional<InkReport> changed;
    auto body = [&] {
      Row row;
      const InkReport r = show_ink_row(row, tool, armed);
      if (r.color_changed) changed = r;
      armed = r.values;
    };
    for (int i = 0; i < 2; ++i) f.frame(body);
    const std::string name = "tool " + std::to_string(static_cast<int>(tool));
    ASSERT_TRUE(ui::toolbar::traced("swatch1c4296")) << name;
    // The swatch counts as chosen although the armed alpha is 128: the match is on the three
    // colour bytes.
    EXPECT_TRUE(ui::toolbar::traced("swatch1c4296")->selected) << name;
    f.click("swatchc42828", body);
    ASSERT_TRUE(changed) << name;
    EXPECT_EQ(armed.color, (Rgba{0xc4, 0x28, 0x28, 128})) << name;
  }
}

// Each row that ends in a hint shows its own, and only its own: the three fingering stamp rows
// differ in what their flick places.
TEST(ToolboxBasicRows, EachRowEndsWithItsOwnHint) {
  struct Case {
    const char* row;
    std::function<void(Row&)> show;
    std::string_view hint;
  };
  // The right-hand hint is the beginning of the other two stamp hints, so these cases also depend
  // on the trace matching a whole label and not just its start.
  const Case cases[] = {
      {"text", [](Row& r) { show_text_row(r, {}); }, "ℹ Click anywhere on canvas to insert text"},
      {"voice note", [](Row& r) { show_audio_row(r); }, "ℹ Click on the canvas to start recording a voice note"},
      {"right hand", [](Row& r) { show_stamp_row(r, ToolType::ZorvStamp, {}); },
       "ℹ Hold stationary for visual menu, or flick directionally for instant stamp"},
      {"left hand", [](Row& r) { show_stamp_row(r, ToolType::LhStamp, {}); },
       "ℹ Hold stationary for visual menu, or flick directionally for instant stamp (1-4, 0)"},
      {"string", [](Row& r) { show_stamp_row(r, ToolType::StringStamp, {}); },
       "ℹ Hold stationary for visual menu, or flick directionally for instant stamp (1-6 in circle)"},
  };
  std::vector<std::string_view> hints;
  for (const Case& c : cases) hints.push_back(c.hint);
  for (const Case& c : cases) {
    RowFrames f;
    f.frame([&] {
      Row row;
      c.show(row);
    });
    // Compares presence with expectation for all five hints, so a missing hint fails as well as a
    // foreign one. The outer loop makes this 25 checks.
    for (std::string_view h : hints)
      EXPECT_EQ(ui::toolbar::traced(h) != nullptr, h == c.hint) << c.row << " row, hint " << h;
  }
}

TEST(ToolboxBasicRows, ChordDiagramRowSetsFretsAndTuning) {
  RowFrames f;
  FretboardValues armed;
  // Starts on the lute preset, which differs from the standard tuning in its third string: F♯ in
  // place of G. A non-empty list is needed here so that picking Standard has something to clear.
  armed.tuning = {"E", "B", "F♯", "D", "A", "E"};
  int changes = 0;
  auto body = [&] {
    Row row;
    const FretboardReport r = show_fretboard_row(row, armed);
    // Counts frames that report a change. A click draws two frames but must add one at most.
    changes += r.changed;
    armed = r.values;
  };
  for (int i = 0; i < 2; ++i) f.frame(body);
  ASSERT_TRUE(ui::toolbar::traced("Lute"));
  EXPECT_TRUE(ui::toolbar::traced("Lute")->selected);
  EXPECT_FALSE(ui::toolbar::traced("Standard")->selected);
  f.click("Standard", body);
  EXPECT_TRUE(armed.tuning.empty()) << "the standard tuning is stored as no list";
  // The click's last frame may have been drawn before the new tuning was armed; this one shows the
  // preset as selected.
  f.frame(body);
  EXPECT_TRUE(ui::toolbar::traced("Standard")->selected);
  f.click("Drop D", body);
  EXPECT_EQ(armed.tuning, (std::vector<std::string>{"E", "B", "G", "D", "A", "D"}));
  f.frame(body);
  EXPECT_TRUE(ui::toolbar::traced("Drop D")->selected);
  // Set behind the row's back, so it adds nothing to the count. It is Drop D with its last string
  // at C, and a near match must not light a preset.
  armed.tuning = {"E", "B", "G", "D", "A", "C"};  // no preset's
  f.frame(body);
  for (const char* name : {"Standard", "Drop D", "Lute", "Double Drop D"})
    EXPECT_FALSE(ui::toolbar::traced(name)->selected) << name;
  f.click("5", body);
  EXPECT_EQ(armed.frets, 5);
  // Standard, Drop D and the five frets make three.
  EXPECT_EQ(changes, 3);
  f.click("5", body);  // the frets shown already: no change
  EXPECT_EQ(changes, 3);
  f.click("Drop D", body);
  // Without this frame the next click could meet a row that does not yet show Drop D as the
  // current tuning.
  f.frame(body);
  EXPECT_EQ(changes, 4);
  f.click("Drop D", body);  // the tuning shown already: no change
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(armed.tuning, (std::vector<std::string>{"E", "B", "G", "D", "A", "D"}));
}

}  // namespace
}  // namespace client::ui::toolbar

namespace client::ui::toolbar {
namespace {

// Premultiplied drawing colours back to the stored unmultiplied bytes, against a table Python
// computes from the sRGB transfer function itself (linear below 0.04045 / 0.0031308, the 2.4
// power above), for every channel value at four alphas.
TEST(ToolboxColourBytes, UnmultiplyMatchesTheSrgbFormula) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  // Prints one line of 256 numbers for each alpha: the byte is made linear, divided by the alpha's
  // fraction and encoded again. Alpha 0 skips the division, and results of 1 or more stop at 255.
  // At alpha 1, channel 1 becomes 1/12.92, about 0.0774 in linear light, and is encoded as 79.
  static constexpr const char* kScript =
      "import math\n"
      "def lin(c):\n"
      "  s=c/255.0\n"
      "  return s/12.92 if s<=0.04045 else ((s+0.055)/1.055)**2.4\n"
      "def enc(l):\n"
      "  if not l>0: return 0\n"
      "  if l>=1: return 255\n"
      "  s=12.92*l if l<=0.0031308 else 1.055*l**(1/2.4)-0.055\n"
      "  return int(math.floor(s*255.0+0.5))\n"
      "for a in (0,1,128,255):\n"
      "  print(' '.join(str(enc(lin(c)/(a/255.0) if a else lin(c))) for c in range(256)))\n";
  const auto r = test_support::run_tool({"python3", "-c", kScript});
  ASSERT_TRUE(r.ok()) << r.err;
  const auto lines = r.out_lines();
  ASSERT_EQ(lines.size(), 4u);
  const uint8_t alphas[] = {0, 1, 128, 255};
  int mismatches = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    std::istringstream in(lines[i]);
    for (int c = 0; c < 256; ++c) {
      // If a line holds too few numbers, want stays at -1, which no byte equals, so the gap is
      // reported as a mismatch.
      int want = -1;
      in >> want;
      const uint8_t ch = static_cast<uint8_t>(c);
      // All three channels get the same value, so comparing red alone covers the table.
      const Rgba8 got = ui::toolbar::bytes_from_drawing(theme::Color32{ch, ch, ch, alphas[i]});
      if (got.r != want) {
        ++mismatches;
        ADD_FAILURE() << "alpha " << int(alphas[i]) << " channel " << c << ": " << int(got.r) << " != " << want;
      }
      EXPECT_EQ(got.a, alphas[i]);
      // Leaves the whole test after the eleventh mismatch; a wrong formula would otherwise print
      // hundreds of lines.
      if (mismatches > 10) return;
    }
  }
  // An opaque colour comes back unchanged; the round trip of an unmultiplied colour at alpha 128
  // lands within one step.
  EXPECT_EQ(ui::toolbar::bytes_from_drawing(theme::rgb(0xc4, 0x28, 0x28)), (Rgba8{0xc4, 0x28, 0x28, 255}));
  for (int c = 0; c < 256; c += 5) {
    // Half alpha leaves fewer distinct premultiplied steps than there are bytes, so the way back
    // cannot be exact for every value.
    const Rgba8 back = ui::toolbar::bytes_from_drawing(ui::toolbar::drawing_from_bytes({uint8_t(c), 0, 0, 128}));
    EXPECT_NEAR(back.r, c, 1) << c;
  }
}

}  // namespace
}  // namespace client::ui::toolbar

namespace client::ui::toolbar {
namespace {

// A size slider dragged over 60 frames hands each value to the settings' writer thread; the file
// ends with the last one in all six keys.
TEST(ToolboxStampRow, ADragEndsWithItsLastSizeInTheFile) {
  TempHistory t;
  StampValues armed;
  // The sizes run from 10 to 69, and no hooks are needed because no mark is placed.
  for (int i = 0; i < 60; ++i)
    apply_stamp_change(armed, {{1, 2, 3, 255}, 10.0f + float(i)}, t.history, ToolType::ZorvStamp, std::nullopt, {});
  ASSERT_TRUE(t.history.flush_saves());
  // A second manager reads the file afresh, so these values come from the disk and not from the
  // first manager's memory.
  const history::HistoryConfig c = history::HistoryManager::at(t.file()).config;
  for (float size : {c.last_zorv_size, c.last_lh_size, c.last_string_size}) EXPECT_FLOAT_EQ(size, 69.0f);
  for (const auto& color : {c.last_zorv_color, c.last_lh_color, c.last_string_color})
    EXPECT_EQ(color, (history::Rgba{1, 2, 3, 255}));
}

}  // namespace
}  // namespace client::ui::toolbar

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "client/src/canvas/paint/transposed_glyphs.hpp"
#include "client/src/document_actions/transposition_window.hpp"
#include "client/tests/theme_harness.hpp"
#include "score_reader/src/notation/page.hpp"

namespace client::document_actions {
namespace {

struct Choice {
  const char* what;
  TranspositionInterval start;
  std::optional<std::int8_t> printed;
  TranspositionChoices choices;
  TranspositionInterval want;
  bool tick_flats = false;  // the checkbox ticked this frame; else it shows the interval's flag
};

TranspositionChoices picked(std::int8_t fifths) {
  TranspositionChoices c;
  c.picked_key = fifths;
  return c;
}
TranspositionChoices stepped(int step) {
  TranspositionChoices c;
  c.step = step;
  return c;
}
TranspositionChoices instrument(int semitones) {
  TranspositionChoices c;
  c.instrument = semitones;
  return c;
}
TranspositionChoices back() {
  TranspositionChoices c;
  c.back_to_original = true;
  return c;
}

TEST(TranspositionWindow, ChoicesMoveTheIntervalAsTheKeysAndChipsSay) {
  const std::vector<Choice> cases = {
      {"the printed key picked is concert pitch", {3, false}, 0, picked(0), {0, false}},
      {"G flat major from C major is +6 with flats", {}, 0, picked(-6), {6, true}},
      {"F sharp major from C major is +6 without", {}, 0, picked(6), {6, false}},
      {"D major from B flat major is up a major third", {}, -2, picked(2), {4, false}},
      {"without a printed key a picked key changes nothing", {2, false}, std::nullopt, picked(2), {2, false}},
      {"+1 at +12 stays at +12", {12, false}, 0, stepped(1), {12, false}},
      {"-1 from 0", {}, 0, stepped(-1), {-1, false}},
      {"Eb instrument is +9, not -3", {}, 0, instrument(9), {9, false}},
      {"back to original clears both", {5, true}, 0, back(), {0, false}},
      {"prefer flats ticked", {2, false}, 0, stepped(0), {2, true}, true},
  };
  for (const Choice& c : cases) {
    Transposition t;
    t.interval = c.start;
    TranspositionView view;
    view.interval = c.start;
    view.printed_key = c.printed;
    TranspositionChoices choices = c.choices;
    choices.flats = c.tick_flats || c.start.prefer_flats;
    apply_transposition_choices(t, view, choices, {});
    EXPECT_EQ(t.interval, c.want) << c.what;
  }
}

// The key dropdown lists the keys themselves, from six flats to six sharps, the printed one marked.
TEST(TranspositionWindow, TheKeyListHoldsEveryKeyByNameWithThePrintedOneMarked) {
  namespace st = score_reader::transposition;
  struct Case {
    std::int8_t printed;
    const char* marked;
  };
  const Case cases[] = {{0, "C major / A minor \u00B7 as printed"}, {-6, nullptr}, {6, nullptr}, {-2, nullptr}};
  for (const Case& c : cases) {
    const std::vector<theme::DropdownItem<st::KeySignature>> keys = key_choices(c.printed);
    ASSERT_EQ(keys.size(), 13u);
    for (int i = 0; i < 13; ++i) {
      const std::int8_t f = static_cast<std::int8_t>(i - 6);
      ASSERT_FALSE(keys[i].is_header());
      EXPECT_EQ(*keys[i].value, st::KeySignature{f}) << int(f);
      const std::string want = f == c.printed ? key_name(f) + " \u00B7 as printed" : key_name(f);
      EXPECT_EQ(keys[i].label, want) << int(f);
    }
    if (c.marked) {
      EXPECT_EQ(keys[6].label, c.marked);
    }
  }
}

TEST(TranspositionWindow, PagesExportsCloseAndFixesRunInTheirOrder) {
  Transposition t;
  t.open = true;
  TranspositionView view;
  view.page_count = 4;
  std::vector<std::string> ran;
  TranspositionWindowActions actions;
  actions.export_pdf = [&] { ran.push_back(t.open ? "pdf" : "pdf after close"); };
  actions.export_musicxml = [&](score_reader::musicxml::ExportFormat format) {
    ran.push_back(format == score_reader::musicxml::ExportFormat::Mxl ? "mxl" : "musicxml");
  };
  actions.fix_first_doubtful_bar = [&] { ran.push_back("fix doubtful"); };
  actions.fix_first_bar_left_as_printed = [&] { ran.push_back("fix printed"); };
  TranspositionChoices c;
  c.pages_changed = true;
  c.pages_text = "2-3";
  c.export_pdf = true;
  c.export_format = score_reader::musicxml::ExportFormat::Mxl;
  c.close = true;
  c.fix_first_doubtful = true;
  apply_transposition_choices(t, view, c, actions);
  EXPECT_EQ(ran, (std::vector<std::string>{"pdf", "mxl", "fix doubtful"}));
  EXPECT_FALSE(t.open);
  EXPECT_EQ(t.pages_text, "2-3");
  ASSERT_TRUE(t.pages.pages.has_value());
  EXPECT_EQ(*t.pages.pages, (std::set<std::size_t>{1, 2}));

  // A page number out of range keeps the old choice and says why.
  c = {};
  c.pages_changed = true;
  c.pages_text = "0";
  apply_transposition_choices(t, view, c, actions);
  EXPECT_EQ(t.pages_error, "Pages are numbered from 1.");
  EXPECT_EQ(*t.pages.pages, (std::set<std::size_t>{1, 2}));
}

TEST(TranspositionWindow, NoticesCountTheirBars) {
  EXPECT_EQ(doubtful_bars_notice(1, 12).rfind("1 of 12 bars is doubtful: the reader was not sure of it,", 0), 0u);
  EXPECT_NE(doubtful_bars_notice(1, 12).find("Fix it by hand in the Bar Fixer and it moves with the rest."),
            std::string::npos);
  EXPECT_EQ(doubtful_bars_notice(3, 40).rfind("3 of 40 bars are doubtful: the reader was not sure of them,", 0), 0u);
  EXPECT_EQ(left_as_printed_notice(1), "1 bar could not be read, so it is shown as printed, tinted in the exported PDF too.");
  EXPECT_EQ(left_as_printed_notice(4),
            "4 bars could not be read, so they are shown as printed, tinted in the exported PDF too.");
  EXPECT_EQ(key_name(0), "C major / A minor");
  EXPECT_EQ(key_moved_by(0, {2, false}), 2) << "C up a major second is D";
  EXPECT_EQ(key_moved_by(-3, {}), -3);
}

// Texts the window gives no colour of their own (the semitones, the interval's name, the notices,
// the status, "Pages") are in the toolkit's default text colour, which in the dark theme is not
// the palette's `text`, and none is muted.
TEST(TranspositionWindow, TextsWithoutAColourOfTheirOwnAreInTheDefaultTextColour) {
  theme::testing::Harness h(theme::AppTheme::DarkRosewood, {1280, 900});
  const theme::Color32 plain = theme::label_text(theme::AppTheme::DarkRosewood);
  const theme::Tokens& tk = theme::tokens_for(theme::AppTheme::DarkRosewood);
  ASSERT_FALSE(plain == tk.text);
  const ImVec2 all{0, 0}, end{1280, 900};
  struct Counts {
    int plain, text, muted;
  };
  auto drawn = [&](const TranspositionView& v) {
    for (int i = 0; i < 3; ++i) h.frame([&] { (void)draw_transposition_window(v); });
    return Counts{theme::testing::vertices_in(plain, all, end), theme::testing::vertices_in(tk.text, all, end),
                  theme::testing::vertices_in(tk.text_muted, all, end)};
  };
  TranspositionView v;
  v.has_reading = v.reading_has_pages = true;
  v.interval = {3, false};
  v.pages_label = "All pages";
  const Counts bare = drawn(v);
  v.status = "Exported.";
  const Counts with_status = drawn(v);
  EXPECT_GT(with_status.plain, bare.plain) << "the status line is in the default text colour";
  EXPECT_EQ(with_status.text, bare.text) << "not in the palette's text";
  // "Up a tritone" has three glyphs fewer than "Up a minor third" (no instrument chip is chosen at
  // either): a muted name would show it.
  v.interval = {6, false};
  const Counts tritone = drawn(v);
  EXPECT_EQ(tritone.muted, with_status.muted) << "the interval's name is not muted";
  EXPECT_LT(tritone.plain, with_status.plain) << "it is in the default text colour";
}

// The key dropdown in the drawn window: picking an entry sets the interval from the printed key to
// it, also when the entry picked is the key already shown. With "Prefer flats" ticked at concert
// pitch the shown key is the printed D major; picking "D major / B minor · as printed" again
// clears the flag, and "Back to original" has nothing left to undo.
TEST(TranspositionWindow, PickingTheKeyAlreadyShownStillSetsTheInterval) {
  theme::testing::Harness h(theme::AppTheme::SonataGold, {1280, 900});
  Transposition t;
  t.open = true;
  t.interval = {0, true};
  TranspositionView v;
  v.has_reading = v.reading_has_pages = true;
  v.page_count = 1;
  v.printed_key = 2;
  v.shown_key = 2;
  v.pages_label = "All pages";
  TranspositionChoices c;
  const auto body = [&] {
    v.interval = t.interval;
    c = draw_transposition_window(v);
    apply_transposition_choices(t, v, c, {});
  };
  for (int i = 0; i < 3; ++i) h.frame(body);
  const ImGuiWindow* win = ImGui::FindWindowByName("Transpose");
  ASSERT_TRUE(win);
  // The first control down the middle of the window that shows the hand is the key's trigger.
  const float x = win->Pos.x + win->Size.x / 2;
  std::optional<float> trigger_y;
  for (float y = win->Pos.y + 40; y < win->Pos.y + 160 && !trigger_y; y += 2) {
    h.move({x, y});
    h.frame(body);
    h.frame(body);
    if (ImGui::GetMouseCursor() == ImGuiMouseCursor_Hand) trigger_y = y + 4;
  }
  ASSERT_TRUE(trigger_y) << "the key dropdown is shown";
  // A click on the trigger opens the list: its popup window, none when it stays shut.
  const auto open_key_list = [&]() -> const ImGuiWindow* {
    h.click({x, *trigger_y}, body);
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
      if (w->Active && std::string_view(w->Name).find("##dropdown_") != std::string_view::npos) return w;
    return nullptr;
  };
  const ImGuiWindow* popup = open_key_list();
  ASSERT_TRUE(popup) << "the key list is open";
  // Rows of 28 points 2 apart inside the 6-point frame, from six flats: D major is the ninth.
  h.click({popup->Pos.x + 40, popup->Pos.y + 6 + 8 * 30 + 14}, body);
  EXPECT_EQ(t.interval, (TranspositionInterval{0, false})) << "the picked key's interval: the flag cleared";
  // A key picked anew from the list moves the interval as before.
  t.interval = {0, false};
  for (int i = 0; i < 2; ++i) h.frame(body);
  popup = open_key_list();
  ASSERT_TRUE(popup);
  h.click({popup->Pos.x + 40, popup->Pos.y + 6 + 9 * 30 + 14}, body);  // A major
  EXPECT_EQ(t.interval, (TranspositionInterval{-5, false})) << "D up to A, brought into -5..+6";
}

// Pages whose width is their index, for the fake engine to tell them apart.
std::shared_ptr<const Pages> numbered_pages(std::size_t n) {
  Pages pages(n);
  for (std::size_t i = 0; i < n; ++i) pages[i].size_pts = {static_cast<float>(i), 1.0f};
  return std::make_shared<const Pages>(std::move(pages));
}

struct FakeEngine : TransposeEngine {
  // Every page of the PDF is measured without opening it.
  std::optional<PagePrint> measure_page(std::optional<score_reader::pdf::ScorePdf>&, const base::SharedBytes&,
                                        std::size_t) override {
    return PagePrint{};
  }
  // Page 1 leaves two bars as printed.
  TransposedPage transpose_page_with(const score_reader::notation::PageNotation& reading, const PagePrint&, bool,
                                     std::int8_t, const shared::score_transpose::PageFixes&) override {
    TransposedPage p;
    if (reading.size_pts.first == 1.0f) p.tints = {{0, 0, 1, 1}, {0, 1, 1, 2}};
    return p;
  }
  std::optional<std::int8_t> printed_key(const Pages&) override { return key; }
  std::optional<std::int8_t> key;
};

// A page that takes longer to draw than a frame may spend on counting.
struct SlowEngine : FakeEngine {
  TransposedPage transpose_page_with(const score_reader::notation::PageNotation& reading, const PagePrint& print,
                                     bool flats, std::int8_t semitones,
                                     const shared::score_transpose::PageFixes& fixes) override {
    ++drawn;
    std::this_thread::sleep_for(std::chrono::milliseconds(12));
    return FakeEngine::transpose_page_with(reading, print, flats, semitones, fixes);
  }
  int drawn = 0;
};

TEST(TranspositionWindow, TheViewReadsTheKeysTheBarsLeftAsPrintedAndWhatCanBeExported) {
  FakeEngine engine;
  engine.key = -1;  // F major
  Transposition t;
  const base::SharedBytes pdf = Bytes{'%', 'P', 'D', 'F', '-'};
  TranspositionInputs in;
  in.pdf = &pdf;
  in.reading = std::make_shared<Reading>(Reading{3, true, numbered_pages(3)});

  TranspositionView v = transposition_view(t, engine, in);
  EXPECT_TRUE(v.reading_has_pages);
  EXPECT_EQ(v.printed_key, -1);
  EXPECT_EQ(v.shown_key, -1) << "at concert pitch the key shown is the printed one";
  EXPECT_EQ(v.left_as_printed, 0u);
  EXPECT_FALSE(v.can_export_pdf) << "nothing to export at concert pitch over all pages";

  t.interval = {2, false};
  v = transposition_view(t, engine, in);
  EXPECT_EQ(v.shown_key, 1) << "F up a major second is G";
  EXPECT_EQ(v.left_as_printed, 2u);
  EXPECT_TRUE(v.can_export_pdf);

  engine.key.reset();
  in.reading = std::make_shared<Reading>(Reading{0, false, nullptr});
  v = transposition_view(t, engine, in);
  EXPECT_TRUE(v.has_reading);
  EXPECT_FALSE(v.reading_has_pages);
  EXPECT_FALSE(v.printed_key.has_value());
}

// The window works through the application's own operations when it is handed them: it brings
// the state in step and asks for each page in the new key through them.
TEST(TranspositionWindow, TheViewAsksTheApplicationsOperations) {
  FakeEngine engine;
  Transposition t;
  const base::SharedBytes pdf = Bytes{'%', 'P', 'D', 'F', '-'};
  TranspositionInputs in;
  in.pdf = &pdf;
  in.reading = std::make_shared<Reading>(Reading{3, true, numbered_pages(3)});
  int refreshed = 0;
  std::vector<std::size_t> asked;
  in.refresh = [&] {
    ++refreshed;
    refresh_transposition(t, engine, in);
  };
  in.page = [&](std::size_t page) {
    asked.push_back(page);
    auto drawn = std::make_shared<TransposedPage>();
    drawn->tints = {{0, 0, 1, 1}};
    return std::shared_ptr<const TransposedPage>(drawn);
  };
  refresh_transposition(t, engine, in);
  t.interval = {2, false};
  const TranspositionView v = transposition_view(t, engine, in);
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(asked, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(v.left_as_printed, 3u) << "one bar left as printed on each page the application drew";
  EXPECT_TRUE(t.page_cache.empty()) << "nothing drawn by the window itself";
}

// The bars left as printed are counted over the reading's pages; the bars in doubt are those the
// bar fixer counts on the chosen pages. A frame draws the pages not drawn yet for a few
// milliseconds (one at least) and shows the sum of those drawn; each page is drawn once.
TEST(TranspositionWindow, TheBarsLeftAsPrintedAreSummedEveryFrame) {
  SlowEngine engine;
  Transposition t;
  const base::SharedBytes pdf = Bytes{'%', 'P', 'D', 'F', '-'};
  TranspositionInputs in;
  in.pdf = &pdf;
  std::vector<std::optional<std::set<std::size_t>>> asked;
  in.doubts = [&asked](const PageSelection& pages) {
    asked.push_back(pages.pages);
    return TranspositionDoubts{{3}, 10};
  };
  in.reading = std::make_shared<Reading>(Reading{4, true, numbered_pages(4)});
  refresh_transposition(t, engine, in);
  t.interval = {2, false};
  const std::vector<std::pair<bool, std::size_t>> frames = {{true, 0}, {true, 2}, {true, 2}, {false, 2}};
  TranspositionView v;
  for (std::size_t frame = 0; frame < frames.size(); ++frame) {
    v = transposition_view(t, engine, in);
    EXPECT_EQ(engine.drawn, static_cast<int>(1 + frame)) << "frame " << frame;
    EXPECT_EQ(v.counting, frames[frame].first) << "frame " << frame;
    EXPECT_EQ(v.left_as_printed, frames[frame].second) << "frame " << frame;
  }
  EXPECT_EQ(v.doubts.bars, std::vector<std::uint32_t>{3}) << "the bar fixer's count";
  EXPECT_EQ(v.doubts.total, 10u);
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_FALSE(asked[0].has_value()) << "all pages chosen: no restriction";
  v = transposition_view(t, engine, in);
  EXPECT_EQ(engine.drawn, 4) << "each page drawn once";
  EXPECT_EQ(v.left_as_printed, 2u);
}

}  // namespace
}  // namespace client::document_actions

namespace client::canvas::paint {
namespace {

TEST(TransposedGlyphs, AChordNamesSignsAreMusicGlyphsBetweenTextRuns) {
  theme::Shapes out;
  GlyphPainter p;
  p.out = &out;
  p.music_font = true;
  p.measure = [](std::string_view text, float size, theme::Family) {
    return theme::Vec2{static_cast<float>(text.size()) * size * 0.5f, size};
  };
  paint_chord_name(p, "B\u266D7", theme::Color32{0, 0, 0, 255}, 100, 50, 20);
  ASSERT_EQ(out.size(), 3u);
  const auto& b = std::get<theme::TextShape>(out[0]);
  const auto& flat = std::get<theme::TextShape>(out[1]);
  const auto& seven = std::get<theme::TextShape>(out[2]);
  EXPECT_EQ(b.text, "B");
  EXPECT_FLOAT_EQ(b.pos.x, 100);
  EXPECT_FLOAT_EQ(b.pos.y, 50 - 0.78f * 20);
  EXPECT_EQ(flat.family, theme::Family::Smufl);
  EXPECT_EQ(flat.text, "\uE260");
  EXPECT_FLOAT_EQ(flat.size, 4 * 0.32f * 20) << "a flat at 0.32 of the text size, four staff spaces to the em";
  EXPECT_FLOAT_EQ(flat.pos.x, 110);
  EXPECT_EQ(seven.text, "7");
  // After the B (10 wide) the flat takes one glyph width at 0.32 of 20 plus a gap of 0.05 of 20.
  EXPECT_FLOAT_EQ(seven.pos.x, 110 + 0.32f * 20 + 0.05f * 20);
}

TEST(TransposedGlyphs, AGlyphNeedsASizeAndTheMusicFontAndSitsByItsBox) {
  theme::Shapes out;
  GlyphPainter p;
  p.out = &out;
  paint_glyph(p, 0xE262, {}, 10, 10, 5);
  EXPECT_TRUE(out.empty()) << "without the music font";
  p.music_font = true;
  paint_glyph(p, 0xE262, {}, 10, 10, 0);
  EXPECT_TRUE(out.empty()) << "at size 0";
  p.bounds = [](char32_t) { return std::optional<GlyphBox>(GlyphBox{{0.1f, -1.4f}, {0.9f, 1.4f}}); };
  paint_glyph(p, 0xE262, {}, 10, 10, 5);
  ASSERT_EQ(out.size(), 1u);
  const auto& g = std::get<theme::TextShape>(out[0]);
  EXPECT_FLOAT_EQ(g.pos.x, 10 + 5 * 0.1f);
  EXPECT_FLOAT_EQ(g.pos.y, 10 - 5 * 1.4f);
  EXPECT_FLOAT_EQ(g.size, 20);
}

}  // namespace
}  // namespace client::canvas::paint

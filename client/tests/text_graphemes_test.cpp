#include <gtest/gtest.h>

#include "client/src/text_graphemes/text_graphemes.hpp"

namespace client::text_graphemes {
namespace {

TEST(Graphemes, Boundaries) {
  EXPECT_EQ(boundaries(""), (std::vector<std::size_t>{0}));
  EXPECT_EQ(boundaries("ab"), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(boundaries("e\u0301x"), (std::vector<std::size_t>{0, 2, 3}));
  EXPECT_EQ(boundaries("🇩🇪🇫🇷"), (std::vector<std::size_t>{0, 2, 4}));
  // family emoji joined by ZWJ is one cluster of five code points
  EXPECT_EQ(boundaries("👨\u200D👩\u200D👧"), (std::vector<std::size_t>{0, 5}));
  EXPECT_EQ(boundaries("\u05E9\u05C1\u05B8x"), (std::vector<std::size_t>{0, 3, 4}));  // Hebrew points
}

TEST(Graphemes, BackspaceAndDeleteTable) {
  struct Case {
    const char* text;
    std::size_t cursor;
    bool forward;
    const char* out;
    std::size_t out_cursor;
  };
  const Case cases[] = {
      {"a🇩🇪", 3, false, "a", 1},     // flag: both regional indicators go
      {"e\u0301", 2, false, "", 0},  // letter with combining accent
      {"ab", 0, false, "ab", 0},     // start of text: nothing
      {"ab", 2, true, "ab", 2},      // end of text: nothing
      {"a🇩🇪b", 1, true, "ab", 1},
      {"xe\u0301y", 2, false, "e\u0301y", 0},  // cursor inside a cluster: the cluster before it goes
      {"xe\u0301y", 2, true, "xy", 1},
      {"بَب", 2, false, "ب", 0},  // Arabic letter with its vowel mark
  };
  for (const auto& c : cases) {
    Edit e = c.forward ? delete_forward(c.text, c.cursor) : backspace(c.text, c.cursor);
    EXPECT_EQ(e.text, c.out) << c.text;
    EXPECT_EQ(e.cursor, c.out_cursor) << c.text;
  }
}

// A region with one editor in it: its focus, its stored caret and this frame's presses; what the
// pass took, left and stored is kept for the checks.
struct OneEditorRegion final : EditorRegion {
  uint32_t focused = 7;
  std::optional<bidi::CursorRange> cursor;
  bool typing = false;
  std::optional<std::vector<DeletionPress>> presses;
  std::vector<DeletionPress> taken, left;
  std::optional<std::size_t> stored;
  bool has_focus(uint32_t id) override { return id == focused; }
  std::optional<bidi::CursorRange> stored_cursor(uint32_t) override { return cursor; }
  bool types_pastes_or_composes() override { return typing; }
  std::optional<std::vector<DeletionPress>> deletion_presses() override { return presses; }
  void remove_presses(uint32_t, const std::vector<DeletionPress>& t, std::vector<DeletionPress> l) override {
    taken = t;
    left = std::move(l);
  }
  void store_cursor(uint32_t, std::size_t c) override { stored = c; }
};

TEST(Graphemes, PrepassTakesPlainPressesOfAFocusedCollapsedEditor) {
  using P = DeletionPress;
  const P back{}, del{.forward = true}, alt_back{.alt = true}, cmd_back{.command = true};
  struct Case {
    const char* name;
    uint32_t focused;
    std::optional<bidi::CursorRange> cursor;
    bool typing;
    std::optional<std::vector<P>> presses;
    const char* out;
    std::optional<std::size_t> stored;  // nothing: the caret is not stored
    std::size_t taken, left;
  };
  const std::string text = "a\U0001F1E9\U0001F1EAe\u0301";  // a, a flag, e with an acute accent
  const Case cases[] = {
      {"one Backspace", 7, bidi::CursorRange{5, 5}, false, std::vector<P>{back}, "a\U0001F1E9\U0001F1EA", 3, 1, 0},
      {"two in one frame", 7, bidi::CursorRange{5, 5}, false, std::vector<P>{back, back}, "a", 1, 2, 0},
      {"Delete then Backspace", 7, bidi::CursorRange{1, 1}, false, std::vector<P>{del, back}, "e\u0301", 0, 2, 0},
      {"a repeat is a press", 7, bidi::CursorRange{3, 3}, false, std::vector<P>{P{.repeat = true}}, "ae\u0301", 1, 1, 0},
      {"Backspace at the start", 7, bidi::CursorRange{0, 0}, false, std::vector<P>{back}, text.c_str(), 0, 1, 0},
      {"Delete at the end", 7, bidi::CursorRange{5, 5}, false, std::vector<P>{del}, text.c_str(), 5, 1, 0},
      {"Alt and Command stay", 7, bidi::CursorRange{5, 5}, false, std::vector<P>{alt_back, back, cmd_back},
       "a\U0001F1E9\U0001F1EA", 3, 1, 2},
      {"only modified presses", 7, bidi::CursorRange{5, 5}, false, std::vector<P>{cmd_back}, text.c_str(), {}, 0, 1},
      {"no focus", 9, bidi::CursorRange{5, 5}, false, std::vector<P>{back}, text.c_str(), {}, 0, 0},
      {"no stored state", 7, std::nullopt, false, std::vector<P>{back}, text.c_str(), {}, 0, 0},
      {"a selection", 7, bidi::CursorRange{5, 1}, false, std::vector<P>{back}, text.c_str(), {}, 0, 0},
      {"typed or pasted text", 7, bidi::CursorRange{5, 5}, true, std::vector<P>{back}, text.c_str(), {}, 0, 0},
      {"keys already taken", 7, bidi::CursorRange{5, 5}, false, std::nullopt, text.c_str(), {}, 0, 0},
  };
  for (const auto& c : cases) {
    OneEditorRegion ui;
    ui.focused = c.focused;
    ui.cursor = c.cursor;
    ui.typing = c.typing;
    ui.presses = c.presses;
    std::string edited = text;
    grapheme_key_prepass(ui, 7, edited);
    EXPECT_EQ(edited, c.out) << c.name;
    EXPECT_EQ(ui.stored, c.stored) << c.name;
    EXPECT_EQ(ui.taken.size(), c.taken) << c.name;
    EXPECT_EQ(ui.left.size(), c.left) << c.name;
  }
}

}  // namespace
}  // namespace client::text_graphemes

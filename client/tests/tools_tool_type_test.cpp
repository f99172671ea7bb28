/*
 * Pins the tables that tie each tool to its stored id, its number, its name and its catalogue row.
 * The ToolIds tests compare the id table, the lookups in both directions and the favourites filter
 * with literal strings and numbers, so a renamed, reordered or renumbered tool fails here. The
 * ToolCatalogue tests do the same for the rows, their key letters and their icons, and for tools
 * that have no row.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "client/src/tools/tool_type.hpp"

namespace client::tools {
namespace {

// The table's order is its own and does not follow the enum: "magic_pen" is second here though its
// tool has the value 23, and "hairpin" is thirteenth though its tool has the value 18.
TEST(ToolIds, TableIsByteExactAndInStoredOrder) {
  const std::vector<std::string> expected{"pen",
                                          "magic_pen",
                                          "highlighter",
                                          "eraser",
                                          "text",
                                          "comment",
                                          "audio",
                                          "mover",
                                          "bar_fixer",
                                          "barre",
                                          "ligado",
                                          "voice_highlighter",
                                          "hairpin",
                                          "lh",
                                          "zorv",
                                          "string",
                                          "notation",
                                          "metric_ruler",
                                          "masking_tape",
                                          "fretboard",
                                          "passage_audition",
                                          "chords",
                                          "staff",
                                          "bow_stamp",
                                          "bow_division",
                                          "violin_articulation",
                                          "violin_position",
                                          "violin_string",
                                          "shift_guide",
                                          "violin_fingerboard",
                                          "violin_harmonic",
                                          "piano_fingering",
                                          "piano_substitution",
                                          "hand_distribution",
                                          "piano_keyboard",
                                          "piano_pedal_line",
                                          "piano_pedal_stamp",
                                          "piano_touch",
                                          "piano_harmonic_voicing"};
  const auto table = tool_id_table();
  // This has to stop the test on a mismatch, because the loop below indexes `expected` by the
  // table's size.
  ASSERT_EQ(table.size(), expected.size());
  // A set, so that a tool listed under two ids would leave it smaller than the table.
  std::set<ToolType> tools;
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(std::string(table[i].id), expected[i]) << i;
    EXPECT_EQ(tool_id(table[i].tool), table[i].id);
    tools.insert(table[i].tool);
  }
  // Every tool but None has exactly one id.
  EXPECT_EQ(tools.size(), 39u);
  EXPECT_FALSE(tools.contains(ToolType::None));
  EXPECT_FALSE(tool_id(ToolType::None).has_value());
}

// The cases sample the enum from 0 to 39. An enumerator put in ahead of MagicPen without a number
// of its own would move MagicPen from 23 to 24 and fail here.
TEST(ToolIds, ByteValuesAndNamesFollowDeclarationOrder) {
  struct Case {
    ToolType tool;
    int value;
    const char* name;
    const char* id;
  };
  const Case cases[] = {
      {ToolType::None, 0, "None", nullptr},
      {ToolType::Pen, 1, "Pen", "pen"},
      {ToolType::Mover, 7, "Mover", "mover"},
      {ToolType::ZorvStamp, 9, "ZorvStamp", "zorv"},
      {ToolType::HairpinGuide, 18, "HairpinGuide", "hairpin"},
      {ToolType::MagicPen, 23, "MagicPen", "magic_pen"},
      {ToolType::BowDivisionRuler, 29, "BowDivisionRuler", "bow_division"},
      {ToolType::PianoHarmonicVoicing, 39, "PianoHarmonicVoicing", "piano_harmonic_voicing"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<int>(c.tool), c.value) << c.name;
    EXPECT_EQ(tool_name(c.tool), c.name);
    // None has no id, so there is nothing to look up in reverse.
    if (c.id) {
      EXPECT_EQ(tool_from_id(c.id), c.tool) << c.id;
    }
  }
}

// Matching neither folds case, trims spaces nor accepts a prefix, and the two lookups must agree
// on every input.
TEST(ToolIds, MatchingIsExact) {
  struct Case {
    std::string id;
    bool known;
  };
  // The last input is five bytes long with a zero byte at its end. A comparison that stopped at
  // the zero byte would take it for "zorv"; one that minds the length does not.
  const Case cases[] = {{"zorv", true}, {"Zorv", false}, {"zorv ", false}, {" zorv", false},
                        {"", false},    {"ZORV", false}, {"zor", false},   {std::string("zorv\0", 5), false}};
  for (const auto& c : cases) {
    EXPECT_EQ(favorite_ids::desktop_knows(c.id), c.known) << "[" << c.id << "]";
    EXPECT_EQ(tool_from_id(c.id).has_value(), c.known);
  }
  EXPECT_EQ(tool_from_id("zorv"), ToolType::ZorvStamp);
}

// Unknown ids vanish without leaving a gap: "pen", "unknown", "pen", "staff" gives Pen, Pen,
// Staff. In the third case "Pen" is dropped for its capital letter alone.
TEST(ToolIds, ToolForIdKeepsOrderAndDuplicatesAndDropsUnknown) {
  struct Case {
    std::vector<std::string> ids;
    std::vector<ToolType> tools;
  };
  const Case cases[] = {
      {{"pen", "unknown", "pen", "staff"}, {ToolType::Pen, ToolType::Pen, ToolType::Staff}},
      {{}, {}},
      {{"Pen", "eraser", "magic_pen"}, {ToolType::Eraser, ToolType::MagicPen}},
      {{"piano_touch", "lh", "zorv"}, {ToolType::PianoTouchStamp, ToolType::LhStamp, ToolType::ZorvStamp}},
  };
  for (const auto& c : cases) EXPECT_EQ(favorite_ids::tool_for_id(c.ids), c.tools);
}

TEST(ToolCatalogue, RowsInOrderWithLettersAndIcons) {
  const auto rows = tool_catalogue();
  // Both the loop and the fixed indexes below reach up to row 22, so a wrong size must end the
  // test here.
  ASSERT_EQ(rows.size(), 23u);
  const ToolType order[] = {ToolType::MagicPen,
                            ToolType::Pen,
                            ToolType::Highlighter,
                            ToolType::Eraser,
                            ToolType::Text,
                            ToolType::Comment,
                            ToolType::Audio,
                            ToolType::Mover,
                            ToolType::Barre,
                            ToolType::Ligado,
                            ToolType::VoiceHighlighter,
                            ToolType::ZorvStamp,
                            ToolType::LhStamp,
                            ToolType::StringStamp,
                            ToolType::NotationStamp,
                            ToolType::MetricRuler,
                            ToolType::MaskingTape,
                            ToolType::HairpinGuide,
                            ToolType::Chords,
                            ToolType::Staff,
                            ToolType::FretboardDiagram,
                            ToolType::PassageAudition,
                            ToolType::BarFixer};
  // One letter for each of the first 22 rows, by position: index 10, "D", belongs to
  // VoiceHighlighter. The last row, BarFixer, has no letter.
  const std::string keys = "WPHETCAVBLDSFNMRKIJXGU";
  std::set<std::string_view> letters;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].tool, order[i]) << i;
    // Without this guard `substr(22, 1)` would not throw but give an empty string, which equals
    // BarFixer's empty key. That key would then be counted as a letter, making 23 against 22.
    if (i < keys.size()) {
      EXPECT_EQ(rows[i].key, keys.substr(i, 1)) << rows[i].label;
      letters.insert(rows[i].key);
    }
    EXPECT_FALSE(rows[i].hint.empty());
    // Compares addresses, so the lookup must return the catalogue's own row, and `rows` must be a
    // view of that storage and not a copy.
    EXPECT_EQ(catalogue_row(rows[i].tool), &rows[i]);
  }
  EXPECT_EQ(letters.size(), keys.size());  // no letter twice
  EXPECT_EQ(rows[22].key, "");
  EXPECT_EQ(rows[1].label, "Pencil");
  EXPECT_EQ(rows[17].label, "Hairpin & Arrow");
  // `std::get` throws when the icon holds the other alternative, so these lines check the kind of
  // icon as well as its content.
  EXPECT_EQ(std::get<ToolGlyph>(rows[12].icon).text, "1");
  EXPECT_EQ(std::get<ToolGlyph>(rows[13].icon).text, "\u25CE");
  EXPECT_EQ(std::get<ToolGlyph>(rows[14].icon).text, "\U0001D110");
  EXPECT_EQ(std::get<ToolGlyph>(rows[18].icon).text, "C\u2077");
  EXPECT_EQ(std::get<theme::IconPainter>(rows[0].icon), &theme::icon_magic_pen);
  EXPECT_EQ(std::get<theme::IconPainter>(rows[5].icon), &theme::icon_speech);
}

// With 39 tools in the id table and 23 in the catalogue, 16 have an id but no row; four of them
// are tried here along with None. Callers of `catalogue_row` therefore have to handle null.
TEST(ToolCatalogue, UncataloguedToolsHaveNoRow) {
  for (ToolType t : {ToolType::None, ToolType::BowStamp, ToolType::ViolinHarmonic, ToolType::PianoPedalLine,
                     ToolType::PianoHarmonicVoicing})
    EXPECT_EQ(catalogue_row(t), nullptr) << tool_name(t);
}

}  // namespace
}  // namespace client::tools

// The repair tools' changes of the kept overrides and their views of a page: the handles between
// the staves of a page LilyPond engraves with two piano systems, split and joined through the
// reader and undone again; a font marked Text losing its notes; the rules under the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <unistd.h>
#include <string>
#include <vector>

#include "shared/src/glyph_overrides/repair_views.hpp"
#include "shared/src/glyph_overrides/reading.hpp"
#include "score_reader/src/notation/measure.hpp"
#include "score_reader/src/pdf/overrides.hpp"

namespace {

namespace fs = std::filesystem;
using namespace shared::glyph_overrides;
using score_reader::pdf::Target;
namespace prim = score_reader::primitives;

// A file that cannot be opened gives an empty vector, since the stream iterators then meet at
// once, so callers test for emptiness. Binary mode keeps the PDF's bytes unchanged.
std::vector<std::uint8_t> file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fixture engraved by LilyPond into a fresh folder; empty when it could not be.
std::vector<std::uint8_t> engraved(const std::string& name) {
  // The process id in the folder name keeps test programs running at the same time from writing
  // over each other's engravings.
  const fs::path dir = fs::temp_directory_path() / ("repair-views-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path source = fs::path(TESSALINE_SOURCE_DIR) / "shared/tests/fixtures" / (name + ".ly");
  // LilyPond takes the output path without its extension and adds .pdf itself, which is why the
  // file is read back under that name. The single quotes let both paths hold spaces.
  const std::string cmd = "lilypond -s -o '" + (dir / name).string() + "' '" + source.string() + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return {};
  // The bytes must be in memory before the folder is removed.
  auto out = file_bytes(dir / (name + ".pdf"));
  fs::remove_all(dir);
  return out;
}

// Engraves once per process, at the first call, and hands every later caller the same bytes. A
// failed engraving is kept too, as an empty vector, so each test using the page asserts that it is
// not empty before going on.
const std::vector<std::uint8_t>& piano_page() {
  static const std::vector<std::uint8_t> bytes = engraved("two-piano-systems");
  return bytes;
}

// Turns handles into short texts in their given order, so that a failed comparison reads easily. A
// split shows its system and the staff it follows, as in "Split 1/0"; a join shows no numbers, so
// only its place in the list tells which systems it would join.
std::vector<std::string> handle_names(const std::vector<SystemHandle>& hs) {
  std::vector<std::string> out;
  for (const auto& h : hs) out.push_back(h.join ? "Join" : "Split " + std::to_string(h.system) + "/" + std::to_string(h.after));
  return out;
}

// Counts the measures whose music has a reading, over all pages, rather than single notes. The
// tests compare two such counts, so only a change matters and not the number itself.
std::size_t notes_on(const shared::hidden_bars::ScorePages& read) {
  std::size_t n = 0;
  for (const auto& page : *read.pages)
    for (const auto& m : page.measures) n += score_reader::notation::reading_of(m.music) ? 1 : 0;
  return n;
}

TEST(RepairViews, HandlesOfTwoPianoSystemsSplitJoinAndUndoThroughTheReader) {
  const auto& pdf = piano_page();
  ASSERT_FALSE(pdf.empty()) << "lilypond did not engrave the fixture";
  const std::string key = score_key(pdf);
  const auto shared_pdf = std::make_shared<const std::vector<std::uint8_t>>(pdf);
  KeptOverrides kept;
  // Reads the score anew at each call with the edits kept at that moment, because kept is captured
  // by reference. Each expectation below therefore checks the whole path from a stored edit to the
  // handles offered.
  const auto handles = [&] { return handle_names(system_handles(*read_score(shared_pdf, kept).pages, 0)); };
  // Two systems of two staves give one split inside each system and one join between them.
  EXPECT_EQ(handles(), (std::vector<std::string>{"Split 0/0", "Join", "Split 1/0"}));

  // Joining the two systems makes one of four staves; splitting it after its second staff again
  // gives the page as printed. Undo walks back the page's edits from the newest.
  kept.edit_systems(key, 0, prim::MergeSystem{0});
  // Four staves in one system leave three gaps, each of them a split, and no neighbour to join.
  EXPECT_EQ(handles(), (std::vector<std::string>{"Split 0/0", "Split 0/1", "Split 0/2"}));
  kept.edit_systems(key, 0, prim::SplitSystem{0, 1});
  EXPECT_EQ(handles(), (std::vector<std::string>{"Split 0/0", "Join", "Split 1/0"}));
  // Cuts the first system after its first staff, giving systems of one, one and two staves. A
  // system of one staff has no gap to split, so only the last, now number 2, offers a split.
  kept.edit_systems(key, 0, prim::SplitSystem{0, 0});
  EXPECT_EQ(handles(), (std::vector<std::string>{"Join", "Join", "Split 2/0"}));
  // These two undos take back both splits and leave the merge, so the page is one system of four
  // staves again.
  ASSERT_TRUE(kept.undo_system(key, 0));
  ASSERT_TRUE(kept.undo_system(key, 0));
  EXPECT_EQ(handles(), (std::vector<std::string>{"Split 0/0", "Split 0/1", "Split 0/2"}));
  ASSERT_TRUE(kept.undo_system(key, 0));
  // The three edits are used up, so a further undo reports false, and the JSON no longer mentions
  // systems at all.
  EXPECT_FALSE(kept.undo_system(key, 0));
  EXPECT_EQ(kept.to_json().find("systems"), std::string::npos);
  EXPECT_EQ(handles(), (std::vector<std::string>{"Split 0/0", "Join", "Split 1/0"}));
}

TEST(RepairViews, AFontMarkedTextLosesItsNotesAndSaysSo) {
  const auto& pdf = piano_page();
  ASSERT_FALSE(pdf.empty());
  KeptOverrides kept;
  const auto fonts = score_fonts(pdf, 0, kept);
  const auto shared_pdf = std::make_shared<const std::vector<std::uint8_t>>(pdf);
  ASSERT_FALSE(fonts.empty());
  // The test relies on the music font being listed first; the assertion below stops it if another
  // font stands there.
  const ScoreFont music = fonts.front();
  ASSERT_TRUE(music.music) << music.name;
  EXPECT_EQ(music.automatic, AutoKind::Music);
  EXPECT_FALSE(music.note);
  const std::size_t before = notes_on(read_score(shared_pdf, kept));
  ASSERT_GT(before, 0u);

  // The mark is given with a subset prefix, six letters and a plus sign, but is stored under the
  // bare name. A prefix can differ between PDFs that embed the same font.
  kept.mark_font("ABCDEF+" + music.name, FontKind::Text);
  ASSERT_EQ(kept.fonts.size(), 1u);
  EXPECT_EQ(kept.fonts[0].font, music.name);
  const auto marked = score_fonts(pdf, 0, kept);
  const auto row = std::find_if(marked.begin(), marked.end(), [&](const ScoreFont& f) { return f.name == music.name; });
  ASSERT_NE(row, marked.end());
  EXPECT_EQ(row->mark, FontKind::Text);
  EXPECT_FALSE(row->music);
  // The mark changes what is in force, not the automatic verdict, which stays Music so that the
  // row can show what Auto would restore.
  EXPECT_EQ(auto_label(row->automatic), "Auto: Music");
  EXPECT_EQ(row->note, music.name + " draws the music on this page. Marked Text, none of its notes are read or heard. "
                                    "Choose Auto to read them again.");
  EXPECT_LT(notes_on(read_score(shared_pdf, kept)), before);

  // Removing the mark by the bare name must bring back exactly the earlier count, which shows that
  // marking altered nothing but the kept overrides.
  kept.unmark_font(music.name);
  EXPECT_TRUE(kept.fonts.empty());
  EXPECT_EQ(notes_on(read_score(shared_pdf, kept)), before);
}

TEST(RepairViews, NamingsKeepOnePerScopeAndThisScoresWin) {
  KeptOverrides kept;
  // The last argument is the scope: a score's key, or nullopt for all scores. Font, glyph number
  // and scope together identify a naming, so the Flat for k1 stands beside the general Sharp,
  // while the later Natural replaces that Sharp and goes to the end. Four calls thus leave three
  // entries.
  kept.name_glyph("QWERTY+Emmentaler", 7, Target::Sharp, std::nullopt);
  kept.name_glyph("Emmentaler", 7, Target::Flat, std::string("k1"));
  kept.name_glyph("Emmentaler", 9, Target::Dot, std::nullopt);
  kept.name_glyph("Emmentaler", 7, Target::Natural, std::nullopt);  // replaces the first
  ASSERT_EQ(kept.glyphs.size(), 3u);
  EXPECT_EQ(kept.glyphs.back().target, Target::Natural);
  EXPECT_EQ(kept.glyphs.back().font, "Emmentaler");
  struct Row {
    const char* name;
    const char* score;
    std::optional<Target> seven;
  };
  for (const Row& r : {Row{"this score's naming wins", "k1", Target::Flat},
                       Row{"elsewhere the general one holds", "k2", Target::Natural}}) {
    const auto in_force = glyph_overrides_for(kept, r.score);
    // The lookup uses another prefix than the stored naming did, so it must ignore prefixes as
    // well.
    EXPECT_EQ(in_force.glyph("XYZABC+Emmentaler", 7), r.seven) << r.name;
    // For k1 too the list opens with the general Dot, not with the score's own Flat.
    EXPECT_EQ(symbols_for(kept, r.score).front().target, Target::Dot) << r.name;
  }
  kept.mark_font("Emmentaler", FontKind::Music);
  kept.mark_font("Title", FontKind::Text);
  // Marking a font again replaces its mark and moves it to the end, so two entries remain and
  // Title keeps its own.
  kept.mark_font("Emmentaler", FontKind::Text);
  ASSERT_EQ(kept.fonts.size(), 2u);
  EXPECT_EQ(kept.fonts.back(), (KeptFont{"Emmentaler", FontKind::Text}));
}

TEST(RepairViews, UndoWalksBackOnePagesEdits) {
  KeptOverrides kept;
  // The edits of pages 3 and 5 are interleaved, so an undo that simply dropped the score's newest
  // edit would pass the first step and then wrongly remove page 5's merge.
  kept.edit_systems("k", 3, prim::MergeSystem{0});
  kept.edit_systems("k", 5, prim::MergeSystem{1});
  kept.edit_systems("k", 3, prim::SplitSystem{2, 1});
  EXPECT_FALSE(kept.undo_system("k", 4));
  EXPECT_FALSE(kept.undo_system("other", 3));
  ASSERT_TRUE(kept.undo_system("k", 3));
  ASSERT_TRUE(kept.undo_system("k", 3));
  EXPECT_FALSE(kept.undo_system("k", 3));
  EXPECT_EQ(kept.systems.at("k"), (std::vector<KeptSystem>{{5, prim::MergeSystem{1}}}));
}

TEST(RepairViews, SystemEditsRenumberTheStaves) {
  // Entry i of systems is the number of the system that staff i belongs to. A split raises the
  // numbers of all staves after the cut, and a merge lowers those that follow the joined pair.
  struct Row {
    const char* name;
    std::vector<uint32_t> systems;
    std::vector<prim::SystemEdit> edits;
    std::vector<uint32_t> expected;
  };
  // In the last row {0, 0, 0} first becomes {0, 1, 1}; the second split then means the new system
  // 1 and gives {0, 1, 2}. Later edits use the numbering left by earlier ones.
  const Row rows[] = {
      {"split after the first staff", {0, 0, 1, 1}, {prim::SplitSystem{0, 0}}, {0, 1, 2, 2}},
      {"split after the last staff does nothing", {0, 0, 1}, {prim::SplitSystem{0, 1}}, {0, 0, 1}},
      {"merge joins the next system", {0, 1, 2, 2}, {prim::MergeSystem{0}}, {0, 0, 1, 1}},
      {"merge of the last system does nothing", {0, 1}, {prim::MergeSystem{1}}, {0, 1}},
      {"edits apply in order", {0, 0, 0}, {prim::SplitSystem{0, 0}, prim::SplitSystem{1, 0}}, {0, 1, 2}},
  };
  for (const Row& r : rows) {
    // The edits change the vector in place, so each row works on a copy.
    auto s = r.systems;
    score_reader::pdf::apply_system_edits(s, r.edits);
    EXPECT_EQ(s, r.expected) << r.name;
  }
}

TEST(RepairViews, WhatLiesUnderThePointer) {
  const std::map<std::string, std::vector<Box>> boxes = {{"Big", {Box{0.1f, 0.1f, 0.5f, 0.5f}}},
                                                         {"Small", {Box{0.2f, 0.2f, 0.3f, 0.3f}}}};
  // The two handles lie only 0.01 apart in height and both span 0.1 to 0.9 across, so the rows can
  // test which is nearer and where the span ends.
  const std::vector<SystemHandle> handles = {{false, 0, 0, 0.30f, 0.1f, 0.9f}, {true, 0, 1, 0.31f, 0.1f, 0.9f}};
  const std::vector<UnknownGlyph> glyphs = {{"F", 1, Box{0.6f, 0.6f, 0.62f, 0.62f}}, {"F", 2, Box{0.63f, 0.6f, 0.65f, 0.62f}}};
  struct Row {
    const char* name;
    float x, y;
    std::optional<std::string> font;
    std::optional<bool> join;
    std::optional<std::uint64_t> glyph;
  };
  // In the last row the pointer at x 0.627 is 0.007 right of the first glyph, which ends at 0.62,
  // and 0.003 left of the second, which starts at 0.63, so the second wins.
  const Row rows[] = {
      {"inside both boxes picks the smaller", 0.25f, 0.25f, "Small", std::nullopt, std::nullopt},
      {"0.01 beside a box still picks it", 0.51f, 0.3f, "Big", false, std::nullopt},
      {"0.02 beside picks nothing", 0.52f, 0.4f, std::nullopt, std::nullopt, std::nullopt},
      {"nearer handle wins", 0.5f, 0.309f, "Big", true, std::nullopt},
      {"outside a handle's span", 0.95f, 0.30f, std::nullopt, std::nullopt, std::nullopt},
      {"the nearer glyph", 0.627f, 0.61f, std::nullopt, std::nullopt, 2u},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(font_in(boxes, r.x, r.y), r.font) << r.name;
    const auto h = handle_at(handles, r.x, r.y);
    // Wrapping the flag keeps three answers apart: nullopt for no handle, false for a split and
    // true for a join.
    EXPECT_EQ(h ? std::optional<bool>(h->join) : std::nullopt, r.join) << r.name;
    const auto g = glyph_at(glyphs, r.x, r.y);
    EXPECT_EQ(g ? std::optional<std::uint64_t>(g->print) : std::nullopt, r.glyph) << r.name;
  }
}

}  // namespace

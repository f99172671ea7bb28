// The export session: options and formats, page selections, file names, the report cache, the
// dialog's texts, and files that validate and open in outside tools.
#include "score_reader/src/musicxml/session.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <bit>

#include "score_reader/tests/export_support.hpp"
#include "tests/support/run_tool.hpp"

using namespace export_test;

// The fractions are compared bit for bit, so each must equal its float literal exactly, with no
// tolerance. Percentages outside 80 to 100 are pulled to the nearer end: 0 becomes 80 and 255
// becomes 100, while 81 is kept as it is.
TEST(ExportOptions, PrecisionClampsAndFormatsName) {
  struct Case {
    uint8_t in, percent;
    uint32_t bits;
  } cases[] = {{0, 80, std::bit_cast<uint32_t>(0.8f)},    {80, 80, std::bit_cast<uint32_t>(0.8f)},
               {81, 81, std::bit_cast<uint32_t>(0.81f)},  {95, 95, 0x3F733333u},
               {100, 100, std::bit_cast<uint32_t>(1.0f)}, {255, 100, std::bit_cast<uint32_t>(1.0f)}};
  for (const auto& c : cases) {
    auto p = PrecisionSetting::from_percent(c.in);
    EXPECT_EQ(p.percent, c.percent) << int(c.in);
    EXPECT_EQ(std::bit_cast<uint32_t>(p.fraction), c.bits) << int(c.in);
  }
  EXPECT_EQ(extension_of(ExportFormat::Mxl), "mxl");
  EXPECT_EQ(media_type_of(ExportFormat::MusicXml), "application/vnd.recordare.musicxml+xml");
  EXPECT_EQ(media_type_of(ExportFormat::Midi), "audio/midi");
  MusicXmlExportOptions d;
  EXPECT_FALSE(d.title.has_value());
  EXPECT_EQ(d.precision.percent, 95);
  EXPECT_EQ(d.tempo_bpm, 80);
}

// The text counts pages from one and the result from zero, so "4-10, 12" becomes 3 to 9 and 11.
// The result is in rising order whatever the order of the parts, and a range may run backwards:
// "10-8" gives 7, 8, 9. Blank text gives no selection, which is not the same as an empty list.
TEST(ExportPages, SelectionGrammar) {
  using V = std::vector<std::size_t>;
  struct Ok {
    const char* text;
    std::optional<V> pages;
  } oks[] = {{"", std::nullopt},        {"   ", std::nullopt}, {"4-10, 12", V{3, 4, 5, 6, 7, 8, 9, 11}},
             {"12,4-4,3", V{2, 3, 11}}, {"+3", V{2}},          {"10-8", V{7, 8, 9}}};
  for (const auto& c : oks) {
    auto s = parse_pages(c.text, 20);
    // The streamed operands are evaluated only when the expectation fails, so s.error is
    // dereferenced only when it holds a value.
    EXPECT_FALSE(s.error) << c.text << ": " << *s.error;
    EXPECT_EQ(s.pages, c.pages) << c.text;
  }
  const std::string grammar = "Pages: use page numbers and ranges, like 4-10, 12.";
  // The first fault from the left picks the message: "40, x" names page 40, while "x, 40" gets the
  // grammar sentence. In "5, 30-2" the start of the range is what lies past page 20. The
  // twenty-digit number does not fit in 64 bits and counts as bad grammar, not as a page past the
  // end.
  struct Bad {
    const char* text;
    std::string error;
  } bads[] = {{"0", grammar},
              {"3-", grammar},
              {"-3", grammar},
              {"1,,2", grammar},
              {"1,", grammar},
              {"1-2-3", grammar},
              {"a", grammar},
              {"+", grammar},
              {"99999999999999999999", grammar},
              {"5, 30-2", "Page 30 is past the last page (20)."},
              {"40, x", "Page 40 is past the last page (20)."},
              {"x, 40", grammar}};
  for (const auto& c : bads) {
    auto s = parse_pages(c.text, 20);
    EXPECT_EQ(s.error, c.error) << c.text;
    EXPECT_FALSE(s.pages) << c.text;
  }
}

// Both slash styles end a directory, and only a final pdf extension is dropped, in either case, so
// "Partita.abcdef" keeps its ending. Runs of white space, including the two UTF-8 encoded spaces
// in the last row, shrink to one space, and control characters and the colon and question mark
// vanish. A name left with nothing but spaces falls back to "Score".
TEST(ExportNames, TitlesAndFileNames) {
  struct Case {
    const char* doc;
    const char* title;
  } cases[] = {{"/Users/x/My: Score?.PDF", "My Score"},
               {"Suite.No.3.pdf", "Suite.No.3"},
               {"Partita.abcdef", "Partita.abcdef"},
               {".pdf", ".pdf"},
               {"   .pdf", "Score"},
               {"", "Score"},
               {"C:\\scores\\Bach\t\t  Air\x01.pdf", "Bach Air"},
               {"Caf\xC3\xA9\xC2\xA0\xE2\x80\x83Noir.pdf", "Caf\xC3\xA9 Noir"}};
  for (const auto& c : cases) EXPECT_EQ(title(c.doc), c.title) << c.doc;
  EXPECT_EQ(file_name_for("/Users/x/My: Score?.PDF", ExportFormat::MusicXml, std::nullopt), "My Score.musicxml");
  // The movement index counts from zero and the printed number from one, so index 1 is written as
  // 2.
  EXPECT_EQ(file_name_for("Sonata.pdf", ExportFormat::MusicXml, std::pair<std::size_t, std::string>{1, "Adagio"}),
            "Sonata - 2 Adagio.musicxml");
  EXPECT_EQ(file_name_for("Sonata.pdf", ExportFormat::MusicXml, std::pair<std::size_t, std::string>{2, ""}),
            "Sonata - 3.musicxml");
  // A movement name read from the page stays inside one path component.
  for (std::string_view hostile : {std::string_view("../../etc/passwd"), std::string_view("a/b\0c", 5),
                                   std::string_view("c:\\win"), std::string_view("tab\there\n")}) {
    const std::string n =
        file_name_for("Suite.pdf", ExportFormat::Mxl, std::pair<std::size_t, std::string>{0, std::string(hostile)});
    EXPECT_TRUE(n.starts_with("Suite - 1 ") && n.ends_with(".mxl")) << n;
    // The length of 5 keeps the NUL inside the set of characters searched for. Without it the
    // string would end after the backslash, and NUL, tab and newline would go unchecked.
    EXPECT_EQ(n.find_first_of(std::string("/\\\0\t\n", 5)), std::string::npos) << n;
  }
  DialogRequest r;
  r.movement = 0;
  r.movement_name = "Allegro.";
  r.split_movements = true;
  r.format = ExportFormat::Mxl;
  // The period that ends the movement name is dropped before the extension is added, so the name
  // does not come out as "Allegro..mxl".
  EXPECT_EQ(file_name(r, "Sonata.pdf"), "Sonata - 1 Allegro.mxl");
  EXPECT_EQ(options_of(r, "Sonata.pdf").movement, std::optional<std::size_t>(0));
  // A MIDI file always holds the whole selection, under the score's name.
  r.format = ExportFormat::Midi;
  // The request still carries movement 0 and split_movements from above, so this shows the format
  // overriding both, in the name and in the options.
  EXPECT_EQ(file_name(r, "Sonata.pdf"), "Sonata.mid");
  EXPECT_FALSE(options_of(r, "Sonata.pdf").movement);
  EXPECT_EQ(options_of(r, "Sonata.pdf").title, std::optional<std::string>("Sonata"));
}

namespace {

// Two pages of one staff: page 1 has four read bars, page 2 one read bar and `refused` refused.
Pages score(std::size_t refused, Unplayable why = Unplayable::Ottava) {
  // Pages are built so that score(1) has 6 bars with 5 read, the 83.3% that several tests below
  // expect. A change in the number of bars here changes their texts, bar numbers and positions
  // too.
  std::vector<Measure> one;
  for (int i = 0; i < 4; ++i)
    one.push_back(read_bar(0, 0.1f + 0.2f * float(i), 0.3f + 0.2f * float(i), {60, 62, 64, 65}));
  std::vector<Measure> two{read_bar(0, 0.1f, 0.3f, {67, 65, 64, 62})};
  // Refused bars follow the read bar without a gap, each 0.1 wide, so up to six fit before the
  // staff's right end at 0.9.
  for (std::size_t i = 0; i < refused; ++i)
    two.push_back(refused_bar(0, 0.3f + 0.1f * float(i), 0.4f + 0.1f * float(i), why));
  return {page_of(1, one), page_of(1, two)};
}

// The pages are moved into a shared constant object, so a caller that wants to reuse its own pages
// passes a copy. The scanned flag is the only part of the fingerprint that callers can vary.
ExportSession session_of(Pages pages, const Assembly& a, bool scanned = false) {
  return ExportSession(std::make_shared<const Pages>(std::move(pages)),
                       std::make_shared<const ScoreFingerprint>(ScoreFingerprint{"ab", scanned}), {}, a);
}

}  // namespace

// One session is taken through the dialog's states in turn, and r is changed step by step, so each
// block inherits the mode and page text set before it.
TEST(ExportSessionView, TextsByPrecedence) {
  TestAssembly a;
  auto s = session_of(score(1), a);
  DialogRequest r;
  const DialogView& v = s.view(r);
  EXPECT_EQ(v.bars, 6u);
  EXPECT_EQ(v.qualifying, 5u);
  EXPECT_EQ(v.summary, "At 95% precision: 5 of 6 bars exported (83.3%)");
  // 5 of 6 is 83.3%, under the default 95%, so Strict Reject warns and blocks the export. The same
  // score passes below once the mode is lenient.
  EXPECT_EQ(v.warning, std::optional<std::string>("Strict Reject: 83.3% of bars qualify, under the 95% asked. Lower "
                                                  "the precision, or choose Flag and Annotate."));
  EXPECT_FALSE(v.can_export);
  EXPECT_EQ(v.export_label, "Export");
  ASSERT_EQ(v.left_out.size(), 1u);
  EXPECT_EQ(
      v.left_out[0].text,
      "The reader could not read it (an octave sign) and has no reading to offer. Fix its notes in the Bar Fixer.");
  EXPECT_EQ(left_out_row(v.left_out[0]), "Bar 201, page 2");
  EXPECT_EQ(v.left_out[0].position, 2u);

  r.mode = ExportMode::FlagAndAnnotate;
  const DialogView& f = s.view(r);
  EXPECT_FALSE(f.warning);
  EXPECT_TRUE(f.can_export);
  // The withheld bar is listed as left out, not as written in doubt.
  EXPECT_TRUE(f.flagged.empty());
  // An empty bar between read bars is written as a whole-bar rest at tier 90, in doubt.
  auto gap = session_of({page_of(1, {read_bar(0, 0.1f, 0.3f, {60}), refused_bar(0, 0.3f, 0.5f, Unplayable::Empty),
                                     read_bar(0, 0.5f, 0.7f, {62})})},
                        a);
  DialogRequest lenient;
  lenient.mode = ExportMode::FlagAndAnnotate;
  // The precision is lowered to 80 so that the rest at tier 90 qualifies and is written. It then
  // belongs in the flagged list, not among the bars left out.
  lenient.precision_percent = 80;
  const DialogView& g = gap.view(lenient);
  ASSERT_EQ(g.flagged.size(), 1u);
  EXPECT_EQ(g.flagged[0].text, "Unverified reading (90% tier).");
  EXPECT_EQ(g.flagged[0].number, 101u);
  EXPECT_EQ(g.flagged[0].position, 2u);

  r.mode = ExportMode::FeelLucky;
  EXPECT_EQ(s.view(r).summary, "I Feel Lucky: 5 of 6 bars written (83.3%)");
  EXPECT_FALSE(s.view(r).precision_applies);

  // The mode is still I Feel Lucky here, so a bad page selection blocks even the most lenient
  // export, and the file export reports the same sentence as the dialog.
  r.pages_text = "9";
  EXPECT_EQ(s.view(r).pages_error, std::optional<std::string>("Page 9 is past the last page (2)."));
  EXPECT_FALSE(s.view(r).can_export);
  auto failed = s.export_file(r, "Piece.pdf");
  ASSERT_EQ(failed.index(), 1u);
  EXPECT_EQ(std::get<1>(failed).text(), "Page 9 is past the last page (2).");

  // Every bar of score(0) is read, so only the scanned flag can be what stops the export. The
  // notice takes the place of the usual summary.
  auto scan = session_of(score(0), a, true);
  const DialogView& sv = scan.view(DialogRequest{});
  EXPECT_TRUE(sv.scanned);
  EXPECT_EQ(sv.export_label, "Scanned PDF (Export Unavailable)");
  EXPECT_TRUE(sv.summary.starts_with("Scanned Document Notice: "));
  EXPECT_TRUE(sv.left_out.empty());
  EXPECT_FALSE(sv.can_export);
  auto scanned = scan.export_file(DialogRequest{}, "x.pdf");
  ASSERT_EQ(scanned.index(), 1u);
  EXPECT_EQ(std::get<1>(scanned).text(), "the document is a scan");
}

TEST(ExportSessionView, StrictRejectAtTheLine) {
  // The threshold is inclusive: 6 refused bars leave 94 of 100 and bring the warning, while 5
  // leave 95 of 100, exactly the share asked, and bring none.
  TestAssembly a;
  // 100 bars, 94 or 95 of them read.
  for (std::size_t refused : {6u, 5u}) {
    std::vector<Measure> bars;
    for (std::size_t i = 0; i < 100; ++i)
      bars.push_back(i < refused ? refused_bar(0, 0.001f * float(i), 0.001f * float(i + 1), Unplayable::Ottava)
                                 : read_bar(0, 0.001f * float(i), 0.001f * float(i + 1), {60}));
    auto s = session_of({page_of(1, bars)}, a);
    const DialogView& v = s.view(DialogRequest{});
    if (refused == 6)
      EXPECT_EQ(v.warning,
                std::optional<std::string>("Strict Reject: 94.0% of bars qualify, under the 95% asked. Lower the "
                                           "precision, or choose Flag and Annotate."));
    else
      EXPECT_FALSE(v.warning) << *v.warning;
  }
}

TEST(ExportSessionView, EmptySelectionSaysSo) {
  TestAssembly a;
  Pages pages = score(0);
  // The third page has a staff but no bars. Choosing it gives an empty selection in a document
  // that does hold music, so nothing_read must stay false; it turns true only for the document
  // below that has no bars anywhere.
  pages.push_back(page_of(1, {}));
  auto s = session_of(pages, a);
  DialogRequest r;
  r.pages_text = "3";
  const DialogView& v = s.view(r);
  EXPECT_EQ(v.summary, "The selected pages hold no music to export.");
  EXPECT_FALSE(v.nothing_read);
  EXPECT_FALSE(v.can_export);
  auto e = s.export_file(r, "x.pdf");
  ASSERT_EQ(e.index(), 1u);
  EXPECT_EQ(std::get<1>(e).text(), "the selected pages hold no bar");

  auto none = session_of({page_of(1, {})}, a);
  EXPECT_EQ(none.view(DialogRequest{}).summary, "The reader found no music in this document to export.");
  EXPECT_TRUE(none.view(DialogRequest{}).nothing_read);
}

TEST(ExportSessionView, UnwritableScoreSaysWhere) {
  // Read bars whose staves assembly cannot line up: the dialog and every export name the places
  // instead of finding no music.
  TestAssembly a;
  // The failure is set before the session is made, and TestAssembly::assemble() returns it ahead
  // of any other work, although every bar of the score is read.
  a.failure = AssemblyFailure{{}, {}};
  for (int k = 1; k <= 7; ++k)
    a.failure->places.push_back(fmt::format("page 1, staff 2, bar at 0.{}00: the staves disagree on their bars", k));
  auto s = session_of(score(0), a);
  const DialogView& v = s.view(DialogRequest{});
  // The summary spells out the first five places and counts the rest, so 7 places end in "and 2
  // more". The count in brackets covers all 7.
  EXPECT_EQ(v.summary,
            "The reader found music, but the score cannot be written (7 places): page 1, staff 2, bar at 0.100: the "
            "staves disagree on their bars; page 1, staff 2, bar at 0.200: the staves disagree on their bars; page 1, "
            "staff 2, bar at 0.300: the staves disagree on their bars; page 1, staff 2, bar at 0.400: the staves "
            "disagree on their bars; page 1, staff 2, bar at 0.500: the staves disagree on their bars; and 2 more.");
  EXPECT_FALSE(v.nothing_read);
  EXPECT_FALSE(v.can_export);
  // No mode or format gets round a failed assembly, since there is no model to write. The error
  // text gives only the number of places; the dialog has the list.
  for (ExportMode mode : {ExportMode::StrictReject, ExportMode::FlagAndAnnotate, ExportMode::FeelLucky})
    for (ExportFormat format : {ExportFormat::MusicXml, ExportFormat::Midi}) {
      DialogRequest r;
      r.mode = mode;
      r.format = format;
      auto e = s.export_file(r, "x.pdf");
      ASSERT_EQ(e.index(), 1u);
      EXPECT_EQ(std::get<1>(e).kind, ExportError::Kind::Unwritable);
      EXPECT_EQ(std::get<1>(e).text(), "the score cannot be written (7 places)");
    }
  // Without places, the failure's own sentence.
  a.failure = AssemblyFailure{{}, "the score cannot be written"};
  // A new session is needed because s has already computed its report under the earlier failure.
  auto bare = session_of(score(0), a);
  EXPECT_EQ(bare.view(DialogRequest{}).summary, "The reader found music, but the score cannot be written.");
}

TEST(ExportSessionCache, OneReportPerKeyAndFourKept) {
  TestAssembly a;
  auto s = session_of(score(1), a);
  DialogRequest r;
  // Repeated views stand for frames of the dialog being redrawn, which must not grade the score
  // again each time.
  for (int frame = 0; frame < 5; ++frame) s.view(r);
  EXPECT_EQ(s.reports_computed(), 1u);
  r.precision_percent = 80;  // the same report, another tally
  s.view(r);
  r.format = ExportFormat::Midi;
  s.view(r);
  EXPECT_EQ(s.reports_computed(), 1u);
  const char* selections[] = {"1", "2", "1-2", "2-1"};
  // The view above made one report; "1", "2" and "1-2" add three, and "2-1" parses to the same
  // pages as "1-2" and adds none, which makes 4.
  for (const char* t : selections) s.qualities(ExportSourceLayer::RawEngine, parse_pages(t, 2).pages, false);
  // "2-1" is the same selection as "1-2": four distinct keys so far, one of them evicted.
  EXPECT_EQ(s.reports_computed(), 4u);
  // Asking for page 1 again must find its report still kept, so the count of computations does not
  // move.
  s.qualities(ExportSourceLayer::RawEngine, parse_pages("1", 2).pages, false);
  EXPECT_EQ(s.reports_computed(), 4u);
  s.qualities(ExportSourceLayer::RawEngine, std::nullopt, true);  // a fifth key evicts the first
  // The source layer is part of the key, as is the last argument in the call above, so these two
  // calls raise the count from 4 to 6.
  s.qualities(ExportSourceLayer::WithManualEdits, std::nullopt, false);
  EXPECT_EQ(s.reports_computed(), 6u);
}

TEST(ExportSessionFiles, EveryFormatPassesOutsideChecks) {
  TestAssembly a;
  // A page that prints a title names the work by it; one that prints none by the file's name.
  a.title = "Ham & Eggs";
  {
    DialogRequest flag;
    flag.mode = ExportMode::FlagAndAnnotate;
    auto titled = session_of(score(1), a).export_file(flag, "/tmp/Fish & Chips.pdf");
    ASSERT_EQ(titled.index(), 0u) << std::get<1>(titled).text();
    // The printed title wins over the file's name, and its ampersand has to be escaped for the XML
    // to parse.
    EXPECT_NE(std::get<0>(titled).find("<work-title>Ham &amp; Eggs</work-title>"), std::string::npos);
  }
  a.title.reset();
  auto s = session_of(score(1), a);
  DialogRequest r;
  r.mode = ExportMode::FlagAndAnnotate;
  auto xml = s.export_file(r, "/tmp/Fish & Chips.pdf");
  ASSERT_EQ(xml.index(), 0u) << std::get<1>(xml).text();
  std::string text(std::get<0>(xml).begin(), std::get<0>(xml).end());
  EXPECT_NE(text.find("<work-title>Fish &amp; Chips</work-title>"), std::string::npos);
  EXPECT_NE(text.find("<words>Tessaline: unverified bar withheld, written as a rest</words>"), std::string::npos);
  // The withheld bar is the second on page 2, after 4 bars on page 1, so its written number is 6.
  // This is not the printed number 201 that the dialog shows.
  EXPECT_NE(text.find("tessaline-withheld-bars\">6<"), std::string::npos);
  EXPECT_TRUE(valid_against(text, "musicxml.xsd"));

  r.format = ExportFormat::Mxl;
  auto packed = s.export_file(r, "/tmp/Fish & Chips.pdf");
  ASSERT_EQ(packed.index(), 0u);
  auto& bytes = std::get<0>(packed);
  // The archive is written to disk because unzip works on files. The first run checks the
  // archive's integrity; the second prints the score inside, which is named after the document and
  // must match the plain MusicXML export byte for byte.
  auto path = temp_file("session.mxl", std::string(bytes.begin(), bytes.end()));
  ASSERT_TRUE(test_support::require_tool("unzip"));
  EXPECT_EQ(test_support::run_tool({"unzip", "-t", path.string()}).status, 0);
  EXPECT_EQ(test_support::run_tool({"unzip", "-p", path.string(), "Fish & Chips.musicxml"}).out, text);

  r.format = ExportFormat::Midi;
  auto mid = s.export_file(r, "x.pdf");
  ASSERT_EQ(mid.index(), 0u);
  // Standard MIDI files begin with the chunk name MThd.
  EXPECT_EQ(std::string(std::get<0>(mid).begin(), std::get<0>(mid).begin() + 4), "MThd");

  // The format is still MIDI, so this shows the strict threshold holding for MIDI as well as for
  // MusicXML.
  r.mode = ExportMode::StrictReject;
  auto strict = s.export_file(r, "x.pdf");
  ASSERT_EQ(strict.index(), 1u);
  EXPECT_EQ(std::get<1>(strict).text(), "5 of 6 bars qualify");
}

TEST(ExportConfirmedBars, KeysOfRefusedBars) {
  Pages pages = score(2);
  ScoreFingerprint fp{"abc", false};
  // In each key, 1|0|3 means page index 1, staff 0 and the third bar counted from one. That bar is
  // measures[2], and the result identifies it by its left edge x0 instead of its position.
  auto keys = confirmed_bars(pages, fp, "me@x.org", {"me@x.org|abc|1|0|3|0.1.0", "me@x.org|abc|1|0|1|0.1.0"});
  ASSERT_EQ(keys.size(), 1u);  // position 1 on page 2 is read, not refused
  EXPECT_EQ(keys[0], (BarKey{1, 0, pages[1].measures[2].x0}));
  EXPECT_TRUE(confirmed_bars(pages, ScoreFingerprint{"", false}, "me@x.org", {"me@x.org||1|0|3|0.1.0"}).empty());
}

TEST(ExportTransposed, AlwaysFlagsAtNinetyFive) {
  TestAssembly a;
  // 5 of 6 bars would fail a strict export at 95%, yet a file comes back with the sixth bar
  // withheld and annotated.
  auto t = transposed_export_pages(score(1), ScoreFingerprint{"ab", false}, std::vector<std::size_t>{0, 1},
                                   ExportFormat::MusicXml, "Song.pdf", a);
  ASSERT_EQ(t.index(), 0u) << std::get<1>(t);
  const auto& done = std::get<0>(t);
  EXPECT_EQ(done.file_name, "Song.musicxml");
  EXPECT_EQ(done.qualifying, 5u);
  EXPECT_EQ(done.bars, 6u);
  std::string text(done.bytes.begin(), done.bytes.end());
  EXPECT_NE(text.find("Tessaline: unverified bar withheld"), std::string::npos);
  auto none =
      transposed_export_pages(score(0), ScoreFingerprint{"ab", true}, std::nullopt, ExportFormat::Midi, "Song.pdf", a);
  ASSERT_EQ(none.index(), 1u);
  // The export's own error sentence is kept and given a prefix, so this text follows the one that
  // the session reports for a scan.
  EXPECT_EQ(std::get<1>(none), "Nothing exported: the document is a scan");
}

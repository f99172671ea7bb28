#include <gtest/gtest.h>

#include "client/src/document_actions/transposition.hpp"
#include "client/tests/document_actions_support.hpp"
#include "tests/support/run_tool.hpp"

namespace {

using namespace client::document_actions;
using namespace document_actions_test;

// An engine that draws nothing of its own: it counts its work, hands back the PDF it was given
// as the "transposed" file and names a key when told to.
struct FakeEngine : TransposeEngine {
  int fixed_calls = 0, page_calls = 0;
  std::optional<std::string> key = std::nullopt;
  std::shared_ptr<const FixedScore> fixed_score(const Reading&, const std::vector<std::string>&) override {
    ++fixed_calls;
    return std::make_shared<FixedScore>();
  }
  std::optional<TransposedPage> transpose_page(const FixedScore&, std::size_t, TranspositionInterval) override {
    ++page_calls;
    return TransposedPage{};
  }
  base::Result<Bytes> exported_pages(std::span<const std::uint8_t> pdf, const FixedScore&, TranspositionInterval,
                                     const PageChoice&) override {
    return Bytes(pdf.begin(), pdf.end());
  }
  std::optional<std::string> transposed_key_name(const Reading&, TranspositionInterval) override { return key; }
  std::variant<MusicXmlFile, std::string> transposed_musicxml(const Reading&, TranspositionInterval, const PageChoice&,
                                                              bool compressed, const std::string& stem) override {
    const std::string xml = "<?xml version=\"1.0\"?><score-partwise version=\"4.0\"><part-list/></score-partwise>";
    return MusicXmlFile{stem + (compressed ? ".mxl" : ".musicxml"), Bytes(xml.begin(), xml.end()), 10, 12};
  }
};

TEST(TranspositionPages, ChoicesLabelsAndStems) {
  struct Case {
    const char* text;
    std::variant<std::string, std::vector<std::size_t>> want;  // error, or pages (empty: all)
  } cases[] = {
      {"", std::vector<std::size_t>{}},       {" all ", std::vector<std::size_t>{}},
      {"2, 4-6", std::vector<std::size_t>{1, 3, 4, 5}}, {"4\xE2\x80\x93" "5", std::vector<std::size_t>{3, 4}},
      {"0", std::string("Pages are numbered from 1.")}, {"3-", std::string("Use page numbers and ranges, like 1, 3-5.")},
      {"a", std::string("Use page numbers and ranges, like 1, 3-5.")},
  };
  for (const auto& c : cases) {
    auto got = parse_page_choice(c.text, 10);
    if (auto* err = std::get_if<std::string>(&c.want)) {
      ASSERT_TRUE(std::holds_alternative<std::string>(got)) << c.text;
      EXPECT_EQ(std::get<std::string>(got), *err) << c.text;
    } else {
      ASSERT_TRUE(std::holds_alternative<PageChoice>(got)) << c.text;
      const auto& pages = std::get<std::vector<std::size_t>>(c.want);
      const auto& choice = std::get<PageChoice>(got);
      if (pages.empty())
        EXPECT_FALSE(choice.pages) << c.text;
      else
        EXPECT_EQ(*choice.pages, std::set<std::size_t>(pages.begin(), pages.end())) << c.text;
    }
  }
  PageChoice some{std::set<std::size_t>{1, 3, 4, 5}};
  EXPECT_EQ(page_choice_label(some), "Pages 2, 4\u20136");
  EXPECT_EQ(page_choice_label(PageChoice{std::set<std::size_t>{2}}), "Page 3");
  EXPECT_EQ(export_stem("  ", "+2", PageChoice{}), "Score (+2)");
  EXPECT_EQ(export_stem("Sonata", "D major", some), "Sonata (D major, pages 2, 4\u20136)");
  EXPECT_EQ(export_stem("Sonata", std::nullopt, some), "Sonata (pages 2, 4\u20136)");
  EXPECT_EQ(semitones_label(-3), "-3");
  EXPECT_EQ(semitones_label(0), "0");
  EXPECT_EQ(interval_name(0), "Concert pitch");
  EXPECT_EQ(interval_name(2), "Up a major second");
  EXPECT_EQ(interval_name(-6), "Down a tritone");
  EXPECT_EQ(interval_name(-12), "Down an octave");
}

struct Fixture {
  FakeEngine engine;
  Transposition t;
  base::SharedBytes pdf = etude();
  std::shared_ptr<const Reading> reading = std::make_shared<Reading>(Reading{3, true, nullptr, nullptr});
  TranspositionInputs in() { return TranspositionInputs{&pdf, reading, {"patch-1"}}; }
};

TEST(TranspositionRefresh, RebuildsOnlyWhatChanged) {
  Fixture f;
  refresh_transposition(f.t, f.engine, f.in());
  refresh_transposition(f.t, f.engine, f.in());
  EXPECT_EQ(f.engine.fixed_calls, 1);
  // An equal reading in a new list is a new reading.
  f.reading = std::make_shared<Reading>(*f.reading);
  refresh_transposition(f.t, f.engine, f.in());
  EXPECT_EQ(f.engine.fixed_calls, 2);
  f.t.interval = {false, 2};
  ASSERT_TRUE(transposed_page(f.t, f.engine, f.in(), 0));
  ASSERT_TRUE(transposed_page(f.t, f.engine, f.in(), 0));
  EXPECT_EQ(f.engine.page_calls, 1);
  f.t.interval = {false, 3};
  transposed_page(f.t, f.engine, f.in(), 0);
  f.t.interval = {false, 2};
  transposed_page(f.t, f.engine, f.in(), 0);
  EXPECT_EQ(f.engine.page_calls, 2);  // back to an interval drawn before: from the cache
  // A new correction empties the cache.
  auto more = f.in();
  more.corrections.push_back("patch-2");
  transposed_page(f.t, f.engine, more, 0);
  EXPECT_EQ(f.engine.page_calls, 3);
  EXPECT_FALSE(transposed_page(f.t, f.engine, more, 7));
  // Another PDF forgets the interval and every choice.
  Bytes changed = *f.pdf;
  changed.push_back('\n');
  f.pdf = std::move(changed);
  refresh_transposition(f.t, f.engine, more);
  EXPECT_EQ(f.t.interval.semitones, 0);
  EXPECT_FALSE(transposed_page(f.t, f.engine, more, 0));
}

TEST(TranspositionExport, RefusalsThenACheckedPdf) {
  ASSERT_TRUE(test_support::require_tool("qpdf"));
  Scratch dir;
  Fixture f;
  DocumentSession s;
  s.current_pdf_path = dir / "Sonata.pdf";
  DocumentWorld w;
  QueueDialogs dialogs;
  w.dialogs = &dialogs;
  refresh_transposition(f.t, f.engine, f.in());
  EXPECT_EQ(export_transposed_pdf_to(f.t, f.engine, f.in(), w, dir / "x.pdf"), "Move the score to another key first.");
  set_transposition_pages(f.t, "0");
  EXPECT_EQ(export_transposed_pdf_to(f.t, f.engine, f.in(), w, dir / "x.pdf"), "Pages are numbered from 1.");
  set_transposition_pages(f.t, "2");
  EXPECT_FALSE(f.t.pages_error);
  f.t.interval = {false, 2};
  f.engine.key = "D major / B minor";
  dialogs.answers = {dir / "out.pdf"};
  export_transposed_pdf_action(f.t, f.engine, f.in(), s, w);
  EXPECT_EQ(dialogs.proposed, std::vector<std::string>{"Sonata (D major, page 2).pdf"});
  EXPECT_EQ(f.t.status, "Saved out.pdf");
  auto check = test_support::run_tool({"qpdf", "--check", (dir / "out.pdf").string()});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  // Cancelling keeps the status; a failed write says so.
  dialogs.answers = {std::nullopt};
  export_transposed_pdf_action(f.t, f.engine, f.in(), s, w);
  EXPECT_EQ(f.t.status, "Saved out.pdf");
  w.write = [](const fs::path&, std::span<const std::uint8_t>) -> base::Result<void> { return base::err("Disk full"); };
  dialogs.answers = {dir / "full.pdf"};
  export_transposed_pdf_action(f.t, f.engine, f.in(), s, w);
  EXPECT_EQ(f.t.status, "Could not save " + (dir / "full.pdf").string() + ": Disk full");
}

TEST(TranspositionExport, MusicXmlThroughTheQueuedPathValidates) {
  ASSERT_TRUE(test_support::require_tool("xmllint"));
  Scratch dir;
  Fixture f;
  DocumentSession s;
  DocumentWorld w;
  f.t.interval = {true, -3};
  TranspositionInputs none{&f.pdf, nullptr, {}};
  export_transposed_musicxml_action(f.t, f.engine, none, s, w, false);
  EXPECT_EQ(f.t.status, "The score is still being read.");
  refresh_transposition(f.t, f.engine, f.in());
  f.t.interval = {true, -3};
  s.sandboxed = true;
  s.queued_save_path = dir / "t.musicxml";
  export_transposed_musicxml_action(f.t, f.engine, f.in(), s, w, false);
  EXPECT_EQ(f.t.status, "Saved t.musicxml (10 of 12 bars)");
  auto lint = test_support::run_tool({"xmllint", "--noout", "--nonet", (dir / "t.musicxml").string()});
  EXPECT_EQ(lint.status, 0) << lint.err;
}

}  // namespace

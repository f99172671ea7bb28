// Whether a score can be written, asked without keeping the written score: the answer (writable,
// or the places that keep it from being written, with the reason the export gives) must be the
// full assembly's, for every engraved fixture read as the program reads it and for small scores
// that fail at each stage.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <string>
#include <vector>

#include "score_reader/src/assembly/hidden.hpp"
#include "score_reader/src/assembly/ties.hpp"
#include "score_reader/src/musicxml/quality.hpp"
#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/tests/assembly_parts_support.hpp"
#include "tests/support/pdf_builder.hpp"

namespace {

using namespace assembly_test;

std::string text_of(const sa::Blocker& b) {
  return fmt::format("page {} staff {} x {} why {}/{}/{}", b.page, b.staff, b.x, b.why.tag, int(b.why.reason),
                     b.why.length.text());
}

// The blockers as text, or "writable".
std::string answer_text(const std::optional<std::vector<sa::Blocker>>& blockers) {
  if (!blockers) return "writable";
  std::string out;
  for (const sa::Blocker& b : *blockers) out += text_of(b) + "; ";
  return out;
}

std::optional<std::vector<sa::Blocker>> full_answer(const Pages& pages, const std::vector<std::size_t>& staves,
                                                    const sa::Filter* filter, const sa::Marks& marks) {
  auto r = sa::assemble(pages, staves, filter, marks);
  if (r.index() == 0) return std::nullopt;
  return std::get<1>(r);
}

// The reason the export gives for the full assembly's blockers.
std::optional<std::string> reason_of(const std::optional<std::vector<sa::Blocker>>& blockers) {
  if (!blockers) return std::nullopt;
  if (blockers->size() == 1 && (*blockers)[0].why.tag == 0) return place_words(0, 0, 0, (*blockers)[0].why);
  return fmt::format("the score cannot be written ({} places)", blockers->size());
}

struct Tally {
  std::size_t writable = 0, not_writable = 0;
};

// The pages prepared as the readiness check prepares them, both answers compared, and the
// check's own reason against the full assembly's.
void compare(const Pages& read, const std::string& name, Tally& tally) {
  SCOPED_TRACE(name);
  score_reader::notation::EditedPages joined(read);
  sa::join_ties(joined);
  const Pages pages = joined.view().copied();
  std::optional<Pages> now = score_reader::musicxml::cleaned(pages);
  const Pages& base = now ? *now : pages;
  std::optional<Pages> hidden = sa::with_hidden_staves(base);
  const Pages& ready = hidden ? *hidden : base;
  std::vector<std::size_t> staves;
  for (const auto& p : read) staves.push_back(p.staves.size());
  const sa::Marks marks{false, true};
  auto full = full_answer(ready, staves, nullptr, marks);
  EXPECT_EQ(answer_text(sa::blockers(ready, staves, nullptr, marks)), answer_text(full));
  EXPECT_EQ(score_reader::musicxml::readiness(read), reason_of(full));
  ++(full ? tally.not_writable : tally.writable);
}

TEST(AssemblyAnswer, EveryFixtureAnswersAsTheFullAssembly) {
  Tally tally;
  std::size_t read = 0;
  for (const auto& entry : std::filesystem::directory_iterator(test_pdf::fixture(""))) {
    if (entry.path().extension() != ".pdf") continue;
    const std::string name = entry.path().filename().string();
    auto pdf = score_reader::pdf::ScorePdf::load(test_pdf::read_file(entry.path().string()));
    if (!pdf) continue;  // the locked and hostile files that do not open
    compare(score_reader::page_reading::read_score(*pdf), name, tally);
    ++read;
  }
  EXPECT_GE(read, 30u);
  // Both answers are among the fixtures, so neither side of the comparison goes untried.
  EXPECT_GE(tally.writable, 5u);
  EXPECT_GE(tally.not_writable, 3u);
}

TEST(AssemblyAnswer, ScoresStoppedAtEachStage) {
  const std::vector<std::pair<std::string, Pages>> scores = {
      {"writable", {systems_page({1}, {whole(0, 0.1f, 0.5f), whole(0, 0.5f, 0.9f, 64)})}},
      {"no music", {systems_page({1}, {})}},
      {"a note no value writes",
       {systems_page({1}, {whole(0, 0.1f, 0.4f), B(0, 0.4f, 0.6f, F(1, 1)).note(60, F(0, 1), F(5, 8)),
                           whole(0, 0.6f, 0.9f)})}},
      {"a bar short of its meter",
       {systems_page({1}, {whole(0, 0.1f, 0.4f), B(0, 0.4f, 0.6f, F(3, 4)).note(60, F(0, 1), F(3, 4)),
                           whole(0, 0.6f, 0.9f)})}},
      {"a tie into nothing",
       {systems_page({1}, {B(0, 0.1f, 0.5f, F(1, 1)).note(67, F(0, 1), F(1, 1)).tie_out(67),
                           B(0, 0.5f, 0.9f, F(1, 1)).held(69, F(0, 1), F(1, 2)).note(64, F(1, 2), F(1, 2))})}},
      {"an unread bar", {systems_page({1}, {whole(0, 0.1f, 0.5f), refused_bar(0, 0.5f, 0.9f, Unplayable::Ottava)})}},
      {"staves that disagree", {systems_page({2}, {whole(0, 0.1f, 0.5f), whole(0, 0.5f, 0.9f), whole(1, 0.1f, 0.9f)})}},
  };
  sa::Filter all([](const BarKey&) { return true; });
  sa::Filter not_first([](const BarKey& k) { return k.x > 0.3f; });
  std::size_t failed = 0;
  for (const auto& [name, pages] : scores) {
    SCOPED_TRACE(name);
    auto full = full_answer(pages, {}, nullptr, {});
    failed += full.has_value();
    EXPECT_EQ(answer_text(sa::blockers(pages, {}, nullptr, {})), answer_text(full));
    // With a filter the assembly goes round again without the blocked bars; the answer still matches.
    for (const sa::Filter* f : {&all, &not_first})
      EXPECT_EQ(answer_text(sa::blockers(pages, {}, f, {})), answer_text(full_answer(pages, {}, f, {})));
  }
  EXPECT_EQ(failed, scores.size() - 1);
}

}  // namespace

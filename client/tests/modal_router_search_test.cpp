// The search bar: resting before a search, cancelling an outdated one, dropping answers after the
// bar closed, stepping through matches and the status line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>

#include <imgui.h>

#include "client/src/modal_router/search_bar.hpp"
#include "client/tests/modal_router_search_support.hpp"
#include "client/tests/pdf_test_support.hpp"
#include "client/tests/theme_harness.hpp"
#include "tests/support/run_tool.hpp"

namespace client::modal_router {
namespace {

using search_testing::poppler_words;
using search_testing::PopplerWord;

std::vector<pdf::SearchMatch> matches(std::size_t n) {
  std::vector<pdf::SearchMatch> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back({static_cast<uint32_t>(i), {geometry::NormRect{0, 0, 0.1f, 0.1f}}});
  return out;
}

// Jobs held until the test runs them, as worker threads would run them later.
struct HeldWorkers {
  std::deque<std::function<void()>> jobs;
  StartWorker starter() {
    return [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
  }
  void run(std::size_t i) { jobs.at(i)(); }
};

struct CountingWork {
  std::vector<std::string> queries;
  std::vector<const std::atomic<bool>*> flags;
  std::size_t hits = 3;
  SearchWork work() {
    return [this](std::span<const uint8_t>, std::string_view q, const std::atomic<bool>& cancel) -> SearchOutcome {
      queries.emplace_back(q);
      flags.push_back(&cancel);
      return matches(hits);
    };
  }
};

const PdfBytes kPdf = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{'%', 'P', 'D', 'F'});

TEST(ModalRouterSearch, StartsOnlyAfterTypingHasRested) {
  SearchBar bar;
  bar.open = true;
  HeldWorkers held;
  CountingWork work;
  bar.query = "a";
  note_search_edit(bar, 10.0, true);
  bar.query = "al";
  note_search_edit(bar, 10.1, true);
  EXPECT_FALSE(start_rested_search(bar, 10.25, kPdf, work.work(), held.starter()));
  EXPECT_EQ(search_status(bar).kind, SearchStatusKind::Spinner);
  EXPECT_TRUE(start_rested_search(bar, 10.3, kPdf, work.work(), held.starter()));
  EXPECT_FALSE(start_rested_search(bar, 10.4, kPdf, work.work(), held.starter()));
  ASSERT_EQ(held.jobs.size(), 1u);
  held.run(0);
  EXPECT_EQ(work.queries, std::vector<std::string>{"al"});
  EXPECT_TRUE(receive_search(bar));
  EXPECT_EQ(bar.results.size(), 3u);
  EXPECT_TRUE(bar.jump);
  EXPECT_EQ(search_status(bar).text, "1 of 3");
}

TEST(ModalRouterSearch, WithoutADocumentEditsOnlyChangeTheText) {
  SearchBar bar;
  bar.open = true;
  bar.query = "x";
  note_search_edit(bar, 1.0, false);
  HeldWorkers held;
  CountingWork work;
  EXPECT_FALSE(start_rested_search(bar, 5.0, nullptr, work.work(), held.starter()));
  EXPECT_TRUE(held.jobs.empty());
  EXPECT_EQ(search_status(bar).text, "0 of 0");
}

TEST(ModalRouterSearch, ANewerSearchCancelsTheRunningOneAndItsAnswerIsDropped) {
  SearchBar bar;
  bar.open = true;
  HeldWorkers held;
  CountingWork work;
  bar.query = "first";
  note_search_edit(bar, 0, true);
  ASSERT_TRUE(start_rested_search(bar, 1, kPdf, work.work(), held.starter()));
  auto first = bar.receiver;
  bar.query = "second";
  note_search_edit(bar, 2, true);
  ASSERT_TRUE(start_rested_search(bar, 3, kPdf, work.work(), held.starter()));
  EXPECT_TRUE(first->cancel.load());
  EXPECT_FALSE(bar.receiver->cancel.load());
  work.hits = 7;
  held.run(0);  // the outdated worker finishes late
  EXPECT_FALSE(receive_search(bar));
  work.hits = 2;
  held.run(1);
  EXPECT_TRUE(receive_search(bar));
  EXPECT_EQ(bar.results.size(), 2u);
}

TEST(ModalRouterSearch, ClosingDropsTheAnswerOnItsWay) {
  SearchBar bar;
  bar.open = true;
  HeldWorkers held;
  CountingWork work;
  bar.query = "late";
  note_search_edit(bar, 0, true);
  ASSERT_TRUE(start_rested_search(bar, 1, kPdf, work.work(), held.starter()));
  auto ticket = bar.receiver;
  close_search(bar);
  EXPECT_TRUE(ticket->cancel.load());
  held.run(0);
  EXPECT_FALSE(receive_search(bar));
  EXPECT_TRUE(bar.results.empty());
  EXPECT_TRUE(bar.query.empty());
  EXPECT_FALSE(bar.open);
}

TEST(ModalRouterSearch, StepsWrapAroundFiveMatches) {
  SearchBar bar;
  bar.results = matches(5);
  struct Case {
    std::size_t from;
    bool next;
    std::string status;
  };
  for (const Case& c :
       {Case{0, false, "5 of 5"}, Case{4, true, "1 of 5"}, Case{2, true, "4 of 5"}, Case{2, false, "2 of 5"}}) {
    bar.current = c.from;
    bar.jump = false;
    c.next ? step_next(bar) : step_previous(bar);
    EXPECT_EQ(search_status(bar).text, c.status) << c.from << " " << c.next;
    EXPECT_TRUE(bar.jump);
  }
  SearchBar empty;
  empty.query = "zz";
  step_next(empty);
  step_previous(empty);
  EXPECT_EQ(empty.current, 0u);
  EXPECT_FALSE(empty.jump);
  EXPECT_EQ(search_status(empty).text, "0 of 0");
}

TEST(ModalRouterSearch, AFailedSearchShowsErrorAndKeepsTheOldMatches) {
  SearchBar bar;
  bar.open = true;
  bar.results = matches(4);
  bar.current = 2;
  HeldWorkers held;
  bar.query = "q";
  note_search_edit(bar, 0, true);
  SearchWork failing = [](std::span<const uint8_t>, std::string_view, const std::atomic<bool>&) -> SearchOutcome {
    return base::err("PDF Load Error: broken");
  };
  ASSERT_TRUE(start_rested_search(bar, 1, kPdf, failing, held.starter()));
  held.run(0);
  EXPECT_TRUE(receive_search(bar));
  EXPECT_EQ(search_status(bar).kind, SearchStatusKind::Error);
  EXPECT_EQ(search_status(bar).text, "Error");
  EXPECT_EQ(bar.error, "PDF Load Error: broken");
  EXPECT_EQ(bar.results.size(), 4u);
  EXPECT_EQ(bar.current, 2u);
}

TEST(ModalRouterSearch, AnEmptyAnswerDoesNotScroll) {
  SearchBar bar;
  bar.open = true;
  HeldWorkers held;
  CountingWork work;
  work.hits = 0;
  bar.query = "   ";
  note_search_edit(bar, 0, true);
  ASSERT_TRUE(start_rested_search(bar, 1, kPdf, work.work(), held.starter()));
  held.run(0);
  EXPECT_TRUE(receive_search(bar));
  EXPECT_FALSE(bar.jump);
  EXPECT_EQ(search_status(bar).text, "0 of 0");
}

TEST(ModalRouterSearch, TheRealSearchOfABlankQueryFindsNothing) {
  std::atomic<bool> cancel{false};
  auto r = search_document(std::span<const uint8_t>(kPdf->data(), kPdf->size()), "   ", cancel);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->empty());
}

TEST(ModalRouterSearch, RealMatchesLieOnPdftotextWordBoxes) {
  ASSERT_TRUE(test_support::require_tool("pdftotext"));
  const auto path = pdf_test::fixture("etude.pdf");
  const std::vector<uint8_t> bytes = pdf_test::read_file(path);
  std::atomic<bool> cancel{false};
  auto hits = search_document(bytes, "score", cancel);
  ASSERT_TRUE(hits) << hits.error();
  float w = 0, h = 0;
  std::vector<PopplerWord> words;
  for (const PopplerWord& word : poppler_words(path, w, h)) {
    std::string lower = word.text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.find("score") != std::string::npos) words.push_back(word);
  }
  ASSERT_GT(w, 0);
  ASSERT_EQ(hits->size(), words.size());
  ASSERT_EQ(words.size(), 4u);
  // The engine's order may differ from pdftotext's: each match lies on a word of its own.
  std::vector<bool> used(words.size(), false);
  for (const pdf::SearchMatch& m : *hits) {
    ASSERT_EQ(m.rects.size(), 1u);
    const geometry::NormRect& r = m.rects[0];
    bool found = false;
    for (std::size_t i = 0; i < words.size() && !found; ++i) {
      if (used[i] || std::abs(r.left - words[i].x0 / w) > 0.01f) continue;
      EXPECT_LE(r.right, words[i].x1 / w + 0.01) << words[i].text;
      EXPECT_NEAR((r.top + r.bottom) / 2, (words[i].y0 + words[i].y1) / 2 / h, 0.01) << words[i].text;
      used[i] = found = true;
    }
    EXPECT_TRUE(found) << r.left;
  }
  // The same answer as the page search the rest of the program uses.
  auto reference = pdf::perform_search(bytes, "score");
  ASSERT_TRUE(reference);
  ASSERT_EQ(reference->size(), hits->size());
  for (std::size_t i = 0; i < hits->size(); ++i) EXPECT_EQ((*reference)[i].rects[0].left, (*hits)[i].rects[0].left);
}

TEST(ModalRouterSearch, ACancelledSearchStopsBeforeTheNextPage) {
  const std::vector<uint8_t> bytes = pdf_test::read_file(pdf_test::fixture("etude.pdf"));
  std::atomic<bool> cancel{true};
  auto hits = search_document(bytes, "score", cancel);
  ASSERT_TRUE(hits);
  EXPECT_TRUE(hits->empty());
}

TEST(ModalRouterSearch, EscapeClosesTheBarAlsoWhileFullScreenHidesIt) {
  theme::testing::Harness h;
  SearchBar bar;
  bar.open = true;
  bar.query = "note";
  bar.results = matches(2);
  HeldWorkers held;
  CountingWork work;
  auto body = [&] { render_search_bar(bar, true, 0, kPdf, work.work(), held.starter()); };
  h.frame(body);
  EXPECT_TRUE(bar.open);
  h.tap(ImGuiKey_Escape, body);
  EXPECT_FALSE(bar.open);
  EXPECT_TRUE(bar.query.empty());
  EXPECT_TRUE(bar.results.empty());
}

TEST(ModalRouterSearch, EnterInTheFieldStepsToTheNextMatch) {
  theme::testing::Harness h;
  SearchBar bar;
  bar.open = true;
  HeldWorkers held;
  CountingWork work;
  auto body = [&] { render_search_bar(bar, false, 0, kPdf, work.work(), held.starter()); };
  h.frame(body);  // an empty bar takes the keyboard
  h.frame(body);
  ASSERT_TRUE(bar.field_had_focus);
  bar.results = matches(3);  // the answer of a search arrived
  bar.query = "note";
  for (std::size_t expected : {1u, 2u, 0u}) {
    h.tap(ImGuiKey_Enter, body);
    EXPECT_EQ(bar.current, expected);
    h.frame(body);
  }
  EXPECT_TRUE(bar.jump);
}

TEST(ModalRouterSearch, TypingAWordSearchesOnceTheKeysRest) {
  theme::testing::Harness h;
  SearchBar bar;
  bar.open = true;
  HeldWorkers held;
  CountingWork work;
  double now = 0;
  auto body = [&] { render_search_bar(bar, false, now, kPdf, work.work(), held.starter()); };
  h.frame(body);
  h.frame(body);
  for (char c : std::string("note")) {
    ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(c));
    now += 0.05;
    h.frame(body);
  }
  EXPECT_EQ(bar.query, "note");
  EXPECT_TRUE(held.jobs.empty());
  now += 0.25;
  h.frame(body);
  ASSERT_EQ(held.jobs.size(), 1u);
  held.run(0);
  EXPECT_EQ(work.queries, std::vector<std::string>{"note"});
  EXPECT_TRUE(receive_search(bar));
  EXPECT_EQ(search_status(bar).text, "1 of 3");
}

// While a search runs the bar shows a spinner, which keeps the frames coming (the worker asks for
// none), so that its answer is taken as soon as it is sent.
TEST(ModalRouterSearch, ARunningSearchSpinsAndKeepsTheFramesComing) {
  theme::testing::Harness h;
  SearchBar bar;
  bar.open = true;
  HeldWorkers held;
  CountingWork work;
  double now = 0;
  auto body = [&] { render_search_bar(bar, false, now, kPdf, work.work(), held.starter()); };
  h.frame(body);
  for (char c : std::string("note")) {
    ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(c));
    h.frame(body);
  }
  now += 1.0;
  h.frame(body);
  ASSERT_EQ(held.jobs.size(), 1u);
  ASSERT_TRUE(bar.receiver) << "the answer is awaited";
  bool asked = false;
  h.frame([&] {
    theme::begin_frame_bookkeeping();
    body();
    asked = theme::repaint_requested();
  });
  EXPECT_TRUE(asked) << "the spinner asks for the next frame";
  // The answer arrives: the count replaces the spinner, and the frames may rest.
  held.run(0);
  EXPECT_TRUE(receive_search(bar));
  h.frame([&] {
    theme::begin_frame_bookkeeping();
    body();
    asked = theme::repaint_requested();
  });
  EXPECT_EQ(search_status(bar).text, "1 of 3");
  EXPECT_FALSE(asked);
}

TEST(ModalRouterSearch, TheBarIsDrawnOnlyWhenNotFullScreen) {
  theme::testing::Harness h;
  SearchBar bar;
  bar.open = true;
  HeldWorkers held;
  CountingWork work;
  for (bool fullscreen : {true, false}) {
    h.frame([&] { render_search_bar(bar, fullscreen, 0, kPdf, work.work(), held.starter()); });
    const bool shown = search_testing::window_shown("Search PDF");
    EXPECT_EQ(shown, !fullscreen);
  }
}

}  // namespace
}  // namespace client::modal_router

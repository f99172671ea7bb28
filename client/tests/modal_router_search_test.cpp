// The search bar: a search for every edit, an outdated one told to stop and its answer dropped,
// answers still taken after the bar closed, stepping through matches, the status line, the
// frame and the row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>

#include <imgui.h>
#include <imgui_internal.h>

#include "client/src/modal_router/search_bar.hpp"
#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/controls.hpp"
#include "client/tests/modal_router_search_support.hpp"
#include "client/tests/pdf_test_support.hpp"
#include "client/tests/theme_harness.hpp"
#include "tests/support/run_tool.hpp"

namespace client::modal_router {
namespace {

using search_testing::poppler_words;
using search_testing::PopplerWord;

std::vector<pdf_search::SearchMatch> matches(std::size_t n) {
  std::vector<pdf_search::SearchMatch> out;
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
  std::vector<bool> told_to_stop;  // for each search, whether it was told to stop as it ran
  std::size_t hits = 3;
  SearchWork work() {
    return [this](std::span<const uint8_t>, std::string_view q, const std::function<bool()>& stopped) -> SearchOutcome {
      queries.emplace_back(q);
      told_to_stop.push_back(stopped && stopped());
      return matches(hits);
    };
  }
};

const PdfBytes kPdf = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{'%', 'P', 'D', 'F'});

// An open bar drawn in a window of the toolkit, its searches held until the test runs them.
struct BarRig {
  theme::testing::Harness h;
  SearchBar bar;
  HeldWorkers held;
  CountingWork work;
  explicit BarRig(theme::AppTheme th = theme::AppTheme::SonataGold) : h(th) { bar.search_open = true; }
  void frame() {
    h.frame([this] { render_search_window(bar, false, kPdf, work.work(), held.starter()); });
  }
};

TEST(ModalRouterSearch, EveryEditStartsItsSearchAtOnce) {
  SearchBar bar;
  bar.search_open = true;
  HeldWorkers held;
  CountingWork work;
  bar.search_query = "a";
  EXPECT_TRUE(start_search(bar, kPdf, work.work(), held.starter()));
  EXPECT_EQ(search_status(bar).kind, SearchStatusKind::Spinner);
  bar.search_query = "al";
  EXPECT_TRUE(start_search(bar, kPdf, work.work(), held.starter()));
  ASSERT_EQ(held.jobs.size(), 2u);
  held.run(1);
  EXPECT_TRUE(receive_search(bar));
  EXPECT_EQ(bar.search_results.size(), 3u);
  EXPECT_TRUE(bar.search_jump);
  EXPECT_EQ(search_status(bar).text, "1 of 3");
  // The first search was told to stop at its next page as the second started; the second never
  // was. What the first found is heard by nobody.
  work.hits = 7;
  held.run(0);
  EXPECT_EQ(work.queries, (std::vector<std::string>{"al", "a"}));
  EXPECT_EQ(work.told_to_stop, (std::vector<bool>{false, true}));
  EXPECT_FALSE(receive_search(bar));
  EXPECT_EQ(bar.search_results.size(), 3u);
}

TEST(ModalRouterSearch, WithoutADocumentEditsOnlyChangeTheText) {
  SearchBar bar;
  bar.search_open = true;
  bar.search_query = "x";
  HeldWorkers held;
  CountingWork work;
  EXPECT_FALSE(start_search(bar, nullptr, work.work(), held.starter()));
  EXPECT_TRUE(held.jobs.empty());
  EXPECT_EQ(search_status(bar).text, "0 of 0");
}

// Closing empties the query and the matches and nothing else: a search on its way still brings
// its matches (the first one current again), and a failed search's error stays.
TEST(ModalRouterSearch, ClosingLeavesTheSearchOnItsWayAndTheError) {
  SearchBar bar;
  bar.search_open = true;
  bar.search_results = matches(4);
  bar.search_current = 2;
  HeldWorkers held;
  CountingWork work;
  bar.search_query = "late";
  ASSERT_TRUE(start_search(bar, kPdf, work.work(), held.starter()));
  close_search(bar);
  EXPECT_FALSE(bar.search_open);
  EXPECT_TRUE(bar.search_results.empty());
  EXPECT_TRUE(bar.search_query.empty());
  ASSERT_TRUE(bar.search_receiver) << "the search goes on";
  held.run(0);
  EXPECT_EQ(work.queries, std::vector<std::string>{"late"});
  EXPECT_EQ(work.told_to_stop, std::vector<bool>{false}) << "closing the bar stops no search";
  EXPECT_TRUE(receive_search(bar));
  EXPECT_EQ(bar.search_results.size(), 3u) << "the late matches replace the emptied list";
  EXPECT_EQ(bar.search_current, 0u);
  EXPECT_TRUE(bar.search_jump);
  EXPECT_FALSE(bar.search_open);

  bar.search_error = "PDF Load Error: broken";
  close_search(bar);
  EXPECT_EQ(bar.search_error, std::optional<std::string>("PDF Load Error: broken"));
}

TEST(ModalRouterSearch, StepsWrapAroundFiveMatches) {
  SearchBar bar;
  bar.search_results = matches(5);
  struct Case {
    std::size_t from;
    bool next;
    std::string status;
  };
  for (const Case& c :
       {Case{0, false, "5 of 5"}, Case{4, true, "1 of 5"}, Case{2, true, "4 of 5"}, Case{2, false, "2 of 5"}}) {
    bar.search_current = c.from;
    bar.search_jump = false;
    c.next ? step_next(bar) : step_previous(bar);
    EXPECT_EQ(search_status(bar).text, c.status) << c.from << " " << c.next;
    EXPECT_TRUE(bar.search_jump);
  }
  SearchBar empty;
  empty.search_query = "zz";
  step_next(empty);
  step_previous(empty);
  EXPECT_EQ(empty.search_current, 0u);
  EXPECT_FALSE(empty.search_jump);
  EXPECT_EQ(search_status(empty).text, "0 of 0");
}

// An answer with matches asks for a jump to the first; one with none leaves the flag as it was.
TEST(ModalRouterSearch, OnlyAnAnswerWithMatchesAsksForTheJump) {
  struct Case {
    std::size_t hits;
    bool jump_before;
    bool jump_after;
  };
  for (const Case& c : {Case{3, false, true}, Case{3, true, true}, Case{0, false, false}, Case{0, true, true}}) {
    SearchBar bar;
    bar.search_results = matches(2);
    bar.search_current = 1;
    bar.search_jump = c.jump_before;
    bar.search_receiver = std::make_shared<SearchTicket>();
    bar.search_receiver->outcome = SearchOutcome(matches(c.hits));
    EXPECT_TRUE(receive_search(bar));
    EXPECT_FALSE(bar.search_receiver) << "the ended search is dropped";
    EXPECT_EQ(bar.search_results.size(), c.hits);
    EXPECT_EQ(bar.search_current, 0u);
    EXPECT_EQ(bar.search_jump, c.jump_after) << c.hits << " " << c.jump_before;
  }
}

TEST(ModalRouterSearch, AFailedSearchShowsErrorAndKeepsTheOldMatches) {
  SearchBar bar;
  bar.search_open = true;
  bar.search_results = matches(4);
  bar.search_current = 2;
  HeldWorkers held;
  bar.search_query = "q";
  SearchWork failing = [](std::span<const uint8_t>, std::string_view, const std::function<bool()>&) -> SearchOutcome {
    return base::err("PDF Load Error: broken");
  };
  ASSERT_TRUE(start_search(bar, kPdf, failing, held.starter()));
  held.run(0);
  EXPECT_TRUE(receive_search(bar));
  EXPECT_EQ(search_status(bar).kind, SearchStatusKind::Error);
  EXPECT_EQ(search_status(bar).text, "Error");
  EXPECT_EQ(bar.search_error, "PDF Load Error: broken");
  EXPECT_EQ(bar.search_results.size(), 4u);
  EXPECT_EQ(bar.search_current, 2u);
}

TEST(ModalRouterSearch, AnEmptyAnswerDoesNotScroll) {
  SearchBar bar;
  bar.search_open = true;
  HeldWorkers held;
  CountingWork work;
  work.hits = 0;
  bar.search_query = "   ";
  ASSERT_TRUE(start_search(bar, kPdf, work.work(), held.starter()));
  held.run(0);
  EXPECT_TRUE(receive_search(bar));
  EXPECT_FALSE(bar.search_jump);
  EXPECT_EQ(search_status(bar).text, "0 of 0");
}

TEST(ModalRouterSearch, TheRealSearchOfABlankQueryFindsNothing) {
  auto r = search_document(std::span<const uint8_t>(kPdf->data(), kPdf->size()), "   ");
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->empty());
}

TEST(ModalRouterSearch, RealMatchesLieOnPdftotextWordBoxes) {
  ASSERT_TRUE(test_support::require_tool("pdftotext"));
  const auto path = pdf_test::fixture("etude.pdf");
  const std::vector<uint8_t> bytes = pdf_test::read_file(path);
  auto hits = search_document(bytes, "score");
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
  for (const pdf_search::SearchMatch& m : *hits) {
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
  auto reference = pdf_search::perform_search(bytes, "score");
  ASSERT_TRUE(reference);
  ASSERT_EQ(reference->size(), hits->size());
  for (std::size_t i = 0; i < hits->size(); ++i) EXPECT_EQ((*reference)[i].rects[0].left, (*hits)[i].rects[0].left);
}

TEST(ModalRouterSearch, EscapeClosesTheBarAlsoWhileFullScreenHidesIt) {
  theme::testing::Harness h;
  SearchBar bar;
  bar.search_open = true;
  bar.search_query = "note";
  bar.search_results = matches(2);
  HeldWorkers held;
  CountingWork work;
  auto body = [&] { render_search_window(bar, true, kPdf, work.work(), held.starter()); };
  h.frame(body);
  EXPECT_TRUE(bar.search_open);
  h.tap(ImGuiKey_Escape, body);
  EXPECT_FALSE(bar.search_open);
  EXPECT_TRUE(bar.search_query.empty());
  EXPECT_TRUE(bar.search_results.empty());
}

TEST(ModalRouterSearch, EnterInTheFieldStepsToTheNextMatch) {
  theme::testing::Harness h;
  SearchBar bar;
  bar.search_open = true;
  HeldWorkers held;
  CountingWork work;
  auto body = [&] { render_search_window(bar, false, kPdf, work.work(), held.starter()); };
  h.frame(body);  // an empty bar takes the keyboard
  h.frame(body);
  ASSERT_TRUE(bar.field_had_focus);
  bar.search_results = matches(3);  // the answer of a search arrived
  bar.search_query = "note";
  for (std::size_t expected : {1u, 2u, 0u}) {
    h.tap(ImGuiKey_Enter, body);
    EXPECT_EQ(bar.search_current, expected);
    h.frame(body);
  }
  EXPECT_TRUE(bar.search_jump);
}

// Each key typed starts a search of the query as it then stands, in the key's own frame; only the
// last one's answer is taken.
TEST(ModalRouterSearch, TypingAWordSearchesAtEveryKey) {
  BarRig r;
  r.frame();
  r.frame();
  for (char c : std::string("note")) {
    ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(c));
    r.frame();
  }
  EXPECT_EQ(r.bar.search_query, "note");
  ASSERT_EQ(r.held.jobs.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) r.held.run(i);
  EXPECT_EQ(r.work.queries, (std::vector<std::string>{"n", "no", "not", "note"}));
  EXPECT_TRUE(receive_search(r.bar));
  EXPECT_EQ(search_status(r.bar).text, "1 of 3");
}

// While a search runs the bar shows a spinner, which keeps the frames coming (the worker asks for
// none), so that its answer is taken as soon as it is sent.
TEST(ModalRouterSearch, ARunningSearchSpinsAndKeepsTheFramesComing) {
  theme::testing::Harness h;
  SearchBar bar;
  bar.search_open = true;
  HeldWorkers held;
  CountingWork work;
  auto body = [&] { render_search_window(bar, false, kPdf, work.work(), held.starter()); };
  h.frame(body);
  h.frame(body);
  ImGui::GetIO().AddInputCharacter(static_cast<unsigned>('n'));
  h.frame(body);
  ASSERT_EQ(held.jobs.size(), 1u);
  ASSERT_TRUE(bar.search_receiver) << "the answer is awaited";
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
  bar.search_open = true;
  HeldWorkers held;
  CountingWork work;
  for (bool fullscreen : {true, false}) {
    h.frame([&] { render_search_window(bar, fullscreen, kPdf, work.work(), held.starter()); });
    const bool shown = search_testing::window_shown("Search PDF");
    EXPECT_EQ(shown, !fullscreen);
  }
}

// The bar stands in the theme's modal frame: its outline colour and rounding, and its shadow below
// the window, in every theme; its one row centres the title on the 44-point field.
TEST(ModalRouterSearch, TheBarIsFramedByTheModalFrameAndItsRowIsCentred) {
  for (theme::AppTheme th : {theme::AppTheme::DarkRosewood, theme::AppTheme::SonataGold, theme::AppTheme::Nocturn}) {
    SCOPED_TRACE(std::string(theme::app_theme_name(th)));
    BarRig r(th);
    r.frame();
    r.frame();
    const ImGuiWindow* window = ImGui::FindWindowByName("Search PDF");
    ASSERT_NE(window, nullptr);
    const ImVec2 at = window->Pos, size = window->Size;
    const theme::WindowFrame frame = theme::modal_frame_for(th);
    const ImDrawData* data = ImGui::GetDrawData();
    // (a frame whose translucent outline adds light is painted with its colours as stored)
    auto painted = [&](theme::Color32 c) {
      int n = 0;
      for (int l = 0; l < data->CmdListsCount; ++l)
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
          if ((v.col == IM_COL32(c.r, c.g, c.b, c.a) || v.col == theme::to_toolkit(c)) && v.pos.x >= at.x - 1 &&
              v.pos.y >= at.y - 1 && v.pos.x <= at.x + size.x + 1 && v.pos.y <= at.y + size.y + 1)
            ++n;
      return n;
    };
    EXPECT_GT(painted(frame.outline.color), 0) << "the frame's outline";
    EXPECT_GT(painted(frame.fill), 0) << "the frame's fill";
    int shadow = 0;
    for (int l = 0; l < data->CmdListsCount; ++l)
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
        if (v.pos.y > at.y + size.y + 2 && v.pos.x > at.x && v.pos.x < at.x + size.x && (v.col >> IM_COL32_A_SHIFT) > 0)
          ++shadow;
    EXPECT_GT(shadow, 0) << "the frame's shadow falls below the bar";
    // The title's glyphs lie around the middle of the row (16 points inside, 44 high), none in
    // its top quarter.
    const float row_top = at.y + 16, row_mid = row_top + 22;
    const theme::Color32 title = theme::tokens_for(th).text_strong;
    const ImVec2 left(at.x, row_top), right(at.x + 120, row_top + 44);
    EXPECT_EQ(theme::testing::vertices_in(title, left, ImVec2(right.x, row_top + 11)), 0);
    EXPECT_GT(theme::testing::vertices_in(title, ImVec2(left.x, row_mid - 11), ImVec2(right.x, row_mid + 11)), 0);
  }
}

}  // namespace
}  // namespace client::modal_router

// The verdict card of an auditioned bar in the running application: it stands beside its point,
// over the board, while the passage has its bar; its body's answers are carried out (the note
// kept to its limit, an issue clicked twice is gone again, the picture choice saved once, the
// verdict sent, the card closed), and it goes when its bar is no longer in the passage.
#include <gtest/gtest.h>

#include <deque>

#include "client/src/modals/modals_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/tests/app_documents_support.hpp"

namespace client::app::documents_test {
namespace {

namespace mr = modal_router;

bool drawn(const PdfViewerApp& app, mr::Step step) {
  const auto& d = app.modals->drawn;
  return std::find(d.begin(), d.end(), step) != d.end();
}

TEST_F(AppDocumentsTest, TheVerdictCardCarriesOutItsBodysAnswersWhileThePassageHasItsBar) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  app->history->config.audition_verdict_picture = true;

  // The audition's side, recorded: the passage's bars, the bodies' answers in turn, what was sent.
  bool in_passage = true;
  std::deque<mr::VerdictCardAnswer> answers;
  std::vector<std::string> labels;
  std::vector<theme::Color32> accents;  // the palette the body was given, by its accent
  std::vector<mr::VerdictCard> sent;
  mr::VerdictCardHooks& hooks = app->modals->verdicts.verdict;
  hooks.passage_has_bar = [&](std::uint32_t a, std::uint32_t b) { return in_passage && a == 3 && b == 7; };
  hooks.bar_label = [](std::uint32_t a, std::uint32_t) { return "Bar " + std::to_string(a); };
  hooks.body = [&](const std::string& label, const theme::Tokens& palette, const mr::VerdictCard& card, bool) {
    labels.push_back(label);
    accents.push_back(palette.accent);
    if (answers.empty()) return mr::VerdictCardAnswer{false, false, card.picture, std::nullopt, card.note};
    auto a = answers.front();
    answers.pop_front();
    return a;
  };
  hooks.send = [&](const mr::VerdictCard& card) { sent.push_back(card); };

  // Opened low on the screen: the card stands above its point, its left edge 12 points left of it.
  mr::VerdictCard card;
  card.bar_a = 3;
  card.bar_b = 7;
  card.x = 400;
  card.y = 500;
  app->modals->verdicts.verdict_card = card;
  // (A window's first frame only measures it; it shows from the second.)
  h.run_frame(*app);
  h.run_frame(*app);
  ASSERT_TRUE(drawn(*app, mr::Step::VerdictCard));
  ASSERT_TRUE(app->modals->verdicts.verdict_rect);
  EXPECT_FLOAT_EQ(app->modals->verdicts.verdict_rect->x0, 388);
  EXPECT_FLOAT_EQ(app->modals->verdicts.verdict_rect->y1, 472);
  EXPECT_EQ(labels.back(), "Bar 3");
  // The body is given the theme's palette.
  ASSERT_FALSE(accents.empty());
  EXPECT_EQ(accents.back(), theme::tokens_for(app->history->config.theme).accent);

  // A 600-character note keeps 500; the same issue twice leaves none; the picture off is saved.
  answers = {
      {false, false, true, std::uint8_t{2}, std::string(600, 'n')},
      {false, false, false, std::uint8_t{2}, std::string(600, 'n')},
      {false, true, false, std::uint8_t{5}, std::string(600, 'n')},
  };
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  ASSERT_TRUE(app->modals->verdicts.verdict_card);
  EXPECT_EQ(app->modals->verdicts.verdict_card->note, std::string(500, 'n'));
  EXPECT_EQ(app->modals->verdicts.verdict_card->issues, std::vector<std::uint8_t>{5});
  EXPECT_FALSE(app->history->config.audition_verdict_picture);
  ASSERT_TRUE(app->history->flush_saves());
  EXPECT_FALSE(history::HistoryManager::at(app->history->path).config.audition_verdict_picture);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].issues, std::vector<std::uint8_t>{5});

  // Close drops the card.
  answers = {{true, false, false, std::nullopt, ""}};
  h.run_frame(*app);
  EXPECT_FALSE(app->modals->verdicts.verdict_card);

  // High on the screen it hangs below its point; it goes once its bar leaves the passage.
  card.y = 100;
  app->modals->verdicts.verdict_card = card;
  h.run_frame(*app);
  h.run_frame(*app);
  ASSERT_TRUE(app->modals->verdicts.verdict_rect);
  EXPECT_FLOAT_EQ(app->modals->verdicts.verdict_rect->y0, 108);
  in_passage = false;
  h.run_frame(*app);
  EXPECT_FALSE(app->modals->verdicts.verdict_card);
  EXPECT_EQ(sent.size(), 1u);
}

}  // namespace
}  // namespace client::app::documents_test

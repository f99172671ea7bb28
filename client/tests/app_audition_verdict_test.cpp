// Verdicts on the doubtful bars of an auditioned passage in the running application: a thumbs
// up goes to the reader service at once and is remembered when it arrives; a thumbs down opens
// the card, whose Send reports what was wrong; failures reach the card or the bar; a bar that
// cannot be reported sends nothing; the remembered verdicts keep to their limit. What reaches
// the server is recorded by a fake transport (app_audition_verdict_support.hpp); the bar's
// picture, drawn from real PDFs, is tested in app_audition_verdict_picture_test.cpp.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include "client/src/app/instrument_calls.hpp"
#include "client/tests/app_instrument_calls_support.hpp"
#include "client/src/history/history.hpp"
#include "client/tests/app_audition_passage_access.hpp"
#include "client/tests/app_audition_verdict_support.hpp"

namespace client::app::documents_test {
namespace {

namespace mr = modal_router;
namespace au = ::client::tools::audition;
namespace av = ::client::tools::audition_verdict;
namespace bv = shared::bar_verdict;

}  // namespace

namespace {

// The audition belongs to its score: another score opened, or the score closed, starts it over
// (no passage, heard by this user alone), and a verdict already on its way still arrives and is
// remembered, on the start page too: the service answers only once the score is closed.
TEST_F(AuditionVerdictTest, TheAuditionGoesWithItsScoreAndTheVerdictsOnTheirWayStay) {
  using shared::audition_room::AuditionAudience;
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open(h);
  server->hold();
  thumb(*app, 1, 2, true);
  ASSERT_EQ(audition_verdict::state(*app).pending.size(), 1u);
  audition_audience(*app) = AuditionAudience::Room;

  // The same pages with a comment after the end: other bytes.
  const fs::path other = docs.path() / "other.pdf";
  fs::copy_file(score(), other);
  {
    std::ofstream tail(other, std::ios::app | std::ios::binary);
    tail << "% another copy\n";
  }
  put_played_passage(*app);
  ASSERT_TRUE(app->open_file_path(other));
  ASSERT_TRUE(run_until_pages(h, *app));
  EXPECT_EQ(audition_audience(*app), AuditionAudience::JustMe) << "other bytes";
  EXPECT_FALSE(played_passage(*app)) << "other bytes";

  audition_audience(*app) = AuditionAudience::Both;
  put_played_passage(*app);
  app->close_to_dashboard();
  EXPECT_EQ(audition_audience(*app), AuditionAudience::JustMe) << "the score closed";
  EXPECT_FALSE(played_passage(*app)) << "the score closed";

  server->release();
  ASSERT_TRUE(settle(h, *app));
  EXPECT_EQ(server->requests().size(), 1u);
  EXPECT_EQ(app->history->config.audition_verdicts.at(bv::verdict_key_for(kSha, 0, 1, 2)), bv::Verdict::up);
}

TEST_F(AuditionVerdictTest, AThumbsUpIsSentAtOnceAndRememberedWhenItArrives) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open(h);
  app->history->config.reader_feedback_reporter_id = "not a uuid";
  app->history->config.audition_verdict_picture = true;

  thumb(*app, 1, 2, true);
  ASSERT_EQ(audition_verdict::state(*app).pending.size(), 1u);
  ASSERT_TRUE(settle(h, *app));

  const auto requests = server->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].url, "https://reader.test/api/reader/bar-verdict");
  EXPECT_EQ(server->threads(), std::vector<std::string>{"bar-verdict"});
  const ReportFields report = last_report();
  EXPECT_EQ(report.strings.at("verdict"), "up");
  EXPECT_EQ(report.json.at("issues"), "[]");
  EXPECT_EQ(report.json.at("staff"), "1");
  EXPECT_EQ(report.json.at("bar"), "2");
  EXPECT_EQ(report.strings.at("pdf_sha256"), kSha);
  EXPECT_EQ(report.strings.at("detected_label"), "F4");
  EXPECT_EQ(report.strings.at("client_platform"), "desktop");
  // A fresh reporter id took the place of the broken one, and is kept.
  const std::string id = app->history->config.reader_feedback_reporter_id;
  EXPECT_TRUE(bv::parses_as_uuid(id));
  EXPECT_EQ(report.strings.at("reporter_id"), id);
  // The picture of the bar went with it: a PNG, its longer side at most 512 pixels.
  ASSERT_TRUE(report.strings.count("crop_png_b64"));
  EXPECT_EQ(report.strings.at("crop_png_b64").rfind("iVBORw0KGgo", 0), 0u);

  // Remembered for that staff's bar only, and thanked at the bar.
  const std::string key = bv::verdict_key_for(kSha, 0, 1, 2);
  EXPECT_EQ(app->history->config.audition_verdicts.at(key), bv::Verdict::up);
  EXPECT_EQ(audition_verdict::verdict_for(*app, 1, 2), bv::Verdict::up);
  EXPECT_FALSE(audition_verdict::verdict_for(*app, 0, 2));
  // As the page painter asks the application: for a bar of the passage's page only.
  EXPECT_EQ(app->audition_verdict_for(0, 1, 2), bv::Verdict::up);
  EXPECT_FALSE(app->audition_verdict_for(1, 1, 2)) << "another page";
  ASSERT_TRUE(note(*app));
  EXPECT_EQ(note(*app)->text, "Thanks \u2014 noted");
  EXPECT_EQ(note(*app)->staff, 1u);
  ASSERT_TRUE(app->history->flush_saves());
  EXPECT_EQ(history::HistoryManager::at(app->history->path).config.audition_verdicts.count(key), 1u);

  // With the picture setting off the report carries no picture key at all.
  app->history->config.audition_verdict_picture = false;
  thumb(*app, 0, 2, true);
  ASSERT_TRUE(settle(h, *app));
  EXPECT_FALSE(last_report().json.count("crop_png_b64"));
  EXPECT_EQ(last_report().strings.at("reporter_id"), id);
}

TEST_F(AuditionVerdictTest, AThumbsDownOpensTheCardWhoseSendReportsWhatWasWrong) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open(h);
  note(*app) = av::RowsNote{0, 2, "Thanks \u2014 noted", 0};
  thumb(*app, 1, 2, false);
  ASSERT_TRUE(audition_verdict::state(*app).verdict_card);
  const mr::VerdictCard& card = *audition_verdict::state(*app).verdict_card;
  EXPECT_EQ(card.bar_a, 1u);
  EXPECT_EQ(card.bar_b, 2u);
  EXPECT_FLOAT_EQ(card.x, 120);
  EXPECT_FLOAT_EQ(card.y, 300);
  EXPECT_FALSE(note(*app));  // a card opening takes the word at the bar away
  EXPECT_TRUE(server->requests().empty());

  // The card's own body draws (its first frame measures it, the second shows it).
  h.run_frame(*app);
  h.run_frame(*app);
  EXPECT_TRUE(audition_verdict::state(*app).verdict_rect);

  // Send without an issue does nothing; with two issues (one clicked twice over) and a note the
  // report names them once each, in their order.
  std::deque<mr::VerdictCardAnswer> answers = {{false, true, false, std::nullopt, ""},
                                               {false, false, false, std::uint8_t{5}, "  the low F\tis missing "},
                                               {false, false, false, std::uint8_t{0}, "  the low F\tis missing "},
                                               {false, true, false, std::nullopt, "  the low F\tis missing "}};
  audition_verdict::state(*app).verdict.body = [&](const std::string&, const theme::Tokens&, const mr::VerdictCard& c,
                                                    bool) {
    if (answers.empty()) return mr::VerdictCardAnswer{false, false, false, std::nullopt, c.note};
    auto a = answers.front();
    answers.pop_front();
    return a;
  };
  h.run_frame(*app);
  EXPECT_TRUE(audition_verdict::state(*app).pending.empty());
  EXPECT_EQ(audition_verdict::state(*app).verdict_card->status, mr::VerdictCardStatus::Idle);
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  ASSERT_TRUE(audition_verdict::state(*app).verdict_card);
  EXPECT_EQ(audition_verdict::state(*app).verdict_card->status, mr::VerdictCardStatus::Sending);
  ASSERT_TRUE(settle(h, *app));
  ASSERT_TRUE(audition_verdict::state(*app).verdict_card);
  EXPECT_EQ(audition_verdict::state(*app).verdict_card->status, mr::VerdictCardStatus::Sent);
  const ReportFields report = last_report();
  EXPECT_EQ(report.strings.at("verdict"), "down");
  EXPECT_EQ(report.json.at("issues"), R"(["missing_notes","other"])");
  EXPECT_EQ(report.strings.at("note"), "the low Fis missing");
  EXPECT_EQ(app->history->config.audition_verdicts.at(bv::verdict_key_for(kSha, 0, 1, 2)), bv::Verdict::down);
  EXPECT_FALSE(note(*app));  // the card said thanks itself

  // A thumbs up closes the card; a new selection takes card and word away.
  thumb(*app, 0, 2, true);
  EXPECT_FALSE(audition_verdict::state(*app).verdict_card);
  ASSERT_TRUE(settle(h, *app));
  ASSERT_TRUE(note(*app));
  thumb(*app, 0, 2, false);
  instrument_audition::Ops(*app).select_audition({0.1f, 0.1f}, {0.2f, 0.2f}, 0);
  EXPECT_FALSE(audition_verdict::state(*app).verdict_card);
  EXPECT_FALSE(note(*app));
}

TEST_F(AuditionVerdictTest, TheCardsOwnChipsAndButtonsSendTheVerdict) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open(h);
  thumb(*app, 0, 2, false);
  h.run_frame(*app);
  h.run_frame(*app);
  const auto press = [&](const char* label) {
    const bool found = click_in(h, "##verdict_card", label);
    h.run_frame(*app);
    h.run_frame(*app);
    return found;
  };
  // Send waits for an issue.
  ASSERT_TRUE(press("Send"));
  EXPECT_TRUE(audition_verdict::state(*app).pending.empty());
  ASSERT_TRUE(press("Wrong rhythm"));
  ASSERT_TRUE(audition_verdict::state(*app).verdict_card);
  EXPECT_EQ(audition_verdict::state(*app).verdict_card->issues, std::vector<std::uint8_t>{2});
  ASSERT_TRUE(press("Send"));
  ASSERT_TRUE(settle(h, *app));
  h.run_frame(*app);
  ASSERT_TRUE(audition_verdict::state(*app).verdict_card);
  EXPECT_EQ(audition_verdict::state(*app).verdict_card->status, mr::VerdictCardStatus::Sent);
  EXPECT_EQ(last_report().json.at("issues"), R"(["wrong_rhythm"])");
  // Sent, the card says thanks and closes on its Close.
  ASSERT_TRUE(press("Close"));
  EXPECT_FALSE(audition_verdict::state(*app).verdict_card);
}

TEST_F(AuditionVerdictTest, FailuresReachTheCardOrTheBarAndNothingIsRemembered) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open(h);
  server->status = 500;
  server->answer = R"({"error":"the reader service is resting"})";

  // From the card: its line says why.
  audition_verdict::open_audition_verdict_card(*app, 0, 2, 100, 100);
  audition_verdict::state(*app).verdict_card->issues = {1};
  audition_verdict::send_audition_verdict_card(*app);
  ASSERT_TRUE(settle(h, *app));
  ASSERT_TRUE(audition_verdict::state(*app).verdict_card);
  EXPECT_EQ(audition_verdict::state(*app).verdict_card->status, mr::VerdictCardStatus::Failed);
  EXPECT_EQ(audition_verdict::state(*app).verdict_card->failure, "the reader service is resting");
  // Sent again once the service answers: the card's line of the failure goes.
  server->status = 200;
  server->answer = "{}";
  audition_verdict::send_audition_verdict_card(*app);
  ASSERT_TRUE(settle(h, *app));
  ASSERT_TRUE(audition_verdict::state(*app).verdict_card);
  EXPECT_EQ(audition_verdict::state(*app).verdict_card->status, mr::VerdictCardStatus::Sent);
  EXPECT_EQ(audition_verdict::state(*app).verdict_card->failure, "");
  app->history->config.audition_verdicts.clear();
  server->status = 500;
  server->answer = R"({"error":"the reader service is resting"})";

  // The card closed while its send travels: the bar says it.
  audition_verdict::send_audition_verdict_card(*app);
  EXPECT_EQ(audition_verdict::state(*app).verdict_card->status, mr::VerdictCardStatus::Sending);
  audition_verdict::state(*app).verdict_card.reset();
  ASSERT_TRUE(settle(h, *app));
  ASSERT_TRUE(note(*app));
  EXPECT_EQ(note(*app)->text, "Couldn't send \u2014 try again");
  EXPECT_TRUE(app->history->config.audition_verdicts.empty());

  // A bar the audition played nothing for cannot be reported: nothing travels.
  const std::size_t sent = server->requests().size();
  audition_verdict::open_audition_verdict_card(*app, 1, 3, 100, 100);
  audition_verdict::state(*app).verdict_card->issues = {0};
  audition_verdict::send_audition_verdict_card(*app);
  EXPECT_EQ(audition_verdict::state(*app).verdict_card->status, mr::VerdictCardStatus::Failed);
  EXPECT_EQ(audition_verdict::state(*app).verdict_card->failure, "this bar cannot be reported");
  // Nor without the score's identity: a thumbs up leaves nothing pending.
  forget_identity(*app);
  thumb(*app, 0, 2, true);
  EXPECT_TRUE(audition_verdict::state(*app).pending.empty());
  EXPECT_EQ(server->requests().size(), sent);
}

TEST_F(AuditionVerdictTest, TheRememberedVerdictsKeepTheirLimitByDroppingTheSmallestKey) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open(h);
  auto& remembered = app->history->config.audition_verdicts;
  for (int i = 0; i < 500; ++i) remembered[fmt::format("{:04}|0|0|1|0.1.0", 999 - i)] = bv::Verdict::down;
  thumb(*app, 0, 2, true);
  ASSERT_TRUE(settle(h, *app));
  EXPECT_EQ(remembered.size(), 500u);
  EXPECT_EQ(remembered.count("0500|0|0|1|0.1.0"), 0u);  // the smallest, not the oldest
  EXPECT_EQ(remembered.count("0999|0|0|1|0.1.0"), 1u);
  EXPECT_EQ(remembered.count(bv::verdict_key_for(kSha, 0, 0, 2)), 1u);
}

}  // namespace
}  // namespace client::app::documents_test

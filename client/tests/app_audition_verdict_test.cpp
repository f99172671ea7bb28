// Verdicts on the doubtful bars of an auditioned passage in the running application: a thumbs
// up goes to the reader service at once and is remembered when it arrives; a thumbs down opens
// the card, whose Send reports what was wrong; failures reach the card or the bar; a bar that
// cannot be reported sends nothing; the remembered verdicts keep to their limit. What reaches
// the server is recorded by a fake transport; the bar's picture is drawn from real PDFs.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <stb/stb_image.h>

#include <deque>
#include <mutex>

#include <pthread.h>

#include "client/src/app/audition_verdict.hpp"
#include "client/src/app/instrument_step.hpp"
#include "client/src/app/instrument_step_audition.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/instrument_step_state.hpp"
#include "client/src/app/modals_state.hpp"
#include "client/src/app/passage_audition_state.hpp"
#include "client/src/document_actions/musicxml_export.hpp"
#include "client/src/history/history.hpp"
#include "client/src/app/documents.hpp"
#include "client/tests/app_documents_support.hpp"

namespace client::app::documents_test {
namespace {

namespace mr = modal_router;
namespace au = notation_tools::audition;
namespace bv = shared::bar_verdict;

// The reader service as the transport sees it: every request kept, one answer for all.
class FakeReaderService final : public api::HttpTransport {
 public:
  base::Result<api::HttpResponse> send(const api::HttpRequest& r, const api::HttpOptions&) const override {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(r);
    threads_.emplace_back(name);
    return api::HttpResponse{status, answer};
  }
  base::Result<void> stream(const api::HttpRequest&, const api::HttpOptions&, const api::StreamSink&) const override {
    return base::err("no streams here");
  }
  std::vector<api::HttpRequest> requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  // The name of the thread each request was made on.
  std::vector<std::string> threads() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return threads_;
  }
  std::uint16_t status = 200;
  std::string answer = "{}";

 private:
  mutable std::mutex mutex_;
  mutable std::vector<api::HttpRequest> requests_;
  mutable std::vector<std::string> threads_;
};

const std::string kSha = "ab" + std::string(62, '0');

au::UnreadableBar doubtful(std::uint32_t staff, std::uint32_t bar, bool fill = true) {
  au::UnreadableBar b;
  b.reason = "does_not_fill";
  if (fill) b.fallback = "partial_notes";
  b.page = 0;
  b.staff = staff;
  b.bar = bar;
  b.x0 = 0.5f;
  b.x1 = 0.9f;
  b.top = 0.1f;
  b.bottom = 0.15f;
  b.culprit_x = 0.7f;
  b.notes = {{65, "F4", "0/1", "1/2", 0, 0.6f, 0.12f}};
  b.detected = "F4";
  return b;
}

class AuditionVerdictTest : public AppDocumentsTest {
 protected:
  PdfViewerApp* open(sh::Harness& h) {
    PdfViewerApp* app = start(h);
    EXPECT_TRUE(app->open_file_path(score()));
    EXPECT_TRUE(run_until_pages(h, *app));
    // The score as read (three pages of nothing) with its identity.
    ScoreReadingCache& r = app->modals->reading;
    r.pages = std::make_shared<const document_actions::mx::Pages>(3);
    auto print = std::make_shared<document_actions::mx::ScoreFingerprint>();
    print->hash = kSha;
    print->page_count = 3;
    print->producer = "Tessaline";
    r.fingerprint = print;
    r.of = app->documents->generation;
    // A played passage of page 0 with two doubtful bars numbered alike on two staves, and one
    // bar that was refused outright.
    notation_tools::passage::Passage p;
    p.page = 0;
    p.rect = {0.1f, 0.05f, 0.95f, 0.3f};
    p.playable = true;
    p.unreadable = {doubtful(0, 2), doubtful(1, 2), doubtful(1, 3, false)};
    passage(*app) = p;
    app->modals->verdicts.transport = server;
    app->modals->verdicts.server = "https://reader.test";
    app->chrome->current_tool = tools::ToolType::PassageAudition;
    return app;
  }
  static std::optional<notation_tools::passage::Passage>& passage(PdfViewerApp& app) {
    return app.board->tools->instruments->audition_passage->passage;
  }
  static std::optional<au::RowsNote>& note(PdfViewerApp& app) {
    return app.board->tools->instruments->audition_passage->verdict_note;
  }
  // Frames until every send has been collected.
  static bool settle(sh::Harness& h, PdfViewerApp& app) {
    for (int i = 0; i < 400; ++i) {
      h.run_frame(app);
      if (app.modals->verdicts.pending.empty()) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }
  static void thumb(PdfViewerApp& app, std::uint32_t staff, std::uint32_t bar, bool up) {
    instrument_audition::Ops(app).verdict_thumb({0, staff, bar, up, {120, 300}});
  }
  nlohmann::json last_report() const {
    const auto r = server->requests();
    if (r.empty()) return nullptr;
    return nlohmann::json::parse(r.back().body.value_or("null"));
  }
  std::shared_ptr<FakeReaderService> server = std::make_shared<FakeReaderService>();
};

TEST_F(AuditionVerdictTest, AThumbsUpIsSentAtOnceAndRememberedWhenItArrives) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open(h);
  app->history->config.reader_feedback_reporter_id = "not a uuid";
  app->history->config.audition_verdict_picture = true;

  thumb(*app, 1, 2, true);
  ASSERT_EQ(app->modals->verdicts.pending.size(), 1u);
  ASSERT_TRUE(settle(h, *app));

  const auto requests = server->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].url, "https://reader.test/api/reader/bar-verdict");
  EXPECT_EQ(server->threads(), std::vector<std::string>{"bar-verdict"});
  const nlohmann::json report = last_report();
  EXPECT_EQ(report["verdict"], "up");
  EXPECT_EQ(report["issues"], nlohmann::json::array());
  EXPECT_EQ(report["staff"], 1);
  EXPECT_EQ(report["bar"], 2);
  EXPECT_EQ(report["pdf_sha256"], kSha);
  EXPECT_EQ(report["detected_label"], "F4");
  EXPECT_EQ(report["client_platform"], "desktop");
  // A fresh reporter id took the place of the broken one, and is kept.
  const std::string id = app->history->config.reader_feedback_reporter_id;
  EXPECT_TRUE(bv::parses_as_uuid(id));
  EXPECT_EQ(report["reporter_id"], id);
  // The picture of the bar went with it: a PNG, its longer side at most 512 pixels.
  ASSERT_TRUE(report.contains("crop_png_b64"));
  EXPECT_EQ(report["crop_png_b64"].get<std::string>().rfind("iVBORw0KGgo", 0), 0u);

  // Remembered for that staff's bar only, and thanked at the bar.
  const std::string key = bv::verdict_key_for(kSha, 0, 1, 2);
  EXPECT_EQ(app->history->config.audition_verdicts.at(key), bv::Verdict::up);
  EXPECT_EQ(audition_verdict::verdict_for(*app, 1, 2), bv::Verdict::up);
  EXPECT_FALSE(audition_verdict::verdict_for(*app, 0, 2));
  ASSERT_TRUE(note(*app));
  EXPECT_EQ(note(*app)->text, "Thanks \u2014 noted");
  EXPECT_EQ(note(*app)->staff, 1u);
  ASSERT_TRUE(app->history->flush_saves());
  EXPECT_EQ(history::HistoryManager::at(app->history->path).config.audition_verdicts.count(key), 1u);

  // With the picture setting off the report carries no picture key at all.
  app->history->config.audition_verdict_picture = false;
  thumb(*app, 0, 2, true);
  ASSERT_TRUE(settle(h, *app));
  EXPECT_FALSE(last_report().contains("crop_png_b64"));
  EXPECT_EQ(last_report()["reporter_id"], id);
}

TEST_F(AuditionVerdictTest, AThumbsDownOpensTheCardWhoseSendReportsWhatWasWrong) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open(h);
  note(*app) = au::RowsNote{0, 2, "Thanks \u2014 noted", 0};
  thumb(*app, 1, 2, false);
  ASSERT_TRUE(app->modals->verdict_card);
  const mr::VerdictCard& card = *app->modals->verdict_card;
  EXPECT_EQ(card.bar_a, 1u);
  EXPECT_EQ(card.bar_b, 2u);
  EXPECT_FLOAT_EQ(card.x, 120);
  EXPECT_FLOAT_EQ(card.y, 300);
  EXPECT_FALSE(note(*app));  // a card opening takes the word at the bar away
  EXPECT_TRUE(server->requests().empty());

  // The card's own body draws (its first frame measures it, the second shows it).
  h.run_frame(*app);
  h.run_frame(*app);
  EXPECT_TRUE(app->modals->verdict_rect);

  // Send without an issue does nothing; with two issues (one clicked twice over) and a note the
  // report names them once each, in their order.
  std::deque<mr::VerdictCardAnswer> answers = {{false, true, false, std::nullopt, ""},
                                               {false, false, false, std::uint8_t{5}, "  the low F\tis missing "},
                                               {false, false, false, std::uint8_t{0}, "  the low F\tis missing "},
                                               {false, true, false, std::nullopt, "  the low F\tis missing "}};
  app->modals->verdict.body = [&](const std::string&, const mr::VerdictCard& c, bool) {
    if (answers.empty()) return mr::VerdictCardAnswer{false, false, false, std::nullopt, c.note};
    auto a = answers.front();
    answers.pop_front();
    return a;
  };
  h.run_frame(*app);
  EXPECT_TRUE(app->modals->verdicts.pending.empty());
  EXPECT_EQ(app->modals->verdict_card->status, mr::VerdictCardStatus::Idle);
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  ASSERT_TRUE(app->modals->verdict_card);
  EXPECT_EQ(app->modals->verdict_card->status, mr::VerdictCardStatus::Sending);
  ASSERT_TRUE(settle(h, *app));
  ASSERT_TRUE(app->modals->verdict_card);
  EXPECT_EQ(app->modals->verdict_card->status, mr::VerdictCardStatus::Sent);
  const nlohmann::json report = last_report();
  EXPECT_EQ(report["verdict"], "down");
  EXPECT_EQ(report["issues"], (nlohmann::json{"missing_notes", "other"}));
  EXPECT_EQ(report["note"], "the low Fis missing");
  EXPECT_EQ(app->history->config.audition_verdicts.at(bv::verdict_key_for(kSha, 0, 1, 2)), bv::Verdict::down);
  EXPECT_FALSE(note(*app));  // the card said thanks itself

  // A thumbs up closes the card; a new selection takes card and word away.
  thumb(*app, 0, 2, true);
  EXPECT_FALSE(app->modals->verdict_card);
  ASSERT_TRUE(settle(h, *app));
  ASSERT_TRUE(note(*app));
  thumb(*app, 0, 2, false);
  instrument_audition::Ops(*app).select_audition({0.1f, 0.1f}, {0.2f, 0.2f}, 0);
  EXPECT_FALSE(app->modals->verdict_card);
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
  EXPECT_TRUE(app->modals->verdicts.pending.empty());
  ASSERT_TRUE(press("Wrong rhythm"));
  ASSERT_TRUE(app->modals->verdict_card);
  EXPECT_EQ(app->modals->verdict_card->issues, std::vector<std::uint8_t>{2});
  ASSERT_TRUE(press("Send"));
  ASSERT_TRUE(settle(h, *app));
  h.run_frame(*app);
  ASSERT_TRUE(app->modals->verdict_card);
  EXPECT_EQ(app->modals->verdict_card->status, mr::VerdictCardStatus::Sent);
  EXPECT_EQ(last_report()["issues"], (nlohmann::json{"wrong_rhythm"}));
  // Sent, the card says thanks and closes on its Close.
  ASSERT_TRUE(press("Close"));
  EXPECT_FALSE(app->modals->verdict_card);
}

TEST_F(AuditionVerdictTest, FailuresReachTheCardOrTheBarAndNothingIsRemembered) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open(h);
  server->status = 500;
  server->answer = R"({"error":"the reader service is resting"})";

  // From the card: its line says why.
  audition_verdict::open_card(*app, 0, 2, 100, 100);
  app->modals->verdict_card->issues = {1};
  audition_verdict::send_card(*app);
  ASSERT_TRUE(settle(h, *app));
  ASSERT_TRUE(app->modals->verdict_card);
  EXPECT_EQ(app->modals->verdict_card->status, mr::VerdictCardStatus::Failed);
  EXPECT_EQ(app->modals->verdict_card->failure, "the reader service is resting");

  // The card closed while its send travels: the bar says it.
  audition_verdict::send_card(*app);
  EXPECT_EQ(app->modals->verdict_card->status, mr::VerdictCardStatus::Sending);
  app->modals->verdict_card.reset();
  ASSERT_TRUE(settle(h, *app));
  ASSERT_TRUE(note(*app));
  EXPECT_EQ(note(*app)->text, "Couldn't send \u2014 try again");
  EXPECT_TRUE(app->history->config.audition_verdicts.empty());

  // A bar the audition played nothing for cannot be reported: nothing travels.
  const std::size_t sent = server->requests().size();
  audition_verdict::open_card(*app, 1, 3, 100, 100);
  app->modals->verdict_card->issues = {0};
  audition_verdict::send_card(*app);
  EXPECT_EQ(app->modals->verdict_card->status, mr::VerdictCardStatus::Failed);
  EXPECT_EQ(app->modals->verdict_card->failure, "this bar cannot be reported");
  // Nor without the score's identity: a thumbs up leaves nothing pending.
  auto print = std::make_shared<document_actions::mx::ScoreFingerprint>();
  app->modals->reading.fingerprint = print;
  thumb(*app, 0, 2, true);
  EXPECT_TRUE(app->modals->verdicts.pending.empty());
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

TEST(AuditionVerdictPicture, TheBarIsCutFromThePageWithItsMargins) {
  const std::string bytes = history::testing::slurp(fs::path(TESSALINE_SOURCE_DIR) /
                                                    "score_reader/tests/fixtures/lilypond-tune.pdf");
  ASSERT_FALSE(bytes.empty());
  const std::vector<std::uint8_t> pdf(bytes.begin(), bytes.end());
  au::UnreadableBar bar;
  bar.x0 = 0.2f;
  bar.x1 = 0.5f;
  bar.top = 0.1f;
  bar.bottom = 0.15f;
  const auto png = audition_verdict::render_bar_crop(pdf, 0, bar);
  ASSERT_TRUE(png);
  int w = 0, h = 0, n = 0;
  ASSERT_TRUE(stbi_info_from_memory(png->data(), int(png->size()), &w, &h, &n));
  EXPECT_LE(png->size(), 204800u);
  // The crop (4% of the bar's width, 60% of the staff's height around it) keeps its shape on
  // the page, its longer side near 512 pixels.
  EXPECT_NEAR(w, 512, 2);
  EXPECT_GT(h, 0);
  EXPECT_LT(h, w);
  // A speck of a bar, whose full-size picture would ask for a page image hundreds of thousands
  // of pixels wide, gives a small picture of a page drawn at the board's largest size.
  bar.x1 = 0.2005f;
  bar.bottom = 0.1005f;
  const auto thin = audition_verdict::render_bar_crop(pdf, 0, bar);
  ASSERT_TRUE(thin);
  ASSERT_TRUE(stbi_info_from_memory(thin->data(), int(thin->size()), &w, &h, &n));
  EXPECT_LE(w, 512);
  EXPECT_LE(h, 512);
  // No page, no picture.
  EXPECT_FALSE(audition_verdict::render_bar_crop(pdf, 40, bar));
}

}  // namespace
}  // namespace client::app::documents_test

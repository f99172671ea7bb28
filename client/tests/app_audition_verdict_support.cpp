// The verdict tests' support declared in app_audition_verdict_support.hpp: the only file of
// those tests that parses the dialogs' state and the score reader's session that a read score's
// identity comes from.
#include "client/tests/app_audition_verdict_support.hpp"

#include <pthread.h>

#include "client/src/app/documents.hpp"
#include "client/src/app/instrument_step_audition.hpp"
#include "client/src/app/modals_state.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/document_actions/musicxml_export.hpp"
#include "client/src/notation_tools/passage.hpp"
#include "client/tests/app_audition_passage_access.hpp"

namespace client::app::documents_test {

namespace au = notation_tools::audition;

base::Result<api::HttpResponse> FakeReaderService::send(const api::HttpRequest& r, const api::HttpOptions&) const {
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.push_back(r);
  threads_.emplace_back(name);
  return api::HttpResponse{status, answer};
}

base::Result<void> FakeReaderService::stream(const api::HttpRequest&, const api::HttpOptions&,
                                             const api::StreamSink&) const {
  return base::err("no streams here");
}

std::vector<api::HttpRequest> FakeReaderService::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<std::string> FakeReaderService::threads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return threads_;
}

namespace {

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

}  // namespace

PdfViewerApp* AuditionVerdictTest::open(sh::Harness& h) {
  PdfViewerApp* app = start(h);
  EXPECT_TRUE(app->open_file_path(score()));
  EXPECT_TRUE(run_until_pages(h, *app));
  ScoreReadingCache& r = app->modals->reading;
  r.pages = std::make_shared<const document_actions::mx::Pages>(3);
  auto print = std::make_shared<document_actions::mx::ScoreFingerprint>();
  print->hash = kSha;
  print->page_count = 3;
  print->producer = "Tessaline";
  r.fingerprint = print;
  r.of = app->documents->generation;
  notation_tools::passage::Passage p;
  p.page = 0;
  p.rect = {0.1f, 0.05f, 0.95f, 0.3f};
  p.playable = true;
  p.unreadable = {doubtful(0, 2), doubtful(1, 2), doubtful(1, 3, false)};
  played_passage(*app) = p;
  app->modals->verdicts.transport = server;
  app->modals->verdicts.server = "https://reader.test";
  app->chrome->current_tool = tools::ToolType::PassageAudition;
  return app;
}

std::optional<au::RowsNote>& AuditionVerdictTest::note(PdfViewerApp& app) {
  return verdict_note(app);
}

bool AuditionVerdictTest::settle(sh::Harness& h, PdfViewerApp& app) {
  for (int i = 0; i < 400; ++i) {
    h.run_frame(app);
    if (app.modals->verdicts.pending.empty()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

void AuditionVerdictTest::thumb(PdfViewerApp& app, std::uint32_t staff, std::uint32_t bar, bool up) {
  instrument_audition::Ops(app).verdict_thumb({0, staff, bar, up, {120, 300}});
}

void AuditionVerdictTest::forget_identity(PdfViewerApp& app) {
  app.modals->reading.fingerprint = std::make_shared<document_actions::mx::ScoreFingerprint>();
}

}  // namespace client::app::documents_test

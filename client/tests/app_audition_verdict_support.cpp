// The verdict tests' support declared in app_audition_verdict_support.hpp: the only file of
// those tests that reads the dialogs' state and the score reader's session that a read score's
// identity comes from.
#include "client/tests/app_audition_verdict_support.hpp"

#include <pthread.h>

#include <chrono>

#include "client/src/app/app.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/tests/app_audition_passage_access.hpp"
#include "client/tests/app_bar_fixer_support.hpp"
#include "client/tests/app_instrument_marks_support.hpp"
#include "tests/support/eventually.hpp"

namespace client::app::documents_test {

namespace au = ::client::tools::audition;
namespace av = ::client::tools::audition_verdict;

// The request and its thread name are recorded before the wait, so a test can inspect a send that
// is still held. Status and answer are read after it, so values set during the hold are the ones
// returned.
base::Result<api::HttpResponse> FakeReaderService::send(const api::HttpRequest& r, const api::HttpOptions&) const {
  // Linux thread names take at most 16 bytes with the ending zero; "bar-verdict" needs 12.
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  std::unique_lock<std::mutex> lock(mutex_);
  requests_.push_back(r);
  threads_.emplace_back(name);
  // Waiting gives up the mutex, so release() and the getters can run meanwhile. With nothing held
  // it returns at once.
  released_.wait_for(lock, std::chrono::seconds(30), [this] { return !held_; });
  return api::HttpResponse{status, answer};
}

void FakeReaderService::hold() {
  std::lock_guard<std::mutex> lock(mutex_);
  held_ = true;
}

void FakeReaderService::release() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = false;
  }
  released_.notify_all();
}

base::Result<void> FakeReaderService::stream(const api::HttpRequest&, const api::HttpOptions&,
                                             const api::StreamSink&) const {
  return base::err("no streams here");
}

std::vector<api::HttpRequest> FakeReaderService::requests() const {
  // Returns a copy made under the lock, since a worker may be appending.
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<std::string> FakeReaderService::threads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return threads_;
}


// The passage goes in after the score is opened, because opening a score clears the audition.
// These checks are EXPECT because ASSERT cannot be used in a function that returns a value.
PdfViewerApp* AuditionVerdictTest::open(sh::Harness& h) {
  PdfViewerApp* app = start(h);
  EXPECT_TRUE(app->open_file_path(score()));
  EXPECT_TRUE(run_until_pages(h, *app));
  put_read_identity(*app, 3, kSha, "Tessaline");
  put_played_passage(*app);
  audition_verdict::state(*app).transport = server;
  audition_verdict::state(*app).server = "https://reader.test";
  instrument_testing::set_current_tool(*app, tools::ToolType::PassageAudition);
  return app;
}

std::optional<av::RowsNote>& AuditionVerdictTest::note(PdfViewerApp& app) {
  return verdict_note(app);
}

bool AuditionVerdictTest::settle(sh::Harness& h, PdfViewerApp& app) {
  // Also true when nothing was ever sent, so a test that needs a send checks pending or the
  // requests itself.
  return test_support::eventually([&] {
    h.run_frame(app);
    return audition_verdict::state(app).pending.empty();
  });
}

void AuditionVerdictTest::thumb(PdfViewerApp& app, std::uint32_t staff, std::uint32_t bar, bool up) {
  instrument_audition::Ops(app).verdict_thumb({0, staff, bar, up, {120, 300}});
}

// Call it after open(), which sets the identity.
void AuditionVerdictTest::forget_identity(PdfViewerApp& app) { put_empty_fingerprint(app); }

}  // namespace client::app::documents_test

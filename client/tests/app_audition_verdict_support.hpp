#pragma once
// What the tests of the verdicts on an auditioned passage's doubtful bars share: a fake reader
// service that keeps every request, and an application whose read score has a played passage
// with doubtful bars. The passage lives deep in the instrument tools' state: it is reached only
// in app_audition_passage_access.cpp.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client/src/api/http.hpp"
#include "client/src/tools/verdict_rows.hpp"
#include "client/tests/app_audition_report_support.hpp"
#include "client/tests/app_documents_support.hpp"

namespace client::app::documents_test {

// The reader service as the transport sees it: every request kept, one answer for all.
class FakeReaderService final : public api::HttpTransport {
 public:
  base::Result<api::HttpResponse> send(const api::HttpRequest& r, const api::HttpOptions&) const override;
  base::Result<void> stream(const api::HttpRequest&, const api::HttpOptions&, const api::StreamSink&) const override;
  std::vector<api::HttpRequest> requests() const;
  // The name of the thread each request was made on.
  std::vector<std::string> threads() const;
  // Answers wait from hold() until release() (at most 30 seconds, so that a failed test never
  // leaves a worker waiting): a verdict kept on its way while the program goes on.
  void hold();
  void release();
  std::uint16_t status = 200;
  std::string answer = "{}";

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable released_;
  bool held_ = false;
  mutable std::vector<api::HttpRequest> requests_;
  mutable std::vector<std::string> threads_;
};

// The identity of the read score.
inline const std::string kSha = "ab" + std::string(62, '0');

class AuditionVerdictTest : public AppDocumentsTest {
 protected:
  // The score opened and read (three pages of nothing) with its identity; a played passage of
  // page 0 with two doubtful bars numbered alike on two staves, and one bar that was refused
  // outright; the verdicts sent to the fake service; the passage audition the tool.
  PdfViewerApp* open(sh::Harness& h);
  // The word shown at a bar of the passage.
  static std::optional<::client::tools::audition_verdict::RowsNote>& note(PdfViewerApp& app);
  // Frames until every send has been collected.
  static bool settle(sh::Harness& h, PdfViewerApp& app);
  // A thumb clicked at (120, 300).
  static void thumb(PdfViewerApp& app, std::uint32_t staff, std::uint32_t bar, bool up);
  // The read score's identity replaced by an empty one.
  static void forget_identity(PdfViewerApp& app);
  // The fields of the body of the last request, parsed; none when there was no request or its
  // body is not a JSON object.
  ReportFields last_report() const {
    const auto r = server->requests();
    if (r.empty()) return {};
    return report_fields(r.back().body.value_or("null"));
  }

  std::shared_ptr<FakeReaderService> server = std::make_shared<FakeReaderService>();
};

}  // namespace client::app::documents_test

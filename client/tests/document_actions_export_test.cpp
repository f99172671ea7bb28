// Exporting the annotated PDF: plain, and with QR codes linking its audio notes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cctype>
#include <functional>
#include <thread>

#include "client/src/document_actions/library_glue.hpp"
#include "client/src/document_actions/open.hpp"
#include "client/src/document_actions/save.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/tests/auth_service_fixture.hpp"
#include "platform/src/shell/harness.hpp"
#include "client/tests/document_actions_marks_support.hpp"
#include "client/tests/document_actions_support.hpp"
#include "tests/support/fake_account_service.hpp"
#include "tests/support/run_tool.hpp"

namespace {

using namespace client::document_actions;
using namespace document_actions_test;
using document_actions_marks::open_marked;

// The frame's poll of a QR export: true once the answer was taken and the file written.
bool poll_audio_qr_export(AudioQrExportJob& job, DocumentSession& s, DocumentWorld& w) {
  auto answer = take_audio_qr_answer(job);
  if (!answer) return false;
  write_audio_qr_export(s, w, answer->first, answer->second);
  return true;
}

// The marked "Song.pdf" opened in `t`; its save dialogs answer these names in that folder, in turn.
void open_song(const Scratch& t, DocumentSession& s, DocumentWorld& w, QueueDialogs& dialogs,
               std::initializer_list<const char*> answers) {
  write_bytes(t / "Song.pdf", etude());
  open_marked(s, w, t / "Song.pdf");
  for (const char* name : answers) dialogs.answers.push_back(t / name);
  w.dialogs = &dialogs;
}

TEST(DocumentExport, ARequestAsksOnlyWhenThereIsSomethingToChoose) {
  Scratch t;
  write_bytes(t / "Song.pdf", etude());
  DocumentSession plain;
  DocumentWorld w;
  LibraryRuntime runtime;  // its queued paths stand in for the dialogs
  w.library = &runtime;
  ASSERT_EQ(open_file_path(plain, w, t / "Song.pdf"), OpenOutcome::Opened);
  ExportState e;
  e.include_masking_tape = true;
  EXPECT_TRUE(request_export_pdf(plain, e));
  EXPECT_FALSE(e.include_masking_tape);

  DocumentSession marked;
  open_marked(marked, w, t / "Song.pdf");
  EXPECT_FALSE(request_export_pdf(marked, e));
  ASSERT_TRUE(e.dialog);
  EXPECT_EQ(e.dialog->audio_notes, 3u);
  EXPECT_EQ(e.dialog->masking_tapes, 1u);
  EXPECT_TRUE(e.dialog->qr_codes);
  EXPECT_FALSE(e.dialog->masking_tape);
  EXPECT_TRUE(export_annotations(marked, false).masks.empty());
  EXPECT_EQ(export_annotations(marked, true).masks.size(), 1u);
}

TEST(DocumentExport, ThePlainExportWritesACheckedPdfAndSaysSo) {
  ASSERT_TRUE(test_support::require_tool("qpdf"));
  Scratch t;
  DocumentSession s;
  DocumentWorld w;
  QueueDialogs dialogs;
  open_song(t, s, w, dialogs, {"out.pdf", "fail.pdf"});
  ASSERT_TRUE(export_pdf_action(s, w, ExportState{}));
  EXPECT_FALSE(s.toast.has_value()) << "a plain export shows no toast";
  auto check = test_support::run_tool({"qpdf", "--check", (t / "out.pdf").string()});
  EXPECT_EQ(check.status, 0) << check.out << check.err;

  w.write = [](const fs::path&, std::span<const std::uint8_t>) -> base::Result<void> { return base::err("Disk full"); };
  std::vector<std::string> crashes;
  w.crash_report = [&](const std::string& c) { crashes.push_back(c); };
  EXPECT_FALSE(export_pdf_action(s, w, ExportState{}));
  EXPECT_FALSE(s.toast.has_value()) << "nor does a failed one: " << s.toast->text;
  EXPECT_EQ(crashes, std::vector<std::string>{"Export PDF Error: Disk full"});
  EXPECT_FALSE(fs::exists(t / "fail.pdf"));
}

// The export's save dialog opens with no name proposed.
TEST(DocumentExport, TheDialogProposesNoName) {
  Scratch t;
  write_bytes(t / "Song.pdf", etude());
  DocumentSession s;
  DocumentWorld w;
  LibraryRuntime runtime;  // its queued paths stand in for the dialogs
  w.library = &runtime;
  ASSERT_EQ(open_file_path(s, w, t / "Song.pdf"), OpenOutcome::Opened);
  QueueDialogs dialogs;
  dialogs.answers = {std::nullopt};
  w.dialogs = &dialogs;
  EXPECT_FALSE(export_pdf_action(s, w, ExportState{}));
  EXPECT_EQ(dialogs.proposed, std::vector<std::string>{""});
}

TEST(DocumentExport, ExportNamesStayInTheChosenFolder) {
  const fs::path folder = "/music/out";
  struct Case {
    const char* name;
    std::optional<fs::path> want;
  } cases[] = {
      {"Etude.musicxml", folder / "Etude.musicxml"},
      {"../../etc/passwd", folder / "_.._etc_passwd"},
      {"/etc/passwd", folder / "_etc_passwd"},
      {"..", std::nullopt},
      {"a\\b.mid", folder / "a_b.mid"},
      {"   ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(export_target(folder, c.name), c.want) << c.name;
}

TEST(DocumentExport, QrCodesForTheLinksTheServiceMinted) {
  ASSERT_TRUE(test_support::require_tool("pdftoppm"));
  ASSERT_TRUE(test_support::require_tool("zbarimg"));
  Scratch t;
  tests::support::FakeAccountService service;
  const std::string base = service.base_url();
  service.answer_json("POST", "/api/export/qr-tokens", 200,
                      R"({"tokens":[{"audio_id":"a1","url":")" + base + R"(/l/one"},{"audio_id":"a2","url":")" + base +
                          R"(/l/two"},{"audio_id":"a3","url":"https://elsewhere.example/l/three"}]})");
  DocumentSession s;
  DocumentWorld w;
  QueueDialogs dialogs;
  open_song(t, s, w, dialogs, {"qr.pdf", "other.pdf"});
  AudioQrExportJob job;
  // The window's loop, asleep until the worker wakes it: the answer is there by then.
  platform::shell::Harness window;
  for (int i = 0; i < 8 && window.frame_due(); ++i) (void)window.run_ui([](platform::shell::Frame&) { return 0; });
  ASSERT_FALSE(window.frame_due());
  MintAccess access{std::string("tok"), base, client::api::curl_transport(), window.repaint_handle()};
  auto seconds = [](std::span<const std::uint8_t>) -> std::optional<float> { return 2.0f; };
  ASSERT_EQ(export_pdf_with_audio_qr_action(s, w, ExportState{}, job, access, seconds), QrExportStart::Started);
  EXPECT_EQ(s.toast->text, "Preparing audio QR codes\u2026");
  EXPECT_EQ(export_pdf_with_audio_qr_action(s, w, ExportState{}, job, access, seconds), QrExportStart::Busy);
  EXPECT_EQ(dialogs.answers.size(), 1u) << "a second export asks for no file while the first is pending";
  EXPECT_EQ(s.toast->text, "Still preparing the last export.");
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
       !window.frame_due() && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(window.frame_due()) << "the worker asked for a frame";
  ASSERT_TRUE(poll_audio_qr_export(job, s, w)) << "its answer was sent before the frame was asked for";
  // Every clip the service minted a link for gets its code, wherever the link points.
  EXPECT_EQ(s.toast->text, "Exported with 3 audio QR codes.");
  auto requests = service.requests_to("POST", "/api/export/qr-tokens");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].header("Authorization").value_or(""), "Bearer tok");

  auto render =
      test_support::run_tool({"pdftoppm", "-r", "200", "-png", (t / "qr.pdf").string(), (t / "page").string()});
  ASSERT_EQ(render.status, 0) << render.err;
  std::vector<std::string> read;
  for (const auto& e : fs::directory_iterator(t.dir)) {
    if (e.path().extension() != ".png") continue;
    auto z = test_support::run_tool({"zbarimg", "-q", "--raw", e.path().string()});
    std::size_t at = 0;
    while (at < z.out.size()) {
      auto end = z.out.find('\n', at);
      if (end == std::string::npos) end = z.out.size();
      if (end > at) read.push_back(z.out.substr(at, end - at));
      at = end + 1;
    }
  }
  std::sort(read.begin(), read.end());
  // The codes hold the links in ASCII upper case.
  const auto upper = [](std::string u) {
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
  };
  EXPECT_EQ(read, (std::vector<std::string>{upper(base + "/l/one"), upper(base + "/l/two"),
                                            "HTTPS://ELSEWHERE.EXAMPLE/L/THREE"}));
}

// The mint worker asks the window for a frame once its answer is sent, so the file is written in
// the next frame rather than at the user's next input.
TEST(DocumentExport, TheMintWorkerAsksForAFrameWithItsAnswer) {
  Scratch t;
  tests::support::FakeAccountService service;
  const std::string base = service.base_url();
  service.answer_json("POST", "/api/export/qr-tokens", 200, R"({"tokens":[]})");
  DocumentSession s;
  DocumentWorld w;
  QueueDialogs dialogs;
  open_song(t, s, w, dialogs, {"qr.pdf"});
  std::atomic<int> woken = 0;
  auto signal = std::make_shared<platform::shell::RepaintSignal>([] { return platform::shell::Instant{}; },
                                                                 [&woken] { ++woken; });
  AudioQrExportJob job;
  MintAccess access{std::string("tok"), base, client::api::curl_transport(), platform::shell::RepaintHandle(signal)};
  auto seconds = [](std::span<const std::uint8_t>) -> std::optional<float> { return 2.0f; };
  ASSERT_EQ(export_pdf_with_audio_qr_action(s, w, ExportState{}, job, access, seconds), QrExportStart::Started);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The request is recorded first and the window woken right after it, on the worker's thread.
  while ((!signal->peek().now || woken.load() == 0) && std::chrono::steady_clock::now() < limit)
    std::this_thread::yield();
  EXPECT_TRUE(signal->peek().now) << "the answer asks for a frame";
  EXPECT_GE(woken.load(), 1);
  while (!poll_audio_qr_export(job, s, w) && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  EXPECT_TRUE(fs::exists(t / "qr.pdf"));
}

// A run without a window opens no file dialog: Save As, a save of a document without a path and
// both exports then write nothing, and the queued path stays for the commands that take it; the
// plain save still writes beside the PDF.
TEST(DocumentExport, AWindowlessRunsSavesAndExportsThatWouldAskDoNothing) {
  Scratch t;
  write_bytes(t / "Song.pdf", etude());
  DocumentSession s;
  DocumentWorld w;
  LibraryRuntime runtime;  // its queued paths stand in for the dialogs
  w.library = &runtime;
  open_marked(s, w, t / "Song.pdf");
  s.sandboxed = true;
  auto seconds = [](std::span<const std::uint8_t>) -> std::optional<float> { return 1.0f; };
  const struct {
    const char* what;
    std::function<bool()> run;
  } cases[] = {
      {"Save As", [&] { return save_annotations_action(s, w, true); }},
      {"Export to PDF", [&] { return export_pdf_action(s, w, ExportState{}); }},
      {"Export with QR codes",
       [&] {
         AudioQrExportJob job;
         return export_pdf_with_audio_qr_action(s, w, ExportState{}, job, MintAccess{}, seconds) !=
                QrExportStart::Nothing;
       }},
  };
  const fs::path queued = t / "queued.out";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    runtime.preset_save_path = queued;
    EXPECT_FALSE(c.run());
    EXPECT_FALSE(fs::exists(queued));
    EXPECT_EQ(runtime.preset_save_path, queued);
    EXPECT_EQ(*s.current_pdf_path, t / "Song.pdf");
  }
  ASSERT_TRUE(save_annotations_action(s, w, false));
  EXPECT_TRUE(fs::exists(t / "Song.zorv"));
  s.current_pdf_path.reset();
  EXPECT_FALSE(save_annotations_action(s, w, false)) << "a document without a path would ask where";
  EXPECT_FALSE(fs::exists(queued));
}

// Without an address of its own the mint worker takes the account service's, as the service is
// set up when the worker runs.
TEST(DocumentExport, TheMintWorkerTakesTheAccountServicesAddress) {
  Scratch t;
  tests::support::FakeAccountService service;
  service.answer_json("POST", "/api/export/qr-tokens", 200,
                      R"({"tokens":[{"audio_id":"a1","url":"https://l.example/one"}]})");
  client::auth::testing::ScopedEnv env{{"AUTH_SERVER_URL", service.base_url()}};
  DocumentSession s;
  DocumentWorld w;
  QueueDialogs dialogs;
  open_song(t, s, w, dialogs, {"qr.pdf"});
  AudioQrExportJob job;
  MintAccess access;
  access.token = "tok";
  access.transport = client::api::curl_transport();
  auto seconds = [](std::span<const std::uint8_t>) -> std::optional<float> { return 2.0f; };
  ASSERT_EQ(export_pdf_with_audio_qr_action(s, w, ExportState{}, job, access, seconds), QrExportStart::Started);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!poll_audio_qr_export(job, s, w) && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  ASSERT_TRUE(s.toast);
  EXPECT_EQ(s.toast->text, "Exported with 1 audio QR code.");
  EXPECT_EQ(service.requests_to("POST", "/api/export/qr-tokens").size(), 1u);
  EXPECT_TRUE(fs::exists(t / "qr.pdf"));
}

TEST(DocumentExport, SignedOutStillExportsAndSaysWhy) {
  Scratch t;
  DocumentSession s;
  DocumentWorld w;
  QueueDialogs dialogs;
  open_song(t, s, w, dialogs, {"qr.pdf", "fail.pdf"});
  AudioQrExportJob job;
  auto seconds = [](std::span<const std::uint8_t>) -> std::optional<float> { return 1.0f; };
  EXPECT_EQ(export_pdf_with_audio_qr_action(s, w, ExportState{}, job, MintAccess{}, seconds),
            QrExportStart::WrittenSignedOut);
  EXPECT_EQ(s.toast->text, "Exported without audio QR codes: you are signed out");
  EXPECT_TRUE(fs::exists(t / "qr.pdf"));

  // A file that cannot be written has no toast: the crash report and the error output say why.
  s.toast.reset();
  w.write = [](const fs::path&, std::span<const std::uint8_t>) -> base::Result<void> { return base::err("Disk full"); };
  std::vector<std::string> crashes, err;
  w.crash_report = [&](const std::string& c) { crashes.push_back(c); };
  w.err_line = [&](const std::string& l) { err.push_back(l); };
  EXPECT_EQ(export_pdf_with_audio_qr_action(s, w, ExportState{}, job, MintAccess{}, seconds),
            QrExportStart::WrittenSignedOut);
  EXPECT_FALSE(s.toast.has_value()) << s.toast->text;
  EXPECT_EQ(crashes, std::vector<std::string>{"Export PDF Error: Disk full"});
  EXPECT_EQ(err, std::vector<std::string>{"Failed to export PDF: Disk full"});
  EXPECT_FALSE(fs::exists(t / "fail.pdf"));
}

TEST(DocumentExport, OnePinIsSingular) {
  Scratch t;
  write_bytes(t / "Song.pdf", etude());
  DocumentSession s;
  DocumentWorld w;
  LibraryRuntime runtime;  // its queued paths stand in for the dialogs
  w.library = &runtime;
  open_marked(s, w, t / "Song.pdf");
  PendingAudioQrExport p;
  p.target = t / "one.pdf";
  p.pdf = etude();
  *p.annotations = export_annotations(s, false);
  p.clips = client::audio_qr::clips_from_sidecar(*p.annotations, [](auto) { return std::optional<float>(1.0f); });
  ASSERT_TRUE(
      write_audio_qr_export(s, w, p, std::map<std::string, std::string>{{"a2", "https://t.app/x"}}));
  EXPECT_EQ(s.toast->text, "Exported with 1 audio QR code.");
  ASSERT_TRUE(write_audio_qr_export(s, w, p, std::map<std::string, std::string>{}));
  EXPECT_EQ(s.toast->text, "Exported with 0 audio QR codes.");
}

}  // namespace

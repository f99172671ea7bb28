#include <gtest/gtest.h>
#include <thread>

#include "client/src/document_actions/open.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/tests/document_actions_support.hpp"
#include "platform/src/crdt/undo.hpp"
#include "tests/support/run_tool.hpp"

namespace {

using namespace client::document_actions;
using namespace document_actions_test;

client::sidecar::SidecarState with_stroke(std::string id) {
  client::sidecar::SidecarState s;
  client::model::StrokeData stroke;
  stroke.id = id;
  stroke.author = "Ana";
  stroke.points = {{0.1f, 0.2f}, {0.3f, 0.4f}};
  s.strokes.emplace(id, stroke);
  return s;
}

void write_sidecar(const fs::path& p, const client::sidecar::SidecarState& s) {
  write_bytes(p, client::sidecar::encode_sidecar(s));
}

TEST(DocumentOpenKinds, ExtensionTable) {
  struct Case {
    const char* name;
    FileKind kind;
  } cases[] = {
      {"a.ZORV", FileKind::Sidecar}, {"a.Zorv", FileKind::Sidecar}, {"a.zorv", FileKind::Sidecar},
      {"a.TIFF", FileKind::Picture}, {"a.png", FileKind::Picture},  {"a.JPEG", FileKind::Picture},
      {"a.tif", FileKind::Pdf},      {"a.pdf", FileKind::Pdf},      {"a", FileKind::Pdf},
      {"a.txt", FileKind::Pdf},      {"a.b.webp", FileKind::Picture},
  };
  for (const auto& c : cases) EXPECT_EQ(file_kind(c.name), c.kind) << c.name;
}

TEST(DocumentOpenSearch, FindsThePdfInOrder) {
  Scratch t;
  DocumentSession s;
  DocumentWorld w;
  s.sandboxed = true;
  const Bytes pdf = etude();

  // Embedded, even with nothing on disk.
  auto embedded = with_stroke("a");
  embedded.embedded_pdf = pdf;
  write_sidecar(t / "emb.zorv", embedded);
  auto f = find_pdf_for_sidecar(s, w, t / "emb.zorv");
  EXPECT_EQ(f.how, "embedded");
  EXPECT_EQ(f.pdf_path, t / "emb.pdf");
  ASSERT_TRUE(f.bytes);
  EXPECT_EQ(*f.bytes, pdf);

  // Linked elsewhere, then the link's file moved into the sidecar's folder.
  fs::create_directories(t / "elsewhere");
  fs::create_directories(t / "linkdir");
  write_bytes(t / "elsewhere" / "Concerto.pdf", pdf);
  auto linked = with_stroke("b");
  linked.pdf_path = (t / "elsewhere" / "Concerto.pdf").string();
  write_sidecar(t / "linkdir" / "zzz.zorv", linked);
  EXPECT_EQ(find_pdf_for_sidecar(s, w, t / "linkdir" / "zzz.zorv").how, "linked");
  fs::rename(t / "elsewhere" / "Concerto.pdf", t / "linkdir" / "Concerto.pdf");
  f = find_pdf_for_sidecar(s, w, t / "linkdir" / "zzz.zorv");
  EXPECT_EQ(f.how, "linked-beside");
  EXPECT_EQ(f.pdf_path, t / "linkdir" / "Concerto.pdf");
}

TEST(DocumentOpenSearch, ALinkToAFileThatIsNoPdfIsNotFollowed) {
  Scratch t;
  DocumentSession s;
  s.sandboxed = true;
  DocumentWorld w;
  fs::create_directories(t / "secret");
  write_bytes(t / "secret" / "passwords.txt", Bytes{'h', 'u', 'n', 't', 'e', 'r', '2'});
  auto linked = with_stroke("c");
  linked.pdf_path = (t / "secret" / "passwords.txt").string();
  fs::create_directories(t / "in");
  write_sidecar(t / "in" / "piece.zorv", linked);
  auto f = find_pdf_for_sidecar(s, w, t / "in" / "piece.zorv");
  EXPECT_EQ(f.how, "missing");
  EXPECT_EQ(f.pdf_path, t / "in" / "piece.pdf");
  EXPECT_EQ(open_file_path(s, w, t / "in" / "piece.zorv"), OpenOutcome::NotFound);
  ASSERT_TRUE(s.toast);
  EXPECT_EQ(s.toast->text, "Could not open piece.zorv: PDF sheet music not found. Please locate the PDF file.");
  EXPECT_EQ(s.mode, Mode::Dashboard);
}

TEST(DocumentOpenSearch, FolderStemsThenTheOnlyPdf) {
  Scratch t;
  DocumentSession s;
  s.sandboxed = true;
  DocumentWorld w;
  fs::create_directories(t / "a");
  write_bytes(t / "a" / "Etude Op10.pdf", etude());
  write_bytes(t / "a" / "Other.pdf", etude());
  write_sidecar(t / "a" / "etude op10 (marked).zorv", with_stroke("d"));
  auto f = find_pdf_for_sidecar(s, w, t / "a" / "etude op10 (marked).zorv");
  EXPECT_EQ(f.how, "folder");
  EXPECT_EQ(f.pdf_path, t / "a" / "Etude Op10.pdf");

  fs::create_directories(t / "b");
  write_bytes(t / "b" / "Sonata.pdf", etude());
  write_sidecar(t / "b" / "lesson.zorv", with_stroke("e"));
  f = find_pdf_for_sidecar(s, w, t / "b" / "lesson.zorv");
  EXPECT_EQ(f.how, "folder");
  EXPECT_EQ(f.pdf_path, t / "b" / "Sonata.pdf");
}

TEST(DocumentOpenSearch, OpenDocumentThenHistoryThenTheDialog) {
  Scratch t;
  DocumentWorld w;
  QueueDialogs dialogs;
  w.dialogs = &dialogs;
  fs::create_directories(t / "lone");
  write_sidecar(t / "lone" / "Minuet.zorv", with_stroke("f"));
  fs::create_directories(t / "kept");
  write_bytes(t / "kept" / "Minuet in G.pdf", etude());

  DocumentSession open;
  open.current_pdf_path = t / "kept" / "Open.pdf";
  open.pdf_bytes = Bytes{'%', 'P', 'D', 'F', '-'};
  EXPECT_EQ(find_pdf_for_sidecar(open, w, t / "lone" / "Minuet.zorv").how, "open");

  DocumentSession fresh;
  w.history = {RememberedFile{"room-code", true, {}, {}}, RememberedFile{(t / "kept" / "Minuet in G.pdf").string()}};
  auto f = find_pdf_for_sidecar(fresh, w, t / "lone" / "Minuet.zorv");
  EXPECT_EQ(f.how, "history");
  EXPECT_EQ(f.pdf_path, t / "kept" / "Minuet in G.pdf");

  w.history.clear();
  dialogs.answers = {t / "kept" / "Minuet in G.pdf"};
  f = find_pdf_for_sidecar(fresh, w, t / "lone" / "Minuet.zorv");
  EXPECT_EQ(f.how, "asked");
  ASSERT_EQ(dialogs.titles.size(), 1u);
  EXPECT_EQ(dialogs.titles[0], "Select PDF sheet music for Minuet.zorv");

  fresh.sandboxed = true;
  EXPECT_EQ(find_pdf_for_sidecar(fresh, w, t / "lone" / "Minuet.zorv").how, "missing");
  EXPECT_EQ(dialogs.titles.size(), 1u);
}

TEST(DocumentOpen, ASidecarWithoutItsPdfIsRewrittenWithIt) {
  ASSERT_TRUE(test_support::require_tool("qpdf"));
  Scratch t;
  const Bytes pdf = etude();
  write_bytes(t / "Etude.pdf", pdf);
  auto old = with_stroke("g");
  write_sidecar(t / "Etude.zorv", old);
  DocumentSession s;
  DocumentWorld w;
  std::vector<fs::path> noted;
  w.library_note_opened = [&](const fs::path& p) {
    noted.push_back(p);
    return true;
  };
  ASSERT_EQ(open_file_path(s, w, t / "Etude.pdf"), OpenOutcome::Opened);
  EXPECT_EQ(s.mode, Mode::LocalDocument);
  EXPECT_EQ(noted, std::vector<fs::path>{t / "Etude.pdf"});
  auto again = client::sidecar::decode_sidecar(read_bytes(t / "Etude.zorv"));
  ASSERT_TRUE(again) << again.error();
  ASSERT_TRUE(again->embedded_pdf);
  EXPECT_EQ(*again->embedded_pdf, pdf);
  EXPECT_EQ(again->strokes, old.strokes);
  write_bytes(t / "extracted.pdf", *again->embedded_pdf);
  auto check = test_support::run_tool({"qpdf", "--check", (t / "extracted.pdf").string()});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  // The marks are in the document, and nothing is owed to the autosave.
  auto in_doc = client::sidecar::from_doc(*s.doc);
  EXPECT_EQ(in_doc.strokes.size(), 1u);
  EXPECT_TRUE(s.saved_digest);
}

TEST(DocumentOpen, AFailedRewriteLeavesTheOldSidecarWholeAndSaysSo) {
  Scratch t;
  write_bytes(t / "Etude.pdf", etude());
  write_sidecar(t / "Etude.zorv", with_stroke("h"));
  const Bytes before = read_bytes(t / "Etude.zorv");
  DocumentSession s;
  DocumentWorld w;
  w.write = [](const fs::path&, std::span<const std::uint8_t>) -> base::Result<void> {
    return base::err("No space left on device");
  };
  ASSERT_EQ(open_file_path(s, w, t / "Etude.pdf"), OpenOutcome::Opened);
  EXPECT_EQ(read_bytes(t / "Etude.zorv"), before);
  ASSERT_TRUE(s.toast);
  EXPECT_EQ(s.toast->text, "Could not update Etude.zorv: No space left on device");
  EXPECT_EQ(client::sidecar::from_doc(*s.doc).strokes.size(), 1u);
}

TEST(DocumentOpen, SamePdfKeepsTheUndoHistoryAnotherResetsIt) {
  Scratch t;
  write_bytes(t / "One.pdf", etude());
  write_bytes(t / "Two.pdf", etude());
  DocumentSession s;
  DocumentWorld w;
  ASSERT_EQ(open_file_path(s, w, t / "One.pdf"), OpenOutcome::Opened);
  client::sidecar::SidecarState marks = with_stroke("i");
  client::sidecar::sync_to_doc(marks, *s.doc);
  ASSERT_TRUE(s.undo->can_undo());
  auto* doc_before = s.doc.get();
  ASSERT_EQ(open_file_path(s, w, t / "One.pdf"), OpenOutcome::Opened);
  EXPECT_EQ(s.doc.get(), doc_before);
  EXPECT_TRUE(s.undo->can_undo());
  ASSERT_EQ(open_file_path(s, w, t / "Two.pdf"), OpenOutcome::Opened);
  EXPECT_FALSE(s.undo->can_undo());
  EXPECT_TRUE(client::sidecar::from_doc(*s.doc).strokes.empty());
}

TEST(DocumentOpen, LeavesTheRoomAndNamesTheSidecarWhenThePdfIsMissing) {
  Scratch t;
  write_bytes(t / "Piece.pdf", etude());
  DocumentSession s;
  s.mode = Mode::Room;
  s.room_code = "ABCD";
  s.read_only = true;
  int left = 0;
  DocumentWorld w;
  w.leave_room = [&] { ++left; };
  EXPECT_EQ(open_file_path(s, w, t / "score.pdf"), OpenOutcome::NotFound);
  EXPECT_EQ(s.toast->text, "Could not open score.zorv: PDF sheet music not found. Please locate the PDF file.");
  EXPECT_EQ(s.mode, Mode::Room);
  EXPECT_EQ(open_file_path(s, w, t / "Piece.pdf"), OpenOutcome::Opened);
  EXPECT_EQ(left, 1);
  EXPECT_EQ(s.mode, Mode::LocalDocument);
  EXPECT_FALSE(s.read_only);
  EXPECT_TRUE(s.room_code.empty());
}

TEST(DocumentOpen, ZoomFromTheScreenOrTheHistory) {
  DocumentWorld w;
  w.screen_width = 1224;
  EXPECT_FLOAT_EQ(open_zoom(w, "/a.pdf"), 2.0f);
  w.screen_width = 100;
  EXPECT_FLOAT_EQ(open_zoom(w, "/a.pdf"), 0.25f);
  w.screen_width = 10000;
  EXPECT_FLOAT_EQ(open_zoom(w, "/a.pdf"), 5.0f);
  w.history = {RememberedFile{"/a.pdf", true, 3.0f, {}}, RememberedFile{"/a.pdf", false, 1.5f, {}}};
  EXPECT_FLOAT_EQ(open_zoom(w, "/a.pdf"), 1.5f);
}

TEST(DocumentOpenPicture, ConvertsToOnePagePdfUnderAFreeName) {
  ASSERT_TRUE(test_support::require_tool("convert"));
  ASSERT_TRUE(test_support::require_tool("pdfinfo"));
  Scratch t;
  auto made = test_support::run_tool({"convert", "-size", "40x30", "xc:white", "-fill", "black", "-draw",
                                      "rectangle 5,5 20,20", (t / "x.png").string()});
  ASSERT_EQ(made.status, 0) << made.err;
  const Bytes someone_elses = {'%', 'P', 'D', 'F', '-', '1', '.', '4'};
  write_bytes(t / "x.pdf", someone_elses);

  DocumentSession s;
  DocumentWorld w;
  EXPECT_EQ(open_file_path(s, w, t / "x.png"), OpenOutcome::Converting);
  EXPECT_EQ(s.mode, Mode::Dashboard);
  PictureOpen job;
  start_picture_open(job, t / "x.png");
  EXPECT_TRUE(job.converting);
  while (!poll_picture_open(job, s, w)) std::this_thread::yield();
  EXPECT_FALSE(job.converting);
  ASSERT_TRUE(s.toast);
  EXPECT_EQ(s.toast->text, "Converted image to PDF successfully!");
  EXPECT_EQ(read_bytes(t / "x.pdf"), someone_elses);
  ASSERT_TRUE(s.current_pdf_path);
  EXPECT_EQ(*s.current_pdf_path, t / "x (2).pdf");
  EXPECT_EQ(s.mode, Mode::LocalDocument);
  auto info = test_support::run_tool({"pdfinfo", (t / "x (2).pdf").string()});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
}

TEST(DocumentOpenPicture, AnUnreadablePictureIsReportedAndOpensNothing) {
  Scratch t;
  write_bytes(t / "broken.png", Bytes{'n', 'o', 't'});
  DocumentSession s;
  DocumentWorld w;
  std::vector<std::string> crashes;
  w.crash_report = [&](const std::string& c) { crashes.push_back(c); };
  finish_picture_open(s, w, convert_picture(t / "broken.png"));
  ASSERT_TRUE(s.toast);
  EXPECT_EQ(s.toast->text.rfind("That image could not be read (", 0), 0u) << s.toast->text;
  ASSERT_EQ(crashes.size(), 1u);
  EXPECT_EQ(crashes[0], "Image Conversion Error: " + s.toast->text);
  EXPECT_EQ(s.mode, Mode::Dashboard);
  EXPECT_FALSE(fs::exists(t / "broken.pdf"));
}

}  // namespace

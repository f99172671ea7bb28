// The kinds of file opened, and the search for a sidecar's PDF.
#include <gtest/gtest.h>
#include <thread>

#include "client/src/document_actions/open.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/tests/document_actions_marks_support.hpp"
#include "client/tests/document_actions_support.hpp"
#include "platform/src/crdt/undo.hpp"
#include "tests/support/run_tool.hpp"

namespace {

using namespace client::document_actions;
using namespace document_actions_test;
using namespace document_actions_marks;

// Case is ignored and the last extension decides, so "a.b.webp" is a picture. Names with an
// unknown extension or none are treated as PDFs, and so is ".tif", although ".tiff" is a picture.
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
  // A sandboxed session does not ask through the file dialog, so a search that finds nothing ends
  // as "missing".
  s.sandboxed = true;
  const Bytes pdf = etude();

  // Embedded, even with nothing on disk.
  auto embedded = with_stroke("a");
  embedded.embedded_pdf = pdf;
  write_sidecar(t / "emb.zorv", embedded);
  auto f = find_pdf_for_sidecar(s, w, t / "emb.zorv");
  EXPECT_EQ(f.how, "embedded");
  // The path is the sidecar's name with a PDF extension, although no such file was written; the
  // document itself travels in the bytes.
  EXPECT_EQ(f.pdf_path, t / "emb.pdf");
  ASSERT_TRUE(f.bytes);
  EXPECT_EQ(*f.bytes, pdf);

  // Linked elsewhere, then the link's file moved into the sidecar's folder.
  fs::create_directories(t / "elsewhere");
  fs::create_directories(t / "linkdir");
  write_bytes(t / "elsewhere" / "Concerto.pdf", pdf);
  auto linked = with_stroke("b");
  linked.pdf_path = (t / "elsewhere" / "Concerto.pdf").string();
  // The name "zzz" has nothing in common with "Concerto", so a match by file name cannot stand in
  // for the link.
  write_sidecar(t / "linkdir" / "zzz.zorv", linked);
  EXPECT_EQ(find_pdf_for_sidecar(s, w, t / "linkdir" / "zzz.zorv").how, "linked");
  // The stored link now points at nothing, and the search falls back to the link's file name
  // inside the sidecar's own folder.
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
  // The link's target exists and can be read, so it is the content that rules it out, not a
  // missing file.
  write_bytes(t / "secret" / "passwords.txt", Bytes{'h', 'u', 'n', 't', 'e', 'r', '2'});
  auto linked = with_stroke("c");
  linked.pdf_path = (t / "secret" / "passwords.txt").string();
  fs::create_directories(t / "in");
  write_sidecar(t / "in" / "piece.zorv", linked);
  auto f = find_pdf_for_sidecar(s, w, t / "in" / "piece.zorv");
  EXPECT_EQ(f.how, "missing");
  // Even when nothing is found the result carries the path where the PDF would be expected, beside
  // the sidecar.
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
  // A second PDF keeps the only-PDF rule from answering here. The match has to come from the stem,
  // ignoring case and the " (marked)" ending.
  write_bytes(t / "a" / "Other.pdf", etude());
  write_sidecar(t / "a" / "etude op10 (marked).zorv", with_stroke("d"));
  auto f = find_pdf_for_sidecar(s, w, t / "a" / "etude op10 (marked).zorv");
  EXPECT_EQ(f.how, "folder");
  EXPECT_EQ(f.pdf_path, t / "a" / "Etude Op10.pdf");

  fs::create_directories(t / "b");
  write_bytes(t / "b" / "Sonata.pdf", etude());
  // "lesson" does not resemble "Sonata", so the PDF is taken because it is alone in its folder.
  // Both rules report "folder".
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
  // The sidecar lies in a folder without a PDF and has neither a link nor an embedded copy, so the
  // earlier steps of the search find nothing.
  write_sidecar(t / "lone" / "Minuet.zorv", with_stroke("f"));
  fs::create_directories(t / "kept");
  write_bytes(t / "kept" / "Minuet in G.pdf", etude());

  DocumentSession open;
  // This file is not on disk: the session's path and bytes are enough for the open document to be
  // chosen.
  open.current_pdf_path = t / "kept" / "Open.pdf";
  open.pdf_bytes = Bytes{'%', 'P', 'D', 'F', '-'};
  EXPECT_EQ(find_pdf_for_sidecar(open, w, t / "lone" / "Minuet.zorv").how, "open");

  DocumentSession fresh;
  // The first entry is a room code rather than a path and must be passed over. The second matches
  // because its stem begins with the sidecar's, "Minuet" in "Minuet in G".
  w.history = {RememberedFile{"room-code", true, {}, {}}, RememberedFile{(t / "kept" / "Minuet in G.pdf").string()}};
  auto f = find_pdf_for_sidecar(fresh, w, t / "lone" / "Minuet.zorv");
  EXPECT_EQ(f.how, "history");
  EXPECT_EQ(f.pdf_path, t / "kept" / "Minuet in G.pdf");

  w.history.clear();
  dialogs.answers = {t / "kept" / "Minuet in G.pdf"};
  f = find_pdf_for_sidecar(fresh, w, t / "lone" / "Minuet.zorv");
  EXPECT_EQ(f.how, "asked");
  // A single title shows that the dialog came up for this search alone and not for the history
  // search before it.
  ASSERT_EQ(dialogs.titles.size(), 1u);
  EXPECT_EQ(dialogs.titles[0], "Select PDF sheet music for Minuet.zorv");

  fresh.sandboxed = true;
  EXPECT_EQ(find_pdf_for_sidecar(fresh, w, t / "lone" / "Minuet.zorv").how, "missing");
  // The count is still 1, so the sandboxed search ended without asking.
  EXPECT_EQ(dialogs.titles.size(), 1u);
}

}  // namespace

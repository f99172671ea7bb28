// Saving the annotations and closing the document; exporting the annotated PDF is tested in
// document_actions_export_test.cpp.
#include <gtest/gtest.h>

#include "client/src/app/autosave.hpp"
#include "client/src/document_actions/open.hpp"
#include "client/src/document_actions/save.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/tests/document_actions_marks_support.hpp"
#include "client/tests/document_actions_support.hpp"

namespace {

using namespace client::document_actions;
using namespace document_actions_test;
using namespace document_actions_marks;

TEST(DocumentSave, SaveWritesTheSidecarThatDecodesEqual) {
  Scratch t;
  write_bytes(t / "Song.pdf", etude());
  DocumentSession s;
  DocumentWorld w;
  std::vector<std::string> out;
  std::vector<fs::path> saved;
  w.out_line = [&](const std::string& l) { out.push_back(l); };
  w.library_annotations_saved = [&](const fs::path& p) { saved.push_back(p); };
  open_marked(s, w, t / "Song.pdf");
  ASSERT_TRUE(save_annotations_action(s, w, false));
  EXPECT_EQ(s.toast->text, "Saved annotations (.zorv)");
  auto back = client::sidecar::decode_sidecar(read_bytes(t / "Song.zorv"));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, *s.sidecar);
  ASSERT_TRUE(back->embedded_pdf);
  EXPECT_EQ(*back->embedded_pdf, etude());
  EXPECT_EQ(back->pdf_path, (t / "Song.pdf").string());
  EXPECT_EQ(saved, std::vector<fs::path>{t / "Song.zorv"});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], "Successfully saved annotations to: \"" + (t / "Song.zorv").string() + "\"");
}

// The marks as records are written into the document before the file is written from them: a
// mark the records hold and the document lacks reaches both, and a mark both hold is one record.
TEST(DocumentSave, TheRecordsGoIntoTheDocumentAndEachMarkIntoTheFileOnce) {
  Scratch t;
  write_bytes(t / "Song.pdf", etude());
  DocumentSession s;
  DocumentWorld w;
  open_marked(s, w, t / "Song.pdf");
  const auto stroke = with_stroke("only-in-the-records").strokes.at("only-in-the-records");
  s.sidecar->strokes.emplace(stroke.id, stroke);
  ASSERT_TRUE(client::sidecar::from_doc(*s.doc).strokes.empty());
  ASSERT_TRUE(save_annotations_action(s, w, false));
  auto back = client::sidecar::decode_sidecar(read_bytes(t / "Song.zorv"));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->strokes.size(), 1u);
  EXPECT_TRUE(back->strokes.contains("only-in-the-records"));
  EXPECT_EQ(back->audios.size(), 3u);
  EXPECT_EQ(back->masks.size(), 1u);
  // The document now holds what the file holds, apart from the PDF and its path.
  auto held = client::sidecar::from_doc(*s.doc);
  held.pdf_path = back->pdf_path;
  held.embedded_pdf = back->embedded_pdf;
  EXPECT_EQ(held, *back);
}

// The success line quotes the target with its quotes and backslashes escaped, so that a name
// holding them still reads back as one path.
TEST(DocumentSave, TheSavedLineQuotesThePathEscaped) {
  const struct {
    const char* stem;
    const char* shown;
  } cases[] = {
      {"Song", "Song"},
      {"The \"Blue\" Etude", "The \\\"Blue\\\" Etude"},
      {"back\\slash", "back\\\\slash"},
      {"tab\there", "tab\\there"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stem);
    Scratch t;
    const fs::path pdf = t / (std::string(c.stem) + ".pdf");
    write_bytes(pdf, etude());
    DocumentSession s;
    DocumentWorld w;
    std::vector<std::string> out;
    w.out_line = [&](const std::string& l) { out.push_back(l); };
    open_marked(s, w, pdf);
    out.clear();
    ASSERT_TRUE(save_annotations_action(s, w, false));
    ASSERT_TRUE(fs::exists(t / (std::string(c.stem) + ".zorv")));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], "Successfully saved annotations to: \"" + t.dir.string() + "/" + c.shown + ".zorv\"");
  }
}

TEST(DocumentSave, AFailedSaveIsALineOnTheErrorOutputAndTheOldFileStays) {
  Scratch t;
  write_bytes(t / "Song.pdf", etude());
  write_sidecar(t / "Song.zorv", with_stroke("kept"));
  const Bytes before = read_bytes(t / "Song.zorv");
  DocumentSession s;
  DocumentWorld w;
  w.write = [](const fs::path&, std::span<const std::uint8_t>) -> base::Result<void> {
    return base::err("Permission denied");
  };
  std::vector<std::string> err;
  w.err_line = [&](const std::string& l) { err.push_back(l); };
  open_marked(s, w, t / "Song.pdf");
  s.toast.reset();
  EXPECT_FALSE(save_annotations_action(s, w, false));
  EXPECT_FALSE(s.toast.has_value()) << s.toast->text;
  EXPECT_EQ(err.back(), "Failed to save .zorv file: Permission denied");
  EXPECT_EQ(read_bytes(t / "Song.zorv"), before);
}

TEST(DocumentSave, SaveAsProposesTheStemAndMovesTheDocumentsName) {
  Scratch t;
  DocumentSession s;
  DocumentWorld w;
  QueueDialogs dialogs;
  w.dialogs = &dialogs;
  dialogs.answers = {std::nullopt};
  EXPECT_FALSE(save_annotations_action(s, w, true));
  EXPECT_EQ(dialogs.proposed, std::vector<std::string>{"document.zorv"});

  write_bytes(t / "Song.pdf", etude());
  open_marked(s, w, t / "Song.pdf");
  dialogs.answers = {t / "Copy.zorv"};
  ASSERT_TRUE(save_annotations_action(s, w, true));
  EXPECT_EQ(dialogs.proposed.back(), "Song.zorv");
  EXPECT_EQ(*s.current_pdf_path, t / "Copy.pdf");
  EXPECT_TRUE(fs::exists(t / "Copy.zorv"));
}

// (The application saves the document and closes the room's connection around this: see
// app_documents_test.)
TEST(DocumentClose, EmptiesTheDocumentAndForgetsTheRoom) {
  Scratch t;
  write_bytes(t / "Song.pdf", etude());
  DocumentSession s;
  DocumentWorld w;
  w.marks = client::app::autosave::marks_tests();
  open_marked(s, w, t / "Song.pdf");
  ASSERT_TRUE(s.saved_digest);
  s.mode = Mode::Room;
  s.room_code = "ABCD";
  s.is_host = true;
  s.read_only = true;
  // The pages go after the PDF's bytes and before the document is replaced.
  const platform::crdt::Doc* marked = s.doc.get();
  int dropped = 0;
  w.drop_pages = [&] {
    ++dropped;
    EXPECT_EQ(s.mode, Mode::Dashboard);
    EXPECT_FALSE(s.pdf_bytes);
    EXPECT_EQ(s.doc.get(), marked);
    EXPECT_FALSE(client::sidecar::from_doc(*s.doc).audios.empty()) << "the document is still the closed one";
  };
  close_to_dashboard(s, w);
  EXPECT_EQ(dropped, 1);
  EXPECT_TRUE(s.room_code.empty());
  EXPECT_FALSE(s.is_host);
  EXPECT_FALSE(s.read_only);
  EXPECT_EQ(s.mode, Mode::Dashboard);
  EXPECT_FALSE(s.pdf_bytes);
  EXPECT_FALSE(s.saved_digest);
  EXPECT_EQ(*s.current_pdf_path, t / "Song.pdf");
  EXPECT_TRUE(client::sidecar::from_doc(*s.doc).audios.empty());
}

}  // namespace

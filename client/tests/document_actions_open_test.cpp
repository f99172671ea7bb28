// Opening a document: a sidecar rewritten with its PDF, the undo history, the room left, the zoom,
// and pictures; the search for a sidecar's PDF is tested in document_actions_open_search_test.cpp.
#include <gtest/gtest.h>
#include <thread>

#include <fmt/format.h>

#include "base/src/utf8.hpp"
#include "client/src/app/autosave.hpp"
#include "client/src/document_actions/open.hpp"
#include "client/src/document_actions/save.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/tests/document_actions_marks_support.hpp"
#include "client/tests/document_actions_support.hpp"
#include "platform/src/crdt/undo.hpp"
#include "tests/support/run_tool.hpp"

namespace {

using namespace client::document_actions;
using namespace document_actions_test;
using namespace document_actions_marks;

TEST(DocumentOpen, ASidecarWithoutItsPdfIsRewrittenWithIt) {
  // The embedded copy is checked with qpdf further down, so the test stops early when the tool is
  // not there.
  ASSERT_TRUE(test_support::require_tool("qpdf"));
  Scratch t;
  const Bytes pdf = etude();
  write_bytes(t / "Etude.pdf", pdf);
  auto old = with_stroke("g");
  write_sidecar(t / "Etude.zorv", old);
  DocumentSession s;
  DocumentWorld w;
  w.marks = client::app::autosave::marks_tests();
  ASSERT_EQ(open_file_path(s, w, t / "Etude.pdf"), OpenOutcome::Opened);
  EXPECT_EQ(s.mode, Mode::LocalDocument);
  // The file is decoded afresh from disk, so these checks cover what was written and not what the
  // session holds in memory.
  auto again = client::sidecar::decode_sidecar(read_bytes(t / "Etude.zorv"));
  ASSERT_TRUE(again) << again.error();
  ASSERT_TRUE(again->embedded_pdf);
  EXPECT_EQ(*again->embedded_pdf, pdf);
  EXPECT_EQ(again->strokes, old.strokes);
  // qpdf works on files, so the embedded bytes are written out first. Its exit status is 0 when
  // the check finds neither errors nor warnings.
  write_bytes(t / "extracted.pdf", *again->embedded_pdf);
  auto check = test_support::run_tool({"qpdf", "--check", (t / "extracted.pdf").string()});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  // The marks are in the document, and nothing is owed to the autosave.
  auto in_doc = client::sidecar::from_doc(*s.doc);
  EXPECT_EQ(in_doc.strokes.size(), 1u);
  EXPECT_TRUE(s.saved_digest);
}

// The rewrite that embeds the PDF is the open's own upkeep: when it fails the old sidecar stays
// whole and the score opens with its marks, without a word.
TEST(DocumentOpen, AFailedRewriteLeavesTheOldSidecarWholeAndOpensQuietly) {
  Scratch t;
  write_bytes(t / "Etude.pdf", etude());
  write_sidecar(t / "Etude.zorv", with_stroke("h"));
  const Bytes before = read_bytes(t / "Etude.zorv");
  DocumentSession s;
  DocumentWorld w;
  // Replacing the write function makes the rewrite fail without having to fill a disk. The open
  // must still succeed, because the marks were already read from the old sidecar.
  w.write = [](const fs::path&, std::span<const std::uint8_t>) -> base::Result<void> {
    return base::err("No space left on device");
  };
  ASSERT_EQ(open_file_path(s, w, t / "Etude.pdf"), OpenOutcome::Opened);
  EXPECT_EQ(read_bytes(t / "Etude.zorv"), before);
  EXPECT_FALSE(s.toast);
  EXPECT_EQ(client::sidecar::from_doc(*s.doc).strokes.size(), 1u);
}

TEST(DocumentOpen, SamePdfKeepsTheUndoHistoryAnotherResetsIt) {
  Scratch t;
  write_bytes(t / "One.pdf", etude());
  // Both files are written from the same source, so the reset further down follows from the path
  // and not from different contents.
  write_bytes(t / "Two.pdf", etude());
  DocumentSession s;
  DocumentWorld w;
  ASSERT_EQ(open_file_path(s, w, t / "One.pdf"), OpenOutcome::Opened);
  client::sidecar::SidecarState marks = with_stroke("i");
  // Syncing a stroke into the live document gives the undo history a step to keep or to lose.
  client::sidecar::sync_to_doc(marks, *s.doc);
  ASSERT_TRUE(s.undo->can_undo());
  // The raw pointer is kept for an identity check: opening the same path again must leave the very
  // same document object in place, since the undo history belongs to it.
  auto* doc_before = s.doc.get();
  ASSERT_EQ(open_file_path(s, w, t / "One.pdf"), OpenOutcome::Opened);
  EXPECT_EQ(s.doc.get(), doc_before);
  EXPECT_TRUE(s.undo->can_undo());
  ASSERT_EQ(open_file_path(s, w, t / "Two.pdf"), OpenOutcome::Opened);
  EXPECT_FALSE(s.undo->can_undo());
  // The stroke was synced into the document of the first PDF and must not follow the user into the
  // second one.
  EXPECT_TRUE(client::sidecar::from_doc(*s.doc).strokes.empty());
}

TEST(DocumentOpen, LeavesTheRoomAndNamesTheSidecarWhenThePdfIsMissing) {
  Scratch t;
  write_bytes(t / "Piece.pdf", etude());
  DocumentSession s;
  s.mode = Mode::Room;
  s.room_code = "ABCD";
  s.read_only = true;
  DocumentWorld w;
  // The request names a PDF, yet the toast names the sidecar with the same stem, "score.zorv".
  EXPECT_EQ(open_file_path(s, w, t / "score.pdf"), OpenOutcome::NotFound);
  EXPECT_EQ(s.toast->text, "Could not open score.zorv: PDF sheet music not found. Please locate the PDF file.");
  // A failed open must not cost the user the room: the mode changes once there is a document to
  // show.
  EXPECT_EQ(s.mode, Mode::Room);
  EXPECT_EQ(open_file_path(s, w, t / "Piece.pdf"), OpenOutcome::Opened);
  EXPECT_EQ(s.mode, Mode::LocalDocument);
  // The read-only flag and the room code belong to the room. Left set, they would make the local
  // document look like a shared one that cannot be edited.
  EXPECT_FALSE(s.read_only);
  EXPECT_TRUE(s.room_code.empty());
}

// The library hears of the PDF opened (for a sidecar, the PDF found for it) before the history
// records it; the start-up reopening tells the library nothing.
TEST(DocumentOpen, TheLibraryHearsOfThePdfBeforeTheHistoryRecordsIt) {
  Scratch t;
  const Bytes pdf = etude();
  write_bytes(t / "Piece.pdf", pdf);
  auto carried = with_stroke("e");
  // With the PDF embedded, the path reported is "carried.pdf" beside the sidecar, although just
  // the sidecar was written.
  carried.embedded_pdf = pdf;
  write_sidecar(t / "carried.zorv", carried);
  struct Case {
    fs::path opened;
    bool reopening;
    std::vector<std::string> heard;
  };
  const Case cases[] = {
      {t / "Piece.pdf", false, {"library " + (t / "Piece.pdf").string(), "history " + (t / "Piece.pdf").string()}},
      {t / "carried.zorv", false,
       {"library " + (t / "carried.pdf").string(), "history " + (t / "carried.pdf").string()}},
      {t / "Piece.pdf", true, {"history " + (t / "Piece.pdf").string()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opened.string() + (c.reopening ? " reopened" : ""));
    DocumentSession s;
    s.sandboxed = true;
    DocumentWorld w;
    w.reopening = c.reopening;
    // Both callbacks append to this one list, so the comparison checks their order as well as
    // their arguments. It is made anew for each case and must outlive the open, because the
    // callbacks capture it by reference.
    std::vector<std::string> heard;
    w.library_note_opened = [&](const fs::path& p) { heard.push_back("library " + p.string()); };
    w.history_track = [&](const std::string& id, float) { heard.push_back("history " + id); };
    ASSERT_EQ(open_file_path(s, w, c.opened), OpenOutcome::Opened);
    EXPECT_EQ(heard, c.heard);
  }
}

TEST(DocumentOpen, ZoomFromTheScreenOrTheHistory) {
  DocumentWorld w;
  // A width of 1224 gives 2.0, which is 612 to one unit of zoom. At that scale 100 would give
  // about 0.16 and is raised to 0.25, while 10000 would give about 16.3 and is cut to 5.0.
  w.screen_width = 1224;
  EXPECT_FLOAT_EQ(open_zoom(w, "/a.pdf"), 2.0f);
  w.screen_width = 100;
  EXPECT_FLOAT_EQ(open_zoom(w, "/a.pdf"), 0.25f);
  w.screen_width = 10000;
  EXPECT_FLOAT_EQ(open_zoom(w, "/a.pdf"), 5.0f);
  // A remembered zoom wins over the screen width, which would still give 5.0 here. The first entry
  // has the same name but is flagged as a room, so its 3.0 is passed over and the file's 1.5 is
  // used.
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
  // These few bytes stand for a score that already owns the name "x.pdf"; the conversion has to
  // leave them as they are.
  const Bytes someone_elses = {'%', 'P', 'D', 'F', '-', '1', '.', '4'};
  write_bytes(t / "x.pdf", someone_elses);

  DocumentSession s;
  DocumentWorld w;
  // Opening a picture takes several steps. This call merely answers that a conversion is needed
  // and leaves the dashboard up; the caller then starts the job and passes its result to
  // finish_picture_open.
  EXPECT_EQ(open_file_path(s, w, t / "x.png"), OpenOutcome::Converting);
  EXPECT_EQ(s.mode, Mode::Dashboard);
  PictureOpen job;
  start_picture_open(job, t / "x.png");
  EXPECT_TRUE(job.converting);
  // Receiving waits for the worker, so the test needs no sleep or polling.
  auto converted = job.channel->recv();  // the worker's one result
  ASSERT_TRUE(converted);
  finish_picture_open(s, w, std::move(*converted));
  ASSERT_TRUE(s.toast);
  EXPECT_EQ(s.toast->text, "Converted image to PDF successfully!");
  EXPECT_EQ(read_bytes(t / "x.pdf"), someone_elses);
  ASSERT_TRUE(s.current_pdf_path);
  EXPECT_EQ(*s.current_pdf_path, t / "x (2).pdf");
  EXPECT_EQ(s.mode, Mode::LocalDocument);
  auto info = test_support::run_tool({"pdfinfo", (t / "x (2).pdf").string()});
  ASSERT_EQ(info.status, 0) << info.err;
  // The newline after the 1 matters: without it a count such as 10 would match too.
  EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
}

TEST(DocumentOpenPicture, AnUnreadablePictureIsReportedAndOpensNothing) {
  Scratch t;
  write_bytes(t / "broken.png", Bytes{'n', 'o', 't'});
  DocumentSession s;
  DocumentWorld w;
  std::vector<std::string> crashes;
  w.crash_report = [&](const std::string& c) { crashes.push_back(c); };
  // The conversion runs directly on this thread, so its error reaches the finishing step without a
  // worker or a channel.
  finish_picture_open(s, w, convert_picture(t / "broken.png"));
  ASSERT_TRUE(s.toast);
  EXPECT_EQ(s.toast->text.rfind("That image could not be read (", 0), 0u) << s.toast->text;
  ASSERT_EQ(crashes.size(), 1u);
  // The crash report repeats the toast's text behind a prefix, so the two can be matched with each
  // other.
  EXPECT_EQ(crashes[0], "Image Conversion Error: " + s.toast->text);
  EXPECT_EQ(s.mode, Mode::Dashboard);
  EXPECT_FALSE(fs::exists(t / "broken.pdf"));
}

TEST(DocumentOpenPicture, EachConversionTakesAFreeNameAndAnEmptyPictureWritesNothing) {
  ASSERT_TRUE(test_support::require_tool("convert"));
  Scratch t;
  auto made = test_support::run_tool({"convert", "-size", "10x10", "xc:gray", (t / "photo.png").string()});
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string keep = "%PDF-1.4 an existing score";
  write_bytes(t / "photo.pdf", Bytes(keep.begin(), keep.end()));
  // The two initialisers run one after the other, left to right. The first file is therefore on
  // disk when the second conversion looks for a name, which gives (2) and then (3).
  PictureResult first = convert_picture(t / "photo.png"), second = convert_picture(t / "photo.png");
  // Index 0 holds the path and bytes, index 1 the error text. The message after << is evaluated
  // when the assertion fails, so reading the string alternative does not throw on success.
  ASSERT_EQ(first.index(), 0u) << std::get<std::string>(first);
  ASSERT_EQ(second.index(), 0u) << std::get<std::string>(second);
  // These names refer into the variants above and copy nothing, so "first" and "second" have to
  // stay alive and unchanged while they are used.
  const auto& [first_path, first_bytes] = std::get<0>(first);
  const auto& [second_path, second_bytes] = std::get<0>(second);
  EXPECT_EQ(first_path.filename(), "photo (2).pdf");
  EXPECT_EQ(second_path.filename(), "photo (3).pdf");
  EXPECT_EQ(read_bytes(first_path), first_bytes);
  // Converting the same picture twice must give identical bytes, so nothing that varies between
  // runs, such as a creation time, may end up in the PDF.
  EXPECT_EQ(first_bytes, second_bytes);
  EXPECT_EQ(read_bytes(t / "photo.pdf"), Bytes(keep.begin(), keep.end()));
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(t.dir)) ++files;
  // The four files are the picture, the existing PDF and the two converted ones.
  EXPECT_EQ(files, 4u) << "no temporary file is left";

  write_bytes(t / "empty.png", {});
  const PictureResult empty = convert_picture(t / "empty.png");
  ASSERT_EQ(empty.index(), 1u);
  EXPECT_EQ(std::get<std::string>(empty), "That file is empty");
  // An empty picture has to be turned down before a file is created under the PDF's name.
  EXPECT_FALSE(fs::exists(t / "empty.pdf"));
}

TEST(DocumentOpen, ReceivedMarksForOneOfYourPdfsJoinItsOwnSidecar) {
  Scratch t;
  fs::create_directories(t / "scores");
  fs::create_directories(t / "inbox");
  const fs::path mine = t / "scores" / "Etude.pdf";
  write_bytes(mine, etude());
  // The two sidecars carry strokes under different ids, so a proper merge holds two strokes, and
  // losing either side shows up in the count.
  write_sidecar(t / "scores" / "Etude.zorv", with_stroke("mine"));
  // A classmate's marks for the same score, linking to where the PDF is on this machine.
  auto theirs = with_stroke("theirs");
  theirs.pdf_path = mine.string();
  write_sidecar(t / "inbox" / "Etude.zorv", theirs);
  // The received file is compared byte for byte after each pass: its marks are copied into the
  // document, and the file itself stays as it came.
  const Bytes received_before = read_bytes(t / "inbox" / "Etude.zorv");
  // The PDF open, or open and closed just before (its path stays the current one, its marks are
  // back in its file only), or another score open.
  enum class Before { Other, Open, Closed };
  // The session is new in each pass but the folder is shared, so later passes start from the
  // sidecar as the earlier ones left it.
  for (Before before : {Before::Other, Before::Open, Before::Closed}) {
    SCOPED_TRACE(before == Before::Open ? "the PDF is open" : before == Before::Closed ? "the PDF was closed"
                                                                                       : "another score is open");
    DocumentSession s;
    DocumentWorld w;
    w.marks = client::app::autosave::marks_tests();
    if (before != Before::Other) {
      ASSERT_EQ(open_file_path(s, w, mine), OpenOutcome::Opened);
    }
    if (before == Before::Closed) {
      close_to_dashboard(s, w);
      // A matching current path does not prove that the PDF's marks are in the document. After a
      // close they have to be read from the sidecar again, or "mine" would be missing from the
      // merge.
      ASSERT_EQ(s.current_pdf_path, mine);
    }
    ASSERT_EQ(open_file_path(s, w, t / "inbox" / "Etude.zorv"), OpenOutcome::Opened);
    EXPECT_EQ(s.current_pdf_path, mine);
    const auto in_doc = client::sidecar::from_doc(*s.doc);
    EXPECT_EQ(in_doc.strokes.size(), 2u);
    EXPECT_TRUE(in_doc.strokes.count("mine") && in_doc.strokes.count("theirs"));
    // A successful open says nothing, this one as any other.
    EXPECT_FALSE(s.toast) << s.toast->text;
    // The PDF's own sidecar keeps every mark it had (it takes the PDF in, as any older one does).
    auto own = client::sidecar::decode_sidecar(read_bytes(t / "scores" / "Etude.zorv"));
    ASSERT_TRUE(own) << own.error();
    EXPECT_TRUE(own->strokes.count("mine"));
    EXPECT_EQ(read_bytes(t / "inbox" / "Etude.zorv"), received_before);
  }
}

TEST(DocumentOpen, MarksReceivedWithTheirOwnPdfStayTheirs) {
  Scratch t;
  auto theirs = with_stroke("theirs");
  // The embedded PDF makes the difference to the test above: these marks bring their own score, so
  // they open as "Gift.pdf" and are not joined to another sidecar.
  theirs.embedded_pdf = etude();
  write_sidecar(t / "Gift.zorv", theirs);
  DocumentSession s;
  DocumentWorld w;
  ASSERT_EQ(open_file_path(s, w, t / "Gift.zorv"), OpenOutcome::Opened);
  EXPECT_EQ(s.current_pdf_path, t / "Gift.pdf");
  EXPECT_EQ(client::sidecar::from_doc(*s.doc).strokes.size(), 1u);
  EXPECT_FALSE(s.toast);
}

TEST(DocumentOpen, AnUnreadableSidecarIsSetAsideAndTheToastSaysWhere) {
  Scratch t;
  write_bytes(t / "Etude.pdf", etude());
  const std::string junk = "not a sidecar at all";
  write_bytes(t / "Etude.zorv", Bytes(junk.begin(), junk.end()));
  DocumentSession s;
  DocumentWorld w;
  ASSERT_EQ(open_file_path(s, w, t / "Etude.pdf"), OpenOutcome::Opened);
  // The unreadable file was moved, not copied, and the open has not put a new sidecar in its
  // place.
  EXPECT_FALSE(fs::exists(t / "Etude.zorv"));
  std::vector<fs::path> kept;
  // The end of the new name varies from run to run, so the file is found by its prefix. Exactly
  // one match is expected.
  for (const auto& e : fs::directory_iterator(t.dir))
    if (e.path().filename().string().starts_with("Etude.zorv.unreadable-")) kept.push_back(e.path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(read_bytes(kept[0]), Bytes(junk.begin(), junk.end()));
  ASSERT_TRUE(s.toast);
  EXPECT_NE(s.toast->text.find("The marks in Etude.zorv could not be read"), std::string::npos) << s.toast->text;
  EXPECT_NE(s.toast->text.find("They were kept as " + kept[0].filename().string() + "."), std::string::npos)
      << s.toast->text;
  // A second damaged file set aside in the same second takes a name of its own.
  write_bytes(t / "Other.zorv", Bytes(junk.begin(), junk.end()));
  // The name for time 7 is taken beforehand. Because open_sidecar is given the time as an
  // argument, the clash can be forced without relying on the clock.
  write_bytes(t / "Other.zorv.unreadable-7", {});
  auto again = client::sidecar::open_sidecar(t / "Other.zorv", 7);
  EXPECT_FALSE(again.state);
  EXPECT_TRUE(fs::exists(t / "Other.zorv.unreadable-7-2"));
  // The file that was there first is still empty, so the second one did not overwrite it.
  EXPECT_TRUE(fs::is_empty(t / "Other.zorv.unreadable-7"));
}

TEST(DocumentOpenPicture, ALongNameBesideAPdfOfTheSameNameTakesAShorterFreeName) {
  Scratch t;
  struct Case {
    std::string stem;
    std::size_t taken;  // how many of the names are taken already
  };
  // With ".png" this stem makes a name of 255 bytes, the usual limit for one file name. Adding "
  // (2).pdf" would make 259, so the stem has to be cut to 247.
  const std::string long_stem(251, 'a');
  // Two-byte characters: the cut never splits one.
  std::string wide;
  while (wide.size() < 250) wide += "\xc3\xa9";
  for (const Case& c : {Case{long_stem, 1}, Case{long_stem, 2}, Case{wide, 1}, Case{"short", 0}}) {
    SCOPED_TRACE(c.stem.size());
    const fs::path picture = t / (c.stem + ".png");
    std::vector<fs::path> made;
    for (std::size_t i = 0; i < c.taken; ++i) {
      auto name = free_pdf_name(picture);
      ASSERT_TRUE(name) << name.error();
      // free_pdf_name picks a name without creating the file, so the test writes one byte to take
      // it. Otherwise the next call would find the same name free.
      write_bytes(*name, {1});
      made.push_back(*name);
    }
    auto name = free_pdf_name(picture);
    ASSERT_TRUE(name) << name.error();
    EXPECT_LE(name->filename().string().size(), 255u);
    EXPECT_FALSE(fs::exists(*name));
    const std::string file = name->filename().string();
    EXPECT_TRUE(base::utf8_valid(file));
    // The number in the name is one more than the count already taken: none gives the plain name,
    // one gives (2) and two give (3).
    EXPECT_TRUE(file.ends_with(c.taken == 0 ? ".pdf" : fmt::format(" ({}).pdf", c.taken + 1)));
    // The same long stem is used by two cases, so its files are removed to let the next case start
    // with every name free.
    for (const auto& p : made) fs::remove(p);
  }
  // The whole conversion, as the worker runs it.
  ASSERT_TRUE(test_support::require_tool("convert"));
  const fs::path picture = t / (long_stem + ".png");
  auto made = test_support::run_tool({"convert", "-size", "10x10", "xc:gray", picture.string()});
  ASSERT_EQ(made.status, 0) << made.err;
  write_bytes(t / (long_stem + ".pdf"), {1});
  const PictureResult converted = convert_picture(picture);
  ASSERT_EQ(converted.index(), 0u) << std::get<std::string>(converted);
  // 247 bytes of stem and 8 of " (2).pdf" make exactly 255.
  EXPECT_EQ(std::get<0>(converted).first.filename().string(), long_stem.substr(0, 247) + " (2).pdf");
}

}  // namespace

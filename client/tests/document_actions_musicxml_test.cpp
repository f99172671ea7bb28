/*
 * Takes hand-built score readings through the export dialog to files in a scratch folder, and
 * checks the files, the toasts and the names proposed. A request turns a reading into an open
 * dialog, a test may then change the dialog's state, and the save asks for a path, writes, and
 * closes the dialog unless the user cancelled. The stored format is shared between requests: a
 * save in another format changes what the next dialog starts with. Each test owns a fixture, whose
 * queued answers stand for the user's choices and have to be set before the save.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "client/src/document_actions/musicxml_export.hpp"
#include "client/tests/document_actions_support.hpp"
#include "score_reader/tests/export_support.hpp"
#include "tests/support/mido_notes.hpp"
#include "tests/support/run_tool.hpp"

namespace {

using namespace client::document_actions;
using namespace document_actions_test;
using export_test::page_of;
using export_test::read_bar;

// Four bars on the first page and two on the second, with four pitches in each. The tests' "6 of 6
// bars" and 24 MIDI notes both come from these numbers.
mx::Pages two_pages() {
  std::vector<export_test::Measure> one, two;
  for (int i = 0; i < 4; ++i)
    one.push_back(read_bar(0, 0.1f + 0.2f * float(i), 0.3f + 0.2f * float(i), {60, 62, 64, 65}));
  for (int i = 0; i < 2; ++i) two.push_back(read_bar(0, 0.1f + 0.3f * float(i), 0.3f + 0.3f * float(i), {67, 65, 64, 62}));
  return {page_of(1, one), page_of(1, two)};
}

// Must stay where it was built: the world points at the fixture's dialogs and each reading at its
// assembly. The dialog is declared after the assembly, so it is destroyed before it.
struct Fixture {
  Scratch t;
  export_test::TestAssembly assembly;
  DocumentSession s;
  DocumentWorld w;
  QueueDialogs dialogs;
  std::optional<MusicXmlDialog> dialog;
  mx::ExportFormat stored = mx::ExportFormat::MusicXml;
  Fixture() {
    s.pdf_bytes = Bytes{'%', 'P', 'D', 'F', '-'};
    // The stem of this path, "Sonata", is what the proposed file names are made from.
    s.current_pdf_path = t / "Sonata.pdf";
    w.dialogs = &dialogs;
  }
  ScoreReading reading() {
    return ScoreReading{std::make_shared<const mx::Pages>(two_pages()),
                        std::make_shared<const mx::ScoreFingerprint>(mx::ScoreFingerprint{"ab", false}), {}, &assembly};
  }
  // The second page opens a movement named `name`, with the cues the reader trusts.
  ScoreReading reading_in_two_movements(const std::string& name) {
    assembly.starts = {{{0, 2}, 1, 0, name}};
    // Pages are const once a reading holds them, so a copy is altered first and then put in place
    // of the reading's own pages.
    mx::Pages pages = two_pages();
    pages[1].slur_engraver = score_reader::notation::SlurEngraver::MuseScore;
    ScoreReading r = reading();
    r.pages = std::make_shared<const mx::Pages>(std::move(pages));
    return r;
  }
};

TEST(MusicXmlExport, NotReadYetThenOneFileThatValidates) {
  ASSERT_TRUE(test_support::require_tool("xmllint"));
  Fixture f;
  // Without a reading there is nothing to export, so the request leaves a toast and opens no
  // dialog.
  request_export_musicxml(f.s, f.dialog, std::nullopt, f.stored);
  EXPECT_EQ(f.s.toast->text, "The score is still being read.");
  EXPECT_FALSE(f.dialog);
  request_export_musicxml(f.s, f.dialog, f.reading(), f.stored);
  ASSERT_TRUE(f.dialog);
  EXPECT_EQ(f.dialog->state.request.tempo_bpm, 80);
  EXPECT_EQ(f.dialog->state.request.precision_percent, 95);
  EXPECT_EQ(f.dialog->state.request.format, client::ui::musicxml_export_dialog::ExportFormat::MusicXml) << "the stored format";
  // The dialog opens with the session's view of its request.
  const auto opened = f.dialog->session->view(f.dialog->session_request());
  EXPECT_EQ(f.dialog->state.view.bars_total, opened.bars);
  EXPECT_EQ(f.dialog->state.view.summary, opened.summary);
  EXPECT_EQ(f.dialog->state.view.can_export, opened.can_export);
  // Cancelling keeps the dialog.
  f.dialogs.answers = {std::nullopt};
  // Cancelling the file dialog is not a failure: the export dialog stays open with its request,
  // and the save below goes on from it.
  EXPECT_EQ(save_musicxml_export(f.s, f.w, f.dialog, f.stored), MusicXmlSave::Cancelled);
  ASSERT_TRUE(f.dialog);
  EXPECT_EQ(f.dialogs.proposed, std::vector<std::string>{"Sonata.musicxml"});
  f.dialogs.answers = {f.t / "out.musicxml"};
  ASSERT_EQ(save_musicxml_export(f.s, f.w, f.dialog, f.stored), MusicXmlSave::Saved);
  EXPECT_FALSE(f.dialog);
  EXPECT_EQ(f.s.toast->text, "Saved " + (f.t / "out.musicxml").string() + " (6 of 6 bars)");
  // Exit status 0 means that xmllint could parse the file. The --nonet option keeps it from
  // fetching a DTD over the network, and --noout from printing the document.
  auto lint = test_support::run_tool({"xmllint", "--noout", "--nonet", (f.t / "out.musicxml").string()});
  EXPECT_EQ(lint.status, 0) << lint.err;
}

TEST(MusicXmlExport, AnotherFormatBecomesTheNextDefaultAndFailedWritesSaySo) {
  Fixture f;
  request_export_musicxml(f.s, f.dialog, f.reading(), f.stored);
  f.dialog->state.request.format = client::ui::musicxml_export_dialog::ExportFormat::Midi;
  f.dialogs.answers = {f.t / "x.mid"};
  ASSERT_EQ(save_musicxml_export(f.s, f.w, f.dialog, f.stored), MusicXmlSave::Saved);
  // The successful save carries the dialog's choice over to the stored format, which the next
  // request below starts from.
  EXPECT_EQ(f.stored, mx::ExportFormat::Midi);
  // A MIDI header chunk takes 14 bytes (a 4-byte tag, a 4-byte length and 6 bytes of data), so a
  // longer file holds something after its header.
  EXPECT_EQ(read_bytes(f.t / "x.mid").size() > 14, true);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(read_bytes(f.t / "x.mid").data()), 4), "MThd");
  request_export_musicxml(f.s, f.dialog, f.reading(), f.stored);
  EXPECT_EQ(f.dialog->session_request().format, mx::ExportFormat::Midi);
  f.dialogs.answers = {f.t / "y.mid"};
  // Replaces the writing of the file, so the failure comes after a path was chosen and does not
  // depend on the disk.
  f.w.write = [](const fs::path&, std::span<const std::uint8_t>) -> base::Result<void> { return base::err("Read-only file system"); };
  EXPECT_EQ(save_musicxml_export(f.s, f.w, f.dialog, f.stored), MusicXmlSave::Failed);
  EXPECT_EQ(f.s.toast->text, "Could not save " + (f.t / "y.mid").string() + ": Read-only file system");
  // Unlike a cancelled save, a failed one closes the dialog, so trying again takes a new request.
  EXPECT_FALSE(f.dialog);
}

// Movement names come from the printed page (and a room peer can supply the score): each file of a
// split export lands in the chosen folder under a name of one path component.
TEST(MusicXmlExport, SplitMovementsLandBesideTheChosenFileUnderTheirOwnNames) {
  Fixture f;
  request_export_musicxml(f.s, f.dialog, f.reading_in_two_movements("../x"), f.stored);
  ASSERT_TRUE(f.dialog);
  f.dialog->state.request.split_movements = true;
  ASSERT_EQ(f.dialog->session->view(f.dialog->session_request()).movements.size(), 2u);
  fs::create_directories(f.t / "out");
  f.dialogs.answers = {f.t / "out" / "chosen.musicxml"};
  ASSERT_EQ(save_musicxml_export(f.s, f.w, f.dialog, f.stored), MusicXmlSave::Saved);
  // One save dialog, preset with the first movement's file.
  EXPECT_EQ(f.dialogs.proposed, std::vector<std::string>{"Sonata - 1 First.musicxml"});
  EXPECT_EQ(f.s.toast->text, "Saved 2 movements in " + (f.t / "out").string());
  std::vector<std::string> written;
  // Walks subfolders and keeps relative paths, so a movement name that made a folder of its own
  // would show in the list. One that climbed out of the folder would be missing from it.
  for (const auto& e : fs::recursive_directory_iterator(f.t / "out"))
    written.push_back(fs::relative(e.path(), f.t / "out").string());
  // Directory iteration has no set order. Sorted by bytes, the capital S comes before the small c.
  std::sort(written.begin(), written.end());
  // The first movement takes the name the user chose. The second gets its own, made of the score's
  // name, its number and its title, where "../x" has lost its slash and become "..x".
  EXPECT_EQ(written, (std::vector<std::string>{"Sonata - 2 ..x.musicxml", "chosen.musicxml"}));
}

TEST(MusicXmlExport, MidiWritesOneFileOfTheWholeSelectionAndAFailedExportWritesNothing) {
  // MIDI offers no split: asked for one file a movement, it still writes one file of every bar,
  // named for the score.
  for (const bool split : {false, true}) {
    Fixture f;
    request_export_musicxml(f.s, f.dialog, f.reading_in_two_movements("II"), f.stored);
    f.dialog->state.request.format = client::ui::musicxml_export_dialog::ExportFormat::Midi;
    f.dialog->state.request.split_movements = split;
    // Looked at before the save, which closes the dialog that the view's session belongs to.
    const auto& view = f.dialog->session->view(f.dialog->session_request());
    EXPECT_EQ(view.movements.size(), 2u);
    EXPECT_FALSE(view.can_split_movements);
    fs::create_directories(f.t / "out");
    f.dialogs.answers = {f.t / "out" / "s.mid"};
    ASSERT_EQ(save_musicxml_export(f.s, f.w, f.dialog, f.stored), MusicXmlSave::Saved) << split;
    EXPECT_EQ(f.dialogs.proposed, std::vector<std::string>{"Sonata.mid"}) << split;
    EXPECT_EQ(f.s.toast->text, "Saved " + (f.t / "out" / "s.mid").string() + " (6 of 6 bars)") << split;
    std::vector<std::string> written;
    for (const auto& e : fs::directory_iterator(f.t / "out")) written.push_back(e.path().filename().string());
    EXPECT_EQ(written, std::vector<std::string>{"s.mid"}) << split;
    const auto notes = test_support::mido_note_ons((f.t / "out" / "s.mid").string());
    ASSERT_EQ(notes.run.status, 0) << notes.run.err;
    // Six bars of four notes make 24; the first movement alone would give 16.
    EXPECT_EQ(notes.notes.size(), 24u) << "every bar of both movements: " << split;
  }
  // The same score as MusicXML still splits.
  {
    Fixture f;
    request_export_musicxml(f.s, f.dialog, f.reading_in_two_movements("II"), f.stored);
    EXPECT_TRUE(f.dialog->session->view(f.dialog->session_request()).can_split_movements);
  }

  // A reading without any bar exports nothing and asks for no file.
  Fixture empty;
  // An empty list of pages is still a reading, so the dialog opens, unlike for a score not read
  // yet; the refusal comes at the save.
  request_export_musicxml(empty.s, empty.dialog,
                          ScoreReading{std::make_shared<const mx::Pages>(),
                                       std::make_shared<const mx::ScoreFingerprint>(mx::ScoreFingerprint{"ab", false}),
                                       {}, &empty.assembly},
                          empty.stored);
  ASSERT_TRUE(empty.dialog);
  EXPECT_EQ(save_musicxml_export(empty.s, empty.w, empty.dialog, empty.stored), MusicXmlSave::Failed);
  EXPECT_TRUE(empty.s.toast->text.starts_with("Nothing exported: ")) << empty.s.toast->text;
  // The export is built before a path is asked for, so a failure there never shows the user a file
  // dialog.
  EXPECT_TRUE(empty.dialogs.proposed.empty());
  EXPECT_FALSE(empty.dialog);
}

TEST(MusicXmlExport, FormatFilters) {
  // Each pair is the label shown to the user and the file ending, written without its dot.
  EXPECT_EQ(format_filter(mx::ExportFormat::MusicXml), (std::pair<std::string, std::string>{"MusicXML", "musicxml"}));
  EXPECT_EQ(format_filter(mx::ExportFormat::Midi), (std::pair<std::string, std::string>{"MIDI", "mid"}));
  EXPECT_EQ(format_filter(mx::ExportFormat::Mxl), (std::pair<std::string, std::string>{"Compressed MusicXML", "mxl"}));
}

}  // namespace

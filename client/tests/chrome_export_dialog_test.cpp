/*
 * Tests the state behind two export dialogs without drawing either of them. For the score export,
 * choose() stores a chip's value and reports whether it changed, and the explanation texts are
 * compared. For the PDF export, the audio and tape counts given at opening decide which sections
 * show, and the tick boxes then decide the outcome.
 */
#include <gtest/gtest.h>

#include "client/src/ui/musicxml_export_dialog.hpp"

namespace client::ui::musicxml_export_dialog {
namespace {

TEST(ExportDialogModel, ChipsChangeOnlyOnADifferentValue) {
  DialogRequest r;
  // A new request already has mode 0, so choosing 0 reports no change, while 2 is stored and
  // reported.
  EXPECT_FALSE(choose(r.mode, uint8_t{0}));
  EXPECT_TRUE(choose(r.mode, uint8_t{2}));
  EXPECT_EQ(r.mode, 2);
  EXPECT_TRUE(choose(r.format, ExportFormat::Midi));
  EXPECT_EQ(split_label(3), "3 movements. One file a movement, its bars numbered from 1.");
  EXPECT_EQ(mode_explanation(0), "Export only when enough bars qualify; the others become rests.");
  EXPECT_EQ(source_explanation(1), "Only what the reader read. Your fixes stay in the score.");
}

}  // namespace
}  // namespace client::ui::musicxml_export_dialog

#include "client/src/ui/export_dialog.hpp"

namespace client::ui::export_dialog {
namespace {

TEST(PdfExportDialog, SectionsChoiceAndTape) {
  EXPECT_FALSE(open_pdf_export(0, 0));  // nothing to ask: the export starts at once
  // The first count is audio demos and the second tapes; one above zero is enough to open the
  // dialog.
  auto audio = *open_pdf_export(2, 0);
  EXPECT_TRUE(shows_audio_section(audio));
  EXPECT_FALSE(shows_tape_section(audio));
  EXPECT_TRUE(audio.include_qr);
  EXPECT_EQ(export_choice(audio), PdfExportChoice::ExportWithAudioQr);
  audio.include_qr = false;
  EXPECT_EQ(export_choice(audio), PdfExportChoice::Export);
  EXPECT_FALSE(prints_tape(audio));

  auto tape = *open_pdf_export(0, 3);
  EXPECT_TRUE(shows_tape_section(tape));
  EXPECT_FALSE(shows_audio_section(tape));
  EXPECT_FALSE(tape.include_tape);
  EXPECT_EQ(export_choice(tape), PdfExportChoice::Export);
  EXPECT_FALSE(prints_tape(tape));
  tape.include_tape = true;
  // Printing the tape is read separately from export_choice, which stays Export below even with
  // this box ticked.
  EXPECT_TRUE(prints_tape(tape));
  tape.include_qr = true;  // no audio section: the QR box cannot apply
  EXPECT_EQ(export_choice(tape), PdfExportChoice::Export);

  EXPECT_TRUE(tape_explanation(1).starts_with("1 tape on this score."));
  EXPECT_TRUE(tape_explanation(3).starts_with("3 tapes on this score."));
  EXPECT_TRUE(audio_explanation(1).starts_with("1 audio demo on this score."));
  EXPECT_TRUE(audio_explanation(4).starts_with("4 audio demos on"));
}

}  // namespace
}  // namespace client::ui::export_dialog

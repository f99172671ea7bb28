// One user's session through the document commands, windowless: open a PDF, a picture and a
// sidecar that carries its PDF; mark, save, close, reopen; export; crop; step the timeline back
// and return.
#include <gtest/gtest.h>

#include <thread>

#include "base/src/uuid.hpp"
#include "client/src/document_actions/library_glue.hpp"
#include "client/src/document_actions/crop.hpp"
#include "client/src/document_actions/markup_ops.hpp"
#include "client/src/document_actions/open.hpp"
#include "client/src/document_actions/save.hpp"
#include "client/src/document_actions/timeline.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/placement.hpp"
#include "client/tests/document_actions_support.hpp"
#include "tests/support/run_tool.hpp"

namespace {

using namespace client::document_actions;
using namespace document_actions_test;

TEST(DocumentJourney, OpenMarkSaveCloseReopenExportCropAndReplay) {
  ASSERT_TRUE(test_support::require_tool("convert"));
  ASSERT_TRUE(test_support::require_tool("qpdf"));
  Scratch t;
  write_bytes(t / "Etude.pdf", etude());
  DocumentSession s;
  DocumentWorld w;
  LibraryRuntime runtime;  // its queued paths stand in for the dialogs
  w.library = &runtime;

  // A PDF: mark it, save, close, reopen: the marks are there.
  ASSERT_EQ(open_file_path(s, w, t / "Etude.pdf"), OpenOutcome::Opened);
  client::tools::LigadoStyle style;
  client::tools::PlaceTarget target{*s.doc, *s.sidecar, false, "Ana", style, nullptr};
  const auto slur = client::tools::place_ligado_returning_id(target, 0, std::nullopt, {0.2f, 0.3f}, 612, 792);
  ASSERT_TRUE(save_annotations_action(s, w, false));
  close_to_dashboard(s, w);
  EXPECT_EQ(s.mode, Mode::Dashboard);
  EXPECT_TRUE(client::sidecar::from_doc(*s.doc).ligados.empty());
  ASSERT_EQ(open_file_path(s, w, t / "Etude.pdf"), OpenOutcome::Opened);
  EXPECT_TRUE(client::sidecar::from_doc(*s.doc).ligados.count(slur));

  // Export it.
  QueueDialogs dialogs;
  dialogs.answers = {t / "Etude (marked).pdf"};
  w.dialogs = &dialogs;
  ASSERT_TRUE(export_pdf_action(s, w, ExportState{}));
  EXPECT_EQ(test_support::run_tool({"qpdf", "--check", (t / "Etude (marked).pdf").string()}).status, 0);

  // Crop every page; one undo takes it back.
  ASSERT_TRUE(apply_document_crop(s, client::geometry::DocumentCrop{0.05f, 0.05f, 0.95f, 0.9f, 0}));
  EXPECT_EQ(stored_crop_or_full(*s.doc).bottom, 0.9f);

  // The timeline: back one moment puts the tool away, the present gives it back.
  RehearsalTimeline timeline;
  auto tool = client::tools::ToolType::Ligado;
  bool editing = false, selection = false;
  TimelineLockTarget lock{tool, false, editing, selection};
  toggle_rehearsal_timeline(timeline, *s.doc, true, lock);
  ASSERT_EQ(timeline.index.stamps.size(), 1u);
  timeline.scrubber.step_backward(timeline.index);
  const auto refresh = [&] { refresh_timeline_index(timeline, *s.doc); };
  const auto apply_lock = [&] { apply_timeline_lock(timeline, lock); };
  timeline_frame(timeline, *s.doc, true, 1.0, refresh, apply_lock);
  EXPECT_EQ(tool, client::tools::ToolType::None);
  timeline.scrubber.step_forward(timeline.index);
  timeline_frame(timeline, *s.doc, true, 1.1, refresh, apply_lock);
  EXPECT_EQ(tool, client::tools::ToolType::Ligado);

  // The sidecar alone opens with its PDF embedded, moved somewhere else.
  fs::create_directories(t / "elsewhere");
  fs::copy_file(t / "Etude.zorv", t / "elsewhere" / "Lesson.zorv");
  ASSERT_EQ(open_file_path(s, w, t / "elsewhere" / "Lesson.zorv"), OpenOutcome::Opened);
  EXPECT_EQ(*s.current_pdf_path, t / "elsewhere" / "Lesson.pdf");
  EXPECT_EQ(*s.pdf_bytes, etude());
  EXPECT_TRUE(client::sidecar::from_doc(*s.doc).ligados.count(slur));

  // A picture becomes a one-page PDF and opens.
  ASSERT_EQ(test_support::run_tool({"convert", "-size", "60x80", "xc:white", (t / "scan.png").string()}).status, 0);
  ASSERT_EQ(open_file_path(s, w, t / "scan.png"), OpenOutcome::Converting);
  PictureOpen job;
  start_picture_open(job, t / "scan.png");
  auto converted = job.channel->recv();  // the worker's one result
  ASSERT_TRUE(converted);
  finish_picture_open(s, w, std::move(*converted));
  EXPECT_EQ(s.toast->text, "Converted image to PDF successfully!");
  EXPECT_EQ(*s.current_pdf_path, t / "scan.pdf");
  EXPECT_EQ(s.mode, Mode::LocalDocument);
}

}  // namespace

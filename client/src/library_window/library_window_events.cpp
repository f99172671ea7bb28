// The score library's answers from its worker, taken each frame: the forScore package inspected
// or imported, the library archive exported, previewed or imported, and the errors and duplicates
// of the last additions, each told in the dialog that waits for it or as a toast.
#include "client/src/library_window/library_window_parts.hpp"

#include <fmt/format.h>

#include <string>
#include <utility>
#include <variant>

#include "client/src/frame/commands.hpp"
#include "client/src/library_window/library_window_state.hpp"
#include "client/src/library/manager.hpp"
#include "client/src/library/tspak_dialog.hpp"

namespace client::library_window {

namespace {

namespace fp = library::forscore_phase;
namespace fs = std::filesystem;

void take_forscore_event(LibraryWindowState& w, Commands& out, library::ForscoreEvent& e) {
  if (e.kind == library::ForscoreEvent::Kind::Inspected) {
    // The answer counts only if the dialog is still open, still inspecting and still on the same
    // package. The user may have closed it or picked another file while the worker was reading.
    const bool ours = w.runtime.forscore_import &&
                      std::holds_alternative<fp::Inspecting>(w.runtime.forscore_import->phase) &&
                      w.runtime.forscore_import->source == fs::path(e.source_path);
    if (!ours) {
      // A late answer goes back to the manager to be discarded and is told to nobody.
      w.runtime.manager->discard_forscore(e.source_path);
      return;
    }
    // An answer with neither an error nor a collection is also treated as a failure, with a stock
    // text in place of the empty error.
    if (!e.error.empty() || !e.collection)
      w.runtime.forscore_import->on_failed(e.error.empty() ? "The package could not be read." : e.error);
    else
      w.runtime.forscore_import->on_inspected(std::move(*e.collection));
    return;
  }
  // Matched by phase alone: unlike an inspection, an import's answer is not compared with the
  // dialog's source.
  const bool waiting =
      w.runtime.forscore_import && std::holds_alternative<fp::Importing>(w.runtime.forscore_import->phase);
  if (waiting) {
    if (!e.error.empty() || !e.imported)
      w.runtime.forscore_import->phase = fp::Failed{e.error};
    else
      w.runtime.forscore_import->phase = fp::Done{*e.imported};
    return;
  }
  // Reached when no dialog waits for the import, so the outcome is told as a toast.
  toast(out, !e.error.empty() || !e.imported ? e.error : library::forscore_import_modal::done_message(*e.imported));
}

void take_tspak_event(LibraryWindowState& w, Commands& out, library::TspakEvent& e) {
  switch (e.kind) {
    case library::TspakEvent::Kind::Exported:
      if (!e.error.empty() || !e.exported) {
        toast(out, fmt::format("Could not export the library: {}", e.error));
      } else {
        toast(out, fmt::format("{} Saved {}", library::tspak_export_dialog::done_message(*e.exported), e.path));
      }
      break;
    case library::TspakEvent::Kind::Inspected: {
      // The same test as for a forScore inspection, on path and phase. A late preview is simply
      // dropped.
      const bool ours = w.runtime.tspak_import && w.runtime.tspak_import->path == fs::path(e.path) &&
                        std::holds_alternative<library::tspak_phase::Inspecting>(w.runtime.tspak_import->phase);
      if (!ours) return;
      if (!e.error.empty() || !e.preview) {
        w.runtime.tspak_import->phase = library::tspak_phase::Failed{e.error};
      } else {
        w.runtime.tspak_import->phase = library::tspak_phase::Ready{std::move(*e.preview)};
      }
      break;
    }
    case library::TspakEvent::Kind::Imported: {
      // A dialog still in its importing phase takes the result; without one it becomes a toast.
      const bool waiting = w.runtime.tspak_import &&
                           std::holds_alternative<library::tspak_phase::Importing>(w.runtime.tspak_import->phase);
      if (waiting) {
        if (!e.error.empty() || !e.imported)
          w.runtime.tspak_import->phase = library::tspak_phase::Failed{e.error};
        else
          w.runtime.tspak_import->phase = library::tspak_phase::Done{*e.imported};
      } else {
        toast(out, !e.error.empty() || !e.imported ? e.error : library::tspak_import_modal::done_message(*e.imported));
      }
      break;
    }
  }
}

}  // namespace

void take_answers(LibraryWindowState& w, Commands& out, platform::shell::Frame& f, library::PollReport report,
                  bool library_shown) {
  if (report.is_empty()) return;
  // The answers change what the dialogs show, so another frame is asked for instead of waiting for
  // the next input.
  f.request_repaint();
  for (auto& e : report.forscore) take_forscore_event(w, out, e);
  for (auto& e : report.tspak) take_tspak_event(w, out, e);
  // The errors of the frame come last, in one toast, so that no answer above hides them.
  if (!report.errors.empty()) {
    std::string all;
    // Joined with line breaks and none in front: "a" and "b" become two lines.
    for (const std::string& e : report.errors) all += (all.empty() ? "" : "\n") + e;
    toast(out, all);
    // Leaving here means the count of added scores is not told in a frame that also brought
    // errors.
    return;
  }
  // Told only when no forScore or archive answer came in the same frame and the library is on
  // screen. One added score reads "Added 1 score to your library", two read "Added 2 scores".
  if (report.forscore.empty() && report.tspak.empty() && !report.added.empty() && library_shown)
    toast(out, fmt::format("Added {} {} to your library", report.added.size(), report.added.size() == 1 ? "score" : "scores"));
}

}  // namespace client::library_window

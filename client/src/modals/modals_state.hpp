#pragma once
// The dialogs' state over the board: the router's windows, the crop, PDF and score export dialogs,
// the bar fixer with its audition, the verdict card, the lesson recap and the search workers.
// Only the dialogs' own files and the files that compose them need it; the rest of the
// application calls the functions of "client/src/app/modals_calls.hpp".
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/src/workers.hpp"
#include "platform/src/shell/first_frame_gate.hpp"
#include "client/src/frame/frame_step.hpp"
#include "client/src/ui/musicxml_export_dialog.hpp"
#include "client/src/ui/export_dialog.hpp"
#include "client/src/ui/crop_modal.hpp"
#include "client/src/ui/blank_modal.hpp"
#include "client/src/modal_router/frame.hpp"
#include "client/src/modal_router/owner_erase.hpp"
#include "client/src/modal_router/results.hpp"
#include "client/src/modal_router/router.hpp"
#include "client/src/modal_router/search_bar.hpp"
#include "client/src/modal_router/updater.hpp"

#include "client/src/modals/modals_verdicts.hpp"

namespace client::modals {

using platform::shell::FirstFrameGate;

}  // namespace client::modals

namespace score_reader::notation {
struct PageNotation;
}
namespace score_reader::musicxml {
struct ScoreFingerprint;
}
namespace client::bar_fixer {
struct BarFixerState;
}
namespace client::document_actions {
struct MusicXmlDialog;
struct ScoreReading;
}  // namespace client::document_actions
namespace client::rooms::recap {
struct RecapRoom;
struct RecapLayout;
}  // namespace client::rooms::recap

namespace client::reading {
// The score's reading (client/src/reading/reading_state.hpp); the dialogs hold it and are handed
// it made.
struct HiddenBars;
}  // namespace client::reading
namespace client::frame {
extern template struct StateFree<reading::HiddenBars>;
}  // namespace client::frame
namespace client::modals {

// The lesson recap's windows (modals_recap.cpp): the room the recap speaks of, as the rooms' flow
// handed it over, and where its two windows drew their buttons last (for pointer scripts). Only the
// dialogs' file draws them.
struct RecapWindows;

}  // namespace client::modals
namespace client::frame {
extern template struct StateFree<std::optional<document_actions::MusicXmlDialog>>;
extern template struct StateFree<bar_fixer::BarFixerState>;
extern template struct StateFree<modals::RecapWindows>;
}  // namespace client::frame

namespace client::modals {

using frame::OwnedState;

struct ModalsState {
  // Made and freed in modals.cpp, where the score export's, the bar fixer's and the recap's types
  // are complete; the score's reading is made by the application and handed in.
  explicit ModalsState(OwnedState<reading::HiddenBars> reading);
  ~ModalsState();
  ModalsState(const ModalsState&) = delete;
  ModalsState& operator=(const ModalsState&) = delete;

  // The search bar, the pending open question and the update and About windows.
  modal_router::RouterWindows windows;
  std::optional<ui::crop_modal::CropModalState> crop_modal;
  std::optional<ui::export_dialog::PdfExportDialogState> export_dialog;
  // The score export dialog: what it edits and shows, and its export session. Always there (made
  // with the dialogs' state); empty while the dialog is closed.
  OwnedState<std::optional<document_actions::MusicXmlDialog>> musicxml_dialog;
  ui::musicxml_export_dialog::MusicXmlLayout musicxml_buttons;
  // The score's reading every player and the export read (client/src/reading/reading.hpp).
  OwnedState<reading::HiddenBars> hidden_bars;
  OwnedState<bar_fixer::BarFixerState> bar_fixer;
  // The verdict card of an auditioned bar and the verdicts being sent (these kept from one
  // document to the next).
  AuditionVerdicts verdicts;
  // The comments panel's switch (Ctrl+M).
  bool comments_panel_open = false;
  bool fullscreen = false;  // as the window was at the start of this frame
  // The bytes the search workers share, and the document they were taken from.
  modal_router::PdfBytes search_pdf;
  std::uint64_t search_pdf_of = 0;
  // How a search runs and where its worker starts (tests run both at once).
  modal_router::SearchWork search_work = modal_router::search_document;
  // Its jobs are given the search bar's stop flag, which the workers raise as the dialogs' state
  // goes: a search still running then ends at its next page (the other jobs do not look at it).
  modal_router::StartWorker start_worker = [this](std::function<void()> job) {
    workers.spawn(std::move(job), windows.search.stop);
  };
  // The lesson recap's windows. Always there (made with the dialogs' state).
  OwnedState<RecapWindows> recap;
  // Where the erase question drew its controls last (for pointer scripts).
  modal_router::OwnerEraseLayout erase_buttons;
  // The update states' channel (made at the first frame, when the first version check starts),
  // what asks for the latest release, and when it last asked.
  std::shared_ptr<modal_router::UpdateChannel> updates;
  modal_router::VersionCheck version_check = modal_router::http_version_check(api::curl_transport());
  // "Update Now" and "Retry Update": one install at a time on a worker.
  modal_router::Installer installer{start_worker, version_check};
  std::optional<std::chrono::steady_clock::time_point> last_version_check;
  // Opened by the second frame's look at the updates, once the first was drawn (the window's
  // gate, which the account's requests wait at too, where the application has one); and the
  // frames that looked so far.
  std::shared_ptr<FirstFrameGate> first_frame_shown = std::make_shared<FirstFrameGate>();
  int update_frames = 0;
  // The steps drawn in the last frame, in order, and the modal windows open once they had drawn.
  std::vector<modal_router::Step> drawn;
  std::vector<std::string> windows_drawn;
  // The search workers and version checks. Declared last, so that they end before the rest goes.
  base::Workers workers;
};

}  // namespace client::modals

namespace client::app {
using ::client::modals::ModalsState;
using ::client::modals::RecapWindows;
}  // namespace client::app

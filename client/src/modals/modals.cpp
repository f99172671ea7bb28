// The dialogs' frame over their own state and what they are handed: the search bar, the update
// checks, the crop and PDF export dialogs and the router's windows are drawn here; the dialogs
// that read the application themselves are drawn through the calls they are handed.
#include "client/src/modals/modals_state.hpp"
#include "client/src/modals/modals_parts.hpp"
#include "client/src/modals/modals_step.hpp"

#include <algorithm>

#include <imgui.h>

#include "client/src/frame/commands.hpp"
#include "client/src/document_actions/session.hpp"
#include "client/src/audio/score_player.hpp"
#include "client/src/bar_fixer/bar_fixer_state.hpp"
#include "client/src/frame/state_free.hpp"
#include "client/src/reading/reading.hpp"
#include "client/src/ui/crop_modal.hpp"
#include "client/src/ui/blank_modal.hpp"
#include "client/src/ui/toolbar/toolbox_strip.hpp"
#include "client/src/theme/style.hpp"

namespace client::modals {

using frame::OwnedState;

namespace mr = modal_router;

modal_router::OpenDialogs open_dialogs(const ModalsState& m, const ModalsInputs& in) {
  mr::OpenDialogs d = in.others;
  d.crop = m.crop_modal.has_value();
  d.pdf_export = m.export_dialog.has_value();
  d.musicxml_export = score_export_open(m);
  d.pending_os_open = in.pending_os_open && in.pending_os_open->has_value();
  d.update = m.windows.show_update_window;
  d.about = m.windows.show_about_window;
  d.comments_panel = m.comments_panel_open;
  d.fullscreen = m.fullscreen;
  d.bar_fixer_menu = bar_fixer_menu_open(m);
  d.verdict_card = m.verdicts.verdict_card.has_value();
  return d;
}

void toggle_search(ModalsState& m) {
  mr::SearchBar& bar = m.windows.search;
  if (bar.search_open) {
    mr::close_search(bar);
    bar.search_open = false;
  } else {
    bar.search_open = true;
  }
}

namespace {

void toast(commands::Commands& out, std::string text) {
  out.push(commands::Command::ShowToast, commands::Text{std::move(text)});
}

// The update states: the first check was started as the application was built
// (`start_update_check`); its answers are taken every frame (an update found opens the update
// window), and a resting state is checked again four hours after the last check.
void pump_updates(ModalsState& m, platform::shell::Frame& f) {
  // The frame before this one was drawn: the first check may go on.
  if (m.update_frames < 2 && ++m.update_frames == 2) m.first_frame_shown->open();
  if (m.updates && mr::drain_updates(*m.updates, m.windows.update_status)) {
    m.windows.show_update_window = true;
    f.request_repaint();
  }
  if (m.updates && mr::version_check_due(m.windows.update_status, m.last_version_check, f.now())) {
    mr::updater::start_version_check_thread(m.workers, *m.windows.update_sender, m.version_check);
    m.last_version_check = f.now();
  }
  f.request_repaint_after(std::chrono::hours(1));
}

// The search workers share the open document's bytes: they are copied once for each document,
// and only once the bar is open.
const mr::PdfBytes& search_bytes(ModalsState& m, const ModalsInputs& in) {
  const base::SharedBytes& bytes = in.pdf_bytes;
  const std::uint64_t of = bytes ? in.document_generation : 0;
  if (of != m.search_pdf_of || (bytes && !m.search_pdf)) {
    m.search_pdf = bytes ? std::make_shared<const std::vector<uint8_t>>(*bytes) : nullptr;
    m.search_pdf_of = of;
  }
  return m.search_pdf;
}

void draw_crop(ModalsState& m, const ModalsInputs& in, const ModalsCalls& calls) {
  // The crop is the score's owner's: on the start page, or in a room this user does not host,
  // the dialog goes without a word (the mode may change under it: a join link, a room reopened).
  if (in.mode == mr::ModeKind::Dashboard || (in.mode == mr::ModeKind::Room && !in.room_host)) {
    m.crop_modal.reset();
    return;
  }
  ui::crop_modal::CropPageInfo info;
  const auto& sizes = in.page_sizes;
  info.page_count = static_cast<uint32_t>(sizes.size());
  const std::size_t page = mr::crop_page(m.crop_modal->page, sizes.size());
  if (page < sizes.size()) info.page_size = theme::Vec2{sizes[page].width, sizes[page].height};
  if (page < sizes.size()) info.texture = calls.page_texture(page);
  const auto choice = ui::crop_modal::render(*m.crop_modal, info);
  if (!choice) return;
  if (const auto* apply = std::get_if<ui::crop_modal::Apply>(&*choice)) calls.apply_crop(apply->crop);
  m.crop_modal.reset();
}

void draw_pdf_export(ModalsState& m, const ModalsInputs& in, const ModalsCalls& calls, commands::Commands& out) {
  const auto choice = ui::export_dialog::render(*m.export_dialog);
  if (!choice) return;
  const ui::export_dialog::PdfExportDialogState asked = *m.export_dialog;
  m.export_dialog.reset();
  const mr::PdfExportDecision next = mr::decide_pdf_export(*choice, ui::export_dialog::prints_tape(asked), asked.tape_count,
                                                           in.no_file_dialogs, in.qr_export_pending);
  switch (next.next) {
    case mr::PdfExportNext::Nothing: calls.drop_export(next.include_masking_tape); break;
    case mr::PdfExportNext::PlainExport: calls.answer_export(next.include_masking_tape, false); break;
    case mr::PdfExportNext::QrExport: calls.answer_export(next.include_masking_tape, true); break;
    case mr::PdfExportNext::StillPreparingToast:
      // The dialog's answer about the tape still stands, though only the toast follows.
      calls.drop_export(next.include_masking_tape);
      toast(out, std::string(mr::kStillPreparing));
      break;
  }
}

// The file the open-file question opens; the failure told. A sidecar whose PDF is asked for in a
// dialog beside the frames opens with the answer, and then what was loaded cannot be undone (the
// queue is the application's, which outlives the dialog).
void open_from_question(const ModalsCalls& calls, commands::Commands& out, document_actions::Dialogs* dialogs,
                        const std::filesystem::path& p) {
  document_actions::ResumeWith resume(dialogs, [kept = calls.lasting(), &out, dialogs, p] {
    open_from_question(*kept, out, dialogs, p);
    if (kept->mode() == mr::ModeKind::LocalDocument) kept->clear_undo();
  });
  if (const auto error = calls.open_file(p)) toast(out, "Failed to open " + p.filename().string() + ": " + *error);
}

// The question asked before a file opens over a room, or the update or the About window: the one
// of `step`.
void draw_router_window(ModalsState& m, const ModalsInputs& in, const ModalsCalls& calls, commands::Commands& out,
                        mr::Step step) {
  std::optional<std::string> none;
  std::optional<std::string>& pending = in.pending_os_open ? *in.pending_os_open : none;
  if (pending) m.windows.pending_os_open = std::filesystem::path(*pending);
  mr::RouterServices services;
  services.self_update = &m.installer;
  m.installer.before_exit = [&calls] { calls.before_exit(); };
  services.open_file.open_file_path = [&calls, &out, dialogs = in.dialogs](const std::filesystem::path& p) {
    open_from_question(calls, out, dialogs, p);
  };
  services.open_file.mode = [&calls] { return calls.mode(); };
  services.open_file.clear_undo = [&calls] { calls.clear_undo(); };
  if (step == mr::Step::UpdateWindow) return mr::render_update_step(m.windows, services);
  if (step == mr::Step::AboutWindow) return mr::render_about_step(m.windows, services);
  // The question's answer may open the file, which may in turn leave the room.
  pending.reset();
  mr::render_open_file_step(m.windows, services);
  if (m.windows.pending_os_open) pending = m.windows.pending_os_open->string();
}

}  // namespace

void render_frame_modals(ModalsState& m, const ModalsInputs& in, const ModalsCalls& calls, commands::Commands& out,
          platform::shell::Frame& f) {
  m.fullscreen = f.fullscreen();
  // Each step asks whether its dialog is open when its turn comes: one that an earlier step
  // closed this frame (the crop, an export, the recap) lets the bar fixer's card back at once,
  // and one an earlier answer opened draws in the same frame.
  m.drawn.clear();
  ModalsInputs now = in;
  for (std::size_t i = 0; i < mr::kStepCount; ++i) {
    const auto step = static_cast<mr::Step>(i);
    now.others = calls.others();
    // The room window's turn comes in every frame: its codes end their frame while it is closed.
    if (mr::step_open(step, open_dialogs(m, now)))
      m.drawn.push_back(step);
    else if (step != mr::Step::RoomWindow)
      continue;
    switch (step) {
      case mr::Step::Crop:
        if (m.crop_modal) draw_crop(m, in, calls);
        break;
      case mr::Step::PdfExport:
        if (m.export_dialog) draw_pdf_export(m, in, calls, out);
        break;
      case mr::Step::VerdictCard: draw_verdict_card(m, in, calls); break;
      case mr::Step::CommentsPanel: draw_comments_panel(m, calls, out, f.fullscreen()); break;
      // The dialogs other modules draw, and those that read the application themselves.
      case mr::Step::Merge:
      case mr::Step::BlankPage:
      case mr::Step::RoomWindow:
      case mr::Step::MusicXmlExport:
      case mr::Step::StudentPassClaim:
      case mr::Step::EndOfLessonQuestion:
      case mr::Step::LessonRecap:
      case mr::Step::BarFixerCard:
      case mr::Step::OwnerErase:
      case mr::Step::BarFixerMenu:
      case mr::Step::ScoreMap: calls.draw(step, f); break;
      case mr::Step::OpenFileQuestion:
      case mr::Step::UpdateWindow:
      case mr::Step::AboutWindow: draw_router_window(m, in, calls, out, step); break;
    }
  }
}

void render_search_step(ModalsState& m, const ModalsInputs& in, platform::shell::Frame& f) {
  mr::SearchBar& bar = m.windows.search;
  // The bar belongs to the board: the dashboard neither draws it nor closes it (the shortcut still
  // opens and closes it there, and a document opened next shows it as it was left).
  if (in.mode == mr::ModeKind::Dashboard) return;
  static const mr::PdfBytes kNone;
  mr::render_search_window(bar, f.fullscreen(), bar.search_open ? search_bytes(m, in) : kNone, m.search_work, m.start_worker,
                           ui::toolbar::kStripHeight);
  // A step by Enter or the arrows: the board brings that match into view in the next frame.
  if (bar.search_jump) f.request_repaint();
}

bool opened_after_drawing(const ModalsState& m, const ModalsInputs& in, const ModalsCalls& calls) {
  ModalsInputs now = in;
  now.others = calls.others();
  const auto open = open_dialogs(m, now);
  for (std::size_t i = 0; i < mr::kStepCount; ++i) {
    const auto step = static_cast<mr::Step>(i);
    if (!mr::step_open(step, open)) continue;
    if (std::find(m.drawn.begin(), m.drawn.end(), step) == m.drawn.end()) return true;
  }
  return false;
}

namespace {

using platform::shell::Key;
namespace keys = frame::commands;

// The dialogs' keys: search and the comments panel in a blocked frame too, the crop not in one.
// In a blocked frame the crop's press is not taken: the comments panel's row, which a press
// holding Shift matches too, toggles the panel with it.
constexpr keys::Row kKeys[] = {
    {keys::Command::ToggleSearch, {keys::cmd(Key::F)}, 1, TESSALINE_COMMAND_KEY "+F", nullptr, true},
    {keys::Command::OpenCrop, {keys::cmd(Key::M, keys::kShift)}, 1, TESSALINE_COMMAND_KEY "+Shift+M",
     keys::gates::not_modal, true},
    {keys::Command::ToggleComments, {keys::cmd(Key::M)}, 1, TESSALINE_COMMAND_KEY "+M", nullptr, true},
};

}  // namespace

void install(ModalsState& m, const Deps& deps, frame::Registry& slots) {
  slots.bind("dialogs", deps.host.get());
  namespace c = commands;
  using frame::Modality;
  // The dialogs that must be answered or closed take the keyboard while open; the panels and cards
  // beside the board leave the board its keys.
  slots.window("Crop and rotate", Modality::Modal, [&m] { return m.crop_modal.has_value(); }, frame::Blocks::Frame);
  slots.window("Export PDF", Modality::Modal, [&m] { return m.export_dialog.has_value(); }, frame::Blocks::Frame);
  slots.window("Export score", Modality::Modal, [&m] { return score_export_open(m); }, frame::Blocks::Frame);
  slots.window("Update", Modality::Modal, [&m] { return m.windows.show_update_window; });
  slots.window("About", Modality::Modal, [&m] { return m.windows.show_about_window; });
  slots.window("Comments panel", Modality::Modeless, [&m] { return m.comments_panel_open; });
  slots.window("Verdict card", Modality::Modeless, [&m] { return m.verdicts.verdict_card.has_value(); });
  slots.window("Bar fixer menu", Modality::Modeless, [&m] { return bar_fixer_menu_open(m); });
  slots.window("Search bar", Modality::Modeless, [&m] { return m.windows.search.search_open; });
  slots.keys(kKeys);
  // Ctrl+F opens the bar, or closes it when open, in every mode.
  slots.handle(c::Command::ToggleSearch,
               [&m](const c::Queued&, platform::shell::Frame&) { toggle_search(m); });
  // Edit ▸ Search only ever opens it, in every mode.
  slots.handle(c::Command::OpenSearch,
               [&m](const c::Queued&, platform::shell::Frame&) { m.windows.search.search_open = true; });
  slots.handle(c::Command::ToggleComments,
               [&m](const c::Queued&, platform::shell::Frame&) { m.comments_panel_open = !m.comments_panel_open; });
  slots.handle(c::Command::OpenCrop, [deps](const c::Queued&, platform::shell::Frame&) { deps->open_crop(); });
  slots.handle(c::Command::ExportPdf, [deps](const c::Queued&, platform::shell::Frame&) { deps->export_pdf(); });
  slots.handle(c::Command::ExportScore, [deps](const c::Queued&, platform::shell::Frame&) { deps->export_score(); });
  // The recap of the room in view; the room stays open after it is sent.
  slots.handle(c::Command::SendRecap, [deps](const c::Queued&, platform::shell::Frame&) {
    if (deps->inputs().mode == mr::ModeKind::Room) deps->room_recap();
  });
  // A search's answer is taken before the board draws, so that its matches are painted, and the
  // first one brought into view, in the frame that takes it.
  slots.fill("search answers", [&m](platform::shell::Frame& f) {
    if (mr::receive_search(m.windows.search)) f.request_repaint();
  });
  // The updater's answers and its periodic check, in every frame (one a picture's conversion
  // ends early included).
  slots.fill("updates", [&m](platform::shell::Frame& f) { pump_updates(m, f); });
  // The bar fixer's playback moves on after score playback and before the keys, which may take the
  // fixer up or put it down.
  slots.fill("bar fixer's playback", [deps](platform::shell::Frame& f) {
    if (f.imgui()) deps->upkeep(f);
  });
  slots.fill("dialogs", [&m, deps, &slots](platform::shell::Frame& f) {
    if (!f.imgui()) return;
    const std::size_t from = deps.queue->queued.size();
    deps->render_frame_modals(f);
    deps->carry_out_asked(from);
    m.windows_drawn = slots.modal_windows_open();
    // Read again once the dialogs have drawn: their answers open and close them.
    if (slots.modal_window_open()) f.request_repaint_after(std::chrono::milliseconds(250));
  });
  // The start page's frame ends before the dialogs: an update found there, or a room refused for
  // one, shows its window over the page, drawn as the dialogs' own step draws it.
  slots.fill("start page update window", [&m, deps](platform::shell::Frame& f) {
    if (!f.imgui()) return;
    const ModalsInputs in = deps->inputs();
    if (in.mode != mr::ModeKind::Dashboard) return;
    m.drawn.clear();
    if (!m.windows.show_update_window) return;
    m.drawn.push_back(mr::Step::UpdateWindow);
    const std::size_t from = deps.queue->queued.size();
    draw_router_window(m, in, *deps.host, *deps.queue, mr::Step::UpdateWindow);
    deps->carry_out_asked(from);
  });
  slots.fill("search window", [deps](platform::shell::Frame& f) {
    if (f.imgui()) deps->render_search_window(f);
  });
  // The dialogs draw before the chrome and the board: one that a later step opened in this frame
  // (a click on the board, a menu's row) shows in the next, asked for at once.
  slots.fill("dialogs opened since", [&m, deps, &slots](platform::shell::Frame& f) {
    if (!f.imgui()) return;
    if (slots.modal_windows_open() != m.windows_drawn || opened_after_drawing(m, deps->inputs(), *deps.host))
      f.request_repaint();
  });
}

OwnedState<ModalsState> make_state(OwnedState<reading::HiddenBars> reading) {
  OwnedState<ModalsState> m(new ModalsState(std::move(reading)));
  // A channel for the update states from the start; no check runs on it until one is started.
  m->updates = std::make_shared<mr::UpdateChannel>();
  m->windows.update_sender = mr::UpdateChannel::sender(m->updates, {});
  return m;
}

void start_update_check(ModalsState& m, platform::shell::RepaintHandle wake, platform::shell::Instant now) {
  m.updates = std::make_shared<mr::UpdateChannel>();
  m.windows.update_sender = mr::UpdateChannel::sender(m.updates, [wake] { wake.request_repaint(); });
  // The request runs on a worker; the window's thread only hands it over. The worker says
  // Checking at once, and asks once the window has shown its first frame.
  auto after_first_frame = [gate = m.first_frame_shown, check = m.version_check](const std::string& url) {
    if (!gate->wait()) return base::Result<std::string>(base::err(std::string("window closed")));
    return check ? check(url) : base::Result<std::string>(base::err(std::string("no check")));
  };
  mr::updater::start_version_check_thread(m.workers, *m.windows.update_sender, after_first_frame);
  m.last_version_check = now;
}

bool bar_fixer_menu_open(const ModalsState& m) { return m.bar_fixer->menu.has_value(); }
OwnedState<bar_fixer::BarFixerState> make_bar_fixer() {
  return OwnedState<bar_fixer::BarFixerState>(new bar_fixer::BarFixerState());
}

ModalsState::ModalsState(OwnedState<reading::HiddenBars> reading)
    : musicxml_dialog(make_musicxml()), hidden_bars(std::move(reading)), bar_fixer(make_bar_fixer()), recap(make_recap()) {}
// The state's deleter is made in modals_recap.cpp, where the recap's windows are whole.
// A first check still waiting for the first frame asks nothing, so that the workers' join does
// not wait for a request.
ModalsState::~ModalsState() { first_frame_shown->give_up(); }

}  // namespace client::modals

namespace client::frame {
template struct StateFree<bar_fixer::BarFixerState>;
}  // namespace client::frame

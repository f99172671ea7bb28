// The dialogs as the rest of the application calls them: the one dialogs' file that sees the whole
// application. It gathers what the dialogs read of the others, hands their frame the calls to the
// dialogs that still read the application themselves, and carries out at once what they queued.
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include <imgui.h>

#include "client/src/app/app.hpp"
#include "client/src/library_window/library_window_state.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/bar_fixer_calls.hpp"
#include "client/src/bar_fixer/bar_fixer_state.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/app/commands_step.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/app/hidden_bars_calls.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/app/pages_calls.hpp"
#include "client/src/bar_fixer/modals_bar_fixer.hpp"
#include "client/src/modals/modals_parts.hpp"
#include "client/src/modals/modals_score_export.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/modals/modals_step.hpp"
#include "client/src/adding_pages/pages.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/app/score_playback_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/overlays/page_layers.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/document_actions/crop.hpp"
#include "client/src/document_actions/save.hpp"
#include "client/src/document_actions/score_map.hpp"
#include "client/src/history/history.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/modal_router/score_map_editor.hpp"
#include "client/src/os_open/os_open_state.hpp"
#include "client/src/rooms/lesson_recap_flow.hpp"
#include "client/src/rooms/recap_modal.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/rooms_frame/room_share_state.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/tools/access.hpp"
#include "client/src/tools/tool_type.hpp"
#include "shared/src/bar_fixer/session.hpp"
#include "shared/src/score_patch_engine/score_patch_engine.hpp"

namespace client::modals {

using app::AppServices;
using app::PdfViewerApp;

namespace mr = modal_router;
namespace da = document_actions;
namespace mx = document_actions::mx;

namespace {

mr::ModeKind mode_of(const PdfViewerApp& app) {
  return std::holds_alternative<app::mode::Room>(app.mode)            ? mr::ModeKind::Room
         : std::holds_alternative<app::mode::LocalDocument>(app.mode) ? mr::ModeKind::LocalDocument
                                                                      : mr::ModeKind::Dashboard;
}

// What the lesson recap's windows read of the rooms, and what their answers ask of the others.
app::RecapInputs recap_inputs(const PdfViewerApp& app) {
  app::RecapInputs in;
  if (app.rooms) in.students = app.rooms->students.get();
  in.has_score = app.document && app.document->pdf_bytes.has_value();
  in.repaint = app.repaint;
  return in;
}

// What the recap's answers ask of the application.
class AppRecap final : public RecapActions {
 public:
  explicit AppRecap(PdfViewerApp& app) : app_(app) {}
  std::optional<std::filesystem::path> save_path(std::string suggested) const override {
    app::DocumentsState& d = *app_.documents;
    // A run without a window opens no dialog and saves no snapshot.
    if (!d.dialogs) return std::nullopt;
    return d.dialogs->save_file("Save the recap as PDF", "PDF", {"pdf"}, suggested);
  }
  void close_to_dashboard() const override { app_.close_to_dashboard(); }
  // The snapshot: the annotated PDF with every mark, exported straight to the file the recap asks
  // for (its own "recap.pdf" in a fresh private folder), its marks drawn at the zoom the score is
  // shown at, as the plain export draws them.
  base::Result<void> snapshot(const std::filesystem::path& file) const override {
    if (!app_.document->pdf_bytes) return base::err(std::string(::client::rooms::recap::kNoScore));
    base::Result<void> wrote = base::err(std::string(::client::rooms::recap::kNoScore));
    app::documents::with_session(app_, [&](da::DocumentSession& s, da::DocumentWorld& world) {
      if (!s.pdf_bytes) return;
      wrote = da::export_snapshot(s, file);
      // The recap's window shows the failure; standard error keeps it, as the export commands do.
      if (!wrote && world.err_line) world.err_line(fmt::format("Failed to export PDF: {}", wrote.error()));
    });
    return wrote;
  }

 private:
  PdfViewerApp& app_;
};

app::RecapCalls recap_calls(PdfViewerApp& app) {
  app::RecapCalls c;
  c.actions = std::make_shared<AppRecap>(app);
  c.dialogs = app.documents->dialogs.get();
  return c;
}

// What the erase question reads and writes of the board and the settings, and what its answer
// asks of the others.
app::OwnerEraseInputs owner_erase_inputs(PdfViewerApp& app) {
  app::OwnerEraseInputs in;
  if (app.board && app.board->tools) {
    ::client::board::BoardTools& t = *app.board->tools;
    in.question = &t.owner_erase;
    in.written = t.written.get();
  }
  if (app.annotations) in.doc = app.annotations->doc.get();
  if (const auto* room = std::get_if<app::mode::Room>(&app.mode)) in.room_code = room->code;
  if (app.history) in.muted_rooms = &history::erase_warning_muted_rooms(*app.history);
  return in;
}

// What the erase question's answer asks of the application.
class AppOwnerErase final : public app::OwnerEraseCalls {
 public:
  explicit AppOwnerErase(PdfViewerApp& app) : app_(app) {}
  void save_settings() const override { history::save(*app_.history); }
  void forget_erased(const tools::SelectedItem& gone) const override { app_.forget_erased(gone); }
  void comments_changed() const override { app::rooms::cache_current_room_comments(app_); }
  void marks_changed() const override { app::erasure_to_room(app_); }

 private:
  PdfViewerApp& app_;
};

// What the bar fixer's card and menu read of the others.
bar_fixer::BarFixerDialogInputs bar_fixer_inputs(const PdfViewerApp& app) {
  bar_fixer::BarFixerDialogInputs in;
  in.reading = app::hidden_bars::pages(app);
  in.tool = tool_in_hand(app);
  in.repaint = app.repaint;
  return in;
}

// What the bar fixer's page layers and card ask of the application where they show it.
class AppFixerReads final : public bar_fixer::BarFixerReads {
 public:
  AppFixerReads(PdfViewerApp& app, const bar_fixer::Deps& fixer) : app_(app), fixer_(fixer) {}
  std::string reading_hash() const override { return modals::reading_hash(app_); }
  std::string owner() const override { return bar_fixer::confirming_account(app_); }
  std::vector<shared::glyph_overrides::UnknownGlyph> unknown_glyphs(std::size_t page) const override {
    return app_.unknown_glyphs_on(page);
  }
  std::map<std::string, std::vector<shared::glyph_overrides::Box>> font_boxes(std::size_t page) const override {
    return app_.font_boxes_on(page);
  }
  std::vector<shared::glyph_overrides::SystemHandle> system_handles(std::size_t page) const override {
    return app_.system_handles_on(page);
  }
  std::vector<shared::glyph_overrides::ScoreFont> fonts() const override {
    return app_.score_fonts_on(app_.board->canvas.current_page);
  }

 private:
  PdfViewerApp& app_;
  const bar_fixer::Deps fixer_;
};

// What the bar fixer's page layers read of the others, with `view` the read-only host they gather
// the session's fixes through.
bar_fixer::BarFixerPageInputs bar_fixer_page_inputs(PdfViewerApp& app, const bar_fixer::Deps& fixer,
                                                   bar_fixer::DeskView& view) {
  bar_fixer::BarFixerPageInputs in;
  in.tool = tool_in_hand(app);
  in.reading = app::hidden_bars::pages(app);
  in.theme = history::chosen_theme(*app.history);
  in.view = &view;
  in.confirmed = &history::audition_confirmed_bars(*app.history);
  in.note_format = app.history->config.audition_note_format;
  in.reads = std::make_shared<AppFixerReads>(app, fixer);
  return in;
}

// What the score map's windows read of the open score and of the board.
class AppScoreMap final : public app::ScoreMapInputs {
 public:
  explicit AppScoreMap(PdfViewerApp& app) : app_(app) {}
  void with_session(const std::function<void(da::DocumentSession&, da::DocumentWorld&)>& call) const override {
    app::documents::with_session(app_, call);
  }
  bool write_score_map(const std::optional<shared::score_map::ScoreMap>& map) const override {
    return app_.write_score_map(map);
  }
  void page_view(std::size_t page, modal_router::score_map_ui::PageView& view) const override {
    if (!app_.board) return;
    const auto& pages = app_.board->pages;
    if (page < pages.sizes.size() && pages.sizes[page].width > 0) {
      view.width = pages.sizes[page].width;
      view.height = pages.sizes[page].height;
    }
    if (page < pages.textures.size() && !pages.textures[page].placeholder) view.texture = pages.textures[page].handle;
  }

 private:
  PdfViewerApp& app_;
};

// Whether the erase question is asked or waits for the eraser's press to end.
void owner_erase_dialogs(const PdfViewerApp& app, mr::OpenDialogs& d) {
  if (app.board && app.board->tools)
    d.owner_erase = !app.board->tools->owner_erase.pending_owner_erase.empty() || app.board->tools->owner_erase.owner_erase_prompt;
}

// The other modules' windows that the router orders the dialogs among.
mr::OpenDialogs others_open(const PdfViewerApp& app) {
  mr::OpenDialogs d;
  if (app.adding_pages) {
    d.merge_modal_open = app.adding_pages->merge.has_value();
    d.blank = app.adding_pages->blank_dialog.has_value();
  }
  if (app.ticks) {
    d.score_map_job = app.ticks->score_map.job.has_value();
    d.score_map_editor = app.ticks->score_map.editor.has_value();
  }
  if (app.rooms && app.rooms->students) {
    d.student_claim = app.rooms->students->claim.has_value();
    d.recap_close_prompt = app.rooms->students->recap_prompt;
    d.lesson_recap = app.rooms->students->recap.has_value();
  }
  owner_erase_dialogs(app, d);
  d.room_window = app.rooms && app.rooms->share && app.rooms->share->open;
  // The preferences window is drawn elsewhere; the bar fixer's card gives way to it too.
  d.preferences = app.ticks && app.ticks->preferences_open;
  d.bar_fixer_tool = app.chrome && tool_in_hand(app) == tools::ToolType::BarFixer;
  return d;
}

// What the dialogs read of the application now.
ModalsInputs inputs(const PdfViewerApp& app) {
  ModalsInputs in;
  in.mode = mode_of(app);
  if (const auto* room = std::get_if<app::mode::Room>(&app.mode)) in.room_host = room->hosted;
  if (app.document) in.pdf_bytes = app.document->pdf_bytes;
  if (app.board) in.page_sizes = app.board->pages.sizes;
  if (app.documents) {
    in.document_generation = app.documents->generation;
    in.no_file_dialogs = app.documents->dialogs == nullptr;
    in.dialogs = app.documents->dialogs.get();
    in.qr_export_pending = app.documents->qr_export.pending_qr_export.has_value();
  }
  if (app.os_open) in.pending_os_open = &app.os_open->pending_os_open;
  in.others = others_open(app);
  if (app.history) {
    in.theme = history::chosen_theme(*app.history);
    in.verdict_picture = history::audition_verdict_picture(*app.history);
  }
  return in;
}

// What the score export asks of the application.
class AppScoreExport final : public ScoreExportCalls {
 public:
  explicit AppScoreExport(PdfViewerApp& app) : app_(app) {}
  std::optional<da::ScoreReading> reading() const override {
    PdfViewerApp& app = app_;
    const auto pages = app::hidden_bars::pages(app);
    if (!pages) return std::nullopt;
    da::ScoreReading reading;
    reading.pages = pages;
    reading.fingerprint = app::hidden_bars::fingerprint(app);
    // The bars the user confirmed in the bar fixer go into the export as they are.
    const auto& keys = history::audition_confirmed_bars(*app.history);
    const std::string owner = bar_fixer::confirming_account(app);
    reading.edits.confirmed = mx::confirmed_bars(*reading.pages, *reading.fingerprint, owner,
                                                 std::vector<std::string>(keys.begin(), keys.end()));
    // The stored corrections of printed notes go in as the pitch edits and added notes they mean.
    // So do the notes the reader left out of refused bars that the user confirmed were heard.
    auto fixes = shared::score_patch_engine::page_fixes(*reading.pages, app::score_playback::fixes_and_heard(app));
    reading.edits.pitch_edits = std::move(fixes.pitch_edits);
    reading.edits.added_notes = std::move(fixes.added_notes);
    return reading;
  }
  void store_export_format(mx::ExportFormat format) const override {
    history::set_export_format(*app_.history, format);
    history::save(*app_.history);
  }
  void with_session(const std::function<void(da::DocumentSession&, da::DocumentWorld&)>& call) const override {
    app::documents::with_session(app_, call);
  }
  bool fix_left_out_bar(const ui::musicxml_export_dialog::LeftOutBar& row) const override { return modals::fix_left_out_bar(app_, row); }
  void save_musicxml_export() const override { app_.save_musicxml_export(); }

 private:
  PdfViewerApp& app_;
};

// What the score export reads of the application now.
ScoreExportInputs score_export_inputs(PdfViewerApp& app) {
  ScoreExportInputs in;
  in.pages = app::hidden_bars::pages(app);
  in.export_format = history::export_format(*app.history);
  in.calls = std::make_shared<AppScoreExport>(app);
  return in;
}

// The application as the dialogs' frame sees it: the calls to the dialogs that read the
// application themselves, to the modules that carry out the dialogs' answers, and to the
// document commands the dialogs open over.
class AppModals final : public Host {
 public:
  explicit AppModals(PdfViewerApp& app) : app_(app) {}
  ModalsInputs inputs() const override { return modals::inputs(app_); }
  mr::OpenDialogs others() const override { return others_open(app_); }
  void carry_out_asked(std::size_t from) const override { app::command_step::carry_out_asked(app_, from); }
  void open_crop() const override { app_.open_crop_modal(); }
  void export_pdf() const override { modals::export_pdf(app_); }
  void export_score() const override { app_.request_export_musicxml(); }
  void room_recap() const override { open_room_recap(app_); }
  void upkeep(platform::shell::Frame& f) const override {
    PdfViewerApp& app = app_;
    bar_fixer::BarFixerFrameInputs in;
    in.tool = tool_in_hand(app);
    in.document_generation = app::documents::generation(app);
    in.read = app::hidden_bars::pages(app) != nullptr;
    bar_fixer_frame(*app.modals->bar_fixer, in, f);
  }
  void draw(mr::Step step, platform::shell::Frame& f) const override {
    PdfViewerApp& app = app_;
    switch (step) {
      case mr::Step::Merge:
        if (app.adding_pages) adding_pages::merge_dialog_step(*app.adding_pages, app::pages_calls::deps(app), f);
        break;
      case mr::Step::BlankPage:
        if (app.adding_pages && app.adding_pages->blank_dialog) {
          app.render_blank_modal();
          f.request_repaint();
        }
        break;
      case mr::Step::RoomWindow:
        if (app.rooms) rooms_frame::room_window_step(*app.rooms, app::rooms::deps(app), f);
        break;
      case mr::Step::MusicXmlExport:
        if (score_export_open(*app.modals)) draw_musicxml(*app.modals, score_export_inputs(app));
        break;
      case mr::Step::StudentPassClaim:
        if (app.rooms) rooms_frame::claim_window(*app.rooms, app.repaint);
        break;
      case mr::Step::EndOfLessonQuestion: draw_recap_prompt(*app.modals, recap_inputs(app), recap_calls(app)); break;
      case mr::Step::LessonRecap: draw_recap(*app.modals, recap_inputs(app), recap_calls(app), *app.commands); break;
      case mr::Step::BarFixerCard: {
        bar_fixer::BarFixerState& bf = *app.modals->bar_fixer;
        const bar_fixer::Deps d = bar_fixer::deps(app);
        bar_fixer::DeskCalls fixer(bf, d);
        take_up_bar_fixer(bf, bar_fixer_inputs(app), fixer);
        // Gathered once the fixer took up its bar, so that the card shows that bar.
        bar_fixer::DeskView view(bf, d);
        draw_bar_fixer_card(bf, card_inputs(app, d, view), fixer);
        break;
      }
      case mr::Step::OwnerErase:
        app.render_owner_erase_prompt();
        break;
      case mr::Step::BarFixerMenu:
      {
        const bar_fixer::Deps d = bar_fixer::deps(app);
        bar_fixer::DeskCalls fixer(*app.modals->bar_fixer, d);
        draw_bar_fixer_menu(*app.modals->bar_fixer, bar_fixer_inputs(app), fixer);
        break;
      }
      case mr::Step::ScoreMap:
        if (app.ticks) draw_score_map_windows(app.ticks->score_map, AppScoreMap(app));
        break;
      default: break;
    }
  }
  void apply_crop(const geometry::DocumentCrop& crop) const override { (void)app_.apply_document_crop(crop); }
  std::uint64_t page_texture(std::size_t page) const override {
    if (!app_.board) return 0;
    const auto& t = app_.board->pages.textures;
    return page < t.size() && !t[page].placeholder ? t[page].handle : 0;
  }
  void answer_export(bool include_masking_tape, bool qr_codes) const override {
    auto& state = app_.documents->export_state;
    state.include_masking_tape = include_masking_tape;
    state.dialog.reset();
    if (qr_codes)
      app_.export_pdf_with_audio_qr_action();
    else
      app_.export_pdf_action(ImGui::GetCurrentContext());
  }
  void drop_export(bool include_masking_tape) const override {
    app_.documents->export_state.include_masking_tape = include_masking_tape;
    app_.documents->export_state.dialog.reset();
  }
  void store_verdict_picture(bool shown) const override {
    history::set_audition_verdict_picture(*app_.history, shown);
    history::save(*app_.history);
  }
  mr::ModeKind mode() const override { return mode_of(app_); }
  std::optional<std::string> open_file(const std::filesystem::path& p) const override {
    // A sidecar whose PDF the user is still choosing has not failed: it opens with the answer.
    if (auto opened = app_.open_file_path(p); !opened && !documents::still_asking(opened)) return opened.error();
    return std::nullopt;
  }
  void clear_undo() const override { app_.clear_annotation_undo(); }
  std::shared_ptr<const ModalsCalls> lasting() const override { return std::make_shared<AppModals>(app_); }
  void before_exit() const override {
    app_.autosave_annotations();
    if (app_.history) (void)app_.history->try_save();
  }
  void comments_body(float width, bool& open) const override { app::rooms::comments_panel_body(app_, width, open); }
  void render_frame_modals(platform::shell::Frame& f) const override { app_.render_frame_modals(f); }
  void render_search_window(platform::shell::Frame& f) const override { app_.render_search_window(f); }

 private:
  PdfViewerApp& app_;
};

}  // namespace

// What the bar fixer's card reads of the others, through `view` the read-only host.
bar_fixer::BarFixerCardInputs card_inputs(PdfViewerApp& app, const bar_fixer::Deps& fixer,
                                         shared::bar_fixer::FixerHost& view) {
  bar_fixer::BarFixerCardInputs in;
  in.view = &view;
  in.reads = std::make_shared<AppFixerReads>(app, fixer);
  in.speed = app.history->config.audition_speed;
  in.note_format = history::audition_note_format(*app.history);
  in.patches = bar_fixer::bar_fix_patches(app);
  // A page to scroll to, or a place on a page still to be centred (the fixer's own bar brought
  // into view): the bar's rectangle of the last frame is not yet where the board will show it.
  in.scrolling = app.board->canvas.scroll_request.has_value() || app.board->canvas.reveal.has_value();
  return in;
}

void export_pdf(PdfViewerApp& app) { app.request_export_pdf(ImGui::GetCurrentContext()); }

Deps deps(PdfViewerApp& app) { return {std::make_shared<AppModals>(app), app.commands.get()}; }

void export_musicxml(PdfViewerApp& app) {
  if (!app.document->pdf_bytes) return;
  if (app::hidden_bars::pages(app)) {
    open_score_export(*app.modals, score_export_inputs(app));
    return;
  }
  // The reading starts now if it waits to be wanted; the export is asked for again once it is there.
  app::hidden_bars::ensure_reading(app);
  app.toast("The score is still being read.");
}

void read_score_in_view(PdfViewerApp& app) { app::hidden_bars::ensure_reading(app); }

bool score_reading_running(const PdfViewerApp& app) { return app::hidden_bars::reading_running(app); }

std::shared_ptr<const mx::Pages> score_reading(const PdfViewerApp& app) { return app::hidden_bars::pages(app); }

std::optional<shared::bar_verdict::ReportScore> reading_identity(const PdfViewerApp& app) {
  const auto fp = app::hidden_bars::fingerprint(app);
  if (!fp) return std::nullopt;
  return shared::bar_verdict::ReportScore{fp->hash, fp->page_count, fp->producer, fp->font_names};
}

std::string reading_hash(const PdfViewerApp& app) {
  const auto fp = app::hidden_bars::fingerprint(app);
  return fp ? fp->hash : std::string();
}

bool fix_left_out_bar(PdfViewerApp& app, const ui::musicxml_export_dialog::LeftOutBar& row) {
  const bar_fixer::Deps d = bar_fixer::deps(app);
  bar_fixer::DeskCalls fixer(*app.modals->bar_fixer, d);
  if (!take_up_left_out_bar(*app.modals->bar_fixer, bar_fixer_inputs(app), fixer, row)) return false;
  close_score_export(*app.modals);
  return true;
}


bool may_edit_score(const PdfViewerApp& app) {
  return !(std::holds_alternative<app::mode::Room>(app.mode) && app.room && sync::read_only(*app.room));
}

void set_recap_room(PdfViewerApp& app, ::client::rooms::recap::RecapRoom room) {
  set_recap_room(*app.modals, std::move(room));
}

const ::client::rooms::recap::RecapLayout& recap_buttons(const PdfViewerApp& app) { return recap_buttons(*app.modals); }

void open_lesson_recap(PdfViewerApp& app, ::client::rooms::recap::RecapRoom room, bool leave_after_send) {
  open_lesson_recap(*app.modals, recap_inputs(app), std::move(room), leave_after_send);
}

void open_room_recap(PdfViewerApp& app) { open_lesson_recap(app, app::rooms::recap_room(app), false); }

std::optional<canvas::overlays::FixesPage> bar_fix_page(PdfViewerApp& app, std::uint16_t page,
                                                        const platform::crdt::Doc& doc) {
  const bar_fixer::Deps d = bar_fixer::deps(app);
  bar_fixer::DeskView view(*app.modals->bar_fixer, d);
  return bar_fix_page(*app.modals->bar_fixer, bar_fixer_page_inputs(app, d, view), page, doc);
}

std::optional<canvas::overlays::BarFixerPage> bar_fixer_page(PdfViewerApp& app, std::uint16_t page) {
  const bar_fixer::Deps d = bar_fixer::deps(app);
  bar_fixer::DeskView view(*app.modals->bar_fixer, d);
  auto out = bar_fixer_page(*app.modals->bar_fixer, bar_fixer_page_inputs(app, d, view), page);
  // The doubts' tags and the dial's label are laid out in the font they are drawn in.
  if (out)
    out->measure = [](const std::string& text, float size) {
      const theme::Vec2 v = theme::measure_text(text, size);
      return ::client::tools::audition::Vec2{v.x, v.y};
    };
  return out;
}

namespace {

// The bar fixer's layers over the application's pages.
class AppBarFixLayers final : public canvas::overlays::BarFixerLayers {
 public:
  explicit AppBarFixLayers(PdfViewerApp& app) : app_(app) {}
  std::optional<canvas::overlays::BarFixerPage> bar_fixer(std::uint16_t page) const override {
    return bar_fixer_page(app_, page);
  }
  std::optional<canvas::overlays::FixesPage> fixes(std::uint16_t page, const platform::crdt::Doc* doc) const override {
    if (doc == nullptr) return std::nullopt;
    return bar_fix_page(app_, page, *doc);
  }
  void bar_band_drawn(const theme::Rect& band) const override {
    app_.modals->bar_fixer->bar_rect = modal_router::ScreenRect{band.min.x, band.min.y, band.max.x, band.max.y};
  }
  bool take_fix_written() const override { return std::exchange(app_.modals->bar_fixer->patches_changed, false); }

 private:
  PdfViewerApp& app_;
};

}  // namespace

std::unique_ptr<const canvas::overlays::BarFixerLayers> bar_fix_layers(PdfViewerApp& app) {
  return std::make_unique<const AppBarFixLayers>(app);
}

void open_bar_fixer_menu(PdfViewerApp& app, theme::Vec2 screen, std::size_t page, float x, float y) {
  app.modals->bar_fixer->menu = bar_fixer::BarFixerState::Menu{screen, page, x, y};
}

bool fix_measure(PdfViewerApp& app, std::uint64_t page, std::uint64_t measure) {
  const bar_fixer::Deps d = bar_fixer::deps(app);
  bar_fixer::DeskCalls fixer(*app.modals->bar_fixer, d);
  return fix_measure(*app.modals->bar_fixer, bar_fixer_inputs(app), fixer, page, measure);
}

void bar_fixer_toggle_audition(PdfViewerApp& app) { bar_fixer::bar_fixer_toggle_audition(app); }
bool bar_fixer_is_playing(PdfViewerApp& app) { return bar_fixer::is_playing(*app.modals->bar_fixer); }
void bar_fixer_stop(PdfViewerApp& app) { bar_fixer::stop_player(*app.modals->bar_fixer); }
void bar_fixer_walk_history(PdfViewerApp& app, bool undo) { bar_fixer::walk_history(app, undo); }

tools::ToolType tool_in_hand(const PdfViewerApp& app) { return app.chrome->current_tool; }
void put_tool_in_hand(PdfViewerApp& app, tools::ToolType tool) { app.chrome->current_tool = tool; }

void spawn_worker(PdfViewerApp& app, std::function<void()> job) { app.modals->workers.spawn(std::move(job)); }

bool update_pending_shows_window(PdfViewerApp& app) {
  const bool pending = modal_router::blocks_rooms(app.modals->windows.update_status);
  if (pending) app.modals->windows.show_update_window = true;
  return pending;
}

bool comments_panel_shown(const PdfViewerApp& app) { return app.modals && app.modals->comments_panel_open; }

}  // namespace client::modals
namespace client::app {

// The question before erasing other people's marks, over the marks the Eraser collected.
void PdfViewerApp::render_owner_erase_prompt() {
  if (!modals) return;
  modals::render_owner_erase_prompt(*modals, modals::owner_erase_inputs(*this), modals::AppOwnerErase(*this));
}

instrument_steps::AuditionVerdicts& audition_verdict::state(PdfViewerApp& app) { return app.modals->verdicts; }

void PdfViewerApp::request_export_musicxml() { ::client::modals::export_musicxml(*this); }

void PdfViewerApp::save_musicxml_export() {
  if (modals) ::client::modals::save_score_export(*modals, ::client::modals::score_export_inputs(*this));
}

void PdfViewerApp::render_frame_modals(platform::shell::Frame& f) {
  const ::client::modals::Deps d = ::client::modals::deps(*this);
  ::client::modals::render_frame_modals(*modals, d->inputs(), *d.host, *d.queue, f);
}

void PdfViewerApp::render_search_window(platform::shell::Frame& f) {
  ::client::modals::render_search_step(*modals, ::client::modals::deps(*this)->inputs(), f);
}

}  // namespace client::app

#include "client/src/adding_pages/pages.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "client/src/board/board_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/document_actions/library_glue.hpp"
#include "client/src/document_actions/open_steps.hpp"
#include "client/src/document_actions/save.hpp"
#include "client/src/document_actions/session.hpp"
#include "client/src/documents/documents.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/history/history.hpp"
#include "client/src/ui/chrome/blank_actions.hpp"
#include "client/src/pdf/engine.hpp"
#include "client/src/pdf/page_merge.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/room_people.hpp"
#include "client/src/sync/room_session.hpp"
#include "platform/src/crdt/doc.hpp"
#include "platform/src/shell/app.hpp"
#include "client/src/frame/state_free.hpp"

namespace client::adding_pages {

namespace fs = std::filesystem;
namespace da = document_actions;
namespace mode = model::mode;

namespace {

// A score pages can go into: the user's own file, or the score of the room this client is in.
bool has_score(const Deps& d) {
  if (!d.document->pdf_bytes) return false;
  if (std::holds_alternative<mode::Room>(*d.mode)) return true;
  return d.document->path.has_value() && std::holds_alternative<mode::LocalDocument>(*d.mode);
}

// Why this participant may not add pages to the room's score, or nothing when they may: the
// room's score is every participant's, and one who may only view it changes nothing of it.
std::optional<std::string> refusal(const Deps& d) {
  if (std::holds_alternative<mode::Room>(*d.mode) && d.room && sync::read_only(*d.room))
    return std::string("Pages cannot be added: you may only view this room's score.");
  return std::nullopt;
}

}  // namespace

// The merged score written over its file first (a backup made once); only then do the marks
// move, the score reload, its marks' file (with the embedded copy) get saved, and the toast say
// how many pages came. A failed write leaves everything as it was and says so: marks moved down
// for pages that the file on disk does not have would sit on the wrong pages of the score its
// sidecar is saved beside, and be saved there. In a room nothing
// is written here: the new score goes to the room, with the marks moved with their pages, and so
// to every participant.
void finish_splice(const Deps& d, std::vector<std::uint8_t> merged, std::uint64_t added,
                   bool at_bottom) {
  // Editing blocked since the dialog opened: the new score is dropped and nothing changes.
  if (d->edits_blocked() || d->timeline_open()) return;
  const mode::Room* room = std::get_if<mode::Room>(d.mode);
  std::string backup_failure;
  if (!room && d.document->path) {
    auto written = pdf::write_spliced_file(*d.document->path, merged, &backup_failure);
    // A backup that could not be made is a line on the error output; the pages still go in.
    if (!backup_failure.empty()) std::fprintf(stderr, "Failed to back up original PDF: %s\n", backup_failure.c_str());
    if (!written) {
      std::fprintf(stderr, "Failed to write merged PDF: %s\n", written.error().c_str());
      board::show_toast(*d.board, "Could not save the merged PDF: " + written.error());
      return;
    }
  }
  std::vector<std::uint8_t> for_room;
  if (room) for_room = merged;
  const auto marker = d.documents->session.blank_color;
  const std::size_t in_view = d.board->canvas.current_page;
  d->with_session([&](da::DocumentSession& s, da::DocumentWorld& world) {
    if (!at_bottom && s.doc) sidecar::shift_page_indices(*s.doc, added);
    // The spliced document starts its undo afresh: what was drawn before the pages went in
    // cannot be taken back over marks that have moved with them.
    s.fresh_undo();
    da::open_steps::load_opened_pdf(s, world, std::move(merged));
    s.blank_color = marker;
  });
  // The shift is recorded for the room's other participants once the document is the
  // application's again.
  if (!at_bottom) d->record_page_shift(added);
  // The File menu's Save, once the new score is the document's: it reads the marks where they
  // moved to, embeds the merged PDF and is what the autosave compares against from then on.
  // (A score with no file has no marks' file beside it either: nothing is saved, nor asked where.)
  if (!room && d.document->path) d->save_annotations_action(false);
  platform::crdt::Doc* doc = d.annotations->get();
  if (room && d.room && doc) (void)sync::send_replaced_document(*d.room, *doc, room->code, std::move(for_room));
  board::show_toast(*d.board, pdf::added_pages_toast(static_cast<std::uint32_t>(added)));
  // The reload starts the board afresh; new pages before the first move the page in view down
  // with its music.
  if (d.queue)
    frame::commands::ask_page(
        *d.queue, {at_bottom ? in_view : in_view + static_cast<std::size_t>(added), frame::commands::PageMove::Turn});
}

void follow_page_shift(PagesState& p, const Deps& d, bool first) {
  const sidecar::pages::ShiftAdoption a = sidecar::pages::adopt_page_shift(d->read_page_shift(), first,
                                                                           p.last_seen_shift, d.board->canvas.current_page);
  p.last_seen_shift = a.last_seen;
  if (!a.scroll) return;
  if (d.queue) frame::commands::ask_page(*d.queue, {a.current_page, frame::commands::PageMove::Turn});
}

namespace {

base::Result<std::vector<std::uint8_t>> read_file(const fs::path& path) {
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return base::err(std::error_code(errno != 0 ? errno : EIO, std::generic_category()).message());
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The source's pages are drawn for the tiles at this many pixels a point.
constexpr float kPreviewScale = 0.35f;
// What the dialog says above its tiles when the source's pages cannot be read.
constexpr const char* kPreviewErrorPrefix = "Could not read that PDF: ";

void drop_preview_textures(PagesState& p, const Deps& d) {
  for (const std::uint64_t t : p.preview_textures) d.board->textures->release(t);
  p.preview_textures.clear();
}

void drop_previews(PagesState& p, const Deps& d) {
  p.previews.reset();
  drop_preview_textures(p, d);
}

}  // namespace

void close_merge_modal(PagesState& p, const Deps& d) {
  drop_previews(p, d);
  if (p.merge) p.merge_at_bottom = p.merge->at_bottom;
  p.merge.reset();
  p.merge_source.clear();
}

namespace {

// What the preview's worker sent since the last frame: the page sizes give the source's page
// count and one white placeholder tile a page, in page order, in place of every tile before; each
// page's picture then takes its placeholder's place as it comes. When the source cannot be read
// the dialog says why and its strip stays empty.
void take_previews(PagesState& p, const Deps& d) {
  while (p.previews) {
    base::Received<pdf::PdfLoadMessage> got = p.previews->try_recv();
    if (!got) {
      // The worker has ended without a last word: nothing more comes.
      if (got.is_disconnected()) p.previews.reset();
      break;
    }
    pdf::PdfLoadMessage& m = *got;
    if (auto* sizes = std::get_if<pdf::PageSizes>(&m)) {
      const std::size_t n = sizes->sizes.size();
      if (p.merge) p.merge->source_page_count = static_cast<std::uint32_t>(n);
      drop_preview_textures(p, d);
      const pdf::RgbaImage white{1, 1, {255, 255, 255, 255}};
      p.preview_textures.reserve(n);
      for (std::size_t i = 0; i < n; ++i)
        p.preview_textures.push_back(d.board->textures->upload(fmt::format("merge_preview_{}_ph", i), white, true));
      if (p.merge) p.merge->previews = p.preview_textures;
    } else if (auto* page = std::get_if<pdf::PageImage>(&m)) {
      if (page->page >= p.preview_textures.size()) continue;
      const std::uint64_t picture =
          d.board->textures->upload(fmt::format("merge_preview_{}", page->page), page->image, true);
      d.board->textures->release(p.preview_textures[page->page]);
      p.preview_textures[page->page] = picture;
      if (p.merge) p.merge->previews = p.preview_textures;
    } else if (std::holds_alternative<pdf::Done>(m)) {
      p.previews.reset();
    } else if (auto* error = std::get_if<pdf::Error>(&m)) {
      p.previews.reset();
      if (p.merge) {
        p.merge->error = kPreviewErrorPrefix + error->text;
        if (!p.merge->previews) p.merge->previews.emplace();  // no pictures are coming: no spinner
      }
    }
  }
}

// A new score of blank Letter pages: written where the user says (through a temporary file
// renamed into place, so a failed write leaves nothing half-written), then opened as the score.
void make_new_blank_score(const Deps& d, const ui::chrome::BlankNewScore& fresh) {
  const pdf::BlankPdfSpec spec =
      ui::blank_modal::new_score_spec(ui::blank_modal::Confirm{fresh.color, ui::blank_modal::BlankPlacement::NewScore, fresh.count});
  const std::uint32_t pages = spec.page_count;
  auto made = pdf::generate_blank_pdf(spec);
  if (auto* failure = std::get_if<pdf::BlankPdfError>(&made)) {
    board::show_toast(*d.board, failure->text());
    return;
  }
  const auto& bytes = std::get<std::vector<std::uint8_t>>(made);
  // A run without the desktop's dialogs asks for no file, and so makes no score.
  da::Dialogs* dialogs = d.documents->dialogs.get();
  if (!dialogs) return;
  std::optional<fs::path> chosen;
  {
    // The dialog runs beside the frames: the score is made again with the file chosen.
    da::ResumeWith resume(dialogs, [d, fresh] { make_new_blank_score(d, fresh); });
    chosen = dialogs->save_file("Save the new score", "PDF Document", {"pdf"}, "Blank Score.pdf");
  }
  if (!chosen) return;
  const fs::path path = pdf::new_score_path(*chosen);
  base::Result<void> wrote = base::Result<void>();
  std::string system_error;
  d->with_session([&](da::DocumentSession&, da::DocumentWorld& world) {
    wrote = da::write_out(world, path, std::span<const std::uint8_t>(bytes), &system_error);
  });
  if (!wrote) {
    // The system's reason ("No such file or directory"); the writer's sentence only where the
    // system gave none.
    board::show_toast(*d.board, "Could not save the new score: " + (system_error.empty() ? wrote.error() : system_error));
    return;
  }
  // The opening tells its own failures; the one it leaves unsaid (a file it refuses before reading
  // it) is shown in its own words. A score that did not open gets no marker and no success toast.
  const std::size_t told = d.board->toasts.size();
  if (auto opened = d->open_file(path); !opened) {
    if (d.board->toasts.size() == told) board::show_toast(*d.board, opened.error());
    return;
  }
  d->history()->mark_blank_origin(path.string(), {fresh.color.r, fresh.color.g, fresh.color.b});
  d.documents->session.blank_color = {fresh.color.r, fresh.color.g, fresh.color.b};
  board::show_toast(*d.board, pdf::new_blank_score_toast(pages));
}

void draw_merge(PagesState& p, const Deps& d) {
  if (!p.merge) return;
  // The room's note follows the mode: a room joined or left while the dialog is open shows it.
  p.merge->in_room = std::holds_alternative<mode::Room>(*d.mode);
  const pdf::page_ops::MergeDialogAnswer answer = pdf::page_ops::render_merge_modal(*p.merge, d.modal_rule);
  p.merge_add_button = answer.add_button;
  p.merge_cancel_button = answer.cancel_button;
  if (answer.cancel) {
    d->close_merge_modal();
    return;
  }
  if (answer.apply) d->apply_merge();
}

// The colour of a confirmed dialog is the one it opens with next time.
void remember_blank_color(const Deps& d, pdf::PageColor c) {
  history::HistoryManager& h = *d->history();
  h.config.last_blank_page_color = {c.r, c.g, c.b};
  h.save();
}

}  // namespace

void render_blank_modal(PagesState& p, const Deps& d) {
  if (!p.blank_dialog) return;
  const ui::chrome::BlankModalStep step = ui::chrome::render_blank_modal(p.blank_dialog, d->history()->config.theme, &p.blank_buttons);
  if (const auto* insert = std::get_if<ui::chrome::BlankInsert>(&step)) {
    remember_blank_color(d, insert->color);
    d->apply_insert_blank(insert->count, insert->color, insert->at_bottom);
  } else if (const auto* fresh = std::get_if<ui::chrome::BlankNewScore>(&step)) {
    remember_blank_color(d, fresh->color);
    make_new_blank_score(d, *fresh);
  }
}

void handle_add_pages_action(const Deps& d) {
  if (auto why = refusal(d)) {
    board::show_toast(*d.board, *why);
    return;
  }
  // A run without the desktop's dialogs has no file to add pages from (its tests hand one to
  // open_merge_source themselves).
  if (!d.documents->dialogs) return;
  std::optional<fs::path> chosen;
  {
    // The dialog runs beside the frames, as the other file dialogs do: the window goes on
    // answering while the user looks for the file, and the command runs again with the choice.
    da::ResumeWith resume(d.documents->dialogs.get(), [d] { handle_add_pages_action(d); });
    // The dialog shows these kinds in either letter case ("Scan.PDF", "IMG_0412.JPG").
    chosen = documents::pick_file_to_open(*d.documents, d.library_runtime, "Add pages from", "PDF or picture",
                                          {"pdf", "png", "jpg", "jpeg", "webp", "gif", "bmp", "tiff"});
  }
  if (chosen) d->open_merge_source(*chosen);
}

void open_merge_source(PagesState& p, const Deps& d, const fs::path& path, pdf::RepaintFn repaint) {
  auto bytes = read_file(path);
  if (!bytes) {
    board::show_toast(*d.board, "Could not read that file: " + bytes.error());
    return;
  }
  auto source = pdf::source_pdf_bytes(path.filename().string(), *bytes);
  if (!source) {
    board::show_toast(*d.board, source.error());
    return;
  }
  // A source picked while the dialog is open takes its place, and its preview starts afresh.
  drop_previews(p, d);
  pdf::page_ops::MergeDialogState state;
  state.source_path = path.string();
  state.has_source_bytes = true;
  state.at_bottom = p.merge ? p.merge->at_bottom : p.merge_at_bottom;
  state.in_room = std::holds_alternative<mode::Room>(*d.mode);
  p.merge = std::move(state);
  p.merge_source = std::move(*source);
  // The pages are drawn nearest the first first, each sent as it is done.
  p.previews = pdf::start_pdf_load(base::SharedBytes(p.merge_source), std::move(repaint), true,
                                   std::make_shared<std::atomic<std::uint32_t>>(0), kPreviewScale,
                                   pdf::LoadKind::MergePreview);
}

void open_insert_blank_modal(PagesState& p, const Deps& d) {
  // With no score the dialog still opens in its insert placements; its confirm then puts pages
  // nowhere and says nothing (a new score is made from the start page). Only a guest who may view
  // the room's score but not change it is told no.
  if (auto why = refusal(d); why && has_score(d)) {
    board::show_toast(*d.board, *why);
    return;
  }
  std::optional<pdf::PageColor> marker;
  if (const auto& c = d.documents->session.blank_color) marker = pdf::PageColor{(*c)[0], (*c)[1], (*c)[2]};
  p.blank_dialog = ui::chrome::open_insert_blank_state(marker);
}

void open_new_blank_score(PagesState& p, const Deps& d) {
  const auto& c = d->history()->config.last_blank_page_color;
  ui::blank_modal::BlankModalState state = ui::chrome::open_insert_blank_state(pdf::PageColor{c[0], c[1], c[2]});
  state.placement = ui::blank_modal::BlankPlacement::NewScore;
  p.blank_dialog = std::move(state);
}

void apply_merge(PagesState& p, const Deps& d) {
  if (!p.merge) return;
  const pdf::page_ops::MergeSelection selection = pdf::page_ops::merge_selection(*p.merge);
  if (const auto* wrong = std::get_if<canvas::SelectionError>(&selection.result)) {
    p.merge->error = wrong->text();
    return;
  }
  const auto* chosen = std::get_if<std::vector<std::size_t>>(&selection.result);
  // With no score open, or no source read, there is nothing to add to or from. A score open with
  // no file behind it takes the pages all the same; only no file is written.
  if (!chosen || !d.document->pdf_bytes || !p.merge->has_source_bytes) return;
  std::vector<std::uint32_t> list;
  for (std::size_t page : *chosen) list.push_back(static_cast<std::uint32_t>(page));
  const bool at_bottom = p.merge->at_bottom;
  auto merged = pdf::merge_pdf(*d.document->pdf_bytes, p.merge_source, list, at_bottom);
  if (auto* error = std::get_if<pdf::MergeError>(&merged)) {
    // The dialog stays open with the sentence, so that another choice can be made.
    p.merge->error = error->text();
    return;
  }
  d->close_merge_modal();
  d->finish_splice(std::get<std::vector<std::uint8_t>>(std::move(merged)), list.size(), at_bottom);
}

void insert_blank_pages(PagesState&, const Deps& d, const ui::chrome::BlankInsert& insert) {
  // Blank pages go into any score that is open, as added pages do: one with no file behind it
  // is spliced and shown, and only no file is written.
  if (!d.document->pdf_bytes) return;
  auto result = ui::chrome::apply_insert_blank(std::span<const std::uint8_t>(*d.document->pdf_bytes), d.board->pages.sizes,
                                        insert.count, insert.color, insert.at_bottom);
  if (!result) return;
  if (auto* failure = std::get_if<std::string>(&*result)) {
    board::show_toast(*d.board, *failure);
    return;
  }
  auto& done = std::get<ui::chrome::InsertedBlank>(*result);
  d->finish_splice(std::move(done.bytes), done.pages, done.at_bottom);
}

void merge_dialog_step(PagesState& p, const Deps& d, platform::shell::Frame& f) {
  if (!p.merge) return;
  draw_merge(p, d);
  // While the source's pages are being drawn the strip's spinner turns and their pictures come;
  // once they are all there the dialog waits for the user like any other.
  if (p.previews) f.request_repaint();
}

void install(PagesState& p, const Deps& deps, frame::Registry& slots) {
  slots.bind("adding pages", deps.host.get());
  // The preview's pictures are taken right after the score's own pages, before any window is
  // laid out, the dialog's among them.
  slots.fill("merge previews", [&p, deps](platform::shell::Frame&) { take_previews(p, deps); });
  slots.window("Add Pages", frame::Modality::Modal, [&p] { return p.merge.has_value(); }, frame::Blocks::Frame);
  slots.window("Insert blank page", frame::Modality::Modal, [&p] { return p.blank_dialog.has_value(); },
               frame::Blocks::Frame);
  namespace commands = frame::commands;
  slots.handle(commands::Command::AddPages,
               [deps](const commands::Queued&, platform::shell::Frame&) { deps->handle_add_pages_action(); });
  slots.handle(commands::Command::InsertBlankPage,
               [deps](const commands::Queued&, platform::shell::Frame&) { deps->open_insert_blank_modal(); });
  // Opened where it is asked: the start page, which asks for it, ends its frame before the
  // commands step.
  slots.handle_at_once(commands::Command::NewBlankScore,
                       [&p, deps](const commands::Queued&) { open_new_blank_score(p, deps); });
}

frame::OwnedState<PagesState> make_state() { return frame::OwnedState<PagesState>(new PagesState()); }

}  // namespace client::adding_pages

namespace client::frame {
template struct StateFree<adding_pages::PagesState>;
}  // namespace client::frame

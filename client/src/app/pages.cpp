#include "client/src/frame/commands.hpp"
#include "client/src/app/pages.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <fmt/format.h>

#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/document_actions/save.hpp"
#include "client/src/document_actions/session.hpp"
#include "client/src/history/history.hpp"
#include "client/src/chrome/blank_actions.hpp"
#include "client/src/pdf/engine.hpp"
#include "client/src/pdf/page_merge.hpp"
#include "client/src/sync/room_people.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/app/annotation_document.hpp"
#include "platform/src/shell/app.hpp"
#include "client/src/frame/state_free.hpp"

namespace client::app::pages {

namespace fs = std::filesystem;
namespace da = document_actions;

namespace {

// A score pages can go into: the user's own file, or the score of the room this client is in.
bool has_score(const PdfViewerApp& app) {
  if (!app.document->pdf_bytes) return false;
  if (std::holds_alternative<mode::Room>(app.mode)) return true;
  return app.document->path.has_value() && std::holds_alternative<mode::LocalDocument>(app.mode);
}

// Why pages cannot be added now, or nothing when they can.
std::optional<std::string> refusal(const PdfViewerApp& app) {
  if (!has_score(app)) return std::string("Open a score first to add pages to it.");
  // The room's score is every participant's: one who may only view it changes nothing of it.
  if (std::holds_alternative<mode::Room>(app.mode) && app.room && sync::read_only(*app.room))
    return std::string("Pages cannot be added: you may only view this room's score.");
  return std::nullopt;
}

// The merged score written over its file first (a backup made once); only then do the marks
// move, the score reload, its marks' file (with the embedded copy) get saved, and the toast say
// how many pages came. A failed write leaves everything as it was and says so. In a room nothing
// is written here: the new score goes to the room, with the marks moved with their pages, and so
// to every participant.
void finish_splice(PdfViewerApp& app, std::vector<std::uint8_t> merged, std::uint64_t added, bool at_bottom,
                   const std::string& done_toast) {
  const mode::Room* room = std::get_if<mode::Room>(&app.mode);
  std::string backup_failure;
  if (!room && app.document->path) {
    if (auto written = pdf::write_spliced_file(*app.document->path, merged, &backup_failure); !written) {
      show_toast(*app.board, fmt::format("The pages could not be added: {}", written.error()));
      return;
    }
  }
  std::vector<std::uint8_t> for_room;
  if (room) for_room = merged;
  const auto marker = app.documents->session.blank_color;
  const std::size_t in_view = app.board->canvas.current_page;
  documents::with_session(app, [&](da::DocumentSession& s, da::DocumentWorld& world) {
    if (!at_bottom && s.doc) shift_for_pages_on_top(app, *s.doc, added);
    s.pdf_bytes = std::move(merged);
    ++s.loads_started;
    if (!room) da::save_annotations_action(s, world, false);
    s.blank_color = marker;
    da::toast(s, backup_failure.empty() ? done_toast : done_toast + " (" + backup_failure + ")");
  });
  if (room && app.room && app.annotations->doc)
    (void)sync::send_replaced_document(*app.room, *app.annotations->doc, room->code, std::move(for_room));
  // The reload starts the board afresh; new pages before the first move the page in view down
  // with its music.
  turn_to_page(*app.board, at_bottom ? in_view : in_view + static_cast<std::size_t>(added));
}

}  // namespace

void shift_for_pages_on_top(PdfViewerApp& app, platform::crdt::Doc& doc, std::uint64_t n) {
  sidecar::pages::shift_marks(doc, n);
  if (const auto seq = sidecar::pages::record_page_shift(doc, n)) app.adding_pages->last_seen_shift = seq;
}

void follow_page_shift(PdfViewerApp& app, bool first) {
  PagesState& p = *app.adding_pages;
  auto& canvas = app.board->canvas;
  const sidecar::pages::ShiftAdoption a = sidecar::pages::adopt_page_shift(
      sidecar::pages::read_page_shift(*app.annotations->doc), first, p.last_seen_shift, canvas.current_page);
  p.last_seen_shift = a.last_seen;
  if (!a.scroll) return;
  turn_to_page(*app.board, a.current_page);
}

namespace {

std::optional<std::vector<std::uint8_t>> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The page pictures are made for tiles of this height (the tallest the dialog draws).
constexpr std::uint32_t kPreviewHeight = 286;

void drop_previews(PdfViewerApp& app) {
  PagesState& p = *app.adding_pages;
  p.previews.reset();
  for (const std::uint64_t t : p.preview_textures) app.board->textures->release(t);
  p.preview_textures.clear();
}

void close_merge(PdfViewerApp& app) {
  PagesState& p = *app.adding_pages;
  drop_previews(app);
  p.merge.reset();
  p.merge_source.clear();
}

// The pictures arrive from their worker: each becomes a texture, and the dialog shows the tiles.
// When they could not be made the dialog keeps its placeholder and says why.
void take_previews(PdfViewerApp& app) {
  PagesState& p = *app.adding_pages;
  if (!p.previews || !p.merge) return;
  auto done = p.previews->take();
  if (!done) return;
  p.previews.reset();
  if (auto* why = std::get_if<std::string>(&*done)) {
    p.merge->error = *why;
    return;
  }
  std::vector<std::uint64_t> handles;
  auto& images = std::get<std::vector<pdf::RgbaImage>>(*done);
  for (std::size_t i = 0; i < images.size(); ++i)
    handles.push_back(app.board->textures->upload(fmt::format("merge_preview_{}", i), images[i], true));
  p.preview_textures = handles;
  p.merge->previews = std::move(handles);
}

void open_add_pages(PdfViewerApp& app) {
  if (auto why = refusal(app)) {
    show_toast(*app.board, *why);
    return;
  }
  const std::optional<fs::path> chosen =
      documents::pick_file_to_open(app, "Add pages from", "PDFs and pictures", {"pdf", "PDF", "png", "jpg", "jpeg"});
  if (!chosen) return;
  auto bytes = read_file(*chosen);
  if (!bytes) {
    show_toast(*app.board, fmt::format("{} could not be read.", chosen->filename().string()));
    return;
  }
  auto source = pdf::source_pdf_bytes(chosen->filename().string(), *bytes);
  if (!source) {
    show_toast(*app.board, source.error());
    return;
  }
  auto engine = pdf::bind_pdfium();
  if (!engine) {
    show_toast(*app.board, std::string(pdf::kMergeErrorPrefix) + engine.error());
    return;
  }
  auto doc = (*engine)->open_document(*source);
  if (!doc) {
    show_toast(*app.board, std::string(pdf::kMergeErrorPrefix) + doc.error());
    return;
  }
  pdf::MergeDialogState state;
  state.source_path = chosen->string();
  state.has_source_bytes = true;
  state.source_page_count = static_cast<std::uint32_t>(std::min<std::size_t>((*doc)->page_count(), UINT32_MAX));
  drop_previews(app);
  app.adding_pages->merge = std::move(state);
  app.adding_pages->merge_source = std::move(*source);
  app.adding_pages->previews = std::make_unique<pdf::MergePreviewJob>(app.adding_pages->merge_source, kPreviewHeight);
}

void open_blank(PdfViewerApp& app) {
  if (auto why = refusal(app)) {
    show_toast(*app.board, *why);
    return;
  }
  std::optional<pdf::PageColor> marker;
  if (const auto& c = app.documents->session.blank_color) marker = pdf::PageColor{(*c)[0], (*c)[1], (*c)[2]};
  app.adding_pages->blank = pdf::open_insert_blank_state(marker);
}

// A new score of blank Letter pages: written where the user says (through a temporary file
// renamed into place, so a failed write leaves nothing half-written), then opened as the score.
void make_new_blank_score(PdfViewerApp& app, const pdf::BlankNewScore& fresh) {
  const pdf::BlankPdfSpec spec =
      chrome::new_score_spec(chrome::BlankConfirm{fresh.color, chrome::BlankPlacement::NewScore, fresh.count});
  const std::uint32_t pages = spec.page_count;
  auto made = pdf::generate_blank_pdf(spec);
  if (auto* failure = std::get_if<pdf::BlankPdfError>(&made)) {
    show_toast(*app.board, failure->text());
    return;
  }
  const auto& bytes = std::get<std::vector<std::uint8_t>>(made);
  DocumentsState& d = *app.documents;
  std::optional<fs::path> chosen;
  if (!d.dialogs) {
    chosen = std::move(d.session.queued_save_path);
    d.session.queued_save_path.reset();
  } else {
    // The dialog runs beside the frames: the score is made again with the file chosen.
    da::ResumeWith resume(d.dialogs.get(), [&app, fresh] { make_new_blank_score(app, fresh); });
    chosen = d.dialogs->save_file("Save the new score", "PDF Document", {"pdf"}, "Blank Score.pdf");
  }
  if (!chosen) return;
  const fs::path path = pdf::new_score_path(*chosen);
  base::Result<void> wrote = base::Result<void>();
  documents::with_session(app, [&](da::DocumentSession&, da::DocumentWorld& world) {
    wrote = da::write_out(world, path, std::span<const std::uint8_t>(bytes));
  });
  if (!wrote) {
    show_toast(*app.board, "Could not save the new score: " + wrote.error());
    return;
  }
  if (auto opened = app.open_file_path(path); !opened) {
    show_toast(*app.board, "Failed to open " + path.filename().string() + ": " + opened.error());
    return;
  }
  app.history->mark_blank_origin(path.string(), {fresh.color.r, fresh.color.g, fresh.color.b});
  app.documents->session.blank_color = {fresh.color.r, fresh.color.g, fresh.color.b};
  show_toast(*app.board, pdf::new_blank_score_toast(pages));
}

void open_new_blank(PdfViewerApp& app) {
  const auto& c = app.history->config.last_blank_page_color;
  chrome::BlankModalState state = pdf::open_insert_blank_state(pdf::PageColor{c[0], c[1], c[2]});
  state.placement = chrome::BlankPlacement::NewScore;
  app.adding_pages->blank = std::move(state);
}

void draw_merge(PdfViewerApp& app) {
  PagesState& p = *app.adding_pages;
  if (!p.merge) return;
  take_previews(app);
  const pdf::MergeDialogAnswer answer = pdf::render_merge_modal(*p.merge);
  p.merge_add_button = answer.add_button;
  p.merge_cancel_button = answer.cancel_button;
  if (answer.cancel) {
    close_merge(app);
    return;
  }
  if (answer.apply) add_chosen_pages(app);
}

// The colour of a confirmed dialog is the one it opens with next time.
void remember_blank_color(PdfViewerApp& app, pdf::PageColor c) {
  app.history->config.last_blank_page_color = {c.r, c.g, c.b};
  app.history->save();
}

void draw_blank(PdfViewerApp& app) {
  PagesState& p = *app.adding_pages;
  if (!p.blank) return;
  const pdf::BlankModalStep step = pdf::render_blank_modal(p.blank, app.history->config.theme, &p.blank_buttons);
  if (const auto* insert = std::get_if<pdf::BlankInsert>(&step)) {
    remember_blank_color(app, insert->color);
    insert_blank_pages(app, *insert);
  } else if (const auto* fresh = std::get_if<pdf::BlankNewScore>(&step)) {
    remember_blank_color(app, fresh->color);
    make_new_blank_score(app, *fresh);
  }
}

}  // namespace

void add_chosen_pages(PdfViewerApp& app) {
  PagesState& p = *app.adding_pages;
  if (!p.merge) return;
  const pdf::MergeSelection selection = pdf::merge_selection(*p.merge);
  const auto* chosen = std::get_if<std::vector<std::size_t>>(&selection.result);
  if (!chosen || chosen->empty() || !has_score(app)) return;
  std::vector<std::uint32_t> list;
  for (std::size_t page : *chosen) list.push_back(static_cast<std::uint32_t>(page));
  const bool at_bottom = p.merge->at_bottom;
  // The picture worker holds the engine while it draws; the merge needs it now.
  p.previews.reset();
  auto merged = pdf::merge_pdf(*app.document->pdf_bytes, p.merge_source, list, at_bottom);
  if (auto* error = std::get_if<pdf::MergeError>(&merged)) {
    // The dialog stays open with the sentence, so that another choice can be made.
    p.merge->error = error->text();
    return;
  }
  close_merge(app);
  finish_splice(app, std::get<std::vector<std::uint8_t>>(std::move(merged)), list.size(), at_bottom,
                pdf::added_pages_toast(static_cast<std::uint32_t>(list.size())));
}

void insert_blank_pages(PdfViewerApp& app, const pdf::BlankInsert& blank) {
  const auto* insert = &blank;
  if (!insert || !has_score(app)) return;
  auto result = pdf::apply_insert_blank(std::span<const std::uint8_t>(*app.document->pdf_bytes), app.board->pages.sizes,
                                        insert->count, insert->color, insert->at_bottom);
  if (!result) return;
  if (auto* failure = std::get_if<std::string>(&*result)) {
    show_toast(*app.board, *failure);
    return;
  }
  auto& done = std::get<pdf::InsertedBlank>(*result);
  finish_splice(app, std::move(done.bytes), done.pages, done.at_bottom, done.toast);
}

void open_add_pages_dialog(PdfViewerApp& app) { open_add_pages(app); }
void open_blank_page(PdfViewerApp& app) { open_blank(app); }
void open_new_blank_score(PdfViewerApp& app) { open_new_blank(app); }

void step(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  const bool open = app.adding_pages->merge || app.adding_pages->blank;
  draw_merge(app);
  draw_blank(app);
  if (open) f.request_repaint();
}

OwnedState<PagesState> make_state() { return OwnedState<PagesState>(new PagesState()); }

}  // namespace client::app::pages

namespace client::app {

template struct StateFree<PagesState>;

}  // namespace client::app

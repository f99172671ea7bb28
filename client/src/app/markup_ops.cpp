// Edits of whole marks and their restyling: the application's members over the functions of the
// modules that do the work (the document's restyle in document_actions/markup_ops.hpp, the tools'
// placements, the editors' commits, the undo step), each lending them the annotation document and
// the annotation state and handing them the tools' styles.
#include <optional>
#include <string>
#include <utility>

#include "client/src/app/app.hpp"
#include "client/src/app/audio_takes_calls.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/documents/documents.hpp"
#include "client/src/instrument_steps/instrument_step.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/practice/audio_step.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/pins.hpp"
#include "client/src/tools/placement.hpp"
#include "client/src/tools/record_io.hpp"
#include "client/src/document_actions/markup_ops.hpp"
#include "client/src/history/history.hpp"
#include "client/src/overlays/overlays_frame_state.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/tools/voice.hpp"

namespace client::app {

namespace {

// The open chord-diagram editor, if any.
model::FretboardEditor* chord_editor(PdfViewerApp& app) {
  overlays::OverlaysFrameState& o = overlays::frame_state(app);
  return o.chord_editor ? &*o.chord_editor : nullptr;
}

// The tools' styles a restyle takes, with the chord-diagram editor when it is open.
document_actions::RestyleTools restyle_tools(PdfViewerApp& app) {
  const tools::ToolStyles& s = *app.tool_styles;
  document_actions::RestyleTools with;
  with.ligado_articulation = s.ligado_articulation;
  with.ligado_text_size = s.ligado_text_size;
  with.fretboard_color = s.fretboard_color;
  with.fretboard_size = s.fretboard_size;
  with.fretboard_frets = s.fretboard_frets;
  with.fretboard_tuning = s.fretboard_tuning;
  with.editor = chord_editor(app);
  return with;
}

// Runs `restyle` on a session over the application's own document and the tools' records, lent
// for the call and given back whatever it does.
template <class F>
bool on_lent_session(PdfViewerApp& app, F&& restyle) {
  if (!app.annotations || !app.annotations->doc || !app.board || !app.board->tools) return false;
  std::unique_ptr<platform::crdt::Doc>& doc = app.annotations->doc;
  document_actions::DocumentSession session;
  session.doc = std::move(doc);
  sidecar::SidecarState& records = *app.board->tools->written;
  std::swap(*session.sidecar, records);
  struct GiveBack {
    std::unique_ptr<platform::crdt::Doc>& doc;
    document_actions::DocumentSession& session;
    sidecar::SidecarState& records;
    ~GiveBack() {
      std::swap(*session.sidecar, records);
      doc = std::move(session.doc);
    }
  } give_back{doc, session, records};
  return restyle(session);
}

}  // namespace

bool PdfViewerApp::restyle_placed(const tools::SelectedItem& item, std::array<std::uint8_t, 4> colour, float size) {
  if (!tool_styles) return false;
  document_actions::RestyleTools with = restyle_tools(*this);
  const bool restyled = on_lent_session(*this, [&](document_actions::DocumentSession& session) {
    return document_actions::restyle_placed(session, with, item, colour, size);
  });
  // A chord diagram's colour and size are the chord-diagram tool's from now on.
  if (item.kind() == tools::SelKind::FretboardDiagram) {
    tool_styles->fretboard_color = with.fretboard_color;
    tool_styles->fretboard_size = with.fretboard_size;
  }
  return restyled;
}

bool PdfViewerApp::restyle_fretboard(const std::string& id) {
  if (!tool_styles) return false;
  const document_actions::RestyleTools with = restyle_tools(*this);
  return on_lent_session(*this, [&](document_actions::DocumentSession& session) {
    return document_actions::restyle_fretboard(session, with, id);
  });
}

void PdfViewerApp::restyle_selected_voice_mark() {
  if (!tool_styles || !board || !board->tools) return;
  const std::optional<tools::SelectedItem> selection = board->tools->selection;
  if (!selection || selection->kind() != tools::SelKind::VoiceHighlight) return;
  const tools::ToolStyles& s = *tool_styles;
  const bool restyled = on_lent_session(*this, [&](document_actions::DocumentSession& session) {
    return document_actions::restyle_voice_mark(session, selection->id(), tools::normalize_voice(s.voice),
                                                s.voice_color, s.voice_size);
  });
  // The room sees the highlight's new voice at once, not at the frame's end.
  if (restyled) broadcast_crdt_update();
}

bool PdfViewerApp::arm_fretboard_style() {
  if (!tool_styles || !board || !board->tools) return false;
  const tools::ToolStyles& s = *tool_styles;
  if (history) history->update_fretboard_style(s.fretboard_color, s.fretboard_frets, s.fretboard_tuning, s.fretboard_size);
  // The diagram to restyle: the Mover's selection, else the open editor's, else the one
  // committed last.
  std::optional<std::string> id;
  const auto& selection = board->tools->selection;
  if (selection && selection->kind() == tools::SelKind::FretboardDiagram) {
    id = selection->id();
  } else if (const model::FretboardEditor* e = chord_editor(*this)) {
    id = e->editing_id ? *e->editing_id : e->diagram.id;
  } else {
    id = overlays::frame_state(*this).last_chord_diagram;
  }
  if (!id) return false;
  return restyle_fretboard(*id);
}

// Edits of whole marks: each member over the function of the module that does the work.

bool PdfViewerApp::begin_text_edit(const std::string& id) {
  if (!annotations->doc || !board || !board->tools) return false;
  tools::PinTarget target{*annotations->doc, *board->tools->written, local_user(), access_of(*this)};
  target.selection = &board->tools->selection;
  if (!tools::begin_text_edit(board->tools->page.pins, target, id)) return false;
  // The text tool takes the mark's colour and size, so that the commit, which writes the tool's,
  // keeps them unless the row changed them meanwhile.
  if (auto txn = annotations->doc->transact())
    if (const auto record = tools::read_record<model::TextData>(*annotations->doc, *txn, tools::kinds::text.map, id)) {
      tool_styles->text_color = record->color;
      tool_styles->text_size = record->size;
    }
  return true;
}

bool PdfViewerApp::commit_text_edit(const std::string& text) {
  if (!annotations->doc || !board || !board->tools || !overlays || !overlays->text.editing_id) return false;
  const tools::ToolStyles& styles = *tool_styles;
  // The edit ends here, whatever becomes of the mark: its target, the editor's place on the page
  // and its buffer go (the text is taken first, in case it is the buffer itself).
  const std::string typed = text;
  canvas::overlays::TextInputState& editor = overlays->text;
  document_actions::TextEdit edit{std::move(*editor.editing_id), styles.text_color, styles.text_size};
  editor.editing_id.reset();
  editor.open = false;
  editor.buffer.clear();
  return document_actions::commit_text_edit(*annotations->doc, *board->tools->written, edit, typed,
                                            board->tools->selection, board->tools->page.held);
}

bool PdfViewerApp::place_voice_mark(std::uint16_t page, const std::vector<model::Point>& points) {
  if (!annotations->doc || !board || !board->tools) return false;
  tools::VoiceTarget target{*annotations->doc, *board->tools->written, local_user()};
  target.in_room = std::holds_alternative<mode::Room>(mode);
  tools::arm_voice(target, *tool_styles);
  target.last_placed = &board->tools->page.last_voice_mark;
  return tools::place_voice_mark(target, page, points);
}

std::string PdfViewerApp::place_ligado_returning_id(std::uint16_t page, std::optional<model::Point> end,
                                                    model::Point start, float w, float h) {
  if (!annotations->doc || !board || !board->tools) return {};
  tools::PlaceTarget target{*annotations->doc, *board->tools->written, std::holds_alternative<mode::Room>(mode),
                            local_user()};
  target.ligado = tools::armed_ligado(*tool_styles);
  return tools::place_ligado_returning_id(target, page, end, start, w, h);
}

bool PdfViewerApp::delete_selected_markup() {
  PdfViewerApp& app = *this;
  ::client::board::BoardTools& t = *app.board->tools;
  platform::crdt::Doc* doc = app.annotations->doc.get();
  if (!t.selection || !doc) return false;
  const bool locked = (std::holds_alternative<mode::Room>(app.mode) && app.room && sync::read_only(*app.room)) ||
                      (app.chrome && app.chrome->timeline_past);
  if (!app.may_move_selection(*t.selection)) return false;
  const auto forget = [&app](const tools::SelectedItem& gone) {
    app.forget_erased(gone);
    // The room's comment list follows a comment deleted at once, as it follows one erased.
    if (gone.kind() == tools::SelKind::Comment) app::rooms::cache_current_room_comments(app);
  };
  const bool staff_tool = app.chrome && app.chrome->current_tool == tools::ToolType::Staff;
  const bool deleted =
      ::client::board::delete_selected_markup(t, doc, locked, access_of(app), forget, staff_tool, [&app] {
        return instrument_steps::delete_picked_staff_note(app::instrument_calls::deps(app));
      });
  // The room has the deletion at once, not only at the end of the frame.
  if (deleted) app.broadcast_crdt_update();
  return deleted;
}

void PdfViewerApp::open_fretboard_editor(std::uint16_t page, std::array<float, 2> at) {
  ::client::overlays::open_chord_editor(*this, page, at);
}

bool PdfViewerApp::commit_fretboard_editor() { return ::client::overlays::commit_chord_editor(*this); }

bool PdfViewerApp::commit_active_audio() {
  return practice::audio_takes::commit_active_audio(*audio_takes, audio_takes::deps(*this),
                                                    std::holds_alternative<mode::Room>(mode));
}

bool PdfViewerApp::document_undo_step(bool undo, ImGuiContext* gui) {
  if (!::client::documents::undo_step(*documents, documents::deps(*this), undo)) return false;
  // The room has the step at once, and the board is drawn again with it.
  broadcast_crdt_update();
  if (gui && repaint) repaint.request_repaint();
  return true;
}

}  // namespace client::app

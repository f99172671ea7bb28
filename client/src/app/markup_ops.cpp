// Restyling placed marks: the application's members over the document's restyle
// (document_actions/markup_ops.hpp), each lending it the annotation document and the annotation
// state and handing it the tools' styles.
#include <optional>
#include <string>
#include <utility>

#include "client/src/app/app.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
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

}  // namespace client::app

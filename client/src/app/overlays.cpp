#include "client/src/app/overlays.hpp"
#include "client/src/app/overlays_state.hpp"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "base/src/uuid.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/audio_step.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/instrument_step.hpp"
#include "client/src/app/instrument_step_audition.hpp"
#include "client/src/app/instrument_step_state.hpp"
#include "client/src/app/modals.hpp"
#include "client/src/app/platform_services.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/rooms/moderation_actions.hpp"
#include "client/src/app/ticks.hpp"
#include "client/src/app/tool_styles.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/overlays/arrival_toast.hpp"
#include "client/src/canvas/overlays/comment_window.hpp"
#include "client/src/canvas/overlays/diagram_editor.hpp"
#include "client/src/canvas/paint/record_painters.hpp"
#include "client/src/canvas/painter/dials.hpp"
#include "client/src/chrome/armed_glyph.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_link.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/tools/record_io.hpp"
#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "client/src/tools/tool_cursor.hpp"
#include "shared/src/guitar_fretboard/fretboard_geometry.hpp"

namespace client::app::overlays {

namespace ov = canvas::overlays;
namespace vs = canvas::overlays::viewport_share;
namespace rm = shared::room_messages;
namespace mp = notation_tools::magic_pen;
using theme::Rect;
using theme::Vec2;

namespace {

const mode::Room* room_of(const PdfViewerApp& app) { return std::get_if<mode::Room>(&app.mode); }

struct PresenterFacts {
  std::optional<std::string> active;
  bool presenting = false;
  bool following = false;
};

PresenterFacts presenter_facts(PdfViewerApp& app) {
  const ::client::rooms::PresenterRoom room = rooms::presenter_room(app);
  const ::client::rooms::Presenter& p = app.rooms->presenter;
  PresenterFacts out;
  if (!room.in_room()) return out;
  out.active = p.active(room);
  out.presenting = p.actively_presenting(room);
  out.following = p.follow.following;
  return out;
}

std::optional<std::string_view> view_of(const std::optional<std::string>& s) {
  return s ? std::optional<std::string_view>(*s) : std::nullopt;
}

bool blocked(const PdfViewerApp& app, std::string_view user) {
  const auto& b = app.history->config.blocked_users;
  return std::find(b.begin(), b.end(), user) != b.end();
}

// The room's messages of the overlays: other boards' viewports and the presenter's flashes.
bool take_message(PdfViewerApp& app, const rm::MessagePayload& m) {
  OverlaysState& o = state(app);
  const std::string me = app.local_participant_name();
  if (const auto* u = std::get_if<rm::ViewportUpdate>(&m)) {
    const PresenterFacts p = presenter_facts(app);
    const vs::Receiver r{me, p.following, view_of(p.active)};
    vs::on_viewport_update(o.room_view, o.followers, r, p.presenting, *u, o.now_ms);
    if (app.repaint) app.repaint.request_repaint();
    return true;
  }
  if (const auto* fl = std::get_if<rm::PresenterFlash>(&m)) {
    const PresenterFacts p = presenter_facts(app);
    ov::FlashSender from{fl->user, view_of(p.active), !blocked(app, fl->user)};
    if (o.flashes.ingest(from, fl->page_index, o.now_ms, fl->pos.x, fl->pos.y, fl->radius_pts) && app.repaint)
      app.repaint.request_repaint();
    return true;
  }
  return false;
}

void mark_changed(PdfViewerApp& app) {
  if (app.board->frame) app.board->frame->document_changed = true;
}

// A text being edited, rewritten (or removed when emptied).
bool rewrite_text(PdfViewerApp& app, const std::string& id, const std::string& text) {
  if (!app.annotations->doc) return false;
  platform::crdt::Doc& doc = *app.annotations->doc;
  sidecar::SidecarState& written = *app.board->tools->written;
  std::optional<model::TextData> record;
  {
    auto txn = doc.transact();
    if (!txn) return false;
    record = tools::read_record<model::TextData>(doc, *txn, tools::kinds::text.map, id);
  }
  if (!record) return false;
  auto txn = doc.transact_mut();
  if (!txn) return false;
  if (text.empty()) {
    txn->get_or_insert_map(tools::kinds::text.map).remove(*txn, id);
    written.texts.erase(id);
    return true;
  }
  if (record->text == text) return false;
  record->text = text;
  tools::write_record(*txn, written, tools::kinds::text, id, *record);
  return true;
}

void show_window(PdfViewerApp& app, const model::CommentData& c, Vec2 at) {
  OverlaysState& o = state(app);
  tools::PinState& pins = app.board->tools->page.pins;
  const std::string me = app.local_participant_name();
  ov::CommentWindowFacts facts;
  facts.comment = &c;
  facts.is_private = o.comments.private_ids.contains(c.id);
  facts.own = !me.empty() && c.author == me;
  facts.delete_armed = o.delete_armed;
  if (auto k = o.comments.sign_kinds.find(c.id); k != o.comments.sign_kinds.end() && k->second != 0)
    facts.sign_kind = k->second;
  facts.author_blocked = blocked(app, c.author);
  facts.screen_height = ImGui::GetIO().DisplaySize.y;
  namespace md = ::client::rooms::moderation;
  const md::Account account = rooms::moderation_account(app);
  facts.offers_moderation =
      !facts.own && app.rooms->moderation && app.rooms->moderation->offers_moderation(c.author, account);
  o.window = ShownCommentWindow{c.id, c.text, at};
  // Report and Block on someone else's comment go to the room's moderation, as from the panel.
  std::optional<ov::ModerationChoice> moderation;
  const ov::CommentWindowAnswer a = ov::show_comment_window(at, facts, [&moderation](bool is_blocked) {
    moderation = ov::moderation_buttons(is_blocked);
    return moderation.has_value();
  });
  if (moderation && app.rooms->moderation) {
    const mode::Room* room = room_of(app);
    const auto target = md::ReportTarget::comment(c.author, c.id, c.text, room ? room->code : std::string());
    const md::ModerationClick click = *moderation == ov::ModerationChoice::Report  ? md::ModerationClick::Report
                                      : *moderation == ov::ModerationChoice::Block ? md::ModerationClick::Block
                                                                                   : md::ModerationClick::Unblock;
    app.rooms->moderation->apply_click(click, target, account);
  }
  if (a.edit && facts.own) {
    o.composer.editing_id = c.id;
    o.composer.buffer = c.text;
    o.composer.private_flag = facts.is_private;
    o.composer.sign = {};
    if (facts.sign_kind) o.composer.sign.kind = *facts.sign_kind;
    pins.popup.reset();
  }
  if (a.arm_delete) o.delete_armed = true;
  if (a.confirm_delete && facts.own) {
    if (rooms::delete_comment(app, c.id)) mark_changed(app);
    pins.popup.reset();
    o.delete_armed = false;
  }
  if (a.closed) {
    pins.popup.reset();
    o.delete_armed = false;
  }
}

// What the page tools opened this frame on the page becomes an input in place.
void take_tool_requests(OverlaysState& o, tools::PinState& pins, std::uint16_t page) {
  if (pins.text_entry && pins.text_entry->first == page) {
    o.text = {};
    o.text.open = true;
    o.text.page = page;
    o.text.anchor = {pins.text_entry->second[0], pins.text_entry->second[1]};
    o.text.focus_request = true;
    pins.text_entry.reset();
  }
  if (pins.text_editing && pins.text_placement && pins.text_placement->first == page) {
    o.text = {};
    o.text.open = true;
    o.text.page = page;
    o.text.anchor = {pins.text_placement->second[0], pins.text_placement->second[1]};
    o.text.buffer = pins.text_buffer;
    o.text.editing_id = pins.text_editing;
    o.text.focus_request = true;
    pins.text_editing.reset();
    pins.text_placement.reset();
  }
  if (pins.comment_entry && pins.comment_entry->first == page) {
    o.composer.open = true;
    o.composer.editing_id.reset();
    o.composer.page = page;
    o.composer.anchor = {pins.comment_entry->second[0], pins.comment_entry->second[1]};
    o.composer.buffer.clear();
    o.composer.private_flag = false;
    o.composer.sign = {};
    pins.comment_entry.reset();
  }
  if (pins.comment_editing) {
    o.composer.open = false;
    o.composer.editing_id = pins.comment_editing;
    o.composer.buffer = pins.comment_buffer;
    o.composer.private_flag = pins.comment_private;
    o.composer.sign = {};
    pins.comment_editing.reset();
  }
}

// The page's own area as its tools saw it this frame, the latest when the part view shows the
// page in several bands (neither hovered nor dragged when its tools did not run).
OverlaysState::PageArea page_area(const OverlaysState& o, std::uint16_t page) {
  for (auto a = o.page_areas.rbegin(); a != o.page_areas.rend(); ++a)
    if (a->page == page) return *a;
  return OverlaysState::PageArea{page, false, false};
}

bool dark_rosewood(const PdfViewerApp& app) { return app.history->config.theme == theme::AppTheme::DarkRosewood; }

// The arrivals' clock: the room session's milliseconds, on which its arrivals were stamped.
std::uint64_t arrival_clock(const PdfViewerApp& app, platform::shell::Instant now) {
  const auto& epoch = app.room->flash_epoch;
  if (!epoch) return 0;
  return static_cast<std::uint64_t>(
      std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(now - *epoch).count()));
}

// Runs `draw` on the foreground of the toolkit context of the frame.
template <class Draw>
void on_foreground(platform::shell::Frame& f, Draw draw) {
  ImGuiContext* imgui = f.imgui();
  if (!imgui) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(imgui);
  draw(ImGui::GetForegroundDrawList());
  ImGui::SetCurrentContext(previous);
}

std::int64_t unix_now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// ---- the magic pen and the barre dial --------------------------------------------------------

PointerFrame read_pointer(platform::shell::Frame& f) {
  PointerFrame p;
  ImGuiContext* imgui = f.imgui();
  if (!imgui) return p;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(imgui);
  const ImGuiIO& io = ImGui::GetIO();
  if (ImGui::IsMousePosValid(&io.MousePos)) p.pos = Vec2{io.MousePos.x, io.MousePos.y};
  const float threshold = io.MouseDragThreshold * io.MouseDragThreshold;
  for (int b = 0; b < ImGuiMouseButton_COUNT; ++b) {
    p.any_down = p.any_down || io.MouseDown[b];
    p.any_pressed = p.any_pressed || ImGui::IsMouseClicked(b);
    if (ImGui::IsMouseReleased(b)) {
      p.any_released = true;
      if (io.MouseDragMaxDistanceSqr[b] < threshold) p.clicked = true;
    }
  }
  p.primary_down = io.MouseDown[ImGuiMouseButton_Left];
  p.primary_pressed = ImGui::IsMouseClicked(ImGuiMouseButton_Left);
  p.primary_released = ImGui::IsMouseReleased(ImGuiMouseButton_Left);
  p.dragging = ImGui::IsMouseDragging(ImGuiMouseButton_Left);
  p.escape = ImGui::IsKeyPressed(ImGuiKey_Escape, false);
  ImGui::SetCurrentContext(previous);
  return p;
}

// The tools on the magic pen's dial, in the catalogue's order.
mp::ToolList dial_tools(const PdfViewerApp& app) {
  return mp::in_catalog_order(mp::tools_from_ids(app.magic_pen_tool_ids));
}

std::vector<std::string> tool_names(const mp::ToolList& list) {
  std::vector<std::string> out;
  for (tools::ToolType t : list) out.emplace_back(tools::tool_name(t));
  return out;
}

std::vector<std::string> ring_labels(tools::ToolType kind) {
  std::vector<std::string> out;
  if (kind == tools::ToolType::ZorvStamp)
    for (int i = 0; i < 5; ++i) out.emplace_back(model::label(static_cast<model::ZorvFinger>(i)));
  else if (kind == tools::ToolType::LhStamp)
    for (int i = 0; i < 6; ++i) out.emplace_back(model::label(static_cast<model::LhFinger>(i)));
  else if (kind == tools::ToolType::StringStamp)
    for (int i = 0; i < 7; ++i) out.emplace_back(model::label(static_cast<model::StringNumber>(i)));
  return out;
}

ov::dials::RingTool ring_tool(tools::ToolType kind) {
  switch (kind) {
    case tools::ToolType::ZorvStamp: return ov::dials::RingTool::RightHand;
    case tools::ToolType::LhStamp: return ov::dials::RingTool::LeftHand;
    case tools::ToolType::StringStamp: return ov::dials::RingTool::String;
    default: return ov::dials::RingTool::Other;
  }
}

instrument_tools::StampTarget fingering_target(PdfViewerApp& app) {
  BoardTools& t = *app.board->tools;
  instrument_tools::StampTarget target{*app.annotations->doc, *t.written, app.local_participant_name()};
  target.color = app.tool_styles->zorv_color;
  if (app.tool_styles->zorv_size > 0) target.size = app.tool_styles->zorv_size;
  target.last_placed = &t.instruments->last_placed;
  target.selection = &t.selection;
  target.broadcast = [&app] { mark_changed(app); };
  return target;
}

// What the magic pen asks of the application.
mp::PenHost pen_host(PdfViewerApp& app) {
  OverlaysState& o = state(app);
  BoardTools& t = *app.board->tools;
  mp::PenHost h;
  h.current_tool = &app.chrome->current_tool;
  h.selection = &t.selection;
  h.drop_live_stroke = [&app, &t] {
    if (!t.page.ink.stroke) return false;
    const std::string id = t.page.ink.stroke->id;
    t.page.ink.stroke.reset();
    t.page.ink.smart.reset();
    // In a room the stroke is drawn live into the document: the others must not keep it.
    if (!room_of(app) || !app.annotations->doc) return false;
    auto txn = app.annotations->doc->transact_mut();
    if (!txn) return false;
    auto strokes = txn->get_or_insert_map(tools::kinds::stroke.map);
    if (!strokes.get(*txn, id)) return false;
    strokes.remove(*txn, id);
    return true;
  };
  h.open_text = [&t](std::uint16_t page, std::array<float, 2> at) {
    t.page.pins.text_entry = tools::PagePoint{page, at};
    t.page.pins.text_buffer.clear();
  };
  h.open_comment = [&t](std::uint16_t page, std::array<float, 2> at) {
    t.page.pins.comment_entry = tools::PagePoint{page, at};
    t.page.pins.comment_buffer.clear();
  };
  h.open_notation_palette = [&t](std::uint16_t page, std::array<float, 2> at) {
    notation_tools::open_notation_palette(t.instruments->palette, page, at[0], at[1]);
  };
  h.toast = [&t](const std::string& text) { t.page.pins.notice = text; };
  h.clear_drag_points = [&t] {
    t.page.bands.barre.clear();
    t.page.bands.ligado.clear();
  };
  h.place_stamp = [&app](tools::ToolType kind, std::uint8_t value, std::uint16_t page, std::array<float, 2> at) {
    instrument_tools::StampTarget target = fingering_target(app);
    return instrument_tools::place_fingering_stamp(target, kind, page, at, value);
  };
  h.open_fretboard_editor = [&app](std::uint16_t page, std::array<float, 2> at) { open_chord_editor(app, page, at); };
  h.pend_barre_dial = [&o](std::uint16_t page, std::array<float, 2> at, std::array<float, 2> release) {
    o.barre_dial = OpenBarreDial{page, {at[0], at[1]}, release[0], std::nullopt};
  };
  h.request_repaint = [&app] {
    if (app.repaint) app.repaint.request_repaint();
  };
  // An audio note picked on the dial records at the hold point, as the Audio tool's click does.
  h.recording = [&app] { return audio_takes::recording(app); };
  h.start_recording = [&app]() -> std::optional<std::string> {
    auto started = audio_takes::start_recording(app);
    if (!started) return started.error();
    return std::nullopt;
  };
  h.pend_audio_pin = [&t](std::uint16_t page, std::array<float, 2> at) {
    t.page.pins.audio_pin = tools::PagePoint{page, {at[0], at[1]}};
  };
  return h;
}

}  // namespace

void open_chord_editor(PdfViewerApp& app, std::uint16_t page, std::array<float, 2> at) {
  OverlaysState& o = state(app);
  commit_chord_editor(app);
  const ToolStyles& s = *app.tool_styles;
  ov::editors::ChordTool tool;
  tool.color = s.fretboard_color;
  tool.size = s.fretboard_size;
  tool.frets = s.fretboard_frets;
  tool.tuning = s.fretboard_tuning;
  o.chord_editor = ov::editors::new_chord_editor(base::uuid_v7(), app.local_participant_name(), page, {at[0], at[1]},
                                                 tool);
}

bool commit_chord_editor(PdfViewerApp& app) {
  OverlaysState& o = state(app);
  if (!o.chord_editor) return false;
  model::FretboardEditor e = std::move(*o.chord_editor);
  o.chord_editor.reset();
  if (!app.annotations->doc || !app.board->tools) return false;
  BoardTools& t = *app.board->tools;
  const std::optional<std::string> replaced = e.editing_id;
  const ov::editors::Target target{app.annotations->doc.get(), t.written.get(), room_of(app) != nullptr, nullptr};
  if (!ov::editors::commit_chord_diagram(target, std::move(e), o.last_chord_diagram)) return false;
  // An emptied diagram went from the document: nothing may stay selected of it.
  if (replaced && o.last_chord_diagram != replaced && t.selection && t.selection->id == *replaced) t.selection.reset();
  mark_changed(app);
  return true;
}

bool hand_pen_back(PdfViewerApp& app, tools::ToolType tool, std::optional<tools::SelectedItem> placed) {
  mp::PenHost host = pen_host(app);
  return mp::finish_magic_pen(state(app).pen, host, tool, std::move(placed));
}

namespace {

// Once a frame before the board: the pointer, the press the hold watches, and the pen's stages.
void pen_frame(PdfViewerApp& app, platform::shell::Frame& f) {
  OverlaysState& o = state(app);
  o.pointer = read_pointer(f);
  const PointerFrame& p = o.pointer;
  if (p.primary_pressed) {
    o.press_page.reset();  // the page the press began on is found when the pages are drawn
    o.press_point = p.pos.value_or(Vec2{});
    o.press_at = o.now_ms;
  }
  ov::begin_magic_pen_frame(o.pen_page, p.any_down);
  mp::PenHost host = pen_host(app);
  mp::FrameInput in;
  in.any_down = p.any_down;
  in.any_pressed = p.any_pressed;
  in.any_released = p.any_released;
  in.dragging = p.dragging;
  in.escape = p.escape && !app.text_entry_active(f.imgui());
  in.barre_press_point = o.barre_release;
  o.barre_release.reset();
  mp::magic_pen_frame(o.pen, host, in);
  if (!std::holds_alternative<mp::Idle>(o.pen.phase)) f.request_repaint_after(std::chrono::milliseconds(16));
}

// The magic pen's step on one page: the hold, the tool dial, the stamp ring and the hand-over of
// a ligado or barre picked on the dial.
void pen_page(PdfViewerApp& app, const canvas::paint::MarkupInput& m) {
  OverlaysState& o = state(app);
  BoardState& b = *app.board;
  const std::uint16_t page_index = m.placement.page_index;
  const Rect full = m.placement.page_rect;
  const Rect visible = m.placement.visible;
  const PointerFrame& ptr = o.pointer;
  if (ptr.primary_pressed && ptr.pos && visible.contains(*ptr.pos) && full.contains(*ptr.pos))
    o.press_page = page_index;

  ov::MagicPenPageInput in;
  const mp::ToolList tools_on_dial = dial_tools(app);
  if (std::holds_alternative<mp::Idle>(o.pen.phase)) {
    if (app.chrome->current_tool != tools::ToolType::MagicPen) return;
    in.stage = ov::PenStage::Pen;
  } else if (const auto* d = std::get_if<mp::ToolDial>(&o.pen.phase)) {
    in.stage = ov::PenStage::ToolDial;
    in.stage_page = d->page;
    in.stage_pos = {d->at[0], d->at[1]};
  } else if (const auto* r = std::get_if<mp::StampDial>(&o.pen.phase)) {
    in.stage = ov::PenStage::StampRing;
    in.stage_page = r->page;
    in.stage_pos = {r->at[0], r->at[1]};
    in.ring_tool = ring_tool(r->kind);
  } else if (const auto* k = std::get_if<mp::Picked>(&o.pen.phase);
             k && (k->tool == tools::ToolType::Ligado || k->tool == tools::ToolType::Barre)) {
    if (k->held) return;  // the barre's release is on its way to the barre dial
    in.stage = ov::PenStage::HandOver;
    in.stage_page = k->page;
    in.stage_pos = {k->at[0], k->at[1]};
    in.hand_over_barre = k->tool == tools::ToolType::Barre;
  } else {
    return;  // a picked tool at work on its own
  }
  in.tool_count = tools_on_dial.size();
  in.barre_dial_open = o.barre_dial.has_value();
  in.page = page_index;
  in.full_page = full;
  in.page_rect = visible;
  in.board = b.canvas.viewport.value_or(visible);
  in.pointer = ptr.pos;
  in.any_down = ptr.any_down;
  in.clicked = ptr.clicked;
  in.pressed_on_page = ptr.primary_pressed && o.press_page == page_index;
  in.press_held = ptr.primary_down && o.press_page == page_index;
  in.released = ptr.primary_released && o.press_page == page_index;
  in.press_point = o.press_point;
  in.press_at = o.press_at;
  in.now = o.now_ms;

  mp::PenHost host = pen_host(app);
  const float page_w = m.placement.scale > 0 ? full.width() / m.placement.scale : full.width();
  const float page_h = m.placement.scale > 0 ? full.height() / m.placement.scale : full.height();
  ov::MagicPenOps ops;
  ops.open_dial = [&](std::uint16_t page, Vec2 pos) {
    return mp::open_magic_pen_dial(o.pen, host, page, pos.x, pos.y);
  };
  ops.pick_tool = [&](std::size_t slot) {
    if (slot < tools_on_dial.size()) mp::pick_magic_pen_tool(o.pen, host, tools_on_dial[slot]);
  };
  ops.place_stamp = [&](std::size_t slot) { return mp::place_magic_pen_stamp(o.pen, host, slot); };
  ops.close_dial = [&] {
    o.pen.phase = mp::Idle{};
    o.pen.dial_press = true;
  };
  ops.finish_ring = [&] {
    if (const auto* r = std::get_if<mp::StampDial>(&o.pen.phase))
      mp::finish_magic_pen(o.pen, host, r->kind, std::nullopt);
  };
  ops.preview = [&](const ov::dials::Preview& pv) {
    tools::DragSlots& slots = in.hand_over_barre ? b.tools->page.bands.barre : b.tools->page.bands.ligado;
    slots.start = tools::PagePoint{page_index, {pv.from.x, pv.from.y}};
    slots.end = tools::PagePoint{page_index, {pv.to.x, pv.to.y}};
  };
  ops.place_ligado = [&](Vec2 end, Vec2 press) -> std::optional<std::string> {
    if (!app.annotations->doc) return std::nullopt;
    const ToolStyles& styles = *app.tool_styles;
    tools::PlaceTarget place{*app.annotations->doc, *b.tools->written, room_of(app) != nullptr,
                             app.local_participant_name()};
    place.ligado.color = styles.ligado_color;
    place.ligado.thickness = styles.ligado_thickness;
    std::string id = tools::place_ligado_returning_id(place, page_index, model::Point{end.x, end.y},
                                                      model::Point{press.x, press.y}, page_w, page_h);
    if (id.empty()) return std::nullopt;
    mark_changed(app);
    return id;
  };
  ops.finish_ligado = [&](const std::optional<std::string>& id) {
    std::optional<tools::SelectedItem> placed;
    if (id) placed = tools::SelectedItem{tools::SelKind::Ligado, *id};
    mp::finish_magic_pen(o.pen, host, tools::ToolType::Ligado, placed);
  };
  ops.barre_next = [&](Vec2 release) {
    if (auto* k = std::get_if<mp::Picked>(&o.pen.phase)) k->held = true;
    o.barre_release = std::array<float, 2>{release.x, release.y};
    o.pen_repaint = true;  // the next frame takes the release on to the barre dial
  };
  const ov::MagicPenPageResult r = ov::magic_pen_page(o.pen_page, in, ops);
  if (r.document_changed) mark_changed(app);
  if (r.centre) {
    theme::Shapes shapes;
    if (in.stage == ov::PenStage::ToolDial)
      shapes = canvas::painter::tool_dial_shapes(tool_names(tools_on_dial), r.lit_slot, *r.centre);
    else if (const auto* ring = std::get_if<mp::StampDial>(&o.pen.phase))
      shapes = canvas::painter::stamp_ring_shapes(ring_labels(ring->kind), r.lit_slot, *r.centre);
    theme::paint(ImGui::GetForegroundDrawList(), shapes);
  }
  if (r.repaint) o.pen_repaint = true;
}

// The barre dial on its page: a click in a sector stores the barre with that fret's label.
void barre_dial_page(PdfViewerApp& app, const canvas::paint::MarkupInput& m, const ov::editors::Target& target) {
  OverlaysState& o = state(app);
  if (!o.barre_dial) return;
  BoardState& b = *app.board;
  const std::uint16_t page_index = m.placement.page_index;
  OpenBarreDial& dial = *o.barre_dial;
  Vec2 anchor = dial.anchor;
  std::optional<model::BarreData> relabelled;
  if (dial.relabel_id && app.annotations->doc) {
    if (auto txn = app.annotations->doc->transact())
      relabelled =
          tools::read_record<model::BarreData>(*app.annotations->doc, *txn, tools::kinds::barre.map, *dial.relabel_id);
    if (relabelled) anchor = {relabelled->start[0], relabelled->start[1]};
  }
  if (relabelled ? relabelled->page_index != page_index : dial.page != page_index) return;
  const Rect full = m.placement.page_rect;
  const Vec2 centre{full.min.x + anchor.x * full.width(), full.min.y + anchor.y * full.height()};
  const Vec2 pointer = o.pointer.pos.value_or(centre);
  const ToolStyles& styles = *app.tool_styles;
  ov::editors::BarreDialFrame bf;
  bf.pointer_in_visible = m.placement.visible.contains(pointer);
  bf.clicked = o.pointer.clicked;
  bf.escape = o.pointer.escape;
  bf.delta = {pointer.x - centre.x, pointer.y - centre.y};
  bf.fraction = styles.barre_fraction;
  bf.prefix = styles.barre_prefix;
  bf.relabel_id = dial.relabel_id;
  bf.fresh.id = base::uuid_v7();
  bf.fresh.author = app.local_participant_name();
  bf.fresh.page_index = page_index;
  bf.fresh.start = {anchor.x, anchor.y};
  bf.fresh.end = {dial.end_x, anchor.y};
  bf.fresh.color = styles.barre_color;
  if (styles.barre_thickness > 0) bf.fresh.thickness = styles.barre_thickness;
  const ov::editors::BarreDialResult r = ov::editors::barre_dial_frame(target, bf);
  theme::paint(
      ImGui::GetForegroundDrawList(),
      canvas::painter::barre_dial_shapes(canvas::painter::dial_palette(app.history->config.theme), centre, bf.delta));
  o.pen_repaint = true;
  if (r.outcome == ov::editors::BarreDialResult::Outcome::Open) return;
  o.barre_dial.reset();
  b.tools->page.bands.barre.clear();
  mp::PenHost host = pen_host(app);
  std::optional<tools::SelectedItem> placed;
  if (r.stored) {
    placed = tools::SelectedItem{tools::SelKind::Barre, r.stored->id};
    mark_changed(app);
  }
  mp::finish_magic_pen(o.pen, host, tools::ToolType::Barre, placed);
}

// The chord-diagram editor over its page: a click on a cell sets a dot, a finger or an open or
// muted string, a drag along a fret a barre; Done, Escape or a click outside stores it.
void chord_editor_page(PdfViewerApp& app, std::uint16_t page_index, const Rect& full, const Rect& visible) {
  namespace fb = shared::guitar_fretboard;
  OverlaysState& o = state(app);
  if (!o.chord_editor || o.chord_editor->page != page_index) return;
  model::FretboardEditor& e = *o.chord_editor;
  const float scale = ov::editors::chord_editor_scale(e.diagram.size);
  const auto box = fb::diagram_box(e.diagram.num_frets, e.diagram.starting_fret, e.diagram.tuning, scale);
  ov::DiagramArea area;
  area.anchor = {full.min.x + e.diagram.pos[0] * full.width(), full.min.y + e.diagram.pos[1] * full.height()};
  area.size = ov::editors::chord_editor_size({box[0], box[1]}, scale);
  area.visible = visible;
  ov::ChordGrid grid;
  grid.box = {box[0], box[1]};
  grid.nearest_cell = [&e](Vec2 p, Vec2 origin, float s) {
    using Cell = ov::editors::Cell;
    const auto c = fb::nearest_cell(e.diagram.num_frets, e.diagram.starting_fret, e.diagram.tuning, p.x, p.y,
                                    origin.x, origin.y, s);
    if (!c) return Cell{};
    if (c->second == model::kOpenMuteRow) return Cell{Cell::Kind::OpenMute, c->first, 0};
    return Cell{Cell::Kind::Fret, c->first, c->second};
  };
  grid.paint = [](const model::FretboardDiagramData& d, Vec2 origin, float s) {
    theme::Shapes shapes;
    canvas::paint::paint_fretboard_diagram(shapes, d, origin, s);
    theme::paint(ImGui::GetWindowDrawList(), shapes);
  };
  const bool closes =
      ov::show_diagram_editor(area, e.shown, [&](const Rect& r) { return ov::chord_editor_body(e, r, scale, grid); });
  o.pen_repaint = true;
  if (!closes) return;
  // The press that closed the editor opens no other one when it is released over the page.
  o.chord_close_press = o.pointer.any_down || o.pointer.any_released;
  // The Escape that closed the editor leaves the tool in hand.
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
    auto& actions = app.chrome->pending_actions;
    actions.erase(std::remove(actions.begin(), actions.end(), chrome::ChordAction::Dismiss), actions.end());
  }
  commit_chord_editor(app);
  std::optional<tools::SelectedItem> placed;
  if (o.last_chord_diagram) placed = tools::SelectedItem{tools::SelKind::FretboardDiagram, *o.last_chord_diagram};
  hand_pen_back(app, tools::ToolType::FretboardDiagram, placed);
}

}  // namespace

OverlaysState& state(PdfViewerApp& app) { return *app.overlays; }
OwnedState<OverlaysState> make_state() { return OwnedState<OverlaysState>(new OverlaysState()); }

bool part_lines_shown(const PdfViewerApp& app) { return app.overlays && app.overlays->show_part_lines; }
void toggle_part_lines(PdfViewerApp& app) {
  if (app.overlays) app.overlays->show_part_lines = !app.overlays->show_part_lines;
}
void note_rush(PdfViewerApp& app, std::string comment_id, double at) {
  app.overlays->rushes.push_back({std::move(comment_id), at});
}
bool text_input_open(const PdfViewerApp& app) { return app.overlays->text.open; }
void close_text_input(PdfViewerApp& app) { app.overlays->text = {}; }
void close_comment_window(PdfViewerApp& app) {
  if (app.overlays) app.overlays->comments.open_id.reset();
}
void ask_pen_repaint(PdfViewerApp& app) { app.overlays->pen_repaint = true; }

void note_user_zoom_change(PdfViewerApp& app, platform::shell::Instant now) {
  OverlaysState& o = state(app);
  BoardState& b = *app.board;
  if (!room_of(app) || !b.canvas.viewport) return;
  const Rect v = *b.canvas.viewport;
  const std::optional<std::size_t> followed =
      o.room_view.followed_page ? std::optional<std::size_t>(*o.room_view.followed_page) : std::nullopt;
  const std::optional<float> span = canvas::user_zoom_span(
      app.rooms->presenter.follow.following, std::array<float, 2>{v.width(), v.height()}, followed,
      b.canvas.current_page, app.document->zoom_factor, canvas::PageSizes{b.pages.sizes, b.crop});
  if (!span) return;
  o.viewer_span = *span;
  b.pages.zoom_timers.span_changed(now);
}

bool write_viewer_zoom_span(PdfViewerApp& app) {
  OverlaysState& o = state(app);
  const mode::Room* room = room_of(app);
  if (!o.viewer_span || !room || !app.annotations->doc) return false;
  platform::crdt::Doc& doc = *app.annotations->doc;
  if (!canvas::store_viewer_zoom_span(doc, app.local_participant_name(), *o.viewer_span)) return false;
  // Without a connection the write stays in the document and goes out with the next resync.
  if (!sync::broadcast_crdt_update(*app.room->link, doc, room->code)) app.room->link->last_sv = doc.state_vector();
  return true;
}

ZoomBadgeFacts zoom_badge_facts(PdfViewerApp& app) {
  ZoomBadgeFacts out;
  if (!room_of(app)) return out;
  const OverlaysState& o = state(app);
  const PresenterFacts p = presenter_facts(app);
  out.presenter_active = p.active.has_value() && !p.presenting;
  out.own_span = o.viewer_span;
  if (o.room_view.presenter_span) out.presenter_span = o.room_view.presenter_span->x;
  return out;
}

void match_presenter_zoom(PdfViewerApp& app, float span) {
  OverlaysState& o = state(app);
  o.viewer_span = span;
  app.board->pages.zoom_timers.cancel_span_write();
  write_viewer_zoom_span(app);
}

namespace {

// The share of the current page's displayed width and height the board shows at its zoom.
std::optional<Vec2> own_span(const PdfViewerApp& app) {
  const BoardState& b = *app.board;
  if (!b.canvas.viewport) return std::nullopt;
  const Rect v = *b.canvas.viewport;
  const auto span = canvas::own_viewport_span(v.width(), v.height(), b.canvas.current_page,
                                              app.document->zoom_factor, canvas::PageSizes{b.pages.sizes, b.crop});
  if (!span) return std::nullopt;
  return Vec2{(*span)[0], (*span)[1]};
}

}  // namespace

float viewfinder_pad(PdfViewerApp& app) {
  OverlaysState& o = state(app);
  BoardState& b = *app.board;
  if (!room_of(app) || !b.canvas.viewport) return 0;
  const PresenterFacts p = presenter_facts(app);
  const std::string me = app.local_participant_name();
  const bool others = std::any_of(o.room_view.presence.begin(), o.room_view.presence.end(),
                                  [&](const auto& entry) { return entry.first != me; });
  if (!p.presenting || !others) return 0;
  return vs::viewfinder_scroll_pad(true, true, vs::compute_viewfinder_box(o.followers, own_span(app), *b.canvas.viewport));
}

namespace {

// A follower's zoom: its own span is read from the room when following starts and dropped when it
// ends; while the presenter's framing waits, the zoom shows the follower's own span of the page
// width, or the presenter's when the follower never zoomed. A zoom the fit changes is rendered
// again once it rests, like one the user made.
void follow_zoom(PdfViewerApp& app, platform::shell::Frame& f) {
  OverlaysState& o = state(app);
  BoardState& b = *app.board;
  const bool following = room_of(app) != nullptr && app.rooms->presenter.follow.following;
  if (following && !o.was_following && app.annotations->doc)
    o.viewer_span = canvas::read_viewer_zoom_span(*app.annotations->doc, app.local_participant_name());
  if (!following && o.was_following) {
    o.viewer_span.reset();
    b.pages.zoom_timers.cancel_span_write();
  }
  o.was_following = following;
  if (!o.room_view.presenter_viewport || !b.canvas.viewport) return;
  const vs::PendingFraming& framing = *o.room_view.presenter_viewport;
  canvas::FollowFitInput in;
  in.page = framing.page;
  in.page_count = b.pages.page_count();
  in.viewer_span = o.viewer_span;
  if (framing.span) in.presenter_span = std::array<float, 2>{framing.span->x, framing.span->y};
  in.board_width = b.canvas.viewport->width();
  in.zoom = app.document->zoom_factor;
  const canvas::FollowFit fit = canvas::follow_fit(in, canvas::PageSizes{b.pages.sizes, b.crop});
  // A fit that differs only by rounding leaves the zoom (and its pages) as they are.
  if (fit.zoom && std::abs(*fit.zoom - in.zoom) > 1e-4f * in.zoom) {
    app.document->zoom_factor = *fit.zoom;
    b.pages.zoom_timers.zoom_changed(f.now());
    f.request_repaint();
  }
  if (fit.drop_viewport) o.room_view.presenter_viewport.reset();
}

}  // namespace

void clock(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  OverlaysState& o = state(app);
  if (!o.epoch) o.epoch = f.now();
  o.now_ms = static_cast<std::uint64_t>(
      std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(f.now() - *o.epoch).count()));
  if (!o.takes_messages) {
    app.room->feature_messages.push_back([&app](const rm::MessagePayload& m) { return take_message(app, m); });
    o.takes_messages = true;
  }
  if (!room_of(app)) {
    o.room_view.clear();
    o.followers = {};
    o.throttle.clear();
    // A presenter's flashes end with the room; a comment's pulse is this client's own.
    std::erase_if(o.flashes.live, [](const ov::FlashIndicator& fl) { return !fl.comment_jump; });
  }
}

void prepare(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  OverlaysState& o = state(app);
  BoardState& b = *app.board;
  o.window.reset();
  if (!b.frame) return;
  const bool in_room = room_of(app) != nullptr;
  o.own_private.clear();
  o.comments.private_ids.clear();
  o.comments.sign_kinds.clear();
  if (app.annotations->doc) {
    for (const auto& shown : rooms::shown_comments(app)) {
      if (shown.is_private) {
        o.comments.private_ids.insert(shown.comment.id);
        // In a room a private comment is held by this client alone, never by the document.
        if (in_room) o.own_private.push_back(shown.comment);
      }
      if (shown.sign) o.comments.sign_kinds[shown.comment.id] = shown.sign->kind;
    }
  }
  pen_frame(app, f);
  o.page_areas.clear();
  o.badge_drawn = false;
  o.staff_cursor_drawn = false;
  o.armed_glyph.reset();
  if (!o.pointer.any_down && !o.pointer.any_released) o.chord_close_press = false;
  // Another tool taken up stores the chord diagram being edited.
  if (o.chord_editor && app.chrome->current_tool != tools::ToolType::FretboardDiagram &&
      app.chrome->current_tool != o.chord_editor_tool)
    commit_chord_editor(app);
  // A comment jumped to pulses once the board has reached its page.
  if (o.comment_flash && b.pages.page_count() > 0 && !b.canvas.scroll_request) {
    const PendingCommentFlash jump = *o.comment_flash;
    o.comment_flash.reset();
    if (jump.page < b.pages.page_count()) {
      const canvas::NormPoint v = canvas::Rotation::from_degrees(b.crop.rotation_degrees).to_view_point(jump.x, jump.y);
      if (o.flashes.trigger_comment_jump(app.local_participant_name(), jump.page, o.now_ms, v.x, v.y))
        f.request_repaint();
    }
  }
  o.comments.open_id = b.tools->page.pins.popup;
  if (!o.comments.open_id) o.delete_armed = false;
  o.comments.now_s = f.time();
  // A rush pulses its comment's badge for 1.2 s.
  std::erase_if(o.rushes, [&](const ov::Rush& r) { return !(f.time() - r.at < 1.2) || f.time() < r.at; });
  o.comments.rushes = o.rushes;
  if (!o.rushes.empty()) f.request_repaint_after(std::chrono::milliseconds(16));
  o.comments.own_private = o.own_private;
  o.comments.open_window = [&app](const model::CommentData& c, Vec2 at) { show_window(app, c, at); };
  if (app.annotations->doc) {
    // Takes wait for the room's host, or for the pin's author (outside a room: the user).
    ov::TakeViewer viewer;
    viewer.user = app.local_participant_name();
    if (const mode::Room* room = room_of(app))
      viewer.role = room->hosted ? shared::audio_echo::TakeRole::Host : shared::audio_echo::TakeRole::Guest;
    if (auto txn = app.annotations->doc->transact()) o.pins.refresh(*app.annotations->doc, *txn, viewer);
  }
  o.cursors.clear();
  const std::string me = app.local_participant_name();
  for (const auto& [name, c] : o.room_view.cursors)
    if (name != me) o.cursors.push_back(ov::RemoteCursor{name, c.page, c.pos});
  if (o.flashes.prune(o.now_ms)) f.request_repaint_after(std::chrono::milliseconds(16));

  ov::PageLayers& l = o.layers;
  l = {};
  l.comments = &o.comments;
  l.pins = &o.pins;
  if (!o.pins.take_counts().empty())
    l.takes = [&o](const std::string& pin) {
      ov::PinTakes t;
      const auto it = o.pins.take_counts().find(pin);
      if (it == o.pins.take_counts().end()) return t;
      t.count = it->second;
      t.new_take = o.pins.has_new_takes(pin);
      t.text_size = theme::measure_text("\u266A" + std::to_string(t.count), 10);
      return t;
    };
  l.cursors = o.cursors;
  l.flashes = &o.flashes;
  l.flash_now = o.now_ms;
  l.crop_turn = canvas::Rotation::from_degrees(b.crop.rotation_degrees);
  l.bar_fixer = [&app](std::uint16_t page) { return modals::bar_fixer_page(app, page); };
  // The score map's part lines, on the full score (no part chosen) while they are switched on.
  if (o.show_part_lines && app.ticks->score_map.parts.empty() && app.annotations->doc) {
    if (std::optional<std::string> json = document_actions::stored_json(*app.annotations->doc)) {
      if (*json != o.part_map_json) {
        o.part_map_json = std::move(*json);
        o.part_lines.clear();
      }
      l.part_lines = [&o](std::uint16_t page) {
        auto it = o.part_lines.find(page);
        if (it == o.part_lines.end())
          it = o.part_lines.emplace(page, ov::score_map_part_lines(o.part_map_json, page)).first;
        return it->second;
      };
    }
  }
  o.arrival_now = arrival_clock(app, f.now());
  auto& arrival = app.room->arrival_flash;
  arrival.prune(o.arrival_now);
  o.beacons = arrival.active_beacons(o.arrival_now);
  l.beacons = o.beacons;
  l.dark_rosewood = dark_rosewood(app);
  if (!arrival.is_idle(o.arrival_now)) f.request_repaint_after(std::chrono::milliseconds(16));

  follow_zoom(app, f);
  // In the part view the presenter's framing brings the band that shows its centre to the middle
  // of the board (unless a go-to-page request moves the board this frame).
  if (o.room_view.presenter_viewport && b.part_plan && !b.drawn.bands.empty() && !b.canvas.scroll_request &&
      b.canvas.viewport) {
    const vs::PendingFraming framing = *o.room_view.presenter_viewport;
    o.room_view.presenter_viewport.reset();
    const canvas::NormPoint c = b.crop.display_to_canonical(framing.centre.x, framing.centre.y);
    if (auto target = canvas::overlays::part_view::follow_target(b.part_plan->plan, framing.page, c.y)) {
      const Rect visible = *b.canvas.viewport;
      for (const auto& band : b.drawn.bands)
        if (band.index == *target && !band.lead && visible.height() > 0) {
          b.canvas.pending_scroll += (band.band.center().y - visible.center().y) / visible.height();
          break;
        }
    }
    f.request_repaint();
  }
  // The presenter's framing waits for its page: a page out of view is brought in first.
  if (o.room_view.presenter_viewport && b.pages.page_count() > 0) {
    const std::size_t page = std::min<std::size_t>(o.room_view.presenter_viewport->page, b.pages.page_count() - 1);
    const auto& shown = b.drawn.visible_pages;
    if (std::find(shown.begin(), shown.end(), page) == shown.end()) b.canvas.scroll_request = page;
    f.request_repaint();
  }
}

void page(PdfViewerApp& app, canvas::paint::MarkupInput& m) {
  OverlaysState& o = state(app);
  BoardState& b = *app.board;
  const std::uint16_t page_index = m.placement.page_index;
  const Rect full = m.placement.page_rect;
  const Rect visible = m.placement.visible;
  // The inputs read and write records in the view frame of this page.
  const tools::view_frame::TurnScope turn(m.turn);

  const canvas::paint::MarkupSeams* seams = &m.seams;
  // The pointer over the page's own area, page-normalised: the tape under it is the hovered one.
  std::optional<Vec2> hover;
  if (o.pointer.pos && page_area(o, page_index).hovered && full.width() > 0 && full.height() > 0)
    hover = Vec2{(o.pointer.pos->x - full.min.x) / full.width(), (o.pointer.pos->y - full.min.y) / full.height()};
  o.layers.tapes = [&o, &app, seams, hover](std::uint16_t p) {
    ov::TapeLayerInput in;
    if (app.annotations->doc) in.tapes = ov::tapes_on_page(*app.annotations->doc, p, o.tapes, o.now_ms, *seams);
    in.hover = hover;
    if (app.board->tools) in.playing_id = instrument_audition::playing_tape(app);
    in.has_hidden_notes = [&app](const shared::masking_tape::MaskingTapeData& t) {
      const auto reading = modals::score_reading(app);
      if (!reading) modals::read_score_in_view(app);
      return !notation_tools::hidden_notes_under(reading.get(), t, 1).empty();
    };
    return in;
  };
  ov::install_page_layers(m, o.layers);

  // A follower takes the presenter's framing once its page is laid out (and no scroll to a page
  // is under way, which would move the board from under it).
  if (!b.canvas.scroll_request) {
    const canvas::NormRect c = b.crop.rect();
    const Rect shown{{full.min.x + c.left * full.width(), full.min.y + c.top * full.height()},
                     {full.min.x + c.right * full.width(), full.min.y + c.bottom * full.height()}};
    const std::optional<vs::PendingFraming> framing = o.room_view.presenter_viewport;
    if (auto d = vs::follow_scroll(o.room_view, page_index, shown, visible); d && visible.height() > 0) {
      b.canvas.pending_scroll += d->y / visible.height();
      if (framing && viewport_debug_enabled())
        std::printf("%s\n", vs::follow_line(page_index, framing->centre, shown, visible, app.document->zoom_factor).c_str());
    }
  }

  if (!app.annotations->doc) return;
  pen_page(app, m);
  take_tool_requests(o, b.tools->page.pins, page_index);
  platform::crdt::Doc& doc = *app.annotations->doc;
  const bool in_room = room_of(app) != nullptr;
  const std::string me = app.local_participant_name();
  const ToolStyles& styles = *app.tool_styles;
  ov::editors::Target target{&doc, b.tools->written.get(), in_room, nullptr};

  ov::editors::OverlaySteps steps{};
  if (o.chord_editor) m.drawing.editing_diagram_id = o.chord_editor->editing_id;
  steps[0] = [&] { chord_editor_page(app, page_index, full, visible); };
  steps[3] = [&] {
    ov::TextInputContext cx;
    cx.tool = tools::tool_name(app.chrome->current_tool);
    cx.author = me;
    cx.color = styles.text_color;
    if (styles.text_size > 0) cx.size = styles.text_size;
    cx.target = target;
    cx.new_id = [] { return base::uuid_v7(); };
    const std::optional<std::string> editing = o.text.editing_id;
    cx.commit_edit = [&app, editing](const std::string& text) { return editing && rewrite_text(app, *editing, text); };
    const ov::TextInputResult r = ov::text_input_overlay(o.text, page_index, full, m.placement.scale, cx);
    if (r.document_changed) mark_changed(app);
    // A text the magic pen lent its Text tool for hands the pen back once the input closes.
    if (r.outcome != ov::editors::Outcome::Stay) {
      std::optional<tools::SelectedItem> placed;
      if (r.placed) placed = tools::SelectedItem{tools::SelKind::Text, r.placed->id};
      hand_pen_back(app, tools::ToolType::Text, placed);
    }
  };
  ov::CommentContext ccx;
  ccx.author = me;
  ccx.color = styles.comment_color;
  ccx.now_ms = unix_now_ms();
  ccx.target = target;
  ccx.new_id = [] { return base::uuid_v7(); };
  // Comments go through the rooms' entry points, which keep a room's private ones off its document.
  ccx.write_new = [&app](const model::CommentData& c, bool is_private, const ov::CommentContext::Sign& sign) {
    rooms::write_comment(app, tools::view_frame::store(c), is_private, sign);
    return true;
  };
  ccx.write_edit = [&app](const std::string& id, std::string_view text, bool is_private,
                          const ov::CommentContext::Sign& sign) {
    return rooms::edit_comment(app, id, text, is_private, sign);
  };
  ccx.find = [&app](std::string_view id) -> std::optional<model::CommentData> {
    for (const auto& shown : rooms::shown_comments(app))
      if (shown.comment.id == id) return tools::view_frame::load(shown.comment);
    return std::nullopt;
  };
  steps[4] = [&] {
    const ov::CommentResult r = ov::comment_input_overlay(o.composer, page_index, full, ccx);
    if (r.document_changed) mark_changed(app);
    if (r.outcome != ov::editors::Outcome::Stay) {
      std::optional<tools::SelectedItem> placed;
      if (r.placed) placed = tools::SelectedItem{tools::SelKind::Comment, r.placed->id};
      hand_pen_back(app, tools::ToolType::Comment, placed);
    }
  };
  steps[5] = [&] { barre_dial_page(app, m, target); };
  steps[8] = [&] {
    if (ov::comment_edit_overlay(o.composer, page_index, full, ccx).document_changed) mark_changed(app);
  };
  ov::editors::page_overlays(steps, page_area(o, page_index).dragged);
}

void report_viewport(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  OverlaysState& o = state(app);
  BoardState& b = *app.board;
  const mode::Room* room = room_of(app);
  if (!room || !b.frame || !b.canvas.viewport || b.drawn.page_rects.empty()) return;
  const Rect visible = *b.canvas.viewport;
  std::optional<Vec2> mouse;
  if (ImGuiContext* imgui = f.imgui()) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(imgui);
    const ImVec2 mp = ImGui::GetIO().MousePos;
    ImGui::SetCurrentContext(previous);
    mouse = Vec2{mp.x, mp.y};
  }
  auto inside = [](const Rect& r, Vec2 p) {
    return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y && r.width() > 0 && r.height() > 0;
  };
  std::optional<std::uint64_t> pointer_page;
  std::optional<Vec2> pointer;
  const PresenterFacts p = presenter_facts(app);
  vs::Report report;
  if (!b.drawn.bands.empty()) {
    // The part view: the pointer over a band is over its page, and the band nearest the visible
    // centre stands for the page.
    namespace pv = canvas::overlays::part_view;
    for (const pv::DrawnBand& d : b.drawn.bands) {
      if (d.lead || !mouse || !inside(d.band, *mouse)) continue;
      const Rect& r = d.full_page;
      pointer_page = d.page;
      pointer = Vec2{(mouse->x - r.min.x) / r.width(), (mouse->y - r.min.y) / r.height()};
      break;
    }
    const pv::DrawnBand* centre = nullptr;
    for (const pv::DrawnBand& d : b.drawn.bands) {
      if (d.lead) continue;
      if (!centre || std::abs(d.band.center().y - visible.center().y) <
                         std::abs(centre->band.center().y - visible.center().y))
        centre = &d;
    }
    if (!centre) return;
    report = vs::band_report(centre->page, centre->band, centre->full_page, b.crop.rect(),
                             visible, p.presenting, pointer_page, pointer);
  } else {
    const std::size_t current = std::min(b.canvas.current_page, b.drawn.page_rects.size() - 1);
    // The span and the centre are taken on the page as shown (cropped), the pointer across the
    // whole page.
    const Rect shown = b.drawn.page_rects[current];
    for (std::size_t page : b.drawn.visible_pages) {
      if (page >= b.drawn.page_rects.size() || !mouse) continue;
      const Rect r = canvas::full_page_rect(b.drawn.page_rects[page], b.crop);
      if (!inside(r, *mouse)) continue;
      pointer_page = page;
      pointer = Vec2{(mouse->x - r.min.x) / r.width(), (mouse->y - r.min.y) / r.height()};
      break;
    }
    report = vs::frame_report(canvas::spread_lead_page(current, b.view), shown, visible, p.presenting, pointer_page,
                              pointer);
  }
  if (auto message = vs::frame_send(o.throttle, report, o.now_ms, room->code, app.local_participant_name(),
                                    viewport_debug_enabled() ? stdout : nullptr))
    sync::send_to_room(*app.room, rm::MessagePayload{std::move(*message)});

  // The presenter sees the box of a follower's view over the board, fading once the board rests.
  o.viewfinder.reset();
  const theme::Vec2 board_pos = b.drawn.page_rects.front().min;
  const bool moved =
      o.board_pos && (std::abs(board_pos.x - o.board_pos->x) > 0.5f || std::abs(board_pos.y - o.board_pos->y) > 0.5f);
  if (moved || !o.board_pos) o.board_moved_at = o.now_ms;
  o.board_pos = board_pos;
  // One participant other than this user, whose view the box is named after.
  const std::string me = app.local_participant_name();
  std::optional<std::string> viewer;
  for (const auto& [name, seen] : o.room_view.presence)
    if (name != me) {
      viewer = name;
      break;
    }
  if (p.presenting) {
    o.followers.apply(board_pos);
    std::optional<vs::ViewfinderBox> box;
    if (viewer) box = vs::compute_viewfinder_box(o.followers, own_span(app), *b.canvas.viewport);
    if (box) {
      vs::ViewfinderFade fade;
      fade.active = true;
      fade.moving = moved;
      fade.since_move = static_cast<double>(o.now_ms - o.board_moved_at) / 1000.0;
      fade.level = 1;
      fade.peak = 1;
      const float alpha = vs::viewfinder_alpha(fade);
      if (alpha > 0.001f) {
        o.viewfinder = box->box;
        theme::Shapes shapes;
        vs::paint_viewfinder(shapes, box->box, alpha, view_of(viewer));
        on_foreground(f, [&](ImDrawList* dl) { theme::paint(dl, shapes); });
        f.request_repaint_after(std::chrono::milliseconds(33));
      }
    }
  }
  // A still board is reported again later.
  f.request_repaint_after(std::chrono::milliseconds(500));
}

void arrivals(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  OverlaysState& o = state(app);
  // What the pen's and dials' steps on the pages asked for.
  if (o.pen_repaint) f.request_repaint();
  o.pen_repaint = false;
  BoardState& b = *app.board;
  if (!b.frame || !b.canvas.viewport || !room_of(app)) return;
  auto& arrival = app.room->arrival_flash;
  const Rect board = *b.canvas.viewport;
  const bool dark = dark_rosewood(app);
  const float level = arrival.vignette_level(o.arrival_now);
  std::optional<std::uint16_t> jump;
  on_foreground(f, [&](ImDrawList* dl) {
    if (level > 0) theme::paint(dl, theme::Shape{ov::vignette_mesh(board, dark, level)});
    jump = ov::render_markup_arrival_toast(arrival, board, dark, o.arrival_now);
  });
  if (jump && *jump < b.pages.page_count()) {
    b.canvas.scroll_request = *jump;
    f.request_repaint();
  }
}

tools::ToolType before_page_tools(PdfViewerApp& app, tools::PageToolInput& in) {
  OverlaysState& o = state(app);
  BoardTools& t = *app.board->tools;
  const tools::ToolType tool = app.chrome->current_tool;
  o.page_areas.push_back(OverlaysState::PageArea{in.page, in.response.hovered, in.response.dragged});
  // A barre line drawn with the Barre tool opens the barre dial at its start.
  t.page.actions.barre_drag_done = [&o](const std::optional<std::pair<tools::PagePoint, model::Point>>& done) {
    if (done)
      o.barre_dial = OpenBarreDial{
          done->first.first, {done->first.second[0], done->first.second[1]}, done->second[0], std::nullopt};
  };
  const auto* picked = std::get_if<mp::Picked>(&o.pen.phase);
  t.page.dial_idle = !(picked && (picked->tool == tools::ToolType::Ligado || picked->tool == tools::ToolType::Barre));

  in.over_own_kind = false;
  const auto press = in.press_point();
  if (tool == tools::ToolType::Text && app.annotations->doc && press &&
      (in.response.any_click() || in.response.drag_started)) {
    const platform::crdt::Doc& doc = *app.annotations->doc;
    const tools::Vec2 uv = in.normalise(*press);
    if (auto txn = doc.transact()) {
      const auto hit = tools::hit_test_where(in.page, doc, *txn, tools::move_filter(access_of(app)),
                                             tools::HitPoint{uv[0], uv[1], in.page_rect.w, in.page_rect.h, in.scale});
      if (hit && hit->kind == tools::SelKind::Text) {
        const auto author = tools::markup_author(doc, *txn, *hit);
        in.over_own_kind = author && tools::markup_access::is_own(*author, app.local_participant_name());
      }
    }
  }

  // The chord-diagram tool's click opens its editor there, or on the user's own diagram under it.
  // While an editor is open a click outside it only stores and closes it (the editor sees it).
  if (tool == tools::ToolType::FretboardDiagram && app.annotations->doc && press && in.response.any_click() &&
      !o.chord_editor && !o.chord_close_press && !o.pen.dial_press) {
    const platform::crdt::Doc& doc = *app.annotations->doc;
    const tools::Vec2 uv = in.normalise(*press);
    std::optional<std::string> own;
    if (auto txn = doc.transact()) {
      const auto hit = tools::hit_test_where(in.page, doc, *txn, tools::move_filter(access_of(app)),
                                             tools::HitPoint{uv[0], uv[1], in.page_rect.w, in.page_rect.h, in.scale});
      if (hit && hit->kind == tools::SelKind::FretboardDiagram) {
        const auto author = tools::markup_author(doc, *txn, *hit);
        if (author && tools::markup_access::is_own(*author, app.local_participant_name())) own = hit->id;
      }
    }
    if (own) {
      if (auto e = ov::editors::reopen_chord_editor(doc, *own)) o.chord_editor = std::move(*e);
    } else {
      open_chord_editor(app, in.page, {std::clamp(uv[0], 0.0f, 1.0f), std::clamp(uv[1], 0.0f, 1.0f)});
    }
  }

  const bool dial_open = std::holds_alternative<mp::ToolDial>(o.pen.phase) ||
                         std::holds_alternative<mp::StampDial>(o.pen.phase) || o.barre_dial.has_value();
  if (dial_open || o.pen.dial_press || o.pen_page.consumed.set) return tools::ToolType::None;
  return tool;
}

namespace {

// The note the staff tool would write at a free place of a bar, drawn faintly over the bar: the
// bar laid out with the armed note inserted there, and of it only that note's marks and glyphs.
void paint_staff_note_preview(PdfViewerApp& app, const canvas::paint::PagePlacement& placement,
                              const shared::staff_bar::StaffBarData& bar, const shared::staff_bar::StaffPart& slot) {
  namespace sb = shared::staff_bar;
  const sb::StaffArmed& armed = app.tool_styles->staff_armed;
  const auto written = sb::apply(bar, sb::staff_edit::InsertEvent{armed.event(slot.step), slot.index});
  if (!written) return;
  const sb::StaffLayout l = sb::layout(*written);
  const Rect full = placement.page_rect;
  const float s = placement.scale;
  const Vec2 origin{full.min.x + bar.pos[0] * full.width(), full.min.y + bar.pos[1] * full.height()};
  const auto at = [&](const sb::Vec2& v) { return Vec2{origin.x + v[0] * s, origin.y + v[1] * s}; };
  const auto& c = armed.color;
  const theme::Color32 ghost = theme::premultiply_bytes(c[0], c[1], c[2], 110);
  theme::Shapes shapes;
  for (const sb::StaffLine& line : l.marks)
    if (line.event == slot.index)
      shapes.push_back(theme::LineShape{at(line.from), at(line.to), {std::max(line.width * s, 1.0f), ghost}});
  ImDrawList* fg = ImGui::GetForegroundDrawList();
  theme::paint(fg, shapes);
  for (const sb::StaffGlyph& g : l.glyphs)
    if (g.event == slot.index)
      theme::draw_text_ink_aligned(fg, at({g.x, g.y}), {0.5f, g.top_anchored ? 0.0f : 1.0f}, g.text, g.size * s,
                                   ghost, theme::Family::Smufl);
}

// The staff tool's glyph under the pointer: over a bar's writing area the armed note or rest at
// the bar's line spacing (with the note as it would be written there drawn faintly on the bar);
// elsewhere what the tool answers off a staff, at its default line spacing.
struct StaffCursor {
  std::string glyph;
  float space = 0;
};

std::optional<StaffCursor> staff_cursor(PdfViewerApp& app, const canvas::paint::PagePlacement& placement, Vec2 p) {
  namespace sb = shared::staff_bar;
  const notation_tools::StaffState& staff = app.board->tools->instruments->staff;
  const Rect full = placement.page_rect;
  if (staff.drag || staff.preview || full.width() <= 0 || full.height() <= 0) return std::nullopt;
  const ToolStyles& styles = *app.tool_styles;
  const platform::crdt::Doc& doc = *app.annotations->doc;
  const float nx = (p.x - full.min.x) / full.width(), ny = (p.y - full.min.y) / full.height();
  std::optional<sb::StaffBarData> bar;
  std::optional<sb::StaffPart> part;
  if (auto txn = doc.transact()) {
    const auto hit = notation_tools::staff_at(doc, *txn, placement.page_index, staff.focused, nx, ny, full.width(),
                                              full.height(), placement.scale);
    using K = sb::StaffPartKind;
    if (hit && (hit->second.kind == K::Slot || hit->second.kind == K::Head || hit->second.kind == K::Rest)) {
      bar = tools::read_record<sb::StaffBarData>(doc, *txn, tools::kinds::staff.map, hit->first);
      part = hit->second;
    }
  }
  const auto glyph = notation_tools::staff_cursor_glyph(styles.staff_armed, true, bar.has_value());
  if (!glyph) return std::nullopt;
  if (bar && part && part->kind == sb::StaffPartKind::Slot) paint_staff_note_preview(app, placement, *bar, *part);
  return StaffCursor{std::string(*glyph), bar ? bar->space : styles.staff_armed.space};
}

}  // namespace

void page_cursors(PdfViewerApp& app, const canvas::paint::PagePlacement& placement, const theme::Rect& shown,
                  ImDrawList* dl) {
  OverlaysState& o = state(app);
  if (dl == nullptr || !o.pointer.pos) return;
  const Vec2 p = *o.pointer.pos;
  const Rect visible = placement.visible;
  const Rect page{{std::max(shown.min.x, visible.min.x), std::max(shown.min.y, visible.min.y)},
                  {std::min(shown.max.x, visible.max.x), std::min(shown.max.y, visible.max.y)}};
  if (!page.contains(p)) return;
  // The pointer must be over the page's own area (or dragging on it).
  const OverlaysState::PageArea area = page_area(o, placement.page_index);
  if (!area.hovered && !area.dragged) return;
  // A window of the chrome over the pointer keeps the system's pointer; so does a cursor shape
  // another part of the frame already chose.
  if (!ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) return;
  if (ImGui::GetMouseCursor() != ImGuiMouseCursor_Arrow) return;
  const tools::ToolType tool = app.chrome->current_tool;
  const ToolStyles& styles = *app.tool_styles;
  // Nothing is written on a read-only board or while the timeline shows a past moment: no ink
  // ring or staff note stands under the pointer then (the badge still names the tool).
  const mode::Room* room = room_of(app);
  const bool writable = !(room && sync::read_only(*app.room)) && !ticks::timeline_locked(app);
  // The notation tool with a mark armed: that mark under the hidden pointer, in place of the badge.
  if (tool == tools::ToolType::NotationStamp && area.hovered && app.board->tools) {
    chrome::ArmedGlyphInput g;
    g.notation_tool = true;
    g.writable = writable;
    if (app.chrome->notation.armed_now()) g.toolbar_mark = app.chrome->notation.armed;
    if (const std::uint8_t held = app.board->tools->instruments->notation_armed; held < shared::notation_stamp::kSymbolCount)
      g.held_mark = static_cast<shared::notation_stamp::NotationSymbol>(held);
    for (int i = 0; i < 4; ++i) g.color[i] = styles.zorv_color[i];
    g.size = styles.zorv_size;
    g.page_scale = placement.scale;
    if (std::optional<theme::TextShape> glyph = chrome::armed_glyph(g, p)) {
      theme::paint(ImGui::GetForegroundDrawList(), theme::Shapes{*glyph});
      ImGui::SetMouseCursor(ImGuiMouseCursor_None);
      o.armed_glyph = std::move(glyph);
      o.badge_drawn = true;
      return;
    }
  }
  // The staff tool, idle over a bar's writing area: the armed note or rest under the hidden
  // pointer, as large as the bar's staff, in place of the badge.
  if (tool == tools::ToolType::Staff && writable && area.hovered && app.board->tools && app.annotations->doc &&
      !o.staff_cursor_drawn) {
    if (const std::optional<StaffCursor> cursor = staff_cursor(app, placement, p)) {
      const auto& c = styles.staff_armed.color;
      const float size = 4 * cursor->space * placement.scale;
      o.staff_cursor_rect = theme::draw_text_ink_aligned(ImGui::GetForegroundDrawList(), p, {0.5f, 0.5f},
                                                         cursor->glyph, size,
                                                         theme::premultiply_bytes(c[0], c[1], c[2], 210),
                                                         theme::Family::Smufl);
      ImGui::SetMouseCursor(ImGuiMouseCursor_None);
      o.staff_cursor_drawn = true;
      return;
    }
  }
  std::optional<float> ring;
  const bool pen_idle = std::holds_alternative<mp::Idle>(o.pen.phase) && !o.pen.dial_press && !o.pen_page.consumed.set;
  const bool ink = writable && (tool == tools::ToolType::Pen || tool == tools::ToolType::Highlighter ||
                                (tool == tools::ToolType::MagicPen && pen_idle));
  if (ink) {
    const bool highlighter = tool == tools::ToolType::Highlighter;
    const ov::dials::InkTool kind = highlighter                       ? ov::dials::InkTool::Highlighter
                                    : tool == tools::ToolType::Pen ? ov::dials::InkTool::Pen
                                                                   : ov::dials::InkTool::MagicPen;
    const float width = highlighter ? styles.highlighter_thickness : styles.pen_thickness;
    const auto& c = highlighter ? styles.highlighter_color : styles.pen_color;
    const float r = ov::dials::ink_cursor_radius(kind, width, placement.scale);
    ring = r;
    dl->PushClipRect(ImVec2(page.min.x, page.min.y), ImVec2(page.max.x, page.max.y), true);
    theme::paint(dl, ov::dials::ink_cursor_shapes(p, r, theme::Color32{c[0], c[1], c[2], c[3]}));
    dl->PopClipRect();
    ImGui::SetMouseCursor(ImGuiMouseCursor_None);
  }
  // The tool's badge beside the pointer, once a frame however many pages are shown.
  if (!app.history->config.tool_cursor || o.badge_drawn || o.staff_cursor_drawn) return;
  const tools::CursorFace face = tools::cursor_face(tool);
  if (face.kind == tools::FaceKind::None) return;
  const Rect box = ov::dials::tool_badge_box(p, {face.hot_x, face.hot_y}, face.kind == tools::FaceKind::Badge, ring);
  theme::Shapes shapes;
  tools::paint_face(shapes, face, box, p);
  theme::paint(ImGui::GetForegroundDrawList(), shapes);
  ImGui::SetMouseCursor(ImGuiMouseCursor_None);
  o.badge_drawn = true;
}

bool flash_tape(PdfViewerApp& app, const std::string& id, std::uint32_t length_ms) {
  if (!app.annotations->doc) return false;
  OverlaysState& o = state(app);
  const notation_tools::TapeContext shared_context = tape_context(app);
  notation_tools::TapeContext c{shared_context.doc, shared_context.state, o.tapes, shared_context.local_user};
  c.in_room = shared_context.in_room;
  c.is_host = shared_context.is_host;
  c.clock_ms = [&o] { return o.now_ms; };
  if (!notation_tools::flash_masking_tape(c, id, length_ms)) return false;
  mark_changed(app);
  return true;
}

void jump_to_comment(PdfViewerApp& app, std::uint16_t page, float x, float y) {
  if (page >= app.board->pages.page_count()) return;
  app.board->canvas.scroll_request = page;
  state(app).comment_flash = PendingCommentFlash{page, x, y};
}

}  // namespace client::app::overlays

namespace client::app {
template <class T>
void StateFree<T>::operator()(T* state) const {
  delete state;
}
template struct StateFree<OverlaysState>;
}  // namespace client::app

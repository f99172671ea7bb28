#include "client/src/app/overlays.hpp"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>

#include "base/src/uuid.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/app/tool_styles.hpp"
#include "client/src/canvas/board.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/overlays/arrival_toast.hpp"
#include "client/src/canvas/overlays/comment_window.hpp"
#include "client/src/canvas/overlays/editors.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/markup_codec.hpp"
#include "client/src/tools/record_io.hpp"
#include "client/src/tools/tool_type.hpp"

namespace client::app::overlays {

namespace ov = canvas::overlays;
namespace vs = canvas::overlays::viewport_share;
namespace rm = shared::room_messages;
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
  sidecar::SidecarState& written = app.board->tools->written;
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
  o.window = ShownCommentWindow{c.id, c.text, at};
  const ov::CommentWindowAnswer a = ov::show_comment_window(at, facts);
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

}  // namespace

namespace {
std::map<const PdfViewerApp*, std::unique_ptr<OverlaysState>>& states() {
  static std::map<const PdfViewerApp*, std::unique_ptr<OverlaysState>> all;
  return all;
}
}  // namespace

OverlaysState& state(PdfViewerApp& app) {
  auto& slot = states()[&app];
  if (!slot) slot = std::make_unique<OverlaysState>();
  return *slot;
}

void forget(const PdfViewerApp& app) { states().erase(&app); }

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
    o.flashes.clear();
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
  o.comments.open_id = b.tools->page.pins.popup;
  if (!o.comments.open_id) o.delete_armed = false;
  o.comments.now_s = f.time();
  o.comments.own_private = o.own_private;
  o.comments.open_window = [&app](const model::CommentData& c, Vec2 at) { show_window(app, c, at); };
  if (app.annotations->doc) {
    if (auto txn = app.annotations->doc->transact()) o.pins.refresh(*app.annotations->doc, *txn);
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
  l.cursors = o.cursors;
  l.flashes = &o.flashes;
  l.flash_now = o.now_ms;
  l.crop_turn = canvas::Rotation::from_degrees(b.crop.rotation_degrees);
  o.arrival_now = arrival_clock(app, f.now());
  auto& arrival = app.room->arrival_flash;
  arrival.prune(o.arrival_now);
  o.beacons = arrival.active_beacons(o.arrival_now);
  l.beacons = o.beacons;
  l.dark_rosewood = dark_rosewood(app);
  if (!arrival.is_idle(o.arrival_now)) f.request_repaint_after(std::chrono::milliseconds(16));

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
  o.layers.tapes = [&o, &app, seams](std::uint16_t p) {
    ov::TapeLayerInput in;
    if (app.annotations->doc) in.tapes = ov::tapes_on_page(*app.annotations->doc, p, o.tapes, o.now_ms, *seams);
    return in;
  };
  ov::install_page_layers(m, o.layers);

  // A follower takes the presenter's framing once its page is laid out.
  if (auto d = vs::follow_scroll(o.room_view, page_index, full, visible); d && visible.height() > 0)
    b.canvas.pending_scroll += d->y / visible.height();

  if (!app.annotations->doc) return;
  take_tool_requests(o, b.tools->page.pins, page_index);
  platform::crdt::Doc& doc = *app.annotations->doc;
  const bool in_room = room_of(app) != nullptr;
  const std::string me = app.local_participant_name();
  const ToolStyles& styles = *app.tool_styles;
  ov::editors::Target target{&doc, &b.tools->written, in_room, nullptr};

  ov::editors::OverlaySteps steps{};
  steps[3] = [&] {
    ov::TextInputContext cx;
    cx.tool = tools::tool_name(app.chrome->current_tool);
    cx.author = me;
    cx.color = styles.text_color;
    if (styles.text_size > 0) cx.size = styles.text_size;
    cx.target = target;
    cx.new_id = [] { return base::uuid_v7(); };
    const std::optional<std::string> editing = o.text.editing_id;
    cx.commit_edit = [&app, editing](const std::string& text) {
      return editing && rewrite_text(app, *editing, text);
    };
    if (ov::text_input_overlay(o.text, page_index, full, m.placement.scale, cx).document_changed) mark_changed(app);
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
    if (ov::comment_input_overlay(o.composer, page_index, full, ccx).document_changed) mark_changed(app);
  };
  steps[8] = [&] {
    if (ov::comment_edit_overlay(o.composer, page_index, full, ccx).document_changed) mark_changed(app);
  };
  ov::editors::page_overlays(steps, false);
}

void report_viewport(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  OverlaysState& o = state(app);
  BoardState& b = *app.board;
  const mode::Room* room = room_of(app);
  if (!room || !b.frame || !b.canvas.viewport || b.drawn.page_rects.empty()) return;
  const std::size_t current = std::min(b.canvas.current_page, b.drawn.page_rects.size() - 1);
  const Rect full = canvas::full_page_rect(b.drawn.page_rects[current], b.crop);
  std::optional<std::uint64_t> pointer_page;
  std::optional<Vec2> pointer;
  if (ImGuiContext* imgui = f.imgui()) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(imgui);
    const ImVec2 mp = ImGui::GetIO().MousePos;
    ImGui::SetCurrentContext(previous);
    for (std::size_t p : b.drawn.visible_pages) {
      if (p >= b.drawn.page_rects.size()) continue;
      const Rect r = canvas::full_page_rect(b.drawn.page_rects[p], b.crop);
      if (mp.x >= r.min.x && mp.x <= r.max.x && mp.y >= r.min.y && mp.y <= r.max.y && r.width() > 0 &&
          r.height() > 0) {
        pointer_page = p;
        pointer = Vec2{(mp.x - r.min.x) / r.width(), (mp.y - r.min.y) / r.height()};
        break;
      }
    }
  }
  const PresenterFacts p = presenter_facts(app);
  const vs::Report report = vs::frame_report(current, full, *b.canvas.viewport, p.presenting, pointer_page, pointer);
  if (auto message = vs::frame_send(o.throttle, report, o.now_ms, room->code, app.local_participant_name()))
    if (const auto& tx = app.room->link.net_tx) tx->send(rm::MessagePayload{std::move(*message)});

  // The presenter sees the box of a follower's view over the board, fading once the board rests.
  o.viewfinder.reset();
  const theme::Vec2 board_pos = b.drawn.page_rects.front().min;
  const bool moved = o.board_pos && (std::abs(board_pos.x - o.board_pos->x) > 0.5f ||
                                     std::abs(board_pos.y - o.board_pos->y) > 0.5f);
  if (moved || !o.board_pos) o.board_moved_at = o.now_ms;
  o.board_pos = board_pos;
  if (p.presenting) {
    o.followers.apply(board_pos);
    if (auto box = vs::compute_viewfinder_box(o.followers, report.span, *b.canvas.viewport)) {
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
        vs::paint_viewfinder(shapes, box->box, alpha, std::nullopt);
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

bool send_presenter_flash(PdfViewerApp& app, std::uint16_t page, float x, float y, float radius) {
  OverlaysState& o = state(app);
  const mode::Room* room = room_of(app);
  const PresenterFacts p = presenter_facts(app);
  if (!room || !p.presenting) return false;
  const std::string me = app.local_participant_name();
  ov::FlashSender self{me, view_of(p.active), true};
  if (!o.flashes.ingest(self, page, o.now_ms, x, y, radius)) return false;
  if (const auto& tx = app.room->link.net_tx)
    tx->send(rm::MessagePayload{rm::PresenterFlash{room->code, me, page, rm::Point{x, y}, radius}});
  return true;
}

}  // namespace client::app::overlays

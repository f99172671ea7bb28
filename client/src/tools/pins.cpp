#include "client/src/tools/pins.hpp"

#include <fmt/format.h>

#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/record_io.hpp"

namespace client::tools {

namespace {

class NoAudio final : public AudioDevices {
 public:
  base::Result<void> start_recording() override { return base::err("Audio recording is not available."); }
  bool recording() const override { return false; }
  base::Result<void> play(const std::vector<uint8_t>&, const std::string&) override {
    return base::err("Audio playback is not available.");
  }
};

AudioDevices& audio_of(PinTarget& t) { return t.audio ? *t.audio : no_audio_devices(); }

std::optional<SelectedItem> hit_at(PinTarget& t, const PageToolInput& in, Vec2 screen) {
  const Vec2 uv = in.normalise(screen);
  auto txn = t.doc.transact();
  if (!txn) return std::nullopt;
  return hit_on_page(t.hits, in, t.doc, *txn, move_filter(t.access), uv);
}

}  // namespace

AudioDevices& no_audio_devices() {
  static NoAudio none;
  return none;
}

void forget_erased(const ErasedRefs& refs, const SelectedItem& erased) {
  const std::string& id = erased.id();
  if (PinState* p = refs.pins) {
    if (p->text_editing == id) {
      p->text_editing.reset();
      p->text_placement.reset();
      p->text_buffer.clear();
    }
    // A comment saved after its pin went would write it back.
    if (p->comment_editing == id) {
      p->comment_editing.reset();
      p->comment_buffer.clear();
    }
    if (p->popup == id) p->popup.reset();
  }
  for (std::optional<SelectedItem>* item : refs.items)
    if (item && *item && (*item)->id() == id) item->reset();
  for (std::optional<std::string>* slot : refs.ids)
    if (slot && *slot == id) slot->reset();
  for (shared::masking_tape::FlashTracker* flashes : refs.flashes)
    if (flashes) flashes->forget(id);
}

bool begin_text_edit(PinState& pins, PinTarget& t, const std::string& id) {
  auto txn = t.doc.transact();
  if (!txn) return false;
  const auto text = read_record<model::TextData>(t.doc, *txn, "texts_map", id);
  if (!text) return false;
  pins.text_editing = id;
  pins.text_buffer = text->text;
  pins.text_placement = PagePoint{text->page_index, text->pos};
  pins.focus_request = true;
  if (t.selection) *t.selection = SelectedItem{selected::Text{id}};
  return true;
}

namespace {

// The comment editor opened on a placed comment: its text, its private flag and its sign (the
// default sign when it has none); the popup closes.
void begin_comment_edit(PinState& pins, PinTarget& t, const std::string& id, const model::CommentData* c) {
  pins.comment_entry.reset();
  if (c) pins.comment_buffer = c->text;
  // Saving the edit writes the private flag and the sign again, so both are read where they are
  // kept: the document's maps for a comment read from the file or written by a peer, the tools'
  // own state for what this session wrote (a room's private comments live only there).
  bool is_private = t.state.private_comments.count(id) > 0;
  std::optional<shared::comment_sign::CommentSignSpec> sign;
  if (auto txn = t.doc.transact()) {
    if (const auto privates = t.doc.get_map("private_comments_map"); privates && privates->get(*txn, id))
      is_private = true;
    if (const auto signs = t.doc.get_map("comment_signs_map"))
      if (const platform::crdt::Value* v = signs->get(*txn, id); v && v->is_bytes())
        sign = shared::comment_sign::CommentSignSpec::decode(v->as_bytes());
  }
  if (!sign)
    if (const auto kept = t.state.comment_signs.find(id); kept != t.state.comment_signs.end())
      sign = shared::comment_sign::CommentSignSpec::decode(kept->second);
  pins.comment_private = is_private;
  pins.comment_sign = CommentSignDraft::from(sign);
  pins.comment_editing = id;
  pins.popup.reset();
}

}  // namespace

void open_comment(PinState& pins, PinTarget& t, const app::frame::OpenCommentRequest& request) {
  model::CommentData c;
  c.id = request.id;
  c.text = request.text;
  begin_comment_edit(pins, t, request.id, &c);
}

void ask_to_open_comment(app::frame::FrameCtx& frame, const model::CommentData& c) {
  frame.open_comment =
      app::frame::OpenCommentRequest{.kind = app::frame::kOpenedComment, .id = c.id, .author = c.author, .text = c.text};
}

namespace {
// A click that opens a comment in its editor asks for it; the frame's epilogue opens it.
void ask_to_open(PinTarget& t, const model::CommentData& c) {
  if (t.frame) ask_to_open_comment(*t.frame, c);
}
}  // namespace

void open_new_comment(PinState& pins, PagePoint at) {
  pins.comment_entry = std::move(at);
  pins.comment_buffer.clear();
  pins.comment_private = false;
  pins.comment_sign = {};
}

namespace {
bool edit_text(PinState& pins, PinTarget& t, const std::string& id) {
  return t.edits ? t.edits->begin_text_edit(id) : begin_text_edit(pins, t, id);
}
}  // namespace

void page_pins(ToolType tool, const PageToolInput& in, bool free_click, PinState& pins, PinTarget& t) {
  const auto& r = in.response;
  const auto press = in.press_point();
  // A new text.
  if (tool == ToolType::Text && free_click && press) {
    pins.text_entry = PagePoint{in.page, in.normalise(*press)};
    pins.text_buffer.clear();
    pins.focus_request = true;
  }
  // A click on a text edits it.
  if (tool == ToolType::Text && r.any_click() && in.over_own_kind && press) {
    const auto h = hit_at(t, in, *press);
    if (h && h->kind() == SelKind::Text && pins.text_editing != h->id()) edit_text(pins, t, h->id());
  }
  // A new comment.
  if (tool == ToolType::Comment && free_click && press) open_new_comment(pins, PagePoint{in.page, in.normalise(*press)});
  // A new audio pin: recording starts at the point. A recording that cannot start changes nothing
  // and says nothing.
  if (tool == ToolType::Audio && free_click && press && !audio_of(t).recording()) {
    if (audio_of(t).start_recording()) pins.pending_audio_note = PagePoint{in.page, in.normalise(*press)};
  }
}

void page_text_double_click(ToolType tool, const PageToolInput& in, PinState& pins, PinTarget& t) {
  const auto& r = in.response;
  // A double click on a text edits it.
  if ((tool == ToolType::Mover || tool == ToolType::Text) && r.double_clicked && r.interact_pos) {
    const auto h = hit_at(t, in, *r.interact_pos);
    if (h && h->kind() == SelKind::Text && pins.text_editing != h->id()) edit_text(pins, t, h->id());
  }
}

void open_hit_pin(ToolType tool, const SelectedItem& hit_item, PinState& pins, PinTarget& t) {
  const SelectedItem* hit = &hit_item;
  {
    if (hit->kind() == SelKind::Comment) {
      std::optional<model::CommentData> c;
      if (auto txn = t.doc.transact()) c = read_record<model::CommentData>(t.doc, *txn, "comments_map", hit->id());
      if (c && tool == ToolType::Comment && shared::markup_access::is_own(c->author, t.local_user)) {
        ask_to_open(t, *c);
      } else {
        pins.popup = hit->id();
      }
    } else if (hit->kind() == SelKind::Audio) {
      auto txn = t.doc.transact();
      const auto a = txn ? read_record<model::AudioData>(t.doc, *txn, "audios_map", hit->id()) : std::nullopt;
      if (a) {
        auto played = audio_of(t).play(a->wav_bytes, a->author);
        if (played)
          pins.playing_pin = hit->id();
        else
          pins.notice = fmt::format("\u26a0\ufe0f {}", played.error());
      }
      pins.popup.reset();
    } else {
      pins.popup.reset();
    }
  }
}

}  // namespace client::tools

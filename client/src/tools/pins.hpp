#pragma once
// Text marks, comment pins and audio pins on the page: a click opens an entry for a new one,
// a click or double click on a text edits it, a click on a comment opens it (for its own author
// with the Comment tool, for editing) and a click on an audio pin plays it.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/model/comment_data.hpp"
#include "client/src/sidecar/sidecar_types.hpp"
#include "client/src/tools/access.hpp"
#include "client/src/tools/hit_hooks.hpp"
#include "client/src/tools/mark_edits.hpp"
#include "client/src/tools/page_input.hpp"
#include "client/src/tools/placement.hpp"
#include "client/src/tools/tool_type.hpp"
#include "client/src/app/frame/frame_ctx.hpp"
#include "shared/src/comment_sign/comment_sign.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"

namespace client::tools {

// The recorder and player of audio pins. The audio subsystem provides them; until it does, every
// start answers that audio is not available.
class AudioDevices {
 public:
  virtual ~AudioDevices() = default;
  virtual base::Result<void> start_recording() = 0;
  virtual bool recording() const = 0;
  virtual base::Result<void> play(const std::vector<uint8_t>& wav, const std::string& author) = 0;
};
AudioDevices& no_audio_devices();

// The sign a comment being written carries (one definition for every comment editor).
using CommentSignDraft = shared::comment_sign::CommentSignDraft;

struct PinState {
  std::optional<PagePoint> text_entry;
  std::optional<std::string> text_editing;
  std::optional<PagePoint> text_placement;  // where the edited text sits (view frame)
  std::string text_buffer;
  bool focus_request = false;
  std::optional<PagePoint> comment_entry;
  std::optional<std::string> comment_editing;
  std::string comment_buffer;
  bool comment_private = false;
  CommentSignDraft comment_sign;
  std::optional<std::string> popup;
  std::optional<PagePoint> pending_audio_note;
  std::optional<std::string> playing_pin;
  std::optional<std::string> notice;  // shown in the board's notice slot
};

struct PinTarget {
  const platform::crdt::Doc& doc;
  const sidecar::SidecarState& state;
  std::string local_user;
  AccessContext access;
  AudioDevices* audio = nullptr;
  std::optional<SelectedItem>* selection = nullptr;
  const MarkEdits* edits = nullptr;  // the application's road to `begin_text_edit`
  // The board frame's context: a click that opens a comment in its editor leaves the request
  // there, for the frame's epilogue (none outside a board frame: the click then opens nothing).
  app::frame::FrameCtx* frame = nullptr;
  // The search of the marks under the pointer, with the finders of the marks their own tools lay
  // out (instrument marks, chord symbols, staff bars, rulers); none: a click finds nothing.
  const HitSearch* hits = nullptr;
};

// The comment of `request` opened in its editor: the request's text, the comment's private flag
// and its sign (the default sign when it has none) as they are kept; the new comment's entry and
// the popup close.
void open_comment(PinState& pins, PinTarget& t, const app::frame::OpenCommentRequest& request);

// What still names a mark that was just erased: the text being edited (the editor closes), the
// options row's target, the magic pen's current mark and the selection.
// What remembers a mark by its id: the text or comment being edited and the open pop-up, slots
// naming a mark (the selection, the last placed mark, the magic pen's target), a tool's last mark
// by id, and the tapes' flash trackers. An erased mark is dropped from each.
struct ErasedRefs {
  PinState* pins = nullptr;
  std::vector<std::optional<SelectedItem>*> items;
  std::vector<std::optional<std::string>*> ids;
  std::vector<shared::masking_tape::FlashTracker*> flashes;
};
void forget_erased(const ErasedRefs& refs, const SelectedItem& erased);

// Opens a new comment's entry at a page point: an empty text, not private, the sign's defaults.
void open_new_comment(PinState& pins, PagePoint at);

// Opens a stored text mark in the editor; false when it is not a readable text.
bool begin_text_edit(PinState& pins, PinTarget& target, const std::string& id);

// The page tools' blocks for texts, comments and audio pins. `free_click`: a primary click with
// nothing selected, not over the tool's own kind.
void page_pins(ToolType tool, const PageToolInput& in, bool free_click, PinState& pins, PinTarget& target);
// The double click with the Mover or the Text tool: a text hit opens in the editor.
void page_text_double_click(ToolType tool, const PageToolInput& in, PinState& pins, PinTarget& target);
// Asks the frame to open a placed comment in its editor (its epilogue opens it).
void ask_to_open_comment(app::frame::FrameCtx& frame, const model::CommentData& c);

// What a click on a mark does to pins: a comment opens (for editing by its author with the
// Comment tool, as a popup otherwise), an audio pin plays, anything else closes the popup.
void open_hit_pin(ToolType tool, const SelectedItem& hit, PinState& pins, PinTarget& target);

}  // namespace client::tools

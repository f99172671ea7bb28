#include "client/src/chrome/chords.hpp"

#include <algorithm>

namespace client::chrome {

namespace {
constexpr uint8_t kExact = mods::Ctrl | mods::Super;

Chord cmd(int key, uint8_t extra = 0) { return {key, static_cast<uint8_t>(mods::Super | extra)}; }
Chord ctrl(int key, uint8_t extra = 0) { return {key, static_cast<uint8_t>(mods::Ctrl | extra)}; }

// The chord with the platform's command key alone: Command on macOS, Control where there is no
// Command key (the menus name it so).
Chord command_only(int key, uint8_t extra = 0) {
#ifdef __APPLE__
  return cmd(key, extra);
#else
  return ctrl(key, extra);
#endif
}

// Consumes a press of the chord with the command key or with Ctrl.
bool either(ChordInput& in, int key, uint8_t extra = 0) { return consume(in, {cmd(key, extra), ctrl(key, extra)}); }

// While a text field has the focus, the chords it needs itself stay with it.
bool field_keeps(const ChordInput& in) { return in.text_focus; }
}  // namespace

bool chord_matches(Chord c, const KeyPress& p) {
  if (p.key != c.key) return false;
  if ((p.mods & c.mods) != c.mods) return false;
  if ((p.mods & kExact) != (c.mods & kExact)) return false;
  return true;
}

bool consume(ChordInput& in, std::initializer_list<Chord> chords) {
  for (KeyPress& p : in.presses) {
    if (p.consumed) continue;
    for (const Chord& c : chords)
      if (chord_matches(c, p)) {
        p.consumed = true;
        return true;
      }
  }
  return false;
}

std::vector<ChordAction> frame_stage_chords(ChordInput& in, const ChordContext& ctx) {
  std::vector<ChordAction> out;
  if (either(in, keys::letter('F'))) out.push_back(ChordAction::ToggleSearch);
  if (either(in, keys::letter('O')) && !ctx.modal) out.push_back(ChordAction::OpenFile);
  if (either(in, keys::letter('Q'))) out.push_back(ChordAction::Quit);
  if (either(in, keys::letter('M'), mods::Shift) && !ctx.modal) out.push_back(ChordAction::OpenCrop);
  if (either(in, keys::letter('M'))) out.push_back(ChordAction::ToggleComments);
  return out;
}

std::vector<ChordAction> board_stage_chords(ChordInput& in, const ChordContext& ctx) {
  std::vector<ChordAction> out;
  if (ctx.modal) return out;
  const bool field = field_keeps(in);
  if (either(in, keys::letter('T'), mods::Shift)) out.push_back(ChordAction::ToggleTimeline);
  if (consume(in, {ctrl(keys::letter('T')), cmd(keys::letter('T'))}) && ctx.score_read)
    out.push_back(ChordAction::ToggleTransposition);
  if (!field && either(in, keys::Right)) out.push_back(ChordAction::NextPage);
  if (!field && either(in, keys::Left)) out.push_back(ChordAction::PreviousPage);
  if (either(in, keys::Two, mods::Alt)) out.push_back(ChordAction::TogglePageView);
  if (either(in, keys::letter('H'), mods::Shift) && ctx.may_share) out.push_back(ChordAction::ShareRoom);
  if (either(in, keys::letter('R'), mods::Shift) && ctx.in_room && !ctx.host && !ctx.user_presents)
    out.push_back(ChordAction::RequestPresent);
  if (either(in, keys::letter('P'), mods::Shift) && ctx.in_room && ctx.host && !ctx.user_presents)
    out.push_back(ChordAction::StartPresenting);
  if (either(in, keys::letter('D'), mods::Shift) && ctx.in_room && ctx.user_presents)
    out.push_back(ChordAction::StandDown);
  if (either(in, keys::letter('S'), mods::Shift))
    out.push_back(ChordAction::SaveAs);
  else if (either(in, keys::letter('S')))
    out.push_back(ChordAction::Save);
  if (!field) {
    const int z = keys::letter('Z'), y = keys::letter('Y');
    if (consume(in, {cmd(z, mods::Shift), ctrl(z, mods::Shift), cmd(y), ctrl(y)}) && !ctx.timeline_past)
      out.push_back(ChordAction::Redo);
    if (either(in, z) && !ctx.timeline_past) out.push_back(ChordAction::Undo);
  }
  // Escape with any modifiers; a text field that took it has consumed it already.
  for (KeyPress& p : in.presses)
    if (!p.consumed && p.key == keys::Escape) {
      p.consumed = true;
      out.push_back(ctx.share_window_open ? ChordAction::CloseShareWindow : ChordAction::Dismiss);
      break;
    }
  if (consume(in, {Chord{keys::F11, 0}})) out.push_back(ChordAction::ToggleFullScreen);
  return out;
}

NotationKeys notation_toolbar_keys(ChordInput& in, const NotationKeyContext& ctx) {
  NotationKeys out;
  if (ctx.modal || ctx.timeline_open || in.text_focus) return out;
  for (KeyPress& p : in.presses) {
    if (p.consumed) continue;
    if (p.key == keys::Escape && ctx.armed && !out.give_back) {
      p.consumed = true;
      out.give_back = true;
    } else if (p.key >= keys::One && p.key <= keys::Nine && p.mods == 0 && ctx.toolbar_shown) {
      p.consumed = true;
      out.digit = static_cast<std::size_t>(p.key - keys::Zero);
    }
  }
  return out;
}

std::vector<ChordAction> side_chords(ChordInput& in, const ChordContext& ctx) {
  std::vector<ChordAction> out;
  if (consume(in, {command_only(keys::letter('I'), mods::Shift)})) out.push_back(ChordAction::ImportForscore);
  if (either(in, keys::Comma) && !ctx.preferences_open) out.push_back(ChordAction::OpenPreferences);
  return out;
}

// The zoom chords take Ctrl as well as the command key: the window reports the command key on
// macOS only, and Ctrl is what zooms everywhere else.
std::optional<float> zoom_chords(ChordInput& in, float zoom) {
  std::optional<float> z;
  if (consume(in, {cmd(keys::Equal), ctrl(keys::Equal), cmd(keys::KeypadAdd), ctrl(keys::KeypadAdd)}))
    z = zoom * 1.2f;
  else if (consume(in, {cmd(keys::Minus), ctrl(keys::Minus), cmd(keys::KeypadSubtract), ctrl(keys::KeypadSubtract)}))
    z = zoom * 0.8f;
  else if (consume(in, {cmd(keys::Zero), ctrl(keys::Zero)}))
    z = 1.0f;
  if (z) z = std::clamp(*z, kMinZoom, kMaxZoom);
  return z;
}

}  // namespace client::chrome

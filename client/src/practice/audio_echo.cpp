/*
 * Records echo takes on an audio pin, plays them back, keeps notes on them, deletes them, and
 * builds and draws the inspector window that offers all this. Recording runs in two steps:
 * start_take_recording leaves the recorder and its pin in AudioTakesState, and commit_active_take
 * later takes both out and stores the result. Takes and notes live in two document maps under the
 * same take id, and each write is repeated in the sidecar state once its transaction has closed.
 * The drawing step collects the user's actions first and carries them out afterwards through these
 * same functions, which check rights again themselves.
 */
#include "client/src/practice/audio_echo.hpp"

#include <ctime>
#include <map>
#include <utility>

#include <fmt/format.h>

#include "base/src/uuid.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/modal_router/audio_windows.hpp"
#include "client/src/practice/audio_step.hpp"
#include "client/src/practice/audio_step_state.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/echo_takes.hpp"
#include "client/src/tools/record_io.hpp"
#include "platform/src/crdt/doc.hpp"
#include "shared/src/markup_access/markup_access.hpp"
#include "platform/src/shell/app.hpp"

namespace client::practice::audio_echo {

namespace {

namespace store = tools::echo_takes;
namespace crdt = platform::crdt;

crdt::Doc* doc_of(const Deps& d) { return d->document(); }

// While the document is open without editing rights or the rehearsal timeline is open, takes are
// neither recorded, noted nor deleted.
bool locked(const Deps& d) { return d->locked(); }

std::string user(const Deps& d) { return d->user(); }
echo::TakeRole role(const Deps& d) { return d->role(); }

// Player and track are cleared together, so no track stays marked as playing once its player is
// gone.
void drop_player(AudioTakesState& s) {
  s.player.reset();
  s.playing_track.reset();
}

void toast(const Deps& d, std::string text) {
  if (d.board) board::show_toast(*d.board, std::move(text));
}

}  // namespace

// Minutes east of UTC at this moment, with daylight saving included: 19800 seconds give 330, and
// -12600 give -210. When local time cannot be worked out the result is 0, so labels fall back to
// UTC.
std::int32_t utc_offset_minutes() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return 0;
  return static_cast<std::int32_t>(local.tm_gmtoff / 60);
}

std::optional<model::AudioData> audio_pin(const Deps& d, std::string_view pin_id) {
  const crdt::Doc* doc = doc_of(d);
  if (!doc) return std::nullopt;
  auto txn = doc->transact();
  if (!txn) return std::nullopt;
  return tools::read_record<model::AudioData>(*doc, *txn, "audios_map", pin_id);
}

std::optional<echo::EchoTake> echo_take(const Deps& d, std::string_view take_id) {
  const crdt::Doc* doc = doc_of(d);
  if (!doc) return std::nullopt;
  auto txn = doc->transact();
  if (!txn) return std::nullopt;
  return store::take(*doc, *txn, take_id);
}

// The pin is read first because its author goes into the listing along with the user and role.
// That read closes its own transaction before the second one opens, and its success already shows
// that a document is there.
std::vector<echo::EchoTakeView> echo_takes(const Deps& d, std::string_view pin_id) {
  const auto pin = audio_pin(d, pin_id);
  if (!pin) return {};
  const crdt::Doc* doc = doc_of(d);
  auto txn = doc->transact();
  if (!txn) return {};
  return store::list_for_pin(*doc, *txn, pin_id, pin->author, user(d), role(d), utc_offset_minutes());
}

// The plan depends on the takes present now and on who asks, so it has to be made anew just before
// it is acted on. A pin that cannot be read gives an empty list, which is why callers check the
// pin separately.
echo::TakePlan take_plan(const Deps& d, std::string_view pin_id) {
  std::vector<std::pair<std::string, std::string>> takes;
  for (auto& v : echo_takes(d, pin_id)) takes.emplace_back(std::move(v.id), std::move(v.author));
  return echo::plan_add_take(takes, user(d));
}

bool can_record_take_on(const Deps& d, std::string_view pin_id) {
  if (locked(d)) return false;
  const auto pin = audio_pin(d, pin_id);
  if (!pin || !echo::can_record_take(pin->author, user(d))) return false;
  // Only a full pin refuses. A plan that replaces the oldest take still allows recording.
  return take_plan(d, pin_id).kind != echo::TakePlan::Kind::Full;
}

bool start_take_recording(AudioTakesState& s, const Deps& d, std::string_view pin_id) {
  if (s.recorder) return false;
  if (!can_record_take_on(d, pin_id)) return false;
  auto started = audio::AudioRecorder::start_with(audio_takes::backend_of(d));
  if (!started) {
    toast(d, fmt::format("\u26a0\ufe0f {}", started.error()));
    return false;
  }
  // Playback is dropped only once the recorder has started, so a failed start leaves the current
  // clip playing.
  drop_player(s);
  s.recorder = std::move(*started);
  s.take_pin = std::string(pin_id);
  return true;
}

// Ends the running recording and stores it; true means the document changed. Pin and recorder are
// moved out of the state at the start, so whichever way this returns, no recording is left active
// and a second call does nothing.
bool commit_active_take(AudioTakesState& s, const Deps& d) {
  const std::optional<std::string> pin_id = std::move(s.take_pin);
  // Moving from an optional leaves it engaged with an emptied string, so it needs the explicit
  // reset.
  s.take_pin.reset();
  if (!pin_id) return false;
  std::unique_ptr<audio::AudioRecorder> recorder = std::move(s.recorder);
  if (!recorder) return false;
  // Measured before the recorder is stopped, so the time spent stopping it does not count towards
  // the take's length.
  const auto elapsed = static_cast<float>(audio::seconds_between(recorder->started_at(), audio::monotonic_now()));
  auto wav = audio::AudioRecorder::stop(std::move(recorder));
  // A take that cannot be kept says so rather than vanishing.
  if (!wav) {
    toast(d, fmt::format("\u26a0\ufe0f The take could not be saved: {}", wav.error()));
    return false;
  }
  // Planned again here because takes may have come or gone while the recording ran.
  const echo::TakePlan plan = take_plan(d, *pin_id);
  if (plan.kind == echo::TakePlan::Kind::Full) {
    toast(d, "\u26a0\ufe0f The take was not saved: this pin already holds three takes.");
    return false;
  }
  crdt::Doc* document = doc_of(d);
  sidecar::SidecarState* written = d->written();
  if (!audio_pin(d, *pin_id) || !document || !written) {
    toast(d, "\u26a0\ufe0f The take was not saved: its audio pin is gone.");
    return false;
  }
  echo::EchoTake take{*pin_id, user(d), std::min(elapsed, shared::audio_limits::kTakeLimitSecs), std::move(*wav)};
  // A version 7 UUID begins with its creation time in milliseconds, so the id dates the take to
  // the moment it is stored, not to when recording began.
  const std::string id = base::uuid_v7();
  std::vector<std::uint8_t> bytes = take.encode();
  crdt::Doc& doc = *document;
  sidecar::SidecarState& mirror = *written;
  {
    auto txn = doc.transact_mut();
    if (!txn) return false;
    crdt::Map takes = txn->get_or_insert_map(store::kTakesMap);
    crdt::Map notes = txn->get_or_insert_map(store::kNotesMap);
    // The replaced take leaves in the same update that brings the new one.
    if (plan.kind == echo::TakePlan::Kind::ReplaceOldest) {
      takes.remove(*txn, plan.replaced);
      notes.remove(*txn, plan.replaced);
    }
    // The bytes are passed without a move because the same encoding goes into the sidecar state
    // below.
    takes.insert(*txn, id, crdt::Value::bytes(bytes));
  }
  // Reached only after the transaction was opened and closed, so a transaction that fails to open
  // leaves document and sidecar state both untouched.
  if (plan.kind == echo::TakePlan::Kind::ReplaceOldest) {
    mirror.audio_takes.erase(plan.replaced);
    mirror.audio_take_notes.erase(plan.replaced);
  }
  mirror.audio_takes[id] = std::move(bytes);
  return true;
}

// Returns whether the document changed, not whether sound started: a pin's own demo plays and
// still gives false. The clip is read before the old player is dropped, so a missing pin or take
// leaves the current playback alone.
bool play_echo_track(AudioTakesState& s, const Deps& d, const EchoTrack& track) {
  std::vector<std::uint8_t> clip;
  std::string label;
  if (track.kind == EchoTrack::Kind::PinDemo) {
    auto pin = audio_pin(d, track.id);
    if (!pin) return false;
    clip = std::move(pin->wav_bytes);
    label = pin->author;
  } else {
    auto take = echo_take(d, track.id);
    if (!take) return false;
    clip = std::move(take->audio_bytes);
    label = take->author;
  }
  drop_player(s);
  if (auto played = audio_takes::play_clip(s, d, std::move(clip), std::move(label)); !played) {
    toast(d, fmt::format("\u26a0\ufe0f {}", played.error()));
    return false;
  }
  // Set after playback has begun, since dropping the old player clears it and a failed start must
  // leave no track marked.
  s.playing_track = track;
  if (track.kind != EchoTrack::Kind::TakeTrack) return false;
  // Listening marks the take reviewed only for whom it waited: the host, or the pin's author.
  const auto take = echo_take(d, track.id);
  if (!take) return false;
  for (const auto& v : echo_takes(d, take->parent_id))
    if (v.id == track.id && v.is_new) return set_take_note(d, track.id, std::nullopt, 1);
  return false;
}

// Merges into the stored note. Absent feedback keeps the stored text, and reviewed is 0 to clear,
// 1 to set, or anything higher to keep. The right to note is judged by the pin's author, unlike
// deletion, which goes by the take's author.
bool set_take_note(const Deps& d, std::string_view take_id, const std::optional<std::string>& feedback,
                   std::uint8_t reviewed) {
  const auto take = echo_take(d, take_id);
  if (!take) return false;
  const auto pin = audio_pin(d, take->parent_id);
  if (!pin) return false;
  if (locked(d) || !echo::can_note_take(pin->author, user(d), role(d))) return false;
  crdt::Doc* document = doc_of(d);
  sidecar::SidecarState* written = d->written();
  if (!document || !written) return false;
  crdt::Doc& doc = *document;
  echo::TakeNote stored;
  {
    auto txn = doc.transact();
    if (!txn) return false;
    // With no note stored yet, the defaults of an empty note serve as the base for the merge.
    if (auto n = store::note_for(doc, *txn, take_id)) stored = std::move(*n);
  }
  echo::TakeNote next;
  next.feedback = feedback ? echo::clamp_feedback(*feedback) : stored.feedback;
  next.reviewed = reviewed <= 1 ? reviewed == 1 : stored.reviewed;
  // An unchanged note is not written: marking a take reviewed when it already is, with no new
  // text, ends here and makes no document update.
  if (next.reviewed == stored.reviewed && next.feedback == stored.feedback) return false;
  std::vector<std::uint8_t> bytes = next.encode();
  {
    auto txn = doc.transact_mut();
    if (!txn) return false;
    txn->get_or_insert_map(store::kNotesMap).insert(*txn, take_id, crdt::Value::bytes(bytes));
  }
  written->audio_take_notes[std::string(take_id)] = std::move(bytes);
  return true;
}

bool delete_echo_take(AudioTakesState& s, const Deps& d, std::string_view take_id) {
  const auto take = echo_take(d, take_id);
  if (!take) return false;
  if (locked(d) || !echo::can_delete_take(take->author, user(d), role(d))) return false;
  crdt::Doc* document = doc_of(d);
  sidecar::SidecarState* written = d->written();
  if (!document || !written) return false;
  crdt::Doc& doc = *document;
  {
    auto txn = doc.transact_mut();
    if (!txn) return false;
    // Take and note leave in one transaction, so no note outlives its take.
    txn->get_or_insert_map(store::kTakesMap).remove(*txn, take_id);
    txn->get_or_insert_map(store::kNotesMap).remove(*txn, take_id);
  }
  sidecar::SidecarState& mirror = *written;
  mirror.audio_takes.erase(std::string(take_id));
  mirror.audio_take_notes.erase(std::string(take_id));
  // The kind is compared as well as the id, so deleting a take stops playback only when that very
  // take is playing.
  if (s.playing_track && *s.playing_track == EchoTrack{EchoTrack::Kind::TakeTrack, std::string(take_id)})
    drop_player(s);
  return true;
}

void open_inspector(AudioTakesState& s, std::string_view pin_id) {
  // Replaces any inspector already open, together with its unsaved note edits.
  s.inspector = modal_router::AudioInspector{std::string(pin_id), {}};
}

modal_router::InspectorView inspector_view(const AudioTakesState& s, const Deps& d, const model::AudioData& pin) {
  namespace mr = modal_router;
  mr::InspectorView v;
  v.modal_rule = d.modal_rule;
  // A record without an id takes the inspector's pin id. This has to come before the label, the
  // takes and the recording checks, which all read it.
  v.pin_id = pin.id.empty() && s.inspector ? s.inspector->pin_id : pin.id;
  v.pin_author = pin.author;
  // The name the takes' rights are judged by: the record row's offer and its own-take match
  // read the same one.
  v.user = user(d);
  // A pin's id carries its time as any mark's does (either letter case of the UUID's hex), not
  // by the stricter rule of a take's id.
  v.recorded_label = echo::recorded_label(::shared::markup_access::created_at_ms_from_id(v.pin_id), utc_offset_minutes());
  for (const auto& t : echo_takes(d, v.pin_id))
    v.takes.push_back({t.id, t.author, t.title, t.label, t.feedback, t.is_new, t.can_delete, t.can_note});
  v.can_take_here = can_record_take_on(d, v.pin_id);
  // The bare right to record, without the lock or the room left: on a full pin this can be true
  // while can_take_here is false.
  v.can_record = echo::can_record_take(pin.author, v.user);
  v.playing = s.playing_track;
  if (s.player) {
    audio::AudioPlayer& p = *s.player;
    const std::size_t pos = p.position(), total = p.total();
    v.player = mr::InspectorPlayer{mr::playback_progress(pos, total), mr::clip_time(pos, p.sample_rate()),
                                   mr::clip_time(total, p.sample_rate()), !p.paused() && !p.finished()};
  }
  return v;
}

void render_audio_inspector(AudioTakesState& s, const Deps& d, platform::shell::Frame& f) {
  namespace mr = modal_router;
  if (!s.inspector) return;
  const auto pin = audio_pin(d, s.inspector->pin_id);
  if (!pin) {
    // The pin went away while its inspector was open, so the window closes.
    s.inspector.reset();
    return;
  }
  // While a recording runs the window is not drawn, but its state stays, so it returns with its
  // edits afterwards.
  if (s.recorder) return;
  const mr::InspectorView v = inspector_view(s, d, *pin);
  // Asks for another frame as long as a player exists, so the progress shown keeps moving without
  // any input.
  if (s.player) f.request_repaint();
  std::map<std::string, std::string> edits = s.inspector->take_note_edits;
  std::vector<mr::InspectorAction> actions;
  if (f.imgui()) actions = mr::render_audio_inspector(v, edits);
  // The edits go back before the actions run, because closing the window discards the inspector
  // they belong to.
  if (s.inspector) s.inspector->take_note_edits = std::move(edits);
  bool changed = false;
  for (const auto& a : actions) {
    if (const auto* play = std::get_if<mr::PlayTrack>(&a)) {
      // The call stands left of the "or" so that it runs even when an earlier action already
      // changed something.
      changed = play_echo_track(s, d, play->track) || changed;
    } else if (std::holds_alternative<mr::StartTake>(a)) {
      start_take_recording(s, d, v.pin_id);
    } else if (const auto* del = std::get_if<mr::DeleteTake>(&a)) {
      changed = delete_echo_take(s, d, del->take_id) || changed;
    } else if (const auto* note = std::get_if<mr::SetTakeNote>(&a)) {
      // Saving a note's text also marks the take reviewed.
      changed = set_take_note(d, note->take_id, note->text, 1) || changed;
    } else if (std::holds_alternative<mr::TogglePause>(a)) {
      if (s.player) s.player->toggle_play_pause();
    } else if (const auto* seek = std::get_if<mr::SeekTo>(&a)) {
      if (s.player) s.player->seek(seek->fraction);
    } else if (std::holds_alternative<mr::CloseInspector>(a)) {
      // Later actions in the same list still work after this, since they use the view's copy of
      // the pin id and test the player before touching it.
      s.inspector.reset();
      drop_player(s);
    }
  }
  if (changed && d.board && d.board->frame) d.board->frame->document_changed = true;
}

}  // namespace client::practice::audio_echo

#pragma once
// The bar fixer's session over the open score's reading: the bar being looked at, the user's fixes
// of it, and the confirmations that a bar the reader refused is right as printed (kept in the
// settings, and taken by the score export as bars to write). Only what the fixer's card and menu
// need is here: stepping through the bars in doubt, confirming and unconfirming them, the labels
// the card shows, the sound of a bar, the names of lengths and removing a stored fix.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/src/score_audio/score_synth.hpp"
#include "shared/src/bar_fixer/labels.hpp"
#include "shared/src/score_patch/score_patch.hpp"

// The reading and the annotation document are only named here: the fixer's state includes this
// header without parsing the score's notation.
namespace score_reader::notation {
struct PageNotation;
}
namespace platform::crdt {
class Doc;
}

namespace client::corrections {

using Pages = std::vector<score_reader::notation::PageNotation>;

// One staff bar of the reading: page, index in the page's measures, staff, the bar's number.
struct BarRef {
  std::uint64_t page = 0, measure = 0, staff = 0, bar_number = 0;
  bool operator==(const BarRef&) const = default;
};

// What the session works over: the reading with its fingerprint, the stored fixes, and the set of
// confirmed bars the settings keep (changed in place by confirming).
struct FixerHost {
  const Pages* pages = nullptr;
  std::string fingerprint;  // the score's SHA-256, lower-case hex; empty when unknown
  std::string owner;        // whose confirmations these are (empty when signed out)
  std::vector<shared::score_patch::ScorePatch> patches;
  std::set<std::string>* confirmed_bars = nullptr;
};

// Every staff bar of the reading that has a number, in page and measure order.
std::vector<BarRef> numbered_bars(const Pages& pages);
// The confirmation key of a staff bar (the score export reads the same keys), and the labels of
// the card, as the fixer's session makes them.
using shared::bar_fixer::confirmed_key;
using shared::bar_fixer::length_label;
using shared::bar_fixer::length_name;
using shared::bar_fixer::same_issue_label;

// 0 nothing to confirm, 1 can confirm, 2 judged by eye only, 3 confirmed.
enum ConfirmState : std::uint8_t { kNothingToConfirm = 0, kCanConfirm = 1, kByEyeOnly = 2, kConfirmed = 3 };

struct Session {
  std::optional<BarRef> current;
  std::vector<shared::score_patch::ScorePatch> in_force;  // the fixes tried and not yet kept
  bool original = false;                                  // shows the bar as printed
  std::optional<std::uint64_t> also_same_issue_bar;       // "also the bars with this issue", for this bar
  std::uint8_t scan_status = 255;                         // 255: no PDF loaded
  std::optional<std::string> message;

  // The measures carrying the current bar's number (its staves).
  std::vector<std::pair<std::size_t, std::size_t>> measures_of_current(const FixerHost& host) const;
  std::uint8_t confirm_state(const FixerHost& host) const;
  bool is_by_eye(const FixerHost& host) const;
  // "Your changes" while fixes are tried or stored for the bar; "With doubts" while it can be
  // confirmed or is judged by eye; else none.
  std::optional<std::string> compare_label(const FixerHost& host) const;
  // The other bars refused for the same reason as the current one, while it can be confirmed.
  std::vector<BarRef> same_issue_others(const FixerHost& host) const;
  std::size_t same_issue_count(const FixerHost& host) const;
  void set_also_same_issue(bool on);
  void set_original(bool on);
  // Confirms the current bar (and the bars with the same issue when chosen for it); true when the
  // confirmed set changed.
  bool confirm(FixerHost& host);
  bool unconfirm(FixerHost& host);
  // The next (or previous) bar in doubt, around the score from the current bar; it becomes the
  // current bar.
  std::optional<BarRef> step_problem(const FixerHost& host, bool forward);

  // The edit history of the fixes tried on the current bar: `try_fix` puts one in force (and
  // forgets what was walked back); `walk_history` steps back or forward through them. True when
  // the fixes in force changed. Taking up another bar starts a new history.
  void try_fix(shared::score_patch::ScorePatch patch);
  bool walk_history(bool back);
  // No fix in force, and no history.
  void clear_fixes();
  std::vector<std::vector<shared::score_patch::ScorePatch>> history_back, history_forward;
};

// 0 when a page of the reading holds bars, else 2 (nothing of the score could be read).
std::uint8_t scan_status(const Pages& pages);

// The sound of a bar: the notes of every staff carrying its number, timed from the bar's start,
// as the reader read them (a bar read in part sounds with what was read of it). Empty when
// nothing of the bar can be heard.
std::vector<shared::score_audio::ScoreNote> bar_notes(const Pages& pages, std::uint64_t bar_number);
// How long notes last in whole notes: the latest end among them.
double whole_notes_of(const std::vector<shared::score_audio::ScoreNote>& notes);
inline constexpr const char* kNothingToHear =
    "Nothing in this bar can be heard yet. Add a note, or turn on the bar before or after to hear it in context.";


// Deletes the stored fix `id` with the marks riding with it (ids "id+..."), in one transaction of
// the annotation document; false when no stored fix has that id.
bool remove_fix(platform::crdt::Doc& doc, std::string_view id);

}  // namespace client::corrections

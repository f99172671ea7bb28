// The passage audition as the verdicts see it, declared in audition_verdict.hpp: the selected
// passage and the word at its bar, as the verdicts are handed them.
#include "client/src/instrument_steps/audition_verdict.hpp"

#include <algorithm>

namespace client::instrument_steps::audition_verdict {

namespace bv = shared::bar_verdict;
namespace au = ::client::tools::audition;
namespace av = ::client::tools::audition_verdict;

// Callers also take an empty result to mean that no passage is selected, and then neither look up
// nor send a verdict.
std::optional<std::uint16_t> passage_page(const Deps& d) {
  const shared::audition::AuditionPassage* p = d->passage();
  if (!p) return std::nullopt;
  return static_cast<std::uint16_t>(p->page);
}

std::optional<au::UnreadableBar> passage_bar(const Deps& d, std::uint32_t staff, std::uint32_t bar) {
  const shared::audition::AuditionPassage* p = d->passage();
  if (!p) return std::nullopt;
  // Staff and bar must both match, since the same bar can be doubtful on more than one staff.
  const auto it = std::find_if(p->unreadable.begin(), p->unreadable.end(),
                               [&](const au::UnreadableBar& b) { return b.staff == staff && b.bar == bar; });
  if (it == p->unreadable.end()) return std::nullopt;
  return *it;
}

// There is one note in all: a word set at bar 5 replaces the one shown at bar 3.
void set_note(const Deps& d, std::uint32_t staff, std::uint32_t bar, std::string text) {
  const shared::audition::AuditionPassage* p = d->passage();
  std::optional<av::RowsNote>* note = d->note();
  if (!p || !note) return;
  *note = av::RowsNote{static_cast<std::uint32_t>(p->page), bar, std::move(text), staff};
}

void forget_note(const Deps& d) {
  // Empties the note but leaves the host's slot in place for the next one; a null slot is skipped.
  if (std::optional<av::RowsNote>* note = d->note()) note->reset();
}

std::optional<bv::ReportPassage> report_passage(const Deps& d) {
  const shared::audition::AuditionPassage* p = d->passage();
  if (!p) return std::nullopt;
  bv::ReportPassage r;
  r.page = static_cast<std::uint32_t>(p->page);
  r.rect = p->rect;
  r.playable = p->playable;
  // True only for a playable passage. One that is not playable but lists two doubtful bars gets
  // false here, while both bars are still copied below.
  r.has_unreadable = p->playable && !p->unreadable.empty();
  r.instrument = p->instrument;
  // The note format is reduced to a yes or no: 0 gives false, any other value true.
  r.solfege = p->note_format != 0;
  for (const au::UnreadableBar& b : p->unreadable)
    r.unreadable.push_back({b.staff, b.bar, b.x0, b.x1, b.staff_top, b.staff_bottom, b.culprit_x, b.reason, b.fill,
                            b.detected, b.detected_label});
  return r;
}

}  // namespace client::instrument_steps::audition_verdict

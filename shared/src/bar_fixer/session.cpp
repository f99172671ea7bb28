// The session's state, its history, the cached reading, picking and changing printed notes, and
// adding, applying and removing fixes.
#include "shared/src/bar_fixer/session.hpp"

#include <algorithm>
#include <cmath>

#include "score_reader/src/patch_engine/bar_fixes.hpp"
#include "score_reader/src/patch_engine/hit_test.hpp"
#include "score_reader/src/patch_engine/note_parts.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/primitives.hpp"
#include "shared/src/note_name/note_name.hpp"

namespace shared::bar_fixer {

namespace eng = shared::score_patch_engine;
namespace pe = score_reader::patch_engine;
namespace nt = score_reader::notation;
namespace sp = shared::score_patch;

namespace {

// Off and Armed count as the same here because neither holds an end of a slur yet, so arming the
// slur tool alone makes no history step.
bool no_slur_work(const SlurStep& s) {
  return std::holds_alternative<slur_step::Off>(s) || std::holds_alternative<slur_step::Armed>(s);
}
// While this holds, clicks go to slur_click instead of picking notes. Placed is not busy: the slur
// is then in hand and clicks pick notes again.
bool slur_busy(const SlurStep& s) {
  return std::holds_alternative<slur_step::Armed>(s) || std::holds_alternative<slur_step::First>(s);
}

// Order matters: the same patches in another order count as different work.
bool same_lists(const std::vector<ScorePatch>& a, const std::vector<ScorePatch>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!same_patch_work(a[i], b[i])) return false;
  return true;
}

bool is_note_head_pick(const Pick& p) { return p.kind != 2 && !p.accidental && p.is_head; }

bool head_matches(const std::optional<std::array<float, 2>>& c, float x, float y) {
  return c && std::fabs((*c)[0] - x) < 1e-4f && std::fabs((*c)[1] - y) < 1e-4f;
}

// The staff space and the head are checked first, so moved_steps is asked only about a patch that
// has both.
bool moved(const ScorePatch& p) { return p.staff_space > 0 && p.head_center && eng::moved_steps(p) != 0; }

// The kind comes from the hit's target: 1 when it holds a note index, 0 when it is NoNote, 2 for
// the remaining case, which the rest of the session treats as no note picked.
Pick pick_of(const pe::HeadHit& h) {
  Pick p;
  if (const auto* note = std::get_if<std::size_t>(&h.target)) {
    p.kind = 1;
    p.note = *note;
  } else {
    p.kind = std::holds_alternative<pe::NoNote>(h.target) ? 0 : 2;
  }
  p.rect = h.rect;
  p.is_head = h.head.has_value();
  if (h.head) p.head = {h.head->first, h.head->second};
  p.hollow = h.hollow;
  p.accidental = h.accidental;
  p.page = h.page;
  p.measure = h.measure;
  p.staff = h.staff;
  p.bar_number = h.number;
  return p;
}

BarRef bar_of(const Pick& p) { return BarRef{p.page, p.measure, p.staff, p.bar_number}; }

// The hit box of an added note or rest: its box widened by a quarter of its size on every side.
bool in_hit_box(const ScorePatch& p, float x, float y) {
  const auto& b = p.bounding_box;
  // A box from x 0.50 with width 0.04 gets a margin of 0.01, so it is hit from 0.49 to 0.55. The
  // edges themselves count as hits.
  const float dx = b.width / 4, dy = b.height / 4;
  return x >= b.x - dx && x <= b.x + b.width + dx && y >= b.y - dy && y <= b.y + b.height + dy;
}

bool is_added(const ScorePatch& p) {
  return std::holds_alternative<sp::InsertNote>(p.operation) || std::holds_alternative<sp::InsertRest>(p.operation);
}

// A bar whose page or measure index lies outside the reading gives false instead of an
// out-of-range access.
bool plain_g_clef(const Pages& pages, const BarRef& bar) {
  if (bar.page >= pages.size() || bar.measure >= pages[bar.page].measures.size()) return false;
  return pages[bar.page].measures[bar.measure].clef == score_reader::symbols::Clef::G;
}

}  // namespace

// ---- State and history ----

Tried Session::tried() const {
  // A copy of what walk_history can put back. The message, the drag, the last played note and the
  // original switch are not in it, so walking the history handles those separately.
  Tried t;
  t.target = target;
  t.pick = pick;
  t.in_hand = in_hand;
  t.in_hand_others = in_hand_others;
  t.kept = kept;
  t.drafts = drafts;
  t.picked_length = picked_length;
  t.picked_rest = picked_rest;
  t.picked_dotted = picked_dotted;
  t.slur = slur;
  t.back_to_print = back_to_print;
  return t;
}

// Compares only the work itself: tries, drafts, slur and the back-to-print mark. The target, the
// pick and the chosen length are left out, so a change in those alone is no step to walk back.
bool Tried::same_work(const Tried& o) const {
  if (in_hand.has_value() != o.in_hand.has_value()) return false;
  if (in_hand && !same_patch_work(*in_hand, *o.in_hand)) return false;
  if (kept.size() != o.kept.size()) return false;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const KeptTry &a = kept[i], &b = o.kept[i];
    if (a.back_to_print != b.back_to_print || !same_patch_work(a.patch, b.patch) || !same_lists(a.others, b.others))
      return false;
  }
  if (!same_lists(in_hand_others, o.in_hand_others)) return false;
  if (drafts != o.drafts) return false;
  // Two states without slur work pass even when one is Off and the other Armed; in every other
  // combination the slur states must be equal.
  if (!(no_slur_work(slur) && no_slur_work(o.slur)) && slur != o.slur) return false;
  return back_to_print == o.back_to_print;
}

// Records the state that was current before the latest change, and only if the work differs.
// During a drag nothing is recorded, so a whole drag becomes one step. When the work is the same,
// current is still refreshed and so carries the newest pick and target.
void Session::note_edits() {
  if (drag.active || !history_on) return;
  Tried now = tried();
  if (history.current && !history.current->same_work(now)) {
    history.back.push_back({std::move(*history.current), false});
    history.forward.clear();
  }
  history.current = std::move(now);
}

// For a change that also wrote to the stored fixes. The step is flagged, so walk_history moves the
// host's document history together with the session. The before state must be taken ahead of the
// write.
void Session::wrote(const Tried& before) {
  history.back.push_back({before, true});
  history.forward.clear();
  history.current = tried();
}

// Turns ids into the stored patches they cover, as judged by deletes, and hands removals and
// additions to the host in one call. With nothing to remove and nothing to add, the host is not
// called.
void Session::write(FixerHost& host, const std::vector<std::string>& ids, const std::vector<ScorePatch>& patches) {
  std::vector<std::string> gone;
  for (const ScorePatch& p : host.patches())
    if (std::any_of(ids.begin(), ids.end(), [&](const std::string& id) { return deletes(id, p.patch_id); }))
      gone.push_back(p.patch_id);
  if (!gone.empty() || !patches.empty()) host.write(gone, patches);
}

// Moves one step back or forward. With A in the back list and B current, going back restores A and
// puts B on the forward list, from where the opposite walk fetches it again.
void Session::walk_history(FixerHost& host, bool back) {
  // The drag has to end first, because note_edits records nothing while one is active. Unrecorded
  // work then becomes a step of its own before the walk begins.
  drag.active = false;
  note_edits();
  Tried now = tried();
  auto& from = back ? history.back : history.forward;
  auto& to = back ? history.forward : history.back;
  // Leaves the view of the original print along with the tool choices and the message. It runs
  // only once a step is certain, and before the restore, which would otherwise have its picked
  // length and slur cleared again.
  auto leave_original = [&] {
    if (!original) return;
    original = false;
    message.reset();
    picked_length.reset();
    picked_rest = false;
    slur = slur_step::Off{};
    drag.active = false;
  };
  bool flag = false;
  if (!from.empty()) {
    HistoryStep s = std::move(from.back());
    from.pop_back();
    // This step was recorded together with a write, so the stored fixes have to move with the
    // session state.
    if (s.document) host.document_step(back);
    leave_original();
    target = s.tried.target;
    pick = s.tried.pick;
    in_hand = s.tried.in_hand;
    in_hand_others = s.tried.in_hand_others;
    kept = s.tried.kept;
    drafts = s.tried.drafts;
    picked_length = s.tried.picked_length;
    picked_rest = s.tried.picked_rest;
    picked_dotted = s.tried.picked_dotted;
    slur = s.tried.slur;
    back_to_print = s.tried.back_to_print;
    // The remembered note belongs to the state just left; keeping it could make play_note move on
    // to the next note instead of playing this one.
    played.reset();
    flag = s.document;
  } else {
    // With no session step left, the walk goes on in the host's own document history. If that
    // cannot move either, nothing is pushed on the other list.
    if (!host.document_step(back)) return;
    leave_original();
    const auto stored = host.patches();
    const auto before = drafts.size();
    // After the document step a draft may stand for a stored fix that no longer exists. Such
    // drafts are dropped, while drafts of new notes, which replace nothing, stay.
    std::erase_if(drafts, [&](const NoteDraft& d) {
      return d.replaces && std::none_of(stored.begin(), stored.end(),
                                        [&](const ScorePatch& p) { return p.patch_id == *d.replaces; });
    });
    if (drafts.size() != before) rebuild_drafts();
    flag = true;
  }
  // The state just left goes on the opposite list with the same flag, so walking the other way
  // also repeats the document step if there was one.
  to.push_back({std::move(now), flag});
  message.reset();
  history.current = tried();
}

// The stored fixes without those that an open draft replaces. Otherwise a note taken up for
// editing would count twice, once as stored and once as tried.
std::vector<ScorePatch> Session::fixes_in_force(FixerHost& host) const {
  auto all = host.patches();
  std::erase_if(all, [&](const ScorePatch& p) {
    return std::any_of(drafts.begin(), drafts.end(),
                       [&](const NoteDraft& d) { return d.replaces && deletes(*d.replaces, p.patch_id); });
  });
  return all;
}

// Returns the current reading and resets the session when it has changed. A caller holding a
// target or a pick must check it again afterwards, since this call can clear both.
std::shared_ptr<const Pages> Session::refresh_read(FixerHost& host) {
  const auto score = host.score();
  if (!score || !score->pages) return nullptr;
  // The reading is compared by pointer, not by content: the same shared object means that the
  // cached bars and page views still fit.
  if (read.pages == score->pages) return read.pages;
  // The scan status as the fingerprint of the reading knows it, without loading the PDF again:
  // the PDF is loaded once per reading, by the first page view that needs it.
  scan_status = 255;
  read.pdf.reset();
  const auto& f = score->fingerprint;
  if (f && f->page_count > 0) {
    const bool staves = std::any_of(score->pages->begin(), score->pages->end(),
                                    [](const nt::PageNotation& p) { return !p.staves.empty(); });
    // Found staves decide first, even for a scanned document; only without any staff does the
    // scanned flag matter. Without a fingerprint, or with a page count of zero, the status stays
    // at 255.
    const auto status = staves ? pe::ScanStatus::Read : f->scanned ? pe::ScanStatus::Scanned : pe::ScanStatus::NoMusic;
    scan_status = static_cast<std::uint8_t>(status);
  }
  read.bars = pe::BarIndex::of(*score->pages);
  read.views.clear();
  read.pages = score->pages;
  // Targets, picks, drafts and history refer to pages, measures and head positions of the old
  // reading, so none of them can be carried over to the new one.
  target.reset();
  pick = Pick{};
  in_hand.reset();
  in_hand_others.clear();
  kept.clear();
  drafts.clear();
  drag = Drag{};
  slur = slur_step::Off{};
  history = History{};
  return read.pages;
}

// Builds the marks of a page on first use and keeps them until the reading changes. A failure to
// get or load the PDF, or a page past its end, returns false and caches nothing, so a later call
// tries again.
bool Session::page_view(FixerHost& host, std::size_t page) {
  if (read.views.count(page)) return true;
  if (!read.pdf) {
    const auto bytes = host.pdf();
    if (!bytes) return false;
    auto loaded = score_reader::pdf::ScorePdf::load(std::span<const std::uint8_t>(*bytes));
    if (!loaded) return false;
    read.pdf = std::make_shared<const score_reader::pdf::ScorePdf>(std::move(*loaded));
  }
  if (page >= read.pdf->page_count()) return false;
  const auto prims = read.pdf->page(page);
  PageView v;
  for (const auto& l : pe::page_lines(prims)) v.marks.lines.push_back(l);
  v.marks.accidentals = pe::page_accidentals(prims);
  v.marks.parts = pe::note_parts::page_note_parts(prims);
  v.hollow_heads = pe::page_hollow_heads(prims);
  if (read.pages && page < read.pages->size()) {
    const auto [w, h] = (*read.pages)[page].size_pts;
    // Width over height, which makes horizontal page fractions comparable with vertical ones. A
    // page of 612 by 792 points gives about 0.77; a height of zero leaves the factor at 1.
    v.scale = h > 0 ? w / h : 1.0f;
  }
  read.views.emplace(page, std::move(v));
  return true;
}

// Gives 1.0 for a page whose view has not been built, so callers that need the true proportion
// call page_view first.
float Session::scale_of(std::size_t page) const {
  const auto it = read.views.find(page);
  return it == read.views.end() ? 1.0f : it->second.scale;
}

// Finds the nth bar of a staff on a page, counting from one; zero is taken as one. It sets the
// target but leaves the pick and the tries alone.
bool Session::target_bar_on(FixerHost& host, std::size_t page, std::size_t staff, std::size_t nth) {
  const auto pages = refresh_read(host);
  if (!pages || page >= pages->size()) return false;
  const std::size_t want = std::max<std::size_t>(nth, 1);
  std::size_t seen = 0;
  const auto& measures = (*pages)[page].measures;
  for (std::size_t i = 0; i < measures.size(); ++i) {
    // The counter rises only for measures of the wanted staff, because the first test skips the
    // others. With staves 0, 1, 0, 1, asking for the second bar of staff 1 gives measure index 3.
    if (measures[i].staff != staff || ++seen != want) continue;
    const auto number = read.bars.number_of(page, i);
    if (!number) return false;
    page_view(host, page);
    target = BarRef{page, i, staff, *number};
    return true;
  }
  return false;
}

// Drops all work and tool choices but leaves the cached reading, so the next use need not load the
// PDF again.
void Session::forget_session() {
  context_before = context_after = false;
  target.reset();
  pick = Pick{};
  in_hand.reset();
  in_hand_others.clear();
  kept.clear();
  drafts.clear();
  confirmed_too.clear();
  message.reset();
  back_to_print = false;
  drag = Drag{};
  picked_length.reset();
  picked_rest = picked_dotted = false;
  slur = slur_step::Off{};
  also_same_issue.reset();
  history = History{};
  sound_request.reset();
  played.reset();
}

// The drafts are the source and the patches in hand are derived from them, so each change to a
// draft ends here. The last draft is the one being edited. If A and B make two patches each,
// in_hand is B1 and the others are A1, A2, B2.
void Session::rebuild_drafts() {
  pick = Pick{};
  back_to_print = false;
  message.reset();
  in_hand.reset();
  in_hand_others.clear();
  slur = slur_step::Off{};
  if (!read.pages) return;
  std::vector<ScorePatch> earlier;
  std::vector<ScorePatch> last;
  for (std::size_t i = 0; i < drafts.size(); ++i) {
    const NoteDraft& d = drafts[i];
    std::vector<ScorePatch> made;
    if (d.page < read.pages->size())
      if (auto p = eng::build_added_note((*read.pages)[d.page], d, scale_of(d.page))) made = std::move(*p);
    if (i + 1 == drafts.size())
      last = std::move(made);
    else
      earlier.insert(earlier.end(), made.begin(), made.end());
  }
  // If the last draft gave nothing, in_hand stays empty even though patches of earlier drafts may
  // still be among the others.
  if (!last.empty()) {
    in_hand = last.front();
    last.erase(last.begin());
  }
  in_hand_others = std::move(earlier);
  in_hand_others.insert(in_hand_others.end(), last.begin(), last.end());
}

// Asks for a sound only when the patch in hand inserts a note, so a rest stays silent. The clef
// flag is taken from the target bar.
void Session::sound_draft() {
  if (!in_hand || !target || !read.pages) return;
  const auto* n = std::get_if<sp::InsertNote>(&in_hand->operation);
  if (!n) return;
  sound_request = SoundRequest{n->midi, plain_g_clef(*read.pages, *target)};
}

// The first and last bar numbers to hear. With target 5 of 20 and both sides on, this is 4 to 6.
// At bar 1 nothing is added before, and at the last bar nothing after.
std::pair<std::size_t, std::size_t> Session::context_range() const {
  const std::size_t n = target ? target->number : 0;
  const std::size_t first = context_before && n > 1 ? n - 1 : n;
  const std::size_t last = context_after && n < read.bars.count ? n + 1 : n;
  return {first, last};
}

bool Session::in_context_bar(std::size_t number) const {
  if (!target) return false;
  const auto [first, last] = context_range();
  // The target itself does not count as a context bar; only its neighbours that are switched on
  // do.
  return number != target->number && number >= first && number <= last;
}

// ---- Picking and changing printed notes ----

std::optional<Pick> Session::hit_any(FixerHost& host, std::size_t page, float x, float y) {
  const auto pages = refresh_read(host);
  if (!pages || page >= pages->size() || !page_view(host, page)) return std::nullopt;
  // A moved head is drawn away from its printed place, while the reading knows only the print. The
  // point is therefore looked up among stored, kept and current moves and taken back to the
  // printed head before the hit test.
  auto through = host.patches();
  for (const KeptTry& k : kept) through.push_back(k.patch);
  if (in_hand) through.push_back(*in_hand);
  if (const auto printed = eng::moved_head_at(through, static_cast<std::uint16_t>(page), {x, y})) {
    x = (*printed)[0];
    y = (*printed)[1];
  }
  const PageView& v = read.views.at(page);
  pe::PageMarks marks;
  marks.page = &(*pages)[page];
  marks.accidentals = v.marks.accidentals;
  marks.hollow_heads = v.hollow_heads;
  marks.aspect = v.scale;
  const auto h = pe::hit_test(read.bars, marks, page, x, y);
  if (!h) return std::nullopt;
  return pick_of(*h);
}

// As hit_any, but a place in a context bar counts as no hit, since those bars are there to be
// heard and not to be changed.
std::optional<Pick> Session::hit(FixerHost& host, std::size_t page, float x, float y) {
  auto h = hit_any(host, page, x, y);
  if (h && in_context_bar(h->bar_number)) return std::nullopt;
  return h;
}

// The order decides who gets the click: first the refusal while the original is shown, then a slur
// waiting for an end, then an added note under the pointer, and last the printed page. The result
// says whether the click was used or changed something.
bool Session::click(FixerHost& host, std::size_t page, float x, float y) {
  drag.active = false;
  if (original && print_refuses(host, page, x, y)) return false;
  if (slur_busy(slur)) return slur_click(host, page, x, y);
  if (take_up_note(host, page, x, y)) return true;
  const auto h = hit_any(host, page, x, y);
  if (!h) {
    // A click on nothing clears the pick but keeps the target bar, and returns true only if there
    // was a pick to clear.
    const bool had = pick.kind != 2;
    pick = Pick{};
    return had;
  }
  if (target && in_context_bar(h->bar_number)) return false;
  // With a length chosen, a click in the target bar adds a note or rest. A click in another bar
  // falls through and picks there, which makes that bar the target for the next click.
  if (picked_length && target && h->bar_number == target->number) {
    add_at(host, bar_of(*h), x, y);
    return true;
  }
  pick_hit(host, *h);
  if (h->kind != 2 && !h->accidental && read.pages)
    if (const auto midi = note_midi(host)) sound_request = SoundRequest{*midi, plain_g_clef(*read.pages, bar_of(*h))};
  return true;
}

// Makes the hit the new pick. Within the same bar, the work on the previous note is set aside in
// kept and can be applied later; going to another bar drops it.
void Session::pick_hit(FixerHost& host, const Pick& h) {
  const bool same_bar = target && target->number == h.bar_number;
  host.picked(!same_bar);
  if (!same_bar) {
    kept.clear();
  } else if (drafts.empty() && !slur_busy(slur) && in_hand) {
    // An earlier try on the same head gives way to the current one, so kept holds one try for a
    // head on a page.
    std::erase_if(kept, [&](const KeptTry& k) {
      return k.patch.page_index == in_hand->page_index && k.patch.head_center == in_hand->head_center;
    });
    kept.push_back({*in_hand, in_hand_others, back_to_print});
  }
  drafts.clear();
  played.reset();
  target = bar_of(h);
  pick = h;
  slur = slur_step::Off{};
  in_hand.reset();
  in_hand_others.clear();
  back_to_print = false;
  message.reset();
  // Coming back to a head that has a kept try takes that try in hand again. It is erased from kept
  // so that apply does not write it twice.
  if (h.is_head) {
    const auto it = std::find_if(kept.begin(), kept.end(), [&](const KeptTry& k) {
      return k.patch.head_center == std::array<float, 2>{h.head[0], h.head[1]} && k.patch.page_index == target->page;
    });
    if (it != kept.end()) {
      in_hand = it->patch;
      in_hand_others = it->others;
      back_to_print = it->back_to_print;
      kept.erase(it);
    }
  }
}

// Carries out one edit on whatever is being worked on: a slur in hand, the last draft, or else the
// picked printed note. While drafts are open, only erasing and accidentals have an effect.
void Session::choose(FixerHost& host, const FixEdit& edit) {
  const bool erase = std::holds_alternative<eng::fix::Erase>(edit);
  if (erase && in_hand && std::holds_alternative<sp::InsertSlur>(in_hand->operation)) {
    in_hand.reset();
    in_hand_others.clear();
    slur = slur_step::Off{};
    message.reset();
    return;
  }
  if (!drafts.empty()) {
    if (erase) {
      const auto replaces = drafts.back().replaces;
      // A draft of a stored note takes the stored fix with it, recorded as a document step. When
      // read-only, just the draft goes, and the stored fix is in force again because no draft
      // replaces it.
      if (replaces && !read_only) {
        note_edits();
        const Tried before = tried();
        drafts.pop_back();
        write(host, {*replaces}, {});
        rebuild_drafts();
        wrote(before);
      } else {
        drafts.pop_back();
        rebuild_drafts();
      }
    } else if (const auto* a = std::get_if<eng::fix::Accidental>(&edit)) {
      if (drafts.back().rest) return;
      const auto alter = eng::alteration_of(a->glyph);
      // A glyph without an alteration removes the draft's accidental.
      drafts.back().accidental = alter ? std::optional<std::int8_t>(static_cast<std::int8_t>(*alter)) : std::nullopt;
      rebuild_drafts();
      sound_draft();
    }
    return;
  }
  back_to_print = false;
  if (!target || !read.pages || target->page >= read.pages->size() || !page_view(host, target->page)) return;
  const auto stored = host.patches();
  const std::string id = host.new_id();
  const auto& page = (*read.pages)[target->page];
  const PageView& v = read.views.at(target->page);
  std::vector<ScorePatch> made;
  // Erasing a note can take several patches, and the builder is told which heads stored fixes have
  // already erased. Other edits yield a single patch.
  if (erase && pick.kind != 2 && !pick.accidental) {
    auto marks = v.marks;
    marks.erased_heads = eng::erased_heads(stored, static_cast<std::uint16_t>(target->page));
    made = eng::build_note_erasure(page, marks, pick, id, v.scale);
  } else if (auto p = eng::build_patch_on(page, v.marks.lines, pick, edit, id, v.scale)) {
    made.push_back(std::move(*p));
  }
  // A failed edit leaves nothing in hand. move_to counts on this to notice the failure and bring
  // back its copy.
  if (made.empty()) {
    in_hand.reset();
    in_hand_others.clear();
    message = kDoesNotFit;
    return;
  }
  in_hand = made.front();
  in_hand_others.assign(made.begin() + 1, made.end());
  message.reset();
}

// Steps are the total from the printed place, not from where the head is now. The coordinates are
// those of the printed head, which is how stored moves are matched.
void Session::move_to(FixerHost& host, std::int32_t steps, float x, float y) {
  const auto stored = host.patches();
  const bool stored_moved = std::any_of(stored.rbegin(), stored.rend(), [&](const ScorePatch& p) {
    return std::holds_alternative<sp::ReplaceNotehead>(p.operation) && head_matches(p.head_center, x, y) && moved(p);
  });
  // Back at the print with no stored move to undo, there is nothing to try. If a stored move
  // exists, a patch of zero steps is still made, so that apply can find and remove the stored one.
  if (!stored_moved && steps == 0) {
    in_hand.reset();
    in_hand_others.clear();
    back_to_print = false;
    message.reset();
    return;
  }
  const auto copy = in_hand;
  const auto copy_others = in_hand_others;
  const std::int8_t s = steps >= -128 && steps <= 127 ? static_cast<std::int8_t>(steps) : 0;
  choose(host, eng::fix::MoveSteps{s});
  if (!in_hand) {
    in_hand = copy;
    in_hand_others = copy_others;
    message = kAsFarAsItMoves;
  }
  // Set after choose, because choose clears it.
  back_to_print = steps == 0;
}

// Moves the last draft or the picked head by a relative amount. A draft's own step grows
// downwards, so delta is subtracted: step 4 with delta 1 becomes 3. The range is -12 to 20, and at
// its edge only the message changes.
void Session::step(FixerHost& host, std::int8_t delta) {
  if (!drafts.empty()) {
    NoteDraft& d = drafts.back();
    const std::int32_t next = std::clamp<std::int32_t>(d.step - delta, -12, 20);
    if (next == d.step) {
      message = kAsFarAsItMoves;
      return;
    }
    d.step = next;
    // The accidental belonged to the old position and is not carried to the new one.
    d.accidental.reset();
    rebuild_drafts();
    sound_draft();
    return;
  }
  if (!is_note_head_pick(pick)) return;
  const auto [allowed, total] = eng::next_steps(host.patches(), in_hand ? &*in_hand : nullptr, delta, pick.head);
  if (!allowed) {
    message = kAsFarAsItMoves;
    return;
  }
  move_to(host, total, pick.head[0], pick.head[1]);
}

void Session::drag_start(FixerHost& host, std::size_t page, float x, float y) {
  drag.active = false;
  if ((original && print_refuses(host, page, x, y)) || slur_busy(slur)) return;
  const auto staff_space = [&](std::size_t pg, std::size_t staff) -> std::optional<float> {
    if (!read.pages || pg >= read.pages->size() || staff >= (*read.pages)[pg].staves.size()) return std::nullopt;
    const auto& s = (*read.pages)[pg].staves[staff];
    // A staff of five lines has four spaces, so a quarter of its height is one space.
    return (s.bottom - s.top) / 4;
  };
  if (take_up_note(host, page, x, y)) {
    if (const auto ss = staff_space(drafts.back().page, drafts.back().staff))
      drag = Drag{true, y, -drafts.back().step, *ss};
    return;
  }
  // With a length chosen, a press is left for adding a note and starts no drag.
  if (picked_length) return;
  const auto copy = in_hand;
  const auto copy_others = in_hand_others;
  if (!click(host, page, x, y) || !is_note_head_pick(pick)) return;
  // If the press lands on the head that was already being tried, the try is put back, so the drag
  // goes on from its present place and not from the print.
  if (copy && copy->head_center == std::array<float, 2>{pick.head[0], pick.head[1]}) {
    in_hand = copy;
    in_hand_others = copy_others;
  }
  // A change of zero asks for the head's present total, counting stored moves and the try in hand.
  const auto [allowed, now] = eng::next_steps(host.patches(), in_hand ? &*in_hand : nullptr, 0, pick.head);
  if (!allowed || !target) return;
  if (const auto ss = staff_space(target->page, target->staff)) drag = Drag{true, y, now, *ss};
}

void Session::drag_to(FixerHost& host, float y) {
  if (!drag.active || !(drag.staff_space > 0)) return;
  // One step is half a staff space, upwards being positive. With a space of 0.01, a pointer 0.016
  // higher gives 3.2, rounded to 3. It is measured from the start of the drag, so rounding does
  // not add up between calls.
  const double moved_by = (double(drag.start_y) - y) / (drag.staff_space / 2);
  if (!drafts.empty()) {
    NoteDraft& d = drafts.back();
    // A draft's base was stored with its sign turned, so it is turned back here. From step 4 the
    // base is -4, and three steps up give 4 - 3 = 1.
    const std::int32_t next = std::clamp<std::int32_t>(-drag.base_step - std::int32_t(std::lround(moved_by)), -12, 20);
    if (next == d.step) return;
    d.step = next;
    d.accidental.reset();
    rebuild_drafts();
    sound_draft();
    return;
  }
  if (!is_note_head_pick(pick)) return;
  const std::int32_t want = std::clamp<std::int32_t>(drag.base_step + std::int32_t(std::lround(moved_by)), -14, 14);
  const auto [allowed, now] = eng::next_steps(host.patches(), in_hand ? &*in_hand : nullptr, 0, pick.head);
  // Small pointer movements within the same step end here, without building a new patch.
  if (allowed && now == want) return;
  // The drag stays active through the move: only its end records the edit.
  move_to(host, want, pick.head[0], pick.head[1]);
}

// ---- Adding notes, applying and removing ----

void Session::pick_length(std::uint32_t value, bool rest) {
  slur = slur_step::Off{};
  // Choosing the same length and kind again switches the tool off and leaves an open draft as it
  // is.
  if (picked_length == value && picked_rest == rest) {
    picked_length.reset();
    picked_rest = false;
    return;
  }
  picked_length = value;
  picked_rest = rest;
  // An open draft takes the new length at once. Without one, the pick and the try are cleared so
  // that the next click can add a note.
  if (!drafts.empty()) {
    NoteDraft& d = drafts.back();
    d.value = value;
    if (d.rest != rest) {
      // Changing between note and rest drops the accidental, which has no meaning for a rest.
      d.rest = rest;
      d.accidental.reset();
    }
    rebuild_drafts();
  } else {
    pick = Pick{};
    in_hand.reset();
    in_hand_others.clear();
  }
}

void Session::toggle_dotted() {
  // The choice is remembered even without a draft, for the next note that is added.
  picked_dotted = !picked_dotted;
  if (drafts.empty()) return;
  drafts.back().dotted = picked_dotted;
  rebuild_drafts();
}

// Places a new note or rest near the point and makes it the last draft. Every check and trial
// build comes before the session's work changes, so a refusal leaves only a message.
void Session::add_at(FixerHost& host, const BarRef& bar, float x, float y) {
  if (!picked_length || !read.pages || bar.page >= read.pages->size() || !page_view(host, bar.page)) return;
  const auto& page = (*read.pages)[bar.page];
  if (bar.measure >= page.measures.size() || bar.staff >= page.staves.size()) return;
  const float scale = scale_of(bar.page);
  const auto& st = page.staves[bar.staff];
  const float ss = (st.bottom - st.top) / 4;
  std::optional<float> snapped;
  if (!picked_rest) {
    // The search starts at one staff space, so only left-out heads closer than that count, and the
    // nearest wins. Horizontal distance is scaled to the page height first, as the staff space is.
    // Rests do not snap.
    float best = ss;
    for (const auto& [px, py] : page.measures[bar.measure].left_out) {
      const float d = std::hypot((px - x) * scale, py - y);
      if (d < best) {
        best = d;
        snapped = px;
      }
    }
  }
  // The new note is placed with both the stored fixes and the present tries in view, so it takes
  // notes added just before into account.
  auto patches = fixes_in_force(host);
  if (in_hand) patches.push_back(*in_hand);
  patches.insert(patches.end(), in_hand_others.begin(), in_hand_others.end());
  const std::string id = host.new_id();
  const eng::DraftBar where{bar.page, bar.measure, bar.staff, bar.number};
  const float at = snapped.value_or(x);
  auto d = picked_rest ? eng::place_rest(page, where, *picked_length, picked_dotted, patches, id, scale, at, y)
                       : eng::place_note(page, where, *picked_length, picked_dotted, patches, id, scale, at, y);
  if (!d) {
    message = kNoBarLength;
    return;
  }
  // The head goes exactly on the left-out one, whatever x the placement settled on.
  if (snapped) d->x = *snapped;
  if (!eng::build_added_note(page, *d, scale)) {
    message = kNoClef;
    return;
  }
  // The state before the note is recorded first: when nothing was recorded since the history
  // began (a new reading empties it), the added note would otherwise be no step to walk back.
  note_edits();
  target = bar;
  drafts.push_back(std::move(*d));
  rebuild_drafts();
  sound_draft();
}

// Makes an added note or rest under the pointer the last draft, which is the one that edits act
// on. Tries are searched before stored fixes, each from newest to oldest, so the latest wins where
// boxes overlap.
bool Session::take_up_note(FixerHost& host, std::size_t page, float x, float y) {
  if (!read.pages || page >= read.pages->size() || !page_view(host, page)) return false;
  std::vector<const ScorePatch*> trying;
  if (in_hand) trying.push_back(&*in_hand);
  for (const ScorePatch& p : in_hand_others) trying.push_back(&p);
  for (auto it = trying.rbegin(); it != trying.rend(); ++it) {
    const ScorePatch& p = **it;
    if (p.page_index != page || !is_added(p) || !in_hit_box(p, x, y)) continue;
    const auto d = std::find_if(drafts.begin(), drafts.end(), [&](const NoteDraft& n) { return n.id == p.patch_id; });
    if (d == drafts.end()) return false;
    note_edits();
    NoteDraft moved_draft = *d;
    drafts.erase(d);
    drafts.push_back(std::move(moved_draft));
    rebuild_drafts();
    // Bringing a draft to the end changes the order of the lists, which same_work would see as an
    // edit. Setting current here keeps it from becoming a step.
    history.current = tried();
    return true;
  }
  const auto stored = fixes_in_force(host);
  for (auto it = stored.rbegin(); it != stored.rend(); ++it) {
    const ScorePatch& p = *it;
    if (p.page_index != page || !is_added(p) || !in_hit_box(p, x, y)) continue;
    if (target && p.bar_number != target->number && in_context_bar(p.bar_number)) return false;
    // The stored note becomes a draft with a fresh id. Where its replaces names the stored patch,
    // fixes_in_force then leaves that patch out.
    auto d = eng::draft_of((*read.pages)[page], stored, p, host.new_id());
    if (!d) return false;
    note_edits();
    // Taking up a note with nothing else in work is no step to walk back. If a try or draft was
    // open, current is left alone so that the next note_edits records the change and the earlier
    // state can be reached.
    const bool idle = !in_hand && drafts.empty();
    target = BarRef{d->page, d->measure, d->staff, d->bar_number};
    drafts.push_back(std::move(*d));
    rebuild_drafts();
    if (idle) history.current = tried();
    return true;
  }
  return false;
}

// Writes the kept tries and the one in hand to the stored fixes in a single host call, removing
// what they replace. It returns false when there is nothing to apply or the session is read-only.
bool Session::apply(FixerHost& host) {
  if (!in_hand && kept.empty()) return false;
  if (read_only) {
    message = kReadOnly;
    return false;
  }
  drag.active = false;
  if (in_hand && std::holds_alternative<sp::ReplaceNotehead>(in_hand->operation)) set_note_confirmed(host, true);
  std::vector<KeptTry> tries = std::move(kept);
  // A moved-from vector has no promised content, so it is emptied explicitly.
  kept.clear();
  if (in_hand) tries.push_back({*in_hand, in_hand_others, back_to_print});
  in_hand.reset();
  in_hand_others.clear();
  back_to_print = false;
  // The stored fixes behind the drafts must be collected before the drafts are cleared; otherwise
  // both the old and the new version of a note would remain.
  std::vector<std::string> ids;
  for (const NoteDraft& d : drafts)
    if (d.replaces) ids.push_back(*d.replaces);
  drafts.clear();
  const auto stored = host.patches();
  std::vector<ScorePatch> out;
  for (const KeptTry& t : tries) {
    for (const ScorePatch& s : stored)
      if (same_edit(s, t.patch)) ids.push_back(s.patch_id);
    // Back where it is printed: the stored move it supersedes goes, nothing is written.
    if (t.back_to_print) continue;
    out.push_back(t.patch);
    out.insert(out.end(), t.others.begin(), t.others.end());
  }
  write(host, ids, out);
  message.reset();
  played.reset();
  // The tries are now part of the document, so the session's own steps are dropped. The next walk
  // back finds no step here and goes through the host's document history.
  history.back.clear();
  history.forward.clear();
  history.current = tried();
  return true;
}

// Removes one stored fix by id and records it as a document step. Read-only sessions and ids that
// are not stored return false with nothing recorded.
bool Session::remove(FixerHost& host, std::string_view id) {
  if (read_only) return false;
  const auto stored = host.patches();
  if (std::none_of(stored.begin(), stored.end(), [&](const ScorePatch& p) { return p.patch_id == id; })) return false;
  // Unrecorded work becomes its own step first, so walking back over the removal does not undo
  // that work too.
  note_edits();
  const Tried before = tried();
  write(host, {std::string(id)}, {});
  wrote(before);
  return true;
}

// ---- Sound ----

std::vector<ScorePatch> Session::sounding_patches(FixerHost& host) const {
  // Gathers what should be heard: stored fixes, then kept tries, the try in hand and the left-out
  // notes. Drafts come in through in_hand and its others.
  auto out = fixes_in_force(host);
  std::vector<std::pair<std::optional<std::array<float, 2>>, std::uint16_t>> moved_by_try;
  for (const KeptTry& k : kept)
    if (std::holds_alternative<sp::ReplaceNotehead>(k.patch.operation))
      moved_by_try.emplace_back(k.patch.head_center, k.patch.page_index);
  if (in_hand && std::holds_alternative<sp::ReplaceNotehead>(in_hand->operation))
    moved_by_try.emplace_back(in_hand->head_center, in_hand->page_index);
  // A stored move of a head that is being tried elsewhere is taken out, so that the two moves do
  // not both act on the same head.
  std::erase_if(out, [&](const ScorePatch& p) {
    return std::holds_alternative<sp::ReplaceNotehead>(p.operation) &&
           std::any_of(moved_by_try.begin(), moved_by_try.end(),
                       [&](const auto& m) { return m.second == p.page_index && m.first == p.head_center; });
  });
  for (const KeptTry& k : kept) {
    // A kept try back at the print adds nothing, and its stored move is already gone from the
    // list, so the head sounds as printed.
    if (k.back_to_print) continue;
    out.push_back(k.patch);
    out.insert(out.end(), k.others.begin(), k.others.end());
  }
  if (in_hand) out.push_back(*in_hand);
  out.insert(out.end(), in_hand_others.begin(), in_hand_others.end());
  if (read.pages) {
    const auto score = host.score();
    const std::string hash = score && score->fingerprint ? score->fingerprint->hash : std::string();
    const auto heard = left_out_notes_heard(*read.pages, host.word(), hash);
    out.insert(out.end(), heard.begin(), heard.end());
  }
  // Comes last on purpose: with the original on, the target bar loses its stored fixes, tries and
  // left-out notes alike, while other bars keep theirs.
  if (original && target)
    std::erase_if(out, [&](const ScorePatch& p) { return p.bar_number == target->number; });
  return out;
}

std::optional<eng::passage::SpanPassage> Session::passage(FixerHost& host) {
  played.reset();
  // The target is tested again because refresh_read clears it when the reading has changed.
  if (!target || !refresh_read(host) || !target) return std::nullopt;
  const auto [first, last] = context_range();
  auto got = eng::passage::span_passage(*read.pages, read.bars, target->number, first, last, sounding_patches(host),
                                        instrument);
  auto* p = std::get_if<eng::passage::SpanPassage>(&got);
  if (!p || p->notes.empty()) {
    message = kNothingToHear;
    return std::nullopt;
  }
  // Only this method's own message is cleared; messages from other steps stay.
  if (message == kNothingToHear) message.reset();
  return std::move(*p);
}

void Session::add_selected_left_out(FixerHost& host, std::vector<ScorePatch>& patches) const {
  // The id is compared first, since the picked left-out note may already be among the notes heard
  // and would otherwise be there twice.
  if (const auto left = selected_left_out_patch(host))
    if (std::none_of(patches.begin(), patches.end(), [&](const ScorePatch& p) { return p.patch_id == left->patch_id; }))
      patches.push_back(*left);
}

std::optional<eng::passage::SpanPassage> Session::note_passage(FixerHost& host) {
  if (!read.pages) return std::nullopt;
  auto patches = sounding_patches(host);
  add_selected_left_out(host, patches);
  // With drafts open, the head of the patch in hand is played, in its own bar and page; otherwise
  // the picked head is. A draft without a head gives nothing.
  if (!drafts.empty()) {
    if (!in_hand || !in_hand->head_center) return std::nullopt;
    return eng::passage::head_passage(*read.pages, read.bars, in_hand->bar_number, in_hand->page_index, patches,
                                      instrument, (*in_hand->head_center)[0], (*in_hand->head_center)[1]);
  }
  if (!target || pick.kind == 2) return std::nullopt;
  return eng::passage::head_passage(*read.pages, read.bars, target->number, target->page, patches, instrument,
                                    pick.head[0], pick.head[1]);
}

// Plays the picked note or the last draft. Playing the same unchanged note again first moves the
// pick to the next note. The result also tells whether that changed the page.
std::optional<Session::PlayedNote> Session::play_note(FixerHost& host) {
  if (original || (!drafts.empty() && drafts.back().rest) || !read.pages) return std::nullopt;
  std::optional<std::size_t> from_page = target ? std::optional<std::size_t>(target->page) : std::nullopt;
  const bool again = played && drafts.empty() && !in_hand && in_hand_others.empty() && !slur_busy(slur) &&
                     pick.kind != 2 && target && played->first == pick.head;
  if (again) {
    const auto now = note_passage(host);
    // The sound must match what was played before. If a fix has changed it meanwhile, the same
    // note is played again instead of the next.
    if (now && now->notes == played->second) {
      // The next note: every heard note of the refused bars in place of the ones confirmed.
      auto patches = sounding_patches(host);
      const auto score = host.score();
      const std::string hash = score && score->fingerprint ? score->fingerprint->hash : std::string();
      const auto all = left_out_patches(*read.pages, host.word(), hash, true);
      std::erase_if(patches, [&](const ScorePatch& p) {
        return std::any_of(all.begin(), all.end(), [&](const ScorePatch& a) { return a.patch_id == p.patch_id; });
      });
      patches.insert(patches.end(), all.begin(), all.end());
      std::size_t bar = target->number;
      float x = pick.head[0], y = pick.head[1];
      // A following head that cannot be hit at its printed place is passed over, and the search
      // goes on from there until a head can be picked or none is left.
      while (const auto next = eng::passage::next_head(*read.pages, read.bars, bar, patches, x, y)) {
        if (const auto h = hit_on_head(host, next->page, next->x, next->y)) {
          pick_hit(host, *h);
          break;
        }
        bar = next->bar;
        x = next->x;
        y = next->y;
      }
    }
  }
  auto p = note_passage(host);
  if (!p) {
    // The message appears only when a note was chosen and gave no sound, not when nothing was
    // chosen.
    if ((drafts.empty() && target && pick.kind != 2) || (!drafts.empty() && in_hand && in_hand->head_center))
      message = kNoSound;
    return std::nullopt;
  }
  if (pick.kind != 2 && drafts.empty())
    played = std::make_pair(pick.head, p->notes);
  else
    played.reset();
  // The warning about passing the barline concerns the length still being tried, so playing the
  // note does not clear it.
  if (message != kPastBarline) message.reset();
  const std::size_t page = target ? target->page : 0;
  return PlayedNote{std::move(*p), from_page && *from_page != page, page};
}

// The pitch of the picked note with all fixes and tries counted. If no sounding note is found, a
// head without a note in the reading falls back to the pitch of its printed place.
std::optional<std::uint8_t> Session::note_midi(FixerHost& host) {
  if (pick.kind == 2 || !target || !read.pages) return std::nullopt;
  auto patches = sounding_patches(host);
  add_selected_left_out(host, patches);
  if (const auto n = eng::passage::head_note(*read.pages, read.bars, target->number, patches, pick.head[0],
                                             pick.head[1]))
    return n->midi;
  if (pick.kind == 0 && pick.is_head)
    return pe::printed_midi((*read.pages)[target->page], target->measure, pick.head[0], pick.head[1]);
  return std::nullopt;
}

// Takes the key from the nearest bar on the same staff of this page that has one, using a partial
// reading where there is no full one.
std::optional<nt::Key> bar_key(const nt::PageNotation& page, const BarRef& target) {
  std::optional<nt::Key> best;
  std::size_t distance = 0;
  for (std::size_t i = 0; i < page.measures.size(); ++i) {
    const nt::Measure& m = page.measures[i];
    if (m.staff != target.staff) continue;
    const nt::MeasureMusic* music = nt::reading_of(m.music);
    if (!music && m.partial) music = &*m.partial;
    if (!music || !music->written.key) continue;
    const std::size_t d = i > target.measure ? i - target.measure : target.measure - i;
    // Only a smaller distance replaces the best, so the earlier bar wins a tie: for target 4 with
    // keys at 2 and 6, bar 2 is used.
    if (!best || d < distance) {
      best = music->written.key;
      distance = d;
    }
  }
  return best;
}

std::optional<nt::Key> Session::key() const {
  if (!target || !read.pages || target->page >= read.pages->size()) return std::nullopt;
  return bar_key((*read.pages)[target->page], *target);
}

std::optional<score_reader::Frac> Session::note_length(FixerHost& host) {
  if (pick.kind == 2 || !target || !read.pages) return std::nullopt;
  // The same note as note_midi finds: a picked left-out note has its length too.
  auto patches = sounding_patches(host);
  add_selected_left_out(host, patches);
  if (const auto n = eng::passage::head_note(*read.pages, read.bars, target->number, patches, pick.head[0],
                                             pick.head[1]))
    return n->dur;
  return std::nullopt;
}

// Expects the printed position of a head and does not look for moved ones, unlike hit_any. The hit
// counts only if its head lies within 0.001 of the point in both directions, so a neighbouring
// head is not taken by mistake.
std::optional<Pick> Session::hit_on_head(FixerHost& host, std::size_t page, float x, float y) {
  if (!read.pages || page >= read.pages->size() || !page_view(host, page)) return std::nullopt;
  const PageView& v = read.views.at(page);
  pe::PageMarks marks;
  marks.page = &(*read.pages)[page];
  marks.accidentals = v.marks.accidentals;
  marks.hollow_heads = v.hollow_heads;
  marks.aspect = v.scale;
  const auto h = pe::hit_test(read.bars, marks, page, x, y);
  if (!h) return std::nullopt;
  const Pick p = pick_of(*h);
  if (p.kind == 2 || !p.is_head || std::fabs(p.head[0] - x) > 0.001f || std::fabs(p.head[1] - y) > 0.001f)
    return std::nullopt;
  return p;
}

// Turns a typed pitch into patches for the picked head. The text is parsed with the present pitch
// as reference, but the patches are built from the printed pitch, since a move counts from the
// print.
bool Session::set_pitch(FixerHost& host, std::string_view text) {
  if (original || !drafts.empty() || !target || !is_note_head_pick(pick) || !read.pages) return false;
  const auto now = note_midi(host);
  if (!now) return false;
  const auto typed = shared::note_name::parse_pitch(text, *now);
  if (!typed) {
    message = kWritePitch;
    return false;
  }
  // The note as printed: no move of that head in force.
  auto printed = fixes_in_force(host);
  // Without this, a stored move would be counted in the starting pitch and the new move would
  // begin from the wrong place.
  std::erase_if(printed, [&](const ScorePatch& p) {
    return std::holds_alternative<sp::ReplaceNotehead>(p.operation) && p.head_center == pick.head;
  });
  // With the left-out notes that are heard, and the one picked, so that a left-out note is found.
  {
    const auto score = host.score();
    const std::string hash = score && score->fingerprint ? score->fingerprint->hash : std::string();
    const auto heard = left_out_notes_heard(*read.pages, host.word(), hash);
    printed.insert(printed.end(), heard.begin(), heard.end());
  }
  add_selected_left_out(host, printed);
  const auto note =
      eng::passage::head_note(*read.pages, read.bars, target->number, printed, pick.head[0], pick.head[1]);
  const auto on_page = hit_on_head(host, target->page, pick.head[0], pick.head[1]);
  if (!note || !on_page) return false;
  const PageView& v = read.views.at(target->page);
  const auto made = eng::written_pitch_patches((*read.pages)[target->page], v.marks.lines, *on_page, typed->first,
                                               typed->second, note->midi, host.new_id(), v.scale);
  if (!made || made->empty()) {
    message = kAsFarAsItMoves;
    return false;
  }
  in_hand = made->front();
  in_hand_others.assign(made->begin() + 1, made->end());
  back_to_print = false;
  message.reset();
  return true;
}

// Tries another length for the picked note, replacing the try in hand. A length that runs past the
// barline is still accepted, with a message.
bool Session::set_length(FixerHost& host, std::uint32_t num, std::uint32_t den) {
  if (original || !drafts.empty() || num == 0 || !read.pages || !target || pick.kind == 2) return false;
  const auto t = eng::passage::length_try(*read.pages, read.bars, *target, num, den, sounding_patches(host),
                                          host.new_id(), pick.head[0], pick.head[1]);
  if (!t) return false;
  in_hand = t->patch;
  in_hand_others.clear();
  // A length equal to the present one needs no patch, so apply only removes the stored edit it
  // matches.
  back_to_print = t->unchanged;
  played.reset();
  if (t->overruns)
    message = kPastBarline;
  else
    message.reset();
  return true;
}

// ---- Slurs ----

bool Session::slur_in_hand() const { return in_hand && std::holds_alternative<sp::InsertSlur>(in_hand->operation); }

// Arms the slur tool, or switches it off while it waits for an end. Open drafts or another kind of
// try must be applied first; a slur in hand is dropped to begin a new one.
void Session::pick_slur() {
  if (slur_busy(slur)) {
    slur = slur_step::Off{};
    message.reset();
    return;
  }
  if (!drafts.empty() || (in_hand && !slur_in_hand())) {
    message = kApplyFirst;
    return;
  }
  picked_length.reset();
  picked_rest = false;
  pick = Pick{};
  in_hand.reset();
  in_hand_others.clear();
  back_to_print = false;
  message.reset();
  slur = slur_step::Armed{};
}

// Takes one end of the slur per click: the first click turns Armed into First, the second builds
// the slur. A refused second click leaves First in place, so another note can be clicked.
bool Session::slur_click(FixerHost& host, std::size_t page, float x, float y) {
  drag.active = false;
  if (original && print_refuses(host, page, x, y)) return false;
  std::optional<std::pair<BarRef, std::array<float, 2>>> end;
  const auto no_end = [&] {
    message = touch ? kSlurTap : kSlurClick;
    return false;
  };
  if (!read.pages || page >= read.pages->size() || !page_view(host, page)) return no_end();
  const auto stored = host.patches();
  bool decided = false;
  for (auto it = stored.rbegin(); it != stored.rend() && !decided; ++it) {
    const ScorePatch& p = *it;
    if (p.page_index != page || !is_added(p) || !in_hit_box(p, x, y)) continue;
    // The newest added note or rest under the point settles the matter. A rest therefore gives no
    // end, and the printed page beneath it is not tried.
    decided = true;
    if (std::holds_alternative<sp::InsertNote>(p.operation) && p.measure_index &&
        *p.measure_index < (*read.pages)[page].measures.size() && p.head_center)
      end = std::make_pair(BarRef{page, *p.measure_index, (*read.pages)[page].measures[*p.measure_index].staff,
                                  p.bar_number},
                           *p.head_center);
  }
  if (!decided) {
    if (const auto printed = eng::moved_head_at(stored, static_cast<std::uint16_t>(page), {x, y})) {
      x = (*printed)[0];
      y = (*printed)[1];
    }
    const PageView& v = read.views.at(page);
    pe::PageMarks marks;
    marks.page = &(*read.pages)[page];
    marks.accidentals = v.marks.accidentals;
    marks.hollow_heads = v.hollow_heads;
    marks.aspect = v.scale;
    if (const auto h = pe::hit_test(read.bars, marks, page, x, y)) {
      const Pick p = pick_of(*h);
      const auto erased = eng::erased_heads(stored, static_cast<std::uint16_t>(page));
      // A head that a stored fix has erased cannot carry a slur.
      const bool gone = std::any_of(erased.begin(), erased.end(), [&](const auto& e) { return e == p.head; });
      if (p.kind != 2 && p.is_head && !gone) {
        std::array<float, 2> centre = p.head;
        // The end follows a moved head to its new height; a move leaves the horizontal place as
        // printed.
        if (const auto mv = eng::applied_move(stored, p.head)) centre[1] = mv->glyph_origin[1];
        end = std::make_pair(bar_of(p), centre);
      }
    }
  }
  if (!end) return no_end();
  if (std::holds_alternative<slur_step::Armed>(slur)) {
    if (target && in_context_bar(end->first.number)) return false;
    target = end->first;
    message.reset();
    slur = slur_step::First{end->second[0], end->second[1], end->first};
    return true;
  }
  // Copied by value, because try_slur assigns a new slur state and a reference into the old one
  // would no longer be valid.
  const auto first = std::get<slur_step::First>(slur);
  if (end->first.page != first.bar.page || end->first.staff != first.bar.staff) {
    message = kSlurSameStaff;
    return false;
  }
  const auto& staves = (*read.pages)[first.bar.page].staves;
  // The slur goes above when the mean height of both heads is at or above the middle of the staff.
  // For a staff from 0.20 to 0.24 and heads at 0.19 and 0.23, the mean 0.21 is above 0.22. An
  // unknown staff index gives above without being used.
  const bool above = first.bar.staff >= staves.size() ||
                     (first.y + end->second[1]) / 2 <= (staves[first.bar.staff].top + staves[first.bar.staff].bottom) / 2;
  if (try_slur(host, first.bar, above, first.x, first.y, end->second[0], end->second[1])) return true;
  message = kSlurTwoNotes;
  return false;
}

// Changes the session only once the slur could be built, so a failure leaves the earlier try and
// slur state untouched. Both ends are stored in Placed for flip_slur to build from.
bool Session::try_slur(FixerHost& host, const BarRef& bar, bool above, float x1, float y1, float x2, float y2) {
  if (!read.pages || bar.page >= read.pages->size()) return false;
  const auto built = eng::slur::build_slur((*read.pages)[bar.page], {bar.page, bar.measure, bar.staff, bar.number},
                                           above, host.new_id(), scale_of(bar.page), {x1, y1}, {x2, y2});
  if (!built) return false;
  in_hand = *built;
  message.reset();
  slur = slur_step::Placed{above, bar, x1, y1, x2, y2};
  return true;
}

void Session::flip_slur(FixerHost& host) {
  const auto* placed = std::get_if<slur_step::Placed>(&slur);
  if (!placed || !slur_in_hand()) return;
  // The copy is needed: try_slur takes the bar by reference and replaces the slur state that
  // placed points into.
  const auto p = *placed;
  try_slur(host, p.bar, !p.above, p.x1, p.y1, p.x2, p.y2);
}

}  // namespace shared::bar_fixer

// The application's members over the piano and string guides and diagrams: each takes the tool's
// state from the board, its armed values from the tool styles, and calls the function of the same
// name of the tool's module (client/src/instrument_tools/). The view the tools, overlays and rows
// reach them through is bound once, with the instrument tools' views (instrument_calls.cpp).
#include <memory>

#include "client/src/app/app.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/instrument_steps/instrument_step.hpp"
#include "client/src/instrument_tools/hairpin_tool.hpp"
#include "client/src/instrument_tools/instrument_edits.hpp"
#include "client/src/instrument_tools/piano_mark_tool.hpp"
#include "client/src/instrument_tools/piano_stamp_tool.hpp"
#include "client/src/instrument_tools/violin_stamp_tool.hpp"
#include "client/src/sync/annotation_document.hpp"

namespace client::app {

namespace itools = ::client::instrument_tools;
namespace ifr = ::client::instrument_steps;
namespace pg = ::shared::piano_guide;
namespace pk = ::shared::piano_keyboard;
namespace vg = ::shared::violin_guide;
namespace vh = ::shared::violin_harmonic;
namespace vf = ::shared::violin_fingerboard;
namespace vs = ::shared::violin_stamp;
namespace pst = ::shared::piano_stamp;
using GuidePoint = std::array<float, 2>;

namespace {

// The tools work on the board's tools over an open annotation document.
bool instrument_edits_ready(const PdfViewerApp& app) {
  // The tests run from the outside in and stop at the first null, so doc is read only through a
  // non-null annotations and tools only through a non-null board. The views come last because the
  // members that pass this test go on to edits_deps for their target and tools.
  return app.annotations && app.annotations->doc && app.board && app.board->tools && app.instrument_views;
}

// The members below call this after instrument_edits_ready has passed. Keep that order in a new
// member: test first, then ask for the dependencies.
const ifr::Deps& edits_deps(const PdfViewerApp& app) { return instrument_calls::deps(app); }
// The app is const here but the tools come back mutable, since constness does not reach through
// the pointers. What the module's functions change in them is the board's live state, not a copy.
instrument_frame::InstrumentTools& edits_tools(const PdfViewerApp& app) { return *app.board->tools->instruments; }

// A guide kind as the tools' input hands it: none for a byte that names no kind.
std::optional<pg::PianoGuideKind> piano_guide_kind(std::uint8_t kind) {
  // The byte is unsigned, so one upper bound is enough. With N the value of HandDistribution, N is
  // cast and N + 1 gives none. A kind added with a higher value than HandDistribution would be
  // refused until this bound is moved to it.
  if (kind > static_cast<std::uint8_t>(pg::PianoGuideKind::HandDistribution)) return std::nullopt;
  return static_cast<pg::PianoGuideKind>(kind);
}
std::optional<vg::ViolinGuideKind> violin_guide_kind(std::uint8_t kind) {
  // The same bound for the string guides, with BowRuler as the highest value let through. Without
  // it the cast would accept a byte that matches no enumerator, and code that chooses by kind
  // would get a value it has no case for.
  if (kind > static_cast<std::uint8_t>(vg::ViolinGuideKind::BowRuler)) return std::nullopt;
  return static_cast<vg::ViolinGuideKind>(kind);
}

// The members as the tools below the application reach them.
class AppInstrumentEdits final : public itools::InstrumentEdits {
 public:
  // Stores a reference and touches nothing of the application yet, so the view can be made before
  // a document or board is open. Whether a call can work is tested in the application's members at
  // the time of that call.
  explicit AppInstrumentEdits(PdfViewerApp& app) : app_(app) {}
  // The kind crosses this view as a raw byte and is checked in the application's member, not here.
  // The end comes before the start and may be empty: a press released without passing the drag
  // threshold has no end point.
  std::optional<std::string> finish_piano_guide_drag(std::uint8_t kind, std::uint16_t page,
                                                     std::optional<GuidePoint> end, GuidePoint start, float w,
                                                     float h) const override {
    return app_.finish_piano_guide_drag(kind, page, end, start, w, h);
  }
  std::optional<std::string> resolve_piano_guide_dial() const override { return app_.resolve_piano_guide_dial(); }
  // Here the kind is already typed, so no range check follows on this path. A caller that holds a
  // byte goes through finish_piano_guide_drag instead, which turns it into a kind or refuses it.
  std::string write_new_piano_guide(pg::PianoGuideKind kind, std::uint16_t page, const pg::PianoGuideStyle& style,
                                    GuidePoint start, GuidePoint end) const override {
    return app_.write_new_piano_guide(kind, page, style, start, end);
  }
  // Records are taken by value and moved on, so the caller's own record is untouched unless the
  // caller moved it in. The other write overrides follow the same pattern.
  void write_piano_guide(pg::PianoGuideData guide) const override { app_.write_piano_guide(std::move(guide)); }
  std::string place_keyboard_from_dial(std::uint16_t page, GuidePoint pos, GuidePoint d, float w,
                                       float h) const override {
    return app_.place_keyboard_from_dial(page, pos, d, w, h);
  }
  void edit_piano_keyboard(std::string_view id) const override { app_.edit_piano_keyboard(id); }
  std::optional<pk::PianoKeyboardData> stored_piano_keyboard(std::string_view id) const override {
    return app_.stored_piano_keyboard(id);
  }
  void write_piano_keyboard(pk::PianoKeyboardData diagram) const override {
    app_.write_piano_keyboard(std::move(diagram));
  }
  bool apply_piano_keyboard_style() const override { return app_.apply_piano_keyboard_style(); }
  bool commit_piano_keyboard_editor() const override { return app_.commit_piano_keyboard_editor(); }
  std::string place_pedal_from_dial(std::uint16_t page, GuidePoint pos, GuidePoint d) const override {
    return app_.place_pedal_from_dial(page, pos, d);
  }
  std::string place_fingering_from_dial(std::uint16_t page, GuidePoint pos, GuidePoint d) const override {
    return app_.place_fingering_from_dial(page, pos, d);
  }
  std::string place_piano_stamp(std::uint16_t page, pst::PianoSymbol symbol, GuidePoint pos) const override {
    return app_.place_piano_stamp(page, symbol, pos);
  }
  void write_piano_stamp(pst::PianoStampData record) const override { app_.write_piano_stamp(std::move(record)); }
  std::optional<std::string> piano_stamp_click(std::uint16_t page, GuidePoint pos, float w, float h,
                                               float scale) const override {
    return app_.piano_stamp_click(page, pos, w, h, scale);
  }
  std::string place_touch_from_dial(std::uint16_t page, GuidePoint pos, GuidePoint d) const override {
    return app_.place_touch_from_dial(page, pos, d);
  }
  std::string place_harmony_from_dial(std::uint16_t page, const pk::HarmonyDialTrack& track,
                                      GuidePoint pos) const override {
    return app_.place_harmony_from_dial(page, track, pos);
  }
  std::string place_piano_mark(std::uint16_t page, const pk::PianoMark& mark, GuidePoint pos) const override {
    return app_.place_piano_mark(page, mark, pos);
  }
  void write_piano_mark(pk::PianoMarkData record) const override { app_.write_piano_mark(std::move(record)); }
  pk::HarmonyMark shown_harmony() const override { return app_.shown_harmony(); }
  std::string place_violin_stamp(std::uint16_t page, vs::ViolinSymbol symbol, GuidePoint pos) const override {
    return app_.place_violin_stamp(page, symbol, pos);
  }
  void write_violin_stamp(vs::ViolinStampData record) const override { app_.write_violin_stamp(std::move(record)); }
  bool flip_violin_stamp(std::string_view id) const override { return app_.flip_violin_stamp(id); }
  bool set_violin_stamp_symbol(std::string_view id, vs::ViolinSymbol symbol) const override {
    return app_.set_violin_stamp_symbol(id, symbol);
  }
  std::optional<std::string> violin_stamp_double_click(std::uint16_t page, GuidePoint pos, float w, float h,
                                                       float scale) const override {
    return app_.violin_stamp_double_click(page, pos, w, h, scale);
  }
  std::optional<std::string> place_violin_guide(std::uint8_t kind, std::uint16_t page, std::optional<GuidePoint> end,
                                                GuidePoint start, float w, float h) const override {
    return app_.place_violin_guide(kind, page, end, start, w, h);
  }
  void write_violin_guide(vg::ViolinGuideData guide) const override { app_.write_violin_guide(std::move(guide)); }
  void write_hairpin_guide(shared::hairpin_guide::HairpinGuideData hairpin) const override {
    app_.write_hairpin_guide(std::move(hairpin));
  }
  std::optional<std::string> violin_harmonic_click(std::uint16_t page, GuidePoint pos, float w, float h,
                                                   float zoom) const override {
    return app_.violin_harmonic_click(page, pos, w, h, zoom);
  }
  void write_violin_harmonic(vh::ViolinHarmonicData marking) const override {
    app_.write_violin_harmonic(std::move(marking));
  }
  std::optional<vh::ViolinHarmonicData> stored_violin_harmonic(std::string_view id) const override {
    return app_.stored_violin_harmonic(id);
  }
  void edit_violin_fingerboard(std::string_view id) const override { app_.edit_violin_fingerboard(id); }
  std::optional<vf::ViolinFingerboardData> stored_violin_fingerboard(std::string_view id) const override {
    return app_.stored_violin_fingerboard(id);
  }
  void write_violin_fingerboard(vf::ViolinFingerboardData diagram) const override {
    app_.write_violin_fingerboard(std::move(diagram));
  }
  bool commit_violin_fingerboard_editor() const override { return app_.commit_violin_fingerboard_editor(); }

 private:
  // Being a reference, it lets the const overrides call the application's non-const members: const
  // on this class means the view does not change, not that the document stays as it is. The
  // application has to outlive the view.
  PdfViewerApp& app_;
};

}  // namespace

// The view closes a circle: a tool calls it, it calls the application's member, and that member
// calls the module with a target which may carry this same view. Writes that must end the circle
// use own_stamp_target below.
std::unique_ptr<const itools::InstrumentEdits> instrument_calls::make_edits(PdfViewerApp& app) {
  return std::make_unique<const AppInstrumentEdits>(app);
}

// Piano guides.

std::optional<std::string> PdfViewerApp::finish_piano_guide_drag(std::uint8_t kind, std::uint16_t page,
                                                                 std::optional<GuidePoint> end, GuidePoint start,
                                                                 float w, float h) {
  const auto k = piano_guide_kind(kind);
  // An unknown kind and a board that is not ready give the same answer, so a caller cannot tell
  // them apart from nullopt. The kind has to be tested before it is dereferenced in the call
  // below.
  if (!k || !instrument_edits_ready(*this)) return std::nullopt;
  // The target is built anew for each call and lives until the call returns. It is not kept
  // between calls, so a change of document, selection or armed look in between is picked up the
  // next time.
  itools::StampTarget target = ifr::stamp_target(edits_deps(*this));
  // A pedal line is stored at the release. A substitution or a hand distribution is left pending
  // instead, and is stored later when its dial is answered, as through resolve_piano_guide_dial.
  return itools::finish_piano_guide_drag(target, ifr::piano_guide_tool(edits_deps(*this)), *k, page, end, start, w, h);
}

std::optional<std::string> PdfViewerApp::resolve_piano_guide_dial() {
  if (!instrument_edits_ready(*this)) return std::nullopt;
  itools::StampTarget target = ifr::stamp_target(edits_deps(*this));
  // Stores the guide left pending by an earlier drag with the look armed now. A caller that has
  // picked another mark on the dial clears the pending guide itself and uses
  // write_new_piano_guide, otherwise the same drag could be stored twice.
  return itools::resolve_piano_guide_dial(target, ifr::piano_guide_tool(edits_deps(*this)));
}

std::string PdfViewerApp::write_new_piano_guide(pg::PianoGuideKind kind, std::uint16_t page,
                                                const pg::PianoGuideStyle& style, GuidePoint start, GuidePoint end) {
  // The members that return a plain string report failure with an empty one, where the optional
  // ones use nullopt. Test for empty before using the result as the id of a selected or last
  // placed item.
  if (!instrument_edits_ready(*this)) return {};
  itools::StampTarget target = ifr::stamp_target(edits_deps(*this));
  return itools::write_new_piano_guide(target, ifr::piano_guide_tool(edits_deps(*this)), kind, page, style, start, end);
}

void PdfViewerApp::write_piano_guide(pg::PianoGuideData guide) {
  if (!instrument_edits_ready(*this)) return;
  itools::StampTarget target = ifr::stamp_target(edits_deps(*this));
  // The guide arrives whole, with its own look, so no armed tool is passed along. That is the
  // difference from write_new_piano_guide, which takes the kind, style and ends and is given the
  // tool as well.
  itools::write_piano_guide(target, guide);
}

// Keyboard diagrams.

std::string PdfViewerApp::place_keyboard_from_dial(std::uint16_t page, GuidePoint pos, GuidePoint d, float w, float h) {
  if (!instrument_edits_ready(*this)) return {};
  itools::StampTarget target = ifr::stamp_target(edits_deps(*this));
  return itools::place_keyboard_from_dial(target, ifr::keyboard_tool(edits_deps(*this)), page, pos, d, w, h);
}

void PdfViewerApp::edit_piano_keyboard(std::string_view id) {
  // Opening needs the editor's state as well as a target, so this goes to the instrument steps
  // rather than straight to the module. Nothing is reported back: on a board that is not ready the
  // call simply does nothing.
  if (instrument_edits_ready(*this)) ifr::open_keyboard_editor(edits_deps(*this), id);
}

std::optional<pk::PianoKeyboardData> PdfViewerApp::stored_piano_keyboard(std::string_view id) const {
  // An empty answer does not prove that the id is absent from the document, since a board that is
  // not ready gives the same one. Do not take it as a sign that the diagram was deleted.
  if (!instrument_edits_ready(*this)) return std::nullopt;
  return itools::stored_piano_keyboard(ifr::stamp_target(edits_deps(*this)), id);
}

void PdfViewerApp::write_piano_keyboard(pk::PianoKeyboardData diagram) {
  if (!instrument_edits_ready(*this)) return;
  itools::StampTarget target = ifr::stamp_target(edits_deps(*this));
  // The diagram is moved into the module and its contents must not be read after this line.
  // Anything needed from it later, such as its id, has to be copied out first.
  itools::write_piano_keyboard(target, std::move(diagram));
}

bool PdfViewerApp::apply_piano_keyboard_style() {
  if (!instrument_edits_ready(*this)) return false;
  itools::StampTarget target = ifr::stamp_target(edits_deps(*this));
  return itools::apply_piano_keyboard_style(target, ifr::keyboard_tool(edits_deps(*this)));
}

bool PdfViewerApp::commit_piano_keyboard_editor() {
  // A true answer means that the commit wrote something; diagram_inspectors uses the same
  // function's answer to mark the document changed. False here covers both a board that is not
  // ready and a commit that wrote nothing.
  if (!instrument_edits_ready(*this)) return false;
  // The tool as it is: the editor's look the overlays armed before committing stays armed.
  itools::StampTarget target = ifr::stamp_target(edits_deps(*this));
  return itools::commit_piano_keyboard_editor(target, edits_tools(*this).dials.keyboard);
}

// Piano and string stamps. The module's functions take a target without the application's view,
// so that they write themselves rather than ask these members again.

namespace {
itools::StampTarget own_stamp_target(const PdfViewerApp& app) {
  // Starts from the full target, so the document, the selection and the rest stay as the placing
  // members have them and a field added to the target later comes along by itself.
  itools::StampTarget target = ifr::stamp_target(edits_deps(app));
  // With the view left in, write_piano_stamp would call the module, the module would call the
  // view, and the view would call write_piano_stamp again without end. Clearing it breaks the
  // chain at the second step. Only this local target loses the view; the placing members still get
  // theirs.
  target.edits = nullptr;
  return target;
}
}  // namespace

// The dials and the click place and write through the members below (the target carries the
// application's view); those two write themselves.
std::string PdfViewerApp::place_pedal_from_dial(std::uint16_t page, GuidePoint pos, GuidePoint d) {
  if (!instrument_edits_ready(*this)) return {};
  itools::StampTarget target = ifr::stamp_target(edits_deps(*this));
  // The dial's state is handed over straight from the board's tools, not through a step function
  // as for the guides. Whatever the module remembers in it is therefore there for the next dial.
  return itools::place_pedal_from_dial(target, edits_tools(*this).dials.piano, page, pos, d);
}

std::string PdfViewerApp::place_fingering_from_dial(std::uint16_t page, GuidePoint pos, GuidePoint d) {
  if (!instrument_edits_ready(*this)) return {};
  itools::StampTarget target = ifr::stamp_target(edits_deps(*this));
  return itools::place_fingering_from_dial(target, edits_tools(*this).dials.piano, page, pos, d);
}

std::string PdfViewerApp::place_piano_stamp(std::uint16_t page, pst::PianoSymbol symbol, GuidePoint pos) {
  if (!instrument_edits_ready(*this)) return {};
  itools::StampTarget target = ifr::stamp_target(edits_deps(*this));
  // This does not write the record on its own. The target carries the view, so the module's write
  // comes back through write_piano_stamp below, which ends it with a target that has no view.
  return itools::place_piano_stamp(target, edits_tools(*this).dials.piano, page, symbol, pos);
}

void PdfViewerApp::write_piano_stamp(pst::PianoStampData record) {
  if (!instrument_edits_ready(*this)) return;
  // The end of the placing chain: this target must come from own_stamp_target. Swapping in the
  // plain stamp_target used by the members around it would send the write back here.
  itools::StampTarget target = own_stamp_target(*this);
  itools::write_piano_stamp(target, record);
}

std::optional<std::string> PdfViewerApp::piano_stamp_click(std::uint16_t page, GuidePoint pos, float w, float h,
                                                           float scale) {
  if (!instrument_edits_ready(*this)) return std::nullopt;
  itools::StampTarget target = ifr::stamp_target(edits_deps(*this));
  // The tool in hand is asked for at the moment of the click rather than remembered, so a change
  // of tool between two clicks counts for the second one.
  return itools::piano_stamp_click(target, edits_tools(*this).dials.piano, edits_deps(*this)->current_tool(), page,
                                   pos, w, h, scale);
}

// Touch and harmony marks: the dials place through the members below; the write writes itself.
std::string PdfViewerApp::place_touch_from_dial(std::uint16_t page, GuidePoint pos, GuidePoint d) {
  if (!instrument_edits_ready(*this)) return {};
  itools::StampTarget target = ifr::stamp_target(edits_deps(*this));
  return itools::place_touch_from_dial(target, edits_tools(*this).dials.marks, page, pos, d);
}

std::string PdfViewerApp::place_harmony_from_dial(std::uint16_t page, const pk::HarmonyDialTrack& track,
                                                  GuidePoint pos) {
  if (!instrument_edits_ready(*this)) return {};
  itools::StampTarget target = ifr::stamp_target(edits_deps(*this));
  return itools::place_harmony_from_dial(target, edits_tools(*this).dials.marks, page, track, pos);
}

std::string PdfViewerApp::place_piano_mark(std::uint16_t page, const pk::PianoMark& mark, GuidePoint pos) {
  if (!instrument_edits_ready(*this)) return {};
  itools::StampTarget target = ifr::stamp_target(edits_deps(*this));
  // The mark is passed in whole, so no dial state goes along. The two dial members above do pass
  // the remembered marks, because what they place depends on them.
  return itools::place_piano_mark(target, page, mark, pos);
}

void PdfViewerApp::write_piano_mark(pk::PianoMarkData record) {
  if (!instrument_edits_ready(*this)) return;
  // As with the piano stamps, the target without a view makes this the last stop of a placement
  // that began in place_piano_mark or one of its dials.
  itools::StampTarget target = own_stamp_target(*this);
  itools::write_piano_mark(target, record);
}

pk::HarmonyMark PdfViewerApp::shown_harmony() const {
  const auto& remembered = edits_tools(*this).dials.marks;
  if (!instrument_edits_ready(*this)) return remembered.harmony;
  const itools::StampTarget target = own_stamp_target(*this);
  // The target holds a pointer to the board's selection, which may be null. Null is treated like
  // an empty selection, so the module gets an optional in either case and needs no test for the
  // pointer.
  return itools::shown_harmony(target, remembered, target.selection ? *target.selection : std::nullopt);
}

std::string PdfViewerApp::place_violin_stamp(std::uint16_t page, vs::ViolinSymbol symbol, GuidePoint pos) {
  if (!instrument_edits_ready(*this)) return {};
  itools::StampTarget target = ifr::stamp_target(edits_deps(*this));
  // The symbol is given by the caller and no dial state is passed, unlike the double click below,
  // which also needs the remembered string stamps and the tool in hand.
  return itools::place_violin_stamp(target, page, symbol, pos);
}

void PdfViewerApp::write_violin_stamp(vs::ViolinStampData record) {
  if (!instrument_edits_ready(*this)) return;
  // Ends the string stamps' placing chain in the same way. A change to how these records are
  // stored belongs in the module's write, since placements and direct writes both arrive there.
  itools::StampTarget target = own_stamp_target(*this);
  itools::write_violin_stamp(target, record);
}

bool PdfViewerApp::flip_violin_stamp(std::string_view id) {
  if (!instrument_edits_ready(*this)) return false;
  itools::StampTarget target = ifr::stamp_target(edits_deps(*this));
  // Works on a stored stamp by its id and keeps the view in the target, as set_violin_stamp_symbol
  // does. Only the plain stamp and mark writes and shown_harmony take the target without it.
  return itools::flip_violin_stamp(target, id);
}

bool PdfViewerApp::set_violin_stamp_symbol(std::string_view id, vs::ViolinSymbol symbol) {
  if (!instrument_edits_ready(*this)) return false;
  itools::StampTarget target = ifr::stamp_target(edits_deps(*this));
  return itools::set_violin_stamp_symbol(target, id, symbol);
}

std::optional<std::string> PdfViewerApp::violin_stamp_double_click(std::uint16_t page, GuidePoint pos, float w, float h,
                                                                   float scale) {
  if (!instrument_edits_ready(*this)) return std::nullopt;
  itools::StampTarget target = ifr::stamp_target(edits_deps(*this));
  // Both the remembered string stamps and the current tool go in, as for the piano click. An empty
  // result also stands for a board that was not ready.
  return itools::violin_stamp_double_click(target, edits_tools(*this).dials.violin, edits_deps(*this)->current_tool(),
                                           page, pos, w, h, scale);
}

// String guides.

std::optional<std::string> PdfViewerApp::place_violin_guide(std::uint8_t kind, std::uint16_t page,
                                                            std::optional<GuidePoint> end, GuidePoint start, float w,
                                                            float h) {
  const auto k = violin_guide_kind(kind);
  if (!k || !instrument_edits_ready(*this)) return std::nullopt;
  itools::StampTarget target = ifr::stamp_target(edits_deps(*this));
  // A string guide has no dial to wait for, so its id can come back from this one call and no
  // resolving step follows. As above, the end goes before the start, and the end may be empty.
  return itools::place_violin_guide(target, ifr::violin_guide_tool(edits_deps(*this)), *k, page, end, start, w, h);
}

void PdfViewerApp::write_violin_guide(vg::ViolinGuideData guide) {
  if (!instrument_edits_ready(*this)) return;
  itools::StampTarget target = ifr::stamp_target(edits_deps(*this));
  itools::write_violin_guide(target, guide);
}

// Hairpin guides.

void PdfViewerApp::write_hairpin_guide(shared::hairpin_guide::HairpinGuideData hairpin) {
  // The hairpin comes complete. hairpin_drag, for example, sets the id, author, page and armed
  // look and clamps both ends to the range 0 to 1 before it writes, so a press at 1.02 is stored
  // as 1. Nothing is filled in or clamped in this member.
  if (!instrument_edits_ready(*this)) return;
  itools::StampTarget target = ifr::stamp_target(edits_deps(*this));
  itools::write_hairpin_guide(target, hairpin);
}

// Harmonic markings.

std::optional<std::string> PdfViewerApp::violin_harmonic_click(std::uint16_t page, GuidePoint pos, float w, float h,
                                                               float zoom) {
  if (!instrument_edits_ready(*this)) return std::nullopt;
  itools::StampTarget target = ifr::stamp_target(edits_deps(*this));
  // The harmonic tool is fetched through the step function at each click, in the way of the guides
  // and keyboard, while the stamps read their dial state directly from the board's tools.
  return itools::violin_harmonic_click(target, ifr::harmonic_tool(edits_deps(*this)), page, pos, w, h, zoom);
}

void PdfViewerApp::write_violin_harmonic(vh::ViolinHarmonicData marking) {
  if (!instrument_edits_ready(*this)) return;
  itools::StampTarget target = ifr::stamp_target(edits_deps(*this));
  itools::write_violin_harmonic(target, marking);
}

std::optional<vh::ViolinHarmonicData> PdfViewerApp::stored_violin_harmonic(std::string_view id) const {
  // The test has to come before the target is built, since building it already needs the open
  // document. This holds for the const lookups as much as for the writes.
  if (!instrument_edits_ready(*this)) return std::nullopt;
  return itools::stored_violin_harmonic(ifr::stamp_target(edits_deps(*this)), id);
}

// Fingerboard diagrams.

void PdfViewerApp::edit_violin_fingerboard(std::string_view id) {
  // Opens the editor on the diagram with this id. The edit is kept in the editor's working copy
  // until commit_violin_fingerboard_editor, so closing the editor by another path has to commit or
  // drop that copy.
  if (instrument_edits_ready(*this)) ifr::open_fingerboard_editor(edits_deps(*this), id);
}

std::optional<vf::ViolinFingerboardData> PdfViewerApp::stored_violin_fingerboard(std::string_view id) const {
  if (!instrument_edits_ready(*this)) return std::nullopt;
  return itools::stored_violin_fingerboard(ifr::stamp_target(edits_deps(*this)), id);
}

void PdfViewerApp::write_violin_fingerboard(vf::ViolinFingerboardData diagram) {
  if (!instrument_edits_ready(*this)) return;
  itools::StampTarget target = ifr::stamp_target(edits_deps(*this));
  // A direct write of a complete diagram, which does not pass through an open editor. Its contents
  // are moved away here as well.
  itools::write_violin_fingerboard(target, std::move(diagram));
}

bool PdfViewerApp::commit_violin_fingerboard_editor() {
  // The left side guards the right: on a board that is not ready the commit is not reached and the
  // answer is false. Unlike the keyboard's commit, this one goes through the instrument steps,
  // which are given the dependencies and no target or editor state from here.
  return instrument_edits_ready(*this) && ifr::commit_fingerboard_editor(edits_deps(*this));
}

}  // namespace client::app

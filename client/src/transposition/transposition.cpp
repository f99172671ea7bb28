#include "client/src/transposition/transposition.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <imgui.h>

#include "client/src/canvas/paint/transposed_page.hpp"
#include "client/src/document_actions/transposition_window.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/fonts.hpp"
#include "platform/src/shell/app.hpp"
#include "score_reader/src/patch_engine/bar_index.hpp"

namespace client::transposition {

namespace {

namespace da = document_actions;

double seconds_of(platform::shell::Instant t) {
  return std::chrono::duration<double>(t.time_since_epoch()).count();
}

const base::SharedBytes* pdf_of(const Deps& d) {
  const base::SharedBytes* bytes = d->pdf();
  return bytes && *bytes ? bytes : nullptr;
}

// The corrections are those stored today: the document's score patches and the bar fixer's
// confirmations kept in the settings.
da::TranspositionInputs inputs(const TranspositionState& t, const Deps& d) {
  da::TranspositionInputs in;
  in.pdf = d->pdf();
  in.reading = t.reading;
  in.corrections = da::correction_identities(d->stored_corrections());
  in.fixes = [d] { return d->transposition_fixes(); };
  in.doubts = [d](const da::PageSelection&) { return d->transposition_doubts(); };
  in.file_stem = [d](std::string_view title) { return d->transposition_file_stem(title); };
  in.export_to = [d](const std::filesystem::path& path) { return d->export_transposed_pdf_to(path); };
  // The window's own asks, for as long as the caller's host: they are made for every page shown
  // every frame, and hold no copy of it.
  const Host* host = d.host.get();
  in.refresh = [host] { host->refresh_transposition(); };
  in.page = [host](std::size_t page) { return host->transposed_page(page); };
  return in;
}

bool any_bar_read(const Pages& pages) {
  for (const auto& page : pages)
    for (const auto& m : page.measures)
      if (score_reader::notation::reading_of(m.music)) return true;
  return false;
}

// The reading the transposition works from, kept in step with the score reading cache.
void feed_reading(TranspositionState& t, const Deps& d, platform::shell::Frame& f) {
  if (!t.transpose_engine || !pdf_of(d) || !d->has_pages()) {
    t.reading.reset();
    t.read_from.reset();
    return;
  }
  // The score is read once per document, in the background, once its first pages have had the
  // time to load and show; the view can open when it is read.
  const std::uint64_t of = d->generation();
  const double now = seconds_of(f.now());
  if (!t.read_from || t.read_from->first != of) t.read_from = std::pair{of, now + kReadScoreAfterSeconds};
  if (now >= t.read_from->second) {
    d->read_score();
  } else {
    f.request_repaint_after(std::chrono::milliseconds(int((t.read_from->second - now) * 1000) + 1));
  }
  // Until the whole score is read there is no reading to work from.
  const auto pages = d->whole_reading();
  if (!pages) {
    t.reading.reset();
    return;
  }
  if (t.reading && t.reading->pages == pages) return;
  auto reading = std::make_shared<da::Reading>();
  reading->pages = pages;
  reading->page_count = pages->size();
  reading->any_bar_read = any_bar_read(*pages);
  reading->fingerprint = d->reading_fingerprint();
  t.reading = std::move(reading);
}

}  // namespace

// The bars are those of the fixed score's pages, copied here: drawing a page may build the fixed
// score again. It runs on a click, never in a frame of its own.
void fix_first_bar_left_as_printed(TranspositionState& t, const Deps& d) {
  if (!t.transposition.fixed) return;
  const Pages pages = t.transposition.fixed->pages ? *t.transposition.fixed->pages : Pages{};
  const auto bars = score_reader::patch_engine::BarIndex::of(pages);
  struct Found {
    std::size_t number, page, staff, nth;
  };
  std::optional<Found> first;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const auto drawn = d->transposed_page(p);
    if (!drawn) continue;
    std::vector<std::size_t> on_staff(pages[p].staves.size(), 0);
    for (std::size_t m = 0; m < pages[p].measures.size(); ++m) {
      const auto& bar = pages[p].measures[m];
      if (bar.staff >= pages[p].staves.size()) continue;
      const std::size_t nth = ++on_staff[bar.staff];
      const auto& staff = pages[p].staves[bar.staff];
      const bool left = std::any_of(drawn->tints.begin(), drawn->tints.end(), [&](const auto& r) {
        return std::fabs(r.left - bar.x0) <= 1e-5f && r.top < staff.top && r.bottom > staff.bottom;
      });
      if (!left) continue;
      const auto number = bars.number_of(p, m);
      if (number && (!first || *number < first->number)) first = Found{*number, p, bar.staff, nth};
    }
  }
  if (first) d->fix_bar(first->page, first->staff, first->nth);
}

namespace {

// One of the transposition's exports: the PDF (`musicxml` none), else the MusicXML in its format
// (plain or compressed). Its save dialog runs beside the frames, and the export is carried out again with the file
// chosen. The document's PDF bytes are lent to the session while it runs: the export reads them
// there, so that the transposition does not take them for another document.
void export_transposition(TranspositionState& t, const Deps& d,
                          std::optional<score_reader::musicxml::ExportFormat> musicxml) {
  if (!t.transpose_engine) return;
  const da::TranspositionInputs in = inputs(t, d);
  d->with_session([&](da::DocumentSession& s, da::DocumentWorld& world) {
    da::ResumeWith resume(world.dialogs, [&t, d, musicxml] { export_transposition(t, d, musicxml); });
    da::TranspositionInputs lent = in;
    lent.pdf = &s.pdf_bytes;
    t.lent_inputs = &lent;
    t.lent_world = &world;
    if (musicxml)
      da::export_transposed_musicxml_action(t.transposition, *t.transpose_engine, lent, s, world, *musicxml);
    else
      da::export_transposed_pdf_action(t.transposition, *t.transpose_engine, lent, s, world);
    t.lent_inputs = nullptr;
    t.lent_world = nullptr;
  });
}

}  // namespace

void refresh(TranspositionState& t, const Deps& d) {
  if (t.transpose_engine) da::refresh_transposition(t.transposition, *t.transpose_engine, inputs(t, d));
}

std::shared_ptr<const da::TransposedPage> page_in_key(TranspositionState& t, const Deps& d, std::size_t page) {
  if (!t.transpose_engine) return nullptr;
  return da::transposed_page(t.transposition, *t.transpose_engine, inputs(t, d), page);
}

void export_pdf(TranspositionState& t, const Deps& d) { export_transposition(t, d, std::nullopt); }

std::optional<std::string> export_pdf_to(TranspositionState& t, const Deps& d, const std::filesystem::path& path) {
  if (!t.transpose_engine) return "No score is open.";
  if (t.lent_inputs && t.lent_world) {
    da::TranspositionInputs in = *t.lent_inputs;
    in.export_to = nullptr;
    return da::export_transposed_pdf_to(t.transposition, *t.transpose_engine, in, *t.lent_world, path);
  }
  std::optional<std::string> error = "No score is open.";
  da::TranspositionInputs in = inputs(t, d);
  d->with_session([&](da::DocumentSession& s, da::DocumentWorld& world) {
    in.pdf = &s.pdf_bytes;
    error = da::export_transposed_pdf_to(t.transposition, *t.transpose_engine, in, world, path);
  });
  return error;
}

void export_musicxml(TranspositionState& t, const Deps& d, score_reader::musicxml::ExportFormat format) {
  export_transposition(t, d, format);
}

bool notation_read(const TranspositionState& t) { return t.reading && t.reading->any_bar_read; }

void toggle(TranspositionState& t, const Deps& d) {
  if (!t.transpose_engine || !notation_read(t)) return;
  if (t.transposition.open) {
    t.transposition.open = false;
    return;
  }
  d->refresh_transposition();
  t.transposition.open = true;
  t.transposition.pages_text.clear();
  t.transposition.pages = {};
  t.transposition.pages_error.reset();
}

void install_layer(TranspositionState& t, const Deps& d, canvas::paint::MarkupInput& in) {
  if (!t.transpose_engine || t.transposition.interval.semitones == 0) return;
  // The bar fixer shows the page as printed, with its own marks.
  if (d->bar_fixer_in_hand()) return;
  in.hooks[kTransposedNotationLayer] = [d](canvas::paint::LayerContext& ctx) {
    const std::size_t index = ctx.frame.placement.page_index;
    const auto page = d->transposed_page(index);
    if (!page) return;
    const theme::FontSet* fonts = theme::current_fonts();
    canvas::paint::GlyphPainter glyphs =
        canvas::paint::outline_glyph_painter(ctx.out.shapes, fonts != nullptr && fonts->smufl != nullptr);
    glyphs.measure = [](std::string_view text, float size, theme::Family family) {
      return theme::measure_text(text, size, family);
    };
    canvas::paint::paint_transposed_page(ctx, *page, glyphs);
  };
}

void window_step(TranspositionState& t, const Deps& d, platform::shell::Frame& f) {
  feed_reading(t, d, f);
  if (!t.transpose_engine) return;
  // Every frame: the state kept in step with the PDF, the reading and the corrections. A frame in
  // which nothing changed compares a key, a pointer and a few short texts and builds nothing; the
  // fixed score shares the reading's pages until a bar is fixed.
  d->refresh_transposition();
  if (!d->board_drawn() || !f.imgui()) return;
  d->render_transposition_window();
}

void render_transposition_window(TranspositionState& t, const Deps& d, const std::function<void()>& request_repaint) {
  if (!t.transposition.open || !pdf_of(d) || !t.transpose_engine || !ImGui::GetCurrentContext()) return;
  const da::TranspositionView view = da::transposition_view(t.transposition, *t.transpose_engine, inputs(t, d));
  if (view.counting) request_repaint();
  const da::TranspositionChoices choices = da::draw_transposition_window(view);
  da::TranspositionWindowActions actions;
  actions.export_pdf = [&d] { d->export_transposed_pdf_action(); };
  actions.export_musicxml = [&d](score_reader::musicxml::ExportFormat format) {
    d->export_transposed_musicxml_action(format);
  };
  // The fixes open the bar fixer on a bar of the chosen pages.
  actions.fix_first_doubtful_bar = [&d] { d->fix_first_doubtful_bar(); };
  actions.fix_first_bar_left_as_printed = [&d] { d->fix_first_bar_left_as_printed(); };
  actions.set_pages = [&d](std::string_view text) { d->set_transposition_pages(text); };
  const auto interval = t.transposition.interval;
  const auto pages_text = t.transposition.pages_text;
  da::apply_transposition_choices(t.transposition, view, choices, actions);
  if (t.transposition.interval != interval || !t.transposition.open || t.transposition.pages_text != pages_text)
    request_repaint();
}

void install(TranspositionState& t, const Deps& d, frame::Registry& slots) {
  slots.bind("transposition", d.host.get());
  slots.fill("transposition", [&t, d](platform::shell::Frame& f) { window_step(t, d, f); });
}

}  // namespace client::transposition

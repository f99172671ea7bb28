/*
 * Keeps transposed score pages in step with the open PDF, the score reading and the corrections,
 * and exports the score as PDF or MusicXML. Both transposed_page and the PDF export start with
 * refresh_transposition, which drops what a changed input has made stale. A page then comes from a
 * cache keyed by page and interval, or is drawn from the corrected score and the page's measured
 * print. The MusicXML export instead hands the reading and the fixes straight to the engine. The
 * two export actions report through the status text.
 */
#include "client/src/document_actions/transposition.hpp"

#include <fmt/format.h>

#include <random>

#include "base/src/utf8.hpp"
#include "client/src/document_actions/library_glue.hpp"
#include "client/src/document_actions/pdf_key.hpp"

namespace client::document_actions {

namespace {

// Puts every field back to its default and keeps only the new key, so the interval, the chosen
// pages, the prints and both kinds of cached score go together. A field added to Transposition is
// reset here too.
void rebuild(Transposition& t, std::optional<std::uint64_t> key) {
  t = Transposition{};
  t.pdf_key = key;
}

// Needs t.reading to be set. The cached pages were drawn from the previous corrected score and
// must go with it; the prints stay, as they depend on the PDF alone.
void build_fixed(Transposition& t, TransposeEngine& engine, const TranspositionInputs& in) {
  t.fixed =
      std::make_shared<const FixedScore>(engine.fixed_score(t.reading, in.fixes ? in.fixes() : TranspositionFixes{}));
  t.page_cache.clear();
}

// The score reading's own list of pages, none without a reading.
std::shared_ptr<const Pages> pages_of(const TranspositionInputs& in) {
  return in.reading ? in.reading->pages : nullptr;
}

std::string shown_name(const fs::path& p) {
  const std::string name = p.filename().string();
  // A path that ends in a separator has no file name, so the whole path is shown instead of
  // nothing.
  return base::utf8_lossy(name.empty() ? p.string() : name);
}

std::string title_of(const DocumentSession& s) {
  if (!s.current_pdf_path) return "Score";
  std::string stem = base::utf8_lossy(s.current_pdf_path->stem().string());
  return stem.empty() ? "Score" : stem;
}

// One round of mixing (the finaliser of SplitMix64) over the seed and the key's parts.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace

std::uint64_t SeededHash::random_seed() {
  std::random_device device;
  // Each draw gives 32 bits, so two are joined to fill the seed.
  return (std::uint64_t(device()) << 32) ^ device();
}

std::size_t SeededHash::operator()(std::size_t page) const { return std::size_t(mix(seed ^ page)); }

std::size_t SeededHash::operator()(const std::pair<std::size_t, TranspositionInterval>& key) const {
  // The cast to eight bits keeps a negative step from spreading its sign over the higher bits: -2
  // becomes 254, and with flats preferred the packed value is 254 * 2 + 1 = 509.
  const std::uint64_t interval =
      (std::uint64_t(std::uint8_t(key.second.semitones)) << 1) | std::uint64_t(key.second.prefer_flats ? 1 : 0);
  // The page is mixed before the interval is added. With a plain xor of both, page 1 with packed
  // interval 2 would always collide with page 2 with packed interval 1.
  return std::size_t(mix(mix(seed ^ key.first) ^ interval));
}

// The order is fixed: patch ids, then one slot for the user's word, present or not, then the bars
// and the notes.
std::vector<std::string> correction_identities(const StoredCorrections& fixes) {
  std::vector<std::string> out;
  if (fixes.patches)
    for (const auto& p : *fixes.patches) out.push_back(p.patch_id);
  out.push_back(fixes.word.user.value_or(""));
  out.insert(out.end(), fixes.word.bars.begin(), fixes.word.bars.end());
  out.insert(out.end(), fixes.word.notes.begin(), fixes.word.notes.end());
  return out;
}

// The order counts: the PDF first, since a change there clears everything, then the reading, then
// the corrections, which are applied to the reading just stored.
void refresh_transposition(Transposition& t, TransposeEngine& engine, const TranspositionInputs& in) {
  const bool has_pdf = in.pdf && *in.pdf;
  if (has_pdf) {
    const auto key = pdf_key_of(*in.pdf);
    if (!t.pdf_key || *t.pdf_key != key) rebuild(t, key);
  } else if (t.pdf_key) {
    rebuild(t, std::nullopt);
  }
  // The very same shared list is the same reading; an equal one in a new list is not.
  std::shared_ptr<const Pages> pages = pages_of(in);
  // Worked out before the move below, which leaves pages empty.
  const bool reading_changed = pages != t.reading;
  if (reading_changed) t.reading = std::move(pages);
  if (in.corrections != t.inputs) {
    t.inputs = in.corrections;
    if (t.reading) {
      build_fixed(t, engine, in);
    } else {
      t.fixed.reset();
      t.page_cache.clear();
    }
    // The build above already used the new reading, so going on would build the same score a
    // second time when both changed at once.
    return;
  }
  if (reading_changed) {
    if (t.reading) {
      build_fixed(t, engine, in);
    } else {
      t.fixed.reset();
      t.page_cache.clear();
    }
  } else if (!t.fixed && t.reading) {
    // Reached when neither input changed but the corrected score is absent; it is built again from
    // the reading held.
    build_fixed(t, engine, in);
  }
}

// Returns null when there is nothing to draw: no shift, a page outside the selection, no corrected
// score yet, a page that cannot be measured, or one past the end of the score.
std::shared_ptr<const TransposedPage> transposed_page(Transposition& t, TransposeEngine& engine,
                                                      const TranspositionInputs& in, std::size_t page) {
  refresh_transposition(t, engine, in);
  if (t.interval.semitones == 0 || !t.pages.contains(page)) return nullptr;
  // The interval is part of the key, so going back to a key tried earlier reuses its pages.
  if (auto it = t.page_cache.find({page, t.interval}); it != t.page_cache.end()) return it->second;
  if (!t.fixed) return nullptr;
  // The page's print first (kept for the PDF whatever the reading and the corrections), then the
  // fixed score's page count.
  std::shared_ptr<const PagePrint> print;
  if (auto it = t.prints.find(page); it != t.prints.end()) {
    print = it->second;
  } else {
    // The PDF is opened from the bytes on first need; once open it is measured without them.
    auto measured = engine.measure_page(t.score_pdf, in.pdf ? *in.pdf : base::SharedBytes{}, page);
    // A failure is not stored, so the next request measures the page again.
    if (!measured) return nullptr;
    print = std::make_shared<const PagePrint>(std::move(*measured));
    t.prints.emplace(page, print);
  }
  if (!t.fixed->pages || page >= t.fixed->pages->size()) return nullptr;
  const shared::score_transpose::PageFixes none;
  // The list of fixes may be shorter than the list of pages; a page beyond its end is drawn with
  // none.
  const auto& fixes = page < t.fixed->fixes.size() ? t.fixed->fixes[page] : none;
  auto shared = std::make_shared<const TransposedPage>(engine.transpose_page_with(
      (*t.fixed->pages)[page], *print, t.interval.prefer_flats, t.interval.semitones, fixes));
  t.page_cache.emplace(std::make_pair(page, t.interval), shared);
  return shared;
}

// The typed text is kept either way, but a text that does not parse leaves the last good selection
// in force and sets only the error. The exports refuse to run while that error stands.
void set_transposition_pages(Transposition& t, std::string_view text, std::size_t page_count) {
  t.pages_text = std::string(text);
  auto parsed = PageSelection::parse(text, page_count);
  if (auto* choice = std::get_if<PageSelection>(&parsed)) {
    t.pages = std::move(*choice);
    t.pages_error.reset();
  } else {
    t.pages_error = std::get<PagesError>(parsed).message();
  }
}

std::string transposition_file_stem(Transposition& t, TransposeEngine& engine, const Pages* reading,
                                    std::string_view title) {
  std::optional<std::string> key_part;
  if (t.interval.semitones != 0) {
    std::optional<std::string> name;
    if (reading) name = engine.transposed_key_name(*reading, t.interval);
    if (name) {
      // Keeps the part before the first " / ", so a name like "D major / B minor" gives "D major";
      // a name without the separator is kept whole.
      key_part = name->substr(0, name->find(" / "));
    } else {
      key_part = semitones_label(t.interval.semitones);
    }
  }
  return export_stem(title, key_part, t.pages);
}

namespace {
std::string stem_of(Transposition& t, TransposeEngine& engine, const TranspositionInputs& in, std::string_view title) {
  return in.file_stem ? in.file_stem(title) : transposition_file_stem(t, engine, pages_of(in).get(), title);
}
}  // namespace

std::optional<std::string> export_transposed_pdf_to(Transposition& t, TransposeEngine& engine,
                                                    const TranspositionInputs& in, const DocumentWorld& world,
                                                    const fs::path& path) {
  if (t.pages_error) return t.pages_error;
  // Choosing pages alone is enough for an export; it is refused only when there is neither a shift
  // nor a selection.
  if (t.interval.semitones == 0 && !t.pages.pages) return "Move the score to another key first.";
  // The file is drawn in the interval chosen when the export was asked for, even when the
  // refresh starts the state afresh for other PDF bytes.
  const TranspositionInterval interval = t.interval;
  refresh_transposition(t, engine, in);
  if (!t.fixed) return "The score is still being read.";
  if (!in.pdf || !*in.pdf) return "No score is open.";
  auto bytes = engine.exported_pages(**in.pdf, *t.fixed, interval, t.pages);
  if (!bytes) return bytes.error();
  if (auto wrote = write_out(world, path, *bytes); !wrote)
    return fmt::format("Could not save {}: {}", base::utf8_lossy(path.string()), wrote.error());
  return std::nullopt;
}

void export_transposed_pdf_action(Transposition& t, TransposeEngine& engine, const TranspositionInputs& in,
                                  DocumentSession& s, DocumentWorld& world) {
  if (s.sandboxed || !world.dialogs) return;
  // The name is settled before the dialog opens, because the dialog offers it as the default.
  const std::string name = stem_of(t, engine, in, title_of(s)) + ".pdf";
  auto path = world.dialogs->save_file("", "PDF", {"pdf"}, name);
  // A cancelled dialog leaves the previous status in place.
  if (!path) return;
  auto error = in.export_to ? in.export_to(*path) : export_transposed_pdf_to(t, engine, in, world, *path);
  t.status = error ? *error : fmt::format("Saved {}", shown_name(*path));
}

void export_transposed_musicxml_action(Transposition& t, TransposeEngine& engine, const TranspositionInputs& in,
                                       DocumentSession& s, DocumentWorld& world,
                                       score_reader::musicxml::ExportFormat format) {
  if (t.pages_error) {
    t.status = t.pages_error;
    return;
  }
  if (!in.reading) {
    t.status = "The score is still being read.";
    return;
  }
  const TranspositionFixes fixes = in.fixes ? in.fixes() : TranspositionFixes{};
  const std::string stem = stem_of(t, engine, in, title_of(s));
  // The file is made before a path is asked for, since the dialog offers the engine's file name
  // and an engine error should show without any dialog.
  auto made = engine.transposed_export_pages(*in.reading, fixes, t.interval, t.pages, format, stem);
  if (auto* error = std::get_if<std::string>(&made)) {
    t.status = *error;
    return;
  }
  auto& file = std::get<TransposeEngine::MusicXmlFile>(made);
  const bool compressed = format == score_reader::musicxml::ExportFormat::Mxl;
  std::optional<fs::path> path;
  if (s.sandboxed) {
    // A sandboxed session shows no dialog and takes a path set beforehand; without one, nothing is
    // written.
    path = take_preset_save(world);
  } else if (world.dialogs) {
    path = world.dialogs->save_file("", compressed ? "Compressed MusicXML" : "MusicXML",
                                    {compressed ? "mxl" : "musicxml"}, file.file_name);
  }
  if (!path) return;
  if (auto wrote = write_out(world, *path, file.bytes); !wrote) {
    t.status = fmt::format("Could not save {}: {}", base::utf8_lossy(path->string()), wrote.error());
    return;
  }
  t.status = fmt::format("Saved {} ({} of {} bars)", shown_name(*path), file.written, file.considered);
}

}  // namespace client::document_actions

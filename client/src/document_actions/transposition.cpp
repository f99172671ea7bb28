#include "client/src/document_actions/transposition.hpp"

#include <fmt/format.h>

#include "base/src/utf8.hpp"
#include "client/src/document_actions/pdf_key.hpp"

namespace client::document_actions {

namespace {

constexpr std::string_view kGrammar = "Use page numbers and ranges, like 1, 3-5.";
constexpr std::string_view kFromOne = "Pages are numbered from 1.";

std::string trim(std::string_view s) {
  const auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string_view::npos) return {};
  const auto b = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(a, b - a + 1));
}

std::optional<std::uint64_t> number(std::string_view s) {
  std::string t = trim(s);
  if (t.empty() || t.size() > 9) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

void rebuild(Transposition& t, std::optional<std::uint64_t> key) {
  t = Transposition{};
  t.key = key;
}

void build_fixed(Transposition& t, TransposeEngine& engine) {
  t.fixed = engine.fixed_score(*t.reading, t.inputs);
  ++t.fixed_builds;
  t.page_cache.clear();
}

std::string shown_name(const fs::path& p) {
  const std::string name = p.filename().string();
  return base::utf8_lossy(name.empty() ? p.string() : name);
}

std::string title_of(const DocumentSession& s) {
  if (!s.current_pdf_path) return "Score";
  std::string stem = base::utf8_lossy(s.current_pdf_path->stem().string());
  return stem.empty() ? "Score" : stem;
}

}  // namespace

std::variant<PageChoice, std::string> parse_page_choice(std::string_view text_in, std::size_t) {
  std::string text;
  for (std::size_t i = 0; i < text_in.size(); ++i) {
    // An en dash (U+2013) reads as a hyphen.
    if (text_in.substr(i).starts_with("\xE2\x80\x93")) {
      text.push_back('-');
      i += 2;
    } else {
      text.push_back(text_in[i]);
    }
  }
  const std::string whole = trim(text);
  std::string lowered = whole;
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (whole.empty() || lowered == "all") return PageChoice{};
  std::set<std::size_t> pages;
  std::size_t at = 0;
  while (at <= whole.size()) {
    auto comma = whole.find(',', at);
    if (comma == std::string::npos) comma = whole.size();
    const std::string_view part = std::string_view(whole).substr(at, comma - at);
    const auto dash = part.find('-');
    auto lo = number(dash == std::string_view::npos ? part : part.substr(0, dash));
    auto hi = dash == std::string_view::npos ? lo : number(part.substr(dash + 1));
    if (!lo || !hi) return std::string(kGrammar);
    if (*lo == 0 || *hi == 0) return std::string(kFromOne);
    if (*lo > *hi) std::swap(lo, hi);
    if (*hi - *lo > 100000) return std::string(kGrammar);
    for (auto p = *lo; p <= *hi; ++p) pages.insert(static_cast<std::size_t>(p - 1));
    at = comma + 1;
  }
  return PageChoice{std::move(pages)};
}

std::string page_choice_label(const PageChoice& c) {
  if (!c.pages) return "All pages";
  std::vector<std::string> runs;
  for (auto it = c.pages->begin(); it != c.pages->end();) {
    const std::size_t first = *it;
    std::size_t last = first;
    ++it;
    while (it != c.pages->end() && *it == last + 1) last = *it++;
    runs.push_back(first == last ? fmt::format("{}", first + 1) : fmt::format("{}\u2013{}", first + 1, last + 1));
  }
  std::string joined;
  for (std::size_t i = 0; i < runs.size(); ++i) joined += (i ? ", " : "") + runs[i];
  const bool one = c.pages->size() == 1;
  return fmt::format("{} {}", one ? "Page" : "Pages", joined);
}

std::string interval_name(int semitones) {
  static const char* const kNames[] = {"a minor second", "a major second", "a minor third", "a major third",
                                       "a perfect fourth", "a tritone",     "a perfect fifth", "a minor sixth",
                                       "a major sixth",   "a minor seventh", "a major seventh", "an octave"};
  if (semitones == 0) return "Concert pitch";
  const int n = std::min(std::abs(semitones), 12);
  return fmt::format("{} {}", semitones > 0 ? "Up" : "Down", kNames[n - 1]);
}

std::string semitones_label(int semitones) {
  if (semitones == 0) return "0";
  return fmt::format("{}{}", semitones > 0 ? "+" : "-", std::abs(semitones));
}

std::string export_stem(std::string_view title_in, const std::optional<std::string>& key_part, const PageChoice& pages) {
  std::string title = trim(title_in);
  if (title.empty()) title = "Score";
  if (!pages.pages) return key_part ? fmt::format("{} ({})", title, *key_part) : title;
  std::string label = page_choice_label(pages);
  label[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(label[0])));
  if (!key_part) return fmt::format("{} ({})", title, label);
  return fmt::format("{} ({}, {})", title, *key_part, label);
}

void refresh_transposition(Transposition& t, TransposeEngine& engine, const TranspositionInputs& in) {
  const bool has_pdf = in.pdf && *in.pdf;
  if (has_pdf) {
    const auto key = pdf_key(**in.pdf);
    if (!t.key || *t.key != key) rebuild(t, key);
  } else if (t.key) {
    rebuild(t, std::nullopt);
  }
  const bool reading_changed = in.reading != t.reading;
  if (reading_changed) t.reading = in.reading;
  if (in.corrections != t.inputs) {
    t.inputs = in.corrections;
    if (t.reading) {
      build_fixed(t, engine);
    } else {
      t.fixed.reset();
      t.page_cache.clear();
    }
    return;
  }
  if (reading_changed) {
    if (t.reading) {
      build_fixed(t, engine);
    } else {
      t.fixed.reset();
      t.page_cache.clear();
    }
  } else if (!t.fixed && t.reading) {
    build_fixed(t, engine);
  }
}

std::shared_ptr<const TransposedPage> transposed_page(Transposition& t, TransposeEngine& engine,
                                                      const TranspositionInputs& in, std::size_t page) {
  refresh_transposition(t, engine, in);
  if (t.interval.semitones == 0 || !t.pages.contains(page)) return nullptr;
  if (auto it = t.page_cache.find({page, t.interval}); it != t.page_cache.end()) return it->second;
  if (!t.fixed || !t.reading || page >= t.reading->page_count) return nullptr;
  auto drawn = engine.transpose_page(*t.fixed, page, t.interval);
  if (!drawn) return nullptr;
  auto shared = std::make_shared<const TransposedPage>(std::move(*drawn));
  t.page_cache.emplace(std::make_pair(page, t.interval), shared);
  return shared;
}

void set_transposition_pages(Transposition& t, std::string_view text) {
  t.pages_text = std::string(text);
  auto parsed = parse_page_choice(text, t.reading ? t.reading->page_count : 0);
  if (auto* choice = std::get_if<PageChoice>(&parsed)) {
    t.pages = std::move(*choice);
    t.pages_error.reset();
  } else {
    t.pages_error = std::get<std::string>(parsed);
  }
}

std::string transposition_file_stem(Transposition& t, TransposeEngine& engine, std::string_view title) {
  std::optional<std::string> key_part;
  if (t.interval.semitones != 0) {
    std::optional<std::string> name;
    if (t.reading) name = engine.transposed_key_name(*t.reading, t.interval);
    if (name) {
      key_part = name->substr(0, name->find(" / "));
    } else {
      key_part = semitones_label(t.interval.semitones);
    }
  }
  return export_stem(title, key_part, t.pages);
}

std::optional<std::string> export_transposed_pdf_to(Transposition& t, TransposeEngine& engine,
                                                    const TranspositionInputs& in, const DocumentWorld& world,
                                                    const fs::path& path) {
  if (t.pages_error) return t.pages_error;
  if (t.interval.semitones == 0 && !t.pages.pages) return "Move the score to another key first.";
  const auto interval = t.interval;
  refresh_transposition(t, engine, in);
  t.interval = interval;
  if (!t.fixed) return "The score is still being read.";
  if (!in.pdf || !*in.pdf) return "No score is open.";
  auto bytes = engine.exported_pages(**in.pdf, *t.fixed, t.interval, t.pages);
  if (!bytes) return bytes.error();
  if (auto wrote = write_out(world, path, *bytes); !wrote)
    return fmt::format("Could not save {}: {}", base::utf8_lossy(path.string()), wrote.error());
  return std::nullopt;
}

void export_transposed_pdf_action(Transposition& t, TransposeEngine& engine, const TranspositionInputs& in,
                                  DocumentSession& s, DocumentWorld& world) {
  if (s.sandboxed || !world.dialogs) return;
  const std::string name = transposition_file_stem(t, engine, title_of(s)) + ".pdf";
  auto path = world.dialogs->save_file("", "PDF", {"pdf"}, name);
  if (!path) return;
  auto error = export_transposed_pdf_to(t, engine, in, world, *path);
  t.status = error ? *error : fmt::format("Saved {}", shown_name(*path));
}

void export_transposed_musicxml_action(Transposition& t, TransposeEngine& engine, const TranspositionInputs& in,
                                       DocumentSession& s, DocumentWorld& world, bool compressed) {
  if (t.pages_error) {
    t.status = t.pages_error;
    return;
  }
  if (!in.reading) {
    t.status = "The score is still being read.";
    return;
  }
  const std::string stem = transposition_file_stem(t, engine, title_of(s));
  auto made = engine.transposed_musicxml(*in.reading, t.interval, t.pages, compressed, stem);
  if (auto* error = std::get_if<std::string>(&made)) {
    t.status = *error;
    return;
  }
  auto& file = std::get<TransposeEngine::MusicXmlFile>(made);
  std::optional<fs::path> path;
  if (s.sandboxed) {
    path = std::move(s.queued_save_path);
    s.queued_save_path.reset();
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

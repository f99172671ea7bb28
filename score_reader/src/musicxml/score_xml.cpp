/*
 * Writes a finished model as MusicXML text, line by line into one string. write checks the model
 * first, then emits the titles, the identification, the part list and the measures in the order
 * the partwise format requires. Staves are grouped into written parts by written_parts, and both
 * the part list and the part bodies walk those same ranges so that their ids agree. For a lucky
 * model, lucky_note condenses the doubts stored on the first staff into one footnote.
 */
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

#include "score_reader/src/musicxml/writer.hpp"
#include "score_reader/src/musicxml/xml_lines.hpp"

namespace score_reader::musicxml {

using namespace xml;

namespace {

std::string trimmed(std::string_view t) {
  const char* ws = " \t\n\r\f\v";
  auto b = t.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  auto e = t.find_last_not_of(ws);
  return std::string(t.substr(b, e - b + 1));
}

}  // namespace

// Joins neighbouring bars with identical doubts into one item. Bars 3, 4, 5 and 7 with the same
// doubt become "bars 3–5" and "bar 7", because 7 does not continue the run. The groups point into
// the model's doubts, so nothing is copied until the text is made.
std::string lucky_note(const Model& model) {
  struct Group {
    uint64_t first, last;
    const std::vector<std::string>* doubts;
  };
  std::vector<Group> groups;
  if (!model.parts.empty())
    for (const PartBar& b : model.parts[0].bars) {
      if (b.doubts.empty()) continue;
      if (!groups.empty() && *groups.back().doubts == b.doubts && groups.back().last + 1 == b.number)
        groups.back().last = b.number;
      else
        groups.push_back({b.number, b.number, &b.doubts});
    }
  if (groups.empty()) return "Tessaline, I Feel Lucky. Nothing in doubt";
  std::vector<std::string> items;
  // At most 40 groups are spelled out, which bounds the footnote; the rest are only counted.
  for (std::size_t i = 0; i < groups.size() && i < 40; ++i) {
    const Group& g = groups[i];
    std::string head =
        g.first == g.last ? fmt::format("bar {}", g.first) : fmt::format("bars {}\u2013{}", g.first, g.last);
    items.push_back(fmt::format("{} ({})", head, fmt::join(*g.doubts, "; ")));
  }
  if (groups.size() > 40) items.push_back(fmt::format("and {} more", groups.size() - 40));
  return fmt::format("Tessaline, I Feel Lucky. In doubt: {}", fmt::join(items, "; "));
}

base::Result<std::string> write(const Model& model, const MusicXmlExportOptions& options,
                                const std::vector<uint64_t>& withheld) {
  // A faulty model returns before any text is built, and the loops below rely on its shape without
  // checking it again.
  if (auto fault = model_fault(model)) return base::err(*fault);
  std::string out;
  put(out, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>");
  put(out,
      "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
      "\"http://www.musicxml.org/dtds/partwise.dtd\">");
  put(out, "<score-partwise version=\"4.0\">");
  // The fallback depends on whether work_title is set, not on its text: a blank one leaves the
  // work element out and does not bring in options.title.
  if (const auto& title = model.work_title ? model.work_title : options.title) {
    std::string t = trimmed(*title);
    if (!t.empty()) {
      put(out, "  <work>");
      putf(out, "    <work-title>{}</work-title>", escape(t));
      put(out, "  </work>");
    }
  }
  if (model.movement_title) {
    std::string t = trimmed(*model.movement_title);
    if (!t.empty()) putf(out, "  <movement-title>{}</movement-title>", escape(t));
  }
  put(out, "  <identification>");
  if (options.composer) {
    std::string t = trimmed(*options.composer);
    if (!t.empty()) putf(out, "    <creator type=\"composer\">{}</creator>", escape(t));
  }
  put(out, "    <encoding>");
  put(out, "      <software>Tessaline score_reader</software>");
  put(out, "    </encoding>");
  if (!withheld.empty()) {
    put(out, "    <miscellaneous>");
    putf(out, "      <miscellaneous-field name=\"tessaline-withheld-bars\">{}</miscellaneous-field>",
         fmt::join(withheld, " "));
    put(out, "    </miscellaneous>");
  }
  put(out, "  </identification>");
  auto ranges = written_parts(model);
  put(out, "  <part-list>");
  for (std::size_t k = 0; k < ranges.size(); ++k) {
    std::string name = fmt::format("Part {}", k + 1);
    // The first named staff of the range names the whole part; "Part 1", "Part 2" and so on stand
    // in when none has a name.
    for (std::size_t s = ranges[k].start; s < ranges[k].end; ++s)
      if (model.parts[s].name) {
        name = *model.parts[s].name;
        break;
      }
    putf(out, "    <score-part id=\"P{}\">", k + 1);
    putf(out, "      <part-name>{}</part-name>", escape(name));
    put(out, "    </score-part>");
  }
  put(out, "  </part-list>");
  std::optional<std::string> footnote;
  if (model.lucky) footnote = lucky_note(model);
  for (std::size_t k = 0; k < ranges.size(); ++k) {
    putf(out, "  <part id=\"P{}\">", k + 1);
    const StaffRange& r = ranges[k];
    // The first staff sets the bar count for the range, so its other staves must hold at least as
    // many bars.
    std::size_t count = model.parts[r.start].bars.size();
    // Starts empty for each part, so that a part's first measure is not compared with the last one
    // of the part before.
    std::vector<const PartBar*> prev;
    for (std::size_t i = 0; i < count; ++i) {
      std::vector<const PartBar*> bars;
      for (std::size_t s = r.start; s < r.end; ++s) bars.push_back(&model.parts[s].bars[i]);
      measure(out, bars, prev, model.divisions, model.parts[r.start].transposition,
              k == 0 && i == 0 ? footnote : std::nullopt);
      prev = std::move(bars);
    }
    put(out, "  </part>");
  }
  put(out, "</score-partwise>");
  return out;
}

}  // namespace score_reader::musicxml

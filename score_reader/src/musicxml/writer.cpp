/*
 * Turns parts of a score model into an order of bars, into ranges of staves and into lines of
 * MusicXML. The playing order and the staff ranges are worked out from the model without changing
 * it, while the direction and clef writers append to a string the caller owns. Staff ranges are
 * half-open and zero-based, and the model check uses the same ranges, so a change in how staves
 * are grouped also changes which bar counts are compared.
 */
#include "score_reader/src/musicxml/writer.hpp"

#include "score_reader/src/play_order/play_order.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "score_reader/src/musicxml/xml_lines.hpp"

namespace score_reader::musicxml {

using namespace xml;

// A recorded order is returned as it stands. Otherwise each bar's repeats, endings and jumps are
// copied into one Signs entry at the same index, so the bar numbers that unroll gives back index
// part.bars directly.
std::vector<std::size_t> played_order(const Part& part) {
  if (!part.played.empty()) return part.played;
  // No order recorded: the bars' own signs, played out.
  std::vector<play_order::Signs> signs(part.bars.size());
  for (std::size_t i = 0; i < part.bars.size(); ++i) {
    const PartBar& b = part.bars[i];
    play_order::Signs& s = signs[i];
    s.repeat_start = b.repeat_start;
    s.repeat_end = b.repeat_end;
    std::vector<uint8_t> passes;
    for (const std::string& e : b.endings_read) {
      std::string_view t = e;
      if (!t.empty() && t.front() == '+') t.remove_prefix(1);
      unsigned v = 0;
      // from_chars takes no plus sign, hence the strip above, and the whole text must be digits:
      // "+2" gives pass 2, while "2." stops before the end and "300" exceeds 255, so both are
      // skipped.
      auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
      if (ec == std::errc() && end == t.data() + t.size() && !t.empty() && v <= 255) passes.push_back(uint8_t(v));
    }
    // Set even when no ending text could be parsed, so a bar with unreadable endings gets an empty
    // volta, unlike a bar with none, whose volta is left untouched.
    if (!b.endings_read.empty()) s.volta = passes;
    for (const auto& [jump, until] : b.jumps) {
      notation::Until u = until == JumpUntil::Fine   ? notation::Until::Fine
                          : until == JumpUntil::Coda ? notation::Until::Coda
                                                     : notation::Until::End;
      // Signs and jumps can share a bar, since each sets its own flag, but there is one jump slot:
      // with both a da capo and a dal segno, the later entry wins.
      switch (jump) {
        case Jump::Segno: s.segno = true; break;
        case Jump::Coda: s.coda = true; break;
        case Jump::ToCoda: s.to_coda = true; break;
        case Jump::Fine: s.fine = true; break;
        case Jump::DaCapo:
          s.jump = notation::DaCapo{u};
          s.until = u;
          break;
        case Jump::DalSegno:
          s.jump = notation::DalSegno{u};
          s.until = u;
          break;
      }
    }
  }
  std::vector<std::size_t> order;
  for (std::uint64_t b : play_order::unroll(signs).bars) order.push_back(std::size_t(b));
  return order;
}

std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    switch (ch) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '\'': out += "&apos;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\t':
      case '\n':
      case '\r': out.push_back(ch); break;
      default:
        // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would
        // compare as negative and be dropped.
        if (static_cast<unsigned char>(ch) >= 0x20) out.push_back(ch);
    }
  }
  return out;
}

std::vector<StaffRange> written_parts(const Model& model) {
  std::vector<StaffRange> out;
  std::size_t n = model.parts.size();
  if (model.groups.empty()) {
    for (std::size_t i = 0; i < n; ++i) out.push_back({i, i + 1});
    return out;
  }
  // Walks the staves from the top, taking the first group that starts at j, or the single staff if
  // there is none. With 4 staves and the group {1, 3} the result is {0, 1}, {1, 3}, {3, 4}. A
  // group starting inside a range already taken is passed over. Requiring end > j makes every step
  // advance, so the loop ends.
  std::size_t j = 0;
  while (j < n) {
    std::size_t end = j + 1;
    for (const StaffRange& g : model.groups)
      if (g.start == j && g.end > j) {
        end = g.end;
        break;
      }
    out.push_back({j, end});
    j = end;
  }
  return out;
}

std::optional<std::string> model_fault(const Model& model) {
  std::size_t n = model.parts.size();
  // Must come before the bar counts: written_parts copies a group's end unchecked, and the loop
  // below indexes parts up to it. The message counts from one, so {1, 3} reads as staves 2-3.
  for (const StaffRange& g : model.groups)
    if (g.start > n || g.end > n)
      return fmt::format("The score cannot be written: a group of staves {}-{} lies outside its {} staves.",
                         g.start + 1, g.end, n);
  for (const StaffRange& r : written_parts(model)) {
    // The first staff sets the length; a lower staff with more bars passes.
    std::size_t count = model.parts[r.start].bars.size();
    for (std::size_t s = r.start + 1; s < r.end; ++s)
      if (model.parts[s].bars.size() < count)
        return fmt::format("The score cannot be written: staff {} has {} bars where its part has {}.", s + 1,
                           model.parts[s].bars.size(), count);
  }
  if (model.divisions == 0) return std::string("The score cannot be written: its note lengths have no divisions.");
  return std::nullopt;
}

void jump(std::string& out, Jump j, JumpUntil until, bool opening) {
  // Segno and coda are written when opening is true, the other marks when it is false, so calling
  // once with each value writes a mark exactly once.
  bool opens = j == Jump::Segno || j == Jump::Coda;
  if (opens != opening) return;
  std::string_view suffix = until == JumpUntil::Fine ? " al Fine" : until == JumpUntil::Coda ? " al Coda" : "";
  std::string sign, sound;
  switch (j) {
    case Jump::Segno:
      sign = "          <segno/>";
      sound = "segno=\"segno\"";
      break;
    case Jump::Coda:
      sign = "          <coda/>";
      sound = "coda=\"coda\"";
      break;
    case Jump::ToCoda:
      sign = "          <words>To Coda</words>";
      sound = "tocoda=\"coda\"";
      break;
    case Jump::Fine:
      sign = "          <words>Fine</words>";
      sound = "fine=\"yes\"";
      break;
    case Jump::DaCapo:
      sign = fmt::format("          <words>{}</words>", escape(fmt::format("D.C.{}", suffix)));
      sound = "dacapo=\"yes\"";
      break;
    case Jump::DalSegno:
      sign = fmt::format("          <words>{}</words>", escape(fmt::format("D.S.{}", suffix)));
      sound = "dalsegno=\"segno\"";
      break;
  }
  put(out, "      <direction placement=\"above\">");
  put(out, "        <direction-type>");
  put(out, sign);
  put(out, "        </direction-type>");
  putf(out, "        <sound {}/>", sound);
  put(out, "      </direction>");
}

void clef_xml(std::string& out, Clef clef, uint8_t line, bool several, std::size_t staff) {
  // The number attribute ties the clef, and the staff details below, to one staff of a part with
  // several.
  std::string n = several ? fmt::format(" number=\"{}\"", staff) : std::string();
  putf(out, "        <clef{}>", n);
  bool percussion = clef == Clef::Percussion || clef == Clef::PercussionOneLine;
  // Clefs not named here fall through to G, so a new clef of another shape needs its own case.
  std::string_view sign = percussion                                                      ? "percussion"
                          : (clef == Clef::F || clef == Clef::F8vb || clef == Clef::F8va) ? "F"
                          : clef == Clef::C                                               ? "C"
                                                                                          : "G";
  putf(out, "          <sign>{}</sign>", sign);
  // A percussion clef has no pitch, so the line argument is ignored and no octave change is
  // written.
  if (!percussion) {
    putf(out, "          <line>{}</line>", int(line));
    if (clef == Clef::G8vb || clef == Clef::F8vb) put(out, "          <clef-octave-change>-1</clef-octave-change>");
    if (clef == Clef::G8va || clef == Clef::F8va) put(out, "          <clef-octave-change>1</clef-octave-change>");
    if (clef == Clef::G15ma) put(out, "          <clef-octave-change>2</clef-octave-change>");
  }
  put(out, "        </clef>");
  if (clef == Clef::PercussionOneLine) {
    putf(out, "        <staff-details{}>", n);
    put(out, "          <staff-lines>1</staff-lines>");
    put(out, "        </staff-details>");
  }
}

}  // namespace score_reader::musicxml

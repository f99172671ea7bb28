#include "score_reader/src/musicxml/writer.hpp"

#include "score_reader/src/play_order/play_order.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>

namespace score_reader::musicxml {

namespace {

constexpr std::array<int, 7> kNatural{0, 2, 4, 5, 7, 9, 11};
constexpr std::array<char, 7> kLetter{'C', 'D', 'E', 'F', 'G', 'A', 'B'};
constexpr std::array<std::string_view, 9> kTypeText{"breve", "whole", "half", "quarter", "eighth",
                                                    "16th",  "32nd",  "64th", "128th"};
constexpr std::array<int, 9> kBeamCount{0, 0, 0, 0, 1, 2, 3, 4, 5};

// Element names that may come from a reading are written only when they are in these tables.
constexpr std::array<std::string_view, 26> kDynamics{
    "p",  "pp", "ppp", "pppp", "ppppp", "pppppp", "f",   "ff",  "fff",  "ffff", "fffff", "ffffff", "mp",
    "mf", "sf", "sfp", "sfpp", "fp",    "rf",     "rfz", "sfz", "sffz", "fz",   "n",     "pf",     "sfzp"};
constexpr std::array<std::string_view, 16> kArticulations{
    "accent",   "strong-accent", "staccato", "tenuto",     "detached-legato", "staccatissimo",
    "spiccato", "scoop",         "plop",     "doit",       "falloff",         "breath-mark",
    "caesura",  "stress",        "unstress", "soft-accent"};
constexpr std::array<std::string_view, 4> kWedges{"crescendo", "diminuendo", "stop", "continue"};
// Every chord kind the format names; any other kind is written as "other".
constexpr std::array<std::string_view, 33> kChordKinds{"major",
                                                       "minor",
                                                       "augmented",
                                                       "diminished",
                                                       "dominant",
                                                       "major-seventh",
                                                       "minor-seventh",
                                                       "diminished-seventh",
                                                       "augmented-seventh",
                                                       "half-diminished",
                                                       "major-minor",
                                                       "major-sixth",
                                                       "minor-sixth",
                                                       "dominant-ninth",
                                                       "major-ninth",
                                                       "minor-ninth",
                                                       "dominant-11th",
                                                       "major-11th",
                                                       "minor-11th",
                                                       "dominant-13th",
                                                       "major-13th",
                                                       "minor-13th",
                                                       "suspended-second",
                                                       "suspended-fourth",
                                                       "Neapolitan",
                                                       "Italian",
                                                       "French",
                                                       "German",
                                                       "pedal",
                                                       "power",
                                                       "Tristan",
                                                       "other",
                                                       "none"};

template <std::size_t N>
bool in_table(const std::array<std::string_view, N>& table, std::string_view name) {
  return std::find(table.begin(), table.end(), name) != table.end();
}

int mod7(int32_t v) { return static_cast<int>(((v % 7) + 7) % 7); }

std::string_view alter_name(int a) {
  switch (a) {
    case -2: return "flat-flat";
    case -1: return "flat";
    case 1: return "sharp";
    case 2: return "double-sharp";
    default: return "natural";
  }
}

std::string_view notehead_text(Notehead h) {
  switch (h) {
    case Notehead::X: return "x";
    case Notehead::CircleX: return "circle-x";
    case Notehead::Triangle: return "triangle";
    case Notehead::InvertedTriangle: return "inverted triangle";
    case Notehead::Slash: return "slash";
    case Notehead::Normal: break;
  }
  return "";
}

std::string_view syllabic_text(Syllabic s) {
  switch (s) {
    case Syllabic::Single: return "single";
    case Syllabic::Begin: return "begin";
    case Syllabic::Middle: return "middle";
    case Syllabic::End: return "end";
  }
  return "single";
}

std::string_view ornament_name(const OrnamentMark& o) {
  switch (o.kind) {
    case Ornament::Trill: return "trill-mark";
    case Ornament::Prall: return "inverted-mordent";
    case Ornament::Mordent: return "mordent";
    case Ornament::Turn: return o.delayed ? "delayed-turn" : "turn";
    case Ornament::ReverseTurn: return o.delayed ? "delayed-inverted-turn" : "inverted-turn";
  }
  return "trill-mark";
}

void put(std::string& out, std::string_view text) {
  out.append(text);
  out.push_back('\n');
}

// Formatted by the formatting library's own compiled function: formatting into `out` in place
// would compile the library's whole formatter (integers, floats, padding) into this file.
template <class... Args>
void putf(std::string& out, fmt::format_string<Args...> f, Args&&... args) {
  out += fmt::vformat(f, fmt::make_format_args(args...));
  out.push_back('\n');
}

std::string trimmed(std::string_view t) {
  const char* ws = " \t\n\r\f\v";
  auto b = t.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  auto e = t.find_last_not_of(ws);
  return std::string(t.substr(b, e - b + 1));
}

std::string staff_line(bool several, std::size_t staff, std::string_view indent) {
  if (!several) return {};
  return fmt::format("{}<staff>{}</staff>\n", indent, staff);
}

// The beat index of an onset: onset / beat with the remainder dropped.
uint64_t beat_index(Frac onset, uint32_t beats, uint32_t beat_type) {
  if (beat_type == 0 || onset.den == 0) return 0;
  uint64_t bn = 1, bd = beat_type;
  if (beat_type >= 8 && beats % 3 == 0 && beats >= 6) bn = 3;
  // (onset.num / onset.den) / (bn / bd)
  unsigned __int128 num = static_cast<unsigned __int128>(onset.num) * bd;
  unsigned __int128 den = static_cast<unsigned __int128>(onset.den) * bn;
  return static_cast<uint64_t>(num / den);
}

void write_wedge(std::string& out, const WedgeMark& w, bool several, std::size_t staff) {
  if (!in_table(kWedges, w.kind)) return;
  putf(out, "      <direction placement=\"{}\">", w.above ? "above" : "below");
  put(out, "        <direction-type>");
  putf(out, "          <wedge type=\"{}\" number=\"1\"/>", w.kind);
  put(out, "        </direction-type>");
  out += staff_line(several, staff, "        ");
  put(out, "      </direction>");
}

// One harmony element: root, kind with its printed text, optional bass, the degrees; amber while
// unchecked.
void write_harmony(std::string& out, const Chord& c, bool several, std::size_t staff, bool unchecked) {
  char root = c.root_step;
  if (root < 'A' || root > 'G') return;
  std::string_view kind = in_table(kChordKinds, c.kind) ? std::string_view(c.kind) : std::string_view("other");
  putf(out, "      <harmony print-frame=\"no\"{}>", unchecked ? " color=\"#B45309\"" : "");
  put(out, "        <root>");
  putf(out, "          <root-step>{}</root-step>", root);
  if (c.root_alter != 0) putf(out, "          <root-alter>{}</root-alter>", int(c.root_alter));
  put(out, "        </root>");
  putf(out, "        <kind text=\"{}\">{}</kind>", escape(c.kind_text), kind);
  if (c.bass && c.bass->first >= 'A' && c.bass->first <= 'G') {
    put(out, "        <bass>");
    putf(out, "          <bass-step>{}</bass-step>", c.bass->first);
    if (c.bass->second != 0) putf(out, "          <bass-alter>{}</bass-alter>", int(c.bass->second));
    put(out, "        </bass>");
  }
  for (const auto& d : c.degrees) {
    if (d.value == 0) continue;  // degrees count from 1, the root
    put(out, "        <degree>");
    putf(out, "          <degree-value>{}</degree-value>", unsigned(d.value));
    putf(out, "          <degree-alter>{}</degree-alter>", int(d.alter));
    putf(out, "          <degree-type>{}</degree-type>",
         d.type == DegreeType::Add ? "add" : d.type == DegreeType::Alter ? "alter" : "subtract");
    put(out, "        </degree>");
  }
  out += staff_line(several, staff, "        ");
  put(out, "      </harmony>");
}

struct VoiceContext {
  const PartBar& bar;
  uint32_t divisions;
  std::size_t voice_number;
  std::size_t staff;  // 1-based
  bool several;
  std::size_t voice_index;
};

void type_lines(std::string& out, const Event& e) {
  if (e.written == WrittenKind::None) return;
  putf(out, "        <type>{}</type>", kTypeText[static_cast<std::size_t>(e.value) % kTypeText.size()]);
  for (int d = 0; d < e.dots; ++d) put(out, "        <dot/>");
}

void time_modification(std::string& out, const Event& e) {
  if (e.written != WrittenKind::Tuplet) return;
  put(out, "        <time-modification>");
  putf(out, "          <actual-notes>{}</actual-notes>", e.actual_notes);
  putf(out, "          <normal-notes>{}</normal-notes>", e.normal_notes);
  put(out, "        </time-modification>");
}

void bracket_lines(std::vector<std::string>& lines, TupletBracket b) {
  if (b == TupletBracket::Start || b == TupletBracket::StartStop)
    lines.emplace_back("          <tuplet type=\"start\"/>");
  if (b == TupletBracket::Stop || b == TupletBracket::StartStop)
    lines.emplace_back("          <tuplet type=\"stop\"/>");
}

std::string_view note_open(const PartBar& bar) {
  return bar.in_doubt ? "      <note color=\"#E0201B\">" : "      <note>";
}

void write_grace(std::string& out, const GraceNote& g, const VoiceContext& vc, const std::array<int, 7>& key) {
  auto sp = spell(g.step_number, g.midi);
  if (!sp) return;
  put(out, note_open(vc.bar));
  put(out, "        <grace slash=\"yes\"/>");
  put(out, "        <pitch>");
  putf(out, "          <step>{}</step>", kLetter[sp->letter]);
  if (sp->alter != 0) putf(out, "          <alter>{}</alter>", sp->alter);
  putf(out, "          <octave>{}</octave>", sp->octave);
  put(out, "        </pitch>");
  putf(out, "        <voice>{}</voice>", vc.voice_number);
  put(out, "        <type>eighth</type>");
  if (sp->alter != key[sp->letter]) putf(out, "        <accidental>{}</accidental>", alter_name(sp->alter));
  out += staff_line(vc.several, vc.staff, "        ");
  put(out, "      </note>");
}

void write_rest(std::string& out, const Event& e, const VoiceContext& vc) {
  bool amber = vc.bar.in_doubt && vc.bar.padded_from && e.onset >= *vc.bar.padded_from;
  if (!vc.bar.in_doubt)
    put(out, "      <note>");
  else
    put(out, amber ? "      <note color=\"#B45309\">" : "      <note color=\"#E0201B\">");
  put(out, e.measure_rest ? "        <rest measure=\"yes\"/>" : "        <rest/>");
  putf(out, "        <duration>{}</duration>", in_divisions(e.duration, vc.divisions));
  if (amber) put(out, "        <footnote>Tessaline: padded rest</footnote>");
  putf(out, "        <voice>{}</voice>", vc.voice_number);
  type_lines(out, e);
  time_modification(out, e);
  out += staff_line(vc.several, vc.staff, "        ");
  if (e.tuplet_bracket != TupletBracket::None) {
    std::vector<std::string> lines;
    bracket_lines(lines, e.tuplet_bracket);
    put(out, "        <notations>");
    for (auto& l : lines) put(out, l);
    put(out, "        </notations>");
  }
  put(out, "      </note>");
}

void ornament_lines(std::vector<std::string>& lines, const Sounding& s, int letter, const std::array<int, 7>& key) {
  const OrnamentMark& o = *s.ornament;
  lines.emplace_back("          <ornaments>");
  lines.push_back(fmt::format("            <{}/>", ornament_name(o)));
  bool has_upper = o.kind == Ornament::Trill || o.kind == Ornament::Prall || o.kind == Ornament::Turn ||
                   o.kind == Ornament::ReverseTurn;
  bool has_lower = o.kind == Ornament::Mordent || o.kind == Ornament::Turn || o.kind == Ornament::ReverseTurn;
  // The auxiliary notes are spelled on the letters beside the note's own.
  int32_t base = s.step_number - mod7(s.step_number) + letter;
  if (has_upper) {
    auto sp = spell(base + 1, o.upper);
    if (sp && sp->alter != key[sp->letter])
      lines.push_back(
          fmt::format("            <accidental-mark placement=\"above\">{}</accidental-mark>", alter_name(sp->alter)));
  }
  if (has_lower) {
    auto sp = spell(base - 1, o.lower);
    if (sp && sp->alter != key[sp->letter])
      lines.push_back(
          fmt::format("            <accidental-mark placement=\"below\">{}</accidental-mark>", alter_name(sp->alter)));
  }
  lines.emplace_back("          </ornaments>");
}

// The string a string-number text names: one digit 1..9 or circled digit, parentheses removed.
std::optional<int> string_number(std::string_view t) {
  while (!t.empty() && t.front() == '(') t.remove_prefix(1);
  while (!t.empty() && t.back() == ')') t.remove_suffix(1);
  if (t.size() == 1 && t[0] >= '1' && t[0] <= '9') return t[0] - '0';
  // Circled digits one to nine: U+2460..U+2468, E2 91 A0..A8.
  if (t.size() == 3 && uint8_t(t[0]) == 0xE2 && uint8_t(t[1]) == 0x91 && uint8_t(t[2]) >= 0xA0 && uint8_t(t[2]) <= 0xA8)
    return uint8_t(t[2]) - 0xA0 + 1;
  return std::nullopt;
}

void write_voice(std::string& out, const Voice& voice, const VoiceContext& vc,
                 const std::map<std::tuple<std::size_t, std::size_t, std::size_t>, int>& marks,
                 std::size_t& clefs_done) {
  const PartBar& bar = vc.bar;
  auto key = key_alterations(bar.key.value_or(0));
  auto beam_marks = beams(voice, bar.beats, bar.beat_type);
  bool first_voice = vc.voice_index == 0;
  auto clefs_until = [&](const Frac* onset) {
    while (first_voice && clefs_done < bar.clef_changes.size() &&
           (!onset || bar.clef_changes[clefs_done].onset <= *onset)) {
      const ClefChange& c = bar.clef_changes[clefs_done++];
      put(out, "      <attributes>");
      clef_xml(out, c.clef, c.line, vc.several, vc.staff);
      put(out, "      </attributes>");
    }
  };
  for (std::size_t ei = 0; ei < voice.size(); ++ei) {
    const Event& e = voice[ei];
    clefs_until(&e.onset);
    // The notes that can be printed; an event none of whose notes can be spelled is a rest.
    std::vector<std::size_t> shown;
    for (std::size_t ni = 0; ni < e.notes.size(); ++ni)
      if (spell(e.notes[ni].step_number, e.notes[ni].midi)) shown.push_back(ni);
    std::vector<const Chord*> chords;
    std::vector<const std::string*> dyns;
    std::vector<const WedgeMark*> wedges;
    for (std::size_t ni : shown) {
      const Sounding& s = e.notes[ni];
      if (s.chord && (chords.empty() || !(*chords.back() == *s.chord))) chords.push_back(&*s.chord);
      if (s.dynamic && (dyns.empty() || *dyns.back() != *s.dynamic)) dyns.push_back(&*s.dynamic);
      for (const WedgeMark& w : s.wedges)
        if (wedges.empty() || !(*wedges.back() == w)) wedges.push_back(&w);
    }
    if (chords.size() == 1) write_harmony(out, *chords[0], vc.several, vc.staff, bar.unchecked_chords);
    if (dyns.size() == 1 && in_table(kDynamics, *dyns[0])) {
      put(out, "      <direction placement=\"below\">");
      put(out, "        <direction-type>");
      put(out, "          <dynamics>");
      putf(out, "            <{}/>", *dyns[0]);
      put(out, "          </dynamics>");
      put(out, "        </direction-type>");
      out += staff_line(vc.several, vc.staff, "        ");
      put(out, "      </direction>");
    }
    for (const WedgeMark* w : wedges) write_wedge(out, *w, vc.several, vc.staff);
    if (shown.empty()) {
      write_rest(out, e, vc);
      continue;
    }
    for (std::size_t ni : shown)
      for (const GraceNote& g : e.notes[ni].graces)
        if (!g.after) write_grace(out, g, vc, key);
    for (std::size_t k = 0; k < shown.size(); ++k) {
      std::size_t ni = shown[k];
      const Sounding& s = e.notes[ni];
      Spelled sp = *spell(s.step_number, s.midi);
      put(out, note_open(bar));
      if (k > 0) put(out, "        <chord/>");
      if (!s.notehead) {
        put(out, "        <pitch>");
        putf(out, "          <step>{}</step>", kLetter[sp.letter]);
        if (sp.alter != 0) putf(out, "          <alter>{}</alter>", sp.alter);
        putf(out, "          <octave>{}</octave>", sp.octave);
        put(out, "        </pitch>");
      } else {
        put(out, "        <unpitched>");
        putf(out, "          <display-step>{}</display-step>", kLetter[sp.letter]);
        putf(out, "          <display-octave>{}</display-octave>", sp.octave);
        put(out, "        </unpitched>");
      }
      putf(out, "        <duration>{}</duration>", in_divisions(e.duration, vc.divisions));
      if (s.tie_stop) put(out, "        <tie type=\"stop\"/>");
      if (s.tie_start) put(out, "        <tie type=\"start\"/>");
      putf(out, "        <voice>{}</voice>", vc.voice_number);
      type_lines(out, e);
      if (!s.notehead) {
        auto m = marks.find({vc.voice_index, ei, ni});
        if (m != marks.end()) putf(out, "        <accidental>{}</accidental>", alter_name(m->second));
      }
      time_modification(out, e);
      if (s.notehead && *s.notehead != Notehead::Normal)
        putf(out, "        <notehead>{}</notehead>", notehead_text(*s.notehead));
      out += staff_line(vc.several, vc.staff, "        ");
      if (k == 0)
        for (auto& [level, piece] : beam_marks[ei]) putf(out, "        <beam number=\"{}\">{}</beam>", level, piece);
      std::vector<std::string> lines;
      if (s.tie_stop) lines.emplace_back("          <tied type=\"stop\"/>");
      if (s.tie_start) lines.emplace_back("          <tied type=\"start\"/>");
      if (k == 0) bracket_lines(lines, e.tuplet_bracket);
      for (const SlurEnd& sl : s.slurs) {
        if (sl.start)
          lines.push_back(fmt::format("          <slur type=\"start\" number=\"{}\" placement=\"{}\"/>", int(sl.number),
                                      sl.above ? "above" : "below"));
        else
          lines.push_back(fmt::format("          <slur type=\"stop\" number=\"{}\"/>", int(sl.number)));
      }
      if (s.ornament) ornament_lines(lines, s, sp.letter, key);
      std::vector<std::string> tech;
      for (const auto& [kind, text] : s.fingerings) {
        if (kind == FingeringKind::LeftHand)
          tech.push_back(fmt::format("            <fingering>{}</fingering>", escape(text)));
        else if (kind == FingeringKind::RightHand)
          tech.push_back(fmt::format("            <pluck>{}</pluck>", escape(text)));
        else if (auto n = string_number(text))
          tech.push_back(fmt::format("            <string>{}</string>", *n));
      }
      if (!tech.empty()) {
        lines.emplace_back("          <technical>");
        for (auto& t : tech) lines.push_back(std::move(t));
        lines.emplace_back("          </technical>");
      }
      std::vector<std::string> arts;
      bool fermata = false;
      for (const std::string& a : s.articulations) {
        if (a == "fermata") {
          fermata = true;
          continue;
        }
        std::string_view name = a == "marcato" ? std::string_view("strong-accent") : std::string_view(a);
        if (in_table(kArticulations, name)) arts.push_back(fmt::format("            <{}/>", name));
      }
      if (!arts.empty()) {
        lines.emplace_back("          <articulations>");
        for (auto& a : arts) lines.push_back(std::move(a));
        lines.emplace_back("          </articulations>");
      }
      if (fermata) lines.emplace_back("          <fermata/>");
      if (!lines.empty()) {
        put(out, "        <notations>");
        for (auto& l : lines) put(out, l);
        put(out, "        </notations>");
      }
      if (k == 0) {
        std::vector<const LyricMark*> lyr;
        for (const LyricMark& l : s.lyrics) lyr.push_back(&l);
        std::stable_sort(lyr.begin(), lyr.end(), [](auto* a, auto* b) { return a->verse < b->verse; });
        for (const LyricMark* l : lyr) {
          putf(out, "        <lyric number=\"{}\">", int(l->verse));
          putf(out, "          <syllabic>{}</syllabic>", syllabic_text(l->syllabic));
          putf(out, "          <text>{}</text>", escape(l->text));
          if (l->extend) put(out, "          <extend/>");
          put(out, "        </lyric>");
        }
      }
      put(out, "      </note>");
    }
    for (std::size_t ni : shown)
      for (const GraceNote& g : e.notes[ni].graces)
        if (g.after) write_grace(out, g, vc, key);
  }
  clefs_until(nullptr);
}

// The clef in force at the end of a bar: its last clef change, else its clef.
std::optional<std::pair<Clef, uint8_t>> end_clef(const PartBar& b) {
  if (!b.clef_changes.empty()) return std::pair{b.clef_changes.back().clef, b.clef_changes.back().line};
  if (b.clef) return std::pair{*b.clef, b.clef_line};
  return std::nullopt;
}

// An ending: its numbers as the format writes them ("1, 2"); when the text read on the page says
// more than its numbers, that text is printed on the bracket.
void ending_line(std::string& out, std::string_view text, std::string_view type) {
  std::vector<std::string> numbers;
  std::string run;
  auto flush = [&] {
    while (run.size() > 1 && run.front() == '0') run.erase(run.begin());
    if (!run.empty() && run != "0") numbers.push_back(run);
    run.clear();
  };
  for (char c : text) {
    if (c >= '0' && c <= '9')
      run.push_back(c);
    else
      flush();
  }
  flush();
  std::string number = fmt::format("{}", fmt::join(numbers, ", "));
  if (number == text)
    putf(out, "        <ending number=\"{}\" type=\"{}\"/>", number, type);
  else
    putf(out, "        <ending number=\"{}\" type=\"{}\">{}</ending>", number, type, escape(text));
}

void words_direction(std::string& out, std::string_view attrs, std::string_view text) {
  put(out, "      <direction placement=\"above\">");
  put(out, "        <direction-type>");
  putf(out, "          <words{}>{}</words>", attrs, escape(text));
  put(out, "        </direction-type>");
  put(out, "      </direction>");
}

}  // namespace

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
      auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
      if (ec == std::errc() && end == t.data() + t.size() && !t.empty() && v <= 255) passes.push_back(uint8_t(v));
    }
    if (!b.endings_read.empty()) s.volta = passes;
    for (const auto& [jump, until] : b.jumps) {
      notation::Until u = until == JumpUntil::Fine   ? notation::Until::Fine
                          : until == JumpUntil::Coda ? notation::Until::Coda
                                                     : notation::Until::End;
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
  for (const StaffRange& g : model.groups)
    if (g.start > n || g.end > n)
      return fmt::format("The score cannot be written: a group of staves {}-{} lies outside its {} staves.",
                         g.start + 1, g.end, n);
  for (const StaffRange& r : written_parts(model)) {
    std::size_t count = model.parts[r.start].bars.size();
    for (std::size_t s = r.start + 1; s < r.end; ++s)
      if (model.parts[s].bars.size() < count)
        return fmt::format("The score cannot be written: staff {} has {} bars where its part has {}.", s + 1,
                           model.parts[s].bars.size(), count);
  }
  if (model.divisions == 0) return std::string("The score cannot be written: its note lengths have no divisions.");
  return std::nullopt;
}

uint64_t in_divisions(Frac length, uint32_t divisions) {
  uint64_t den = length.den == 0 ? 1 : length.den;
  return static_cast<uint64_t>(length.num) * divisions * 4 / den;
}

std::optional<Spelled> spell(int32_t step_number, int midi) {
  int letter = mod7(step_number);
  int d = midi - kNatural[letter];
  for (int o = -1; o <= 9; ++o) {
    int a = d - 12 * (o + 1);
    if (a >= -2 && a <= 2) return Spelled{letter, a, o};
  }
  return std::nullopt;
}

bool spellable(const PartBar& bar) {
  for (const Voice& v : bar.voices)
    for (const Event& e : v)
      for (const Sounding& s : e.notes)
        if (!spell(s.step_number, s.midi)) return false;
  return true;
}

std::array<int, 7> key_alterations(int32_t fifths) {
  std::array<int, 7> a{};
  // Letter indices in the order sharps and flats are added.
  constexpr std::array<int, 7> sharps{3, 0, 4, 1, 5, 2, 6};  // F C G D A E B
  constexpr std::array<int, 7> flats{6, 2, 5, 1, 4, 0, 3};   // B E A D G C F
  if (fifths > 0)
    for (int i = 0; i < std::min(fifths, 7); ++i) a[sharps[i]] = 1;
  if (fifths < 0)
    for (int i = 0; i < std::min(-fifths, 7); ++i) a[flats[i]] = -1;
  return a;
}

std::map<std::tuple<std::size_t, std::size_t, std::size_t>, int> accidentals(const PartBar& bar) {
  struct N {
    int letter, alter, octave;
    std::size_t v, e, n;
    bool tie_stop;
    Frac onset;
  };
  std::vector<N> all;
  for (std::size_t v = 0; v < bar.voices.size(); ++v)
    for (std::size_t e = 0; e < bar.voices[v].size(); ++e) {
      const Event& ev = bar.voices[v][e];
      for (std::size_t n = 0; n < ev.notes.size(); ++n) {
        auto sp = spell(ev.notes[n].step_number, ev.notes[n].midi);
        if (!sp) continue;
        all.push_back({sp->letter, sp->alter, sp->octave, v, e, n, ev.notes[n].tie_stop, ev.onset});
      }
    }
  std::stable_sort(all.begin(), all.end(), [](const N& a, const N& b) {
    if (auto c = Frac::compare(a.onset, b.onset); c != 0) return c < 0;
    return std::tie(a.v, a.e, a.n) < std::tie(b.v, b.e, b.n);
  });
  auto key = key_alterations(bar.key.value_or(0));
  std::map<std::pair<int, int>, int> state;
  std::map<std::tuple<std::size_t, std::size_t, std::size_t>, int> out;
  for (const N& x : all) {
    auto it = state.find({x.letter, x.octave});
    bool needs = it != state.end() ? it->second != x.alter : x.alter != key[x.letter];
    if (needs && !x.tie_stop) out[{x.v, x.e, x.n}] = x.alter;
    state[{x.letter, x.octave}] = x.alter;
  }
  return out;
}

std::vector<std::vector<std::pair<int, std::string>>> beams(const Voice& voice, uint32_t beats, uint32_t beat_type) {
  std::vector<std::vector<std::pair<int, std::string>>> out(voice.size());
  auto beamable = [&](const Event& e) {
    return !e.notes.empty() && e.written != WrittenKind::None && e.value >= NoteValue::Eighth;
  };
  auto count = [&](const Event& e) { return kBeamCount[static_cast<std::size_t>(e.value) % kBeamCount.size()]; };
  std::size_t i = 0;
  while (i < voice.size()) {
    if (!beamable(voice[i])) {
      ++i;
      continue;
    }
    uint64_t beat = beat_index(voice[i].onset, beats, beat_type);
    std::size_t j = i + 1;
    while (j < voice.size() && beamable(voice[j]) && beat_index(voice[j].onset, beats, beat_type) == beat) ++j;
    std::size_t m = j - i;
    if (m >= 2) {
      std::vector<int> c(m);
      for (std::size_t k = 0; k < m; ++k) c[k] = count(voice[i + k]);
      for (std::size_t k = 0; k < m; ++k)
        for (int l = 1; l <= c[k]; ++l) {
          std::string piece;
          if (k == 0)
            piece = c[1] >= l ? "begin" : "forward hook";
          else if (k == m - 1)
            piece = c[m - 2] >= l ? "end" : "backward hook";
          else {
            bool prev_below = c[k - 1] < l, next_below = c[k + 1] < l;
            piece = prev_below && next_below ? "backward hook" : prev_below ? "begin" : next_below ? "end" : "continue";
          }
          out[i + k].emplace_back(l, std::move(piece));
        }
    }
    i = j;
  }
  return out;
}

void jump(std::string& out, Jump j, JumpUntil until, bool opening) {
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
  std::string n = several ? fmt::format(" number=\"{}\"", staff) : std::string();
  putf(out, "        <clef{}>", n);
  bool percussion = clef == Clef::Percussion || clef == Clef::PercussionOneLine;
  std::string_view sign = percussion                                                      ? "percussion"
                          : (clef == Clef::F || clef == Clef::F8vb || clef == Clef::F8va) ? "F"
                          : clef == Clef::C                                               ? "C"
                                                                                          : "G";
  putf(out, "          <sign>{}</sign>", sign);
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

void measure(std::string& out, const std::vector<const PartBar*>& bars, const std::vector<const PartBar*>& previous,
             uint32_t divisions, const std::optional<Transposition>& transposition,
             const std::optional<std::string>& footnote) {
  const PartBar& lead = *bars.front();
  bool several = bars.size() > 1;
  bool first = previous.empty();
  putf(out, "    <measure number=\"{}\"{}>", lead.number, lead.implicit ? " implicit=\"yes\"" : "");
  if (lead.new_page)
    put(out, "      <print new-page=\"yes\"/>");
  else if (lead.new_system)
    put(out, "      <print new-system=\"yes\"/>");
  for (auto& [j, until] : lead.jumps) jump(out, j, until, true);
  if (lead.repeat_start || lead.ending_start) {
    put(out, "      <barline location=\"left\">");
    if (lead.repeat_start) put(out, "        <bar-style>heavy-light</bar-style>");
    if (lead.ending_start) ending_line(out, *lead.ending_start, "start");
    if (lead.repeat_start) put(out, "        <repeat direction=\"forward\"/>");
    put(out, "      </barline>");
  }
  // Attributes when something changes.
  const PartBar* prev_lead = first ? nullptr : previous.front();
  bool key_changed = first || (lead.key.has_value() != prev_lead->key.has_value()) ||
                     (lead.key && prev_lead->key && *lead.key != *prev_lead->key);
  bool time_changed = first || lead.beats != prev_lead->beats || lead.beat_type != prev_lead->beat_type ||
                      lead.cut_time != prev_lead->cut_time || lead.hidden_time != prev_lead->hidden_time;
  std::vector<std::size_t> clefs;
  for (std::size_t s = 0; s < bars.size(); ++s) {
    const PartBar& b = *bars[s];
    if (!b.clef) continue;
    if (first || s >= previous.size()) {
      clefs.push_back(s);
      continue;
    }
    auto in_force = end_clef(*previous[s]);
    if (!in_force || in_force->first != *b.clef || in_force->second != b.clef_line) clefs.push_back(s);
  }
  if (key_changed || time_changed || first || !clefs.empty()) {
    put(out, "      <attributes>");
    if (first) putf(out, "        <divisions>{}</divisions>", divisions);
    if (key_changed && lead.key) {
      put(out, "        <key>");
      putf(out, "          <fifths>{}</fifths>", *lead.key);
      put(out, "        </key>");
    }
    if (time_changed) {
      std::string_view symbol = lead.cut_time ? " symbol=\"cut\"" : lead.hidden_time ? " print-object=\"no\"" : "";
      putf(out, "        <time{}>", symbol);
      putf(out, "          <beats>{}</beats>", lead.beats);
      putf(out, "          <beat-type>{}</beat-type>", lead.beat_type);
      put(out, "        </time>");
    }
    if (first && several) putf(out, "        <staves>{}</staves>", bars.size());
    for (std::size_t s : clefs) clef_xml(out, *bars[s]->clef, bars[s]->clef_line, several, s + 1);
    if (first && transposition) {
      put(out, "        <transpose>");
      putf(out, "          <diatonic>{}</diatonic>", int(transposition->diatonic));
      putf(out, "          <chromatic>{}</chromatic>", int(transposition->chromatic));
      if (transposition->octave != 0)
        putf(out, "          <octave-change>{}</octave-change>", int(transposition->octave));
      put(out, "        </transpose>");
    }
    put(out, "      </attributes>");
  }
  for (const PartBar* b : bars) {
    if (!b->words) continue;
    put(out, "      <direction placement=\"above\">");
    if (b->rehearsal) {
      put(out, "        <direction-type>");
      putf(out, "          <rehearsal>?{}</rehearsal>", *b->rehearsal);
      put(out, "        </direction-type>");
    }
    put(out, "        <direction-type>");
    putf(out, "          <words>{}</words>", escape(*b->words));
    put(out, "        </direction-type>");
    put(out, "      </direction>");
    break;
  }
  if (footnote) words_direction(out, " font-size=\"8\"", *footnote);
  if (lead.heading) words_direction(out, " font-weight=\"bold\" font-size=\"14\"", *lead.heading);
  for (std::size_t s = 0; s < bars.size(); ++s)
    for (const BarTempo& t : bars[s]->tempos) {
      // A beat unit is written only when it names a note type the format knows, and a
      // direction only when it has something to show.
      bool unit_known = t.metronome && in_table(kTypeText, t.metronome->beat_unit);
      if (t.text.empty() && !unit_known) continue;
      put(out, "      <direction placement=\"above\">");
      if (!t.text.empty()) {
        put(out, "        <direction-type>");
        putf(out, "          <words font-weight=\"bold\">{}</words>", escape(t.text));
        put(out, "        </direction-type>");
      }
      if (unit_known) {
        put(out, "        <direction-type>");
        put(out, "          <metronome>");
        putf(out, "            <beat-unit>{}</beat-unit>", t.metronome->beat_unit);
        for (int d = 0; d < t.metronome->dots; ++d) put(out, "          <beat-unit-dot/>");
        putf(out, "            <per-minute>{}</per-minute>", t.metronome->per_minute);
        put(out, "          </metronome>");
        put(out, "        </direction-type>");
      }
      out += staff_line(several, s + 1, "        ");
      put(out, "      </direction>");
    }
  for (std::size_t s = 0; s < bars.size(); ++s) {
    const PartBar& b = *bars[s];
    auto marks = accidentals(b);
    std::size_t clefs_done = 0;
    for (std::size_t v = 0; v < b.voices.size(); ++v) {
      Frac back = s != 0 && v == 0 ? bars[s - 1]->length : b.length;
      if ((s != 0 || v != 0) && in_divisions(back, divisions) > 0) {
        put(out, "      <backup>");
        putf(out, "        <duration>{}</duration>", in_divisions(back, divisions));
        put(out, "      </backup>");
      }
      std::size_t number = several ? 4 * s + v + 1 : v + 1;
      write_voice(out, b.voices[v], VoiceContext{b, divisions, number, s + 1, several, v}, marks, clefs_done);
    }
  }
  if (several) {
    for (std::size_t s = 0; s < bars.size(); ++s)
      for (const WedgeMark& w : bars[s]->wedges) write_wedge(out, w, true, s + 1);
  } else {
    for (const WedgeMark& w : lead.wedges) write_wedge(out, w, false, 1);
  }
  for (auto& [j, until] : lead.jumps) jump(out, j, until, false);
  if (lead.repeat_end || lead.ending_stop || lead.final_bar) {
    put(out, "      <barline location=\"right\">");
    if (lead.repeat_end || lead.final_bar) put(out, "        <bar-style>light-heavy</bar-style>");
    if (lead.ending_stop)
      ending_line(out, lead.ending_stop->number, lead.ending_stop->discontinue ? "discontinue" : "stop");
    if (lead.repeat_end) put(out, "        <repeat direction=\"backward\"/>");
    put(out, "      </barline>");
  }
  put(out, "    </measure>");
}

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
  if (auto fault = model_fault(model)) return base::err(*fault);
  std::string out;
  put(out, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>");
  put(out,
      "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
      "\"http://www.musicxml.org/dtds/partwise.dtd\">");
  put(out, "<score-partwise version=\"4.0\">");
  if (options.title) {
    std::string t = trimmed(*options.title);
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
    std::size_t count = model.parts[r.start].bars.size();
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

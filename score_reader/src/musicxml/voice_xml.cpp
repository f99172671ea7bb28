/*
 * Writes one voice of one bar as MusicXML lines, appended to a string the caller owns. An event
 * with printable notes goes out in a fixed order: clef changes due by its onset, chord symbols,
 * dynamics and wedges, graces before, the notes, graces after. Notes that cannot be spelled are
 * dropped, and an event left with none becomes a rest. Position in the bar follows from the
 * durations written, so a skipped event would shift what comes after it. The count of clef changes
 * written belongs to the caller and only moves forward.
 */
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "score_reader/src/assembly/marks.hpp"
#include "score_reader/src/musicxml/writer.hpp"
#include "score_reader/src/musicxml/xml_lines.hpp"

namespace score_reader::musicxml {

using namespace xml;

namespace {

// Element names that may come from a reading are written only when they are in these tables.
constexpr std::array<std::string_view, 26> kDynamics{
    "p",  "pp", "ppp", "pppp", "ppppp", "pppppp", "f",   "ff",  "fff",  "ffff", "fffff", "ffffff", "mp",
    "mf", "sf", "sfp", "sfpp", "fp",    "rf",     "rfz", "sfz", "sffz", "fz",   "n",     "pf",     "sfzp"};
// "marcato" and "fermata" are absent on purpose of the lookup: write_voice turns the first into
// "strong-accent" and writes the second outside the articulations.
constexpr std::array<std::string_view, 16> kArticulations{
    "accent",   "strong-accent", "staccato", "tenuto",     "detached-legato", "staccatissimo",
    "spiccato", "scoop",         "plop",     "doit",       "falloff",         "breath-mark",
    "caesura",  "stress",        "unstress", "soft-accent"};
// A wedge of a kind not listed here is left out whole.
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

// The default covers 0 as well as values outside -2 to 2.
std::string_view alter_name(int a) {
  switch (a) {
    case -2: return "flat-flat";
    case -1: return "flat";
    case 1: return "sharp";
    case 2: return "double-sharp";
    default: return "natural";
  }
}

// Normal gives empty text; write_voice tests for it first and writes no notehead line.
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

// A Prall goes to the note above, which MusicXML calls an inverted mordent. The delayed flag
// matters for the two turns only.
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

// One harmony element: root, kind with its printed text, optional bass, the degrees, the offset in
// divisions of a chord standing after the note it is written before; amber while unchecked.
void write_harmony(std::string& out, const Chord& c, bool several, std::size_t staff, bool unchecked,
                   uint64_t offset = 0) {
  char root = c.root_step;
  // Tested before the first line is written, so a chord without a usable root leaves no half-open
  // element.
  if (root < 'A' || root > 'G') return;
  std::string_view kind = in_table(kChordKinds, c.kind) ? std::string_view(c.kind) : std::string_view("other");
  putf(out, "      <harmony print-frame=\"no\"{}>", unchecked ? " color=\"#B45309\"" : "");
  put(out, "        <root>");
  putf(out, "          <root-step>{}</root-step>", root);
  if (c.root_alter != 0) putf(out, "          <root-alter>{}</root-alter>", int(c.root_alter));
  put(out, "        </root>");
  // Even when the kind has fallen back to "other", the text attribute keeps the words as printed,
  // escaped for XML.
  putf(out, "        <kind text=\"{}\">{}</kind>", escape(c.kind_text), kind);
  // A bass outside A to G is dropped while the rest of the chord is kept.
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
         d.type == DegreeType::Add     ? "add"
         : d.type == DegreeType::Alter ? "alter"
                                       : "subtract");
    put(out, "        </degree>");
  }
  // The format wants the offset after the degrees and before the staff. A chord that stands on its
  // note has offset 0 and gets no line.
  if (offset > 0) putf(out, "        <offset>{}</offset>", offset);
  out += staff_line(several, staff, "        ");
  put(out, "      </harmony>");
}

// An event without a written value gets no type and no dots, and its length is told by the
// duration alone. The remainder keeps the index inside the table whatever the value holds.
void type_lines(std::string& out, const Event& e) {
  if (e.written == WrittenKind::None) return;
  putf(out, "        <type>{}</type>", kTypeText[static_cast<std::size_t>(e.value) % kTypeText.size()]);
  for (int d = 0; d < e.dots; ++d) put(out, "        <dot/>");
}

// States how many notes are played in the time of how many: a triplet has 3 actual and 2 normal
// notes. Events outside a tuplet write nothing.
void time_modification(std::string& out, const Event& e) {
  if (e.written != WrittenKind::Tuplet) return;
  put(out, "        <time-modification>");
  putf(out, "          <actual-notes>{}</actual-notes>", e.actual_notes);
  putf(out, "          <normal-notes>{}</normal-notes>", e.normal_notes);
  put(out, "        </time-modification>");
}

// The two tests are separate so that StartStop yields both lines, the start first.
void bracket_lines(std::vector<std::string>& lines, TupletBracket b) {
  if (b == TupletBracket::Start || b == TupletBracket::StartStop)
    lines.emplace_back("          <tuplet type=\"start\"/>");
  if (b == TupletBracket::Stop || b == TupletBracket::StartStop)
    lines.emplace_back("          <tuplet type=\"stop\"/>");
}

// Red marks every note of a bar in doubt, graces included. Rests choose their own colour, because
// a padded one is amber.
std::string_view note_open(const PartBar& bar) {
  return bar.in_doubt ? "      <note color=\"#E0201B\">" : "      <note>";
}

void write_grace(std::string& out, const GraceNote& g, const VoiceContext& vc, const std::array<int, 7>& key) {
  auto sp = spell(g.step_number, g.midi);
  // A grace that cannot be spelled is left out; it takes no time, so the bar still adds up.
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
  // The accidental is printed where the note differs from the key signature. With F sharpened by
  // the key, F sharp gets none and F natural gets "natural".
  if (sp->alter != key[sp->letter]) putf(out, "        <accidental>{}</accidental>", alter_name(sp->alter));
  out += staff_line(vc.several, vc.staff, "        ");
  put(out, "      </note>");
}

void write_rest(std::string& out, const Event& e, const VoiceContext& vc) {
  // Amber needs a bar in doubt with a known start of padding, tested before it is read. If padding
  // starts at 3/4, a rest at 1/2 is red and one at 3/4 is amber.
  bool amber = vc.bar.in_doubt && vc.bar.padded_from && e.onset >= *vc.bar.padded_from;
  if (!vc.bar.in_doubt)
    put(out, "      <note>");
  else
    put(out, amber ? "      <note color=\"#B45309\">" : "      <note color=\"#E0201B\">");
  put(out, e.measure_rest ? "        <rest measure=\"yes\"/>" : "        <rest/>");
  putf(out, "        <duration>{}</duration>", in_divisions(e.duration, vc.divisions));
  // The format places the footnote after the duration and before the voice.
  if (amber) put(out, "        <footnote>Tessaline: padded rest</footnote>");
  putf(out, "        <voice>{}</voice>", vc.voice_number);
  type_lines(out, e);
  time_modification(out, e);
  out += staff_line(vc.several, vc.staff, "        ");
  // A tuplet may begin or end on a rest, so the bracket has to be written here too, or its other
  // end would stand alone.
  if (e.tuplet_bracket != TupletBracket::None) {
    std::vector<std::string> lines;
    bracket_lines(lines, e.tuplet_bracket);
    put(out, "        <notations>");
    for (auto& l : lines) put(out, l);
    put(out, "        </notations>");
  }
  put(out, "      </note>");
}

// Requires s.ornament to be set, since it is read without a test. The letter is the one the main
// note was spelled with, and key holds the key signature's alteration for each letter.
void ornament_lines(std::vector<std::string>& lines, const Sounding& s, int letter, const std::array<int, 7>& key) {
  const OrnamentMark& o = *s.ornament;
  lines.emplace_back("          <ornaments>");
  lines.push_back(fmt::format("            <{}/>", ornament_name(o)));
  bool has_upper = o.kind == Ornament::Trill || o.kind == Ornament::Prall || o.kind == Ornament::Turn ||
                   o.kind == Ornament::ReverseTurn;
  bool has_lower = o.kind == Ornament::Mordent || o.kind == Ornament::Turn || o.kind == Ornament::ReverseTurn;
  // The auxiliary notes are spelled on the letters beside the note's own.
  int32_t base = s.step_number - mod7(s.step_number) + letter;
  // The base keeps the step number's group of seven and puts the spelled letter in it: step 30
  // with letter 2 gives 30 - 2 + 2 = 30, so the neighbours are 31 and 29. A neighbour gets a mark
  // only where it differs from the key; one that cannot be spelled loses its mark, not the
  // ornament.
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

}  // namespace

// Empty for a part with one staff, so callers can append the result without a test. The line
// brings its own newline because it is added straight to the output.
std::string xml::staff_line(bool several, std::size_t staff, std::string_view indent) {
  if (!several) return {};
  return fmt::format("{}<staff>{}</staff>\n", indent, staff);
}

void xml::write_wedge(std::string& out, const WedgeMark& w, bool several, std::size_t staff) {
  // The kind is checked before anything is opened, as it goes into the attribute unescaped.
  if (!in_table(kWedges, w.kind)) return;
  putf(out, "      <direction placement=\"{}\">", w.above ? "above" : "below");
  put(out, "        <direction-type>");
  putf(out, "          <wedge type=\"{}\" number=\"1\"/>", w.kind);
  put(out, "        </direction-type>");
  out += staff_line(several, staff, "        ");
  put(out, "      </direction>");
}

void xml::write_voice(std::string& out, const Voice& voice, const VoiceContext& vc,
                      const std::map<std::tuple<std::size_t, std::size_t, std::size_t>, int>& marks,
                      std::size_t& clefs_done) {
  // The marks passed in are keyed by voice index, event index and the note's index within its
  // event, and hold the alteration to print.
  const PartBar& bar = vc.bar;
  auto key = key_alterations(bar);
  // Read by event index further down, so it has to line up with the events of the voice.
  auto beam_marks = beams(voice, bar.beats, bar.beat_type);
  bool first_voice = vc.voice_index == 0;
  // Writes the changes up to and including the onset, or all that remain when given null. Only the
  // first voice does so, which states each change once in a bar of several voices. The changes
  // must be in onset order, because the loop stops at the first later one.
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
    // A cue event without notes moves time forward by its duration without printing a rest.
    if (e.cue && e.notes.empty()) {
      put(out, "      <forward>");
      putf(out, "        <duration>{}</duration>", in_divisions(e.duration, vc.divisions));
      putf(out, "        <voice>{}</voice>", vc.voice_number);
      out += staff_line(vc.several, vc.staff, "        ");
      put(out, "      </forward>");
      continue;
    }
    // The notes that can be printed; an event none of whose notes can be spelled is a rest.
    std::vector<std::size_t> shown;
    // The original indices are kept, not positions among the shown notes, because marks is looked
    // up by them.
    for (std::size_t ni = 0; ni < e.notes.size(); ++ni)
      if (spell(e.notes[ni].step_number, e.notes[ni].midi)) shown.push_back(ni);
    std::vector<const Chord*> chords;
    std::vector<const std::string*> dyns;
    std::vector<const WedgeMark*> wedges;
    // Notes of one event may repeat the same mark, so equal neighbours are collapsed: three notes
    // marked "mf" leave one entry. A chord symbol or dynamic is written only when a single one is
    // left, so notes that disagree give none. Wedges that differ are all written.
    for (std::size_t ni : shown) {
      const Sounding& s = e.notes[ni];
      if (s.chord && (chords.empty() || !(*chords.back() == *s.chord))) chords.push_back(&*s.chord);
      if (s.dynamic && (dyns.empty() || *dyns.back() != *s.dynamic)) dyns.push_back(&*s.dynamic);
      for (const WedgeMark& w : s.wedges)
        if (wedges.empty() || !(*wedges.back() == w)) wedges.push_back(&w);
    }
    if (chords.size() == 1) write_harmony(out, *chords[0], vc.several, vc.staff, bar.unchecked_chords);
    // Chords over the note as it is held stand at their time after its onset.
    std::vector<const std::pair<Frac, Chord>*> held;
    // Where several notes hold a chord at the same time after the onset, the first one found is
    // kept.
    for (std::size_t ni : shown)
      for (const auto& h : e.notes[ni].held_chords)
        if (std::none_of(held.begin(), held.end(), [&](const auto* o) { return o->first == h.first; }))
          held.push_back(&h);
    for (const auto* h : held)
      write_harmony(out, h->second, vc.several, vc.staff, bar.unchecked_chords, in_divisions(h->first, vc.divisions));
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
    // The marks were gathered from the shown notes, so none has been written before this rest. It
    // keeps the event's duration, and later events stay in place.
    if (shown.empty()) {
      write_rest(out, e, vc);
      continue;
    }
    // The leading graces of all the notes go out before the first main note. A grace between the
    // notes of a chord would part them, since each chord note joins the one written before it.
    for (std::size_t ni : shown)
      for (const GraceNote& g : e.notes[ni].graces)
        if (!g.after) write_grace(out, g, vc, key);
    for (std::size_t k = 0; k < shown.size(); ++k) {
      std::size_t ni = shown[k];
      const Sounding& s = e.notes[ni];
      // Read without a test because shown holds only notes that can be spelled.
      Spelled sp = *spell(s.step_number, s.midi);
      put(out, note_open(bar));
      // The format wants cue before chord and chord before the pitch. The chord element makes a
      // note start together with the previous one, so the first shown note must not have it.
      if (e.cue) put(out, "        <cue/>");
      if (k > 0) put(out, "        <chord/>");
      // Any notehead value, even Normal, makes the note unpitched: it gets a place on the staff
      // but no alteration, and no accidental below.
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
        // Which accidentals to print was settled by the caller; a note without an entry gets none,
        // even if it is altered.
        auto m = marks.find({vc.voice_index, ei, ni});
        if (m != marks.end()) putf(out, "        <accidental>{}</accidental>", alter_name(m->second));
      }
      time_modification(out, e);
      if (s.notehead && *s.notehead != Notehead::Normal)
        putf(out, "        <notehead>{}</notehead>", notehead_text(*s.notehead));
      out += staff_line(vc.several, vc.staff, "        ");
      // Beams, the tuplet bracket and lyrics are written once for the event, on its first shown
      // note.
      if (k == 0)
        for (auto& [level, piece] : beam_marks[ei]) putf(out, "        <beam number=\"{}\">{}</beam>", level, piece);
      std::vector<std::string> lines;
      // The tied lines draw the curve, while the tie lines above carry the sound; the format keeps
      // them apart, so both are written.
      if (s.tie_stop) lines.emplace_back("          <tied type=\"stop\"/>");
      if (s.tie_start) lines.emplace_back("          <tied type=\"start\"/>");
      if (k == 0) bracket_lines(lines, e.tuplet_bracket);
      // The number pairs a stop with its start, and only the start says on which side the slur
      // lies.
      for (const SlurEnd& sl : s.slurs) {
        if (sl.start)
          lines.push_back(fmt::format("          <slur type=\"start\" number=\"{}\" placement=\"{}\"/>", int(sl.number),
                                      sl.above ? "above" : "below"));
        else
          lines.push_back(fmt::format("          <slur type=\"stop\" number=\"{}\"/>", int(sl.number)));
      }
      if (s.ornament) ornament_lines(lines, s, sp.letter, key);
      std::vector<std::string> tech;
      // Text that is neither a left-hand nor a right-hand fingering is tried as a string number
      // and dropped if it does not read as one.
      for (const auto& [kind, text] : s.fingerings) {
        if (kind == FingeringKind::LeftHand)
          tech.push_back(fmt::format("            <fingering>{}</fingering>", escape(text)));
        else if (kind == FingeringKind::RightHand)
          tech.push_back(fmt::format("            <pluck>{}</pluck>", escape(text)));
        else if (auto n = assembly::string_number(text))
          tech.push_back(fmt::format("            <string>{}</string>", int(*n)));
      }
      if (!tech.empty()) {
        lines.emplace_back("          <technical>");
        for (auto& t : tech) lines.push_back(std::move(t));
        lines.emplace_back("          </technical>");
      }
      std::vector<std::string> arts;
      bool fermata = false;
      // The fermata is held back because the format puts it directly under notations, beside the
      // articulations and not among them. Names outside the table are dropped.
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
      // Everything gathered above shares one notations element, which is left out when there is
      // nothing to put in it.
      if (!lines.empty()) {
        put(out, "        <notations>");
        for (auto& l : lines) put(out, l);
        put(out, "        </notations>");
      }
      if (k == 0) {
        std::vector<const LyricMark*> lyr;
        for (const LyricMark& l : s.lyrics) lyr.push_back(&l);
        // Verses go out in ascending order, and the stable sort keeps syllables of the same verse
        // as they were read. Pointers are sorted, so the lyrics themselves stay untouched.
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
    // Trailing graces wait until the whole chord is written, for the same reason the leading ones
    // come before it.
    for (std::size_t ni : shown)
      for (const GraceNote& g : e.notes[ni].graces)
        if (g.after) write_grace(out, g, vc, key);
  }
  // Writes clef changes later than the last onset, such as one at the end of the bar, and all
  // those left when the voice has no events.
  clefs_until(nullptr);
}

}  // namespace score_reader::musicxml

/*
 * Keeps the table of built-in sample scores and makes their files and library records from it.
 * sample_files pairs a sample's PDF with a sidecar that embeds the same PDF and one written hint,
 * and builtin_samples does this for the whole table. seed_sample_scores works at the other end: it
 * takes samples that already have a path and a hash, and enters those the manifest lacks. The
 * bundle key ties a table row to its PDF, so a new sample needs both a row here and a branch in
 * pdf_of.
 */
#include "client/src/library/samples.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/src/fields.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "embedded/sample_bach_bwv1006_preludio_pdf.hpp"
#include "embedded/sample_capricho_arabe_pdf.hpp"
#include "embedded/sample_gymnopedie_no1_pdf.hpp"
#include "shared/src/library/identity.hpp"
#include "shared/src/library/records.hpp"

namespace client::library {

namespace lib = shared::library;
using shared::instrument_profile::Instrument;

namespace {

// Accented letters are spelled as UTF-8 bytes. The first title is split after \xA9 because a hex
// escape takes in every hex digit that follows, and the "d" of "die" would be read as part of it.
constexpr SampleScoreSpec kSamples[] = {
    {"gymnopedie_no1", "gymnopedie_no1.pdf",
     "Gymnop\xC3\xA9"
     "die No. 1",
     "Erik Satie", "D major",
     "Engraved by the Tessaline team with LilyPond for the Tessaline sample library, from our own short setting of "
     "the 1888 work rather than from any printed edition. Public domain.",
     Instrument::Piano, 2},
    {"capricho_arabe", "capricho_arabe.pdf", "Capricho \xC3\x81rabe", "Francisco T\xC3\xA1rrega", "D minor",
     "Engraved by the Tessaline team with LilyPond for the Tessaline sample library, from our own short setting of "
     "the 1892 work rather than from any printed edition. Licensed under Creative Commons Attribution-ShareAlike "
     "4.0; Tessaline's markings on this sample are shared under the same licence.",
     Instrument::Guitar, 4},
    {"bach_bwv1006_preludio", "bach_bwv1006_preludio.pdf", "Preludio from Partita No. 3, BWV 1006",
     "Johann Sebastian Bach", "E major",
     "Engraved by the Tessaline team with LilyPond for the Tessaline sample library, from our own short setting of "
     "the 1720 work rather than from any printed edition. Licensed under Creative Commons Attribution-ShareAlike "
     "4.0; Tessaline's markings on this sample are shared under the same licence.",
     Instrument::Strings, 4},
};

// An unknown key is treated as a programming error: it ends the program, so callers have no
// failure to handle.
std::span<const uint8_t> pdf_of(std::string_view key) {
  if (key == "gymnopedie_no1") return embedded::sample_gymnopedie_no1_pdf();
  if (key == "capricho_arabe") return embedded::sample_capricho_arabe_pdf();
  if (key == "bach_bwv1006_preludio") return embedded::sample_bach_bwv1006_preludio_pdf();
  // The key is a view and need not end in a null character, so its length is passed along for
  // printing.
  std::fprintf(stderr, "no built-in sample is named %.*s\n", int(key.size()), key.data());
  std::abort();
}

// A practice hint written on the first page: the sample shows what a marked score looks like.
std::string_view hint_of(Instrument i) {
  // Voice, which no row of the table uses, leaves the switch and gets the general hint below.
  switch (i) {
    case Instrument::Piano: return "Let the left hand ring: pedal each bar";
    case Instrument::Guitar: return "Keep the arpeggio even; thumb on the bass";
    case Instrument::Strings: return "Bariolage: let the open E sound through";
    case Instrument::Voice: break;
  }
  return "Practise slowly first";
}

}  // namespace

// The order matters, as builtin_samples reads the instrument's name from index 1. The enumerator's
// value is used as the index into the names, so the two must stay in step.
std::vector<std::string> SampleScoreSpec::tags() const {
  return {"Sample", std::string(base::enum_names<Instrument>()[size_t(instrument)])};
}

std::span<const SampleScoreSpec> sample_table() { return kSamples; }

std::pair<std::vector<uint8_t>, std::vector<uint8_t>> sample_files(std::string_view bundle_key) {
  // This comes first because it aborts on an unknown key. The three keys it accepts are all in the
  // table, so the search below finds a row and spec can be dereferenced.
  auto pdf = pdf_of(bundle_key);
  const auto* spec = std::find_if(std::begin(kSamples), std::end(kSamples),
                                  [&](const SampleScoreSpec& s) { return s.bundle_key == bundle_key; });
  sidecar::SidecarState state;
  // The PDF is returned twice: by itself as the first of the pair, and inside the encoded sidecar.
  state.embedded_pdf = sidecar::Bytes(pdf.begin(), pdf.end());
  model::TextData hint;
  // The id is built from the key, so making the files again gives the hint the same id.
  hint.id = std::string("sample_hint_") + std::string(bundle_key);
  hint.author = "Tessaline";
  hint.page_index = 0;
  // The hint must be complete before it is moved into the state, and the state before it is
  // encoded.
  hint.pos = {0.08f, 0.06f};
  hint.text = std::string(hint_of(spec->instrument));
  hint.color = {0x1f, 0x5f, 0xbf, 255};
  hint.size = 14.0f;
  state.texts.emplace(hint.id, std::move(hint));
  return {std::vector<uint8_t>(pdf.begin(), pdf.end()), sidecar::encode_sidecar(state)};
}

std::vector<EmbeddedSample> builtin_samples() {
  std::vector<EmbeddedSample> out;
  for (const auto& s : kSamples) {
    auto [pdf, sidecar] = sample_files(s.bundle_key);
    out.push_back(EmbeddedSample{std::string(s.file_name), std::string(s.title), std::string(s.composer),
                                 std::string(s.key_signature), std::string(s.credit), s.tags()[1], s.page_count,
                                 std::move(pdf), std::move(sidecar)});
  }
  return out;
}

uint64_t seed_sample_scores(lib::UserLibraryManifest& m, const std::vector<PlacedSample>& placed) {
  // Set whatever happens below: an empty list, or one whose samples are all present already, still
  // marks the library as seeded.
  m.samples_seeded = true;
  uint64_t added = 0;
  for (const auto& p : placed) {
    // The id comes from the first 16 characters of the hash, so the same content gets the same id
    // at each seeding and the next check finds it. A shorter hash is used whole.
    std::string id = "score_" + p.sha256.substr(0, std::min<size_t>(16, p.sha256.size()));
    if (m.score(id)) continue;
    // The same content may already be held under another id and is then not added again. An empty
    // hash tells nothing about the content, so it is not compared.
    if (!p.sha256.empty() && std::any_of(m.scores.begin(), m.scores.end(),
                                         [&](const lib::ScoreRecord& s) { return s.sha256_hash == p.sha256; }))
      continue;
    lib::ScoreRecord r = lib::ScoreRecord::new_(id, p.path.string(), p.sha256);
    r.title = p.spec->title;
    r.composers = {p.spec->composer};
    r.tags = {"Sample", p.spec->instrument};
    r.key_signature = p.spec->key_signature;
    r.page_count = p.spec->page_count;
    r.notes = p.spec->credit;
    r.confidence = lib::MetadataConfidence::UserVerified;
    r.date_added = lib::unix_now();
    // The sidecar made by sample_files already carries a hint on the first page.
    r.annotated = true;
    r.is_sample = true;
    m.scores.push_back(std::move(r));
    ++added;
  }
  // Counts the records really added; samples skipped as already present are not in it.
  return added;
}

}  // namespace client::library

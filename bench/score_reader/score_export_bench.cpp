// Score export: the written score of a 40-page orchestral score printed as MusicXML and as a
// MIDI file in played order, time per page, beside the time the staff reading takes per page of
// the pages it is made from.
//
// The score is the one the assembly bench builds: the ten pages of the LilyPond piano score, each
// read once, each system's two staves stacked six times, the ten pages repeated four times (40
// pages, twelve parts of 800 bars), assembled once by the export's assembly. Ours: the MusicXML
// writer and the MIDI writer over that model, in this process. Beside it: the staff reading of the
// ten source pages (scene build and every staff read) in this process, per page. The three
// alternate run by run.
//
// Printed: medians with [lowest-highest] over the runs, in milliseconds per page, and the sizes of
// the files.
//
// Usage: tessaline_score_export_bench [runs]
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/support/measure.hpp"
#include "score_reader/src/musicxml/assembly.hpp"
#include "score_reader/src/musicxml/midi.hpp"
#include "score_reader/src/musicxml/writer.hpp"
#include "bench/score_reader/orchestral_score.hpp"

using bench::Clock;
using score_reader::notation::PageNotation;

using bench::orchestral::read_one;

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 9;
  const auto loaded = bench::orchestral::ten_pages_orchestrated();
  if (!loaded) {
    fmt::print("the ten-page fixture did not load\n");
    return 1;
  }
  const auto& prims = loaded->prims;
  const auto& score = loaded->pages;
  const auto& assembly = score_reader::musicxml::score_assembly();
  auto keep = [](const score_reader::musicxml::BarKey&) { return true; };
  auto a = assembly.assemble(score, false, keep, assembly.anchored(score));
  if (a.index() != 0) {
    fmt::print("the orchestral score did not assemble\n");
    return 1;
  }
  const score_reader::musicxml::Model& model = std::get<0>(a).model;
  score_reader::musicxml::MusicXmlExportOptions options;
  std::size_t text_size = 0, midi_size = 0, played = 0;
  if (!model.parts.empty()) played = score_reader::musicxml::played_order(model.parts[0]).size();
  std::vector<double> xml, mid, ref;
  for (int r = 0; r < runs; ++r) {
    auto t0 = Clock::now();
    auto text = score_reader::musicxml::write(model, options, {});
    xml.push_back(bench::ms_since(t0) / double(score.size()));
    auto t1 = Clock::now();
    auto file = score_reader::musicxml::midi::write(model, options);
    mid.push_back(bench::ms_since(t1) / double(score.size()));
    auto t2 = Clock::now();
    std::size_t measures = 0;
    for (const auto& p : prims) measures += read_one(p).measures.size();
    ref.push_back(bench::ms_since(t2) / double(prims.size()));
    if (!text || file.bytes.empty() || measures == 0) return 1;
    text_size = text->size();
    midi_size = file.bytes.size();
  }
  std::vector<double> ratio_xml, ratio_mid;
  for (std::size_t i = 0; i < ref.size(); ++i) {
    ratio_xml.push_back(xml[i] / ref[i]);
    ratio_mid.push_back(mid[i] / ref[i]);
  }
  std::size_t parts = model.parts.size();
  std::size_t bars = parts ? model.parts[0].bars.size() : 0;
  fmt::print("Score of {} pages ({} parts of {} bars, {} bars played):\n", score.size(), parts, bars, played);
  fmt::print("  MusicXML ({:.1f} MB): {} ms per page\n", double(text_size) / 1e6, bench::show(bench::spread(xml), 3));
  fmt::print("  MIDI in played order ({:.1f} kB): {} ms per page\n", double(midi_size) / 1e3,
             bench::show(bench::spread(mid), 3));
  fmt::print("Staff reading of the {} source pages (2 staves a system): {} ms per page\n", prims.size(),
             bench::show(bench::spread(ref), 3));
  fmt::print("Per page over reading per page: MusicXML {}, MIDI {} ({} runs, alternating)\n",
             bench::show(bench::spread(ratio_xml), 3), bench::show(bench::spread(ratio_mid), 3), runs);
  return 0;
}

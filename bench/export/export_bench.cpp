// Score export speed, in this process.
//
// The score: 40 pages of a two-staff piano part, 12 bars a page, each bar a voice of eight
// eighth notes in thirds on the top staff and four quarter notes on the lower one, with lyrics
// and dynamics on the first note of every bar.
//
// Timed, run by run, alternating: the MusicXML text of the whole score (`write`), the MIDI file
// (`midi::write`), and the packed container of that text (`mxl::container`) against libzip
// building the same three entries (the media type stored, the other two deflated at level 9)
// in memory. Each figure is the median over the runs with [lowest-highest], in milliseconds for
// the score and microseconds a page; the container line adds the ratio ours / libzip of each run.
//
// Usage: tessaline_export_bench [runs]
#include <zip.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/export/score.hpp"
#include "bench/support/measure.hpp"
#include "score_reader/src/musicxml/midi.hpp"
#include "score_reader/src/musicxml/mxl.hpp"
#include "score_reader/src/musicxml/writer.hpp"

using namespace score_reader;
using namespace score_reader::musicxml;

namespace {

constexpr int kPages = 40;
constexpr int kBarsPerPage = 12;

// libzip packing the same three entries into memory.
std::size_t libzip_container(const std::string& inner, const std::string& text) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* mem = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_source_keep(mem);
  zip_t* za = zip_open_from_source(mem, ZIP_TRUNCATE, &err);
  static const std::string mime = "application/vnd.recordare.musicxml";
  std::string container = mxl::container_xml(inner);
  struct Entry {
    const char* name;
    const std::string* data;
    bool deflate;
  } entries[] = {
      {"mimetype", &mime, false}, {"META-INF/container.xml", &container, true}, {inner.c_str(), &text, true}};
  for (const Entry& e : entries) {
    zip_source_t* s = zip_source_buffer(za, e.data->data(), e.data->size(), 0);
    zip_int64_t i = zip_file_add(za, e.name, s, ZIP_FL_ENC_UTF_8);
    zip_set_file_compression(za, zip_uint64_t(i), e.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 9);
  }
  zip_close(za);
  zip_source_open(mem);
  zip_source_seek(mem, 0, SEEK_END);
  zip_int64_t size = zip_source_tell(mem);
  zip_source_close(mem);
  zip_source_free(mem);
  return std::size_t(size);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 15;
  Model m = export_bench::score(kPages, kBarsPerPage);
  MusicXmlExportOptions o;
  o.title = "Bench";
  std::vector<double> xml_ms, midi_ms;
  bench::Paired packed;
  std::size_t xml_bytes = 0, midi_bytes = 0, ours_bytes = 0, ref_bytes = 0;
  for (int r = 0; r < runs; ++r) {
    auto t = bench::Clock::now();
    auto text = write(m, o, {});
    xml_ms.push_back(bench::ms_since(t));
    xml_bytes = text->size();
    t = bench::Clock::now();
    auto f = midi::write(m, o);
    midi_ms.push_back(bench::ms_since(t));
    midi_bytes = f.bytes.size();
    double ours = 0, ref = 0;
    auto side_ours = [&] {
      auto c = bench::Clock::now();
      ours_bytes = mxl::container("Bench.musicxml", *text).size();
      ours = bench::ms_since(c);
    };
    auto side_ref = [&] {
      auto c = bench::Clock::now();
      ref_bytes = libzip_container("Bench.musicxml", *text);
      ref = bench::ms_since(c);
    };
    bench::in_turn(r, side_ours, side_ref);
    packed.add(ours, ref);
  }
  auto per_page = [](std::vector<double> v) {
    for (double& x : v) x = x * 1000.0 / kPages;
    return bench::spread(v);
  };
  fmt::print("{} pages, {} bars a staff, {} runs\n", kPages, kPages * kBarsPerPage, runs);
  fmt::print("MusicXML text ({} bytes): {} ms; {} us a page\n", xml_bytes, bench::show(bench::spread(xml_ms)),
             bench::show(per_page(xml_ms), 1));
  fmt::print("MIDI file ({} bytes): {} ms; {} us a page\n", midi_bytes, bench::show(bench::spread(midi_ms)),
             bench::show(per_page(midi_ms), 1));
  fmt::print("Packed container ({} bytes) vs libzip ({} bytes): ours {} ms, libzip {} ms, ours/libzip {}\n", ours_bytes,
             ref_bytes, bench::show(bench::spread(packed.ours)), bench::show(bench::spread(packed.ref)),
             bench::show(packed.ratio()));
  return 0;
}

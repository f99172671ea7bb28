// Exports a score read from a PDF as MusicXML, packed MusicXML and MIDI:
//   tessaline_score_export [--mode strict|flag|lucky] [--precision PERCENT] [--tempo BPM]
//                          FILE.pdf STEM
// writes STEM.musicxml, STEM.mxl and STEM.mid, then prints the dialog's summary line and one
// "wrote PATH BYTES" line per file. A file that cannot be exported prints "failed FORMAT: WHY"
// and the tool exits with 1.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "score_reader/src/musicxml/session.hpp"
#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"

using namespace score_reader;

namespace {

// Reads a PDF, has the page reader turn it into notation, and writes the score in three formats
// through one export session. Arguments are parsed first, and a wrong one ends the tool with 2
// before a file is opened; a PDF that cannot be read or loaded ends it with 1. The three exports
// do not depend on each other: a failed one sets the status to 1 and the loop goes on to the next.
int usage() {
  std::fprintf(stderr,
               "usage: tessaline_score_export [--mode strict|flag|lucky] [--precision PERCENT] [--tempo BPM] "
               "FILE.pdf STEM\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  musicxml::DialogRequest request;
  // Without --mode the tool flags doubtful bars, where a plain request would be strict.
  request.mode = musicxml::ExportMode::FlagAndAnnotate;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option that comes last, with no value after it, misses these tests and ends in the usage
    // text through the "--" test.
    if (a == "--mode" && i + 1 < argc) {
      std::string m = argv[++i];
      if (m == "strict")
        request.mode = musicxml::ExportMode::StrictReject;
      else if (m == "flag")
        request.mode = musicxml::ExportMode::FlagAndAnnotate;
      else if (m == "lucky")
        request.mode = musicxml::ExportMode::FeelLucky;
      else
        return usage();
    } else if (a == "--precision" && i + 1 < argc) {
      // Out of range values are pulled in, so 250 becomes 100 and 20 becomes 80. Text that is no
      // number reads as 0 and also gives 80. The clamp comes before the cast so that the value
      // fits in eight bits.
      request.precision_percent = static_cast<uint8_t>(std::clamp(std::atoi(argv[++i]), 80, 100));
    } else if (a == "--tempo" && i + 1 < argc) {
      request.tempo_bpm = static_cast<uint16_t>(std::clamp(std::atoi(argv[++i]), 1, 999));
    } else if (a.starts_with("--")) {
      return usage();
    } else {
      rest.push_back(a);
    }
  }
  if (rest.size() != 2) return usage();
  std::ifstream in(rest[0], std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that could not be opened has its fail bit set without the end bit, which is what this
  // catches.
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "could not read %s\n", rest[0].c_str());
    return 1;
  }
  auto pdf = pdf::ScorePdf::load(bytes);
  if (!pdf) {
    std::fprintf(stderr, "%s\n", pdf.error().c_str());
    return 1;
  }
  auto pages = std::make_shared<const musicxml::Pages>(page_reading::read_score(*pdf));
  auto fingerprint = std::make_shared<const musicxml::ScoreFingerprint>();
  musicxml::ExportSession session(pages, fingerprint, musicxml::ManualEdits{});
  // The summary depends on mode and precision but not on the format, so one view before the loop
  // serves all three files.
  std::printf("%s\n", session.view(request).summary.c_str());
  int status = 0;
  for (musicxml::ExportFormat f :
       {musicxml::ExportFormat::MusicXml, musicxml::ExportFormat::Mxl, musicxml::ExportFormat::Midi}) {
    request.format = f;
    auto file = session.export_file(request, rest[0]);
    std::string ext(musicxml::extension_of(f));
    if (file.index() == 1) {
      std::printf("failed %s: %s\n", ext.c_str(), std::get<1>(file).text().c_str());
      status = 1;
      continue;
    }
    const std::string& data = std::get<0>(file);
    std::string path = rest[1] + "." + ext;
    std::ofstream out(path, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) {
      std::printf("failed %s: could not write %s\n", ext.c_str(), path.c_str());
      status = 1;
      continue;
    }
    std::printf("wrote %s %zu\n", path.c_str(), data.size());
  }
  return status;
}

/*
 * Decides what kind of forScore input a path holds while reading as little as it can. sniff_file
 * passes a folder to sniff_directory, the entry names of a ZIP to classify_zip, and the first
 * bytes of any other file to sniff_bytes. Each gives a container type or an error, and
 * is_forscore_candidate reuses that answer for ZIPs. Extensions are compared through ext_of, so
 * ASCII case does not matter.
 */
#include "client/src/archives/forscore_sniffer.hpp"

#include <zip.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "base/src/utf8.hpp"

namespace client::archives {

namespace fs = std::filesystem;

namespace {

ForscoreImportError error(ForscoreImportError::Kind k, std::string text) { return {k, std::move(text)}; }

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

std::string ext_of(std::string_view path) {
  std::string_view name = path;
  if (auto slash = name.rfind('/'); slash != std::string_view::npos) name = name.substr(slash + 1);
  auto dot = name.rfind('.');
  // A leading dot marks a hidden name, not an extension: ".pdf" gives nothing, while "a.b.PDF"
  // gives "pdf".
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string ext(name.substr(dot + 1));
  if (!base::utf8_valid(ext)) return {};
  return lower_ascii(ext);
}

bool is_junk_entry(std::string_view name) {
  std::size_t start = 0;
  // The bound is inclusive so that the empty part after a final slash is visited too: for "a/"
  // start goes 0, 2, 3 and the loop ends. A ".." part counts as junk, since it begins with a dot.
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    // A "." part names the folder it is in, not a hidden file: "a/./b.pdf" is extracted.
    if (!part.empty() && part != "." && (part.front() == '.' || part == "__MACOSX")) return true;
    start = end + 1;
  }
  return false;
}

Sniffed ForscoreSniffer::sniff_bytes(std::string_view file_name, std::span<const uint8_t> b) {
  using T = ForscoreContainerType;
  // The gzip signature outranks the name, so a compressed score is recognised under any extension.
  // The size test comes first because the span may hold fewer than two bytes.
  if (b.size() >= 2 && b[0] == 0x1f && b[1] == 0x8b) return T::Score4sc;
  const std::string ext = ext_of(file_name);
  if (ext == "4sc") return T::Score4sc;
  if (ext == "4ss") return T::Setlist4ss;
  if (ext == "4sb") return T::Archive4sb;
  if (ext == "csv") return T::CsvIndexWithPdfs;
  return error(ForscoreImportError::Kind::NotForscore, ext.empty() ? std::string(file_name) : ext);
}

Sniffed ForscoreSniffer::classify_zip(std::string_view file_name, const std::vector<std::string>& names) {
  using T = ForscoreContainerType;
  std::vector<std::string_view> kept;
  for (const auto& n : names)
    if (!is_junk_entry(n) && !n.ends_with("/")) kept.push_back(n);
  const std::string own = ext_of(file_name);
  // The ZIP's own extension settles the type before its entries are looked at, so "x.4sb" is an
  // Archive4sb whatever it holds. After that the order matters: a manifest or score beats a CSV,
  // and a CSV beats the PDFs it may lie beside.
  if (own == "4sb") return T::Archive4sb;
  if (own == "4ss") return T::Setlist4ss;
  for (auto n : kept) {
    auto slash = n.rfind('/');
    std::string last = lower_ascii(std::string(slash == std::string_view::npos ? n : n.substr(slash + 1)));
    if (last == "manifest.xml" || ext_of(n) == "4sc") return T::Setlist4ss;
  }
  for (auto n : kept)
    if (ext_of(n) == "csv") return T::CsvIndexWithPdfs;
  for (auto n : kept)
    if (ext_of(n) == "pdf") return T::LoosePdfCollection;
  return error(ForscoreImportError::Kind::NotForscore, std::string(file_name) + ": no scores inside");
}

Sniffed ForscoreSniffer::sniff_directory(const fs::path& path) {
  std::error_code ec;
  fs::directory_iterator it(path, ec);
  if (ec) return error(ForscoreImportError::Kind::Io, ec.message());
  bool csv = false, pdf = false;
  // Looks at the folder's direct entries only. Both flags are gathered before deciding, because
  // directory order is unspecified and a CSV must win even when a PDF was met first.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string ext = ext_of(base::utf8_lossy(it->path().filename().string()));
    csv = csv || ext == "csv";
    pdf = pdf || ext == "pdf";
  }
  if (csv) return ForscoreContainerType::CsvIndexWithPdfs;
  if (pdf) return ForscoreContainerType::LoosePdfCollection;
  return error(ForscoreImportError::Kind::NotForscore, path.string());
}

Sniffed ForscoreSniffer::sniff_file(const fs::path& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return sniff_directory(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) return error(ForscoreImportError::Kind::Io, std::error_code(errno, std::generic_category()).message());
  std::array<uint8_t, 4> head{};
  in.read(reinterpret_cast<char*>(head.data()), head.size());
  // A file shorter than four bytes puts the stream in a failed state but is no error here: gcount
  // says how many bytes are real, and just those reach sniff_bytes.
  const auto got = static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0));
  std::string name = path.filename().string();
  // Without a valid UTF-8 name there is no extension to go by, so the contents alone decide.
  if (!base::utf8_valid(name)) name.clear();
  if (got == 4 && head == std::array<uint8_t, 4>{0x50, 0x4b, 0x03, 0x04}) {
    int code = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!z) {
      zip_error_t e;
      zip_error_init_with_code(&e, code);
      std::string text = zip_error_strerror(&e);
      zip_error_fini(&e);
      return error(ForscoreImportError::Kind::Decompress, text);
    }
    std::vector<std::string> names;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) names.push_back(entry_name_text(z, zip_uint64_t(i)));
    zip_discard(z);
    return classify_zip(name, names);
  }
  return sniff_bytes(name, std::span<const uint8_t>(head.data(), got));
}

bool is_forscore_candidate(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  const std::string ext = ext_of(base::utf8_lossy(path.string()));
  if (ext == "4sc" || ext == "4ss" || ext == "4sb") return true;
  if (ext == "csv") {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // The header line is all that is asked: the first 4,096 bytes, however large the file.
    std::string bytes(4096, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    // A file below 4,096 bytes sets the eof and fail bits but not bad, so it goes on and is cut to
    // the bytes really read.
    if (in.bad()) return false;
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    std::string text = base::utf8_lossy(bytes);
    if (text.empty()) return false;
    std::string line = text.substr(0, text.find('\n'));
    if (line.ends_with("\r")) line.pop_back();
    line = lower_ascii(line);
    return line.find("title") != std::string::npos &&
           (line.find("reference") != std::string::npos || line.find("composer") != std::string::npos);
  }
  if (ext == "zip") {
    auto s = ForscoreSniffer::sniff_file(path);
    auto* t = std::get_if<ForscoreContainerType>(&s);
    // A ZIP recognised only by its PDFs is a LoosePdfCollection and is not claimed as a candidate.
    return t && (*t == ForscoreContainerType::Setlist4ss || *t == ForscoreContainerType::Archive4sb ||
                 *t == ForscoreContainerType::CsvIndexWithPdfs);
  }
  return false;
}

}  // namespace client::archives

/*
 * Assembles a PDF in memory from the source text of its objects. one_page lays out catalog, page
 * tree, page and content stream, and build numbers the objects and adds header, cross-reference
 * table and trailer. Nothing checks the object text, so a reference such as 4 0 R must match the
 * object's place in the list.
 */
#pragma once
// Small hand-made PDFs for tests: objects numbered from 1, object 1 the catalog.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace test_pdf {

inline std::vector<uint8_t> build(const std::vector<std::string>& objects, const std::string& trailer_extra = "") {
  std::string out = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // The offset is taken before the object is appended, so it points at its number: the two
    // header lines are 15 bytes, which puts object 1 at 0000000015.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t off : offsets) {
    char line[32];
    // Each entry must be exactly 20 bytes, space before the newline included, because readers find
    // entries by multiplication.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " + trailer_extra +
         " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return {out.begin(), out.end()};
}

inline std::string stream(const std::string& data, const std::string& extra = "") {
  // Length counts data alone, not the newline added before endstream.
  return "<< /Length " + std::to_string(data.size()) + " " + extra + " >>\nstream\n" + data + "\nendstream";
}

// One page: page dictionary entries, its content, optional further objects from number 5 on.
inline std::vector<uint8_t> one_page(const std::string& page_entries, const std::string& content,
                                     const std::vector<std::string>& extra = {}, const std::string& pages_entries = "",
                                     const std::string& trailer_extra = "") {
  std::vector<std::string> objs = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 " + pages_entries + " >>",
      "<< /Type /Page /Parent 2 0 R /Contents 4 0 R " + page_entries + " >>", stream(content)};
  objs.insert(objs.end(), extra.begin(), extra.end());
  return build(objs, trailer_extra);
}

inline std::vector<uint8_t> read_file(const std::string& path) {
  // A file that cannot be opened gives an empty vector, not an error.
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  std::string s = ss.str();
  return {s.begin(), s.end()};
}

inline std::string fixture(const std::string& name) {
  return std::string(TESSALINE_SOURCE_DIR) + "/score_reader/tests/fixtures/" + name;
}

}  // namespace test_pdf

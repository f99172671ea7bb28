/*
 * Gives a test its own temporary directory, whole-file binary reads and writes, and dialogs that
 * answer from a script. Scratch removes its directory when it goes out of scope, so paths made
 * from it are of no use after that. QueueDialogs serves open, save and folder requests from one
 * list of answers, in call order whatever the kind of dialog, and records the titles and proposed
 * names it was given.
 */
#pragma once
// What the document command tests share: a scratch folder, small files, a dialog queue and a
// room that records what it is sent.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "client/src/document_actions/session.hpp"
#include "client/src/tools/access.hpp"

namespace document_actions_test {

namespace fs = std::filesystem;
using client::document_actions::Bytes;

inline const std::string kFixtures = std::string(TESSALINE_SOURCE_DIR) + "/client/tests/fixtures/pdf/";

struct Scratch {
  fs::path dir;
  Scratch() {
    // Two random numbers make it unlikely that runs at the same time share a folder.
    std::random_device rd;
    dir = fs::temp_directory_path() / ("tessaline-docact-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir);
  }
  ~Scratch() {
    // The error_code overload reports a failed removal without throwing, since an exception
    // leaving a destructor would end the process.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path operator/(const std::string& name) const { return dir / name; }
};

// A file that cannot be opened reads as empty Bytes, so a caller that needs content has to check.
inline Bytes read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
inline void write_bytes(const fs::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
inline Bytes etude() { return read_bytes(kFixtures + "etude.pdf"); }

struct QueueDialogs : client::document_actions::Dialogs {
  std::vector<std::optional<fs::path>> answers;
  std::vector<std::string> titles;
  std::vector<std::string> proposed;
  std::optional<fs::path> next() {
    // An empty queue gives nullopt, the same answer as a queued nullopt.
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  std::optional<fs::path> open_file(const std::string& title, const std::string&,
                                    const std::vector<std::string>&) override {
    titles.push_back(title);
    return next();
  }
  std::optional<fs::path> save_file(const std::string& title, const std::string&, const std::vector<std::string>&,
                                    const std::string& name) override {
    titles.push_back(title);
    proposed.push_back(name);
    return next();
  }
  std::optional<fs::path> pick_folder(const std::string& title) override {
    titles.push_back(title);
    return next();
  }
};

}  // namespace document_actions_test

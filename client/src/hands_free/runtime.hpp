#pragma once
// The neural network runtime, loaded at run time: the shared library is looked for in a fixed
// order of places, the first that loads is kept for the life of the process, and when none does
// one sentence says why. Sessions are opened from model bytes held in memory and run on one float
// tensor each.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/src/result.hpp"

namespace client::hands_free::runtime {

inline constexpr const char* kLibraryName = "libonnxruntime.so.1";

// The paths to try, in order: the environment's explicit path (when set and not empty), beside
// the executable, the application's library folders under the executable's parent, that parent
// itself, and in development builds the build folder's library folder.
std::vector<std::filesystem::path> candidates(const std::optional<std::string>& env_path,
                                              const std::optional<std::filesystem::path>& exe_dir,
                                              const std::string& file_name,
                                              const std::optional<std::filesystem::path>& build_dir);

// The sentence for a failed load: each tried file's error, or that no file was found.
std::string explain(const std::string& file_name, const std::vector<std::string>& errors);

class Api;

// Tries the candidates; the loaded runtime or the failure sentence.
base::Result<std::shared_ptr<const Api>> load(const std::vector<std::filesystem::path>& candidates,
                                             const std::string& file_name);

// The runtime of this process, loaded on the first call (from ORT_DYLIB_PATH and the executable's
// folder); every later call gets the same result.
base::Result<std::shared_ptr<const Api>> ensure_loaded();

// The folder of the running executable, when it can be found.
std::optional<std::filesystem::path> executable_dir();
// A program run from a build tree: the nearest folder above it that holds the build's cache.
std::optional<std::filesystem::path> build_folder_of(const std::optional<std::filesystem::path>& exe_dir);

// One model's outputs: (name, float data) in the session's output order.
using Outputs = std::vector<std::pair<std::string, std::vector<float>>>;

class Session {
 public:
  Session(std::shared_ptr<const Api> api, void* session) : api_(std::move(api)), session_(session) {}
  Session(Session&& o) noexcept : api_(std::move(o.api_)), session_(std::exchange(o.session_, nullptr)) {}
  Session& operator=(Session&&) = delete;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  // Feeds the data as a float tensor of the shape to the first input; every output as floats.
  base::Result<Outputs> run(const std::vector<std::int64_t>& shape, const std::vector<float>& data) const;

 private:
  std::shared_ptr<const Api> api_;
  void* session_ = nullptr;
};

// A session from one model's bytes, with one intra-operation thread.
base::Result<Session> session(const std::shared_ptr<const Api>& api, const std::vector<std::uint8_t>& model);

// The data of the first output named so, or "model has no output <name>".
base::Result<std::vector<float>> output(const Outputs& outputs, const std::string& name);
// The landmark model's presence output.
base::Result<std::vector<float>> extract(const Outputs& outputs);

}  // namespace client::hands_free::runtime

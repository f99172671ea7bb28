/*
 * Finds and opens the ONNX Runtime library, then runs models through its C function table.
 * ensure_loaded builds the list of paths and hands it to load, which returns an Api holding the
 * table and the runtime's environment. session() turns model bytes into a Session, and
 * Session::run feeds one tensor and copies the outputs out as plain float vectors. Calls that
 * return a status go through Api::check, which turns a failure into text and frees the status.
 * Objects the runtime creates are released by hand, so the order of release and early return
 * matters throughout.
 */
#include "client/src/hands_free/runtime.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include <fmt/format.h>

#include "base/src/diag.hpp"

namespace client::hands_free::runtime {

namespace fs = std::filesystem;

// The runtime's C interface is a table of function pointers returned by OrtGetApiBase()->GetApi(1);
// its entries are reached by their fixed position in that table, as the runtime keeps them
// stable across versions.
namespace slot {
// These are indexes into the table, not byte offsets. A wrong number still compiles and calls some
// other function with the wrong arguments.
enum : std::size_t {
  GetErrorMessage = 2,
  CreateEnv = 3,
  CreateSessionFromArray = 8,
  Run = 9,
  CreateSessionOptions = 10,
  SetIntraOpNumThreads = 24,
  SessionGetInputCount = 30,
  SessionGetOutputCount = 31,
  SessionGetInputName = 36,
  SessionGetOutputName = 37,
  CreateTensorWithDataAsOrtValue = 49,
  IsTensor = 50,
  GetTensorMutableData = 51,
  GetTensorElementType = 60,
  GetTensorShapeElementCount = 64,
  GetTensorTypeAndShape = 65,
  CreateCpuMemoryInfo = 69,
  AllocatorFree = 76,
  GetAllocatorWithDefaultOptions = 78,
  ReleaseEnv = 92,
  ReleaseStatus = 93,
  ReleaseMemoryInfo = 94,
  ReleaseSession = 95,
  ReleaseValue = 96,
  ReleaseTensorTypeAndShapeInfo = 99,
  ReleaseSessionOptions = 100,
  Count = 101,
};
}  // namespace slot

namespace {
constexpr int kLogError = 3;         // the runtime's logging level for errors only
constexpr int kElementFloat = 1;     // tensor element type: 32-bit float
constexpr int kArenaAllocator = 1;   // CPU memory from the runtime's arena
constexpr int kMemTypeDefault = 0;
using Status = void*;
// Read straight from the library's memory, so the order and types of the members must match the
// runtime's own struct.
struct ApiBase {
  const void* (*get_api)(std::uint32_t version);
  const char* (*version_string)();
};
}  // namespace

// Owns the environment but not the table, which lives inside the library. Sessions share ownership
// of it, so the environment outlasts them.
class Api {
 public:
  Api(void* library, const void* const* table) : library_(library), table_(table) {}
  ~Api() {
    if (env_) call<void (*)(void*)>(slot::ReleaseEnv)(env_);
    // The library stays loaded: its threads and statics outlive any one user.
  }
  template <class F>
  F call(std::size_t at) const {
    // The cast checks neither the index nor the signature: F must be the exact C type of the entry
    // at that slot.
    return reinterpret_cast<F>(const_cast<void*>(table_[at]));
  }
  // The error text of a status, which is released; none for success.
  std::optional<std::string> check(Status s) const {
    if (s == nullptr) return std::nullopt;
    // The message belongs to the status, so it is copied before the status is released.
    std::string text = call<const char* (*)(const void*)>(slot::GetErrorMessage)(s);
    call<void (*)(void*)>(slot::ReleaseStatus)(s);
    return text;
  }
  void* env_ = nullptr;

 private:
  void* library_;
  const void* const* table_;
};

std::vector<fs::path> candidates(const std::optional<std::string>& env_path, const std::optional<fs::path>& exe_dir,
                                 const std::string& file, const std::optional<fs::path>& build_dir) {
  std::vector<fs::path> out;
  auto add = [&out](fs::path p) {
    // Paths are compared as written, and a repeat keeps its first place. For an executable in
    // /opt/app/bin the list goes on with two folders under /opt/app/lib and then /opt/app; a build
    // folder of /opt/app would repeat the first of those and is dropped.
    if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(std::move(p));
  };
  if (env_path && !env_path->empty()) add(fs::path(*env_path));
  if (exe_dir) {
    add(*exe_dir / file);
    // The root folder is its own parent and a bare relative name has none; both skip the parent's
    // places.
    if (exe_dir->has_parent_path() && exe_dir->parent_path() != *exe_dir) {
      const fs::path p = exe_dir->parent_path();
      add(p / "lib" / "tessaline" / file);
      add(p / "lib" / "brimwold" / file);
      add(p / file);
    }
  }
  if (build_dir) add(*build_dir / "lib" / "tessaline" / file);
  return out;
}

namespace {
// The text with the file's full path written as its name alone.
std::string without_folder(std::string text, const fs::path& p) {
  const std::string full = p.string(), name = p.filename().string();
  // An empty path would match at position 0 for ever, and a path without a folder has nothing to
  // strip.
  if (full.empty() || full == name) return text;
  for (std::size_t at = text.find(full); at != std::string::npos; at = text.find(full, at + name.size()))
    text.replace(at, full.size(), name);
  return text;
}
}  // namespace

std::string explain(const std::string& file, const std::vector<std::string>& errors) {
  // load records no error for a path that is not a regular file, so an empty list means nothing
  // was there to try.
  if (errors.empty())
    return fmt::format("ONNX Runtime ({}) was not found beside the app. From a source checkout, run "
                       "scripts/fetch_onnxruntime.sh.",
                       file);
  std::string joined;
  for (const std::string& e : errors) joined += (joined.empty() ? "" : "; ") + e;
  return fmt::format("ONNX Runtime could not be loaded ({}). Hands-free page turning needs glibc 2.28 or later.", joined);
}

base::Result<std::shared_ptr<const Api>> load(const std::vector<fs::path>& list, const std::string& file) {
  std::vector<std::string> errors;
  for (const fs::path& p : list) {
    std::error_code ec;
    // The error_code form does not throw, so an unreadable folder is passed over like a missing
    // file.
    if (!fs::is_regular_file(p, ec)) continue;
    // RTLD_NOW resolves the library's functions here, so a missing symbol fails this candidate
    // instead of a later call. RTLD_LOCAL keeps its symbols out of the lookup for libraries loaded
    // afterwards.
    void* lib = ::dlopen(p.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
      // Read straight after the failed dlopen and copied below, since a later dl call may replace
      // the text.
      const char* e = ::dlerror();
      // The notice names the file; the folder it was tried in goes to the log only.
      const std::string said = e ? std::string(e) : fmt::format("{}: not a loadable library", p.string());
      base::diag_err("hands-free", base::log_escaped(said));
      errors.push_back(without_folder(said, p));
      continue;
    }
    auto get_base = reinterpret_cast<const ApiBase* (*)()>(::dlsym(lib, "OrtGetApiBase"));
    const ApiBase* base = get_base ? get_base() : nullptr;
    // Each step yields null when the one before failed, so a library without the entry point and
    // one that refuses version 1 end in the same branch.
    const void* table = base ? base->get_api(1) : nullptr;
    if (table == nullptr) {
      errors.push_back(fmt::format("{}: no ONNX Runtime interface in it", p.filename().string()));
      ::dlclose(lib);
      continue;
    }
    auto api = std::make_shared<Api>(lib, static_cast<const void* const*>(table));
    void* env = nullptr;
    if (auto e = api->check(api->call<Status (*)(int, const char*, void**)>(slot::CreateEnv)(kLogError, "tessaline", &env))) {
      errors.push_back(fmt::format("{}: {}", p.filename().string(), *e));
      continue;
    }
    // Set only on success: when CreateEnv fails, env_ is still null and the destructor has nothing
    // to release.
    api->env_ = env;
    return std::shared_ptr<const Api>(std::move(api));
  }
  return base::err(explain(file, errors));
}

std::optional<fs::path> executable_dir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return std::nullopt;
  return exe.parent_path();
}

std::optional<fs::path> build_folder_of(const std::optional<fs::path>& exe_dir) {
  if (!exe_dir) return std::nullopt;
  std::error_code ec;
  // Starts with the executable's own folder and climbs. A relative path ends when its parent is
  // empty, an absolute one at the root, which would otherwise repeat endlessly.
  for (fs::path p = *exe_dir; !p.empty(); p = p.parent_path()) {
    if (fs::is_regular_file(p / "CMakeCache.txt", ec)) return p;
    if (p == p.parent_path()) break;
  }
  return std::nullopt;
}

base::Result<std::shared_ptr<const Api>> ensure_loaded() {
  // Initialised once even when several threads call at the same time. A failure is kept as well,
  // so a library installed later is found only after a restart.
  static const base::Result<std::shared_ptr<const Api>> kLoaded = [] {
    std::optional<std::string> env;
    if (const char* v = std::getenv("ORT_DYLIB_PATH")) env = v;
    const std::optional<fs::path> exe = executable_dir();
    return load(candidates(env, exe, kLibraryName, build_folder_of(exe)), kLibraryName);
  }();
  return kLoaded;
}

Session::~Session() {
  // A moved-from session holds null and releases nothing. This body runs before api_ is dropped,
  // so the session goes before the environment it was created in.
  if (session_ && api_) api_->call<void (*)(void*)>(slot::ReleaseSession)(session_);
}

base::Result<Session> session(const std::shared_ptr<const Api>& api, const std::vector<std::uint8_t>& model) {
  const Api& a = *api;
  void* options = nullptr;
  if (auto e = a.check(a.call<Status (*)(void**)>(slot::CreateSessionOptions)(&options))) return base::err(*e);
  std::optional<std::string> e = a.check(a.call<Status (*)(void*, int)>(slot::SetIntraOpNumThreads)(options, 1));
  void* s = nullptr;
  // Skipped when setting the thread count failed; either way the options are released before the
  // error is returned.
  if (!e)
    e = a.check(a.call<Status (*)(const void*, const void*, std::size_t, const void*, void**)>(
        slot::CreateSessionFromArray)(a.env_, model.data(), model.size(), options, &s));
  a.call<void (*)(void*)>(slot::ReleaseSessionOptions)(options);
  if (e) return base::err(*e);
  return Session(api, s);
}

base::Result<Outputs> Session::run(const std::vector<std::int64_t>& shape, const std::vector<float>& data) const {
  const Api& a = *api_;
  using Count = Status (*)(const void*, std::size_t*);
  using Name = Status (*)(const void*, std::size_t, void*, char**);
  std::size_t inputs = 0, outputs = 0;
  if (auto e = a.check(a.call<Count>(slot::SessionGetInputCount)(session_, &inputs))) return base::err(*e);
  if (inputs == 0) return base::err("model has no input");
  if (auto e = a.check(a.call<Count>(slot::SessionGetOutputCount)(session_, &outputs))) return base::err(*e);
  void* allocator = nullptr;
  if (auto e = a.check(a.call<Status (*)(void**)>(slot::GetAllocatorWithDefaultOptions)(&allocator))) return base::err(*e);
  // The runtime allocates each name with its own allocator, so the text is copied and the original
  // handed back to that same allocator.
  auto take_name = [&](std::size_t slot_at, std::size_t i) -> base::Result<std::string> {
    char* raw = nullptr;
    if (auto e = a.check(a.call<Name>(slot_at)(session_, i, allocator, &raw))) return base::err(*e);
    std::string name = raw ? raw : "";
    if (raw) a.check(a.call<Status (*)(void*, void*)>(slot::AllocatorFree)(allocator, raw));
    return name;
  };
  auto input_name = take_name(slot::SessionGetInputName, 0);
  if (!input_name) return base::err(input_name.error());
  std::vector<std::string> names;
  for (std::size_t i = 0; i < outputs; ++i) {
    auto n = take_name(slot::SessionGetOutputName, i);
    if (!n) return base::err(n.error());
    names.push_back(std::move(*n));
  }
  void* memory = nullptr;
  if (auto e = a.check(a.call<Status (*)(int, int, void**)>(slot::CreateCpuMemoryInfo)(kArenaAllocator, kMemTypeDefault,
                                                                                       &memory)))
    return base::err(*e);
  void* tensor = nullptr;
  // The tensor uses the caller's buffer without copying it, so data must stay unchanged until the
  // tensor is released after Run. The size is given in bytes: 12 floats are 48.
  std::optional<std::string> e = a.check(
      a.call<Status (*)(const void*, void*, std::size_t, const std::int64_t*, std::size_t, int, void**)>(
          slot::CreateTensorWithDataAsOrtValue)(memory, const_cast<float*>(data.data()), data.size() * sizeof(float),
                                                shape.data(), shape.size(), kElementFloat, &tensor));
  a.call<void (*)(void*)>(slot::ReleaseMemoryInfo)(memory);
  if (e) return base::err(*e);
  const char* in_name = input_name->c_str();
  // These pointers lead into the strings of names, which must not change before Run returns.
  std::vector<const char*> out_names;
  for (const std::string& n : names) out_names.push_back(n.c_str());
  // Null entries make the runtime allocate the outputs; this function then has to release them.
  std::vector<void*> values(outputs, nullptr);
  e = a.check(a.call<Status (*)(void*, const void*, const char* const*, const void* const*, std::size_t,
                                const char* const*, std::size_t, void**)>(slot::Run)(
      session_, nullptr, &in_name, &tensor, 1, out_names.data(), out_names.size(), values.data()));
  a.call<void (*)(void*)>(slot::ReleaseValue)(tensor);
  Outputs out;
  // From here errors leave by break, not return, so that the release loop below still frees the
  // output values.
  for (std::size_t i = 0; i < outputs && !e; ++i) {
    int is_tensor = 0;
    e = a.check(a.call<Status (*)(const void*, int*)>(slot::IsTensor)(values[i], &is_tensor));
    if (e) break;
    if (!is_tensor) {
      e = fmt::format("output {} is not a tensor", names[i]);
      break;
    }
    void* info = nullptr;
    e = a.check(a.call<Status (*)(const void*, void**)>(slot::GetTensorTypeAndShape)(values[i], &info));
    if (e) break;
    int type = 0;
    std::size_t count = 0;
    e = a.check(a.call<Status (*)(const void*, int*)>(slot::GetTensorElementType)(info, &type));
    if (!e) e = a.check(a.call<Status (*)(const void*, std::size_t*)>(slot::GetTensorShapeElementCount)(info, &count));
    // Released before the error is looked at, so a failed query does not leak it.
    a.call<void (*)(void*)>(slot::ReleaseTensorTypeAndShapeInfo)(info);
    if (e) break;
    if (type != kElementFloat) {
      e = fmt::format("output {} is not a float tensor", names[i]);
      break;
    }
    void* at = nullptr;
    e = a.check(a.call<Status (*)(void*, void**)>(slot::GetTensorMutableData)(values[i], &at));
    if (e) break;
    const float* f = static_cast<const float*>(at);
    // Copied because the memory goes with the value released below. The shape is lost: a 2 by 3
    // output becomes 6 floats in a row. A null data pointer gives an empty vector.
    out.emplace_back(names[i], std::vector<float>(f, f + (f ? count : 0)));
  }
  for (void* v : values)
    if (v) a.call<void (*)(void*)>(slot::ReleaseValue)(v);
  if (e) return base::err(*e);
  return out;
}

base::Result<std::vector<float>> output(const Outputs& outputs, const std::string& name) {
  for (const auto& [n, data] : outputs)
    if (n == name) return data;
  return base::err("model has no output " + name);
}

// The name must match exactly; a model without it gets the error from output().
base::Result<std::vector<float>> extract(const Outputs& outputs) { return output(outputs, "Identity_1"); }

}  // namespace client::hands_free::runtime

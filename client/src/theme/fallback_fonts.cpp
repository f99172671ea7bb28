/*
 * Turns a list of possible font paths into the faces that text falls back to, at most one for each
 * slot. The first call of system_fallbacks drives it: the locale picks the first slot, slot_order
 * lines up the rest, and load_from walks the candidates slot by slot, mapping each file it tries
 * and asking FreeType whether the wanted face opens. Two separate mutexes guard the shared state,
 * one the file cache and its counter, the other FreeType, and neither is held while the other is
 * taken. File mappings are not released, so the spans handed out stay valid until the process
 * ends.
 */
#include "client/src/theme/fallback_fonts.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "base/src/utf8.hpp"

namespace client::theme {

// A failed initialisation is remembered as null and not tried again; face_parses then answers
// false, so load_from returns no faces.
FT_LibraryRec_* freetype_library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

std::mutex& freetype_lock() {
  static std::mutex m;
  return m;
}

// Takes freetype_lock itself, and std::mutex is not recursive, so a caller must not already hold
// it. FreeType reads a memory face straight from the caller's bytes, which is why the face is
// closed before returning.
bool face_parses(std::span<const uint8_t> bytes, uint32_t index) {
  std::lock_guard<std::mutex> lock(freetype_lock());
  if (!freetype_library()) return false;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(freetype_library(), bytes.data(), static_cast<FT_Long>(bytes.size()),
                         static_cast<FT_Long>(index), &face) != 0)
    return false;
  FT_Done_Face(face);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Candidate lists and locale order

std::vector<Candidate> candidates(Platform platform) {
  std::vector<Candidate> out;
  switch (platform) {
    case Platform::MacOS:
      out = {{"/System/Library/Fonts/\u30D2\u30E9\u30AE\u30CE\u89D2\u30B4\u30B7\u30C3\u30AF W3.ttc", 0, 0},
             {"/System/Library/Fonts/Hiragino Sans GB.ttc", 0, 1},
             {"/System/Library/Fonts/STHeiti Light.ttc", 0, 2},
             {"/System/Library/Fonts/AppleSDGothicNeo.ttc", 0, 3},
             {"/System/Library/Fonts/Supplemental/AppleGothic.ttf", 0, 3},
             {"/System/Library/Fonts/Supplemental/Arial Unicode.ttf", 0, 4},
             {"/Library/Fonts/Arial Unicode.ttf", 0, 4}};
      break;
    case Platform::Windows:
      out = {{"C:\\Windows\\Fonts\\YuGothM.ttc", 0, 0},  {"C:\\Windows\\Fonts\\meiryo.ttc", 0, 0},
             {"C:\\Windows\\Fonts\\msgothic.ttc", 0, 0}, {"C:\\Windows\\Fonts\\msyh.ttc", 0, 1},
             {"C:\\Windows\\Fonts\\simsun.ttc", 0, 1},   {"C:\\Windows\\Fonts\\msjh.ttc", 0, 2},
             {"C:\\Windows\\Fonts\\mingliu.ttc", 0, 2},  {"C:\\Windows\\Fonts\\malgun.ttf", 0, 3},
             {"C:\\Windows\\Fonts\\gulim.ttc", 0, 3},    {"C:\\Windows\\Fonts\\segoeui.ttf", 0, 4},
             {"C:\\Windows\\Fonts\\arial.ttf", 0, 4}};
      break;
    case Platform::Other: {
      const char* noto[] = {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                            "/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc",
                            "/usr/share/fonts/google-noto-cjk/NotoSansCJK-Regular.ttc",
                            "/usr/share/fonts/google-noto-sans-cjk-fonts/NotoSansCJK-Regular.ttc",
                            "/usr/share/fonts/truetype/noto/NotoSansCJK-Regular.ttc"};
      // Face order inside the collection: 0 JP, 1 KR, 2 SC, 3 TC.
      const std::pair<uint8_t, uint32_t> slots[] = {{0, 0}, {1, 2}, {2, 3}, {3, 1}};
      // One collection serves four slots under different face indices: slot 2 asks for index 3,
      // slot 3 for index 1. Within a slot, the order of the paths is the order of preference.
      for (auto [slot, index] : slots)
        for (const char* p : noto) out.push_back({p, index, slot});
      const char* han[] = {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                           "/usr/share/fonts/wenquanyi/wqy-microhei/wqy-microhei.ttc",
                           "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"};
      // These single-face files come after the Noto entries of the same slots, so they are reached
      // only when no Noto path worked. When one file answers for slots 1, 2 and 0, load_from keeps
      // it once.
      for (uint8_t slot : {uint8_t(1), uint8_t(2), uint8_t(0)})
        for (const char* p : han) out.push_back({p, 0, slot});
      out.push_back({"/usr/share/fonts/truetype/nanum/NanumGothic.ttf", 0, 3});
      for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf",
                            "/usr/share/fonts/TTF/DejaVuSans.ttf"})
        out.push_back({p, 0, 4});
      break;
    }
  }
  return out;
}

uint8_t han_first(std::optional<std::string_view> locale) {
  if (!locale) return 1;
  std::string l(*locale);
  // Folds ASCII case and separators so the tests below need one spelling: "zh_TW" becomes "zh-tw"
  // and matches "-tw", giving slot 2.
  for (char& c : l) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '_') c = '-';
  }
  // Characters, not bytes, decide "shorter than two".
  if (base::utf8_scalar_count(l) < 2) return 1;
  if (l.rfind("ja", 0) == 0) return 0;
  if (l.rfind("ko", 0) == 0) return 3;
  if (l.rfind("zh", 0) == 0) {
    for (const char* t : {"hant", "-tw", "-hk", "-mo"})
      if (l.find(t) != std::string::npos) return 2;
    return 1;
  }
  return 1;
}

// Moves the preferred slot to the front and keeps the others in their fixed order: 3 gives 3, 1,
// 2, 0, 4.
std::vector<uint8_t> slot_order(uint8_t first) {
  std::vector<uint8_t> out{first};
  for (uint8_t s : {1, 2, 0, 3, 4})
    if (s != first) out.push_back(s);
  return out;
}

// ---------------------------------------------------------------------------------------------
// File map cache

namespace {

std::mutex g_map_mutex;
std::size_t g_opens = 0;

// Never destroyed, like the system faces below: a background font build still running when the
// process ends reads the mapped files through it.
std::map<std::string, std::optional<std::span<const uint8_t>>>& map_cache() {
  static auto& m = *new std::map<std::string, std::optional<std::span<const uint8_t>>>;
  return m;
}

// The lock is held through the open and the mapping, so two threads asking for one path cannot
// both map it.
std::optional<std::span<const uint8_t>> mapped(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_map_mutex);
  auto& cache = map_cache();
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  std::optional<std::span<const uint8_t>> result;
  // Counted before the open, so a path that turns out to be missing counts too, once.
  ++g_opens;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st {};
    // An empty file is left out here because mmap refuses a length of zero. The mapping outlives
    // the descriptor, which can be closed straight after.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
      void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (p != MAP_FAILED)
        result = std::span<const uint8_t>(static_cast<const uint8_t*>(p), static_cast<size_t>(st.st_size));
    }
    ::close(fd);
  }
  // Failures are cached as well: a file installed later is not noticed until the program restarts.
  cache.emplace(path, result);
  return result;
}

std::string file_name(const std::string& path) {
  std::size_t p = path.find_last_of("/\\");
  return p == std::string::npos ? path : path.substr(p + 1);
}

}  // namespace

std::size_t mapped_file_opens() {
  std::lock_guard<std::mutex> lock(g_map_mutex);
  return g_opens;
}

std::vector<FontData> load_from(const std::vector<Candidate>& list, const std::vector<uint8_t>& order) {
  std::vector<FontData> out;
  std::vector<std::pair<std::string, uint32_t>> seen;
  for (uint8_t slot : order) {
    for (const Candidate& c : list) {
      if (c.slot != slot) continue;
      auto bytes = mapped(c.path);
      if (!bytes) continue;
      if (!face_parses(*bytes, c.index)) continue;
      std::pair<std::string, uint32_t> key{c.path, c.index};
      // A face already taken by an earlier slot is not added again, yet it still ends this slot,
      // so the result can be shorter than the order.
      if (std::find(seen.begin(), seen.end(), key) == seen.end()) {
        out.push_back({"system:" + file_name(c.path) + "#" + std::to_string(c.index), *bytes, c.index, c.path});
        seen.push_back(key);
      }
      break;  // the first usable candidate ends the slot
    }
  }
  return out;
}

namespace {

std::optional<std::string> system_locale() {
  // The first variable that is set and not empty decides alone: LC_ALL=C yields no locale even
  // when LANG names one.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) {
      std::string s(v);
      // Drops the encoding and modifier: "ja_JP.UTF-8" becomes "ja_JP", and "C.UTF-8" becomes "C",
      // which counts as no locale.
      if (auto dot = s.find_first_of(".@"); dot != std::string::npos) s.resize(dot);
      if (s == "C" || s == "POSIX") return std::nullopt;
      return s;
    }
  }
  return std::nullopt;
}

}  // namespace

const std::vector<FontData>& system_fallbacks() {
  // Never destroyed: a window that closes while its whole glyph set is still being built leaves
  // that build running to the process's end, and it reads these faces' bytes.
  static const auto& faces = *new std::vector<FontData>([] {
#if defined(__APPLE__)
    Platform p = Platform::MacOS;
#elif defined(_WIN32)
    Platform p = Platform::Windows;
#else
    Platform p = Platform::Other;
#endif
    // The view passed to han_first points into this string, so it has to stay alive through the
    // call.
    auto loc = system_locale();
    return load_from(candidates(p), slot_order(han_first(loc ? std::optional<std::string_view>(*loc) : std::nullopt)));
  }());
  return faces;
}

}  // namespace client::theme

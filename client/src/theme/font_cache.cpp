// Built glyph atlases kept in files, so that a program started again (or the next test process)
// reads its atlas in milliseconds instead of rasterising every face for a second or more.
//
// A file holds one atlas:
//   "TSATLAS\n", u32 format, u32 key length, the key, u64 payload length, u64 XXH3-64 of the
//   payload, zeros up to a multiple of 64 bytes, then the payload: the texture (size, flags, UV
//   scale, white pixel, line UVs, the alpha texels), the custom rectangles (their fonts by index),
//   the colour texels (none; those of the rectangles that hold the colour glyphs, the rest being
//   white with the alpha texel's alpha; or all of them), every font's metrics, glyphs and glyph
//   lookup tables, and the family set (fonts by index, face lists). Each array of texels, glyphs
//   or table entries starts at a multiple of 64 bytes from the file's start.
// Numbers are in the machine's own order and glyphs as the toolkit lays them out: the key names
// the program's build, and a file is only ever read by the build that wrote it.
//
// A file read is mapped, not copied: its texels, glyphs and tables are used where they lie (pages
// the file's readers share, with a copy of a page made only where one is written to), so that a
// later start neither builds nor copies what the first one did. The toolkit frees them as it
// frees its own allocations; a free of memory lent from a file only counts it back, and the file
// is unmapped once nothing of it is in use.
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <xxhash.h>
#if defined(__x86_64__)
#include <xxh_x86dispatch.h>
#endif

#include "imgui.h"
#include "imgui_freetype.h"

#include "base/src/hash.hpp"  // (the files' names)
#include "client/src/theme/font_atlases.hpp"
#include "client/src/theme/fonts.hpp"

namespace client::theme {

using namespace font_atlases;

// (a namespace of its own: in a unity batch the names of other files' anonymous namespaces are
// visible here)
namespace atlas_file {

constexpr char kMagic[8] = {'T', 'S', 'A', 'T', 'L', 'A', 'S', '\n'};
// 2: the lookup tables kept, the arrays aligned, XXH3 in place of SipHash-1-3.
// 3: seven families, the italic after the music font.
constexpr uint32_t kFormat = 3;
// Where the arrays start, from the file's start: a multiple of any element's alignment.
constexpr std::size_t kAlign = 64;
// Larger than any atlas the families make (a whole set is a few tens of megabytes): a length
// beyond it is damage, not something to allocate for.
constexpr uint64_t kMaxPayload = uint64_t(1) << 30;

std::mutex g_folder_mutex;
std::optional<std::string> g_folder;   // unset: the user's cache folder
std::atomic<std::size_t> g_rasterised{0};

std::string user_cache_folder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/tessaline/fonts";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.cache/tessaline/fonts";
  return {};
}

std::string hex(const unsigned char* p, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += fmt::format("{:02x}", p[i]);
  return out;
}

// The program's GNU build-id note; without one, the executable's path, size and time.
std::string build_identity() {
  static const std::string id = [] {
    std::string out;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
          auto& found = *static_cast<std::string*>(data);
          for (int i = 0; i < info->dlpi_phnum && found.empty(); ++i) {
            const ElfW(Phdr)& ph = info->dlpi_phdr[i];
            if (ph.p_type != PT_NOTE) continue;
            const std::size_t align = ph.p_align == 8 ? 8 : 4;
            auto pad = [align](std::size_t n) { return (n + align - 1) & ~(align - 1); };
            const char* p = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
            const char* end = p + ph.p_memsz;
            while (p + sizeof(ElfW(Nhdr)) <= end) {
              const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(p);
              const char* name = p + sizeof(ElfW(Nhdr));
              const char* desc = name + pad(note->n_namesz);
              if (desc + note->n_descsz > end) break;
              if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                found = hex(reinterpret_cast<const unsigned char*>(desc), note->n_descsz);
                break;
              }
              p = desc + pad(note->n_descsz);
            }
          }
          return 1;  // the first object listed is the program itself
        },
        &out);
    if (!out.empty()) return "build-id " + out;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    struct stat st {};
    if (ec || ::stat(exe.c_str(), &st) != 0) return std::string();
    return fmt::format("executable {} {} {}.{}", exe.string(), st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  }();
  return id;
}

// The program's file name, which starts its atlas files' names: the program and its test
// programs each keep their own.
const std::string& program_name() {
  static const std::string name = [] {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::string n = ec ? std::string("program") : exe.filename().string();
    for (char& c : n)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) c = '_';
    return n;
  }();
  return name;
}

const char* breadth_name(Breadth b) {
  switch (b) {
    case Breadth::FirstFrame: return "first-frame";
    case Breadth::CompiledIn: return "compiled-in";
    case Breadth::Whole: return "whole";
  }
  return "?";
}

// The payload's checksum: XXH3-64, with the widest vectors the processor has.
uint64_t checksum(const char* data, std::size_t size) {
#if defined(__x86_64__)
  return XXH3_64bits_dispatch(data, size);
#else
  return XXH3_64bits(data, size);
#endif
}

// ---------------------------------------------------------------------------------------------
// Memory lent from mapped files

// A mapped file whose arrays an atlas uses, and how many of them are still in use.
struct Mapping {
  char* begin = nullptr;
  std::size_t size = 0;
  std::size_t lent = 0;
};

std::mutex g_mappings_mutex;
std::vector<Mapping>& mappings() {
  static auto& m = *new std::vector<Mapping>;  // (frees may come as the process ends)
  return m;
}
// How many files are mapped: while none is, a free needs no look-up.
std::atomic<std::size_t> g_mapped{0};

void* toolkit_alloc(std::size_t size, void*) { return std::malloc(size); }

void toolkit_free(void* ptr, void*) {
  if (ptr && g_mapped.load(std::memory_order_acquire) > 0) {
    std::lock_guard<std::mutex> lock(g_mappings_mutex);
    auto& all = mappings();
    for (auto it = all.begin(); it != all.end(); ++it) {
      if (static_cast<char*>(ptr) < it->begin || static_cast<char*>(ptr) >= it->begin + it->size) continue;
      if (--it->lent == 0) {
        ::munmap(it->begin, it->size);
        all.erase(it);
        g_mapped.fetch_sub(1, std::memory_order_release);
      }
      return;
    }
  }
  std::free(ptr);
}

// The toolkit's allocations go through these from the start, before any thread but the first
// runs (the toolkit's own are malloc and free too, so nothing allocated before is freed wrongly).
[[maybe_unused]] const bool g_allocator_set = [] {
  ImGui::SetAllocatorFunctions(toolkit_alloc, toolkit_free, nullptr);
  return true;
}();

// ---------------------------------------------------------------------------------------------
// Writing and reading the payload

struct Writer {
  std::string out;
  template <class T>
  void put(const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  void bytes(const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); }
  void str(const std::string& s) {
    put(static_cast<uint32_t>(s.size()));
    out += s;
  }
  void strs(const std::vector<std::string>& v) {
    put(static_cast<uint32_t>(v.size()));
    for (const auto& s : v) str(s);
  }
  // (the payload follows a header of a multiple of kAlign bytes, in the same string)
  void align() { out.append((kAlign - out.size() % kAlign) % kAlign, '\0'); }
};

struct Reader {
  const char* p;
  const char* end;
  const char* begin = p;
  bool ok = true;
  template <class T>
  T get() {
    T v{};
    if (static_cast<std::size_t>(end - p) < sizeof v) {
      ok = false;
      return v;
    }
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
  }
  const char* take(std::size_t n) {
    if (static_cast<std::size_t>(end - p) < n) {
      ok = false;
      return nullptr;
    }
    const char* at = p;
    p += n;
    return at;
  }
  // `n` elements of `size` bytes at the next multiple of kAlign (none when the count is too large)
  const char* take_aligned(std::size_t n, std::size_t size) {
    align();
    if (size != 0 && n > static_cast<std::size_t>(end - p) / size) {
      ok = false;
      return nullptr;
    }
    return take(n * size);
  }
  void align() {
    const std::size_t skip = (kAlign - static_cast<std::size_t>(p - begin) % kAlign) % kAlign;
    if (static_cast<std::size_t>(end - p) < skip) {
      ok = false;
      p = end;
      return;
    }
    p += skip;
  }
  std::string str() {
    const auto n = get<uint32_t>();
    const char* at = take(n);
    return at ? std::string(at, n) : std::string();
  }
  std::vector<std::string> strs() {
    const auto n = get<uint32_t>();
    std::vector<std::string> v;
    for (uint32_t i = 0; i < n && ok; ++i) v.push_back(str());
    return v;
  }
};

int index_of(const ImFontAtlas* atlas, const ImFont* f) {
  if (!f) return -1;
  for (int i = 0; i < atlas->Fonts.Size; ++i)
    if (atlas->Fonts[i] == f) return i;
  return -1;
}

// The rectangles whose colour texels are kept as they are: those of the colour glyphs.
bool holds_colour(const ImFontAtlasCustomRect& r) { return r.Font && r.IsPacked(); }

// Whether the colour texels outside those rectangles are white with the alpha texel's alpha, as
// the toolkit makes them from the alpha texels: then the rest is made the same way on reading.
bool colour_follows_alpha(const ImFontAtlas* atlas) {
  const int w = atlas->TexWidth, h = atlas->TexHeight;
  std::vector<bool> kept(static_cast<std::size_t>(w) * h, false);
  for (const auto& r : atlas->CustomRects)
    if (holds_colour(r))
      for (int y = r.Y; y < r.Y + r.Height && y < h; ++y)
        for (int x = r.X; x < r.X + r.Width && x < w; ++x) kept[static_cast<std::size_t>(y) * w + x] = true;
  for (std::size_t i = 0; i < kept.size(); ++i)
    if (!kept[i] && atlas->TexPixelsRGBA32[i] != IM_COL32(255, 255, 255, atlas->TexPixelsAlpha8[i])) return false;
  return true;
}

// How the colour texels are kept.
enum Colour : uint8_t {
  kNoColour = 0,     // made from the alpha texels when the renderer asks for them
  kColourRects = 1,  // those of the colour glyphs' rectangles; the rest made from the alpha texels
  kAllColour = 2,    // all of them
};

// About how many bytes the payload takes (so that it is written without moving).
std::size_t payload_size(const ImFontAtlas* atlas, bool all_colour) {
  const std::size_t texels = static_cast<std::size_t>(atlas->TexWidth) * atlas->TexHeight;
  std::size_t n = texels * (all_colour ? 5 : 1) + 64 * static_cast<std::size_t>(atlas->CustomRects.Size) + 65536;
  for (const ImFont* f : atlas->Fonts)
    n += sizeof(ImFontGlyph) * f->Glyphs.Size + (sizeof(float) + sizeof(ImWchar)) * f->IndexLookup.Size + 4 * kAlign;
  return n;
}

// Appends the payload to `w`, which holds a multiple of kAlign bytes; false when the atlas cannot
// be kept.
bool payload(const ImFontAtlas* atlas, const FontSet& set, bool all_colour, Writer& w) {
  if (!atlas->TexPixelsAlpha8 || atlas->TexWidth <= 0 || atlas->TexHeight <= 0) return false;
  const std::size_t texels = static_cast<std::size_t>(atlas->TexWidth) * atlas->TexHeight;
  const Colour colour = all_colour ? kAllColour : atlas->TexPixelsRGBA32 ? kColourRects : kNoColour;
  if (colour == kColourRects && !colour_follows_alpha(atlas)) return false;
  if (colour == kAllColour && !atlas->TexPixelsRGBA32) return false;
  w.put(static_cast<int32_t>(atlas->TexWidth));
  w.put(static_cast<int32_t>(atlas->TexHeight));
  w.put(static_cast<uint8_t>(atlas->TexPixelsUseColors));
  w.put(static_cast<int32_t>(atlas->Flags));
  w.put(static_cast<int32_t>(atlas->TexDesiredWidth));
  w.put(static_cast<int32_t>(atlas->TexGlyphPadding));
  w.put(static_cast<uint32_t>(atlas->FontBuilderFlags));
  w.put(atlas->TexUvScale);
  w.put(atlas->TexUvWhitePixel);
  w.bytes(atlas->TexUvLines, sizeof atlas->TexUvLines);
  w.put(static_cast<int32_t>(atlas->PackIdMouseCursors));
  w.put(static_cast<int32_t>(atlas->PackIdLines));
  w.align();
  w.bytes(atlas->TexPixelsAlpha8, texels);

  w.put(static_cast<uint32_t>(atlas->CustomRects.Size));
  for (const ImFontAtlasCustomRect& r : atlas->CustomRects) {
    w.put(r.Width);
    w.put(r.Height);
    w.put(r.X);
    w.put(r.Y);
    w.put(r.GlyphID);
    w.put(r.GlyphAdvanceX);
    w.put(r.GlyphOffset);
    w.put(static_cast<int32_t>(index_of(atlas, r.Font)));
  }
  w.put(static_cast<uint8_t>(colour));
  if (colour == kColourRects) {
    for (const ImFontAtlasCustomRect& r : atlas->CustomRects) {
      if (!holds_colour(r)) continue;
      for (int y = r.Y; y < r.Y + r.Height; ++y)
        w.bytes(atlas->TexPixelsRGBA32 + static_cast<std::size_t>(y) * atlas->TexWidth + r.X,
                static_cast<std::size_t>(r.Width) * 4);
    }
  } else if (colour == kAllColour) {
    w.align();
    w.bytes(atlas->TexPixelsRGBA32, texels * 4);
  }

  w.put(static_cast<uint32_t>(atlas->Fonts.Size));
  for (const ImFont* f : atlas->Fonts) {
    w.put(f->FontSize);
    w.put(f->Scale);
    w.put(f->Ascent);
    w.put(f->Descent);
    w.put(static_cast<int32_t>(f->MetricsTotalSurface));
    w.put(f->FallbackChar);
    w.put(f->EllipsisChar);
    w.put(f->DotChar);
    w.put(static_cast<uint32_t>(f->Glyphs.Size));
    w.align();
    w.bytes(f->Glyphs.Data, sizeof(ImFontGlyph) * static_cast<std::size_t>(f->Glyphs.Size));
    // The lookup tables, as the toolkit made them from the glyphs.
    w.put(f->FallbackAdvanceX);
    w.put(static_cast<int32_t>(f->FallbackGlyph ? f->FallbackGlyph - f->Glyphs.Data : -1));
    w.put(static_cast<uint8_t>(f->DirtyLookupTables));
    w.bytes(f->Used4kPagesMap, sizeof f->Used4kPagesMap);
    const int entries = std::min(f->IndexAdvanceX.Size, f->IndexLookup.Size);
    w.put(static_cast<uint32_t>(entries));
    w.align();
    w.bytes(f->IndexAdvanceX.Data, sizeof(float) * static_cast<std::size_t>(entries));
    w.align();
    w.bytes(f->IndexLookup.Data, sizeof(ImWchar) * static_cast<std::size_t>(entries));
  }
  for (const ImFont* f : {set.proportional, set.proportional_small, set.proportional_large, set.monospace, set.serif,
                          set.smufl, set.italic})
    w.put(static_cast<int32_t>(index_of(atlas, f)));
  w.strs(set.proportional_faces);
  w.strs(set.monospace_faces);
  w.strs(set.serif_faces);
  w.strs(set.smufl_faces);
  return true;
}

struct ReadFont {
  float size, scale, ascent, descent;
  int32_t surface;
  ImWchar fallback, ellipsis, dot;
  uint32_t nglyphs = 0;
  const char* glyphs = nullptr;
  float fallback_advance = 0;
  int32_t fallback_glyph = -1;
  bool dirty = false;
  const char* pages = nullptr;
  uint32_t entries = 0;
  const char* advances = nullptr;
  const char* lookup = nullptr;
};

// `n` elements at `at` in the mapped file, used where they lie.
template <class T>
void lend(ImVector<T>& v, const char* at, uint32_t n, std::size_t& lent) {
  v.clear();
  if (n == 0) return;
  v.Data = reinterpret_cast<T*>(const_cast<char*>(at));
  v.Size = v.Capacity = static_cast<int>(n);
  ++lent;
}

// Reads the whole payload before anything is put into the atlas: a file found wanting leaves the
// atlas as it was. The payload lies in a writable private mapping that outlives the atlas's use of
// it; `lent` counts the arrays the atlas takes from it.
bool apply(ImFontAtlas* atlas, FontSet& set, const char* data, std::size_t size, std::size_t& lent) {
  Reader r{data, data + size};
  const auto w = r.get<int32_t>(), h = r.get<int32_t>();
  const auto use_colors = r.get<uint8_t>();
  const auto flags = r.get<int32_t>(), desired = r.get<int32_t>(), padding = r.get<int32_t>();
  const auto builder_flags = r.get<uint32_t>();
  const auto uv_scale = r.get<ImVec2>(), uv_white = r.get<ImVec2>();
  const char* lines = r.take(sizeof atlas->TexUvLines);
  const auto pack_cursors = r.get<int32_t>(), pack_lines = r.get<int32_t>();
  if (!r.ok || w <= 0 || h <= 0 || w > 16384 || h > 65536) return false;
  const std::size_t texels = static_cast<std::size_t>(w) * h;
  const char* alpha = r.take_aligned(texels, 1);

  const auto nrects = r.get<uint32_t>();
  if (!r.ok || nrects > size) return false;
  std::vector<ImFontAtlasCustomRect> rects(nrects);
  std::vector<int32_t> rect_fonts(nrects);
  for (uint32_t i = 0; i < nrects && r.ok; ++i) {
    rects[i].Width = r.get<unsigned short>();
    rects[i].Height = r.get<unsigned short>();
    rects[i].X = r.get<unsigned short>();
    rects[i].Y = r.get<unsigned short>();
    rects[i].GlyphID = r.get<unsigned int>();
    rects[i].GlyphAdvanceX = r.get<float>();
    rects[i].GlyphOffset = r.get<ImVec2>();
    rect_fonts[i] = r.get<int32_t>();
  }
  const auto colour = r.get<uint8_t>();
  if (colour > kAllColour) return false;
  std::vector<const char*> colour_rows(nrects, nullptr);
  if (colour == kColourRects)
    for (uint32_t i = 0; i < nrects && r.ok; ++i) {
      const auto& rc = rects[i];
      if (rect_fonts[i] < 0 || !rc.IsPacked()) continue;
      if (rc.X + rc.Width > w || rc.Y + rc.Height > h) return false;
      colour_rows[i] = r.take(static_cast<std::size_t>(rc.Width) * rc.Height * 4);
    }
  const char* all_colour = colour == kAllColour ? r.take_aligned(texels, 4) : nullptr;

  const auto nfonts = r.get<uint32_t>();
  if (!r.ok || nfonts == 0 || nfonts > 1024) return false;
  std::vector<ReadFont> fonts(nfonts);
  for (ReadFont& f : fonts) {
    f.size = r.get<float>();
    f.scale = r.get<float>();
    f.ascent = r.get<float>();
    f.descent = r.get<float>();
    f.surface = r.get<int32_t>();
    f.fallback = r.get<ImWchar>();
    f.ellipsis = r.get<ImWchar>();
    f.dot = r.get<ImWchar>();
    f.nglyphs = r.get<uint32_t>();
    if (!r.ok || f.nglyphs == 0 || f.nglyphs >= 0xFFFF) return false;
    f.glyphs = r.take_aligned(f.nglyphs, sizeof(ImFontGlyph));
    f.fallback_advance = r.get<float>();
    f.fallback_glyph = r.get<int32_t>();
    f.dirty = r.get<uint8_t>() != 0;
    f.pages = r.take(sizeof(ImFont::Used4kPagesMap));
    f.entries = r.get<uint32_t>();
    if (!r.ok || f.fallback_glyph < -1 || f.fallback_glyph >= static_cast<int32_t>(f.nglyphs) ||
        f.entries > IM_UNICODE_CODEPOINT_MAX + 1)
      return false;
    f.advances = r.take_aligned(f.entries, sizeof(float));
    f.lookup = r.take_aligned(f.entries, sizeof(ImWchar));
    if (!r.ok) return false;
    // (an entry past the glyphs would be read as one)
    const auto* lookup = reinterpret_cast<const ImWchar*>(f.lookup);
    ImWchar past = 0;
    for (uint32_t i = 0; i < f.entries; ++i)
      past |= static_cast<ImWchar>(lookup[i] != static_cast<ImWchar>(-1) && lookup[i] >= f.nglyphs);
    if (past) return false;
  }
  int32_t set_fonts[7];
  for (int32_t& i : set_fonts) {
    i = r.get<int32_t>();
    if (i < -1 || i >= static_cast<int32_t>(nfonts)) return false;
  }
  FontSet read;
  read.proportional_faces = r.strs();
  read.monospace_faces = r.strs();
  read.serif_faces = r.strs();
  read.smufl_faces = r.strs();
  if (!r.ok || r.p != r.end || set_fonts[0] < 0) return false;
  for (int32_t i : rect_fonts)
    if (i < -1 || i >= static_cast<int32_t>(nfonts)) return false;

  atlas->Clear();
  atlas->Flags = flags;
  atlas->TexDesiredWidth = desired;
  atlas->TexGlyphPadding = padding;
  atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas->FontBuilderFlags = builder_flags;
  atlas->TexWidth = w;
  atlas->TexHeight = h;
  atlas->TexUvScale = uv_scale;
  atlas->TexUvWhitePixel = uv_white;
  std::memcpy(atlas->TexUvLines, lines, sizeof atlas->TexUvLines);
  atlas->TexPixelsAlpha8 = reinterpret_cast<unsigned char*>(const_cast<char*>(alpha));
  ++lent;
  atlas->TexPixelsUseColors = use_colors != 0;
  for (const ReadFont& rf : fonts) {
    ImFont* f = IM_NEW(ImFont);
    f->ContainerAtlas = atlas;
    f->FontSize = rf.size;
    f->Scale = rf.scale;
    f->Ascent = rf.ascent;
    f->Descent = rf.descent;
    f->MetricsTotalSurface = rf.surface;
    f->FallbackChar = rf.fallback;
    f->EllipsisChar = rf.ellipsis;
    f->DotChar = rf.dot;
    lend(f->Glyphs, rf.glyphs, rf.nglyphs, lent);
    lend(f->IndexAdvanceX, rf.advances, rf.entries, lent);
    lend(f->IndexLookup, rf.lookup, rf.entries, lent);
    std::memcpy(f->Used4kPagesMap, rf.pages, sizeof f->Used4kPagesMap);
    f->FallbackAdvanceX = rf.fallback_advance;
    f->FallbackGlyph = rf.fallback_glyph < 0 ? nullptr : f->Glyphs.Data + rf.fallback_glyph;
    f->DirtyLookupTables = rf.dirty;
    atlas->Fonts.push_back(f);
  }
  for (uint32_t i = 0; i < nrects; ++i) {
    rects[i].Font = rect_fonts[i] < 0 ? nullptr : atlas->Fonts[rect_fonts[i]];
    atlas->CustomRects.push_back(rects[i]);
  }
  atlas->PackIdMouseCursors = pack_cursors;
  atlas->PackIdLines = pack_lines;
  if (all_colour) {
    atlas->TexPixelsRGBA32 = reinterpret_cast<unsigned int*>(const_cast<char*>(all_colour));
    ++lent;
  } else if (colour == kColourRects) {
    unsigned char* px = nullptr;
    int tw = 0, th = 0;
    atlas->GetTexDataAsRGBA32(&px, &tw, &th);  // white with the alpha texels' alpha
    for (uint32_t i = 0; i < nrects; ++i) {
      if (!colour_rows[i]) continue;
      const auto& rc = rects[i];
      for (int y = 0; y < rc.Height; ++y)
        std::memcpy(atlas->TexPixelsRGBA32 + static_cast<std::size_t>(rc.Y + y) * w + rc.X,
                    colour_rows[i] + static_cast<std::size_t>(y) * rc.Width * 4,
                    static_cast<std::size_t>(rc.Width) * 4);
    }
  }
  atlas->TexReady = true;
  auto font_at = [&](int32_t i) { return i < 0 ? nullptr : atlas->Fonts[i]; };
  read.proportional = font_at(set_fonts[0]);
  read.proportional_small = font_at(set_fonts[1]);
  read.proportional_large = font_at(set_fonts[2]);
  read.monospace = font_at(set_fonts[3]);
  read.serif = font_at(set_fonts[4]);
  read.smufl = font_at(set_fonts[5]);
  read.italic = font_at(set_fonts[6]);
  set = std::move(read);
  return true;
}

// The file mapped whole, privately and writable (a page written to becomes the process's own
// copy; the file is never changed); none when it cannot be opened.
struct Mapped {
  char* data = nullptr;
  std::size_t size = 0;
  bool opened = false;
};
Mapped map_file(const std::string& path) {
  Mapped m;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return m;
  m.opened = true;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0 && static_cast<uint64_t>(st.st_size) < kMaxPayload + 4096) {
    void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
    if (p != MAP_FAILED) {
      m.data = static_cast<char*>(p);
      m.size = static_cast<std::size_t>(st.st_size);
    }
  }
  ::close(fd);
  return m;
}

bool write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace atlas_file

void use_atlas_cache(const std::string& folder) {
  std::lock_guard<std::mutex> lock(atlas_file::g_folder_mutex);
  atlas_file::g_folder = folder;
}

std::string atlas_cache_folder() {
  std::lock_guard<std::mutex> lock(atlas_file::g_folder_mutex);
  return atlas_file::g_folder ? *atlas_file::g_folder : atlas_file::user_cache_folder();
}

std::size_t font_atlases::rasterised_atlases() { return atlas_file::g_rasterised.load(); }
void font_atlases::count_rasterised() { ++atlas_file::g_rasterised; }

std::string font_atlases::cache_key(Breadth breadth, const std::vector<FontData>& system_faces) {
  std::string key =
      fmt::format("atlas {}\nprogram {}\n", atlas_file::breadth_name(breadth), atlas_file::build_identity());
  // (the rasteriser is a shared library: an upgrade of it draws the same glyphs differently)
  static const std::string rasteriser = [] {
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) == 0) {
      FT_Library_Version(lib, &major, &minor, &patch);
      FT_Done_FreeType(lib);
    }
    return fmt::format("rasteriser {}.{}.{}\n", major, minor, patch);
  }();
  key += rasteriser;
  for (const FontData& f : system_faces) {
    struct stat st {};
    if (f.path.empty() || ::stat(f.path.c_str(), &st) != 0) {
      key += fmt::format("face {} {} unknown\n", f.name, f.bytes.size());
      continue;
    }
    key += fmt::format("face {} #{} {} {}.{}\n", f.path, f.index, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  }
  return key;
}

std::string font_atlases::atlas_file_name(Breadth breadth, const std::string& key) {
  return fmt::format("{}-{}-{:016x}.atlas", atlas_file::program_name(), atlas_file::breadth_name(breadth),
                     base::fnv1a64(key));
}

std::string font_atlases::cache_file(Breadth breadth, const std::string& key) {
  const std::string folder = atlas_cache_folder();
  if (folder.empty()) return {};
  return folder + "/" + atlas_file_name(breadth, key);
}

namespace atlas_file {

// Reads the atlas file at `path` into `atlas` and `set` when it is whole and was written for `key`.
Loaded read_file(ImFontAtlas* atlas, FontSet& set, const std::string& path, const std::string& key) {
  Loaded result;
  const Mapped file = map_file(path);
  if (!file.opened) return result;
  result.rejected = true;
  if (!file.data) return result;
  Reader r{file.data, file.data + file.size};
  const char* magic = r.take(sizeof kMagic);
  const auto format = r.get<uint32_t>();
  std::string file_key;
  uint64_t length = 0, sum = 0;
  if (r.ok && format == kFormat) {  // (an older layout is not read any further)
    file_key = r.str();
    length = r.get<uint64_t>();
    sum = r.get<uint64_t>();
    r.align();
  }
  std::size_t lent = 0;
  const bool read = r.ok && std::memcmp(magic, kMagic, sizeof kMagic) == 0 && format == kFormat && file_key == key &&
                    length == static_cast<uint64_t>(r.end - r.p) &&
                    checksum(r.p, static_cast<std::size_t>(length)) == sum &&
                    apply(atlas, set, r.p, static_cast<std::size_t>(length), lent);
  if (lent == 0) {
    ::munmap(file.data, file.size);
  } else {
    std::lock_guard<std::mutex> lock(g_mappings_mutex);
    mappings().push_back({file.data, file.size, lent});
    g_mapped.fetch_add(1, std::memory_order_release);
  }
  if (!read) return result;
  result.loaded = true;
  result.rejected = false;
  return result;
}

}  // namespace atlas_file

Loaded font_atlases::load_cached(ImFontAtlas* atlas, FontSet& set, Breadth breadth, const std::string& key) {
  const std::string path = cache_file(breadth, key);
  Loaded result;
  if (!path.empty()) result = atlas_file::read_file(atlas, set, path, key);
  return result;
}

std::optional<AtlasFile> font_atlases::atlas_file_of(ImFontAtlas* atlas, const FontSet& set, Breadth breadth,
                                                     const std::string& key, bool replace) {
  std::string path = cache_file(breadth, key);
  if (path.empty()) return std::nullopt;
  // The first frame's atlas keeps its colour texels whole: a window uploads them on the way to its
  // first frame. The larger ones, read off that way, keep only their colour glyphs'.
  const bool all_colour = breadth == Breadth::FirstFrame;
  if (all_colour && !atlas->TexPixelsRGBA32 && atlas->TexPixelsAlpha8) {
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    atlas->GetTexDataAsRGBA32(&px, &w, &h);  // (made once: the window's upload takes them too)
  }
  atlas_file::Writer out;
  out.out.reserve(2 * atlas_file::kAlign + key.size() + atlas_file::payload_size(atlas, all_colour));
  out.bytes(atlas_file::kMagic, sizeof atlas_file::kMagic);
  out.put(atlas_file::kFormat);
  out.str(key);
  const std::size_t length_at = out.out.size();
  out.put(uint64_t{0});  // the length and the checksum, once the payload is written
  out.put(uint64_t{0});
  out.align();
  const std::size_t start = out.out.size();
  if (!atlas_file::payload(atlas, set, all_colour, out)) return std::nullopt;
  const auto length = static_cast<uint64_t>(out.out.size() - start);
  const uint64_t sum = atlas_file::checksum(out.out.data() + start, out.out.size() - start);
  std::memcpy(out.out.data() + length_at, &length, sizeof length);
  std::memcpy(out.out.data() + length_at + sizeof length, &sum, sizeof sum);
  return AtlasFile{std::move(path), std::move(out.out), breadth, replace};
}

void font_atlases::write_atlas_file(const AtlasFile& file) {
  const std::string& path = file.path;
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path folder = fs::path(path).parent_path();
  fs::create_directories(folder, ec);
  if (ec) return;
  static std::atomic<unsigned> serial{0};
  const std::string temp = fmt::format("{}.{}.{}.part", path, ::getpid(), serial++);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const bool written = atlas_file::write_all(fd, file.bytes);
  if (::close(fd) != 0 || !written) {
    ::unlink(temp.c_str());
    return;
  }
  // A hard link puts the file in place only if none is there: of processes building the same
  // atlas side by side the first one's file stays, and a reader never finds it being replaced.
  if (file.replace || ::link(temp.c_str(), path.c_str()) != 0) {
    if (file.replace || errno != EEXIST) ::rename(temp.c_str(), path.c_str());
  }
  ::unlink(temp.c_str());  // (after a rename there is nothing left to remove)
  // The files an earlier build of this program left for this breadth are never read again.
  const std::string mine = fs::path(path).filename().string();
  const std::string prefix = fmt::format("{}-{}-", atlas_file::program_name(), atlas_file::breadth_name(file.breadth));
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name != mine && name.rfind(prefix, 0) == 0 && name.size() == mine.size() && name.ends_with(".atlas"))
      fs::remove(entry.path(), ec);
  }
}

void font_atlases::store_cached(ImFontAtlas* atlas, const FontSet& set, Breadth breadth, const std::string& key,
                                bool replace) {
  if (auto file = atlas_file_of(atlas, set, breadth, key, replace)) write_atlas_file(*file);
}

}  // namespace client::theme

#include <sys/resource.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"

#include "base/src/diag.hpp"
#include "client/src/theme/font_atlases.hpp"
#include "client/src/theme/fonts.hpp"

namespace client::theme {

using namespace font_atlases;

void font_atlases::forget_atlas_at_shutdown(ImFontAtlas* atlas) {
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  // A shared atlas outlives the contexts that use it: only an atlas the context owns goes with it.
  if (!ctx || !ctx->FontAtlasOwnedByContext || ImGui::GetIO().Fonts != atlas) return;
  ImGuiContextHook hook;
  hook.Type = ImGuiContextHookType_Shutdown;
  hook.UserData = atlas;
  hook.Callback = [](ImGuiContext*, ImGuiContextHook* h) {
    auto& reg = registry();
    std::erase_if(reg, [&](const std::unique_ptr<AtlasFonts>& e) { return e->atlas == h->UserData; });
    std::erase(first_atlases(), static_cast<ImFontAtlas*>(h->UserData));
  };
  ImGui::AddContextHook(ctx, &hook);
}

namespace {

// The building thread's niceness: about a tenth of a processor that a busy thread of the window
// shares with it, so that the set still comes within seconds on a loaded machine.
constexpr int kBuilderNice = 10;

// The whole set being built for a window that started with the first frame's.
struct StagedFonts {
  ImGuiContext* ctx = nullptr;
  ImFontAtlas* atlas = nullptr;  // the worker's, adopted once `ready`
  FontSet set;
  FontDefinitions definitions;  // what the worker builds the set from
  std::atomic<bool> ready{false};
  // Set when nobody will adopt the set (its window closed first): the worker frees the atlas
  // itself when its build ends. Guarded by `m`, as is the worker's setting of `ready`.
  bool abandoned = false;
  std::mutex m;
  // The first atlas's file, written by the worker before it builds (it is the worker's once it
  // starts).
  std::vector<AtlasFile> files;
};
// The set being built and the thread building it, which is joined when the set is adopted. A
// window that closes before the set is ready does not wait for it: the build can take many
// seconds on a loaded machine (every face of the system's CJK fonts at every size), and quitting
// must not. It is left to end on its own, or with the process.
struct Staging {
  std::shared_ptr<StagedFonts> fonts;
  std::thread builder;
  std::function<void()> build;  // the worker's work, while it waits for the first screen
  // The frame that found the first screen up: the worker starts with a later one, once that
  // frame is on the screen (until then the window's thread is still drawing it).
  int shown_frame = -1;
  Staging() = default;
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;
  // (at the process's end the atlas files' own state may be gone already: a first atlas's file
  // still waiting is left unwritten)
  ~Staging() { abandon(false); }
  void join() {
    if (builder.joinable()) builder.join();
  }
  // Waits for a build that is done (and frees its atlas); leaves one still running to free its
  // own. A build never started leaves the first atlas's file it was to write, with
  // `write_files`.
  void abandon(bool write_files) {
    if (!fonts) {
      join();
      return;
    }
    if (build) {  // never started
      build = nullptr;
      if (write_files)
        for (const AtlasFile& f : fonts->files) write_atlas_file(f);
      IM_DELETE(fonts->atlas);
      fonts.reset();
      return;
    }
    bool done = false;
    {
      std::lock_guard<std::mutex> lock(fonts->m);
      done = fonts->ready.load(std::memory_order_acquire);
      if (!done) fonts->abandoned = true;
    }
    if (done) {
      join();
      IM_DELETE(fonts->atlas);
    } else if (builder.joinable()) {
      builder.detach();
    }
    fonts.reset();
  }
};
Staging& staging() {
  static Staging s;
  return s;
}
std::shared_ptr<StagedFonts>& staged() { return staging().fonts; }

void launch(Staging& st) {
  st.builder = std::thread(std::move(st.build));
  st.build = nullptr;
  st.shown_frame = -1;
}

// Starts the worker once the frame that found the first screen up has been drawn.
void start_after_shown_frame(ImGuiContext* ctx) {
  Staging& st = staging();
  if (st.build && st.fonts && st.fonts->ctx == ctx && st.shown_frame >= 0 && ctx->FrameCount > st.shown_frame)
    launch(st);
}

// The window closed before it took the whole set: a finished build's atlas is freed, a running
// one is left to free its own.
void drop_staged_at_shutdown(ImGuiContext* ctx) {
  ImGuiContextHook hook;
  hook.Type = ImGuiContextHookType_Shutdown;
  hook.Callback = [](ImGuiContext* closing, ImGuiContextHook*) {
    // (a later atlas at the same address is no window's first)
    if (closing->FontAtlasOwnedByContext) std::erase(first_atlases(), closing->IO.Fonts);
    Staging& st = staging();
    if (!st.fonts || st.fonts->ctx != closing) return;
    st.abandon(true);
  };
  ImGui::AddContextHook(ctx, &hook);
}

}  // namespace

void start_staged_fonts(ImGuiContext* ctx, std::function<void()> built, bool after_first_screen) {
  FontDefinitions definitions = font_definitions();
  start_staged_build(
      ctx, std::move(built),
      [definitions](ImFontAtlas* atlas) { return build_into(atlas, Breadth::Whole, definitions); },
      after_first_screen, definitions);
}

void font_atlases::start_staged_build(ImGuiContext* ctx, std::function<void()> built,
                                      std::function<FontSet(ImFontAtlas*)> build, bool after_first_screen,
                                      FontDefinitions definitions) {
  if (!ctx || staged()) return;
  first_atlases().push_back(ctx->IO.Fonts);
  auto s = std::make_shared<StagedFonts>();
  s->ctx = ctx;
  s->definitions = std::move(definitions);
  s->atlas = IM_NEW(ImFontAtlas)();
  Staging& st = staging();
  st.join();  // an earlier window's build, already adopted
  st.fonts = s;
  st.shown_frame = -1;
  drop_staged_at_shutdown(ctx);
  st.build = [s, built = std::move(built), build = std::move(build)] {
    // The first screens need none of it: on a machine with a processor to spare it is built
    // there at once; where the window's own threads keep every processor busy (one core), it
    // takes only what they leave, instead of half of it while the first page is rendered.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kBuilderNice);
    for (const AtlasFile& f : s->files) write_atlas_file(f);
    s->files.clear();
    FontSet set = build(s->atlas);
    {
      std::lock_guard<std::mutex> lock(s->m);
      if (s->abandoned) {
        IM_DELETE(s->atlas);
        return;
      }
      s->set = std::move(set);
      s->ready.store(true, std::memory_order_release);
    }
    if (built) built();
  };
  if (!after_first_screen) launch(st);
}

void font_atlases::write_after_first_screen(AtlasFile file) {
  Staging& st = staging();
  if (st.build && st.fonts)
    st.fonts->files.push_back(std::move(file));
  else
    write_atlas_file(file);
}

void first_screen_shown(ImGuiContext* ctx) {
  Staging& st = staging();
  if (!st.build || !st.fonts || st.fonts->ctx != ctx) return;
  if (st.shown_frame < 0) st.shown_frame = ctx->FrameCount;
  start_after_shown_frame(ctx);
}

namespace {
// The atlas a context gave up, freed at the end of a later frame: until the next frame begins,
// the toolkit's shared drawing data still points into it.
struct Retired {
  ImGuiContext* ctx = nullptr;
  ImFontAtlas* atlas = nullptr;
  int frame = 0;
};
Retired& retired() {
  static Retired r;
  return r;
}
}  // namespace

bool adopt_full_fonts(ImGuiContext* ctx) {
  start_after_shown_frame(ctx);
  if (Retired& r = retired(); r.atlas && r.ctx == ctx && ctx->FrameCount > r.frame) {
    IM_DELETE(r.atlas);
    r = Retired{};
#if defined(__GLIBC__)
    // The first atlas and what the builder worked with are freed, in blocks among what stays
    // (the builder's own pool of memory among them), where the allocator would keep their pages.
    malloc_trim(0);
#endif
  }
  const std::shared_ptr<StagedFonts> s = staged();
  if (!s || s->ctx != ctx || !s->ready.load(std::memory_order_acquire)) return false;
  staging().join();  // the builder has only its last call left
  staged().reset();
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx);
  ImGuiIO& io = ImGui::GetIO();
  ImFontAtlas* old = io.Fonts;
  std::erase_if(registry(), [&](const std::unique_ptr<AtlasFonts>& e) { return e->atlas == old; });
  std::erase(first_atlases(), old);
  auto entry = std::make_unique<AtlasFonts>();
  entry->atlas = s->atlas;
  entry->set = s->set;
  entry->definitions = s->definitions;  // (a theme applied later installs these again: kept)
  registry().push_back(std::move(entry));
  // The window's renderer uploads an atlas that has no texture yet before the next frame.
  io.Fonts = s->atlas;
  io.FontDefault = s->set.proportional;
  forget_atlas_at_shutdown(s->atlas);
  if (ctx->FontAtlasOwnedByContext) {
    // The toolkit locks the context's atlas while a frame is built and unlocks it as the frame
    // ends; the one given up here, inside a frame, is no longer the context's by then and would
    // stay locked until it is freed (which a build with assertions refuses).
    old->Locked = false;
    retired() = Retired{ctx, old, ctx->FrameCount};
  }
  ImGui::SetCurrentContext(prev);
  // (the window tests wait for this line before they look at what the swap left behind)
  base::diag("theme", "drawing with the whole glyph set");
  return true;
}

}  // namespace client::theme

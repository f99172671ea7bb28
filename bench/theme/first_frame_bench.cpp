// Time from a process's start to the first frame on the screen that shows page 1 of a score: the
// program against a bare GLFW + OpenGL viewer that renders the same page with MuPDF and draws it
// as one texture. Each run starts both as fresh processes, pinned to the same processor, one after
// the other in an order that alternates run by run. The screen is read from another processor
// until it shows the page's staff (the same test for both), so neither side reports its own time.
// The program is started two ways in each run: a first start (an empty cache folder: its glyph
// atlases are built and written) and a later start (the atlas files an earlier start left are
// kept and read); every start has a fresh settings folder and compiles its OpenGL programs
// afresh, unless the driver's compiled programs are asked to be kept (below).
// Needs a display: xvfb-run -a -s "-screen 0 1280x800x24" bench_first_frame [runs] [processor] [build...]
// (FIRST_FRAME_SCORE=file.pdf opens that score instead; FIRST_FRAME_MUPDF_GL=1 adds mupdf-gl as a side;
// FIRST_FRAME_WARM_GL=1 keeps each side's compiled OpenGL programs from run to run; FIRST_FRAME_THREADS=1
// adds each thread's processor time by then; every side's page faults by then are counted too, as
// touching a large program, its libraries and the memory it fills costs the processor before a frame)
// (builds named after the processor are measured in place of the program, each against the viewer).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#define GL_GLEXT_PROTOTYPES
#include <GLFW/glfw3.h>
#include <GL/glext.h>

extern "C" {
#include <mupdf/fitz.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The reference: a window, page 1 rendered at one pixel a point (the program's 100 %), uploaded as
// a texture and drawn on a quad; then it waits to be ended.
int bare_viewer(const char* pdf) {
  if (!glfwInit()) return 1;
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  GLFWwindow* window = glfwCreateWindow(800, 600, "bare", nullptr, nullptr);
  if (!window) return 1;
  glfwMakeContextCurrent(window);
  glfwSwapInterval(0);

  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  if (!ctx) return 1;
  fz_register_document_handlers(ctx);
  fz_pixmap* pix = nullptr;
  fz_try(ctx) {
    fz_document* doc = fz_open_document(ctx, pdf);
    pix = fz_new_pixmap_from_page_number(ctx, doc, 0, fz_identity, fz_device_rgb(ctx), 0);
    fz_drop_document(ctx, doc);
  }
  fz_catch(ctx) { return 1; }

  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, fz_pixmap_stride(ctx, pix) / 3);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, fz_pixmap_width(ctx, pix), fz_pixmap_height(ctx, pix), 0, GL_RGB,
               GL_UNSIGNED_BYTE, fz_pixmap_samples(ctx, pix));
  const int page_w = fz_pixmap_width(ctx, pix), page_h = fz_pixmap_height(ctx, pix);
  fz_drop_pixmap(ctx, pix);

  const char* vs_src =
      "#version 330 core\n"
      "layout(location = 0) in vec2 pos; layout(location = 1) in vec2 uv; out vec2 f_uv;\n"
      "void main() { f_uv = uv; gl_Position = vec4(pos, 0.0, 1.0); }\n";
  const char* fs_src =
      "#version 330 core\n"
      "in vec2 f_uv; uniform sampler2D page; out vec4 colour;\n"
      "void main() { colour = texture(page, f_uv); }\n";
  auto shader = [](GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
  };
  GLuint prog = glCreateProgram();
  glAttachShader(prog, shader(GL_VERTEX_SHADER, vs_src));
  glAttachShader(prog, shader(GL_FRAGMENT_SHADER, fs_src));
  glLinkProgram(prog);

  int fb_w = 0, fb_h = 0;
  glfwGetFramebufferSize(window, &fb_w, &fb_h);
  // The page's top-left corner at the window's, one texel a pixel.
  const float x1 = -1.0f + 2.0f * float(page_w) / float(fb_w), y1 = 1.0f - 2.0f * float(page_h) / float(fb_h);
  const float quad[] = {-1, 1, 0, 0, x1, 1, 1, 0, -1, y1, 0, 1, x1, y1, 1, 1};
  GLuint vao = 0, vbo = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);

  while (!glfwWindowShouldClose(window)) {
    glViewport(0, 0, fb_w, fb_h);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(prog);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glfwSwapBuffers(window);
    glfwWaitEvents();  // ended by the measuring process
  }
  return 0;
}

// The screen as the X server has it, and whether it shows a staff: at least four rows within 30,
// each with at least 120 dark pixels that have white two rows above and below (the lines of a
// staff on a page drawn at one pixel a point; nothing else in either window has them).
class ScreenReader {
 public:
  bool open() {
    display_ = XOpenDisplay(nullptr);
    if (!display_) return false;
    root_ = DefaultRootWindow(display_);
    XWindowAttributes a{};
    XGetWindowAttributes(display_, root_, &a);
    width_ = std::min(a.width, 1280);
    height_ = std::min(a.height, 800);
    return width_ > 0 && height_ > 0;
  }
  ~ScreenReader() {
    if (display_) XCloseDisplay(display_);
  }
  bool shows_staff() {
    XImage* img = XGetImage(display_, root_, 0, 0, unsigned(width_), unsigned(height_), AllPlanes, ZPixmap);
    if (!img) return false;
    std::vector<uint8_t> g(std::size_t(width_) * std::size_t(height_));
    const bool direct = img->bits_per_pixel == 32 && img->red_mask == 0xFF0000 && img->blue_mask == 0xFF;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        uint32_t p = 0;
        if (direct)
          std::memcpy(&p, img->data + std::size_t(y) * std::size_t(img->bytes_per_line) + std::size_t(x) * 4, 4);
        else
          p = uint32_t(XGetPixel(img, x, y));
        const unsigned r = (p >> 16) & 0xFF, gr = (p >> 8) & 0xFF, b = p & 0xFF;
        g[std::size_t(y) * width_ + x] = uint8_t((r * 30 + gr * 59 + b * 11) / 100);
      }
    XDestroyImage(img);
    auto at = [&](int x, int y) { return g[std::size_t(y) * width_ + x]; };
    std::vector<int> lines;
    for (int y = 2; y + 2 < height_; ++y) {
      int n = 0;
      for (int x = 0; x < width_; ++x) n += at(x, y) < 200 && at(x, y - 2) >= 245 && at(x, y + 2) >= 245;
      if (n >= 120) lines.push_back(y);
    }
    for (std::size_t i = 0; i + 3 < lines.size(); ++i)
      if (lines[i + 3] - lines[i] <= 30) return true;
    return false;
  }

 private:
  Display* display_ = nullptr;
  Window root_ = 0;
  int width_ = 0, height_ = 0;
};

struct Timing {
  double wall = 0;  // seconds from just before the start to the reading that showed the page
  double cpu = 0;   // processor seconds its threads had run when that reading began
  // With FIRST_FRAME_THREADS=1: processor seconds of each thread alive then, by its name (the
  // threads of one name added up).
  std::vector<std::pair<std::string, double>> threads;
  // The page faults of all its threads by then (minor: a page mapped in without reading the disk;
  // major: one read from it): touching a large program, its libraries and the memory it fills.
  double minor_faults = 0, major_faults = 0;
};

// Processor seconds each live thread of `pid` has run, by name, read from the scheduler's own
// account of each (nanoseconds).
std::vector<std::pair<std::string, double>> threads_of(pid_t pid) {
  std::vector<std::pair<std::string, double>> out;
  std::error_code ec;
  for (const auto& t : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::string name;
    std::ifstream(t.path() / "comm") >> name;
    unsigned long long ns = 0;
    std::ifstream(t.path() / "schedstat") >> ns;
    if (name.empty()) continue;
    auto at = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == name; });
    if (at == out.end()) out.emplace_back(name, double(ns) * 1e-9);
    else at->second += double(ns) * 1e-9;
  }
  return out;
}

// Processor seconds the threads of `pid` have run so far, those that ended included (read from
// the scheduler in nanoseconds, so that what the process goes on with after the page is shown is
// not counted).
double cpu_of(pid_t pid) {
  clockid_t clock{};
  timespec t{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0) return 0;
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The page faults of `pid`'s threads so far, minor and major, from the kernel's count of the
// whole process (fields 10 and 12 of its stat line, counted after the name in parentheses, which
// may hold spaces); zeros when it cannot be read.
std::pair<double, double> faults_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const auto close = line.rfind(')');
  if (close == std::string::npos) return {0, 0};
  std::istringstream fields(line.substr(close + 1));
  std::vector<std::string> f;
  for (std::string t; fields >> t;) f.push_back(t);
  if (f.size() < 10) return {0, 0};
  return {std::atof(f[7].c_str()), std::atof(f[9].c_str())};
}

// Starts `argv` (environment `env` added) pinned to `cpu`, and times it to the first reading of
// the screen that shows the staff; the process is ended then.
// Starts `argv` with this environment and `env` added, its output thrown away, pinned to `cpu`
// when one is given; the child's pid, or -1.
pid_t start_quietly(const std::vector<std::string>& argv, const std::vector<std::string>& env, int cpu = -1) {
  // The entries given replace those of the same name inherited: a variable set twice is read at
  // its first entry, so an XDG_CACHE_HOME of the caller's session would send the atlas files to
  // the caller's own cache.
  auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const bool replaced =
        std::any_of(env.begin(), env.end(), [&](const std::string& g) { return name_of(g) == name_of(entry); });
    if (!replaced) envs.push_back(entry);
  }
  envs.insert(envs.end(), env.begin(), env.end());
  std::vector<char*> a, e;
  for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  for (const auto& s : envs) e.push_back(const_cast<char*>(s.c_str()));
  e.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (cpu >= 0) {
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(cpu, &set);
      sched_setaffinity(0, sizeof set, &set);
    }
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execve(a[0], a.data(), e.data());
    _exit(127);
  }
  return pid;
}

std::optional<Timing> time_to_page(ScreenReader& screen, const std::vector<std::string>& argv,
                                   const std::vector<std::string>& env, int cpu) {
  // The last run's window is gone from the screen first.
  for (const auto until = Clock::now() + std::chrono::seconds(10); screen.shows_staff() && Clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const auto t0 = Clock::now();
  const pid_t pid = start_quietly(argv, env, cpu);
  if (pid < 0) return std::nullopt;
  std::optional<Timing> timing;
  for (const auto give_up = t0 + std::chrono::seconds(60); Clock::now() < give_up;) {
    static const bool by_thread = [] {
      const char* v = std::getenv("FIRST_FRAME_THREADS");
      return v && *v && std::strcmp(v, "0") != 0;
    }();
    auto threads = by_thread ? threads_of(pid) : std::vector<std::pair<std::string, double>>{};
    const double cpu_before = cpu_of(pid);
    const auto [minor, major] = faults_of(pid);
    if (screen.shows_staff()) {
      timing = Timing{std::chrono::duration<double>(Clock::now() - t0).count(), cpu_before, std::move(threads), minor,
                      major};
      break;
    }
    if (waitpid(pid, nullptr, WNOHANG) == pid) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return timing;
}

// Starts `argv` once, unmeasured, and waits until its cache folder holds every atlas file a start
// leaves, so that later starts find them: the whole set's, which is written after the first
// frame's.
// A start that leaves none says why: the program ended (how), or the time ran out; what the
// folder held, and the room left on its disk (a whole set is some 30 MB, written on a worker that
// says nothing when the disk is full).
bool fill_cache(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                const std::filesystem::path& fonts) {
  const pid_t pid = start_quietly(argv, env);
  if (pid < 0) return false;
  std::vector<std::string> seen;
  auto whole_set_kept = [&] {
    std::error_code ec;
    seen.clear();
    bool kept = false;
    for (const auto& f : std::filesystem::directory_iterator(fonts, ec)) {
      seen.push_back(f.path().filename().string());
      kept |= f.path().extension() == ".atlas" && f.path().filename().string().find("-whole-") != std::string::npos;
    }
    return kept;
  };
  auto say_why = [&](const std::string& why) {
    std::fprintf(stderr, "bench_first_frame: %s: %s; %s held", argv[0].c_str(), why.c_str(), fonts.c_str());
    if (seen.empty()) std::fprintf(stderr, " nothing");
    for (const auto& name : seen) std::fprintf(stderr, " %s", name.c_str());
    std::error_code ec;
    const auto space = std::filesystem::space(fonts.parent_path().parent_path(), ec);
    if (!ec) std::fprintf(stderr, "; %.0f MB free on its disk", double(space.available) / 1e6);
    std::fprintf(stderr, "\n");
  };
  bool filled = false;
  int status = 0;
  for (const auto give_up = Clock::now() + std::chrono::seconds(120); Clock::now() < give_up && !filled;) {
    filled = whole_set_kept();
    if (!filled && waitpid(pid, &status, WNOHANG) == pid) {
      whole_set_kept();
      say_why(WIFSIGNALED(status) ? "the start was ended by signal " + std::to_string(WTERMSIG(status))
                                  : "the start ended with status " + std::to_string(WEXITSTATUS(status)));
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!filled) say_why("no whole set within 120 s");
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return filled;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void report(const char* what, std::vector<double> v) {
  if (v.empty()) {
    std::printf("%-34s no successful run\n", what);
    return;
  }
  std::sort(v.begin(), v.end());
  std::printf("%-34s median %7.1f ms  [%.1f - %.1f]  (%zu runs)\n", what, median(v) * 1e3, v.front() * 1e3,
              v.back() * 1e3, v.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--bare") == 0) return bare_viewer(argv[2]);
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "bench_first_frame needs a display (run it under Xvfb)\n");
    return 2;
  }
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  // The measured processes run on one processor (the last this one may use, unless one is
  // named); the screen is read from another, so that reading it takes nothing from them.
  cpu_set_t mine;
  CPU_ZERO(&mine);
  sched_getaffinity(0, sizeof mine, &mine);
  int cpu = -1, other = -1;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &mine)) cpu = c;
  if (argc > 2) cpu = std::atoi(argv[2]);
  for (int c = 0; c < CPU_SETSIZE && other < 0; ++c)
    if (CPU_ISSET(c, &mine) && c != cpu) other = c;
  if (other >= 0) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(other, &set);
    sched_setaffinity(0, sizeof set, &set);
  }
  ScreenReader screen;
  if (!screen.open()) {
    std::fprintf(stderr, "bench_first_frame cannot read the screen of %s\n", std::getenv("DISPLAY"));
    return 2;
  }
  // FIRST_FRAME_SCORE names another score to open (a long one, a scanned one) in place of the
  // committed one-page score.
  const char* given_score = std::getenv("FIRST_FRAME_SCORE");
  const std::string score = given_score && *given_score ? given_score : TESSALINE_FIRST_FRAME_SCORE;
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("first-frame-" + std::to_string(getpid()));
  // The sides: the program (or the builds named after the processor, for a head-to-head of two
  // builds), each a first start and a later start, then the bare viewer; each run starts them in
  // a turn that rotates run by run.
  struct Side {
    std::string name;
    std::vector<std::string> argv;
    std::filesystem::path cache;  // kept from run to run; empty: a fresh one each start
    std::vector<double> wall, cpu, ratio, cpu_ratio, minor_faults, major_faults;
    std::vector<std::vector<std::pair<std::string, double>>> threads;
  };
  std::vector<std::string> programs;
  for (int a = 3; a < argc; ++a) programs.push_back(argv[a]);
  if (programs.empty()) programs.push_back(TESSALINE_PROGRAM);
  const bool named = argc > 3;
  std::vector<Side> sides;
  for (std::size_t p = 0; p < programs.size(); ++p) {
    const std::string name = named ? programs[p] : "Tessaline";
    sides.push_back({name + ", first start", {programs[p]}, {}, {}, {}, {}, {}});
    sides.push_back({name + ", later start", {programs[p]}, scratch / ("kept-" + std::to_string(p)), {}, {}, {}, {}});
  }
  // FIRST_FRAME_MUPDF_GL=1 adds mupdf-gl (Debian's mupdf package) at 72 dpi as one more side,
  // the viewer a user would otherwise pick, started the same way and read off the same screen.
  const char* with_mupdf = std::getenv("FIRST_FRAME_MUPDF_GL");
  const bool mupdf_side = with_mupdf && *with_mupdf && std::strcmp(with_mupdf, "0") != 0;
  if (mupdf_side) sides.push_back({"mupdf-gl -r 72", {"/usr/bin/mupdf-gl", "-r", "72"}, {}, {}, {}, {}, {}});
  sides.push_back({"bare GLFW + OpenGL page viewer", {argv[0], "--bare"}, {}, {}, {}, {}, {}});
  Side& bare = sides.back();
  const Side* mupdf = mupdf_side ? &sides[sides.size() - 2] : nullptr;
  // The later starts' atlas files, left by a start before the runs.
  for (Side& side : sides) {
    if (side.cache.empty()) continue;
    const std::filesystem::path home = scratch / "fill";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / "runtime");
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    std::filesystem::copy_file(score, home / "score.pdf");
    const std::vector<std::string> env = {
        "HOME=" + home.string(), "ZORV_HISTORY_DIR=" + (home / "settings").string(),
        "XDG_RUNTIME_DIR=" + (home / "runtime").string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
        "XDG_CACHE_HOME=" + side.cache.string()};
    std::vector<std::string> args = side.argv;
    args.push_back((home / "score.pdf").string());
    if (!fill_cache(args, env, side.cache / "tessaline" / "fonts")) {
      std::fprintf(stderr, "bench_first_frame: %s left no atlas files to start with\n", side.argv[0].c_str());
      std::filesystem::remove_all(scratch);
      return 1;
    }
    std::filesystem::remove_all(home);
  }
  // FIRST_FRAME_WARM_GL=1: each side keeps its OpenGL's compiled programs from run to run, as a
  // user's second start finds them (the driver's cache folder of the side's own; one start of
  // every side before the runs fills it, uncounted).
  const char* warm_gl_env = std::getenv("FIRST_FRAME_WARM_GL");
  const bool warm_gl = warm_gl_env && *warm_gl_env && std::strcmp(warm_gl_env, "0") != 0;
  for (int i = 0; i < runs + (warm_gl ? 1 : 0); ++i) {
    // A fresh settings folder each run, and a runtime folder of its own, so that no other window
    // of the program takes the start over; the score is copied in, so nothing is written beside
    // the committed one.
    std::vector<std::optional<Timing>> got(sides.size());
    for (std::size_t k = 0; k < sides.size(); ++k) {
      const std::size_t at = (k + std::size_t(i)) % sides.size();
      const std::filesystem::path home = scratch / (std::to_string(i) + "-" + std::to_string(at));
      std::filesystem::create_directories(home / "runtime");
      std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
      const std::filesystem::path pdf = home / "score.pdf";
      std::filesystem::copy_file(score, pdf);
      // The first run's question of what the user plays comes up over the score it opens and hides
      // its staff from the screen reader: the settings hold only the two keys a settings file must
      // have, and a file's missing keys take values of a user who answered it.
      if (&sides[at] != &bare && &sides[at] != mupdf) {
        std::filesystem::create_directories(home / "settings");
        std::ofstream(home / "settings" / "history.json") << "{\"username\": \"\", \"items\": []}";
      }
      const std::vector<std::string> env = {
          "HOME=" + home.string(), "ZORV_HISTORY_DIR=" + (home / "settings").string(),
          "XDG_RUNTIME_DIR=" + (home / "runtime").string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
          "XDG_CACHE_HOME=" + (sides[at].cache.empty() ? home / "cache" : sides[at].cache).string(),
          // The OpenGL's compiled pixel programs are kept in the cache folder too: every start, of
          // either side, compiles its own afresh, so that a later start differs from a first one
          // only by the atlas files.
          "MESA_SHADER_CACHE_DIR=" + (warm_gl ? scratch / ("gl-cache-" + std::to_string(at)) : home / "gl-cache").string()};
      std::vector<std::string> args = sides[at].argv;
      args.push_back(pdf.string());
      got[at] = time_to_page(screen, args, env, cpu);
      // (the process is ended by now: its folder goes at once, as a long score's copies and
      // atlas files of every start would otherwise fill the disk before the runs end)
      std::error_code gone;
      std::filesystem::remove_all(home, gone);
    }
    if (warm_gl && i == 0) continue;  // the warming starts
    for (std::size_t k = 0; k < sides.size(); ++k) {
      if (!got[k]) continue;
      sides[k].wall.push_back(got[k]->wall);
      sides[k].cpu.push_back(got[k]->cpu);
      sides[k].threads.push_back(got[k]->threads);
      sides[k].minor_faults.push_back(got[k]->minor_faults);
      sides[k].major_faults.push_back(got[k]->major_faults);
      if (&sides[k] != &bare && got.back()) {
        sides[k].ratio.push_back(got[k]->wall / got.back()->wall);
        sides[k].cpu_ratio.push_back(got[k]->cpu / got.back()->cpu);
      }
    }
  }
  std::filesystem::remove_all(scratch);
  std::printf(
      "process start -> first frame showing page 1 (fresh processes on processor %d, in rotating turns; a first "
      "start builds its glyph atlases into an empty cache folder, a later start reads the files one left; %s)\n",
      cpu, warm_gl ? "every side keeps its compiled OpenGL programs from run to run" : "every start compiles its OpenGL programs afresh");
  for (const Side& side : sides) report(side.name.c_str(), side.wall);
  bool all = !bare.wall.empty();
  for (Side& side : sides) {
    if (&side == &bare) continue;
    if (side.wall.empty() || bare.wall.empty()) {
      all = false;
      continue;
    }
    std::sort(side.ratio.begin(), side.ratio.end());
    std::printf("%s: ratio of medians %.2fx (goal <= 1.2x); run by run [%.2f - %.2f]\n", side.name.c_str(),
                median(side.wall) / median(bare.wall), side.ratio.front(), side.ratio.back());
  }
  if (mupdf && !mupdf->wall.empty())
    for (const Side& side : sides) {
      if (&side == &bare || &side == mupdf || side.wall.empty()) continue;
      std::printf("%s: ratio of medians to mupdf-gl %.2fx\n", side.name.c_str(), median(side.wall) / median(mupdf->wall));
    }
  std::printf("processor time its threads had run by then:\n");
  for (const Side& side : sides) report(side.name.c_str(), side.cpu);
  for (Side& side : sides) {
    if (&side == &bare || side.cpu.empty() || bare.cpu.empty()) continue;
    std::sort(side.cpu_ratio.begin(), side.cpu_ratio.end());
    std::printf("%s: ratio of medians %.2fx; run by run [%.2f - %.2f]\n", side.name.c_str(),
                median(side.cpu) / median(bare.cpu), side.cpu_ratio.front(), side.cpu_ratio.back());
  }
  std::printf("page faults of its threads by then, median [lowest - highest], minor / major:\n");
  for (Side& side : sides) {
    if (side.minor_faults.empty()) continue;
    auto range = [](std::vector<double>& v) {
      std::sort(v.begin(), v.end());
      return std::make_pair(v.front(), v.back());
    };
    const double minor = median(side.minor_faults), major = median(side.major_faults);
    const auto [lo, hi] = range(side.minor_faults);
    const auto [mlo, mhi] = range(side.major_faults);
    std::printf("%-34s %8.0f [%.0f - %.0f] / %.0f [%.0f - %.0f]\n", side.name.c_str(), minor, lo, hi, major, mlo, mhi);
  }
  // Each thread's processor time by then, the median over the runs (a run without the thread
  // counts as none).
  for (const Side& side : sides) {
    std::vector<std::string> names;
    for (const auto& run : side.threads)
      for (const auto& [name, _] : run)
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    if (names.empty()) continue;
    std::printf("%s, processor time by thread (median ms, runs that had it):\n", side.name.c_str());
    for (const auto& name : names) {
      std::vector<double> v;
      for (const auto& run : side.threads) {
        double t = 0;
        for (const auto& [n, s] : run)
          if (n == name) t = s;
        v.push_back(t);
      }
      const auto had = std::count_if(v.begin(), v.end(), [](double t) { return t > 0; });
      std::printf("  %-20s %7.1f  (%td)\n", name.c_str(), median(v) * 1e3, had);
    }
  }
  return all ? 0 : 1;
}

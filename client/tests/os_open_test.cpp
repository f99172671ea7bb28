#include <gtest/gtest.h>

#include <algorithm>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <chrono>
#include <thread>

#include "client/src/os_open/macos/handover.hpp"
#include "client/src/os_open/os_open.hpp"
#include "client/tests/history_test_support.hpp"
#include "shared/src/student_link/student_link.hpp"

namespace client::os_open {
namespace {

using client::history::testing::spit;
using client::history::testing::TempDir;
namespace sh = platform::shell;
namespace fs = std::filesystem;

struct CountingSignal {
  std::atomic<int> wakes{0};
  std::shared_ptr<sh::RepaintSignal> signal =
      std::make_shared<sh::RepaintSignal>([] { return sh::Clock::now(); }, [this] { ++wakes; });
};

// The process's queues emptied, and the window's ask to come forward taken, where a test starts.
void empty_queues() {
  (void)drain();
  (void)drain_join_links();
  (void)take_front_ask();
}

// The context of the process's queues, set once. Returns 0 when every step behaved, else the
// number of the first step that did not. Run in a process of its own: nothing else set it.
int context_lifecycle() {
  empty_queues();
  TempDir dir;
  spit(dir / "a.pdf", "%PDF-1.4");
  spit(dir / "b.pdf", "%PDF-1.4");
  CountingSignal first, second;
  push((dir / "a.pdf").string());  // before the context: waits, no repaint
  if (first.wakes != 0) return 1;
  if (drain() != std::vector<std::string>{(dir / "a.pdf").string()}) return 2;
  set_context(sh::RepaintHandle(first.signal));
  set_context(sh::RepaintHandle(second.signal));  // the first one stays
  push((dir / "b.pdf").string());
  if (first.wakes != 1 || second.wakes != 0) return 3;
  if (!first.signal->peek().now) return 4;
  if (!push_join_link("tessaline://join/ABC123") || first.wakes != 2) return 5;
  return 0;
}

TEST(OsOpen, ContextLifecycle) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: the context is the process's
  EXPECT_EXIT(std::_Exit(context_lifecycle()), ::testing::ExitedWithCode(0), "");
}

TEST(OsOpen, QueuesKeepOrderAndTakeOnlyRegularFiles) {
  empty_queues();
  TempDir dir;
  spit(dir / "one.pdf", "x");
  spit(dir / "two.pdf", "x");
  push((dir / "one.pdf").string());
  push(dir.path().string());             // a folder
  push((dir / "missing.pdf").string());  // not there
  push((dir / "two.pdf").string());
  EXPECT_EQ(drain(), (std::vector<std::string>{(dir / "one.pdf").string(), (dir / "two.pdf").string()}));
  EXPECT_TRUE(drain().empty());
}

TEST(OsOpen, JoinLinks) {
  empty_queues();
  EXPECT_TRUE(push_join_link("  https://tessaline.app/join/anna-lee-4k2  "));
  EXPECT_FALSE(push_join_link("https://example.com/page"));
  EXPECT_FALSE(push_join_link("hello world"));
  EXPECT_FALSE(push_join_link("tessaline://join/abc%41123"));        // not decoded: "%" is no code letter
  EXPECT_TRUE(push_join_link("tessaline://join/abc123?via=a%20b"));  // escapes stay as they are
  // Unicode white space at the ends (a no-break space, an ideographic space) goes as well.
  EXPECT_TRUE(push_join_link("\u00A0tessaline://join/ROOM42\u3000"));
  EXPECT_EQ(drain_join_links(),
            (std::vector<std::string>{"https://tessaline.app/join/anna-lee-4k2", "tessaline://join/abc123?via=a%20b",
                                      "tessaline://join/ROOM42"}));
}

TEST(OsOpen, FileArguments) {
  TempDir dir;
  spit(dir / "xA.pdf", "x");
  spit(dir / "Song Book.pdf", "x");
  const std::string url = "file://" + (dir / "x%41.pdf").string();
  const std::string spaced = "file://" + (dir / "Song%20Book.pdf").string();
  EXPECT_TRUE(file_args({"-psn_0_12345", (dir / "missing.pdf").string()}).empty());
  EXPECT_EQ(file_args({url, dir.path().string(), spaced, (dir / "xA.pdf").string()}),
            (std::vector<std::string>{(dir / "xA.pdf").string(), (dir / "Song Book.pdf").string(),
                                      (dir / "xA.pdf").string()}));
  EXPECT_EQ(link_args({"tessaline://join/ABC123", url, "/a/b.pdf", "-psn_1"}),
            std::vector<std::string>{"tessaline://join/ABC123"});
}

// A second start hands over whatever its arguments name, folders too, as absolute paths; links
// go as links and a plain name of nothing stays behind, while a file URL goes even when nothing is
// there (the window names it, then drops it).
TEST(OsOpen, HandedPaths) {
  TempDir dir;
  spit(dir / "Song Book.pdf", "x");
  std::filesystem::create_directory(dir / "folder");
  const std::string spaced = "file://" + (dir / "Song%20Book.pdf").string();
  const std::string gone = "file://" + (dir / "Gone%20Song.pdf").string();
  using K = HandedArg::Kind;
  const auto handed = handed_args({"-psn_0_12345", (dir / "folder").string(), spaced, (dir / "missing.pdf").string(),
                                   "tessaline://join/ABC123", ".", gone});
  EXPECT_EQ(handed, (std::vector<HandedArg>{{K::File, (dir / "folder").string()},
                                            {K::File, (dir / "Song Book.pdf").string()},
                                            {K::Link, "tessaline://join/ABC123"},
                                            {K::File, std::filesystem::absolute(".").string()},
                                            {K::File, (dir / "Gone Song.pdf").string()}}));
}

TEST(OsOpen, PercentDecode) {
  const struct {
    std::string in, out;
  } cases[] = {{"a%2", "a%2"},       {"%e2%82%ac", "\u20ac"}, {"%ff", "\ufffd"},
               {"a+b%20c", "a+b c"}, {"%zz%4", "%zz%4"},      {"%41%4a%4A", "AJJ"}};
  for (const auto& c : cases) EXPECT_EQ(percent_decode(c.in), c.out) << c.in;
}

TEST(OsOpen, JoinSlugForms) {
  using namespace shared::student_link;
  const struct {
    std::string text;
    std::optional<JoinTarget> want;
  } cases[] = {
      {"https://tessaline.app/join/anna-lee-4k2", Student{"anna-lee-4k2"}},
      {"https://tessaline.app/join/Anna-Lee-4K2/?from=1&until=2#x", Student{"anna-lee-4k2"}},
      {"HTTPS://TESSALINE.APP:443/join/Xy7Rt9", Room{"XY7RT9"}},
      {"https://www.tessaline.org/join/abcdef", Room{"ABCDEF"}},
      {"https://app.tessaline.app/join/abcdef", std::nullopt},
      {"http://localhost:3000/join/abc-def", Student{"abc-def"}},
      {"http://127.0.0.1/join/abc-def", Student{"abc-def"}},
      {"tessaline.app/join/abc-def", Student{"abc-def"}},
      {"join/abc-def", std::nullopt},
      {"/join/abcdef", Room{"ABCDEF"}},
      {"/join/abcdef//", std::nullopt},
      {"tessaline://join/abc123", Room{"ABC123"}},
      {"TESSALINE://join/abc123", Room{"ABC123"}},
      {"tessaline://rooms/abc123", std::nullopt},
      {"ftp://tessaline.app/join/abc123", std::nullopt},
      {"/join/", std::nullopt},
      {"/join//", std::nullopt},
      {"abc-def", Student{"abc-def"}},
      {"abcdef", Room{"ABCDEF"}},
      {"abcde", std::nullopt},
      {"abcdefghijklmnopq", std::nullopt},
      {"abc--def", std::nullopt},
      {"-abc", std::nullopt},
      {"abc-", std::nullopt},
      {"abc_def", std::nullopt},
      {std::string(31, 'a') + "-" + std::string(32, 'b'), Student{std::string(31, 'a') + "-" + std::string(32, 'b')}},
      {std::string(32, 'a') + "-" + std::string(32, 'b'), std::nullopt},
      {" \t abcdef \n", Room{"ABCDEF"}},
      {"abc def", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_join_slug(c.text), c.want) << c.text;
  EXPECT_EQ(student_join_url("https://tessaline.app///", "Abc-d"), "https://tessaline.app/join/Abc-d");
  EXPECT_EQ(student_join_url("https://tessaline.app", "a-b"), "https://tessaline.app/join/a-b");
}

namespace {

// A hand-over of these files, then these links.
macos::Handover handing(const std::vector<std::string>& files, const std::vector<std::string>& links) {
  macos::Handover h;
  for (const auto& f : files) h.asked.push_back({HandedArg::Kind::File, f});
  for (const auto& l : links) h.asked.push_back({HandedArg::Kind::Link, l});
  return h;
}

}  // namespace

TEST(OsOpenHandover, EncodingRoundTrips) {
  // Files and links mixed keep their order on the wire.
  macos::Handover h;
  h.asked = {{HandedArg::Kind::File, "/a b.pdf"},
             {HandedArg::Kind::Link, "tessaline://join/ABC123"},
             {HandedArg::Kind::File, "/c\n.pdf"}};
  EXPECT_EQ(macos::decode(macos::encode(h)).asked, h.asked);
  using namespace std::string_literals;
  EXPECT_EQ(macos::encode(h), "F/a b.pdf\0Ltessaline://join/ABC123\0F/c\n.pdf\0"s);
  EXPECT_TRUE(macos::decode("Fcut-off").asked.empty());
}

TEST(OsOpenHandover, SecondStartReachesTheQueues) {
  empty_queues();
  TempDir dir;
  spit(dir / "score.pdf", "%PDF-1.4");
  const auto socket = dir.path() / "rt" / "open.sock";
  EXPECT_EQ(macos::hand_over(socket, {}).value_or(true), false);  // nobody listens yet
  auto listener = macos::install(socket);
  ASSERT_TRUE(listener) << listener.error();
  EXPECT_FALSE(macos::install(socket));  // one window per socket
  ::testing::internal::CaptureStderr();
  auto sent = macos::hand_over(socket, handing({(dir / "score.pdf").string(), (dir / "gone.pdf").string()},
                                                {"tessaline://join/ROOM42", "https://example.com/"}));
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(sent) << sent.error();
  EXPECT_NE(said.find("[os_open] asked to open join link tessaline://join/ROOM42\n"), std::string::npos) << said;
  EXPECT_EQ(said.find("example.com"), std::string::npos) << "a link that is no join link is dropped silently\n"
                                                           << said;
  EXPECT_TRUE(*sent);
  // hand_over returns once the window has queued everything.
  EXPECT_EQ(drain(), std::vector<std::string>{(dir / "score.pdf").string()});
  EXPECT_EQ(drain_join_links(), std::vector<std::string>{"tessaline://join/ROOM42"});
  struct stat st {};
  ASSERT_EQ(::stat(socket.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);  // the socket's folder is private
}

// Each hand-over, an empty one too, asks the queue to bring the window to the front once
// everything in it is queued; a handed file is named as asked for, even when it is then dropped as
// no file.
TEST(OsOpenHandover, EachHandoverBringsTheWindowToTheFront) {
  empty_queues();
  TempDir dir;
  spit(dir / "score.pdf", "%PDF-1.4");
  std::filesystem::create_directories(dir / "folder.pdf");
  const auto socket = dir.path() / "rt" / "open.sock";
  auto listener = macos::install(socket);
  ASSERT_TRUE(listener) << listener.error();
  EXPECT_FALSE(take_front_ask()) << "nothing handed over yet";
  ::testing::internal::CaptureStderr();
  auto first = macos::hand_over(socket, handing({(dir / "score.pdf").string(), (dir / "folder.pdf").string()}, {}));
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(first) << first.error();
  // hand_over returns once the window has queued everything and asked to come forward.
  EXPECT_TRUE(take_front_ask());
  EXPECT_FALSE(take_front_ask()) << "taken once";
  EXPECT_EQ(drain(), std::vector<std::string>{(dir / "score.pdf").string()}) << "the folder is not queued";
  EXPECT_NE(said.find("[os_open] Finder asked to open " + (dir / "score.pdf").string() + "\n"), std::string::npos)
      << said;
  EXPECT_NE(said.find("[os_open] Finder asked to open " + (dir / "folder.pdf").string() + "\n"), std::string::npos)
      << said;
  auto empty = macos::hand_over(socket, {});
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_TRUE(take_front_ask()) << "an empty hand-over asks too";
}

// A window that listens before its start is over and serves only later: a second start in
// between finds it listening, waits in the backlog, and is served whole once serving begins.
TEST(OsOpenHandover, AHandoverSentBeforeServingWaitsAndArrives) {
  empty_queues();
  TempDir dir;
  spit(dir / "score.pdf", "%PDF-1.4");
  const auto socket = dir.path() / "rt" / "open.sock";
  macos::ListenOptions later;
  later.serve_at_once = false;
  auto listener = macos::install(socket, later);
  ASSERT_TRUE(listener) << listener.error();
  std::promise<base::Result<bool>> result;
  auto sent = result.get_future();
  std::thread second([&] { result.set_value(macos::hand_over(socket, handing({(dir / "score.pdf").string()}, {}))); });
  EXPECT_EQ((*listener)->received(), 0);  // nothing serves it yet
  EXPECT_TRUE(drain().empty());
  (*listener)->serve();
  (*listener)->serve();  // a second call changes nothing
  const auto got = sent.get();
  second.join();
  ASSERT_TRUE(got) << got.error();
  EXPECT_TRUE(*got);
  EXPECT_EQ((*listener)->received(), 1);
  EXPECT_EQ(drain(), std::vector<std::string>{(dir / "score.pdf").string()});
}

// A window that asks for its hand-overs to be taken by a frame: what a frame takes is answered
// as taken; what no frame takes in time (the window is closing) is taken back out of the queues
// and answered as not taken, so that the second start opens it itself and nothing is lost.
TEST(OsOpenHandover, AHandoverNoFrameTakesGoesBackToTheStartThatSentIt) {
  empty_queues();
  TempDir dir;
  spit(dir / "score.pdf", "%PDF-1.4");
  const auto socket = dir.path() / "rt" / "open.sock";
  auto listener = macos::install(socket, {.taken_within = std::chrono::milliseconds(300)});
  ASSERT_TRUE(listener) << listener.error();
  const macos::Handover handover = handing({(dir / "score.pdf").string()}, {"tessaline://join/ROOM42"});

  // A window whose frames go on: taken.
  std::atomic<bool> framing{true};
  std::vector<std::string> files, links;
  std::thread frames([&] {
    while (framing) {
      for (std::string& f : drain()) files.push_back(std::move(f));
      for (std::string& l : drain_join_links()) links.push_back(std::move(l));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  auto taken = macos::hand_over(socket, handover);
  framing = false;
  frames.join();
  ASSERT_TRUE(taken) << taken.error();
  EXPECT_TRUE(*taken);
  EXPECT_EQ(files, std::vector<std::string>{(dir / "score.pdf").string()});
  EXPECT_EQ(links, std::vector<std::string>{"tessaline://join/ROOM42"});

  // A window that draws no more frames: given back, and gone from its queues.
  auto given_back = macos::hand_over(socket, handover);
  ASSERT_TRUE(given_back) << given_back.error();
  EXPECT_FALSE(*given_back) << "the second start opens the score itself";
  EXPECT_TRUE(drain().empty());
  EXPECT_TRUE(drain_join_links().empty());
  // The window still answers that it listens: the second start does not take its socket.
  auto alive = macos::hand_over(socket, {});
  ASSERT_TRUE(alive) << alive.error();
  EXPECT_TRUE(*alive);
}

TEST(OsOpenHandover, StaleSocketIsReplaced) {
  TempDir dir;
  const auto socket = dir.path() / "rt" / "open.sock";
  {
    auto first = macos::install(socket);
    ASSERT_TRUE(first);
  }
  // A socket file left behind by a window that ended.
  ::mkdir((dir.path() / "rt").c_str(), 0700);
  spit(socket, "");
  auto second = macos::install(socket);
  ASSERT_TRUE(second) << second.error();
  auto sent = macos::hand_over(socket, {});
  ASSERT_TRUE(sent);
  EXPECT_TRUE(*sent);
}

// A listener of our own in a folder that fails the checks (someone else's folder is simulated by
// the two faults a user can see: a folder others may enter, and a link to a folder).
TEST(OsOpenHandover, NothingIsHandedToASocketInAFolderThatIsNotPrivate) {
  TempDir dir;
  spit(dir / "score.pdf", "%PDF-1.4");
  struct Case {
    const char* what;
    std::function<void(const fs::path& folder)> make;
    bool listening_refused;  // a folder of ours open to others is made private when listening
  };
  const Case cases[] = {
      {"open to others", [](const fs::path& f) { ::chmod(f.c_str(), 0755); }, false},
      {"a link to the folder",
       [](const fs::path& f) {
         fs::rename(f, f.string() + "-real");
         fs::create_directory_symlink(f.string() + "-real", f);
       },
       true},
  };
  for (const auto& c : cases) {
    const fs::path folder = dir.path() / (std::string("rt-") + c.what);
    const fs::path socket = folder / "open.sock";
    empty_queues();
    auto listener = macos::install(socket);
    ASSERT_TRUE(listener) << listener.error();
    c.make(folder);
    auto sent = macos::hand_over(socket, handing({(dir / "score.pdf").string()}, {}));
    ASSERT_FALSE(sent) << c.what;
    EXPECT_NE(sent.error().find("is not"), std::string::npos) << sent.error();
    EXPECT_EQ((*listener)->received(), 0) << c.what;
    EXPECT_TRUE(drain().empty()) << c.what;
    auto second = macos::install(folder / "other.sock");
    EXPECT_EQ(!second, c.listening_refused) << c.what;
  }
}

TEST(OsOpenHandover, ASlowClientIsCutOffAndTheNextStartGetsThrough) {
  empty_queues();
  TempDir dir;
  spit(dir / "score.pdf", "%PDF-1.4");
  const auto socket = dir.path() / "rt" / "open.sock";
  auto listener = macos::install(socket, {.read_deadline = std::chrono::milliseconds(300)});
  ASSERT_TRUE(listener) << listener.error();
  // A client that connects and trickles a byte now and then, for far longer than a hand-over may take.
  std::atomic<bool> connected{false}, cut_off{false};
  std::thread slow([&] {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socket.c_str(), sizeof addr.sun_path - 1);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd);
      connected = true;
      return;
    }
    connected = true;
    for (int i = 0; i < 400; ++i) {  // up to twenty seconds
      if (::send(fd, "F", 1, MSG_NOSIGNAL) < 0) {
        cut_off = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::close(fd);
  });
  while (!connected) std::this_thread::yield();
  auto sent = macos::hand_over(socket, handing({(dir / "score.pdf").string()}, {}));
  slow.join();
  ASSERT_TRUE(sent) << sent.error();
  EXPECT_TRUE(*sent);
  EXPECT_TRUE(cut_off);  // the window closed the slow connection
  EXPECT_EQ(drain(), std::vector<std::string>{(dir / "score.pdf").string()});
}

// The queues have no length limit: a batch of thousands of files and links is taken whole, in
// its order, and so is a small one after it.
TEST(OsOpenHandover, AHandoverOfManyFilesAndLinksIsTakenWhole) {
  empty_queues();
  TempDir dir;
  spit(dir / "score.pdf", "%PDF-1.4");
  spit(dir / "last.pdf", "%PDF-1.4");
  const auto socket = dir.path() / "rt" / "open.sock";
  auto listener = macos::install(socket);
  ASSERT_TRUE(listener) << listener.error();
  std::vector<std::string> sent_files(5000, (dir / "score.pdf").string());
  sent_files.push_back((dir / "last.pdf").string());
  std::vector<std::string> sent_links(5000, "tessaline://join/ROOM42");
  sent_links.push_back("tessaline://join/LAST42");
  const macos::Handover many = handing(sent_files, sent_links);
  auto sent = macos::hand_over(socket, many);
  ASSERT_TRUE(sent) << sent.error();
  EXPECT_TRUE(*sent);
  const std::vector<std::string> files = drain();
  ASSERT_EQ(files.size(), 5001u);
  EXPECT_EQ(files.back(), (dir / "last.pdf").string());
  const std::vector<std::string> links = drain_join_links();
  ASSERT_EQ(links.size(), 5001u);
  EXPECT_EQ(links.back(), "tessaline://join/LAST42");
  sent = macos::hand_over(socket, handing({(dir / "score.pdf").string()}, {"tessaline://join/ROOM42"}));
  ASSERT_TRUE(sent);
  EXPECT_EQ(drain().size(), 1u);
  EXPECT_EQ(drain_join_links().size(), 1u);
}

// A second start given links and files mixed: the window names each and queues it in the order of
// the arguments, a link before the file after it.
TEST(OsOpenHandover, FilesAndLinksAreTakenInTheOrderOfTheArguments) {
  empty_queues();
  TempDir dir;
  spit(dir / "a.pdf", "%PDF-1.4");
  spit(dir / "b.pdf", "%PDF-1.4");
  const auto socket = dir.path() / "rt" / "open.sock";
  auto listener = macos::install(socket);
  ASSERT_TRUE(listener) << listener.error();
  const macos::Handover handover{
      handed_args({"tessaline://join/ROOM42", (dir / "a.pdf").string(), "tessaline://join/LAST42",
                   (dir / "b.pdf").string()})};
  ::testing::internal::CaptureStderr();
  auto sent = macos::hand_over(socket, handover);
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(sent) << sent.error();
  const std::string lines[] = {"[os_open] asked to open join link tessaline://join/ROOM42\n",
                               "[os_open] Finder asked to open " + (dir / "a.pdf").string() + "\n",
                               "[os_open] asked to open join link tessaline://join/LAST42\n",
                               "[os_open] Finder asked to open " + (dir / "b.pdf").string() + "\n"};
  std::size_t at = 0;
  for (const std::string& line : lines) {
    const std::size_t found = said.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "in order, in\n" << said;
    at = found + line.size();
  }
  EXPECT_EQ(drain(), (std::vector<std::string>{(dir / "a.pdf").string(), (dir / "b.pdf").string()}));
  EXPECT_EQ(drain_join_links(), (std::vector<std::string>{"tessaline://join/ROOM42", "tessaline://join/LAST42"}));
}

// A hand-over's names reach the log with their control characters escaped: a name cannot end
// its line and forge another, nor send the terminal a command.
TEST(OsOpenHandover, HandedNamesAreEscapedInTheLog) {
  empty_queues();
  TempDir dir;
  const std::string forged = (dir / "x.pdf\n[os_open] asked to open evil.pdf").string();
  const std::string titled = (dir / "\x1b]0;owned\x07.pdf").string();
  spit(forged, "%PDF-1.4");
  spit(titled, "%PDF-1.4");
  const auto socket = dir.path() / "rt" / "open.sock";
  auto listener = macos::install(socket);
  ASSERT_TRUE(listener) << listener.error();
  ::testing::internal::CaptureStderr();
  auto sent = macos::hand_over(socket, handing({forged, titled}, {"tessaline://join/\x1b[2J"}));
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(sent) << sent.error();
  EXPECT_EQ(drain(), (std::vector<std::string>{forged, titled}));  // the names themselves are kept
  EXPECT_NE(
      said.find("[os_open] Finder asked to open " + (dir / "x.pdf\\x0a[os_open] asked to open evil.pdf").string() + "\n"),
      std::string::npos)
      << said;
  EXPECT_NE(said.find("[os_open] Finder asked to open " + (dir / "\\x1b]0;owned\\x07.pdf").string() + "\n"), std::string::npos) << said;
  EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
  EXPECT_EQ(said.find('\x07'), std::string::npos) << said;
  // The two files' lines; the link, no link to join a room, is dropped without a line.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
}

}  // namespace
}  // namespace client::os_open

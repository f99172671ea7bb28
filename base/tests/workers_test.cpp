#include "base/src/workers.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

namespace {

// The owner going away waits for a job still running: what the job writes is seen afterwards.
TEST(Workers, TheOwnerWaitsForEveryJobItStarted) {
  std::atomic<int> done{0};
  std::promise<void> go;
  std::shared_future<void> gate = go.get_future().share();
  std::thread releaser;
  {
    base::Workers workers;
    for (int i = 0; i < 4; ++i)
      workers.spawn([&done, gate] {
        gate.wait();
        done.fetch_add(1);
      });
    // Released only once the destructor below is under way.
    releaser = std::thread([&go] { go.set_value(); });
  }
  EXPECT_EQ(done.load(), 4);
  releaser.join();
}

// The owner's end raises the stop flag of a job that can be given up before it waits: a job that
// would run until told otherwise ends.
TEST(Workers, TheOwnerStopsJobsThatCanBeGivenUpBeforeItWaits) {
  auto stop = std::make_shared<std::atomic<bool>>(false);
  std::atomic<bool> saw_stop{false};
  std::promise<void> started;
  {
    base::Workers workers;
    workers.spawn(
        [stop, &saw_stop, &started] {
          started.set_value();
          while (!stop->load()) std::this_thread::yield();
          saw_stop = true;
        },
        stop);
    started.get_future().wait();
  }
  EXPECT_TRUE(saw_stop.load());
  EXPECT_TRUE(stop->load());
}

// A job that starts another on the same owner is waited for too.
TEST(Workers, JoinWaitsForJobsStartedByJobs) {
  std::atomic<bool> inner_ran{false};
  base::Workers workers;
  workers.spawn([&] { workers.spawn([&] { inner_ran = true; }); });
  workers.join();
  EXPECT_TRUE(inner_ran.load());
}

// Ended threads are joined as new ones start, and what a job captured is released when it ends.
TEST(Workers, EndedJobsAreCollectedAndReleaseWhatTheyHeld) {
  base::Workers workers;
  auto held = std::make_shared<int>(7);
  std::weak_ptr<int> watch = held;
  std::promise<void> ran;
  workers.spawn([held = std::move(held), &ran] { ran.set_value(); });
  ran.get_future().wait();
  workers.join();
  EXPECT_TRUE(watch.expired());
  for (int i = 0; i < 50; ++i) workers.spawn([] {});
  workers.join();
}

// The last owner of a set of workers may be one of its own jobs: the owner's end cannot wait for
// that job's thread (it would wait for itself), and the program goes on.
TEST(Workers, AnOwnerDroppedByItsOwnJobDoesNotWaitForThatJob) {
  auto workers = std::make_shared<base::Workers>();
  std::weak_ptr<base::Workers> watch = workers;
  std::promise<void> release;
  std::promise<void> dropped;
  auto done = dropped.get_future();
  workers->spawn([w = workers, go = release.get_future().share(), &dropped]() mutable {
    go.wait();
    w.reset();  // the last owner: the owner ends on this job's thread
    dropped.set_value();
  });
  workers.reset();
  release.set_value();
  done.wait();
  EXPECT_TRUE(watch.expired());
}

// A job whose thread the system refuses is the caller's to hear about: the start throws, the
// threads that had ended are joined all the same, and the owner is left as it was. The child gives
// up root and, once its first job has ended, is allowed no new threads at all.
TEST(Workers, AThreadRefusedLeavesTheOwnerAsItWas) {
  pid_t child = fork();
  if (child == 0) {
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    // The job notes its thread's id; it has ended once the kernel no longer lists that thread
    // (a sanitizer may keep threads of its own beside it, so the count of threads tells nothing).
    std::atomic<pid_t> job_thread{0};
    base::Workers workers;
    workers.spawn([&job_thread] { job_thread = static_cast<pid_t>(syscall(SYS_gettid)); });
    const auto ended = [&job_thread] {
      const pid_t tid = job_thread.load();
      return tid != 0 && !std::filesystem::exists("/proc/self/task/" + std::to_string(tid));
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ended() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    if (!ended()) _exit(4);
    rlimit none{0, 0};
    if (setrlimit(RLIMIT_NPROC, &none) != 0) _exit(5);
    bool refused = false;
    try {
      workers.spawn([] { std::_Exit(6); });
    } catch (const std::system_error&) {
      refused = true;
    }
    workers.join();
    _exit(refused ? 0 : 7);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the child was ended instead of hearing the refusal";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Starts jobs with the address space the process has now and 1 MiB more: a new thread's stack
// (8 MiB) does not fit.
void spawn_without_room_for_a_stack() {
  base::Workers workers;
  long pages = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (1u << 20);
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = room;
  setrlimit(RLIMIT_AS, &limit);
  // Threads that ended leave their stacks for the next ones: those in flight at once need new ones.
  for (int i = 0; i < 16; ++i)
    base::spawn_or_end(workers, [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); });
}

// A job the program cannot go on without, whose thread cannot be started, ends the program with
// "failed to spawn thread"; one that starts runs.
TEST(WorkersDeathTest, AThreadThatCannotBeStartedEndsTheProgramWithItsReason) {
  std::atomic<bool> ran{false};
  {
    base::Workers workers;
    base::spawn_or_end(workers, [&ran] { ran = true; });
  }
  EXPECT_TRUE(ran);
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer gives each thread that starts a stack of its own for the frames of returned
  // calls (about 11 MiB): under the limit that allocation can fail in a thread that did start (on
  // a stack an ended thread left) before the start under test fails. The dying child is started
  // afresh with that detection off, so that only the threads' own stacks meet the limit.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string options = std::string(asan ? asan : "") + ":detect_stack_use_after_return=0";
  ::setenv("ASAN_OPTIONS", options.c_str(), 1);
#endif
  EXPECT_DEATH(spawn_without_room_for_a_stack(), "failed to spawn thread");
}

}  // namespace

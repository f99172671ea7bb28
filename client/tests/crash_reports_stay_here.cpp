// The client's test program is a sandboxed run: a crash report a test provokes (a failed load, a
// failure escaping a worker) is written to standard error and never sent. Set before main, while
// the program is one thread; a test that sends a report to its own server lifts the sandbox for
// that report and puts it back.
#include "client/src/crash/crash.hpp"

namespace client::crash {
namespace {

struct ReportsStayHere {
  ReportsStayHere() { set_crash_sandboxed(true); }
};

const ReportsStayHere the_sandbox;

}  // namespace
}  // namespace client::crash

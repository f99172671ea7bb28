#pragma once
// Crash reports of the whole process: a hook that turns a failure escaping any thread (an
// exception nobody caught, which ends in std::terminate) into a report with its paths redacted,
// and the sending of one report to the collaboration server on a connection of its own.
//
// A report leaves the machine unless the process is sandboxed (the headless test driver, a test
// program); there it goes to standard error alone.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace client::crash {

inline constexpr std::chrono::seconds kSendLimit{3};

// Installs the hook once for the process (later calls do nothing). The hook chains the handler
// that was installed before it, which then ends the process as it would have.
void install_panic_hook();

// The user name reports carry: "Anonymous" until set; a blank name changes nothing.
std::string crash_user();
void set_crash_user(const std::string& name);

// Whether reports may be sent: not in a sandboxed run. A run is not sandboxed until told so.
void set_crash_sandboxed(bool sandboxed);
bool crash_reports_leave_machine();

// The calling thread's name: "main" for the main thread, the name the system was given for it
// when one was set (cut at 15 bytes), else "<unnamed>".
std::string current_thread_name();

// The bytes of one crash report message: user, "macos" and the report.
std::vector<uint8_t> encode_crash_report(const std::string& user, const std::string& report);
// Sends one report and returns when the sending ended or after at most kSendLimit. Sent only when
// reports may leave the machine (else printed on standard error), and in a scripted run only to a
// test-safe address.
void send_crash_report_blocking(std::string user, std::string report);

// A failure the application reports itself, under `user`, the settings' user name as it is now
// (empty when none is set): a network thread of the collaboration connection's kind of its own
// (not the room's) connects, sends the report as its first message and ends, and the caller lets
// it go at once, so that it never waits; `repaint` is what that thread may ask of the window.
// Printed instead when reports stay here.
void report_in_background(std::string text, std::string user, std::function<void()> repaint = {});

// The report of the failure being handled on this thread: message (redacted), location, thread,
// version, platform and the stack trace, as the hook composes it.
std::string compose_report(const std::exception_ptr& failure);

}  // namespace client::crash

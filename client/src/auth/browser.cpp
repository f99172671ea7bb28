/*
 * Starts xdg-open on an https address and waits for it to end, so the caller learns of a failed
 * start as well as a failed hand-over.
 */
#include "client/src/auth/browser.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>

#include <fmt/format.h>

extern char** environ;

namespace client::auth {

base::Result<void> open_in_browser(const std::string& url) {
  if (url.rfind("https://", 0) != 0) return base::err("only secure (https) addresses are opened");
  char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  // posix_spawnp returns its error number, so the text comes from rc and not from errno.
  if (rc != 0) return base::err(fmt::format("xdg-open could not be started ({})", std::strerror(rc)));
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return base::err(std::strerror(errno));
  // An end by signal has no exit code and is reported as -1.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return base::err(fmt::format("xdg-open ended with status {}", WIFEXITED(status) ? WEXITSTATUS(status) : -1));
  return base::ok();
}

}  // namespace client::auth

#pragma once

namespace client::sync {

// OpenSSL frees its global tables from an exit handler. The network thread and the account
// workers are never joined, so one may still be inside a handshake or loading the system's
// certificates while the program (or a test run) returns from main: it then reads freed tables and
// the program crashes on its way out. Asking OpenSSL, before anything else starts it, not to install
// that handler leaves its tables alive until the process is gone, which costs nothing at exit.
//
// Runs by itself when the program is loaded (this file's constructor); calling it again is free.
// Code that uses TLS calls it, so that every program doing so links the constructor in.
void keep_tls_tables_until_exit();

}  // namespace client::sync

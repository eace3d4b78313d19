/*
 * Puts a handler on the signals still at their default action; it writes the reset sequence,
 * restores the default and raises the signal again, so the process still ends by it.
 */
#include "textrt/terminal_signals.h"

#include <signal.h>
#include <unistd.h>

#include <initializer_list>

namespace textrt {

namespace {

constexpr char kReset[] = "\x1b[0m\x1b[?25h\r\n";

extern "C" void on_signal(int signal_number) {
  ssize_t ignored = ::write(STDOUT_FILENO, kReset, sizeof kReset - 1);
  (void)ignored;
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

}  // namespace

void restore_terminal_on_signals() {
  for (int s : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    // A signal that is ignored, as SIGHUP is under nohup, stays ignored.
    if (::sigaction(s, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    ::sigaction(s, &action, nullptr);
  }
}

}  // namespace textrt

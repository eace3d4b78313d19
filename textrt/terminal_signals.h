// Leaves the terminal usable when the program is interrupted while the
// screen is drawn live: colours reset, cursor shown, on a fresh line.
#pragma once

namespace textrt {

// For SIGINT, SIGTERM and SIGHUP, where the default action is in place: the
// handler writes the reset sequence to standard output and then dies of the
// signal as before.
void restore_terminal_on_signals();

}  // namespace textrt

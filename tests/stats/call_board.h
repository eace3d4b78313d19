// A small board read call by call: three node logs with both line shapes of
// the later board version, names with code page bytes, a call over
// midnight, calls the logs do not close, the sysop's own call and ties.
#pragma once

#include <string>
#include <vector>

namespace norvane::testing {

// An event line of the later board version: the text in columns 7 to 53
// (cut there), a blank, the time "HH:MM:SS" in columns 55 to 62.
inline std::string stamped(const std::string& text, const std::string& time) {
  std::string line = "      " + text.substr(0, 47);
  line.resize(53, ' ');
  return line + " " + time;
}

// Node 1, the earlier shape: RAY COOK over midnight, the sysop at the
// keyboard, then ÅSA BJÖRK (code page 437 bytes 8F and 99) whose call the
// log's end cuts off.
inline std::vector<std::string> call_board_node1() {
  return {
      "**************************************************************",
      "12-20-93 (23:50) (1) RAY COOK (14400E) (G) JACKSON, TN",
      "      Opened Door (LORD) at 23:55",
      "      Back from DOS at 00:10",
      "      (D) SHOWFR11.ZIP  Completed using Z (B)  T/E=1  CPS=1877",
      "      Minutes Used: 25",
      "12-21-93 (00:15) (1) RAY COOK Off Normally",
      "12-21-93 (08:00) (1) SYSOP (Local) (G) HOME",
      "      Message Left: 100",
      "      Minutes Used: 5",
      "12-21-93 (08:05) (1) SYSOP Off Normally",
      "12-21-93 (09:00) (1) \x8fSA BJ\x99RK (2400) (N) MALM\x99",
      "      (U) NEWFILE.ZIP  Aborted using Z (B)  T/E=3",
      "      Comment Left: 101",
  };
}

// Node 2, the later shape with time-stamped events: a door timed by the
// stamps alone, a transfer line cut before its rate, a dropped carrier, and
// a first call at the keyboard with "* NEW USER *" in place of the city.
inline std::vector<std::string> call_board_node2() {
  return {
      "12-21-93 (10:00) (2) LISA MORGAN (9600E) (G) BOISE, ID",
      stamped("Opened Door (TW2002)", "10:05:00"),
      stamped("Back from DOS", "10:17:59"),
      stamped("(D) PKZ204G.EXE  Completed using Z (B)  T/E=1  CPS=1100", "10:19:30"),
      stamped("Minutes Used: 20", "10:20:00"),
      "12-21-93 (10:20) (2) LISA MORGAN Off Abnormally",
      "12-21-93 (11:00) (2) JANE DOE (Local) (G) * NEW USER *",
      stamped("Operator Paged at 11:01", "11:01:10"),
      stamped("Minutes Used: 3", "11:03:00"),
      "12-21-93 (11:03) (2) JANE DOE Off Normally",
  };
}

// Node 3, the one-node shape (no "(n)", two blanks after the time): its
// calls belong to the node whose log it is. LISA MORGAN's call ends at the
// next logon line.
inline std::vector<std::string> call_board_node3() {
  return {
      "12-21-93 (12:00)  TOM BAKER (2400) (G) AKRON, OH",
      "      Bulletin Read: 3",
      "      Minutes Used: 10",
      "12-21-93 (12:10)  TOM BAKER Off Normally",
      "12-21-93 (13:00)  RAY COOK (1200) (G) JACKSON, TN",
      "      Minutes Used: 7",
      "12-21-93 (13:07)  RAY COOK Off Normally",
      "12-21-93 (14:00)  LISA MORGAN (2400) (G) BOISE, ID",
      "12-21-93 (14:30)  KIM ROSS (2400) (G) RENO, NV",
      "      Minutes Used: 4",
      "12-21-93 (14:34)  KIM ROSS Off Normally",
  };
}

}  // namespace norvane::testing

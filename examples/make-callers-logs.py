#!/usr/bin/env python3
"""Writes the example board's three callers logs, CALLER1 to CALLER3.

Each record is 62 characters padded with blanks, then CR LF, as the board
writes them; a text longer than 62 characters is cut. Run it from anywhere:
the logs land beside this script.

Only for regenerating the committed example logs after a change to this
script: nothing in the builds, the tests or CI runs it, and tools/install-deps
does not install python3 for it.
"""
import os

STARS = "*" * 62
HERE = os.path.dirname(os.path.abspath(__file__))


def record(text):
    return text[:62].ljust(62) + "\r\n"


def event(text):
    assert len(text) <= 56, text  # an event line must not be cut
    return "      " + text


# One call: (date, logon time, node, name, speed, graphics, city, events,
# logoff time, normal). Events are the indented lines between logon and the
# "Minutes Used" line; minutes is the number on that line.
def call(date, time, node, name, speed, graphics, city, events, minutes, off, normal=True):
    lines = [STARS,
             f"{date} ({time}) ({node}) {name} ({speed}) ({graphics}) {city}",
             event(f"=> CONNECT {connect_text(speed)}")]
    lines += [event(e) for e in events]
    lines.append(event(f"Minutes Used: {minutes}"))
    lines.append(f"{date} ({off}) ({node}) {name} Off {'Normally' if normal else 'Abnormally'}")
    return lines


def connect_text(speed):
    rate = speed.rstrip("E")
    if speed.endswith("E"):
        return f"{rate}/ARQ/V32/LAPM/V42BIS"
    return rate


def dl(name, cps, proto="Z", how="Completed"):
    return f"(D) {name}  {how} using {proto} (B)  T/E=1  CPS={cps}"


def ul(name, cps, proto="Z"):
    return f"(U) {name}  Completed using {proto} (B)  T/E=0  CPS={cps}"


def door(name, at, back):
    return [f"Opened Door ({name}) at {at}", f"Back from DOS at {back}"]


NODE1 = [
    ["**** Packing Conference (0) -- Main Board ***"],
    call("12-14-26", "00:12", 1, "RAY COOK", "14400E", "G", "JACKSON, TN",
         ["Caller Number: 1,061,432", "Caller Security: 30",
          "Support (1) Conference Joined", dl("SHOWFR11.ZIP", 1877),
          "Batch Dnld: 1  Bytes: 76526  Avg. CPS: 1877"] + door("LORD", "00:20", "00:31"),
         19, "00:31"),
    call("12-14-26", "07:45", 1, "LISA MORGAN", "2400", "G", "BOISE, ID",
         ["Bulletin Read: 3", "Bulletin Read: 5", "Message Left: 12345",
          dl("PKZ204G.EXE", 228)],
         22, "08:07"),
    call("12-14-26", "12:05", 1, "TOM BAKER", "1200", "G", "AKRON, OH",
         [dl("QWKMAIL.ZIP", 112), "Sorry, Tom, you entered an invalid Directory #!",
          "Comment Left: 12346"],
         31, "12:36"),
    call("12-14-26", "19:30", 1, "JANE DOE", "9600", "N", "SALEM, OR",
         ["NEW USER", "Caller Security: 10", "Operator Paged at 19:34",
          "Sysop CHAT active at 19:35", dl("BLUEWAVE.ZIP", 1048)],
         14, "19:44"),
    ["12-14-26 (21:02) NO CONNECT / NO CARRIER"],
    call("12-15-26", "08:40", 1, "RAY COOK", "14400E", "G", "JACKSON, TN",
         door("TW2002", "08:42", "09:10") + [ul("NODELIST.ZIP", 1702),
                                              "Message Left: 12361"],
         33, "09:13"),
    call("12-15-26", "13:17", 1, "BOB SMITH", "300", "N", "LIMA, OH",
         ["Bulletin Read: 1", dl("README.TXT", 27)],
         25, "13:42", normal=False),
    call("12-15-26", "22:50", 1, "LISA MORGAN", "2400", "G", "BOISE, ID",
         door("NEWS", "22:51", "22:53") + door("BRE", "22:53", "23:19")
         + [dl("BREMAP.ZIP", 231), dl("BRETIPS.TXT", 219, "Z", "Aborted")],
         36, "23:26"),
    call("12-16-26", "06:55", 1, "CARL JONES", "19200E", "G", "MACON, GA",
         [dl("DOOM2.ZIP", 2104), "Node CHAT entered at 07:01", "Node CHAT ended at 07:09"],
         17, "07:12"),
    call("12-17-26", "16:20", 1, "TOM BAKER", "1200", "G", "AKRON, OH",
         ["Bulletin Read: 2", ul("TOMSTORY.TXT", 109, "z"), "Comment Left: 12402"],
         12, "16:32"),
]

NODE2 = [
    call("12-14-26", "09:02", 2, "ANNA LEE", "14400E", "G", "TULSA, OK",
         ["Caller Number: 1,061,440", dl("VGAPLAY.ZIP", 1423)] + door("LORD", "09:10", "09:22"),
         20, "09:22"),
    call("12-14-26", "20:44", 2, "JIM HALE", "9600E", "G", "OMAHA, NE",
         ["Bulletin Read: 7", dl("MODEMDOC.ZIP", 1122, "P"), "Message Left: 12350",
          "Node CHAT entered at 20:51", "Node CHAT ended at 20:55"],
         24, "21:08"),
    call("12-15-26", "10:11", 2, "SUE PARK", "2400", "G", "FARGO, ND",
         ["NEW USER", "Comment Left: 12358"] + door("CHESS", "10:20", "10:41"),
         30, "10:41"),
    call("12-16-26", "12:30", 2, "ANNA LEE", "14400E", "G", "TULSA, OK",
         door("USURPER", "12:31", "12:52") + [ul("ANNAPIC.GIF", 1544), dl("ARJ241.EXE", 1611)],
         25, "12:55"),
    call("12-16-26", "23:48", 2, "JIM HALE", "9600E", "G", "OMAHA, NE",
         ["Operator Paged at 23:50", dl("FIDONEWS.TXT", 944)],
         9, "23:57", normal=False),
    call("12-17-26", "18:05", 2, "NED FOX", "1200", "N", "DOVER, DE",
         [dl("LIST.ZIP", 98), "Insufficient security for (D)ownload"],
         11, "18:16"),
]

NODE3 = [
    call("12-14-26", "15:35", 3, "KIM ROSS", "19200E", "G", "RENO, NV",
         [dl("WIN31FIX.ZIP", 1950), "Bulletin Read: 4"] + door("MAIL", "15:40", "15:49"),
         16, "15:51"),
    call("12-15-26", "17:25", 3, "PAT WOLF", "2400", "G", "TAMPA, FL",
         ["Sorry, Pat, you entered an invalid Conference #!",
          dl("GAMES.LST", 235), "Message Left: 12370"],
         21, "17:46"),
    call("12-16-26", "21:10", 3, "KIM ROSS", "19200E", "G", "RENO, NV",
         door("NEWS", "21:11", "21:12") + door("TW2002", "21:12", "21:40")
         + ["Time Limit Exceeded."],
         30, "21:40"),
]


def write_log(name, calls):
    with open(os.path.join(HERE, name), "w", newline="") as f:
        for lines in calls:
            for text in lines:
                f.write(record(text))


write_log("CALLER1", NODE1)
write_log("CALLER2", NODE2)
write_log("CALLER3", NODE3)

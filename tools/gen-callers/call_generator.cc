/*
 * Generates the log of a bulletin board's calls, one call for each next_call. Progress runs from 0
 * to 1 over the configured days, driven by bytes written or by random gaps, and minute_at turns it
 * into a clock time. A call's records are appended with 00:00 placeholders, since its length
 * depends on when the next call starts; once that is known, next_call overwrites them in place.
 * Random choices all draw from one state, so adding, removing or moving a draw changes everything
 * generated after it.
 */
#include "tools/gen-callers/call_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace gencallers {
namespace {

// With CR and LF a record takes 64 bytes. next_call relies on this fixed size to count the logoff
// record before it is written.
constexpr std::size_t kRecordText = 62;
constexpr int kMinutesPerDay = 1440;

// Share of the day's calls that start in each hour: quiet at night, busy in
// the evening.
constexpr std::array<double, 24> kHourWeights = {4, 3, 2, 1, 1, 1, 2, 3,  4,  4,  5, 5,
                                                 5, 5, 5, 6, 7, 8, 9, 10, 11, 11, 9, 6};

struct Speed {
  const char* label;  // as the logon line shows it, without "E"
  double weight;      // share of the calls
  double error_free;  // chance of an error-correcting link
  // Range for the rates of uploads and downloads alike; transfer lowers some of them further.
  int cps_low, cps_high;
  const char* connect;  // the modem's result, plain link
  const char* connect_e;
};

// A locked port (38400) logs the port rate, not the carrier's.
constexpr Speed kSpeeds[] = {
    {"300", 1, 0.0, 24, 28, "CONNECT", "CONNECT"},
    {"1200", 4, 0.1, 100, 115, "CONNECT 1200", "CONNECT 1200/REL"},
    {"2400", 28, 0.3, 215, 235, "CONNECT 2400", "CONNECT 2400/ARQ/MNP"},
    {"9600", 10, 0.9, 900, 1150, "CONNECT 9600", "CONNECT 9600/ARQ/V32/LAPM"},
    {"14400", 36, 0.95, 1300, 1900, "CONNECT 14400", "CONNECT 14400/ARQ/V32/LAPM/V42BIS"},
    {"16800", 6, 1.0, 1500, 2000, "CONNECT 16800", "CONNECT 16800/ARQ/HST/V42BIS"},
    {"19200", 9, 0.9, 1500, 2300, "CONNECT 19200", "CONNECT 19200/ARQ/V32B/LAPM/V42BIS"},
    {"38400", 6, 1.0, 1300, 1900, "CONNECT 38400", "CONNECT 38400/ARQ/V32/LAPM/V42BIS"},
};

constexpr const char* kFirstNames[] = {
    "RAY",  "LISA",  "JOHN",  "MARY",   "DAVID", "SUSAN",  "MIKE",  "KAREN",
    "JIM",  "LINDA", "BOB",   "DONNA",  "STEVE", "CAROL",  "TOM",   "BARBARA",
    "BILL", "NANCY", "GARY",  "SHARON", "KEVIN", "SANDRA", "BRIAN", "PAT",
    "JEFF", "DEBRA", "SCOTT", "JULIE",  "FRANK", "ANN",    "DOUG",  "THERESA"};
// The last name is long enough that a logon record has no room for the whole city, which exercises
// the cut in record.
constexpr const char* kLastNames[] = {
    "COOK",   "SMITH",  "JOHNSON",  "WILLIAMS", "BROWN",        "JONES",
    "MILLER", "DAVIS",  "WILSON",   "ANDERSON", "TAYLOR",       "THOMAS",
    "MOORE",  "MARTIN", "JACKSON",  "THOMPSON", "WHITE",        "HARRIS",
    "CLARK",  "LEWIS",  "ROBINSON", "WALKER",   "YOUNG",        "ALLEN",
    "KING",   "WRIGHT", "SCOTT",    "HILL",     "GREEN",        "ADAMS",
    "BAKER",  "NELSON", "CARTER",   "MITCHELL", "VANDERHOEVEN", "FITZGERALD-MONTGOMERY"};
constexpr const char* kCities[] = {
    "JACKSON, TN",      "MEMPHIS, TN",       "NASHVILLE, TN", "HUMBOLDT, TN",  "PARIS, TN",
    "DYERSBURG, TN",    "UNION CITY, TN",    "MARTIN, TN",    "LEXINGTON, TN", "MILAN, TN",
    "BOLIVAR, TN",      "SELMER, TN",        "TUPELO, MS",    "CORINTH, MS",   "PADUCAH, KY",
    "JONESBORO, AR",    "ST. LOUIS, MO",     "CHICAGO, IL",   "ATLANTA, GA",   "SAN FRANCISCO, CA",
    "SOUTH FULTON, TN", "HENDERSONVILLE, TN"};

struct Door {
  const char* name;
  double weight;
};
constexpr Door kDoors[] = {{"LORD", 20},  {"TW2002", 14},  {"MAIL", 12}, {"QWK", 12},
                           {"BRE", 8},    {"USURPER", 6},  {"SRE", 5},   {"FE", 5},
                           {"TRIVIA", 4}, {"BLACKJCK", 3}, {"NEWS", 3},  {"BBSLIST", 2}};

constexpr const char* kConferences[] = {"Support (1)",     "Games (2)", "Files (3)",
                                        "Programming (4)", "Adult (5)", "Sysops (6)"};

constexpr const char* kFileStems[] = {"SHOWFR", "PKZ",   "QMODEM", "TELIX", "LORD",   "TW2002",
                                      "DOOM",   "WOLF",  "ARJ",    "LHA",   "UUCODE", "NEWFILE",
                                      "SCANV",  "MSDOS", "FRAC",   "VGA",   "SB",     "GIF"};
// Entries are picked evenly, so the three .ZIP entries give that type 3 chances in 8.
constexpr const char* kFileTypes[] = {".ZIP", ".ZIP", ".ZIP", ".ARJ",
                                      ".LZH", ".EXE", ".TXT", ".GIF"};

// Used as snprintf formats with the first name as sole argument, so each entry needs exactly one
// %s and no other conversion.
constexpr const char* kRefusals[] = {"Sorry, %s, you entered an invalid Directory #!",
                                     "Sorry, %s, you entered an invalid Conference #!",
                                     "Sorry, %s, the file you requested was not found!",
                                     "Sorry, %s, the download would exceed your byte limit!"};

// Protocol letters, Zmodem most of all; batch protocols show "(B)".
struct Protocol {
  char letter;
  double weight;
  bool batch;
};
constexpr Protocol kProtocols[] = {{'Z', 80, true}, {'z', 4, true}, {'G', 4, true}, {'Y', 4, true},
                                   {'X', 4, false}, {'P', 2, true}, {'p', 2, true}};

template <class T, std::size_t N>
constexpr std::size_t count_of(const T (&)[N]) {
  return N;
}

// 1061432 as "1,061,432".
void group_thousands(uint64_t n, char (&out)[32]) {
  char digits[24];
  int length = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(n));
  int j = 0;
  for (int i = 0; i < length; ++i) {
    // A comma goes where a multiple of three digits is left: 1061432 has 7 digits, so before index
    // 1 (6 left) and index 4 (3 left). The largest uint64_t takes 20 digits and 6 commas, which
    // fits in 32 bytes.
    if (i > 0 && (length - i) % 3 == 0) out[j++] = ',';
    out[j++] = digits[i];
  }
  out[j] = '\0';
}

}  // namespace

// Counts days from 1970-01-01. Years are taken to begin in March, so a leap day comes last and
// shifts no other month; eras are blocks of 400 years, 146097 days each. For 1970-01-01, y is
// 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 is 719468, and the result is
// 0.
int64_t days_from_civil(CivilDate d) {
  int y = d.year - (d.month <= 2 ? 1 : 0);
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  // (153 * m + 2) / 5 is the number of days before month m counted from March: 0 for March, 31 for
  // April, 306 for January.
  int64_t doy = (153 * (d.month + (d.month > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of days_from_civil, through the same March-based years and 400-year eras.
CivilDate civil_from_days(int64_t z) {
  z += 719468;
  // Division truncates toward zero, so negative values are shifted first to round down to the era
  // they belong to.
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  // Taking out the leap days first keeps the division by 365 from running into the next year. The
  // last day of an era, doe 146096, gives 145999 / 365 = 399 and not 400.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February close the March-based year, so they belong to the next calendar year.
  int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

// The one place here that reads the clock; the generator works from the last_day it is given.
CivilDate local_today() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

// The node is mixed into the state so that nodes sharing a seed get different calls. The state
// must be set before the first random() below. With days = 1 the first day is last_day itself.
CallGenerator::CallGenerator(const GeneratorOptions& options) : options_(options) {
  state_ = options.seed * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(options.node) * 7919;
  first_day_ = days_from_civil(options.last_day) - (options.days - 1);
  caller_number_ = 10000 + random() % 900000;
}

uint64_t CallGenerator::random() {
  // splitmix64: small, fast and the same everywhere.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Both ends are included. high must not be below low: high = low - 1 would make the divisor zero.
int CallGenerator::uniform(int low, int high) {
  return low + static_cast<int>(random() % static_cast<uint64_t>(high - low + 1));
}

// The top 53 bits, scaled by 2^-53, give a value from 0 up to but not including 1. next_call needs
// the open end, as it takes the logarithm of 1 - u.
double CallGenerator::unit() { return static_cast<double>(random() >> 11) * 0x1.0p-53; }

// chance(0.0) is never true and chance(1.0) always is; either way one draw is used up.
bool CallGenerator::chance(double p) { return unit() < p; }

// Picks an index with odds in proportion to its weight; the weights may add up to any positive
// total. In kProtocols they total 100, so u = 0.85 gives x = 85, which drops to 5 and then 1 and
// lands on index 2, 'G'.
template <class T, std::size_t N>
static std::size_t pick_weighted(const T (&table)[N], double u) {
  double total = 0;
  for (const T& t : table) total += t.weight;
  double x = u * total;
  for (std::size_t i = 0; i < N; ++i) {
    if (x < table[i].weight) return i;
    x -= table[i].weight;
  }
  // Reached only if rounding leaves x at or above the last weight.
  return N - 1;
}

double CallGenerator::progress_after(uint64_t bytes) const {
  return static_cast<double>(bytes) / static_cast<double>(options_.target_bytes);
}

// Maps progress to a minute counted from the first day's midnight, going through each day at the
// pace of kHourWeights, whose sum is 127. With 2 days, progress 0.25 is half of day 0: half of 127
// is 63.5, the hours up to 16 use 63, and the remaining 0.5 of hour 17's weight 8 is 3 whole
// minutes, so 17:03.
int64_t CallGenerator::minute_at(double progress) const {
  double x = std::clamp(progress, 0.0, 1.0) * options_.days;
  // Progress 1.0 would give a day past the end; it becomes the end of the last day, and the limit
  // on minute below makes that 23:59.
  int64_t day = std::min<int64_t>(static_cast<int64_t>(x), options_.days - 1);
  double g = std::min(x - static_cast<double>(day), 1.0);
  double total = 0;
  for (double w : kHourWeights) total += w;
  double seen = 0;
  int hour = 0;
  while (hour < 23 && seen + kHourWeights[hour] / total <= g) seen += kHourWeights[hour++] / total;
  double within = (g - seen) / (kHourWeights[hour] / total);
  int minute = std::min(hour * 60 + static_cast<int>(within * 60), kMinutesPerDay - 1);
  return day * kMinutesPerDay + minute;
}

// Writes exactly 16 bytes with no terminator, so it can overwrite a placeholder inside a record.
// The hh:mm part starts at offset 10.
void CallGenerator::write_date_time(char* at, int64_t minute) const {
  CivilDate d = civil_from_days(first_day_ + minute / kMinutesPerDay);
  int of_day = static_cast<int>(minute % kMinutesPerDay);
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%02d-%02d-%02d (%02d:%02d)", d.month, d.day, d.year % 100,
                of_day / 60, of_day % 60);
  std::memcpy(at, buffer, 16);
}

void CallGenerator::record(std::string& out, const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // vsnprintf returns the full length even when it had to cut, and a negative value on failure.
  // The limits handle both: long text is cut at 62 bytes, and a failure gives a blank record.
  std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(std::max(n, 0)), kRecordText);
  out.append(buffer, length);
  out.append(kRecordText - length, ' ');
  out.append("\r\n");
}

void CallGenerator::raw_line(std::string& out, const char* text) {
  out.append(text);
  out.append("\r\n");
}

// Registers an "hh:mm" just appended as the last five characters of the
// record's text, to be filled in once the call's length is known.
void CallGenerator::time_field(std::string& out, int minutes) {
  // Steps back over the CR and LF, then over the padding, so this must directly follow the record
  // whose text ends in the placeholder.
  std::size_t line_end = out.size() - 2;
  std::size_t text_end = line_end;
  while (text_end > 0 && out[text_end - 1] == ' ') --text_end;
  if (time_field_count_ < time_fields_.size() && text_end >= 5) {
    // Stored as an offset from the call's start, since appending may move the string's buffer.
    time_fields_[time_field_count_++] = {text_end - 5 - call_start_, minutes};
  }
}

void CallGenerator::between_calls(std::string& out, int64_t minute) {
  int64_t day = minute / kMinutesPerDay;
  // Packing is logged at most once a day, ahead of the first call that starts at 04:00 or later.
  if (day != last_packing_day_ && minute % kMinutesPerDay >= 4 * 60) {
    last_packing_day_ = day;
    record(out, "*** Packing Conference (0) -- Main Board ***");
    record(out, "*** Packing Conference (1) -- Support ***");
  }
  if (chance(0.03)) record(out, "      NO CONNECT / NO CARRIER");
  if (chance(0.01)) record(out, "      Carrier Lost before logon");
  if (chance(0.015)) {
    // Add-ons write at column 1, unpadded, and do not care for 62 columns.
    raw_line(out, chance(0.5) ? "QWKNet: mail packet imported, 37 messages in 4 conferences"
                              : "DoorFrame 2.1: external program returned control to the "
                                "board normally (errorlevel 0), user record updated");
  }
  if (options_.damaged_records && chance(0.002)) {
    if (chance(0.5)) {
      // As long as one full record, CR and LF included, so the records after it stay on 64-byte
      // steps.
      out.append(64, '\0');
    } else {
      char stamp[17];
      write_date_time(stamp, minute);
      out.append(stamp, 14);  // the record a crash cut short
      out.append("\r\n");
    }
  }
}

// Logs one batch of files, all sent with the same protocol. The two rates are bounds for
// undisturbed files.
void CallGenerator::transfer(std::string& out, char direction, int cps_low, int cps_high) {
  std::size_t p = pick_weighted(kProtocols, unit());
  int files = direction == 'D' ? uniform(1, 4) : uniform(1, 2);
  long total_bytes = 0;
  long total_cps = 0;
  for (int i = 0; i < files; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%d%s", kFileStems[random() % count_of(kFileStems)],
                  uniform(1, 99), kFileTypes[random() % count_of(kFileTypes)]);
    int cps = uniform(cps_low, cps_high);
    if (chance(0.15)) cps = cps * uniform(40, 80) / 100;  // small file or retries
    bool aborted = chance(0.05);
    // Both reductions can apply to one file: 1000 cut to 60 percent is 600, and an abort at 50
    // percent leaves 300.
    if (aborted) cps = cps * uniform(20, 70) / 100;
    int errors = chance(0.7) ? 0 : uniform(1, 6);
    long bytes = uniform(2000, 900000);
    total_bytes += bytes;
    total_cps += cps;
    record(out, "      (%c) %s  %s using %c%s  T/E=%d  CPS=%d", direction, name,
           aborted ? "Aborted" : "Completed", kProtocols[p].letter,
           kProtocols[p].batch ? " (B)" : "", errors, cps);
  }
  // The summary follows batch downloads, even of a single file. Its average is the plain mean of
  // the files' rates, not weighted by size, and aborted files count with their full byte number.
  if (direction == 'D' && kProtocols[p].batch) {
    record(out, "      Batch Dnld: %d  Bytes: %ld  Avg. CPS: %ld", files, total_bytes,
           total_cps / files);
  }
}

// Chooses the call's activities first, shuffles them, and then writes each at its share of the
// call's minutes.
void CallGenerator::call_body(std::string& out, std::size_t speed_index, int minutes_used) {
  const Speed& speed = kSpeeds[speed_index];
  enum Block {
    Conference,
    Bulletins,
    Downloads,
    Uploads,
    DoorRun,
    Messages,
    Comment,
    Page,
    NodeChat,
    Refusal,
    Security
  };
  std::array<Block, 24> blocks{};
  std::size_t n = 0;
  auto add = [&](Block b, double p, int most) {
    if (!chance(p)) return;
    // The limits passed below add up to 18 blocks, so the array's 24 places suffice; the check on
    // n matters once those limits grow.
    for (int k = uniform(1, most); k > 0 && n < blocks.size(); --k) blocks[n++] = b;
  };
  add(Conference, 0.35, 2);
  add(Bulletins, 0.20, 3);
  add(Downloads, 0.40, 2);
  add(Uploads, 0.08, 1);
  add(DoorRun, 0.30, 2);
  add(Messages, 0.25, 3);
  add(Comment, 0.03, 1);
  add(Page, 0.03, 1);
  add(NodeChat, 0.02, 1);
  add(Refusal, 0.03, 1);
  add(Security, 0.02, 1);
  // A Fisher-Yates shuffle from the end: each place swaps with one at or before it, so every order
  // is possible.
  for (std::size_t i = n; i > 1; --i) std::swap(blocks[i - 1], blocks[random() % i]);

  for (std::size_t i = 0; i < n; ++i) {
    // Splits the call into n + 1 equal parts: 3 blocks in 40 minutes fall at 10, 20 and 30.
    int at = static_cast<int>(static_cast<long>(minutes_used) * static_cast<long>(i + 1) /
                              static_cast<long>(n + 1));
    switch (blocks[i]) {
      case Conference:
        record(out, "      %s Conference Joined", kConferences[random() % count_of(kConferences)]);
        break;
      case Bulletins:
        record(out, "      Bulletin Read: %d", uniform(1, 12));
        break;
      case Downloads:
        transfer(out, 'D', speed.cps_low, speed.cps_high);
        break;
      case Uploads:
        transfer(out, 'U', speed.cps_low, speed.cps_high);
        break;
      case DoorRun: {
        const char* door = kDoors[pick_weighted(kDoors, unit())].name;
        record(out, "      Opened Door (%s) at 00:00", door);
        time_field(out, at);
        record(out, "      Back from DOS at 00:00");
        // May lie beyond the call's end; next_call limits it when the placeholder is filled in.
        time_field(out, at + uniform(1, 12));
        break;
      }
      case Messages:
        record(out, "      Message Left: %d", uniform(1000, 65000));
        break;
      case Comment:
        record(out, "      Comment Left: %d", uniform(1000, 65000));
        break;
      case Page:
        record(out, "      Operator Paged at 00:00");
        time_field(out, at);
        if (chance(0.3)) {
          record(out, "      Sysop CHAT active at 00:00");
          time_field(out, at + 1);
        }
        break;
      case NodeChat:
        record(out, "      Node CHAT entered at 00:00");
        time_field(out, at);
        record(out, "      Node CHAT ended at 00:00");
        time_field(out, at + uniform(1, 8));
        break;
      case Refusal: {
        // The board writes the first name as the caller typed it.
        char first[16];
        std::snprintf(first, sizeof first, "%s", kFirstNames[random() % count_of(kFirstNames)]);
        // Adding the offset is right only for A to Z, so the names in kFirstNames must be plain
        // capitals.
        for (char* c = first + 1; *c; ++c) *c = static_cast<char>(*c - 'A' + 'a');
        char line[96];
        std::snprintf(line, sizeof line, kRefusals[random() % count_of(kRefusals)], first);
        record(out, "      %s", line);
        break;
      }
      case Security:
        record(out, "      Insufficient security for Conference (%d)", uniform(5, 9));
        break;
    }
  }
  if (chance(0.03)) record(out, "      Time Limit Exceeded.");
  record(out, "      Minutes Used: %d", minutes_used);
}

// Appends one whole call to out and returns true. Once progress has reached 1 it returns false and
// appends nothing but the optional Ctrl-Z, which finished_ keeps from being written twice.
bool CallGenerator::next_call(std::string& out) {
  if (finished_) return false;
  if (progress_ >= 1.0) {
    finished_ = true;
    if (options_.ctrl_z) {
      out.push_back('\x1a');
      ++bytes_;
    }
    return false;
  }
  const std::size_t start = out.size();
  call_start_ = start;
  time_field_count_ = 0;
  const int64_t logon = minute_at(progress_);

  between_calls(out, logon);
  record(out, "%s", std::string(kRecordText, '*').c_str());

  std::size_t speed_index = pick_weighted(kSpeeds, unit());
  const Speed& speed = kSpeeds[speed_index];
  bool error_free = chance(speed.error_free);
  const char* first = kFirstNames[random() % count_of(kFirstNames)];
  const char* last = kLastNames[random() % count_of(kLastNames)];
  const char* city = kCities[random() % count_of(kCities)];
  bool graphics = chance(0.8);
  int minutes_used = chance(0.1) ? uniform(1, 3) : uniform(4, 60);

  // Remembered so the date can be written over the placeholder, which has the same 16 bytes; the
  // record keeps its length.
  const std::size_t logon_at = out.size();
  record(out, "00-00-00 (00:00) (%d) %s %s (%s%s) (%c) %s", options_.node, first, last, speed.label,
         error_free ? "E" : "", graphics ? 'G' : 'N', city);
  write_date_time(&out[logon_at], logon);
  record(out, "      => %s", error_free ? speed.connect_e : speed.connect);
  caller_number_ += static_cast<uint64_t>(uniform(1, 5));
  char number[32];
  group_thousands(caller_number_, number);
  record(out, "      Caller Number: %s", number);
  // Gives level 10 to 10 percent of the calls, 30 to 81 percent and 100 to 9 percent.
  record(out, "      Caller Security: %d", chance(0.1) ? 10 : (chance(0.9) ? 30 : 100));
  if (chance(0.04)) record(out, "      NEW USER");
  call_body(out, speed_index, minutes_used);

  // The next call's start bounds this one's end, so the lines of a log stay in
  // time order however densely the calls are packed.
  const uint64_t after = bytes_ + (out.size() - start) + kRecordText + 2;
  if (options_.target_bytes > 0) {
    // With a byte target, time moves on with the log's size, and the call that reaches the target
    // is the last.
    next_progress_ = progress_after(after);
  } else {
    double mean = 1.0 / (options_.days * options_.calls_per_day);
    double u = unit();
    // Exponentially distributed gaps, as for calls arriving independently: 10 days at 50 calls a
    // day give a mean step of 1/500 of the whole period.
    next_progress_ = progress_ - std::log(1.0 - u) * mean;
  }
  int64_t next_logon = next_progress_ >= 1.0
                           ? static_cast<int64_t>(options_.days) * kMinutesPerDay - 1
                           : minute_at(next_progress_);
  // The call ends after its minutes or at the next logon, whichever comes first. A logon at minute
  // 600 with 30 minutes used and the next logon at 612 gives a span of 12, and a door opened at
  // minute 20 is logged at 612.
  int span = static_cast<int>(std::clamp<int64_t>(next_logon - logon, 0, minutes_used));
  for (std::size_t i = 0; i < time_field_count_; ++i) {
    char stamp[17];
    write_date_time(stamp, logon + std::min(time_fields_[i].minutes, span));
    // Copies only hh:mm out of the full stamp; working from the absolute minute lets a call run
    // past midnight.
    std::memcpy(&out[start + time_fields_[i].offset], stamp + 10, 5);
  }
  const std::size_t logoff_at = out.size();
  record(out, "00-00-00 (00:00) (%d) %s %s Off %s", options_.node, first, last,
         chance(0.07) ? "Abnormally" : "Normally");
  write_date_time(&out[logoff_at], logon + span);

  // Only what this call added is counted, so out may already hold text, or be emptied by the
  // caller between calls.
  bytes_ += out.size() - start;
  ++calls_;
  progress_ = next_progress_;
  return true;
}

}  // namespace gencallers

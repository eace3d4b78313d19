// The seventeen rows of the statistics listing: the name of each count, its
// label and its group colour. The listing bulletin and the JSON report both
// take their rows from here.
#pragma once

#include <array>

#include "stats/run_state.h"

namespace norvane {

struct ListingRow {
  const char* name;   // the count's name in CallTotals, a key of the JSON report
  const char* label;  // 17 characters
  Single CallTotals::*count;
  Text BulletinStyle::*colour;
};

inline constexpr std::array<ListingRow, 17> kListingRows = {{
    {"total_calls", "Total Calls      ", &CallTotals::total_calls, &BulletinStyle::yellow},
    {"minutes_average", "Average Mins/Call", &CallTotals::minutes_average, &BulletinStyle::yellow},
    {"calls_300", "300 Baud Calls   ", &CallTotals::calls_300, &BulletinStyle::yellow},
    {"calls_1200", "1200 Baud Calls  ", &CallTotals::calls_1200, &BulletinStyle::yellow},
    {"calls_2400", "2400 Baud Calls  ", &CallTotals::calls_2400, &BulletinStyle::yellow},
    {"calls_9600", "9600+ Baud Calls ", &CallTotals::calls_9600, &BulletinStyle::yellow},
    {"messages_left", "Messages Left    ", &CallTotals::messages_left, &BulletinStyle::cyan},
    {"doors_entered", "Live Doors Run   ", &CallTotals::doors_entered, &BulletinStyle::cyan},
    {"sysop_paged", "Sysop Paged      ", &CallTotals::sysop_paged, &BulletinStyle::cyan},
    {"ansi_selected", "Ansi Selected    ", &CallTotals::ansi_selected, &BulletinStyle::cyan},
    {"bulletins_read", "Bulletins Read   ", &CallTotals::bulletins_read, &BulletinStyle::cyan},
    {"downloads", "Downloads        ", &CallTotals::downloads, &BulletinStyle::red},
    {"uploads", "Uploads          ", &CallTotals::uploads, &BulletinStyle::red},
    {"abnormal_logoffs", "Abnormal Logoffs ", &CallTotals::abnormal_logoffs, &BulletinStyle::red},
    {"comments_left", "Comments Left    ", &CallTotals::comments_left, &BulletinStyle::red},
    {"new_users", "New Users        ", &CallTotals::new_users, &BulletinStyle::red},
    {"node_chats", "Node Chat Entered", &CallTotals::node_chats, &BulletinStyle::red},
}};

}  // namespace norvane

/*
 * Converts a clock time to local calendar fields; when localtime fails, the zeroed tm gives day 0,
 * month 1, year 1900.
 */
#include "seq/ui/ui_services.h"

#include <ctime>

namespace seq::ui {

DateTime UiServices::now() { return date_time_of(std::time(nullptr)); }

DateTime date_time_of(std::time_t t) {
    std::tm tm{};
    if (const std::tm* local = std::localtime(&t)) tm = *local;  // the command context only
    DateTime d;
    d.day = tm.tm_mday;
    d.month = tm.tm_mon + 1;
    d.year = tm.tm_year + 1900;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    return d;
}

}  // namespace seq::ui

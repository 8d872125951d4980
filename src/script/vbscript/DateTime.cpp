/*
 * Converts between date serials, calendar parts and text in the English style. Two helpers
 * translate Gregorian dates to and from a day count based on 1 January 1970, and kEpoch shifts
 * that count to the serial's own day zero. ParseDateText builds its result through DateSerialOf,
 * TimeSerialOf and JoinDate, while the formatters take a serial apart with SplitDate. Nothing here
 * keeps changing state; the clock is read in NowSerial, which also supplies the year when a parsed
 * date has none.
 */
#include "DateTime.h"
#include "platform/AsciiText.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace ombrel::vbs {

namespace {

// Counts days from 1 January 1970, negative before it. Years are taken to start in March, which
// puts the leap day at the very end of a year and keeps it out of the month arithmetic. For 30
// December 1899 the result is -25569.
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    y -= m <= 2;
    // Rounds down for negative years too, so that `yoe` stays within 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Gives the days before each month, counted from March: 0 for March, (153 + 2) / 5 = 31 for
    // April, (306 + 2) / 5 = 61 for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 Gregorian years have 146097 days, and 719468 days lie between 1 March of year 0 and 1
    // January 1970.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same years starting in March.
void CivilFromDays(long long z, int& y, int& m, int& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096, this
    // gives (146096 - 100 + 4 - 1) / 365 = 399, where a plain division would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March-based year before, so the civil year is one higher.
    y = static_cast<int>(yy + (m <= 2));
}

// Subtracting this from a 1970-based day count gives a serial, and adding it goes back: serial
// 25569 is 1 January 1970.
const long long kEpoch = DaysFromCivil(1899, 12, 30);

const char* const kMonths[] = { "January", "February", "March", "April", "May", "June", "July",
    "August", "September", "October", "November", "December" };
const char* const kMonthsShort[]
    = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
const char* const kDays[]
    = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };
const char* const kDaysShort[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };

// Accepts any beginning of a month name from three letters up, in either case: "sept" gives 9,
// "ma" gives 0. Three letters are enough to tell all twelve months apart.
int MonthFromName(const std::string& word)
{
    if (word.size() < 3)
        return 0;
    for (int i = 0; i < 12; ++i) {
        const std::string full = kMonths[i];
        bool match = word.size() <= full.size();
        for (std::size_t k = 0; match && k < word.size(); ++k)
            match = AsciiLowerChar(word[k]) == AsciiLowerChar(full[k]);
        if (match)
            return i + 1;
    }
    return 0;
}

} // namespace

bool DateSerialOf(int year, int month, int day, double& serial)
{
    // Two-digit years follow the usual window: 0-29 -> 2000s, 30-99 -> 1900s.
    if (year >= 0 && year < 30)
        year += 2000;
    else if (year >= 30 && year < 100)
        year += 1900;
    long long y = year;
    long long m = month - 1;
    // Carries whole years out of the month, rounding down below zero. Month 14 becomes February of
    // the next year; month 0 gives m = -1, so the year drops by 12 / 12 = 1 and the month becomes
    // December.
    y += m >= 0 ? m / 12 : -((11 - m) / 12);
    m = ((m % 12) + 12) % 12;
    if (y < 100 || y > 9999)
        return false;
    // The day is added as an offset from the first of the month, so day 0 is the last day of the
    // month before. That offset can leave the allowed years, hence the second range check below.
    const long long days = DaysFromCivil(y, static_cast<unsigned>(m + 1), 1) + (day - 1) - kEpoch;
    int cy, cm, cd;
    CivilFromDays(days + kEpoch, cy, cm, cd);
    if (cy < 100 || cy > 9999)
        return false;
    serial = static_cast<double>(days);
    return true;
}

// Does no range check; 6:00:00 gives 0.25, and 24 hours or more give 1 or above.
double TimeSerialOf(int hour, int minute, int second)
{
    return (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

// Before day zero the fraction is subtracted, so that its size still tells the time: day -1 at
// 6:00 is -1.25, which SplitDate reads back as day -1 and 0.25.
double JoinDate(double daySerial, double timeFraction)
{
    return daySerial < 0 ? daySerial - timeFraction : daySerial + timeFraction;
}

DateParts SplitDate(double serial)
{
    DateParts p;
    double dayPart = std::trunc(serial);
    double frac = std::fabs(serial - dayPart);
    // A fraction is rarely exact in binary, so it is rounded to whole seconds. That can fill the
    // day: 2.999999 gives 86400 seconds, which becomes day 3 at 0:00:00.
    long long secs = std::llround(frac * 86400.0);
    if (secs >= 86400) {
        secs -= 86400;
        dayPart += serial < 0 ? -1 : 1;
    }
    const long long days = static_cast<long long>(dayPart);
    CivilFromDays(days + kEpoch, p.year, p.month, p.day);
    p.hour = static_cast<int>(secs / 3600);
    p.minute = static_cast<int>((secs / 60) % 60);
    p.second = static_cast<int>(secs % 60);
    // 30 Dec 1899 was a Saturday.
    p.weekday = static_cast<int>(((days % 7) + 7 + 6) % 7) + 1;
    p.dayOfYear = static_cast<int>(days + kEpoch - DaysFromCivil(p.year, 1, 1)) + 1;
    return p;
}

// Scans the text once, collecting a time, date numbers and a month name in any order, and then
// decides which number is which. `serial` is written only on success.
bool ParseDateText(std::string_view text, double& serial)
{
    // Split into numbers, words and separators; then match the shapes users write.
    struct Part {
        bool isNumber;
        int value;
        std::string word;
        char sepAfter;
    };
    std::vector<Part> parts;
    std::size_t i = 0;
    int hour = -1, minute = 0, second = 0;
    bool pm = false, am = false;
    std::vector<int> dateNums;
    std::vector<char> dateSeps;
    int monthWord = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (AsciiIsSpace(c) || c == ',') {
            ++i;
            continue;
        }
        if (AsciiIsDigit(c)) {
            long v = 0;
            std::size_t digits = 0;
            while (i < text.size() && AsciiIsDigit(text[i])) {
                // The limit of five digits keeps the value well inside an int.
                if (++digits > 5)
                    return false;
                v = v * 10 + (text[i] - '0');
                ++i;
            }
            if (i < text.size() && text[i] == ':') {
                // A time: h:mm[:ss]
                if (hour >= 0)
                    return false;
                hour = static_cast<int>(v);
                ++i;
                long mm = 0, ss = 0;
                std::size_t d2 = 0;
                while (i < text.size() && AsciiIsDigit(text[i]) && d2 < 3)
                    mm = mm * 10 + (text[i++] - '0'), ++d2;
                if (d2 == 0)
                    return false;
                if (i < text.size() && text[i] == ':') {
                    ++i;
                    d2 = 0;
                    while (i < text.size() && AsciiIsDigit(text[i]) && d2 < 3)
                        ss = ss * 10 + (text[i++] - '0'), ++d2;
                    if (d2 == 0)
                        return false;
                }
                minute = static_cast<int>(mm);
                second = static_cast<int>(ss);
                continue;
            }
            dateNums.push_back(static_cast<int>(v));
            char sep = ' ';
            // A separator is accepted only directly after a number or word. A leading or doubled
            // one, or one after a space, reaches the end of the loop and fails the parse.
            if (i < text.size() && (text[i] == '/' || text[i] == '-' || text[i] == '.')) {
                sep = text[i];
                ++i;
            }
            dateSeps.push_back(sep);
            continue;
        }
        if (AsciiIsAlpha(c)) {
            std::string word;
            while (i < text.size() && AsciiIsAlpha(text[i]))
                word += static_cast<char>(AsciiLowerChar(text[i++]));
            if (word == "am" || word == "a") {
                am = true;
            } else if (word == "pm" || word == "p") {
                pm = true;
            } else if (const int m = MonthFromName(word); m != 0 && monthWord == 0) {
                monthWord = m;
                // Being negative, the marker cannot be mistaken for a typed number, and it is
                // filtered out when the day and year are picked.
                dateNums.push_back(-m); // marker for a month name
                dateSeps.push_back(' ');
            } else {
                return false;
            }
            if (i < text.size() && (text[i] == '-' || text[i] == '/' || text[i] == '.'))
                ++i;
            continue;
        }
        return false;
    }
    if (hour < 0 && (am || pm))
        return false;
    if (hour >= 0) {
        // On the 12-hour clock 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15; "13:00 PM" is
        // refused.
        if (am || pm) {
            if (hour < 1 || hour > 12)
                return false;
            if (pm && hour != 12)
                hour += 12;
            if (am && hour == 12)
                hour = 0;
        }
        if (hour > 23 || minute > 59 || second > 59)
            return false;
    }
    // Stays 0 for a time alone, so the result is then just the fraction.
    double day = 0;
    if (!dateNums.empty()) {
        int y = 0, m = 0, d = 0;
        if (monthWord != 0) {
            std::vector<int> nums;
            for (int n : dateNums)
                if (n >= 0)
                    nums.push_back(n);
            m = monthWord;
            if (nums.size() == 2) {
                // A number above 31 must be the year, so "2026 Dec 22" and "22 Dec 2026" both
                // work.
                d = nums[0] > 31 ? nums[1] : nums[0];
                y = nums[0] > 31 ? nums[0] : nums[1];
            } else if (nums.size() == 1) {
                d = nums[0];
                y = SplitDate(NowSerial()).year;
            } else {
                return false;
            }
        } else if (dateNums.size() == 3) {
            if (dateNums[0] > 31) { // yyyy-mm-dd
                y = dateNums[0];
                m = dateNums[1];
                d = dateNums[2];
            } else { // m/d/y as the English locale reads it; d/m/y when m cannot be a month
                m = dateNums[0];
                d = dateNums[1];
                y = dateNums[2];
                // 22/12/2026 is read as 22 December, while 5/6/2026 stays 6 May... as month first,
                // that is May 6.
                if (m > 12 && d <= 12)
                    std::swap(m, d);
            }
        } else if (dateNums.size() == 2) {
            m = dateNums[0];
            d = dateNums[1];
            y = SplitDate(NowSerial()).year;
            if (m > 12 && d <= 12)
                std::swap(m, d);
        } else {
            return false;
        }
        if (m < 1 || m > 12 || d < 1 || d > 31)
            return false;
        if (!DateSerialOf(y, m, d, day))
            return false;
        // DateSerialOf rolls impossible dates over instead of refusing them: 2/30 comes back as
        // day 1 or 2 of March. Comparing the day is enough, since a day up to 31 can spill only
        // into the start of the next month.
        const DateParts check = SplitDate(day);
        if (check.day != d)
            return false;
    } else if (hour < 0) {
        // Neither a date nor a time was found, as with empty text.
        return false;
    }
    serial = JoinDate(day, hour >= 0 ? TimeSerialOf(hour, minute, second) : 0.0);
    return true;
}

std::string FormatDateShort(double serial)
{
    const DateParts p = SplitDate(serial);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d/%d/%d", p.month, p.day, p.year);
    return buf;
}

std::string FormatTimeLong(double serial)
{
    const DateParts p = SplitDate(serial);
    // Hours 0 and 12 both show as 12, so five past midnight is "12:05:00 AM".
    int h12 = p.hour % 12;
    if (h12 == 0)
        h12 = 12;
    char buf[32];
    std::snprintf(
        buf, sizeof buf, "%d:%02d:%02d %s", h12, p.minute, p.second, p.hour < 12 ? "AM" : "PM");
    return buf;
}

std::string FormatTimeShort(double serial)
{
    const DateParts p = SplitDate(serial);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", p.hour, p.minute);
    return buf;
}

std::string FormatDateLong(double serial)
{
    const DateParts p = SplitDate(serial);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %s %d, %d", kDays[p.weekday - 1], kMonths[p.month - 1],
        p.day, p.year);
    return buf;
}

std::string FormatDateGeneral(double serial)
{
    const double dayPart = std::trunc(serial);
    // Half a second is where SplitDate starts to round up to 1, so a smaller fraction would only
    // print as midnight and is left out.
    const bool hasTime = std::fabs(serial - dayPart) * 86400.0 >= 0.5;
    if (dayPart == 0)
        return FormatTimeLong(serial); // the zero date shows as a time of day
    if (!hasTime)
        return FormatDateShort(serial);
    return FormatDateShort(serial) + " " + FormatTimeLong(serial);
}

// A month outside 1 to 12 gives an empty string, not null, so the result can be used as text
// directly.
const char* MonthNameOf(int month, bool abbreviate)
{
    if (month < 1 || month > 12)
        return "";
    return abbreviate ? kMonthsShort[month - 1] : kMonths[month - 1];
}

const char* WeekdayNameOf(int weekday, bool abbreviate)
{
    if (weekday < 1 || weekday > 7)
        return "";
    return abbreviate ? kDaysShort[weekday - 1] : kDays[weekday - 1];
}

double NowSerial()
{
    // localtime_r fills the caller's own struct, so no static buffer is shared between threads.
    // tm_year counts from 1900 and tm_mon from 0, hence the additions below.
    const std::time_t t = std::time(nullptr);
    std::tm local {};
    localtime_r(&t, &local);
    double day = 0;
    if (!DateSerialOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, day))
        return 0;
    return day + TimeSerialOf(local.tm_hour, local.tm_min, local.tm_sec);
}

} // namespace ombrel::vbs

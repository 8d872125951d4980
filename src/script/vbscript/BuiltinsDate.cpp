// Date and time functions.
#include "BuiltinHelpers.h"
#include "DateTime.h"
#include "platform/AsciiText.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace ombrel::vbs {

using namespace builtin;

bool builtin::DateSerialArg(Interpreter& in, const Value& v, double& serial, int rangeError)
{
    if (v.type == VType::Null)
        return in.Raise(err::InvalidUseOfNull);
    if (v.type == VType::String) {
        // Date text is tried before number text, so a string readable as both counts as a date. A
        // string that is only a number is taken as the day number itself: "36526" is 1 January
        // 2000.
        if (ParseDateText(v.s, serial))
            return true;
        double n = 0;
        if (ParseNumber(v.s, n)) {
            serial = n;
            return true;
        }
        return in.Raise(err::TypeMismatch);
    }
    if (!in.Fail(ToDouble(v, serial)))
        return false;
    // The limits are the day numbers of 1 January 100 and 31 December 9999. The upper one has a
    // fraction because the last day also has times.
    if (serial < -657434.0 || serial > 2958465.999)
        return in.Raise(rangeError);
    return true;
}

namespace {

bool DateArg(Interpreter& in, const Value& v, double& serial)
{
    return DateSerialArg(in, v, serial, 5);
}

bool Now(Interpreter&, std::vector<Value>&, Value& r)
{
    r = Value::Date(NowSerial());
    return true;
}

bool DateFn(Interpreter&, std::vector<Value>&, Value& r)
{
    // The whole part of a serial is the day and the fraction the time of day, so the floor drops
    // the time.
    r = Value::Date(std::floor(NowSerial()));
    return true;
}

bool TimeFn(Interpreter&, std::vector<Value>&, Value& r)
{
    const double now = NowSerial();
    r = Value::Date(now - std::floor(now));
    return true;
}

// Seconds since local midnight, with milliseconds: 01:01:01.500 gives 3661.5. Both parts come from
// the same clock reading; two readings could straddle a second and make the value jump.
bool Timer(Interpreter&, std::vector<Value>&, Value& r)
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local {};
    localtime_r(&t, &local);
    const auto ms
        = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count()
        % 1000;
    r = Value::Sng(local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec
        + static_cast<double>(ms) / 1000.0);
    return true;
}

// One body for Year to Second. Part is an index into the values array below, so the order there
// and the numbers used at registration must agree. Null passes through as Null instead of raising
// an error.
template <int Part> bool PartFn(Interpreter& in, std::vector<Value>& a, Value& r)
{
    if (a[0].type == VType::Null) {
        r = Value::Null();
        return true;
    }
    double serial = 0;
    if (!DateArg(in, a[0], serial))
        return false;
    const DateParts p = SplitDate(serial);
    const int values[] = { p.year, p.month, p.day, p.hour, p.minute, p.second };
    r = Value::Int(values[Part]);
    return true;
}

// Renumbers a weekday counted from Sunday = 1 so that firstDay becomes 1. With Monday first (2), a
// Sunday gives (1 - 2 + 7) % 7 + 1 = 7. The + 7 keeps the left side of % from going negative. A
// firstDay of 0 counts as Sunday.
int WeekdayFrom(const DateParts& p, int firstDay)
{
    if (firstDay == 0)
        firstDay = 1;
    return ((p.weekday - firstDay + 7) % 7) + 1;
}

/// Weekday of a day number, 1 for `firstDay` (1 = Sunday).
int WeekdayOfDay(double day, int firstDay)
{
    // Day 0, 30 December 1899, was a Saturday: (0 + 7 + 6) mod 7 + 1 = 7. The inner + 7 is for
    // days before it, where fmod gives a negative remainder: day -1 yields 6, a Friday. Working
    // from the bare day number avoids SplitDate, so days just outside the date range work too.
    const int sunday1 = static_cast<int>(std::fmod(std::fmod(day, 7.0) + 7.0 + 6.0, 7.0)) + 1;
    return ((sunday1 - firstDay + 7) % 7) + 1;
}

/// Day number of 1 January, also one year either side of the date range (a week may cross it).
double Jan1Day(int year)
{
    double day = 0;
    // Outside the range the day is taken from the nearest valid year. A shift of 365 is right on
    // both sides, as neither 99 nor 9999 is a leap year. Only one year beyond either end is
    // handled: any year below 100 gives the day for 99.
    if (year < 100)
        return DateSerialOf(100, 1, 1, day) ? day - 365 : 0;
    if (year > 9999)
        return DateSerialOf(9999, 1, 1, day) ? day + 365 : 0;
    return DateSerialOf(year, 1, 1, day) ? day : 0;
}

/// First day of week 1: the week holding 1 January (rule 1), the first with four days in the
/// year (2) or the first whole week (3).
double FirstWeekStart(int year, int firstDay, int rule)
{
    const double jan1 = Jan1Day(year);
    const int wd = WeekdayOfDay(jan1, firstDay);
    const double start = jan1 - (wd - 1);
    // 8 - wd is how many days of the week holding 1 January fall in this year. In 2021 that day
    // was a Friday; with Monday first wd is 5, leaving 3 days, so rules 2 and 3 both move week 1
    // on to 4 January.
    if ((rule == 2 && 8 - wd < 4) || (rule == 3 && wd != 1))
        return start + 7;
    return start;
}

/// Reads the optional first day of the week (0-7, 0 the system's: Sunday) and first week of the
/// year (0-3, 0 the system's: the week of 1 January); Null is error 94, others out of range 5.
bool WeekOptions(Interpreter& in, const std::vector<Value>& a, std::size_t i,
    std::int32_t& firstDay, std::int32_t& firstWeek)
{
    firstDay = 1;
    firstWeek = 1;
    // An argument that is left out or Empty keeps the default of 1 set above.
    if (Present(a, i) && !Lng(in, a, i, firstDay))
        return false;
    if (Present(a, i + 1) && !Lng(in, a, i + 1, firstWeek))
        return false;
    if (firstDay < 0 || firstDay > 7 || firstWeek < 0 || firstWeek > 3)
        return in.Raise(err::InvalidCall);
    if (firstDay == 0)
        firstDay = 1;
    if (firstWeek == 0)
        firstWeek = 1;
    return true;
}

bool Weekday(Interpreter& in, std::vector<Value>& a, Value& r)
{
    // The first day of the week is checked also when the date is Null.
    std::int32_t first = 1;
    if (!NoNullFrom(in, a, 1) || (Present(a, 1) && !Lng(in, a, 1, first)))
        return false;
    // 0 is let through, because WeekdayFrom treats it as Sunday.
    if (first < 0 || first > 7)
        return in.Raise(err::InvalidCall);
    if (a[0].type == VType::Null) {
        r = Value::Null();
        return true;
    }
    double serial = 0;
    if (!DateArg(in, a[0], serial))
        return false;
    r = Value::Int(WeekdayFrom(SplitDate(serial), first));
    return true;
}

bool WeekdayName(Interpreter& in, std::vector<Value>& a, Value& r)
{
    std::int32_t n = 0, first = 1;
    bool abbreviate = false;
    if (!Lng(in, a, 0, n))
        return false;
    if (Present(a, 1) && !in.Fail(ToBool(a[1], abbreviate)))
        return false;
    if (Present(a, 2) && !Lng(in, a, 2, first))
        return false;
    // Replaced before the range check, so 0 is accepted as the first day but not as the weekday
    // number n.
    if (first == 0)
        first = 1;
    if (n < 1 || n > 7 || first < 1 || first > 7)
        return in.Raise(err::InvalidCall);
    // n counts from the chosen first day and is turned back into a number counted from Sunday.
    // With first = 2, n = 1 gives 2 (Monday) and n = 7 wraps round to 1 (Sunday).
    r = Value::Str(WeekdayNameOf(((n - 1 + first - 1) % 7) + 1, abbreviate));
    return true;
}

bool MonthName(Interpreter& in, std::vector<Value>& a, Value& r)
{
    std::int32_t n = 0;
    bool abbreviate = false;
    if (!NoNullFrom(in, a, 0) || !Lng(in, a, 0, n))
        return false;
    if (Present(a, 1) && !in.Fail(ToBool(a[1], abbreviate)))
        return false;
    if (n < 1 || n > 12)
        return in.Raise(err::InvalidCall);
    r = Value::Str(MonthNameOf(n, abbreviate));
    return true;
}

// Turns a serial into seconds that rise steadily with time. Before day 0 the day is negative, yet
// the fraction still counts forward from midnight: -1.25 is 06:00 on day -1, so the result is
// -86400 + 21600 = -64800. Multiplying the serial directly would give -108000, a wrong moment.
double Linear(double serial)
{
    const double day = std::trunc(serial);
    return day * 86400.0 + std::fabs(serial - day) * 86400.0;
}

// Calendar intervals (yyyy, q, m) go through addMonths, fixed-length ones are turned into seconds.
// A Null date gives Null once the interval text and the number have been read, before the interval
// name is checked.
bool DateAdd(Interpreter& in, std::vector<Value>& a, Value& r)
{
    std::string interval;
    double n = 0, serial = 0;
    if (!Str(in, a, 0, interval) || !Dbl(in, a, 1, n))
        return false;
    if (a[2].type == VType::Null) {
        r = Value::Null();
        return true;
    }
    if (!DateArg(in, a[2], serial))
        return false;
    interval = AsciiLower(interval);
    // Only whole intervals are added; the fraction is cut towards zero, so 1.9 counts as 1 and
    // -1.9 as -1.
    n = std::trunc(n);
    const DateParts p = SplitDate(serial);
    const double time = std::fabs(serial - std::trunc(serial));
    double out = 0;
    // Adds months on a single month count and holds the day to the length of the target month. 31
    // January 2023 plus 1: the total is 2023 * 12 + 0 + 1 = 24277, so y = 2023 and m = 2; February
    // has 28 days, and the result is the 28th with the time of day unchanged.
    auto addMonths = [&](double months) {
        const double total = p.year * 12.0 + (p.month - 1) + months;
        // Checked as a double, before the casts to int below, so a huge count raises an error
        // instead of overflowing.
        if (total < 100 * 12.0 || total > 9999 * 12.0 + 11)
            return in.Raise(err::InvalidCall);
        const int y = static_cast<int>(std::floor(total / 12));
        const int m = static_cast<int>(total - y * 12.0) + 1;
        double first = 0, next = 0;
        // The month length is the distance between two firsts of the month. For December m + 1 is
        // 13, so this relies on DateSerialOf carrying into the next year.
        if (!DateSerialOf(y, m, 1, first) || !DateSerialOf(y, m + 1, 1, next))
            return in.Raise(err::InvalidCall);
        const int days = static_cast<int>(next - first);
        out = JoinDate(first + std::min(p.day, days) - 1, time);
        return true;
    };
    double seconds = 0;
    if (interval == "yyyy") {
        if (!addMonths(n * 12))
            return false;
    } else if (interval == "q") {
        if (!addMonths(n * 3))
            return false;
    } else if (interval == "m") {
        if (!addMonths(n))
            return false;
    } else if (interval == "d" || interval == "y" || interval == "w") {
        // All three add plain days; "w" does not skip weekends.
        seconds = n * 86400;
    } else if (interval == "ww") {
        seconds = n * 7 * 86400;
    } else if (interval == "h") {
        seconds = n * 3600;
    } else if (interval == "n") {
        seconds = n * 60;
    } else if (interval == "s") {
        seconds = n;
    } else {
        return in.Raise(err::InvalidCall);
    }
    // The names are tested as well because adding 0 also leaves seconds at 0. Without them
    // DateAdd("d", 0, x) would skip this block and return day 0 instead of x. The month intervals
    // have already set out.
    if (seconds != 0 || interval == "d" || interval == "y" || interval == "w" || interval == "ww"
        || interval == "h" || interval == "n" || interval == "s") {
        // Work on a linear time scale so that adding crosses midnight correctly before 1899 too.
        const double t = std::round(Linear(serial)) + seconds;
        // The floor keeps rest between 0 and a full day for negative times too. From -1.25, 12
        // hours on is -64800 + 43200 = -21600 seconds: day -1 with a rest of 64800, which is
        // 18:00.
        const double days = std::floor(t / 86400.0);
        const double rest = t - days * 86400.0;
        out = JoinDate(days, rest / 86400.0);
    }
    if (out < -657434.0 || out > 2958465.999)
        return in.Raise(err::InvalidCall);
    r = Value::Date(out);
    return true;
}

// Mostly counts the boundaries crossed, not the time elapsed: 31 December to 1 January is one
// "yyyy", one "q", one "m" and one "d". The result is negative when the second date is the earlier
// one. The week options are checked before the dates, so a bad one raises an error even when a
// date is Null.
bool DateDiff(Interpreter& in, std::vector<Value>& a, Value& r)
{
    std::string interval;
    double d1 = 0, d2 = 0;
    std::int32_t first = 1, firstWeek = 1;
    if (!Str(in, a, 0, interval) || !WeekOptions(in, a, 3, first, firstWeek))
        return false;
    if (a[1].type == VType::Null || a[2].type == VType::Null) {
        r = Value::Null();
        return true;
    }
    if (!DateArg(in, a[1], d1) || !DateArg(in, a[2], d2))
        return false;
    interval = AsciiLower(interval);
    const DateParts p1 = SplitDate(d1), p2 = SplitDate(d2);
    // Rounded to whole seconds, since a time stored as a binary fraction of a day can fall just
    // short of an exact hour or minute and would then be floored into the one before.
    const double l1 = std::round(Linear(d1)), l2 = std::round(Linear(d2));
    double result = 0;
    if (interval == "yyyy") {
        result = p2.year - p1.year;
    } else if (interval == "q") {
        // Quarters are numbered through the years: December 2023 is 2023 * 4 + 3 = 8095 and
        // January 2024 is 8096, a difference of 1.
        result = (p2.year * 4 + (p2.month - 1) / 3) - (p1.year * 4 + (p1.month - 1) / 3);
    } else if (interval == "m") {
        result = (p2.year * 12 + p2.month) - (p1.year * 12 + p1.month);
    } else if (interval == "d" || interval == "y") {
        result = std::floor(l2 / 86400.0) - std::floor(l1 / 86400.0);
    } else if (interval == "w") {
        // "w" counts full spans of seven days, cut towards zero: 13 days give 1 and -13 give -1.
        result = std::trunc((std::floor(l2 / 86400.0) - std::floor(l1 / 86400.0)) / 7);
    } else if (interval == "ww") {
        // "ww" counts how often a new week begins. Each date is moved back to the start of its
        // week, so the difference is a multiple of 7 and divides exactly. With Sunday first, a
        // Saturday and the following day are 1 apart, although "w" gives 0.
        auto weekStart = [&](double l, const DateParts& p) {
            return std::floor(l / 86400.0) - (WeekdayFrom(p, first) - 1);
        };
        result = (weekStart(l2, p2) - weekStart(l1, p1)) / 7;
    } else if (interval == "h") {
        // 10:59 to 11:00 is one hour here, because the hour number changes.
        result = std::floor(l2 / 3600.0) - std::floor(l1 / 3600.0);
    } else if (interval == "n") {
        result = std::floor(l2 / 60.0) - std::floor(l1 / 60.0);
    } else if (interval == "s") {
        result = l2 - l1;
    } else {
        return in.Raise(err::InvalidCall);
    }
    // A result small enough for Integer is relabelled as Long, so scripts do not see the type vary
    // among small differences. Larger results keep the type FitInteger chose.
    r = Value::FitInteger(result);
    if (r.type == VType::Integer)
        r.type = VType::Long;
    return true;
}

bool DatePart(Interpreter& in, std::vector<Value>& a, Value& r)
{
    std::string interval;
    double serial = 0;
    std::int32_t first = 1, firstWeek = 1;
    if (!Str(in, a, 0, interval) || !WeekOptions(in, a, 2, first, firstWeek))
        return false;
    if (a[1].type == VType::Null) {
        r = Value::Null();
        return true;
    }
    if (!DateArg(in, a[1], serial))
        return false;
    interval = AsciiLower(interval);
    const DateParts p = SplitDate(serial);
    int v = 0;
    if (interval == "yyyy")
        v = p.year;
    else if (interval == "q")
        v = (p.month - 1) / 3 + 1;
    else if (interval == "m")
        v = p.month;
    else if (interval == "y")
        v = p.dayOfYear;
    else if (interval == "d")
        v = p.day;
    else if (interval == "w")
        v = WeekdayFrom(p, first);
    else if (interval == "ww") {
        // Days before week 1 belong to the last week of the year before; with rules 2 and 3 the
        // last days of December may already be week 1 of the next year.
        const double day = std::trunc(serial);
        // With Monday first and rule 2, week 1 of 2021 starts on 4 January, so 1 January 2021 is
        // counted from the start for 2020, 30 December 2019. That is 368 days, and 368 / 7 + 1
        // gives week 53. Rule 1 is left out of the look ahead, so late December stays in the old
        // year's count even when its week holds 1 January.
        double start = FirstWeekStart(p.year, first, firstWeek);
        if (day < start)
            start = FirstWeekStart(p.year - 1, first, firstWeek);
        else if (firstWeek != 1 && day >= FirstWeekStart(p.year + 1, first, firstWeek))
            start = FirstWeekStart(p.year + 1, first, firstWeek);
        v = static_cast<int>((day - start) / 7) + 1;
    } else if (interval == "h")
        v = p.hour;
    else if (interval == "n")
        v = p.minute;
    else if (interval == "s")
        v = p.second;
    else
        return in.Raise(err::InvalidCall);
    r = Value::Int(v);
    return true;
}

bool DateSerial(Interpreter& in, std::vector<Value>& a, Value& r)
{
    std::int32_t y = 0, m = 0, d = 0;
    if (!Lng(in, a, 0, y) || !Lng(in, a, 1, m) || !Lng(in, a, 2, d))
        return false;
    // Months and days may run over and carry into the years, but are bounded before any date
    // arithmetic; 120000 months are 10000 years. They are widened first because the absolute value
    // of the smallest 32-bit integer does not fit in 32 bits.
    if (std::abs(static_cast<long long>(m)) > 120000
        || std::abs(static_cast<long long>(d)) > 3700000)
        return in.Raise(err::InvalidCall);
    double serial = 0;
    if (!DateSerialOf(y, m, d, serial) || serial < -657434.0 || serial > 2958465.0)
        return in.Raise(err::InvalidCall);
    r = Value::Date(serial);
    return true;
}

bool TimeSerial(Interpreter& in, std::vector<Value>& a, Value& r)
{
    std::int32_t h = 0, m = 0, s = 0;
    if (!Lng(in, a, 0, h) || !Lng(in, a, 1, m) || !Lng(in, a, 2, s))
        return false;
    // Summed as doubles, so large parts cannot overflow. Parts carry over: 25 hours are 90000
    // seconds, day 1 at 01:00. Minus one minute is -60, which the floor splits into day -1 and
    // 86340 seconds, 23:59.
    const double total = h * 3600.0 + m * 60.0 + s;
    const double days = std::floor(total / 86400.0);
    const double serial = JoinDate(days, (total - days * 86400.0) / 86400.0);
    if (serial < -657434.0 || serial > 2958465.999)
        return in.Raise(err::InvalidCall);
    r = Value::Date(serial);
    return true;
}

bool DateValue(Interpreter& in, std::vector<Value>& a, Value& r)
{
    double serial = 0;
    if (!DateArg(in, a[0], serial))
        return false;
    // Truncated, not floored: -1.25 lies on day -1, and a floor would move it to day -2.
    r = Value::Date(std::trunc(serial));
    return true;
}

bool TimeValue(Interpreter& in, std::vector<Value>& a, Value& r)
{
    double serial = 0;
    if (!DateArg(in, a[0], serial))
        return false;
    // The time counts forward from midnight on negative days as well, so the sign is dropped:
    // -1.25 gives 0.25, 06:00.
    r = Value::Date(std::fabs(serial - std::trunc(serial)));
    return true;
}

bool FormatDateTime(Interpreter& in, std::vector<Value>& a, Value& r)
{
    double serial = 0;
    std::int32_t format = 0;
    if (a[0].type == VType::Null) // like the number formats: Null is no date to format
        return in.Raise(err::TypeMismatch);
    if (!DateArg(in, a[0], serial))
        return false;
    // Without a format, or with Empty, the value stays 0, the general form.
    if (Present(a, 1) && !Lng(in, a, 1, format))
        return false;
    switch (format) {
    case 0:
        r = Value::Str(FormatDateGeneral(serial));
        return true;
    case 1:
        r = Value::Str(FormatDateLong(serial));
        return true;
    case 2:
        r = Value::Str(FormatDateShort(serial));
        return true;
    case 3:
        r = Value::Str(FormatTimeLong(serial));
        return true;
    case 4:
        r = Value::Str(FormatTimeShort(serial));
        return true;
    default:
        return in.Raise(err::InvalidCall);
    }
}

} // namespace

// The minimum counts must cover each argument that a function indexes without asking Present. The
// maximums of DateDiff and DatePart leave room for the two week options, which WeekOptions reads
// from index 3 and index 2.
void RegisterDateBuiltins(std::unordered_map<std::string, Builtin>& t)
{
    Add(t, "now", Now, 0, 0);
    Add(t, "date", DateFn, 0, 0);
    Add(t, "time", TimeFn, 0, 0);
    Add(t, "timer", Timer, 0, 0);
    Add(t, "year", PartFn<0>, 1, 1);
    Add(t, "month", PartFn<1>, 1, 1);
    Add(t, "day", PartFn<2>, 1, 1);
    Add(t, "hour", PartFn<3>, 1, 1);
    Add(t, "minute", PartFn<4>, 1, 1);
    Add(t, "second", PartFn<5>, 1, 1);
    Add(t, "weekday", Weekday, 1, 2);
    Add(t, "weekdayname", WeekdayName, 1, 3);
    Add(t, "monthname", MonthName, 1, 2);
    Add(t, "dateadd", DateAdd, 3, 3);
    Add(t, "datediff", DateDiff, 3, 5);
    Add(t, "datepart", DatePart, 2, 4);
    Add(t, "dateserial", DateSerial, 3, 3);
    Add(t, "timeserial", TimeSerial, 3, 3);
    Add(t, "datevalue", DateValue, 1, 1);
    Add(t, "timevalue", TimeValue, 1, 1);
    Add(t, "formatdatetime", FormatDateTime, 1, 2);
}

} // namespace ombrel::vbs

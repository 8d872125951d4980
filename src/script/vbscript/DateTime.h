#pragma once

#include <string>
#include <string_view>

namespace ombrel::vbs {

/// Calendar parts of a date serial (days since 30 Dec 1899, time as the fraction).
struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
    int weekday = 7; ///< 1 = Sunday ... 7 = Saturday
    int dayOfYear = 1;
};

/// Serial of a calendar date; month and day may lie outside their ranges and roll over.
/// False when the result is outside the years 100 to 9999.
[[nodiscard]] bool DateSerialOf(int year, int month, int day, double& serial);
double TimeSerialOf(int hour, int minute, int second);
DateParts SplitDate(double serial);
/// Serial from parts, the time fraction kept positive for dates before 1899.
double JoinDate(double daySerial, double timeFraction);

/// Reads "m/d/yyyy", "yyyy-mm-dd", "d mmm yyyy", "hh:mm[:ss] [AM|PM]" and combinations.
[[nodiscard]] bool ParseDateText(std::string_view text, double& serial);
/// The general date format of the English locale: "12/22/2026 3:04:05 PM", date or time alone
/// when the other part is zero.
std::string FormatDateGeneral(double serial);
std::string FormatDateShort(double serial); ///< "12/22/2026"
std::string FormatDateLong(double serial); ///< "Tuesday, December 22, 2026"
std::string FormatTimeLong(double serial); ///< "3:04:05 PM"
std::string FormatTimeShort(double serial); ///< "15:04"

const char* MonthNameOf(int month, bool abbreviate);
const char* WeekdayNameOf(int weekday, bool abbreviate);

/// Local time now as a serial.
double NowSerial();

} // namespace ombrel::vbs

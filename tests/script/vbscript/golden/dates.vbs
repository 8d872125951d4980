' Date serials, parts and arithmetic.
Dim d : d = DateSerial(2024, 2, 29)
Print d
' expect: 2/29/2024
Print Year(d) & " " & Month(d) & " " & Day(d) & " " & Weekday(d)
' expect: 2024 2 29 5
Print DateAdd("m", 1, #1/31/2024#)
' expect: 2/29/2024
Print DateAdd("yyyy", 1, d)
' expect: 2/28/2025
Print DateAdd("d", -1, #3/1/2024#)
' expect: 2/29/2024
Print DateAdd("h", 25, #1/1/2024#)
' expect: 1/2/2024 1:00:00 AM
Print DateDiff("d", #1/1/2024#, #3/1/2024#)
' expect: 60
Print DateDiff("m", #12/31/2023#, #1/1/2024#) & " " & DateDiff("yyyy", #12/31/2023#, #1/1/2024#)
' expect: 1 1
Print DateDiff("s", #1/1/2024 10:00:00 AM#, #1/1/2024 10:01:30 AM#)
' expect: 90
Print DateDiff("ww", #1/6/2024#, #1/7/2024#)
' expect: 1
Dim t : t = TimeSerial(13, 5, 9)
Print t
' expect: 1:05:09 PM
Print Hour(t) & ":" & Minute(t) & ":" & Second(t)
' expect: 13:5:9
Print TimeSerial(25, 0, 0)
' expect: 12/31/1899 1:00:00 AM
Print CDate("2024-03-05") & " " & DateValue("March 5, 2024")
' expect: 3/5/2024 3/5/2024
Print TimeValue("6:30 PM")
' expect: 6:30:00 PM
Print #1/1/2024# + 1
' expect: 1/2/2024
Print CDbl(#1/1/1900#)
' expect: 2
Print #12/30/1899#
' expect: 12:00:00 AM
Print MonthName(2) & " " & MonthName(2, True) & " " & WeekdayName(1) & " " & WeekdayName(2, True)
' expect: February Feb Sunday Mon
Print FormatDateTime(#7/4/2024 3:04:05 PM#, vbLongDate) & " | " & FormatDateTime(#7/4/2024 3:04:05 PM#, vbShortTime)
' expect: Thursday, July 4, 2024 | 15:04
Print DatePart("q", #8/1/2024#) & " " & DatePart("y", #2/1/2024#) & " " & DatePart("w", #1/7/2024#)
' expect: 3 32 1
Print IsDate("2/30/2024") & " " & IsDate("1/2/2024") & " " & IsDate("hello")
' expect: False True False
Print DateAdd("n", 90, #1/1/2024 11:00:00 PM#)
' expect: 1/2/2024 12:30:00 AM
Print TypeName(Now) & " " & (Date <= Now) & " " & (Timer >= 0)
' expect: Date True True
' Week numbers by the three rules for week 1; with four days or a whole week the days around
' the new year may belong to the neighbouring year's weeks.
Dim wk
For Each wk In Array(#1/1/2021#, #1/4/2021#, #12/31/2024#, #12/28/2026#, #1/1/2027#, #1/3/2027#)
    Print wk & ": " & DatePart("ww", wk) & " " & DatePart("ww", wk, vbMonday, vbFirstFourDays) & " " & DatePart("ww", wk, vbSunday, vbFirstFullWeek)
Next
' expect: 1/1/2021: 1 53 52
' expect: 1/4/2021: 2 1 1
' expect: 12/31/2024: 53 1 52
' expect: 12/28/2026: 53 53 52
' expect: 1/1/2027: 1 53 52
' expect: 1/3/2027: 2 53 1

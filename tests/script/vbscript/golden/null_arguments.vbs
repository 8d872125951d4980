' Null and invalid arguments across the string, date, format and arithmetic functions.
' Functions whose result may be Null pass a Null text, number or date through; those that need
' a plain number, text or date raise 94; an argument out of its range is 5, unconvertible text 13.
On Error Resume Next
Dim table, t, x
table = Array( _
    "DateAdd(""d"", 1, Null)", "DateDiff(""d"", Null, #1/1/2024#)", "DatePart(""yyyy"", Null)", "Year(Null)", _
    "Weekday(Null)", "Hour(Null)", "Abs(Null)", "Int(Null)", _
    "Round(Null)", "Hex(Null)", "Len(Null)", "Trim(Null)", _
    "InStrRev(Null, ""a"")", "StrComp(""a"", Null)", "String(Null, ""a"")", "DateAdd(""d"", Null, #1/1/2024#)", _
    "DateAdd(Null, 1, #1/1/2024#)", "DateDiff(""d"", #1/1/2024#, #1/2/2024#, Null)", "DatePart(""ww"", #1/1/2024#, 1, Null)", "Weekday(#1/1/2024#, Null)", _
    "DateSerial(2024, Null, 1)", "TimeSerial(Null, 0, 0)", "DateValue(Null)", "CDate(Null)", _
    "MonthName(Null)", "WeekdayName(1, Null)", "FormatNumber(Null)", "FormatNumber(1, Null)", _
    "FormatCurrency(Null)", "FormatPercent(Null)", "FormatDateTime(Null)", "FormatDateTime(#1/1/2024#, Null)", _
    "Sqr(Null)", "Exp(Null)", "Log(Null)", "Atn(Null)", _
    "Sgn(Null)", "Round(1.5, Null)", "Split(Null)", "Split(""a,b"", Null)", _
    "Space(Null)", "Asc(Null)", "Escape(Null)", "Mid(""abc"", 1, Null)", _
    "InStr(Null, ""a"", ""a"")", "DateAdd(""zz"", 1, #1/1/2024#)", "DateDiff(""d"", #1/1/2024#, #1/2/2024#, 8)", "DatePart(""ww"", #1/1/2024#, 1, 4)", _
    "DatePart(""w"", #1/1/2024#, -1)", "Weekday(#1/1/2024#, 8)", "WeekdayName(8)", "MonthName(0)", _
    "DateSerial(10000, 1, 1)", "FormatNumber(1, -2)", "FormatDateTime(#1/1/2024#, 5)", "Sqr(-1)", _
    "Log(0)", "Round(1.5, -1)", "DateAdd(""d"", ""x"", #1/1/2024#)", "DatePart(""d"", ""x"")", _
    "Year(""x"")", "MonthName(""x"")", "FormatNumber(""x"")", "FormatDateTime(""x"")", _
    "Sqr(""x"")", "Filter(Null, ""a"")")
For Each t In table
    Err.Clear
    x = Eval(t)
    If Err.Number <> 0 Then
        Print t & " -> " & Err.Number
    ElseIf IsNull(x) Then
        Print t & " -> Null"
    Else
        Print t & " -> " & x
    End If
Next
' expect: DateAdd("d", 1, Null) -> Null
' expect: DateDiff("d", Null, #1/1/2024#) -> Null
' expect: DatePart("yyyy", Null) -> Null
' expect: Year(Null) -> Null
' expect: Weekday(Null) -> Null
' expect: Hour(Null) -> Null
' expect: Abs(Null) -> Null
' expect: Int(Null) -> Null
' expect: Round(Null) -> Null
' expect: Hex(Null) -> Null
' expect: Len(Null) -> Null
' expect: Trim(Null) -> Null
' expect: InStrRev(Null, "a") -> Null
' expect: StrComp("a", Null) -> Null
' expect: String(Null, "a") -> Null
' expect: DateAdd("d", Null, #1/1/2024#) -> 94
' expect: DateAdd(Null, 1, #1/1/2024#) -> 94
' expect: DateDiff("d", #1/1/2024#, #1/2/2024#, Null) -> 94
' expect: DatePart("ww", #1/1/2024#, 1, Null) -> 94
' expect: Weekday(#1/1/2024#, Null) -> 94
' expect: DateSerial(2024, Null, 1) -> 94
' expect: TimeSerial(Null, 0, 0) -> 94
' expect: DateValue(Null) -> 94
' expect: CDate(Null) -> 94
' expect: MonthName(Null) -> 94
' expect: WeekdayName(1, Null) -> 94
' expect: FormatNumber(Null) -> 13
' expect: FormatNumber(1, Null) -> 94
' expect: FormatCurrency(Null) -> 13
' expect: FormatPercent(Null) -> 13
' expect: FormatDateTime(Null) -> 13
' expect: FormatDateTime(#1/1/2024#, Null) -> 94
' expect: Sqr(Null) -> 94
' expect: Exp(Null) -> 94
' expect: Log(Null) -> 94
' expect: Atn(Null) -> 94
' expect: Sgn(Null) -> 94
' expect: Round(1.5, Null) -> 94
' expect: Split(Null) -> 94
' expect: Split("a,b", Null) -> 94
' expect: Space(Null) -> 94
' expect: Asc(Null) -> 94
' expect: Escape(Null) -> 94
' expect: Mid("abc", 1, Null) -> 94
' expect: InStr(Null, "a", "a") -> 94
' expect: DateAdd("zz", 1, #1/1/2024#) -> 5
' expect: DateDiff("d", #1/1/2024#, #1/2/2024#, 8) -> 5
' expect: DatePart("ww", #1/1/2024#, 1, 4) -> 5
' expect: DatePart("w", #1/1/2024#, -1) -> 5
' expect: Weekday(#1/1/2024#, 8) -> 5
' expect: WeekdayName(8) -> 5
' expect: MonthName(0) -> 5
' expect: DateSerial(10000, 1, 1) -> 5
' expect: FormatNumber(1, -2) -> 5
' expect: FormatDateTime(#1/1/2024#, 5) -> 5
' expect: Sqr(-1) -> 5
' expect: Log(0) -> 5
' expect: Round(1.5, -1) -> 5
' expect: DateAdd("d", "x", #1/1/2024#) -> 13
' expect: DatePart("d", "x") -> 13
' expect: Year("x") -> 13
' expect: MonthName("x") -> 13
' expect: FormatNumber("x") -> 13
' expect: FormatDateTime("x") -> 13
' expect: Sqr("x") -> 13
' expect: Filter(Null, "a") -> 13
' The other arguments are checked before a Null text or date passes through: a Null length,
' start or mode is 94 before anything else, an out-of-range one 5.
For Each t In Array("InStrRev(""abc"", Null)", "Mid(""test"", ""a"", Null)", "Mid(Null, -1, -1)", _
        "Right(Null, -1)", "Mid(Null, 1, 2)", "Split(""a-b"", ""-"", -1, 2)", "Join(Array(1, Null))", _
        "Weekday(Null, 8)", "Weekday(Null, Null)", "Weekday(Null, 2)", "MonthName(""a"", Null)")
    Err.Clear
    x = Eval(t)
    If Err.Number <> 0 Then
        Print t & " -> " & Err.Number
    ElseIf IsNull(x) Then
        Print t & " -> Null"
    Else
        Print t & " -> " & x
    End If
Next
' expect: InStrRev("abc", Null) -> 94
' expect: Mid("test", "a", Null) -> 94
' expect: Mid(Null, -1, -1) -> 5
' expect: Right(Null, -1) -> 5
' expect: Mid(Null, 1, 2) -> Null
' expect: Split("a-b", "-", -1, 2) -> 5
' expect: Join(Array(1, Null)) -> 13
' expect: Weekday(Null, 8) -> 5
' expect: Weekday(Null, Null) -> 94
' expect: Weekday(Null, 2) -> Null
' expect: MonthName("a", Null) -> 94

' Corners of the built-in library: Booleans, Null, Single precision, objects, constants.
Print CByte(True) & " " & CByte(False) & " " & Round(True) & " " & TypeName(Round(True)) & " " & CInt(True) & " " & CCur(True)
' expect: 255 0 -1 Integer -1 -1
Print CBool("#TRUE#") & " " & CBool("#false#") & " " & CBool(" true ")
' expect: True False True
Print (CSng(0.1) = 0.1) & " " & (0.1 = CSng(0.1)) & " " & (CSng(0.1) < 0.1) & " " & (CSng(0.5) = 0.5) & " " & (CDbl(CSng(0.1)) = 0.1)
' expect: True True False True False
Print IsDate(Nothing) & " " & IsNumeric(Nothing) & " " & IsDate(New RegExp) & " " & IsNumeric(New RegExp) & " " & IsNumeric(Array(1))
' expect: False False False False False
Dim re : Set re = New RegExp : re.Pattern = "a" : re.Global = True
Print re.Replace("banana", 1) & " " & re.Replace("aa", True)
' expect: b1n1n1 TrueTrue
Print vbDecimal & " " & vbDefaultButton4 & " " & vbUseSystem & " " & vbDatabaseCompare & " " & vbMsgBoxHelpButton & " " & vbMsgBoxSetForeground & " " & vbMsgBoxRight & " " & vbMsgBoxRtlReading
' expect: 14 768 0 2 16384 65536 524288 1048576
Print LenB("abc") & " " & MidB("abcd", 2, 2) & " " & LeftB("abcd", 1) & " " & RightB("abcd", 1) & " " & InStrB("abcd", "c") & " " & LenB(ChrB(1) & ChrB(2))
' expect: 3 bc a d 3 2
Dim a, b
Rnd -1 : Randomize 7 : a = Rnd
Rnd -1 : Randomize 7 : b = Rnd
Print (a = b) & " " & (Rnd(0) = Rnd(0)) & " " & (Rnd(-2) = Rnd(-2))
' expect: True True True
On Error Resume Next
Dim table, t, x
table = Array("Replace(Null, ""a"", ""b"")", "Replace(""abc"", Null, ""b"")", "Left(""abc"", Null)", _
    "Mid(""abc"", 0)", "Space(-1)", "Asc("""")", "Chr(Null)", "StrReverse(Null)", "CInt(Null)", _
    "CDate(""zz"")", "MonthName(13)", "FormatNumber(""abc"")", "Join(Null)", "LCase(Array(1))", "ReDim x(""n"")")
For Each t In table
    Err.Clear
    If Left(t, 5) = "ReDim" Then Execute t Else x = Eval(t)
    Print t & " -> " & Err.Number
Next
' expect: Replace(Null, "a", "b") -> 94
' expect: Replace("abc", Null, "b") -> 94
' expect: Left("abc", Null) -> 94
' expect: Mid("abc", 0) -> 5
' expect: Space(-1) -> 5
' expect: Asc("") -> 5
' expect: Chr(Null) -> 94
' expect: StrReverse(Null) -> 94
' expect: CInt(Null) -> 94
' expect: CDate("zz") -> 13
' expect: MonthName(13) -> 5
' expect: FormatNumber("abc") -> 13
' expect: Join(Null) -> 94
' expect: LCase(Array(1)) -> 13
' expect: ReDim x("n") -> 13
Print IsNull(Left(Null, 1)) & " " & IsNull(UCase(Null)) & " " & IsNull(Mid(Null, 1)) & " " & IsNull(Len(Null)) & " " & IsNull(InStr(Null, "a"))
' expect: True True True True True
On Error Resume Next
Dim got
Err.Clear : Set got = GetObject("/no/such/dir/document.xls") : Print "GetObject of a missing file " & Err.Number
' expect: GetObject of a missing file 432
Err.Clear : Set got = GetObject(, "Scripting.Dictionary") : Print "GetObject of a class " & Err.Number & " " & TypeName(got)
' expect: GetObject of a class 0 Dictionary

' Operators, subtypes of results and overflow into the next subtype.
Print TypeName(32767 + 1)
' expect: Long
Print TypeName(32000 + 1)
' expect: Integer
Print TypeName(2147483647 + 1)
' expect: Double
Print TypeName(1.5 + 1)
' expect: Double
Print 7 \ 2
' expect: 3
Print -7 \ 2
' expect: -3
Print 7 Mod 3
' expect: 1
Print -7 Mod 3
' expect: -1
Print 7.6 \ 2
' expect: 4
Print 2 ^ 10
' expect: 1024
Print -2 ^ 2 ' unary minus binds tighter than ^
' expect: 4
Print 2 ^ -1
' expect: 0.5
Print 10 / 4
' expect: 2.5
Print 1 / 3
' expect: 0.333333333333333
Print 0.1 + 0.2
' expect: 0.3
Print 1E+20
' expect: 1E+20
Print 1.5E3
' expect: 1500
Print 0.00001
' expect: 1E-05
Print 5 And 3
' expect: 1
Print 3 Xor 5
' expect: 6
Print Not 0
' expect: -1
Print True And False
' expect: False
Print False Imp True
' expect: True
Print True Eqv False
' expect: False
Print &HFFFF
' expect: -1
Print TypeName(&HFFFF)
' expect: Integer
Print &H10000
' expect: 65536
Print &HFFFFFFFF
' expect: -1
Print &O17
' expect: 15
Print 2 + 3 * 4 - 6 / 2
' expect: 11
Print 2 * 3 Mod 4
' expect: 2
Print 1 + 2 & 3 + 4
' expect: 37
Print CInt(2.5) & " " & CInt(3.5) & " " & CInt(-2.5)
' expect: 2 4 -2
Print Round(2.5) & " " & Round(3.5) & " " & Round(1.2345, 2)
' expect: 2 4 1.23
Print Int(-2.5) & " " & Fix(-2.5) & " " & Int(2.7)
' expect: -3 -2 2
Print Abs(-3) & " " & Sgn(-4) & " " & Sgn(0) & " " & Sqr(16)
' expect: 3 -1 0 4
Print CCur(1.23456)
' expect: 1.2346
Print CLng("&H7FFFFFFF")
' expect: 2147483647
Print FormatNumber(1234567.891, 2)
' expect: 1,234,567.89
Print FormatNumber(-0.5, 1, 0)
' expect: -.5
Print FormatPercent(0.256, 1)
' expect: 25.6%
Print FormatCurrency(12.5)
' expect: $12.50
Print RGB(255, 128, 300) & " " & Hex(RGB(1, 2, 3))
' expect: 16744703 30201
Stop

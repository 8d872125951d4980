' String functions.
Dim s : s = "Hello, World"
Print Len(s)
' expect: 12
Print Left(s, 5) & "|" & Right(s, 5) & "|" & Mid(s, 8) & "|" & Mid(s, 8, 3)
' expect: Hello|World|World|Wor
Print Mid(s, 50) = ""
' expect: True
Print InStr(s, "o") & " " & InStr(6, s, "o") & " " & InStr(s, "x") & " " & InStr(1, s, "WORLD", 1)
' expect: 5 9 0 8
Print InStrRev(s, "o") & " " & InStrRev(s, "o", 8)
' expect: 9 5
Print UCase(s) & " " & LCase("ABC")
' expect: HELLO, WORLD abc
Print "[" & Trim("  a b  ") & "][" & LTrim("  a ") & "][" & RTrim(" a  ") & "]"
' expect: [a b][a ][ a]
Print Replace("a-b-c", "-", "+")
' expect: a+b+c
Print Replace("a-b-c", "-", "+", 1, 1)
' expect: a+b-c
Print Replace("a-b-c", "-", "+", 3)
' expect: b+c
Print Replace("aXbxc", "x", "_", 1, -1, vbTextCompare)
' expect: a_b_c
Print "[" & Space(3) & "]" & String(3, "*") & String(2, 65)
' expect: [   ]***AA
Print StrComp("a", "B") & " " & StrComp("a", "B", 1) & " " & StrComp("b", "b")
' expect: 1 -1 0
Print StrReverse("abc")
' expect: cba
Print Chr(65) & Asc("a") & " " & AscW("A") & ChrW(66)
' expect: A97 65B
Print Hex(255) & " " & Hex(-1) & " " & Hex(-1&) & " " & Oct(8) & " " & Hex(65536)
' expect: FF FFFF FFFFFFFF 10 10000
Dim parts : parts = Split("a,b,,c", ",")
Print UBound(parts) & ":" & parts(3) & ":" & Join(parts, "|")
' expect: 3:c:a|b||c
Print UBound(Split("")) & " " & UBound(Split("a b")) & " " & UBound(Split("a,b,c", ",", 2))
' expect: -1 1 1
Print Join(Filter(Array("apple", "banana", "cherry"), "an"), ",")
' expect: banana
Print Join(Filter(Array("apple", "banana", "cherry"), "an", False), ",")
' expect: apple,cherry
Print Escape("a b&c") & " " & Unescape("%41%20b")
' expect: a%20b%26c A b
Print "say ""hi"""
' expect: say "hi"
Print Len(vbCrLf) & Asc(vbTab)
' expect: 29
Print "x" & 1.5 & True & Null & Empty
' expect: x1.5True
Print Len(12345)
' expect: 5
Print Asc(UCase(Chr(&HE9))) & " " & Asc(LCase(Chr(&H8A))) & " " & Asc(UCase(Chr(&HFF))) & " " & Asc(UCase(Chr(&HF7)))
' expect: 201 154 159 247

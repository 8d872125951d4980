' Texts are Windows-1252 bytes: text comparison folds the accented letters too, and the
' wide-character functions map the code page's 0x80-0x9F block (euro sign, quotes, ...).
Print StrComp(ChrW(196), ChrW(228), vbTextCompare) & " " & StrComp(ChrW(196), ChrW(228)) & " " & InStr(1, "x" & Chr(228), Chr(196), 1)
' expect: 0 -1 2
Dim d : Set d = CreateObject("Scripting.Dictionary")
d.CompareMode = 1
d.Add Chr(196), 1
Print d.Exists(Chr(228)) & " " & d.Exists("a")
' expect: True False
Print Asc(ChrW(8364)) & " " & AscW(Chr(128)) & " " & AscW(Chr(147)) & " " & Asc(ChrW(8220)) & " " & ChrW(19968) & " " & TypeName(AscW(Chr(128)))
' expect: 128 8364 8220 147 ? Integer

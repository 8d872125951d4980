' Err.Raise with its five arguments, HRESULT numbers, and where On Error Resume Next resumes.
On Error Resume Next
Err.Raise 5, "src", "desc", "help.chm", 42
Print Err.Number & "|" & Err.Source & "|" & Err.Description & "|" & Err.HelpFile & "|" & Err.HelpContext
' expect: 5|src|desc|help.chm|42
Err.Raise 6
Print Err.Number & "|" & Err.Source & "|" & Err.Description & "|" & Err.HelpFile & "|" & Err.HelpContext
' expect: 6|src|desc|help.chm|42
Err.Clear
Err.Raise 6, , , "other.chm"
Print Err.Number & "|" & Err.Source & "|" & Err.Description & "|" & Err.HelpFile & "|" & Err.HelpContext
' expect: 6|VBScript runtime error|Overflow|other.chm|0
Err.Clear
Err.Source = "mine" : Err.Description = "set before"
Err.Raise 9
Print Err.Number & "|" & Err.Source & "|" & Err.Description
' expect: 9|mine|set before
Dim n
For Each n In Array(&h8007000E, &h800A0009, &h80070057, &h8002000B, 1000, vbObjectError + 1)
    Err.Clear
    Err.Raise n
    Print Err.Number & " " & Err.Description
Next
' expect: 7 Out of memory
' expect: 9 Subscript out of range
' expect: 5 Invalid procedure call or argument
' expect: 9 Subscript out of range
' expect: 1000 Unknown runtime error
' expect: -2147221503 Unknown runtime error
Err.Clear
Err.Raise 0
Print Err.Number
' expect: 5
Err.Clear
Dim i : i = "before"
For i = 1 To 1 / 0
    Print "for body " & Err.Number
Next
' expect: for body 11
Err.Clear
For Each i In 42
    Print "for each body " & Err.Number
Next
' expect: for each body 451
Dim turns : turns = 0
Do While 1 / 0
    turns = turns + 1
    If turns = 2 Then Exit Do
Loop
Print "do turns " & turns
' expect: do turns 2
Dim calls : calls = 0
Function FailsFirst() : calls = calls + 1 : If calls = 1 Then Err.Raise 6 Else FailsFirst = False
End Function
While FailsFirst()
    Print "while body " & Err.Number : Err.Clear
Wend
' expect: while body 6
Err.Clear
Do
    turns = turns + 1
Loop While 1 / 0
Print "test at the end leaves " & turns
' expect: test at the end leaves 3
Select Case 2
Case 1 / 0 : Print "case with the error runs " & Err.Number
Case 2 : Print "not reached"
End Select
' expect: case with the error runs 11
Err.Clear
Select Case 1 / 0
Case 1 : Print "one"
Case Else : Print "subject failed: else " & Err.Number
End Select
Print "subject failed: no case runs " & Err.Number
' expect: subject failed: no case runs 11
If CLng("x") Then Print "then runs " & Err.Number Else Print "no"
' expect: then runs 13
Err.Clear
Err.Raise &h10000& : Print "Raise 65536: " & Err.Number
' expect: Raise 65536: 5
Err.Clear
Dim fixedArr(2) : ReDim fixedArr("abc") : Print "ReDim of a fixed array: " & Err.Number
' expect: ReDim of a fixed array: 10
Err.Clear
x = LBound() : Print Err.Number & " " & Err.Description
' expect: 450 Wrong number of arguments or invalid property assignment
Err.Clear

' On Error Resume Next and the Err object.
On Error Resume Next
Dim x : x = 1 / 0
Print Err.Number & " " & Err.Description
' expect: 11 Division by zero
Print Err.Source
' expect: VBScript runtime error
Err.Clear
Print Err.Number
' expect: 0
Err.Raise 1000, "mine", "custom text"
Print Err.Number & " " & Err.Source & " " & Err.Description
' expect: 1000 mine custom text
Err.Clear
Dim o : o = Nothing.Foo
Print Err.Number
' expect: 424
If Err Then Print "Err as default"
' expect: Err as default
Err.Clear
If 1 / 0 > 1 Then Print "then branch runs " & Err.Number Else Print "else"
' expect: then branch runs 11
On Error GoTo 0
Print Err.Number
' expect: 0
Sub Fails()
    Print "before"
    Dim y : y = CInt("abc")
    Print "not reached"
End Sub
Sub Caller()
    On Error Resume Next
    Fails
    Print "caller continues " & Err.Number
End Sub
Caller
' expect: before
' expect: caller continues 13
Err.Raise 9
' error: 9 line 39

' A dynamic array with no dimensions yet has no element at all: every way of calling it with
' empty parentheses ends with "Subscript out of range", never with a crash.
On Error Resume Next
Dim f(), g, t
Sub TakesOne(v)
End Sub
For Each t In Array("f()", "Call f()", "DebugStr f()", "x = f()", "x = Len(f())", _
        "g = f : g()", "Erase f : f()", "TakesOne f()", "f(0)")
    Err.Clear
    Execute t
    Print t & " -> " & Err.Number & " " & Err.Description
Next
' expect: f() -> 9 Subscript out of range
' expect: Call f() -> 9 Subscript out of range
' expect: DebugStr f() -> 9 Subscript out of range
' expect: x = f() -> 9 Subscript out of range
' expect: x = Len(f()) -> 9 Subscript out of range
' expect: g = f : g() -> 9 Subscript out of range
' expect: Erase f : f() -> 9 Subscript out of range
' expect: TakesOne f() -> 9 Subscript out of range
' expect: f(0) -> 9 Subscript out of range
On Error GoTo 0
f()
' error: 9 line 23

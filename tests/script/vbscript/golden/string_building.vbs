' Texts built with t = t & x: appended in place, yet with the same results as a fresh value.
Dim t, i, u
t = "a" : t = t & "b" & 1 & Null & True
Print t
' expect: ab1True
Print TypeName(u & Null) & " " & TypeName(Null & Null)
' expect: String Null
u = u & Null : Print TypeName(u) & "[" & u & "]"
' expect: String[]
For i = 1 To 5 : t = t & i Mod 2 : Next
Print t
' expect: ab1True10101
Function Grow() : t = "changed" : Grow = "!" : End Function
t = "x" : t = t & Grow()
Print t
' expect: x!
Function Twice(ByRef s) : s = s & s : Twice = "-" : End Function
t = "ab" : t = t & Twice(t)
Print t
' expect: ab-
Class Loud
    Public Default Property Get Text : t = "lost" : Text = "?" : End Property
End Class
Dim k : Set k = New Loud
t = "kept" : t = t & k
Print t
' expect: kept?
On Error Resume Next
t = "same" : t = t & "more" & (1 / 0)
Print t & " " & Err.Number
' expect: same 11
Err.Clear
t = t & Array(1)
Print t & " " & Err.Number
' expect: same 13
On Error GoTo 0
Const fixed = "c"
On Error Resume Next
fixed = fixed & "d"
Print fixed & " " & Err.Number
' expect: c 501
On Error GoTo 0
Sub Local()
    Dim s, n
    For n = 1 To 1000 : s = s & "xy" : Next
    Print Len(s)
End Sub
Local
' expect: 2000

' Statement shapes users write: parentheses at call sites, colons, one-line forms, names.
Print ("a") & "b"
' expect: ab
Print (1 + 2) * 3
' expect: 9
Dim [odd name] : [odd name] = "bracketed"
Print [odd name]
' expect: bracketed
DIM Mixed : mixed = "case" : Print MIXED
' expect: case
Select Case 3 : Case 1 : Print "no" : Case 3 : Print "three" : End Select
' expect: three
For i = 1 To 3 : s = s & i : Next : Print s
' expect: 123
Do While False : Loop : Print "empty loop"
' expect: empty loop
If True Then If False Then Print "no" Else Print "inner else"
' expect: inner else
Sub Two(a, b) : Print a & "," & b : End Sub
Two 1, 2
' expect: 1,2
Two (1), (2)
' expect: 1,2
Call Two(3, 4)
' expect: 3,4
Print TypeName(Now - Now) & " " & TypeName(Date + 1)
' expect: Double Date
Print Len("tab" & vbTab) & Chr(34)
' expect: 4"
Dim step : step = 2
For i = 0 To 4 Step step : Next
Print i
' expect: 6
x = 5 ' implicit declaration without Option Explicit
Print x
' expect: 5
Print IsEmpty(neverAssigned)
' expect: True

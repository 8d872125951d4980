Option Explicit
early = "declared below"
Print early
' expect: declared below
Dim early
Dim known
known = 1
Print known
' expect: 1
Sub UsesLocalFirst()
    counter = 5
    Print counter
    Dim counter
End Sub
UsesLocalFirst
' expect: 5
Dim counter : counter = "global untouched"
UsesLocalFirst
' expect: 5
Print counter
' expect: global untouched
unknown = 2
' error: 500 line 22

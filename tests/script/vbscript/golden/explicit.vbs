Option Explicit
Dim known
known = 1
Print known
' expect: 1
unknown = 2
' error: 500 line 6

Dim a, b
a = 1 + 2
Print a
' expect: 3
b = "x" & a
Print b
' expect: x3

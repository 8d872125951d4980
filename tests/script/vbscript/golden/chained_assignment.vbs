' Assigning through two sets of parentheses: into an array inside an array (its copies keep
' their values) and through the default member of what the first call gives.
Dim d, a, b, m(1, 1)
Set d = CreateObject("Scripting.Dictionary")
Set d("a") = CreateObject("Scripting.Dictionary")
d("a")("b") = 43
Print d("a")("b")
' expect: 43
a = Array(Array(1, 2), Array(3, 4))
b = a
a(0)(1) = 9
Print a(0)(1) & " " & b(0)(1)
' expect: 9 2
m(1, 1) = Array(5, 6, 7)
m(1, 1)(2) = 8
Print m(1, 1)(2)
' expect: 8
a(5)(0) = 1
' error: 9 line 18

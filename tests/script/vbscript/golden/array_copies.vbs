' Arrays are values: every copy is independent, however deep, while ByRef shares.
Dim a, b, i, deep, other
a = Array(1, 2, 3) : b = a : b(0) = 10
Print a(0) & " " & b(0)
' expect: 1 10
a(1) = 20 : Print a(1) & " " & b(1)
' expect: 20 2
deep = Array(0)
For i = 1 To 100 : deep = Array(deep) : Next
other = deep
Dim inner : inner = other
For i = 1 To 99 : inner = inner(0) : Next
inner(0) = "changed"
Print TypeName(inner(0)) & " " & TypeName(other(0)(0))
' expect: String Variant()
Function Innermost(x) : Dim k, y : y = x : For k = 1 To 101 : y = y(0) : Next : Innermost = y : End Function
Print Innermost(deep) & " " & Innermost(other)
' expect: 0 0
Sub Fill(arr) : arr(0) = "filled" : End Sub
Sub FillCopy(ByVal arr) : arr(0) = "lost" : End Sub
Dim c : c = Array("x", "y") : Fill c : FillCopy c
Print c(0)
' expect: filled
Dim d : d = c : Fill d : Print c(0) & " " & d(0)
' expect: filled filled
Dim e : e = Array("e0") : Dim f : f = e : Fill f : Print e(0) & " " & f(0)
' expect: e0 filled
Class Holder
    Public items
    Sub Class_Initialize : items = Array(1, 2) : End Sub
End Class
Dim h : Set h = New Holder
Dim taken : taken = h.items : h.items(0) = 99
Print taken(0) & " " & h.items(0)
' expect: 1 99
Dim fixed(2) : fixed(0) = "kept" : Dim snapshot : snapshot = fixed : Erase fixed
Print snapshot(0) & "|" & fixed(0) & "|" & UBound(fixed)
' expect: kept||2
Dim nest : nest = Array(Array(1, 2), 3) : Dim part : part = nest(0) : part(0) = 7
Print nest(0)(0) & " " & part(0)
' expect: 1 7
Dim loopArr : loopArr = Array(1, 2, 3) : Dim item
For Each item In loopArr : loopArr(0) = loopArr(0) + item : Next
Print loopArr(0)
' expect: 7
' An array stored into itself stores its value from before: a copy, not a ring.
Dim selfArr(1)
selfArr(1) = 5 : selfArr(0) = selfArr : selfArr(1) = 6
Print selfArr(0)(1) & " " & selfArr(1) & " " & IsEmpty(selfArr(0)(0))
' expect: 5 6 True

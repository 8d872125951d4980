' Fixed, dynamic and multi-dimensional arrays; ReDim Preserve; Erase.
Dim a(3)
a(0) = "x" : a(3) = "y"
Print UBound(a) & LBound(a) & a(0) & a(3) & IsEmpty(a(1))
' expect: 30xyTrue
Dim d()
ReDim d(2)
d(0) = 1 : d(1) = 2 : d(2) = 3
ReDim Preserve d(4)
d(4) = 5
Print Join(d, ",")
' expect: 1,2,3,,5
ReDim Preserve d(1)
Print Join(d, ",")
' expect: 1,2
ReDim d(1)
Print IsEmpty(d(0))
' expect: True
Dim m(2, 3)
m(2, 3) = "corner"
m(1, 0) = 10
Print UBound(m, 1) & UBound(m, 2) & m(2, 3) & m(1, 0)
' expect: 23corner10
ReDim g(1, 1)
g(1, 1) = 4
ReDim Preserve g(1, 5)
g(0, 5) = 9
Print g(1, 1) & g(0, 5) & UBound(g, 2)
' expect: 495
Dim b : b = Array(1, 2, 3)
Dim c : c = b
c(0) = 99
Print b(0) & " " & c(0)
' expect: 1 99
Dim n : n = Array(Array(1, 2), Array(3, 4))
Print n(1)(0)
' expect: 3
Erase a
Print UBound(a) & IsEmpty(a(0))
' expect: 3True
Erase d
Print IsArray(d)
' expect: True
Dim e : e = Array()
Print UBound(e)
' expect: -1
Dim total, item
For Each item In Array(1, 2, 3, 4)
    total = total + item
Next
Print total
' expect: 10
ReDim z(1)
z(5) = 1
' error: 9 line 54

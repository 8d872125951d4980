Dim a(3)
a(0) = a
a(1) = a
b = a
b(2) = b

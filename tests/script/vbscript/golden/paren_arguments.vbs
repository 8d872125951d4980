' "F(x)" written as a statement is "F (x)": the parentheses make the argument an expression,
' passed by value; Call F(x) and a call inside an expression pass the variable itself.
Class Box
    Sub Inc(v) : v = v + 1 : End Sub
End Class
Sub Inc(v) : v = v + 1 : End Sub
Function Bump(v) : v = v + 1 : Bump = v : End Function
Sub SetFirst(a) : a(0) = 9 : End Sub
Dim x, o, arr(1), y
Set o = New Box
x = 1 : Inc(x) : Print "Inc(x) " & x
' expect: Inc(x) 1
x = 1 : o.Inc(x) : Print "o.Inc(x) " & x
' expect: o.Inc(x) 1
x = 1
With o
    .Inc(x)
End With
Print ".Inc(x) " & x
' expect: .Inc(x) 1
x = 1 : Bump(x) : Print "Bump(x) " & x
' expect: Bump(x) 1
arr(0) = 1 : SetFirst(arr) : Print "SetFirst(arr) " & arr(0)
' expect: SetFirst(arr) 1
x = 1 : Inc x : Print "Inc x " & x
' expect: Inc x 2
x = 1 : Call Inc(x) : Print "Call Inc(x) " & x
' expect: Call Inc(x) 2
x = 1 : y = Bump(x) : Print "y = Bump(x) " & x
' expect: y = Bump(x) 2
Call SetFirst(arr) : Print "Call SetFirst(arr) " & arr(0)
' expect: Call SetFirst(arr) 9

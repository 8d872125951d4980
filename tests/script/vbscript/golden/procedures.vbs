' Sub and Function, ByRef as the default, ByVal, calls with and without parentheses.
Sub Inc(n)
    n = n + 1
End Sub
Sub IncVal(ByVal n)
    n = n + 1
End Sub
Function Twice(x)
    Twice = x * 2
End Function
Function Fact(n)
    If n <= 1 Then
        Fact = 1
    Else
        Fact = n * Fact(n - 1)
    End If
End Function
Sub Swap(a, b)
    Dim t : t = a : a = b : b = t
End Sub
Dim v : v = 1
Inc v
Print v
' expect: 2
Call Inc(v)
Print v
' expect: 3
IncVal v
Print v
' expect: 3
Inc (v)
Print v
' expect: 3
Print Twice(21)
' expect: 42
Print Fact(10)
' expect: 3628800
Dim p, q : p = "p" : q = "q"
Swap p, q
Print p & q
' expect: qp
Dim arr(2) : arr(1) = 5
Inc arr(1)
Print arr(1)
' expect: 6
Function Early(x)
    Early = "a"
    If x Then Exit Function
    Early = "b"
End Function
Print Early(True) & Early(False)
' expect: ab
Sub Later()
    Print "later runs"
End Sub
Later
' expect: later runs
Function NoResult()
End Function
Print IsEmpty(NoResult())
' expect: True
Dim g : g = "global"
Sub Shadow()
    Dim g : g = "local"
    Print g
End Sub
Shadow
' expect: local
Print g
' expect: global
Sub SetGlobal()
    g = "changed"
End Sub
SetGlobal
Print g
' expect: changed
Twice 1, 2
' error: 450 line 77

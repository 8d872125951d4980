' Execute, ExecuteGlobal, Eval, Const.
Dim x : x = 2
Print Eval("x * 21")
' expect: 42
Execute "x = x + 1"
Print x
' expect: 3
ExecuteGlobal "Function Added(a) : Added = a + 100 : End Function"
Print Added(1)
' expect: 101
Sub Local()
    Dim y
    Execute "y = 7"
    Print y
End Sub
Local
' expect: 7
Print Eval("1 = 1")
' expect: True
Const Greeting = "hi", Answer = 42
Print Greeting & Answer
' expect: hi42
Print vbCrLf = Chr(13) & Chr(10)
' expect: True
Sub Bump(n)
    n = n + 1
End Sub
Dim code, counter : counter = 1
code = "Bump counter : code = ""replaced"""
Execute code
Print counter & " " & code
' expect: 2 replaced
Greeting = "changed"
' error: 501 line 33

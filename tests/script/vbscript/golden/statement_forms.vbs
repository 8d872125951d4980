' Forms classic scripts use: one-line blocks, parenthesised callees, hoisted declarations.
If True Then Print "then" Else Print "else" End If
' expect: then
If False Then Print "then" Else Print "else" End If
' expect: else
If True Then Const limit = 4 : Print limit
' expect: 4
Sub OneLine : If True Then Print "one-line sub" End Sub
OneLine
' expect: one-line sub
Function Pick(a) : If a Then Pick = 1 Else Pick = 2 End If : End Function
Print Pick(True) & Pick(False)
' expect: 12
Class Box : Public Property Get Size : Size = 7 : End Property : End Class
Print (New Box).Size
' expect: 7
Function Twice(x) : Twice = x * 2 : End Function
Print (Twice)(3) & " " & ((Twice))(4)
' expect: 6 8
Dim arr : arr = Array(10, 20)
Print ((arr))(1) & " " & (arr)(0)
' expect: 20 10
Class Talker : Sub Say(t) : Print "says " & t : End Sub : End Class
Call (New Talker).Say("hi")
' expect: says hi
Sub Show(x) : Print "show " & x : End Sub
Call (((Show))) (5)
' expect: show 5
Print -3 ^ 2 & " " & 2 ^ -1 & " " & 10 - 3 ^ 2 & " " & -2 ^ 3 ^ 2
' expect: 9 0.5 1 64
Dim Property : Property = 5 : Print Property
' expect: 5
Early
' expect: hoisted from a block that never runs
Dim made : Set made = New Late : Print made.v
' expect: late
If False Then
    Sub Early : Print "hoisted from a block that never runs" : End Sub
    Class Late
        Public v
        Sub Class_Initialize : v = "late" : End Sub
    End Class
End If
Sub Poke(a) : a(0) = 99 : End Sub
Dim data : data = Array(1, 2)
Poke (data) : Print data(0)
' expect: 1
Poke data : Print data(0)
' expect: 99
Dim e
For Each e In Array("a", "b", "c") : Next
Print e
' expect: c
On Error Resume Next
Call CStr(3) : Print "CStr " & Err.Number
' expect: CStr 0
Call CInt("5") : Print "CInt " & Err.Number
' expect: CInt 458
On Error GoTo 0
Sub Inline() Print "statement after the header" End Sub
Inline
' expect: statement after the header
Function PlusOne(a) PlusOne = a + 1 End Function
Print PlusOne(1)
' expect: 2
If False Then Const never = "defined all the same"
Print never
' expect: defined all the same
Print (Not "#FALSE#") & " " & (Not "True") & " " & (Not "0") & " " & TypeName(&h10&) & " " & TypeName(&hFFFF&)
' expect: True False -1 Integer Long
Dim coll : Set coll = CreateObject("Scripting.Dictionary")
coll.Add "k1", 1 : coll.Add "k2", 2
For Each e In coll : Next
Print "after a collection: " & IsEmpty(e)
' expect: after a collection: True
On Error Resume Next
x = Randomize(0) : Print "Randomize as a value " & Err.Number
' expect: Randomize as a value 13
On Error GoTo 0

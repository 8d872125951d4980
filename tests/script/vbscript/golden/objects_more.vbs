' Default members with arguments, properties with arguments, ByRef through methods,
' functions returning objects, nested With.
Class Bag
    Private m_items()
    Private m_count
    Private Sub Class_Initialize()
        ReDim m_items(3)
        m_count = 0
    End Sub
    Public Default Property Get Item(i)
        Item = m_items(i)
    End Property
    Public Property Let Item(i, v)
        If i > UBound(m_items) Then ReDim Preserve m_items(i)
        m_items(i) = v
        If i >= m_count Then m_count = i + 1
    End Property
    Public Property Get Count()
        Count = m_count
    End Property
    Public Property Get Self()
        Set Self = Me
    End Property
    Public Sub Bump(ByRef n, ByVal m)
        n = n + 1
        m = m + 1
    End Sub
    Public Property Get Safe(i)
        If i < 0 Then Exit Property
        Safe = "ok" & i
    End Property
End Class
Function MakeBag()
    Set MakeBag = New Bag
End Function
Dim b : Set b = MakeBag()
b(0) = "zero"
b.Item(5) = "five"
Print b(0) & " " & b.Item(5) & " " & b.Count
' expect: zero five 6
Print b.Self.Self.Count
' expect: 6
Dim x, y : x = 1 : y = 1
b.Bump x, y
Print x & " " & y
' expect: 2 1
Print "[" & b.Safe(-1) & "] " & b.Safe(2)
' expect: [] ok2
Class Outer
    Public Inner
    Public Tag
End Class
Dim o : Set o = New Outer
Set o.Inner = New Outer
With o
    .Tag = "outer"
    With .Inner
        .Tag = "inner"
    End With
    Print .Tag & "/" & .Inner.Tag
End With
' expect: outer/inner
Dim d : Set d = CreateObject("Scripting.Dictionary")
Set d("bag") = b
Print d("bag").Count
' expect: 6
Dim v, s
For Each v In d.Items
    s = s & TypeName(v)
Next
Print s
' expect: Bag
Print TypeName(b.Self) & " " & (b.Self Is b)
' expect: Bag True
Function Adder(a, b)
    Adder = a + b
End Function
Dim fn : Set fn = GetRef("adder")
Print fn(2, 3)
' expect: 5
Const SIZE = 2
Class Grid
    Public Cells(2, 1)
End Class
Dim g : Set g = New Grid
g.Cells(2, 1) = "corner"
Print UBound(g.Cells, 1) & UBound(g.Cells, 2) & g.Cells(2, 1)
' expect: 21corner

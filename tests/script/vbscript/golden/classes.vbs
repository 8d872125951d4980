' Classes with fields, properties, methods, Initialize/Terminate, New, With, Me.
Class Counter
    Private m_count
    Public Name
    Private Sub Class_Initialize()
        m_count = 0
        Name = "unnamed"
    End Sub
    Private Sub Class_Terminate()
        Print "terminate " & Name
    End Sub
    Public Property Get Count()
        Count = m_count
    End Property
    Public Property Let Count(v)
        If v < 0 Then Err.Raise 5
        m_count = v
    End Property
    Public Sub Add(n)
        m_count = m_count + n
    End Sub
    Public Function Describe()
        Describe = Name & "=" & Me.Count
    End Function
    Public Default Function Value()
        Value = m_count
    End Function
End Class

Dim c : Set c = New Counter
c.Name = "c1"
c.Add 5
c.Count = c.Count + 1
Print c.Describe()
' expect: c1=6
Print c + 1
' expect: 7
Print TypeName(c) & " " & IsObject(c)
' expect: Counter True
With c
    .Add 10
    .Name = "w"
    Print .Describe
End With
' expect: w=16
Dim d : Set d = c
d.Add 1
Print c.Count
' expect: 17
Print (c Is d) & " " & (c Is Nothing)
' expect: True False
Set d = Nothing
Set c = Nothing
' expect: terminate w
Class Node
    Public Value, NextNode
End Class
Dim head : Set head = New Node
head.Value = 1
Set head.NextNode = New Node
head.NextNode.Value = 2
Print head.Value + head.NextNode.Value
' expect: 3
Print IsEmpty(head.NextNode.NextNode)
' expect: True
Dim e : Set e = New Counter
e.Name = "e"
On Error Resume Next
e.Count = -1
Print Err.Number & " " & e.Count
' expect: 5 0
e.Missing
Print Err.Number
' expect: 438
On Error GoTo 0
Set e = Nothing
' expect: terminate e
Dim bad : Set bad = New NoSuchClass
' error: 506 line 78

' A terminator that changes the very container its object is being removed from.
Dim store : Set store = CreateObject("Scripting.Dictionary")
ReDim arr(1)
Class Noisy
    Public Tag
    Private Sub Class_Terminate()
        Dim k
        For k = 1 To 50
            store.Add Tag & k, k
        Next
        ReDim arr(100)
        Print "gone " & Tag
    End Sub
End Class
Dim n : Set n = New Noisy : n.Tag = "a"
Set store("slot") = n
Set n = Nothing
store("slot") = 1
' expect: gone a
Print store.Count
' expect: 51

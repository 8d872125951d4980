Class Meter
  Public Value
  Function Twice() : Twice = Value * 2 : End Function
End Class
Dim m, a(3), d, i, s
Set m = New Meter
m.Value = 21
On Error Resume Next
x = 1 / 0
If Err.Number <> 0 Then Err.Clear
Set d = CreateObject("Scripting.Dictionary")
For i = 0 To 3 : a(i) = i * m.Twice() : d.Add CStr(i), a(i) : Next
Select Case UCase("ab")
Case "AB" : s = Mid("hello", 2, 3) & Chr(65)
Case Else : s = ""
End Select
Do While i > 0 : i = i - 1 : Loop
s = FormatNumber(3.14159, 2) & Hex(255) & CDate("2026-01-02")

Option Explicit
Dim n
Sub OnStart()
  n = 0
  OmbScript.Write "AT" & vbCr
End Sub
Sub OnStringData(s)
  n = n + Len(s)
  If InStr(s, "OK") > 0 Then OmbScript.Stop
End Sub

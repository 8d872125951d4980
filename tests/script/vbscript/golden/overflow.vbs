Dim i
i = CInt(32767)
Print i
' expect: 32767
i = CInt(40000)
Print "not reached"
' error: 6 line 5

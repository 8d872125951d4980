Print "never runs"
If x Then
    y = 1
' error: 1014 line 4

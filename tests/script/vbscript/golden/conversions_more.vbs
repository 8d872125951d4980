' Rnd(0) before any Rnd gives the seed's own value; IsNumeric reads an object's default value.
Print Rnd(0)
' expect: 0.01953125
Class Num
    Public Default Property Get Value : Value = 42 : End Property
End Class
Class Plain
End Class
Print IsNumeric(New Num) & " " & IsNumeric(New Plain) & " " & IsNumeric(Nothing)
' expect: True False False

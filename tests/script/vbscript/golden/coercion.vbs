' Coercion and comparison rules of variants.
Print "10" = 10
' expect: True
Dim s, n : s = "10" : n = 10
Print s = n
' expect: False
Print s = 10
' expect: True
Print n < "9"
' expect: False
Print 1 + "2"
' expect: 3
Print "1" + "2"
' expect: 12
Print "a" < "b"
' expect: True
Print "abc" = "ABC"
' expect: False
Print TypeName(Empty + 1)
' expect: Integer
Print Empty & "x"
' expect: x
Print Empty = 0
' expect: True
Print Empty = ""
' expect: True
Print IsNull(Null + 1)
' expect: True
Print IsNull(Null & Null)
' expect: True
Print "a" & Null
' expect: a
Print Null And False
' expect: False
Print TypeName(Null Or True)
' expect: Boolean
Print IsNull(Null = 1)
' expect: True
Print CBool("true")
' expect: True
Print True + True
' expect: -2
Print TypeName(CByte(200) + CByte(100))
' expect: Integer
Print VarType("x")
' expect: 8
Print VarType(Array())
' expect: 8204
Print VarType(Nothing)
' expect: 9
Print TypeName(Nothing)
' expect: Nothing
Print TypeName(#1/2/2003#)
' expect: Date
Print IsNumeric(" 12.5 ") & IsNumeric("abc") & IsNumeric(Empty) & IsNumeric(Null)
' expect: TrueFalseTrueFalse
Print CSng(0.1)
' expect: 0.1
Print CSng(1) / 3
' expect: 0.3333333

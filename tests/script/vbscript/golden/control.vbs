' If, Select Case, For, For Each, Do, While, Exit.
Function Kind(x)
    Select Case x
        Case 1, 2
            Kind = "small"
        Case 3 To 5
            Kind = "medium"
        Case "a"
            Kind = "letter"
        Case Is > 100
            Kind = "huge"
        Case Else
            Kind = "other"
    End Select
End Function
Print Kind(2) & " " & Kind(4) & " " & Kind(500) & " " & Kind("a") & " " & Kind(50)
' expect: small medium huge letter other
Dim i, s
For i = 1 To 10 Step 3
    s = s & i
Next
Print s & " " & i
' expect: 14710 13
s = ""
For i = 5 To 1 Step -2
    s = s & i
Next
Print s
' expect: 531
s = ""
For i = 1 To 0
    s = "ran"
Next
Print "[" & s & "]"
' expect: []
For i = 0 To 1 Step 0.5
    s = s & i & ";"
Next
Print s
' expect: 0;0.5;1;
i = 0
Do While i < 3
    i = i + 1
Loop
Print i
' expect: 3
Do
    i = i - 1
Loop Until i = 0
Print i
' expect: 0
Do Until i >= 5
    i = i + 2
Loop
Print i
' expect: 6
Do
    i = i + 1
    If i > 8 Then Exit Do
Loop
Print i
' expect: 9
While i > 0
    i = i - 4
Wend
Print i
' expect: -3
For i = 1 To 100
    If i = 4 Then Exit For
Next
Print i
' expect: 4
If i = 4 Then Print "one-line" Else Print "no"
' expect: one-line
If i = 5 Then Print "no" Else Print "else branch"
' expect: else branch
If i > 10 Then
    Print "no"
ElseIf i > 3 Then
    Print "elseif"
Else
    Print "no"
End If
' expect: elseif
If Null Then Print "null is true" Else Print "null is false"
' expect: null is false
Dim x : x = 1 : If x = 1 Then x = 2 : Print "colon " & x
' expect: colon 2
Dim total : total = _
    1 + _
    2
Print total
' expect: 3
Rem a comment statement
Print "after rem" ' trailing comment
' expect: after rem
Dim first, items, it, acc : first = 2 : items = Array("p", "q")
For it = first To 3 : acc = acc & it : Next
For Each it In items : acc = acc & it : Next
Print acc & " " & first & " " & Join(items, "")
' expect: 23pq 2 pq

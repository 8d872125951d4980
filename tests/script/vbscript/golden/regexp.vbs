' RegExp: Test, Execute with SubMatches, Replace.
Dim re : Set re = New RegExp
re.Pattern = "(\d+)-(\d+)"
Print re.Test("ab 12-34 cd") & " " & re.Test("none")
' expect: True False
re.Global = True
Dim ms : Set ms = re.Execute("1-2, 30-40")
Print ms.Count
' expect: 2
Dim m
For Each m In ms
    Print m.Value & "@" & m.FirstIndex & " " & m.SubMatches(0) & "+" & m.SubMatches(1) & " len " & m.Length
Next
' expect: 1-2@0 1+2 len 3
' expect: 30-40@5 30+40 len 5
Print ms(1).Value
' expect: 30-40
Print re.Replace("1-2, 30-40", "$2-$1")
' expect: 2-1, 40-30
re.Global = False
Print re.Replace("1-2, 30-40", "x")
' expect: x, 30-40
re.Pattern = "hello"
re.IgnoreCase = True
Print re.Test("Say HELLO")
' expect: True
Dim r2 : Set r2 = CreateObject("VBScript.RegExp")
r2.Pattern = "("
On Error Resume Next
r2.Test "x"
Print Err.Number
' expect: 5020
Err.Clear
r2.Pattern = "(a+)+b"
hit = r2.Test(String(40, "a"))
Print Err.Number & " " & IsEmpty(hit)
' expect: 28 True
Err.Clear
r2.Pattern = "^\s*(\w+)\s*=\s*(.*?)\s*$"
Set ms = r2.Execute("  speed = 9600  ")
Print ms(0).SubMatches(0) & "=" & ms(0).SubMatches(1) & "."
' expect: speed=9600.

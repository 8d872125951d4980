' Scripting.Dictionary.
Dim d : Set d = CreateObject("Scripting.Dictionary")
d.Add "a", 1
d.Add "b", 2
d("c") = 3
Print d.Count & " " & d("b") & " " & d.Item("c") & " " & d.Exists("a") & " " & d.Exists("z")
' expect: 3 2 3 True False
Dim k, s
For Each k In d
    s = s & k & "=" & d(k) & ";"
Next
Print s
' expect: a=1;b=2;c=3;
Print Join(d.Keys, ",") & " " & Join(d.Items, ",")
' expect: a,b,c 1,2,3
d.Remove "b"
Print Join(d.Keys, ",")
' expect: a,c
d.Key("a") = "first"
Print Join(d.Keys, ",")
' expect: first,c
Print IsEmpty(d("missing")) & " " & d.Count
' expect: True 3
d.Add 1, "number key"
Print d(1) & " " & d.Exists("1")
' expect: number key False
d.RemoveAll
Print d.Count
' expect: 0
d.CompareMode = vbTextCompare
d.Add "Key", 1
Print d.Exists("KEY")
' expect: True
On Error Resume Next
d.Add "key", 2
Print Err.Number
' expect: 457
Err.Clear
d.Remove "nothing"
Print Err.Number
' expect: 32811

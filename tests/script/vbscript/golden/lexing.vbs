' Literals and operators written without blanks, hex and octal types, comparison spellings.
Dim hi : hi = "there"
Print (&h01or&h02) & " " & (&h0For&h30) & " " & "x" &hi & " " & "y"&hi
' expect: 3 63 xthere ythere
Print TypeName(&hFF) & " " & TypeName(&h7FFF) & " " & TypeName(&h8000) & " " & TypeName(&hFFFF) & " " & TypeName(&h10000)
' expect: Integer Integer Integer Integer Long
Print &h8000 & " " & &hFFFF & " " & &hFFFF& & " " & TypeName(&hFF&) & " " & &hFFFFFFFF & " " & &h7FFFFFFF
' expect: -32768 -1 65535 Integer -1 2147483647
Print &o17 & " " & &17 & " " & &O177777 & " " & &o177777& & " " & TypeName(&o7)
' expect: 15 15 -1 65535 Integer
Print (3 => 2) & " " & (2 =< 3) & " " & (1 >< 2) & " " & (2 >< 2) & " " & (2 => 3)
' expect: True True True False False
Print 1+&h10 & " " & 2*&o10 & " " & -&h1
' expect: 17 16 -1

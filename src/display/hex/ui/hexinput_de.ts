<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ombrel::CHexInputCtrl</name>
    <message>
        <source>Hex input</source>
        <translation>Hex-Eingabe</translation>
    </message>
    <message>
        <source>The clipboard holds no hex bytes. The hex input takes pairs of hex digits, alone or in groups, separated by blanks, line ends, &quot;,&quot;, &quot;;&quot;, &quot;:&quot; or &quot;-&quot;, each group with or without &quot;0x&quot;, such as &quot;DE AD be-ef 0x12&quot;.</source>
        <translation>Die Zwischenablage enthält keine Hex-Bytes. Die Hex-Eingabe nimmt Paare von Hex-Ziffern, einzeln oder in Gruppen, getrennt durch Leerzeichen, Zeilenenden, &quot;,&quot;, &quot;;&quot;, &quot;:&quot; oder &quot;-&quot;, jede Gruppe mit oder ohne &quot;0x&quot;, etwa &quot;DE AD be-ef 0x12&quot;.</translation>
    </message>
</context>
</TS>

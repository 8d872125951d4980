<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ombrel::CHexInputCtrl</name>
    <message>
        <source>Hex input</source>
        <translation>Hex-Eingabe</translation>
    </message>
</context>
</TS>

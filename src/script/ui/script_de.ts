<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CActiveScriptHost</name>
    <message>
        <source>Error parsing script code!</source>
        <translation>Fehler beim Analysieren des Skriptcodes!</translation>
    </message>
    <message>
        <source>Not enough memory for reading file!</source>
        <translation>Nicht genügend Speicher zum Lesen der Datei!</translation>
    </message>
    <message>
        <source>bad progid</source>
        <translation>bad progid</translation>
    </message>
    <message>
        <source>create failed</source>
        <translation>create failed</translation>
    </message>
</context>
</TS>

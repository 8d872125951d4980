<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ombrel::CCharMapDlg</name>
    <message>
        <source>Definition character code - text</source>
        <translation>Definition Zeichencode - Klartext</translation>
    </message>
    <message>
        <source>Activate the character mapping</source>
        <translation>Zeichenzuordnung aktivieren</translation>
    </message>
    <message>
        <source>Character code (hex):</source>
        <translation>Zeichencode (hex):</translation>
    </message>
    <message>
        <source>Display text:</source>
        <translation>Anzeigetext:</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Klartext</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
</TS>

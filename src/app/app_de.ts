<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ombrel::TerminalSession</name>
    <message>
        <source>Failed to alloc the necessary resources!</source>
        <translation>Die nötigen Ressourcen konnten nicht belegt werden!</translation>
    </message>
    <message>
        <source>Failure starting the communication!</source>
        <translation>Fehler beim Starten der Kommunikation!</translation>
    </message>
</context>
</TS>

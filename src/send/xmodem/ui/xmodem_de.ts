<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ombrel::CXmodemDlg</name>
    <message>
        <source>Waiting for the other side...</source>
        <translation>Warte auf die Gegenseite...</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Datei:</translation>
    </message>
    <message>
        <source>Bytes:</source>
        <translation>Bytes:</translation>
    </message>
    <message>
        <source>Rate:</source>
        <translation>Rate:</translation>
    </message>
    <message>
        <source>Retries:</source>
        <translation>Wiederholungen:</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>%1 bytes/s</source>
        <translation>%1 Bytes/s</translation>
    </message>
    <message>
        <source>Transferring...</source>
        <translation>Übertragung läuft...</translation>
    </message>
    <message numerus="yes">
        <source>%1 finished: %n file(s), %2 bytes</source>
        <translation>
            <numerusform>%1 beendet: %n Datei, %2 Bytes</numerusform>
            <numerusform>%1 beendet: %n Dateien, %2 Bytes</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation>%1 fehlgeschlagen: %2</translation>
    </message>
    <message>
        <source>%1 cancelled</source>
        <translation>%1 abgebrochen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>abgebrochen</translation>
    </message>
    <message>
        <source>cancelled by the other side</source>
        <translation>von der Gegenseite abgebrochen</translation>
    </message>
    <message>
        <source>the other side did not start the transfer</source>
        <translation>die Gegenseite hat die Übertragung nicht begonnen</translation>
    </message>
    <message>
        <source>the other side stopped answering</source>
        <translation>die Gegenseite antwortet nicht mehr</translation>
    </message>
    <message>
        <source>too many damaged or rejected blocks</source>
        <translation>zu viele beschädigte oder abgelehnte Blöcke</translation>
    </message>
    <message>
        <source>a block arrived out of sequence</source>
        <translation>ein Block kam außer der Reihe</translation>
    </message>
    <message>
        <source>unreadable file header</source>
        <translation>unlesbarer Dateikopf</translation>
    </message>
    <message>
        <source>the file could not be read or written</source>
        <translation>die Datei konnte nicht gelesen oder geschrieben werden</translation>
    </message>
    <message>
        <source>the file ended before its announced size</source>
        <translation>die Datei endete vor ihrer angekündigten Größe</translation>
    </message>
</context>
</TS>

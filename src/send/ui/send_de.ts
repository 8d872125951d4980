<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CFileTransfer</name>
    <message>
        <source>%1 cannot be sent: it is not a regular file.</source>
        <translation>%1 kann nicht gesendet werden: Es ist keine gewöhnliche Datei.</translation>
    </message>
    <message>
        <source>the file became shorter while it was sent</source>
        <translation>die Datei wurde während des Sendens kürzer</translation>
    </message>
    <message>
        <source>%1 could not be read to its end: %2. Only its first %3 of %4 bytes were sent.</source>
        <translation>%1 konnte nicht bis zum Ende gelesen werden: %2. Nur die ersten %3 von %4 Bytes wurden gesendet.</translation>
    </message>
    <message>
        <source>Send file...</source>
        <translation>Datei senden...</translation>
    </message>
    <message>
        <source>Receive file...</source>
        <translation>Datei empfangen...</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>TXT Files (*.TXT)</source>
        <translation>TXT-Dateien (*.TXT)</translation>
    </message>
    <message>
        <source>File [%s] has been received successfully!</source>
        <translation>Die Datei [%s] wurde erfolgreich empfangen!</translation>
    </message>
    <message>
        <source>Bad CRC checksum while transferring file [%s]!</source>
        <translation>Falsche CRC-Prüfsumme bei der Übertragung der Datei [%s]!</translation>
    </message>
</context>
<context>
    <name>ombrel::CHotkeyDlg</name>
    <message>
        <source>Hotkey configuration</source>
        <translation>Hotkey-Konfiguration</translation>
    </message>
    <message>
        <source>+CRLF</source>
        <translation>+CRLF</translation>
    </message>
    <message>
        <source>Hex-Data</source>
        <translation>Hex-Daten</translation>
    </message>
    <message>
        <source>Activate on data receive : </source>
        <translation>Bei Datenempfang aktivieren : </translation>
    </message>
    <message>
        <source>F%1:</source>
        <translation>F%1:</translation>
    </message>
</context>
<context>
    <name>ombrel::CPrinterFileNameDlg</name>
    <message>
        <source>Haldor Printer file name</source>
        <translation>Haldor-Printer-Dateiname</translation>
    </message>
    <message>
        <source>Haldor Printer file name:</source>
        <translation>Haldor-Printer-Dateiname:</translation>
    </message>
    <message>
        <source>The name must not hold &quot;,&quot; or &quot;*&quot;: the printer reads them as the end of the name and would drop the file.</source>
        <translation>Der Name darf weder &quot;,&quot; noch &quot;*&quot; enthalten: der Drucker liest sie als Ende des Namens und würde die Datei verwerfen.</translation>
    </message>
</context>
</TS>

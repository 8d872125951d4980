<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ombrel::CVarionConfigDlg</name>
    <message>
        <source>Varion Gateway Configuration</source>
        <translation>Varion Gateway Konfiguration</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>OD : Decimal sign</source>
        <translation>OD : Dezimalzeichen</translation>
    </message>
    <message>
        <source>OE : Echo own write telegrams</source>
        <translation>OE : Eigene Schreibtelegramme zurückmelden</translation>
    </message>
    <message>
        <source>OG : German language</source>
        <translation>OG : Deutsche Sprache</translation>
    </message>
    <message>
        <source>OH : RTS/CTS handshake</source>
        <translation>OH : RTS/CTS-Handshake</translation>
    </message>
    <message>
        <source>ON : Telegram numbering</source>
        <translation>ON : Telegrammnummerierung</translation>
    </message>
    <message>
        <source>OR : Read locked groupaddresses</source>
        <translation>OR : Gesperrte Gruppenadressen lesen</translation>
    </message>
    <message>
        <source>OS : Send sourceaddress</source>
        <translation>OS : Quelladresse senden</translation>
    </message>
    <message>
        <source>OV : Verbose mode</source>
        <translation>OV : Ausführliche Meldungen</translation>
    </message>
    <message>
        <source>OX : Display addresses hexadecimal</source>
        <translation>OX : Adressen hexadezimal anzeigen</translation>
    </message>
    <message>
        <source>OQ : Send query telegrams to host</source>
        <translation>OQ : Abfragetelegramme an den Host senden</translation>
    </message>
    <message>
        <source>OW : &quot;Please wait&quot; message</source>
        <translation>OW : Meldung &quot;Bitte warten&quot;</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Physical address</source>
        <translation>Physikalische Adresse</translation>
    </message>
    <message>
        <source>Group addresses</source>
        <translation>Gruppenadressen</translation>
    </message>
    <message>
        <source>1: 1 - 6 bit decimal</source>
        <translation>1: 1 - 6 Bit dezimal</translation>
    </message>
    <message>
        <source>2: 1 byte ASCII</source>
        <translation>2: 1 Byte ASCII</translation>
    </message>
    <message>
        <source>3: Percent 0 - 100 %</source>
        <translation>3: Prozent 0 - 100 %</translation>
    </message>
    <message>
        <source>4: Angle 0 - 360 degrees</source>
        <translation>4: Winkel 0 - 360 Grad</translation>
    </message>
    <message>
        <source>5: 1 byte unsigned</source>
        <translation>5: 1 Byte ohne Vorzeichen</translation>
    </message>
    <message>
        <source>6: 1 byte signed</source>
        <translation>6: 1 Byte mit Vorzeichen</translation>
    </message>
    <message>
        <source>7: 2 byte unsigned</source>
        <translation>7: 2 Byte ohne Vorzeichen</translation>
    </message>
    <message>
        <source>8: 2 byte signed</source>
        <translation>8: 2 Byte mit Vorzeichen</translation>
    </message>
    <message>
        <source>9: EIB float value</source>
        <translation>9: EIB-Gleitkommawert</translation>
    </message>
    <message>
        <source>10: EIB time</source>
        <translation>10: EIB-Uhrzeit</translation>
    </message>
    <message>
        <source>11: EIB date</source>
        <translation>11: EIB-Datum</translation>
    </message>
    <message>
        <source>12: 4 byte unsigned</source>
        <translation>12: 4 Byte ohne Vorzeichen</translation>
    </message>
    <message>
        <source>13: 4 byte signed</source>
        <translation>13: 4 Byte mit Vorzeichen</translation>
    </message>
    <message>
        <source>14: IEEE float</source>
        <translation>14: IEEE-Gleitkommazahl</translation>
    </message>
    <message>
        <source>15: Entrance access</source>
        <translation>15: Zutrittskontrolle</translation>
    </message>
    <message>
        <source>16: Textstring</source>
        <translation>16: Zeichenkette</translation>
    </message>
    <message>
        <source>17: Textstring NUL terminated</source>
        <translation>17: Zeichenkette mit NUL-Abschluss</translation>
    </message>
    <message>
        <source>18: 1 - 14 byte decimal, commaseparated</source>
        <translation>18: 1 - 14 Byte dezimal, kommagetrennt</translation>
    </message>
    <message>
        <source>19: 1 - 14 byte hexadecimal, commaseparated</source>
        <translation>19: 1 - 14 Byte hexadezimal, kommagetrennt</translation>
    </message>
    <message>
        <source>20: 1 - 14 byte hexadecimal 2 hex digits per byte</source>
        <translation>20: 1 - 14 Byte hexadezimal, 2 Hex-Ziffern pro Byte</translation>
    </message>
    <message>
        <source>21: 1 - 6 bit hexadecimal</source>
        <translation>21: 1 - 6 Bit hexadezimal</translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>Format:</translation>
    </message>
    <message>
        <source>E: Enabled</source>
        <translation>E: Freigegeben</translation>
    </message>
    <message>
        <source>D: Disabled</source>
        <translation>D: Gesperrt</translation>
    </message>
    <message>
        <source>Receive:</source>
        <translation>Empfang:</translation>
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
        <source>Remove all</source>
        <translation>Alle entfernen</translation>
    </message>
    <message>
        <source>GA list:</source>
        <translation>GA-Liste:</translation>
    </message>
    <message>
        <source>GA</source>
        <translation>GA</translation>
    </message>
    <message>
        <source>Receive</source>
        <translation>Empfang</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Laden</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importieren</translation>
    </message>
    <message>
        <source>Remove all address definitions?</source>
        <translation>Alle Adressdefinitionen entfernen?</translation>
    </message>
    <message>
        <source>Save Varion addresses</source>
        <translation>Varion-Adressen speichern</translation>
    </message>
    <message>
        <source>Varion-Textfile (*.txt)</source>
        <translation>Varion-Textdatei (*.txt)</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Load Varion addresses</source>
        <translation>Varion-Adressen laden</translation>
    </message>
    <message>
        <source>Varion-Text files (*.TXT)</source>
        <translation>Varion-Textdateien (*.TXT)</translation>
    </message>
    <message>
        <source>Import group addresses from a project tool export</source>
        <translation>Gruppenadressen aus dem Export eines Projektierungswerkzeugs importieren</translation>
    </message>
    <message>
        <source>GA files (*.GA)</source>
        <translation>GA-Dateien (*.GA)</translation>
    </message>
</context>
</TS>

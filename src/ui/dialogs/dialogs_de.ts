<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ombrel::CSettingsDlg</name>
    <message>
        <source>Character set:</source>
        <translation>Zeichensatz:</translation>
    </message>
    <message>
        <source>ANSI colours (escape sequences hidden)</source>
        <translation>ANSI-Farben (Steuersequenzen ausgeblendet)</translation>
    </message>
    <message>
        <source>Windows-1252</source>
        <translation>Windows-1252</translation>
    </message>
    <message>
        <source>UTF-8</source>
        <translation>UTF-8</translation>
    </message>
    <message>
        <source>No USB printer device (/dev/usb/lp*) is present. Check that the device is plugged in, that the usblp driver is loaded (modprobe usblp) and that your user is in the group lp.</source>
        <translation>Kein USB-Druckergerät (/dev/usb/lp*) vorhanden. Prüfen Sie, ob das Gerät eingesteckt ist, ob der Treiber usblp geladen ist (modprobe usblp) und ob Ihr Benutzer in der Gruppe lp ist.</translation>
    </message>
    <message>
        <source>Port settings...</source>
        <translation>Schnittstelleneinstellungen...</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>No Script support</source>
        <translation>Keine Script-Unterstützung</translation>
    </message>
    <message>
        <source>Java script file (connection name.ombs)</source>
        <translation>Java-Script-Datei (Verbindungsname.ombs)</translation>
    </message>
    <message>
        <source>VB script file (connection name.ombs)</source>
        <translation>VB-Script-Datei (Verbindungsname.ombs)</translation>
    </message>
    <message>
        <source>Serial</source>
        <translation>Seriell</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Netzwerk</translation>
    </message>
    <message>
        <source>USB</source>
        <translation>USB</translation>
    </message>
    <message>
        <source>Remote serial (RFC 2217)</source>
        <translation>Serielle Fernschnittstelle (RFC 2217)</translation>
    </message>
    <message>
        <source>N (none)</source>
        <translation>N (keine)</translation>
    </message>
    <message>
        <source>E (even)</source>
        <translation>E (gerade)</translation>
    </message>
    <message>
        <source>O (odd)</source>
        <translation>O (ungerade)</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Kein</translation>
    </message>
    <message>
        <source>XOn/XOff</source>
        <translation>XOn/XOff</translation>
    </message>
    <message>
        <source>Hardware (RTS/CTS/DTR/DSR)</source>
        <translation>Hardware (RTS/CTS/DTR/DSR)</translation>
    </message>
    <message>
        <source>Hardware (RTS/CTS)</source>
        <translation>Hardware (RTS/CTS)</translation>
    </message>
    <message>
        <source>Hardware (DTR/DSR)</source>
        <translation>Hardware (DTR/DSR)</translation>
    </message>
    <message>
        <source>Com port:</source>
        <translation>COM-Port:</translation>
    </message>
    <message>
        <source>Baud rate:</source>
        <translation>Baudrate:</translation>
    </message>
    <message>
        <source>Data bits:</source>
        <translation>Datenbits:</translation>
    </message>
    <message>
        <source>Stop bits:</source>
        <translation>Stoppbits:</translation>
    </message>
    <message>
        <source>Parity:</source>
        <translation>Parität:</translation>
    </message>
    <message>
        <source>Protocol:</source>
        <translation>Protokoll:</translation>
    </message>
    <message>
        <source>UDP connection</source>
        <translation>UDP-Verbindung</translation>
    </message>
    <message>
        <source>Multicast Support</source>
        <translation>Multicast-Unterstützung</translation>
    </message>
    <message>
        <source>IP address:</source>
        <translation>IP-Adresse:</translation>
    </message>
    <message>
        <source>(empty=server)</source>
        <translation>(leer=Server)</translation>
    </message>
    <message>
        <source>Port number:</source>
        <translation>Portnummer:</translation>
    </message>
    <message>
        <source>Own PC IP addr.:</source>
        <translation>Eigene PC-IP-Adr.:</translation>
    </message>
    <message>
        <source>MC-Address:</source>
        <translation>MC-Adresse:</translation>
    </message>
    <message>
        <source>Device:</source>
        <translation>Gerät:</translation>
    </message>
    <message>
        <source>Limit display buffer to:</source>
        <translation>Anzeigepuffer begrenzen auf:</translation>
    </message>
    <message>
        <source>Display logfile:</source>
        <translation>Anzeige-Logdatei:</translation>
    </message>
    <message>
        <source>CRLF</source>
        <translation>CRLF</translation>
    </message>
    <message>
        <source>CR</source>
        <translation>CR</translation>
    </message>
    <message>
        <source>LF</source>
        <translation>LF</translation>
    </message>
    <message>
        <source>Connection name:</source>
        <translation>Verbindungsname:</translation>
    </message>
    <message>
        <source>Script support:</source>
        <translation>Script-Unterstützung:</translation>
    </message>
    <message>
        <source>Connection:</source>
        <translation>Verbindung:</translation>
    </message>
    <message>
        <source>KByte</source>
        <translation>KByte</translation>
    </message>
    <message>
        <source>Hex mode: number of values in row:</source>
        <translation>Hex-Modus: Anzahl Werte pro Zeile:</translation>
    </message>
    <message>
        <source>Font size (restart needed):</source>
        <translation>Schriftgröße (Neustart nötig):</translation>
    </message>
    <message>
        <source>Appended linefeed sequence on send:</source>
        <translation>Beim Senden angehängter Zeilenumbruch:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>The main configuration (without name) cannot be deleted.</source>
        <translation>Die Hauptkonfiguration (ohne Namen) kann nicht gelöscht werden.</translation>
    </message>
    <message>
        <source>Do you really want to delete the configuration [%1]?</source>
        <translation>Wollen Sie die Konfiguration [%1] wirklich löschen?</translation>
    </message>
    <message>
        <source>DTR on after open</source>
        <translation>DTR nach dem Öffnen an</translation>
    </message>
    <message>
        <source>RTS on after open</source>
        <translation>RTS nach dem Öffnen an</translation>
    </message>
    <message>
        <source>Off keeps boards that reset on DTR from resetting when the port opens. A line the protocol uses is always on.</source>
        <translation>Aus verhindert, dass Platinen, die über DTR zurückgesetzt werden, beim Öffnen des Ports neu starten. Eine Leitung, die das Protokoll benutzt, ist immer an.</translation>
    </message>
    <message>
        <source>Reconnect when the connection returns</source>
        <translation>Neu verbinden, wenn die Verbindung zurückkehrt</translation>
    </message>
    <message>
        <source>The baud rate must be a positive number, such as 9600 or 115200.</source>
        <translation>Die Baudrate muss eine positive Zahl sein, zum Beispiel 9600 oder 115200.</translation>
    </message>
</context>
<context>
    <name>ombrel::CAboutDlg</name>
    <message>
        <source>About Ombrel</source>
        <translation>Info über Ombrel</translation>
    </message>
    <message>
        <source>Ombrel Version %1</source>
        <translation>Ombrel Version %1</translation>
    </message>
    <message>
        <source>Haldor GmbH
Terminal for serial, network and USB links
Support: please contact your Haldor distributor.</source>
        <translation>Haldor GmbH
Terminal für serielle, Netzwerk- und USB-Verbindungen
Support: Bitte wenden Sie sich an Ihren Haldor-Händler.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>ombrel::CWaitConnectDlg</name>
    <message>
        <source>Waiting for a client on TCP port %1</source>
        <translation>Warten auf einen Client an TCP-Port %1</translation>
    </message>
    <message>
        <source>Waiting for a client on UDP port %1</source>
        <translation>Warten auf einen Client an UDP-Port %1</translation>
    </message>
    <message>
        <source>Listening on UDP port %1</source>
        <translation>Wartet an UDP-Port %1</translation>
    </message>
    <message>
        <source>Listening on TCP port %1</source>
        <translation>Wartet an TCP-Port %1</translation>
    </message>
    <message>
        <source>Opening connection...</source>
        <translation>Verbindung wird geöffnet...</translation>
    </message>
    <message>
        <source>Waiting for incoming connection...</source>
        <translation>Warte auf eingehende Verbindung...</translation>
    </message>
    <message>
        <source>Waiting for incoming UDP data...</source>
        <translation>Warte auf eingehende UDP-Daten...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>ombrel::CRepeatListDlg</name>
    <message>
        <source>Transferred data...</source>
        <translation>Übertragene Daten...</translation>
    </message>
    <message>
        <source>To put a selected entry back into the input field, please double-click or press the Enter key.</source>
        <translation>Um einen ausgewählten Eintrag in das Eingabefeld zu übernehmen, bitte doppelklicken oder die Eingabetaste drücken.</translation>
    </message>
</context>
</TS>

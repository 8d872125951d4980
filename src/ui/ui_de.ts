<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ombrel::CMainFrame</name>
    <message>
        <source>Plot</source>
        <translation>Diagramm</translation>
    </message>
    <message>
        <source>&amp;Plot</source>
        <translation>&amp;Diagramm</translation>
    </message>
    <message>
        <source>Show the numbers in the received data as a live plot</source>
        <translation>Die Zahlen der empfangenen Daten laufend als Diagramm zeigen</translation>
    </message>
    <message>
        <source>Send file with &amp;XMODEM/YMODEM…</source>
        <translation>Datei mit &amp;XMODEM/YMODEM senden…</translation>
    </message>
    <message>
        <source>Receive file with X&amp;MODEM/YMODEM…</source>
        <translation>Datei mit X&amp;MODEM/YMODEM empfangen…</translation>
    </message>
    <message>
        <source>Send files with XMODEM or YMODEM</source>
        <translation>Dateien mit XMODEM oder YMODEM senden</translation>
    </message>
    <message>
        <source>Receive files with XMODEM or YMODEM</source>
        <translation>Dateien mit XMODEM oder YMODEM empfangen</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>gestoppt</translation>
    </message>
    <message>
        <source>connection lost</source>
        <translation>Verbindung verloren</translation>
    </message>
    <message>
        <source>running</source>
        <translation>läuft</translation>
    </message>
    <message>
        <source>Character set &amp;Windows-1252</source>
        <translation>Zeichensatz &amp;Windows-1252</translation>
    </message>
    <message>
        <source>Character set &amp;UTF-8</source>
        <translation>Zeichensatz &amp;UTF-8</translation>
    </message>
    <message>
        <source>&amp;ANSI colours</source>
        <translation>&amp;ANSI-Farben</translation>
    </message>
    <message>
        <source>Find pre&amp;vious</source>
        <translation>&amp;Rückwärts suchen</translation>
    </message>
    <message>
        <source>Find &amp;next</source>
        <translation>&amp;Weitersuchen</translation>
    </message>
    <message>
        <source>&amp;Find...</source>
        <translation>&amp;Suchen...</translation>
    </message>
    <message>
        <source>Empty the display, keeping the connection</source>
        <translation>Die Anzeige leeren, die Verbindung bleibt</translation>
    </message>
    <message>
        <source>Clear &amp;display</source>
        <translation>Anzeige l&amp;eeren</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>&amp;?</source>
        <translation>&amp;?</translation>
    </message>
    <message>
        <source>&amp;About Ombrel...</source>
        <translation>&amp;Info über Ombrel...</translation>
    </message>
    <message>
        <source>&amp;Auto-scroll</source>
        <translation>&amp;Automatisch scrollen</translation>
    </message>
    <message>
        <source>&amp;Clear input</source>
        <translation>Eingabe &amp;löschen</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Hex mode (In/Output)</source>
        <translation>&amp;Hex-Modus (Ein-/Ausgabe)</translation>
    </message>
    <message>
        <source>&amp;Hotkey bar</source>
        <translation>&amp;Funktionstastenleiste</translation>
    </message>
    <message>
        <source>&amp;Load settings...</source>
        <translation>Einstellungen &amp;laden...</translation>
    </message>
    <message>
        <source>&amp;Local echo</source>
        <translation>&amp;Lokales Echo</translation>
    </message>
    <message>
        <source>&amp;Minimize in System Tray</source>
        <translation>In den &amp;Infobereich minimieren</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation>&amp;Drucken...</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>&amp;Status bar</source>
        <translation>&amp;Statusleiste</translation>
    </message>
    <message>
        <source>&amp;Terminal</source>
        <translation>&amp;Terminal</translation>
    </message>
    <message>
        <source>&amp;Timestamp in each line</source>
        <translation>&amp;Zeitstempel in jeder Zeile</translation>
    </message>
    <message>
        <source>&amp;Toolbar</source>
        <translation>&amp;Symbolleiste</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>About Ombrel</source>
        <translation>Info über Ombrel</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation>%1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>Cannot save %1: %2</source>
        <translation>%1 kann nicht gespeichert werden: %2</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Filetype Ombrel (*.omb)</source>
        <translation>Dateityp Ombrel (*.omb)</translation>
    </message>
    <message>
        <source>Load terminal settings</source>
        <translation>Terminaleinstellungen laden</translation>
    </message>
    <message>
        <source>Ombrel %1
A terminal for serial, network and USB links.</source>
        <translation>Ombrel %1
Ein Terminal für serielle, Netzwerk- und USB-Verbindungen.</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>P&amp;rint setup...</source>
        <translation>Drucker&amp;einrichtung...</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Print pre&amp;view</source>
        <translation>Seiten&amp;ansicht</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>Logging is off: the log file [%1] cannot be written</source>
        <translation>Protokoll aus: die Protokolldatei [%1] kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>The log file [%1] cannot be written (%2). Logging is off until the settings change.</source>
        <translation>Die Protokolldatei [%1] kann nicht geschrieben werden (%2). Das Protokoll bleibt aus, bis sich die Einstellungen ändern.</translation>
    </message>
    <message>
        <source>Recent &amp;files</source>
        <translation>&amp;Zuletzt geöffnete Dateien</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>S&amp;topp</translation>
    </message>
    <message>
        <source>Sa&amp;ve settings...</source>
        <translation>Einstellungen spei&amp;chern...</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>Save Terminal data as text...</source>
        <translation>Terminaldaten als Text speichern...</translation>
    </message>
    <message>
        <source>Save as te&amp;xt file...</source>
        <translation>Als Te&amp;xtdatei speichern...</translation>
    </message>
    <message>
        <source>Save terminal settings</source>
        <translation>Terminaleinstellungen speichern</translation>
    </message>
    <message>
        <source>Terminal setting file (*.SPT *.spt)</source>
        <translation>Terminal-Einstellungsdatei (*.SPT *.spt)</translation>
    </message>
    <message>
        <source>Terminal settings files (*.SPT *.spt)</source>
        <translation>Terminal-Einstellungsdateien (*.SPT *.spt)</translation>
    </message>
    <message>
        <source>Terminal settings have been loaded and activated.</source>
        <translation>Die Terminaleinstellungen wurden geladen und aktiviert.</translation>
    </message>
    <message>
        <source>Text file (*.TXT *.txt)</source>
        <translation>Textdatei (*.TXT *.txt)</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Uhrzeit</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>Symbolleiste</translation>
    </message>
    <message>
        <source>Hotke&amp;ys...</source>
        <translation>&amp;Funktionstasten...</translation>
    </message>
    <message>
        <source>&amp;Repeat input text</source>
        <translation>Eingabe &amp;wiederholen</translation>
    </message>
    <message>
        <source>&amp;Varion gateway tool...</source>
        <translation>&amp;Varion-Gateway-Werkzeug...</translation>
    </message>
    <message>
        <source>Cha&amp;racter mapping...</source>
        <translation>Zeichenz&amp;uordnung...</translation>
    </message>
    <message>
        <source>Clear the display</source>
        <translation>Anzeige leeren</translation>
    </message>
    <message>
        <source>Clear the input after sending</source>
        <translation>Eingabe nach dem Senden leeren</translation>
    </message>
    <message>
        <source>Close Ombrel</source>
        <translation>Ombrel beenden</translation>
    </message>
    <message>
        <source>Communication port settings</source>
        <translation>Einstellungen der Schnittstelle</translation>
    </message>
    <message>
        <source>Copy the selection</source>
        <translation>Auswahl kopieren</translation>
    </message>
    <message>
        <source>Follow the newest data</source>
        <translation>Den neuesten Daten folgen</translation>
    </message>
    <message>
        <source>Hex mode for input and display</source>
        <translation>Hex-Modus für Eingabe und Anzeige</translation>
    </message>
    <message>
        <source>Hotkey F%1</source>
        <translation>Funktionstaste F%1</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Eingabe</translation>
    </message>
    <message>
        <source>Open a saved display</source>
        <translation>Eine gespeicherte Anzeige öffnen</translation>
    </message>
    <message>
        <source>Print the display</source>
        <translation>Die Anzeige drucken</translation>
    </message>
    <message>
        <source>Program information</source>
        <translation>Programminformationen</translation>
    </message>
    <message>
        <source>Receive a file from the printer</source>
        <translation>Eine Datei vom Drucker empfangen</translation>
    </message>
    <message>
        <source>Receive file from p&amp;rinter...</source>
        <translation>Datei vom D&amp;rucker empfangen...</translation>
    </message>
    <message>
        <source>Repeat input &amp;list...</source>
        <translation>Eingabe&amp;liste wiederholen...</translation>
    </message>
    <message>
        <source>Repeat the last input text</source>
        <translation>Die letzte Eingabe wiederholen</translation>
    </message>
    <message>
        <source>Save the display</source>
        <translation>Die Anzeige speichern</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Send &amp;file...</source>
        <translation>&amp;Datei senden...</translation>
    </message>
    <message>
        <source>Send &amp;input text</source>
        <translation>&amp;Eingabetext senden</translation>
    </message>
    <message>
        <source>Send a file</source>
        <translation>Eine Datei senden</translation>
    </message>
    <message>
        <source>Send a file to the printer</source>
        <translation>Eine Datei an den Drucker senden</translation>
    </message>
    <message>
        <source>Send file to &amp;printer...</source>
        <translation>Datei an den &amp;Drucker senden...</translation>
    </message>
    <message>
        <source>Send the input text without line break</source>
        <translation>Den Eingabetext ohne Zeilenumbruch senden</translation>
    </message>
    <message>
        <source>Show Ombrel</source>
        <translation>Ombrel anzeigen</translation>
    </message>
    <message>
        <source>Show sent data in the display</source>
        <translation>Gesendete Daten in der Anzeige zeigen</translation>
    </message>
    <message>
        <source>Start the terminal mode</source>
        <translation>Den Terminalmodus starten</translation>
    </message>
    <message>
        <source>Step &amp;back in the input field</source>
        <translation>Im Eingabefeld &amp;zurück</translation>
    </message>
    <message>
        <source>Step back in the input field</source>
        <translation>Im Eingabefeld zurückblättern</translation>
    </message>
    <message>
        <source>Step f&amp;orwards in the input field</source>
        <translation>Im Eingabefeld &amp;vor</translation>
    </message>
    <message>
        <source>Step forwards in the input field</source>
        <translation>Im Eingabefeld vorblättern</translation>
    </message>
    <message>
        <source>Stop the terminal mode</source>
        <translation>Den Terminalmodus beenden</translation>
    </message>
    <message>
        <source>&amp;KNX M-Bus gateway tool...</source>
        <translation>&amp;KNX-M-Bus-Gateway-Werkzeug...</translation>
    </message>
    <message>
        <source>Communication &amp;port settings...</source>
        <translation>Einstellungen der &amp;Schnittstelle...</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <source>C&amp;lear</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>Select &amp;all</source>
        <translation>&amp;Alles markieren</translation>
    </message>
</context>
<context>
    <name>ombrel::COmbrelApp</name>
    <message>
        <source>The settings file %1 is not a regular file. It is neither read nor written; the defaults are used.</source>
        <translation>Die Einstellungsdatei %1 ist keine gewöhnliche Datei. Sie wird weder gelesen noch geschrieben; die Standardwerte werden verwendet.</translation>
    </message>
</context>
<context>
    <name>ombrel::COmbrelDoc</name>
    <message>
        <source>Untitled</source>
        <translation>Unbenannt</translation>
    </message>
</context>
<context>
    <name>ombrel::CInputBar</name>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Receive</source>
        <translation>Empfangen</translation>
    </message>
</context>
<context>
    <name>ombrel::CModemLinePane</name>
    <message>
        <source>&amp;DTR</source>
        <translation>&amp;DTR</translation>
    </message>
    <message>
        <source>&amp;RTS</source>
        <translation>&amp;RTS</translation>
    </message>
    <message>
        <source>Send &amp;BREAK</source>
        <translation>&amp;BREAK senden</translation>
    </message>
    <message>
        <source>No modem lines on this connection</source>
        <translation>Diese Verbindung hat keine Modemleitungen</translation>
    </message>
    <message>
        <source>Driven by the flow control</source>
        <translation>Von der Flusssteuerung gesteuert</translation>
    </message>
    <message>
        <source>Data Terminal Ready</source>
        <translation>Data Terminal Ready</translation>
    </message>
    <message>
        <source>Request To Send</source>
        <translation>Request To Send</translation>
    </message>
</context>
<context>
    <name>ombrel::LockKeyPanes</name>
    <message>
        <source>SC</source>
        <translation>RF</translation>
    </message>
    <message>
        <source>NUM</source>
        <translation>NUM</translation>
    </message>
    <message>
        <source>SH</source>
        <translation>UF</translation>
    </message>
</context>
<context>
    <name>ombrel::FrameXmodem</name>
    <message>
        <source>XMODEM (128-byte blocks)</source>
        <translation>XMODEM (128-Byte-Blöcke)</translation>
    </message>
    <message>
        <source>XMODEM-1K</source>
        <translation>XMODEM-1K</translation>
    </message>
    <message>
        <source>YMODEM (batch)</source>
        <translation>YMODEM (mehrere Dateien)</translation>
    </message>
    <message>
        <source>Send file with XMODEM/YMODEM</source>
        <translation>Datei mit XMODEM/YMODEM senden</translation>
    </message>
    <message>
        <source>Protocol:</source>
        <translation>Protokoll:</translation>
    </message>
    <message>
        <source>Send file with YMODEM</source>
        <translation>Datei mit YMODEM senden</translation>
    </message>
    <message>
        <source>Send file with XMODEM</source>
        <translation>Datei mit XMODEM senden</translation>
    </message>
    <message>
        <source>XMODEM (into a file)</source>
        <translation>XMODEM (in eine Datei)</translation>
    </message>
    <message>
        <source>YMODEM (into a folder)</source>
        <translation>YMODEM (in einen Ordner)</translation>
    </message>
    <message>
        <source>Receive file with XMODEM/YMODEM</source>
        <translation>Datei mit XMODEM/YMODEM empfangen</translation>
    </message>
    <message>
        <source>Receive files with YMODEM into</source>
        <translation>Dateien mit YMODEM empfangen in</translation>
    </message>
    <message>
        <source>Receive file with XMODEM</source>
        <translation>Datei mit XMODEM empfangen</translation>
    </message>
    <message>
        <source>The file [%1] cannot be sent: %2.</source>
        <translation>Die Datei [%1] kann nicht gesendet werden: %2.</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>sie ist ein Ordner</translation>
    </message>
    <message>
        <source>it is a FIFO, which has no size to announce</source>
        <translation>sie ist ein FIFO, dessen Größe sich nicht ankündigen lässt</translation>
    </message>
    <message>
        <source>it is a device, not a file</source>
        <translation>sie ist ein Gerät, keine Datei</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>sie ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>YMODEM send</source>
        <translation>YMODEM-Senden</translation>
    </message>
    <message>
        <source>XMODEM send</source>
        <translation>XMODEM-Senden</translation>
    </message>
    <message>
        <source>YMODEM receive</source>
        <translation>YMODEM-Empfang</translation>
    </message>
    <message>
        <source>XMODEM receive</source>
        <translation>XMODEM-Empfang</translation>
    </message>
</context>
</TS>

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
    <message>
        <source>The connection is lost (%1). Nothing is sent until it is back.</source>
        <translation>Die Verbindung ist unterbrochen (%1). Bis sie zurück ist, wird nichts gesendet.</translation>
    </message>
    <message>
        <source>The connection to %1:%2 is still being opened. Nothing is sent until it is open.</source>
        <translation>Die Verbindung zu %1:%2 wird noch aufgebaut. Bis sie steht, wird nichts gesendet.</translation>
    </message>
    <message>
        <source>Connecting to %1:%2...</source>
        <translation>Verbindung zu %1:%2 wird aufgebaut...</translation>
    </message>
    <message>
        <source>%1 (last try: %2)</source>
        <translation>%1 (letzter Versuch: %2)</translation>
    </message>
    <message>
        <source>%1; next try in %2 s</source>
        <translation>%1; nächster Versuch in %2 s</translation>
    </message>
    <message>
        <source>%1; reconnecting...</source>
        <translation>%1; Verbindung wird wieder aufgebaut...</translation>
    </message>
    <message>
        <source>Connection is back</source>
        <translation>Die Verbindung ist wieder da</translation>
    </message>
</context>
<context>
    <name>ombrel::SentEcho</name>
    <message>
        <source>%1 of %2 bytes sent; the device stopped taking data</source>
        <translation>%1 von %2 Bytes gesendet; das Gerät hat keine Daten mehr angenommen</translation>
    </message>
</context>
<context>
    <name>ombrel::FailureTexts</name>
    <message>
        <source> — the device is in use by another program</source>
        <translation> — das Gerät wird von einem anderen Programm benutzt</translation>
    </message>
    <message>
        <source> — is the user in the lp group?</source>
        <translation> — ist der Benutzer in der Gruppe lp?</translation>
    </message>
    <message>
        <source> — the port is in use by another program</source>
        <translation> — der Port wird von einem anderen Programm benutzt</translation>
    </message>
    <message>
        <source> — is the user in the dialout group?</source>
        <translation> — ist der Benutzer in der Gruppe dialout?</translation>
    </message>
    <message>
        <source>Check the multicast address and the own PC address of the connection.</source>
        <translation>Prüfen Sie die Multicast-Adresse und die eigene PC-Adresse der Verbindung.</translation>
    </message>
    <message>
        <source>Another program uses port %1: end it, or choose another port.</source>
        <translation>Ein anderes Programm belegt Port %1: beenden Sie es oder wählen Sie einen anderen Port.</translation>
    </message>
    <message>
        <source>%1 cannot be reached: check the address and the network.</source>
        <translation>%1 ist nicht erreichbar: prüfen Sie die Adresse und das Netzwerk.</translation>
    </message>
    <message>
        <source>%1, port %2 does not answer: check the address and the network.</source>
        <translation>%1, Port %2 antwortet nicht: prüfen Sie die Adresse und das Netzwerk.</translation>
    </message>
    <message>
        <source>Nobody accepts connections at %1, port %2: is the server running?</source>
        <translation>Niemand nimmt Verbindungen an %1, Port %2 an: läuft der Server?</translation>
    </message>
    <message>
        <source>Error writing to port (%1)!</source>
        <translation>Fehler beim Schreiben auf den Port (%1)!</translation>
    </message>
    <message>
        <source>Error connecting to port (%1)!</source>
        <translation>Fehler beim Verbinden mit dem Port (%1)!</translation>
    </message>
    <message>
        <source>Error writing to port (timeout): the device did not take the data.</source>
        <translation>Fehler beim Schreiben auf den Port (Zeitüberschreitung): das Gerät hat die Daten nicht angenommen.</translation>
    </message>
    <message>
        <source>Error writing to port (blocking)! Continue?</source>
        <translation>Fehler beim Schreiben auf den Port (blockiert)! Fortfahren?</translation>
    </message>
    <message>
        <source>Error writing to port (timeout)! Packet is lost!</source>
        <translation>Fehler beim Schreiben auf den Port (Zeitüberschreitung)! Das Paket ist verloren!</translation>
    </message>
    <message>
        <source>Setting the outgoing multicast interface failed!</source>
        <translation>Die Schnittstelle für ausgehende Multicasts konnte nicht eingestellt werden!</translation>
    </message>
    <message>
        <source>Cannot join multicast group!</source>
        <translation>Der Multicast-Gruppe kann nicht beigetreten werden!</translation>
    </message>
    <message>
        <source>Cannot listen to configured port!</source>
        <translation>Am eingestellten Port kann nicht gewartet werden!</translation>
    </message>
    <message>
        <source>Port is already in use!</source>
        <translation>Der Port ist bereits belegt!</translation>
    </message>
</context>
</TS>

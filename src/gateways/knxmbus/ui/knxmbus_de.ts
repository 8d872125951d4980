<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
  <context>
    <name>KnxMbus</name>
    <message>
      <source>Type</source>
      <translation>Typ</translation>
    </message>
    <message>
      <source>Address / Index</source>
      <translation>Adresse / Index</translation>
    </message>
    <message>
      <source>Description</source>
      <translation>Beschreibung</translation>
    </message>
    <message>
      <source>GA OK / Format</source>
      <translation>GA OK / Format</translation>
    </message>
    <message>
      <source>GA Status / GA</source>
      <translation>GA Status / GA</translation>
    </message>
    <message>
      <source>GA Readout</source>
      <translation>GA Auslesung</translation>
    </message>
    <message>
      <source>Interval</source>
      <translation>Intervall</translation>
    </message>
    <message>
      <source>Do you want to delete the selected channel?</source>
      <translation>Wollen Sie den ausgewählten Kanal löschen?</translation>
    </message>
    <message>
      <source>Your changes have not yet been saved. Do you really want to exit without saving?</source>
      <translation>Ihre Änderungen wurden noch nicht gespeichert. Wollen Sie wirklich beenden, ohne zu speichern?</translation>
    </message>
    <message>
      <source>Do you really want to delete the selected meter and all of its values?</source>
      <translation>Wollen Sie den ausgewählten Zähler und alle seine Werte wirklich löschen?</translation>
    </message>
    <message>
      <source>You can not add this meter because it already exists!</source>
      <translation>Sie können diesen Zähler nicht hinzufügen, da er bereits existiert!</translation>
    </message>
    <message>
      <source>Please insert a valid groupaddress!</source>
      <translation>Bitte geben Sie eine gültige Gruppenadresse ein!</translation>
    </message>
    <message>
      <source>Please insert a valid M-Bus dataindex!</source>
      <translation>Bitte geben Sie einen gültigen M-Bus Datenindex ein!</translation>
    </message>
    <message>
      <source>Please insert a valid M-Bus address!</source>
      <translation>Bitte geben Sie eine gültige M-Bus Adresse ein!</translation>
    </message>
    <message>
      <source>M-Bus Raw data</source>
      <translation>M-Bus Rohdaten</translation>
    </message>
    <message>
      <source>16 Bit Binary</source>
      <translation>16 Bit binär</translation>
    </message>
    <message>
      <source>32 Bit Binary</source>
      <translation>32 Bit binär</translation>
    </message>
    <message>
      <source>32 Bit IEEE Float</source>
      <translation>32 Bit IEEE Gleitkomma</translation>
    </message>
    <message>
      <source>16 Bit KNX Float</source>
      <translation>16 Bit KNX Gleitkomma</translation>
    </message>
    <message>
      <source>14 Byte Text</source>
      <translation>14 Byte Text</translation>
    </message>
    <message>
      <source>Please enter a valid groupaddress in the "Meter OK GA" field!</source>
      <translation>Bitte geben Sie im Feld "Zähler OK GA" eine gültige Gruppenadresse ein!</translation>
    </message>
    <message>
      <source>right align text</source>
      <translation>Text rechtsbündig</translation>
    </message>
    <message>
      <source>center text</source>
      <translation>Text zentriert</translation>
    </message>
    <message>
      <source>You can not add this metered values because it already exists!</source>
      <translation>Sie können diesen Messwert nicht hinzufügen, da er bereits existiert!</translation>
    </message>
    <message>
      <source>Save KNX M-Bus Gateway configuration...</source>
      <translation>KNX M-Bus Gateway Konfiguration speichern...</translation>
    </message>
    <message>
      <source>Load KNX M-Bus Gateway configuration...</source>
      <translation>KNX M-Bus Gateway Konfiguration laden...</translation>
    </message>
    <message>
      <source>No valid KNX M-Bus Gateway file!</source>
      <translation>Keine gültige KNX M-Bus Gateway Datei!</translation>
    </message>
    <message>
      <source>Please insert a valid physical address!</source>
      <translation>Bitte geben Sie eine gültige physikalische Adresse ein!</translation>
    </message>
    <message>
      <source>This groupaddress is already in use in your configuration! Please choose another groupaddress.</source>
      <translation>Diese Gruppenadresse wird in Ihrer Konfiguration bereits verwendet! Bitte wählen Sie eine andere Gruppenadresse.</translation>
    </message>
    <message>
      <source>No meter/value defined!</source>
      <translation>Kein Zähler/Wert definiert!</translation>
    </message>
    <message>
      <source>Please insert a positive value!</source>
      <translation>Bitte geben Sie einen positiven Wert ein!</translation>
    </message>
    <message>
      <source>Your changes have not yet been saved! Do you really want to continue?</source>
      <translation>Ihre Änderungen wurden noch nicht gespeichert! Wollen Sie wirklich fortfahren?</translation>
    </message>
    <message>
      <source>Operation failed!</source>
      <translation>Vorgang fehlgeschlagen!</translation>
    </message>
    <message>
      <source>Configuration successful!</source>
      <translation>Konfiguration erfolgreich!</translation>
    </message>
    <message>
      <source>Operation successful!</source>
      <translation>Vorgang erfolgreich!</translation>
    </message>
    <message>
      <source>R</source>
      <translation>R</translation>
    </message>
    <message>
      <source>C</source>
      <translation>C</translation>
    </message>
    <message>
      <source>R C</source>
      <translation>R C</translation>
    </message>
    <message>
      <source>You can not define more than 25 M-Bus meters for one KNX M-Bus Gateway!</source>
      <translation>Sie können für ein KNX M-Bus Gateway nicht mehr als 25 M-Bus Zähler definieren!</translation>
    </message>
    <message>
      <source>You can not define more than 200 M-Bus metered values for one KNX M-Bus Gateway!</source>
      <translation>Sie können für ein KNX M-Bus Gateway nicht mehr als 200 M-Bus Messwerte definieren!</translation>
    </message>
    <message>
      <source>*1</source>
      <translation>*1</translation>
    </message>
    <message>
      <source>*10</source>
      <translation>*10</translation>
    </message>
    <message>
      <source>*100</source>
      <translation>*100</translation>
    </message>
    <message>
      <source>*1000</source>
      <translation>*1000</translation>
    </message>
    <message>
      <source>*10 000</source>
      <translation>*10 000</translation>
    </message>
    <message>
      <source>*100 000</source>
      <translation>*100 000</translation>
    </message>
    <message>
      <source>*1 000 000</source>
      <translation>*1 000 000</translation>
    </message>
    <message>
      <source>*10 000 000</source>
      <translation>*10 000 000</translation>
    </message>
    <message>
      <source>/1</source>
      <translation>/1</translation>
    </message>
    <message>
      <source>/10</source>
      <translation>/10</translation>
    </message>
    <message>
      <source>/100</source>
      <translation>/100</translation>
    </message>
    <message>
      <source>/1000</source>
      <translation>/1000</translation>
    </message>
    <message>
      <source>/10 000</source>
      <translation>/10 000</translation>
    </message>
    <message>
      <source>/100 000</source>
      <translation>/100 000</translation>
    </message>
    <message>
      <source>/1 000 000</source>
      <translation>/1 000 000</translation>
    </message>
    <message>
      <source>/10 000 000</source>
      <translation>/10 000 000</translation>
    </message>
  </context>
  <context>
    <name>ombrel::knxmbus::CKnxMbusGatewayDlg</name>
    <message>
      <source>KNX M-Bus Gateway configuration</source>
      <translation>KNX M-Bus Gateway Konfiguration</translation>
    </message>
    <message>
      <source>Auto ACK</source>
      <translation>Auto ACK</translation>
    </message>
    <message>
      <source>New meter...</source>
      <translation>Neuer Zähler...</translation>
    </message>
    <message>
      <source>Delete meter</source>
      <translation>Zähler löschen</translation>
    </message>
    <message>
      <source>Change meter</source>
      <translation>Zähler ändern</translation>
    </message>
    <message>
      <source>New value...</source>
      <translation>Neuer Wert...</translation>
    </message>
    <message>
      <source>Delete value</source>
      <translation>Wert löschen</translation>
    </message>
    <message>
      <source>Change value</source>
      <translation>Wert ändern</translation>
    </message>
    <message>
      <source>Load from file...</source>
      <translation>Aus Datei laden...</translation>
    </message>
    <message>
      <source>Save to file...</source>
      <translation>In Datei speichern...</translation>
    </message>
    <message>
      <source>Read from GW</source>
      <translation>Vom GW lesen</translation>
    </message>
    <message>
      <source>Transfer to GW</source>
      <translation>Zum GW übertragen</translation>
    </message>
    <message>
      <source>Close</source>
      <translation>Schließen</translation>
    </message>
    <message>
      <source>Physical address:</source>
      <translation>Physikalische Adresse:</translation>
    </message>
    <message>
      <source>Alive GA:</source>
      <translation>Alive GA:</translation>
    </message>
    <message>
      <source>M-Bus OK GA:</source>
      <translation>M-Bus OK GA:</translation>
    </message>
    <message>
      <source>Send interval:</source>
      <translation>Sendeintervall:</translation>
    </message>
    <message>
      <source>[min]</source>
      <translation>[min]</translation>
    </message>
    <message>
      <source>KNX M-Bus Gateway usage:</source>
      <translation>KNX M-Bus Gateway Belegung:</translation>
    </message>
    <message>
      <source>M-Bus meters:</source>
      <translation>M-Bus Zähler:</translation>
    </message>
    <message>
      <source>M-Bus values:</source>
      <translation>M-Bus Werte:</translation>
    </message>
    <message>
      <source>KNX M-Bus GW Files (*.KMG);;All Files (*)</source>
      <translation>KNX M-Bus GW Dateien (*.KMG);;Alle Dateien (*)</translation>
    </message>
    <message>
      <source>KNX M-Bus Gateway &lt;%1&gt;</source>
      <translation>KNX M-Bus Gateway &lt;%1&gt;</translation>
    </message>
  </context>
  <context>
    <name>ombrel::knxmbus::CMeterDlg</name>
    <message>
      <source>M-Bus meter...</source>
      <translation>M-Bus Zähler...</translation>
    </message>
    <message>
      <source>Primary address</source>
      <translation>Primäradresse</translation>
    </message>
    <message>
      <source>Meter needs additional SND_NKE</source>
      <translation>Zähler benötigt zusätzliches SND_NKE</translation>
    </message>
    <message>
      <source>Description:</source>
      <translation>Beschreibung:</translation>
    </message>
    <message>
      <source>M-Bus address:</source>
      <translation>M-Bus Adresse:</translation>
    </message>
    <message>
      <source>Meter OK GA:</source>
      <translation>Zähler OK GA:</translation>
    </message>
    <message>
      <source>Meter status GA:</source>
      <translation>Zähler Status GA:</translation>
    </message>
    <message>
      <source>Readout count GA:</source>
      <translation>Auslesezähler GA:</translation>
    </message>
    <message>
      <source>Poll interval:</source>
      <translation>Abfrageintervall:</translation>
    </message>
    <message>
      <source>[min]</source>
      <translation>[min]</translation>
    </message>
    <message>
      <source>M-Bus pause:</source>
      <translation>M-Bus Pause:</translation>
    </message>
    <message>
      <source>[sec]</source>
      <translation>[s]</translation>
    </message>
    <message>
      <source>Extended timeout</source>
      <translation>Erweitertes Timeout</translation>
    </message>
    <message>
      <source>Advanced...</source>
      <translation>Erweitert...</translation>
    </message>
  </context>
  <context>
    <name>ombrel::knxmbus::CMeterValueDlg</name>
    <message>
      <source>M-Bus metered value...</source>
      <translation>M-Bus Messwert...</translation>
    </message>
    <message>
      <source>Send after readout</source>
      <translation>Nach Auslesung senden</translation>
    </message>
    <message>
      <source>Send on value change</source>
      <translation>Bei Wertänderung senden</translation>
    </message>
    <message>
      <source>Scaling:</source>
      <translation>Skalierung:</translation>
    </message>
    <message>
      <source>Format options:</source>
      <translation>Formatoptionen:</translation>
    </message>
    <message>
      <source>Description:</source>
      <translation>Beschreibung:</translation>
    </message>
    <message>
      <source>M-Bus data index:</source>
      <translation>M-Bus Datenindex:</translation>
    </message>
    <message>
      <source>KNX data format:</source>
      <translation>KNX Datenformat:</translation>
    </message>
    <message>
      <source>KNX groupaddress:</source>
      <translation>KNX Gruppenadresse:</translation>
    </message>
  </context>
</TS>

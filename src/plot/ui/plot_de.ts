<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ombrel::PlotWidget</name>
    <message>
        <source>sample</source>
        <translation>Messwert</translation>
    </message>
    <message>
        <source>s</source>
        <translation>s</translation>
    </message>
    <message>
        <source>Sample %1</source>
        <translation>Messwert %1</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
</context>
<context>
    <name>ombrel::PlotPanel</name>
    <message>
        <source>Automatic</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Plotter form</source>
        <translation>Plotter-Form</translation>
    </message>
    <message>
        <source>CSV with header</source>
        <translation>CSV mit Kopfzeile</translation>
    </message>
    <message>
        <source>Regular expression</source>
        <translation>Regulärer Ausdruck</translation>
    </message>
    <message>
        <source>How the received lines carry their numbers</source>
        <translation>Wie die empfangenen Zeilen ihre Zahlen tragen</translation>
    </message>
    <message>
        <source>Regular expression, one group per series</source>
        <translation>Regulärer Ausdruck, eine Gruppe je Reihe</translation>
    </message>
    <message>
        <source>Each capture group is one series; a named group (?&lt;name&gt;...) names it</source>
        <translation>Jede Gruppe ist eine Reihe; eine benannte Gruppe (?&lt;name&gt;...) gibt ihr den Namen</translation>
    </message>
    <message>
        <source>Window:</source>
        <translation>Fenster:</translation>
    </message>
    <message>
        <source>all</source>
        <translation>alle</translation>
    </message>
    <message>
        <source>The last N samples (1000) or T seconds (10s); empty shows all</source>
        <translation>Die letzten N Messwerte (1000) oder T Sekunden (10s); leer zeigt alle</translation>
    </message>
    <message>
        <source>Y range:</source>
        <translation>Y-Bereich:</translation>
    </message>
    <message>
        <source>auto</source>
        <translation>automatisch</translation>
    </message>
    <message>
        <source>A fixed range as min,max (-10,50); empty scales automatically</source>
        <translation>Ein fester Bereich als min,max (-10,50); leer skaliert automatisch</translation>
    </message>
    <message>
        <source>X: sample number</source>
        <translation>X: Messwertnummer</translation>
    </message>
    <message>
        <source>X: seconds</source>
        <translation>X: Sekunden</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Stop the view; the samples keep coming in</source>
        <translation>Die Ansicht anhalten; die Messwerte kommen weiter herein</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>Back to the live view, without zoom and pan (Home, double click)</source>
        <translation>Zurück zur laufenden Ansicht, ohne Zoom und Verschieben (Pos1, Doppelklick)</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Forget all samples</source>
        <translation>Alle Messwerte verwerfen</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>Samples as CSV...</source>
        <translation>Messwerte als CSV...</translation>
    </message>
    <message>
        <source>Plot as PNG...</source>
        <translation>Diagramm als PNG...</translation>
    </message>
    <message>
        <source>Plot as SVG...</source>
        <translation>Diagramm als SVG...</translation>
    </message>
    <message>
        <source>Wheel: zoom, Ctrl+wheel: zoom Y, drag: pan, double click: live view; click a legend entry to hide or show its series</source>
        <translation>Mausrad: zoomen, Strg+Mausrad: Y zoomen, Ziehen: verschieben, Doppelklick: laufende Ansicht; ein Klick auf einen Eintrag der Legende blendet seine Reihe aus oder ein</translation>
    </message>
    <message>
        <source>The regular expression cannot be used: %1</source>
        <translation>Der reguläre Ausdruck ist nicht verwendbar: %1</translation>
    </message>
    <message>
        <source>Window: give a number of samples such as 1000, or seconds such as 10s.</source>
        <translation>Fenster: eine Anzahl Messwerte wie 1000 oder Sekunden wie 10s angeben.</translation>
    </message>
    <message>
        <source>Y range: give the lower and the upper end as min,max, such as -10,50.</source>
        <translation>Y-Bereich: das untere und das obere Ende als min,max angeben, etwa -10,50.</translation>
    </message>
    <message>
        <source>%1: the image could not be written</source>
        <translation>%1: das Bild konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Plot</source>
        <translation>Diagramm</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>PNG images (*.png)</source>
        <translation>PNG-Bilder (*.png)</translation>
    </message>
    <message>
        <source>SVG images (*.svg)</source>
        <translation>SVG-Bilder (*.svg)</translation>
    </message>
    <message>
        <source>Export the plot</source>
        <translation>Diagramm exportieren</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>lumetra::AboutBox</name>
    <message>
        <source>Lumetra %1
The desktop client for frame tracers and the webshop.

Licence: %2

Libraries used:
%3</source>
        <translation>Lumetra %1
Das Programm für Brillenglas-Tracer und den Webshop.

Lizenz: %2

Verwendete Bibliotheken:
%3</translation>
    </message>
    <message>
        <source>About Lumetra</source>
        <translation>Über Lumetra</translation>
    </message>
    <message>
        <source>%1 (release %2)
BreloOndex tracer driver %3</source>
        <translation>%1 (Ausgabe vom %2)
BreloOndex-Tracertreiber %3</translation>
    </message>
</context>
<context>
    <name>lumetra::Commands</name>
    <message>
        <source>%1 left</source>
        <translation>noch %1</translation>
    </message>
    <message>
        <source>give R, L or both</source>
        <translation>geben Sie R, L oder both an</translation>
    </message>
    <message>
        <source>give WxH, each 16 to 8192</source>
        <translation>geben Sie BxH an, jeweils 16 bis 8192</translation>
    </message>
    <message>
        <source>renamed %1: %2</source>
        <translation>umbenannt %1: %2</translation>
    </message>
    <message>
        <source>skipped %1: %2</source>
        <translation>übersprungen %1: %2</translation>
    </message>
    <message>
        <source>failed  %1: %2</source>
        <translation>fehlgeschlagen %1: %2</translation>
    </message>
    <message>
        <source>converted %1, skipped %2, failed %3 in %4 s (%5 shapes/s)</source>
        <translation>umgewandelt %1, übersprungen %2, fehlgeschlagen %3 in %4 s (%5 Formen/s)</translation>
    </message>
    <message>
        <source>more than %1 MB of OMA text</source>
        <translation>mehr als %1 MB OMA-Text</translation>
    </message>
    <message>
        <source>read error</source>
        <translation>Lesefehler</translation>
    </message>
    <message>
        <source>standard input</source>
        <translation>Standardeingabe</translation>
    </message>
    <message>
        <source>OMA text holds one shape; --pick is for the listed kinds</source>
        <translation>ein OMA-Text enthält eine Form; --pick gilt für die Listen-Dateiarten</translation>
    </message>
    <message>
        <source>not a kind of file the import takes (%1)</source>
        <translation>keine Dateiart, die der Import liest (%1)</translation>
    </message>
    <message>
        <source>an OMA file holds one shape; --pick is for the listed kinds</source>
        <translation>eine OMA-Datei enthält eine Form; --pick gilt für die Listen-Dateiarten</translation>
    </message>
    <message>
        <source>the file holds no shapes</source>
        <translation>die Datei enthält keine Formen</translation>
    </message>
    <message>
        <source>standard input is larger than %1 MB</source>
        <translation>die Standardeingabe ist größer als %1 MB</translation>
    </message>
    <message>
        <source>holds no shape</source>
        <translation>enthält keine Form</translation>
    </message>
    <message>
        <source>there is no account %1 (see lumetra accounts)</source>
        <translation>es gibt kein Konto %1 (siehe lumetra accounts)</translation>
    </message>
    <message>
        <source>the name must not be empty</source>
        <translation>der Name darf nicht leer sein</translation>
    </message>
    <message>
        <source>Shape has been successfully uploaded: %1</source>
        <translation>Die Form wurde erfolgreich übertragen: %1</translation>
    </message>
    <message>
        <source>the webshop refused the account %1; check its password (lumetra accounts, the Config page)</source>
        <translation>der Webshop hat das Konto %1 abgelehnt; prüfen Sie sein Passwort (lumetra accounts, Seite Einstellungen)</translation>
    </message>
    <message>
        <source>refused by the webshop</source>
        <translation>vom Webshop abgelehnt</translation>
    </message>
    <message>
        <source>the webshop could not be reached; check the network and the webshop address in the settings</source>
        <translation>der Webshop war nicht erreichbar; prüfen Sie das Netzwerk und die Webshop-Adresse in den Einstellungen</translation>
    </message>
    <message>
        <source>the picture could not be written</source>
        <translation>das Bild ließ sich nicht schreiben</translation>
    </message>
    <message>
        <source>picture written to %1</source>
        <translation>Bild gespeichert unter %1</translation>
    </message>
</context>
<context>
    <name>lumetra::ConvertReason</name>
    <message>
        <source>the file holds no shapes</source>
        <translation>die Datei enthält keine Formen</translation>
    </message>
    <message>
        <source>a later entry has the same key</source>
        <translation>ein späterer Eintrag hat denselben Schlüssel</translation>
    </message>
    <message>
        <source>written as %1: an earlier shape of the input has the name %2</source>
        <translation>gespeichert als %1: eine frühere Form der Eingabe hat den Namen %2</translation>
    </message>
    <message>
        <source>the output %1 would replace the input; give --out</source>
        <translation>die Ausgabe %1 würde die Eingabe ersetzen; geben Sie --out an</translation>
    </message>
    <message>
        <source>the output %1 is that of another input of this run</source>
        <translation>die Ausgabe %1 gehört zu einer anderen Eingabe dieses Laufs</translation>
    </message>
    <message>
        <source>%1 exists (--force replaces it)</source>
        <translation>%1 ist schon vorhanden (--force ersetzt sie)</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>cannot create the folder %1: %2</source>
        <translation>der Ordner %1 lässt sich nicht anlegen: %2</translation>
    </message>
    <message>
        <source>cannot create the folder %1</source>
        <translation>der Ordner %1 lässt sich nicht anlegen</translation>
    </message>
    <message>
        <source>the folder could not be read to the end: %1</source>
        <translation>der Ordner ließ sich nicht bis zum Ende lesen: %1</translation>
    </message>
    <message>
        <source>no such file or folder</source>
        <translation>keine solche Datei und kein solcher Ordner</translation>
    </message>
    <message>
        <source>not a kind of file convert takes (*.oma, *.dat, *.dbf, *.db3, folders)</source>
        <translation>keine Dateiart, die convert liest (*.oma, *.dat, *.dbf, *.db3, Ordner)</translation>
    </message>
</context>
<context>
    <name>lumetra::DigitizeDialog</name>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>Shape from Tablet</source>
        <translation>Form vom Tablett</translation>
    </message>
    <message>
        <source>Side</source>
        <translation>Seite</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Höhe</translation>
    </message>
    <message>
        <source>distance between lenses</source>
        <translation>Stegbreite</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Qualität:</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>The stroke holds %1 points, the most it can hold; further points are not stored.</source>
        <translation>Der Strich enthält %1 Punkte, mehr fasst er nicht; weitere Punkte werden nicht gespeichert.</translation>
    </message>
    <message>
        <source>Boxing and Distance between lenses required.</source>
        <translation>Formbreite, Formhöhe und Stegbreite werden benötigt.</translation>
    </message>
    <message>
        <source>Too few points for a good result. Please try to draw slower.</source>
        <translation>Zu wenige Punkte für ein gutes Ergebnis. Bitte zeichnen Sie langsamer.</translation>
    </message>
    <message>
        <source>Trace the lens outline on the tablet in one stroke, choose the side, enter the box width, height and the distance between lenses, then press Confirm.</source>
        <translation>Fahren Sie die Glasform auf dem Tablett in einem Zug nach, wählen Sie die Seite, geben Sie Formbreite, Formhöhe und Stegbreite ein und drücken Sie dann Übernehmen.</translation>
    </message>
    <message>
        <source>The drawing has no width or no height. Please draw the whole outline.</source>
        <translation>Die Zeichnung hat keine Breite oder keine Höhe. Bitte zeichnen Sie die ganze Kontur.</translation>
    </message>
    <message>
        <source>The drawing has no outline around its centre. Please draw it again.</source>
        <translation>Die Zeichnung hat keine Kontur um ihre Mitte. Bitte zeichnen Sie sie noch einmal.</translation>
    </message>
    <message>
        <source>The drawing cannot be turned into an outline. Please draw it again.</source>
        <translation>Aus der Zeichnung lässt sich keine Kontur machen. Bitte zeichnen Sie sie noch einmal.</translation>
    </message>
</context>
<context>
    <name>lumetra::EventSentence</name>
    <message>
        <source>The trace started.</source>
        <translation>Das Abtasten hat begonnen.</translation>
    </message>
    <message>
        <source>The driver for the tracer started.</source>
        <translation>Der Treiber für den Tracer ist gestartet.</translation>
    </message>
    <message>
        <source>Opening the port.</source>
        <translation>Der Anschluss wird geöffnet.</translation>
    </message>
    <message>
        <source>Start the trace on the tracer now.</source>
        <translation>Starten Sie jetzt das Abtasten am Tracer.</translation>
    </message>
    <message>
        <source>The shape was received.</source>
        <translation>Die Form ist angekommen.</translation>
    </message>
    <message>
        <source>The connection to the tracer was closed.</source>
        <translation>Die Verbindung zum Tracer wurde geschlossen.</translation>
    </message>
    <message>
        <source>The tracer did not confirm the last answer; the shape is kept.</source>
        <translation>Der Tracer hat die letzte Antwort nicht bestätigt; die Form bleibt erhalten.</translation>
    </message>
    <message>
        <source>The tracer answered.</source>
        <translation>Der Tracer hat geantwortet.</translation>
    </message>
    <message>
        <source>The tracer refused a message; it is sent again.</source>
        <translation>Der Tracer hat eine Nachricht abgelehnt; sie wird erneut gesendet.</translation>
    </message>
    <message>
        <source>The shape was read from the test file.</source>
        <translation>Die Form wurde aus der Testdatei gelesen.</translation>
    </message>
    <message>
        <source>The shape data are being prepared.</source>
        <translation>Die Formdaten werden aufbereitet.</translation>
    </message>
    <message>
        <source>Stopping the trace.</source>
        <translation>Das Abtasten wird angehalten.</translation>
    </message>
    <message>
        <source>Information from the driver.</source>
        <translation>Hinweis des Treibers.</translation>
    </message>
    <message>
        <source>The trace could not be started.</source>
        <translation>Das Abtasten konnte nicht beginnen.</translation>
    </message>
    <message>
        <source>The driver does not know this tracer type or format.</source>
        <translation>Der Treiber kennt diesen Tracertyp oder dieses Format nicht.</translation>
    </message>
    <message>
        <source>No port is set for this tracer.</source>
        <translation>Für diesen Tracer ist kein Anschluss eingestellt.</translation>
    </message>
    <message>
        <source>The trace was stopped.</source>
        <translation>Das Abtasten wurde angehalten.</translation>
    </message>
    <message>
        <source>The shape data could not be read.</source>
        <translation>Die Formdaten ließen sich nicht lesen.</translation>
    </message>
    <message>
        <source>The trace was cancelled at the tracer.</source>
        <translation>Das Abtasten wurde am Tracer abgebrochen.</translation>
    </message>
    <message>
        <source>The exchange with the tracer failed.</source>
        <translation>Der Austausch mit dem Tracer ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>The port could not be opened.</source>
        <translation>Der Anschluss ließ sich nicht öffnen.</translation>
    </message>
    <message>
        <source>The OMA data hold no shape.</source>
        <translation>Die OMA-Daten enthalten keine Form.</translation>
    </message>
    <message>
        <source>The shape data are too long.</source>
        <translation>Die Formdaten sind zu lang.</translation>
    </message>
    <message>
        <source>A trace is already running.</source>
        <translation>Es läuft bereits ein Abtasten.</translation>
    </message>
    <message>
        <source>The shape could not be converted.</source>
        <translation>Die Form ließ sich nicht umwandeln.</translation>
    </message>
    <message>
        <source>No tracer connected in time.</source>
        <translation>Kein Tracer hat sich rechtzeitig verbunden.</translation>
    </message>
    <message>
        <source>A step of the exchange with the tracer.</source>
        <translation>Ein Schritt des Austauschs mit dem Tracer.</translation>
    </message>
    <message>
        <source>A message to or from the tracer.</source>
        <translation>Eine Nachricht an den oder vom Tracer.</translation>
    </message>
    <message>
        <source>Waiting for the tracer.</source>
        <translation>Warten auf den Tracer.</translation>
    </message>
    <message>
        <source>Looking for tracers on the network.</source>
        <translation>Suche nach Tracern im Netzwerk.</translation>
    </message>
    <message>
        <source>The search for tracers on the network failed.</source>
        <translation>Die Suche nach Tracern im Netzwerk ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Reading OMA data.</source>
        <translation>OMA-Daten werden gelesen.</translation>
    </message>
    <message>
        <source>The OMA data could not be read.</source>
        <translation>Die OMA-Daten ließen sich nicht lesen.</translation>
    </message>
    <message>
        <source>The trace ended with an error.</source>
        <translation>Das Abtasten endete mit einem Fehler.</translation>
    </message>
    <message>
        <source>Message from the driver.</source>
        <translation>Meldung des Treibers.</translation>
    </message>
</context>
<context>
    <name>lumetra::FailureSentence</name>
    <message>
        <source>No answer from the tracer on %1 within %2 s. Is it switched on and connected?</source>
        <translation>Keine Antwort vom Tracer an %1 innerhalb von %2 s. Ist er eingeschaltet und angeschlossen?</translation>
    </message>
    <message>
        <source>Cannot open %1: permission denied. Add your user to the &apos;dialout&apos; group and log in again.</source>
        <translation>%1 lässt sich nicht öffnen: Zugriff verweigert. Fügen Sie Ihren Benutzer der Gruppe &apos;dialout&apos; hinzu und melden Sie sich neu an.</translation>
    </message>
    <message>
        <source>The port %1 does not exist. Choose another port on the Config page.</source>
        <translation>Den Anschluss %1 gibt es nicht. Wählen Sie auf der Seite Einstellungen einen anderen Anschluss.</translation>
    </message>
    <message>
        <source>The port %1 is in use by another program. Close that program and start tracing again.</source>
        <translation>Der Anschluss %1 wird von einem anderen Programm benutzt. Schließen Sie dieses Programm und starten Sie das Abtasten erneut.</translation>
    </message>
    <message>
        <source>Cannot open %1: %2. Check the port on the Config page.</source>
        <translation>%1 lässt sich nicht öffnen: %2. Prüfen Sie den Anschluss auf der Seite Einstellungen.</translation>
    </message>
    <message>
        <source>Cannot open %1. Check the port on the Config page.</source>
        <translation>%1 lässt sich nicht öffnen. Prüfen Sie den Anschluss auf der Seite Einstellungen.</translation>
    </message>
    <message>
        <source>The tracer at %1 refused the connection. Check the IP address and port on the Config page.</source>
        <translation>Der Tracer unter %1 hat die Verbindung abgelehnt. Prüfen Sie IP-Adresse und Port auf der Seite Einstellungen.</translation>
    </message>
    <message>
        <source>No connection to the tracer at %1. Is it switched on and on the network?</source>
        <translation>Keine Verbindung zum Tracer unter %1. Ist er eingeschaltet und im Netzwerk?</translation>
    </message>
    <message>
        <source>No tracer connected to port %1 of this computer. Is the tracer set to send to this computer?</source>
        <translation>Kein Tracer hat sich mit Port %1 dieses Computers verbunden. Ist der Tracer so eingestellt, dass er an diesen Computer sendet?</translation>
    </message>
    <message>
        <source>The trace ended without a shape. The log above shows what happened.</source>
        <translation>Das Abtasten endete ohne Form. Das Protokoll oben zeigt, was geschah.</translation>
    </message>
    <message>
        <source>%1 is not a serial port. Choose the port of the tracer on the Config page.</source>
        <translation>%1 ist kein serieller Anschluss. Wählen Sie auf der Seite Einstellungen den Anschluss des Tracers.</translation>
    </message>
    <message>
        <source>The tracer on %1 refused every request. Check the model and the line settings on the Config page.</source>
        <translation>Der Tracer an %1 hat jede Anfrage abgelehnt. Prüfen Sie Modell und Leitungseinstellungen auf der Seite Einstellungen.</translation>
    </message>
    <message>
        <source>The tracer sent a shape that does not fit its own format (driver: %1). Trace again.</source>
        <translation>Der Tracer hat eine Form gesendet, die nicht zu ihrem eigenen Format passt (Treiber: %1). Tasten Sie erneut ab.</translation>
    </message>
    <message>
        <source>No tracer is chosen yet. Choose the model of your tracer on the Config page.</source>
        <translation>Es ist noch kein Tracer gewählt. Wählen Sie auf der Seite Einstellungen das Modell Ihres Tracers.</translation>
    </message>
    <message>
        <source>Tracing stopped; the previous shape is kept.</source>
        <translation>Abtasten angehalten; die vorige Form bleibt erhalten.</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>no such file or device</source>
        <translation>Datei oder Gerät nicht vorhanden</translation>
    </message>
    <message>
        <source>no such device</source>
        <translation>Gerät nicht vorhanden</translation>
    </message>
    <message>
        <source>in use</source>
        <translation>in Benutzung</translation>
    </message>
    <message>
        <source>is a directory</source>
        <translation>ist ein Ordner</translation>
    </message>
    <message>
        <source>input/output error</source>
        <translation>Ein-/Ausgabefehler</translation>
    </message>
    <message>
        <source>The trace failed: %1 The log above shows what happened (driver: %2, %3).</source>
        <translation>Das Abtasten ist fehlgeschlagen: %1 Das Protokoll oben zeigt, was geschah (Treiber: %2, %3).</translation>
    </message>
</context>
<context>
    <name>lumetra::ImportShapeDialog</name>
    <message>
        <source>Import shape file</source>
        <translation>Formdatei importieren</translation>
    </message>
    <message>
        <source>Take</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>All shape files (%1)</source>
        <translation>Alle Formdateien (%1)</translation>
    </message>
    <message>
        <source>The file holds no shapes.</source>
        <translation>Die Datei enthält keine Formen.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Reading %1 ...</source>
        <translation>%1 wird gelesen ...</translation>
    </message>
    <message>
        <source>%1 in %2</source>
        <translation>%1 in %2</translation>
    </message>
</context>
<context>
    <name>lumetra::MainWindow</name>
    <message>
        <source>Software update</source>
        <translation>Software-Aktualisierung</translation>
    </message>
    <message>
        <source>There is a new software release available, do you want to update now ?</source>
        <translation>Eine neue Programmversion ist verfügbar. Möchten Sie jetzt aktualisieren?</translation>
    </message>
    <message>
        <source>Trace</source>
        <translation>Abtasten</translation>
    </message>
    <message>
        <source>Config</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Tracing</source>
        <translation>Abtasten</translation>
    </message>
    <message>
        <source>zoom</source>
        <translation>Vergrößerung</translation>
    </message>
    <message>
        <source>Start Tracing</source>
        <translation>Abtasten starten</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Import shapes</source>
        <translation>Formen importieren</translation>
    </message>
    <message>
        <source>Digitize Shape from tablet</source>
        <translation>Form vom Tablett digitalisieren</translation>
    </message>
    <message>
        <source>Upload data to webshop</source>
        <translation>Daten an den Webshop senden</translation>
    </message>
    <message>
        <source>Remote Help</source>
        <translation>Fernhilfe</translation>
    </message>
    <message>
        <source>Current software release : </source>
        <translation>Aktuelle Programmversion: </translation>
    </message>
    <message>
        <source>Tracer configuration</source>
        <translation>Tracer-Einstellungen</translation>
    </message>
    <message>
        <source>device the COM port stands for (section PORTS); empty: the driver&apos;s default</source>
        <translation>Gerät, für das der COM-Anschluss steht (Abschnitt PORTS); leer: die Vorgabe des Treibers</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Odd</source>
        <translation>Ungerade</translation>
    </message>
    <message>
        <source>Even</source>
        <translation>Gerade</translation>
    </message>
    <message>
        <source>model:</source>
        <translation>Modell:</translation>
    </message>
    <message>
        <source>device:</source>
        <translation>Gerät:</translation>
    </message>
    <message>
        <source>port:</source>
        <translation>Anschluss:</translation>
    </message>
    <message>
        <source>serial devices:</source>
        <translation>serielle Geräte:</translation>
    </message>
    <message>
        <source>data rate:</source>
        <translation>Übertragungsrate:</translation>
    </message>
    <message>
        <source>data bits:</source>
        <translation>Datenbits:</translation>
    </message>
    <message>
        <source>parity:</source>
        <translation>Parität:</translation>
    </message>
    <message>
        <source>stop bits:</source>
        <translation>Stoppbits:</translation>
    </message>
    <message>
        <source>flow control:</source>
        <translation>Flusssteuerung:</translation>
    </message>
    <message>
        <source>IP Address:</source>
        <translation>IP-Adresse:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>The settings file was changed by another program. Your changes on the Config page are kept; Save writes them over it.</source>
        <translation>Die Einstellungsdatei wurde von einem anderen Programm geändert. Ihre Änderungen auf der Seite Einstellungen bleiben erhalten; Speichern schreibt sie darüber.</translation>
    </message>
    <message>
        <source>none found</source>
        <translation>keine gefunden</translation>
    </message>
    <message>
        <source>%1 pixels per mm</source>
        <translation>%1 Pixel pro mm</translation>
    </message>
    <message>
        <source>No shape yet</source>
        <translation>Noch keine Form</translation>
    </message>
    <message>
        <source>A: %1 mm
B: %2 mm
DBL: %3 mm
Circumference R: %4 mm
Circumference L: %5 mm</source>
        <translation>A: %1 mm
B: %2 mm
DBL: %3 mm
Umfang R: %4 mm
Umfang L: %5 mm</translation>
    </message>
    <message>
        <source>Distance between lenses</source>
        <translation>Stegbreite</translation>
    </message>
    <message>
        <source>Distance between lenses (DBL), more than 0 and less than 30 mm:</source>
        <translation>Stegbreite (DBL) eingeben, mehr als 0 und weniger als 30 mm:</translation>
    </message>
    <message>
        <source>No remote-help program was found at %1. Install it there, or name the program in the settings file: key &quot;RemoteHelp&quot; in section [WEBSHOP].</source>
        <translation>Unter %1 wurde kein Fernhilfe-Programm gefunden. Installieren Sie es dort oder nennen Sie das Programm in der Einstellungsdatei: Schlüssel &quot;RemoteHelp&quot; im Abschnitt [WEBSHOP].</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Check for &amp;updates</source>
        <translation>Nach &amp;Updates suchen</translation>
    </message>
    <message>
        <source>&amp;About Lumetra</source>
        <translation>Ü&amp;ber Lumetra</translation>
    </message>
    <message>
        <source>Shape received from the tracer.</source>
        <translation>Form vom Tracer empfangen.</translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <source>until Stop</source>
        <translation>bis Anhalten</translation>
    </message>
    <message>
        <source>how long a trace waits for the tracer&apos;s shape</source>
        <translation>wie lange das Abtasten auf die Form des Tracers wartet</translation>
    </message>
    <message>
        <source>time-out:</source>
        <translation>Zeitlimit:</translation>
    </message>
    <message>
        <source>Choose a port from the list.</source>
        <translation>Wählen Sie einen Anschluss aus der Liste.</translation>
    </message>
    <message>
        <source>The data rate is a number of the list or another positive whole number.</source>
        <translation>Die Übertragungsrate ist eine Zahl der Liste oder eine andere positive ganze Zahl.</translation>
    </message>
    <message>
        <source>Choose 7 or 8 data bits.</source>
        <translation>Wählen Sie 7 oder 8 Datenbits.</translation>
    </message>
    <message>
        <source>Choose a parity from the list.</source>
        <translation>Wählen Sie eine Parität aus der Liste.</translation>
    </message>
    <message>
        <source>Choose 1, 1,5 or 2 stop bits.</source>
        <translation>Wählen Sie 1, 1,5 oder 2 Stoppbits.</translation>
    </message>
    <message>
        <source>Choose a flow control from the list.</source>
        <translation>Wählen Sie eine Flusssteuerung aus der Liste.</translation>
    </message>
    <message>
        <source>The IP address is four numbers from 0 to 255 with dots between them, like 192.168.0.20.</source>
        <translation>Die IP-Adresse besteht aus vier Zahlen von 0 bis 255 mit Punkten dazwischen, etwa 192.168.0.20.</translation>
    </message>
    <message>
        <source>The port is a whole number from 1 to 65535.</source>
        <translation>Der Port ist eine ganze Zahl von 1 bis 65535.</translation>
    </message>
    <message>
        <source>Choose the model of your tracer from the list.</source>
        <translation>Wählen Sie das Modell Ihres Tracers aus der Liste.</translation>
    </message>
    <message>
        <source>Not saved: %1</source>
        <translation>Nicht gespeichert: %1</translation>
    </message>
    <message>
        <source>The settings could not be saved: %1</source>
        <translation>Die Einstellungen konnten nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>Settings saved.</source>
        <translation>Einstellungen gespeichert.</translation>
    </message>
    <message>
        <source>Tracing ...</source>
        <translation>Abtasten ...</translation>
    </message>
    <message>
        <source>Shape imported from %1.</source>
        <translation>Form aus %1 importiert.</translation>
    </message>
    <message>
        <source>Shape imported.</source>
        <translation>Form importiert.</translation>
    </message>
    <message>
        <source>Shape digitized.</source>
        <translation>Form digitalisiert.</translation>
    </message>
    <message>
        <source>Lumetra — order %1</source>
        <translation>Lumetra — Auftrag %1</translation>
    </message>
    <message>
        <source>%1 mm is not more than 0 and less than 30 mm.</source>
        <translation>%1 mm ist nicht mehr als 0 und weniger als 30 mm.</translation>
    </message>
    <message>
        <source>No remote-help program is set. Name the program in the settings file: key &quot;RemoteHelp&quot; in section [WEBSHOP], for example RemoteHelp=/usr/bin/your-remote-help.</source>
        <translation>Es ist kein Fernhilfe-Programm eingestellt. Nennen Sie das Programm in der Einstellungsdatei: Schlüssel &quot;RemoteHelp&quot; im Abschnitt [WEBSHOP], zum Beispiel RemoteHelp=/usr/bin/ihre-fernhilfe.</translation>
    </message>
    <message>
        <source>Save &amp;problem report...</source>
        <translation>&amp;Problembericht speichern...</translation>
    </message>
    <message>
        <source>traced shape</source>
        <translation>abgetastete Form</translation>
    </message>
    <message>
        <source>digitized shape</source>
        <translation>digitalisierte Form</translation>
    </message>
    <message>
        <source>holds no shape</source>
        <translation>enthält keine Form</translation>
    </message>
</context>
<context>
    <name>lumetra::ProblemReport</name>
    <message>
        <source>the recorded session of a finished trace</source>
        <translation>die Aufzeichnung eines beendeten Abtastens</translation>
    </message>
    <message>
        <source>the client&apos;s log</source>
        <translation>das Protokoll von Lumetra</translation>
    </message>
    <message>
        <source>a file the tracer driver wrote</source>
        <translation>eine Datei des Tracertreibers</translation>
    </message>
    <message>
        <source>the settings, every password, key and account field removed</source>
        <translation>die Einstellungen, ohne Passwörter, Schlüssel und Kontofelder</translation>
    </message>
    <message>
        <source>the versions of lumetra and of the driver (as their --version prints)</source>
        <translation>die Versionen von lumetra und dem Treiber (wie --version sie ausgibt)</translation>
    </message>
    <message>
        <source>the tracer model in use and its row of the model table</source>
        <translation>das eingestellte Tracermodell und seine Zeile der Modelltabelle</translation>
    </message>
    <message>
        <source>the operating system and the Qt version</source>
        <translation>das Betriebssystem und die Qt-Version</translation>
    </message>
    <message>
        <source>this list</source>
        <translation>diese Liste</translation>
    </message>
</context>
<context>
    <name>lumetra::ProblemReportDialog</name>
    <message>
        <source>Save problem report</source>
        <translation>Problembericht speichern</translation>
    </message>
    <message>
        <source>The report for your supplier&apos;s support will hold these files. Passwords and webshop accounts are left out.</source>
        <translation>Der Bericht für den Support Ihres Lieferanten enthält diese Dateien. Passwörter und Webshop-Konten bleiben außen vor.</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Speichern...</translation>
    </message>
    <message>
        <source>The report could not be written to %1: %2</source>
        <translation>Der Bericht konnte nicht nach %1 geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Saved to %1. Send this file to your supplier.</source>
        <translation>Nach %1 gespeichert. Senden Sie diese Datei an Ihren Lieferanten.</translation>
    </message>
    <message>
        <source>Zip archive (*.zip)</source>
        <translation>Zip-Archiv (*.zip)</translation>
    </message>
    <message>
        <source>%1  (%2 bytes)  %3</source>
        <translation>%1  (%2 Bytes)  %3</translation>
    </message>
</context>
<context>
    <name>lumetra::RunWindow</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Open shape file</source>
        <translation>Formdatei öffnen</translation>
    </message>
</context>
<context>
    <name>lumetra::ShapeExport</name>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>There is no shape to export.</source>
        <translation>Es gibt keine Form zum Exportieren.</translation>
    </message>
    <message>
        <source>Export shape as %1</source>
        <translation>Form als %1 exportieren</translation>
    </message>
    <message>
        <source>%1 files (*.%2)</source>
        <translation>%1-Dateien (*.%2)</translation>
    </message>
</context>
<context>
    <name>lumetra::ShapeReason</name>
    <message>
        <source>radius %1 (1/100 mm) outside 0 to %2</source>
        <translation>Radius %1 (1/100 mm) außerhalb von 0 bis %2</translation>
    </message>
    <message>
        <source>TRCFMT announces %1 radii, outside %2 to %3</source>
        <translation>TRCFMT kündigt %1 Radien an, außerhalb von %2 bis %3</translation>
    </message>
</context>
<context>
    <name>lumetra::SourceKinds</name>
    <message>
        <source>OMA file</source>
        <translation>OMA-Datei</translation>
    </message>
    <message>
        <source>Zintrel file</source>
        <translation>Zintrel-Datei</translation>
    </message>
    <message>
        <source>Quelvar Clone DBF Database</source>
        <translation>Quelvar-Clone-DBF-Datenbank</translation>
    </message>
    <message>
        <source>Pentoral SQLite Database</source>
        <translation>Pentoral-SQLite-Datenbank</translation>
    </message>
</context>
<context>
    <name>lumetra::SourceReason</name>
    <message>
        <source>not a DBF table: shorter than a table header</source>
        <translation>keine DBF-Tabelle: kürzer als ein Tabellenkopf</translation>
    </message>
    <message>
        <source>not a DBF table: header length %1, record length %2</source>
        <translation>keine DBF-Tabelle: Kopflänge %1, Satzlänge %2</translation>
    </message>
    <message>
        <source>the field descriptors run past the table header</source>
        <translation>die Feldbeschreibungen reichen über den Tabellenkopf hinaus</translation>
    </message>
    <message>
        <source>the fields need %1 bytes but a record has %2</source>
        <translation>die Felder brauchen %1 Bytes, ein Satz hat aber %2</translation>
    </message>
    <message>
        <source>the memo file is shorter than its header</source>
        <translation>die Memodatei ist kürzer als ihr Kopf</translation>
    </message>
    <message>
        <source>the memo file gives a block size of 0</source>
        <translation>die Memodatei gibt eine Blockgröße von 0 an</translation>
    </message>
    <message>
        <source>the memo field holds no block number</source>
        <translation>das Memofeld enthält keine Blocknummer</translation>
    </message>
    <message>
        <source>memo block %1 lies inside the memo file&apos;s header</source>
        <translation>Memoblock %1 liegt im Kopf der Memodatei</translation>
    </message>
    <message>
        <source>memo block %1 runs past the end of the memo file (truncated?)</source>
        <translation>Memoblock %1 reicht über das Ende der Memodatei hinaus (abgeschnitten?)</translation>
    </message>
    <message>
        <source>the table announces %1 records but the file ends before them (truncated)</source>
        <translation>die Tabelle kündigt %1 Sätze an, aber die Datei endet vorher (abgeschnitten)</translation>
    </message>
    <message>
        <source>shapelib cannot open the table: %1</source>
        <translation>shapelib kann die Tabelle nicht öffnen: %1</translation>
    </message>
    <message>
        <source>%1: the table has no field %2</source>
        <translation>%1: die Tabelle hat kein Feld %2</translation>
    </message>
    <message>
        <source>%1: cannot read record %2 %3</source>
        <translation>%1: Satz %2 lässt sich nicht lesen %3</translation>
    </message>
    <message>
        <source>%1 record %2: %3</source>
        <translation>%1 Satz %2: %3</translation>
    </message>
    <message>
        <source>%1: its memo texts exceed %2 MB; the table is not read</source>
        <translation>%1: ihre Memotexte sind größer als %2 MB; die Tabelle wird nicht gelesen</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>its memo file %1 is missing</source>
        <translation>ihre Memodatei %1 fehlt</translation>
    </message>
    <message>
        <source>cannot open its memo file %1</source>
        <translation>ihre Memodatei %1 lässt sich nicht öffnen</translation>
    </message>
    <message>
        <source>%1 is missing beside the chosen file</source>
        <translation>%1 fehlt neben der gewählten Datei</translation>
    </message>
    <message>
        <source>line %1: an order record without ORDNUMBER=</source>
        <translation>Zeile %1: ein Auftragssatz ohne ORDNUMBER=</translation>
    </message>
    <message>
        <source>no outline could be read: %1</source>
        <translation>keine Kontur lesbar: %1</translation>
    </message>
    <message>
        <source>the file holds no shape</source>
        <translation>die Datei enthält keine Form</translation>
    </message>
    <message>
        <source>no outline could be read (no TRCFMT record in its first 1000 lines)</source>
        <translation>keine Kontur lesbar (kein TRCFMT-Satz in den ersten 1000 Zeilen)</translation>
    </message>
    <message>
        <source>no outline could be read: radius format %1 (TRCFMT) is not supported</source>
        <translation>keine Kontur lesbar: das Radienformat %1 (TRCFMT) wird nicht unterstützt</translation>
    </message>
    <message>
        <source>cannot open the file</source>
        <translation>die Datei lässt sich nicht öffnen</translation>
    </message>
    <message>
        <source>read error</source>
        <translation>Lesefehler</translation>
    </message>
    <message>
        <source>the file grew beyond %1 bytes while it was read</source>
        <translation>die Datei wuchs beim Lesen über %1 Bytes hinaus</translation>
    </message>
    <message>
        <source>order %1: its XML has %2 bytes; at most %3 are read</source>
        <translation>Auftrag %1: sein XML hat %2 Bytes; höchstens %3 werden gelesen</translation>
    </message>
    <message>
        <source>order %1: malformed XML (%2 at byte %3)</source>
        <translation>Auftrag %1: fehlerhaftes XML (%2 bei Byte %3)</translation>
    </message>
    <message>
        <source>The list was cut: only the first %1 shapes are shown.</source>
        <translation>Die Liste wurde gekürzt: nur die ersten %1 Formen werden gezeigt.</translation>
    </message>
    <message>
        <source>the radius string is not hex (character %1)</source>
        <translation>die Radienkette ist nicht hexadezimal (Zeichen %1)</translation>
    </message>
    <message>
        <source>the radius string holds %1 radii (%2 hex digits); 1000 radii (%3 digits) are needed</source>
        <translation>die Radienkette enthält %1 Radien (%2 Hex-Ziffern); nötig sind 1000 Radien (%3 Ziffern)</translation>
    </message>
    <message>
        <source>no shape %1 in the list</source>
        <translation>keine Form %1 in der Liste</translation>
    </message>
    <message>
        <source>shape %1: %2</source>
        <translation>Form %1: %2</translation>
    </message>
    <message>
        <source>shape %1: the radius string runs to %2 mm at point %3</source>
        <translation>Form %1: die Radienkette erreicht %2 mm bei Punkt %3</translation>
    </message>
    <message>
        <source>shape %1: its first radius lies outside 10-100 mm</source>
        <translation>Form %1: ihr erster Radius liegt außerhalb von 10 bis 100 mm</translation>
    </message>
    <message>
        <source>not a file type the import takes (%1)</source>
        <translation>keine Dateiart, die der Import liest (%1)</translation>
    </message>
    <message>
        <source>an OMA file holds one shape and no list</source>
        <translation>eine OMA-Datei enthält eine Form und keine Liste</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>Datei nicht vorhanden</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>the file has %1 bytes; at most %2 bytes (%3 MB) are read</source>
        <translation>die Datei hat %1 Bytes; höchstens %2 Bytes (%3 MB) werden gelesen</translation>
    </message>
    <message>
        <source>cannot read the orders: %1</source>
        <translation>die Aufträge lassen sich nicht lesen: %1</translation>
    </message>
    <message>
        <source>ClientOrder is a %1, not a table; it is not read</source>
        <translation>ClientOrder ist ein(e) %1, keine Tabelle; sie wird nicht gelesen</translation>
    </message>
    <message>
        <source>ClientOrder is a virtual table; it is not read</source>
        <translation>ClientOrder ist eine virtuelle Tabelle; sie wird nicht gelesen</translation>
    </message>
    <message>
        <source>cannot open the database: %1</source>
        <translation>die Datenbank lässt sich nicht öffnen: %1</translation>
    </message>
    <message>
        <source>reading the orders was cancelled</source>
        <translation>das Lesen der Aufträge wurde abgebrochen</translation>
    </message>
    <message>
        <source>reading the orders took longer than %1; given up</source>
        <translation>das Lesen der Aufträge dauerte länger als %1; aufgegeben</translation>
    </message>
    <message>
        <source>the table ClientOrder has no column XML</source>
        <translation>die Tabelle ClientOrder hat keine Spalte XML</translation>
    </message>
    <message>
        <source>the table ClientOrder has no column OID</source>
        <translation>die Tabelle ClientOrder hat keine Spalte OID</translation>
    </message>
    <message>
        <source>reading the orders failed: %1</source>
        <translation>das Lesen der Aufträge schlug fehl: %1</translation>
    </message>
</context>
<context>
    <name>lumetra::TraceWorkflow</name>
    <message>
        <source>OMA Stopped</source>
        <translation>OMA angehalten</translation>
    </message>
    <message>
        <source>Error : OMA &lt;stopped&gt;</source>
        <translation>Fehler: OMA &lt;angehalten&gt;</translation>
    </message>
    <message>
        <source>empty OMA data</source>
        <translation>leere OMA-Daten</translation>
    </message>
    <message>
        <source>Error : empty OMA Data</source>
        <translation>Fehler: leere OMA-Daten</translation>
    </message>
    <message>
        <source>no distance between lenses (DBL) from the tracer; the previous shape is kept</source>
        <translation>keine Stegbreite (DBL) vom Tracer; die vorige Form bleibt erhalten</translation>
    </message>
    <message>
        <source>the trace ended without a shape</source>
        <translation>das Abtasten endete ohne Form</translation>
    </message>
    <message>
        <source>The section PORTS of the settings names no usable device for this port: %1</source>
        <translation>Der Abschnitt PORTS der Einstellungen nennt für diesen Anschluss kein nutzbares Gerät: %1</translation>
    </message>
</context>
<context>
    <name>lumetra::webshop::AccountReason</name>
    <message>
        <source>The password of %1 cannot be read: %2</source>
        <translation>Das Passwort von %1 lässt sich nicht lesen: %2</translation>
    </message>
    <message>
        <source>The password of %1 cannot be stored: %2</source>
        <translation>Das Passwort von %1 lässt sich nicht speichern: %2</translation>
    </message>
    <message>
        <source>Every account section is taken.</source>
        <translation>Alle Kontoabschnitte sind belegt.</translation>
    </message>
    <message>
        <source>The password of %1 cannot be moved to the secret store: %2</source>
        <translation>Das Passwort von %1 lässt sich nicht in den Schlüsselbund verschieben: %2</translation>
    </message>
</context>
<context>
    <name>lumetra::webshop::AccountsWidget</name>
    <message>
        <source>Webshop user credentials</source>
        <translation>Webshop-Zugangsdaten</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
</context>
<context>
    <name>lumetra::webshop::AddUserDialog</name>
    <message>
        <source>Add User</source>
        <translation>Benutzer hinzufügen</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Webshop</source>
        <translation>Webshop</translation>
    </message>
    <message>
        <source>eMail Address:</source>
        <translation>E-Mail-Adresse:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Enter the e-mail address of the account.</source>
        <translation>Geben Sie die E-Mail-Adresse des Kontos ein.</translation>
    </message>
    <message>
        <source>Enter its password.</source>
        <translation>Geben Sie sein Passwort ein.</translation>
    </message>
</context>
<context>
    <name>lumetra::webshop::UpdateCheckController</name>
    <message>
        <source>Software update</source>
        <translation>Software-Aktualisierung</translation>
    </message>
    <message>
        <source>There is a new software release available, do you want to update now ?</source>
        <translation>Eine neue Programmversion ist verfügbar. Möchten Sie jetzt aktualisieren?</translation>
    </message>
    <message>
        <source>update %1 refused: signature check failed</source>
        <translation>Aktualisierung %1 abgelehnt: Signaturprüfung fehlgeschlagen</translation>
    </message>
    <message>
        <source>update %1: the updater could not be started</source>
        <translation>Aktualisierung %1: das Aktualisierungsprogramm ließ sich nicht starten</translation>
    </message>
</context>
<context>
    <name>lumetra::webshop::UploadDialog</name>
    <message>
        <source>Upload shape to Webshop</source>
        <translation>Form an den Webshop senden</translation>
    </message>
    <message>
        <source>Upload to Webshop</source>
        <translation>An den Webshop senden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Konto</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>No password is stored for %1 (there is no secret store). Enter it for this upload; it will not be stored.</source>
        <translation>Für %1 ist kein Passwort gespeichert (es gibt keinen Schlüsselbund). Geben Sie es für diese Übertragung ein; es wird nicht gespeichert.</translation>
    </message>
    <message>
        <source>Sending the shape to the webshop ...</source>
        <translation>Die Form wird an den Webshop gesendet ...</translation>
    </message>
    <message>
        <source>Enter a name for the shape.</source>
        <translation>Geben Sie einen Namen für die Form ein.</translation>
    </message>
    <message>
        <source>Add a webshop account on the Config page first.</source>
        <translation>Legen Sie zuerst auf der Seite Einstellungen ein Webshop-Konto an.</translation>
    </message>
    <message>
        <source>Choose an account.</source>
        <translation>Wählen Sie ein Konto.</translation>
    </message>
    <message>
        <source>Not sent: the account has no password.</source>
        <translation>Nicht gesendet: das Konto hat kein Passwort.</translation>
    </message>
    <message>
        <source>The upload was cancelled.</source>
        <translation>Die Übertragung wurde abgebrochen.</translation>
    </message>
    <message>
        <source>Shape has been successfully uploaded.</source>
        <translation>Die Form wurde erfolgreich übertragen.</translation>
    </message>
    <message>
        <source>The webshop answered: %1</source>
        <translation>Der Webshop antwortete: %1</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Übertragung</translation>
    </message>
    <message>
        <source>Upload failed</source>
        <translation>Übertragung fehlgeschlagen</translation>
    </message>
    <message>
        <source>The webshop refused the account %1. Check its password on the Config page.</source>
        <translation>Der Webshop hat das Konto %1 abgelehnt. Prüfen Sie sein Passwort auf der Seite Einstellungen.</translation>
    </message>
    <message>
        <source>The webshop did not take the shape. The details show its answer; try again later or ask the webshop.</source>
        <translation>Der Webshop hat die Form nicht angenommen. Die Details zeigen seine Antwort; versuchen Sie es später erneut oder fragen Sie beim Webshop nach.</translation>
    </message>
    <message>
        <source>The webshop could not be reached. Check the network connection, and the webshop address in the settings.</source>
        <translation>Der Webshop war nicht erreichbar. Prüfen Sie die Netzwerkverbindung und die Webshop-Adresse in den Einstellungen.</translation>
    </message>
</context>
<context>
    <name>lumetra::webshop::WebshopContext</name>
    <message>
        <source>No desktop secret store (Secret Service) is available: %1. Webshop passwords are kept for this session only and are not saved.</source>
        <translation>Kein Passwortspeicher der Arbeitsumgebung (Secret Service) verfügbar: %1. Webshop-Passwörter gelten nur für diese Sitzung und werden nicht gespeichert.</translation>
    </message>
</context>
</TS>

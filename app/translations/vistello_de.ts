<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AddressCheck</name>
    <message>
        <source>%1 is no IPv4 address</source>
        <translation>%1 ist keine IPv4-Adresse</translation>
    </message>
    <message>
        <source>%1 is no netmask</source>
        <translation>%1 ist keine Subnetzmaske</translation>
    </message>
    <message>
        <source>the gateway %1 is no IPv4 address</source>
        <translation>das Gateway %1 ist keine IPv4-Adresse</translation>
    </message>
    <message>
        <source>the address %1 lies outside the subnet %2/%3 of the gateway %4</source>
        <translation>die Adresse %1 liegt außerhalb des Subnetzes %2/%3 des Gateways %4</translation>
    </message>
    <message>
        <source>the address %1 is the gateway&apos;s own</source>
        <translation>die Adresse %1 ist die des Gateways</translation>
    </message>
    <message>
        <source>the address %1 is the network address of its subnet</source>
        <translation>die Adresse %1 ist die Netzadresse ihres Subnetzes</translation>
    </message>
    <message>
        <source>the address %1 is the broadcast address of its subnet</source>
        <translation>die Adresse %1 ist die Broadcast-Adresse ihres Subnetzes</translation>
    </message>
    <message>
        <source>the address %1 is held by the %2 camera %3 in the table</source>
        <translation>die Adresse %1 gehört der %2-Kamera %3 in der Tabelle</translation>
    </message>
    <message>
        <source>without a MAC address</source>
        <translation>ohne MAC-Adresse</translation>
    </message>
    <message>
        <source>a host answers at %1 (%2)</source>
        <translation>unter %1 antwortet ein Gerät (%2)</translation>
    </message>
    <message>
        <source>TCP port %1 accepted a connection</source>
        <translation>TCP-Port %1 hat eine Verbindung angenommen</translation>
    </message>
    <message>
        <source>TCP port %1 refused the connection</source>
        <translation>TCP-Port %1 hat die Verbindung abgelehnt</translation>
    </message>
    <message>
        <source>it answered an ICMP echo</source>
        <translation>es hat auf ICMP-Echo (Ping) geantwortet</translation>
    </message>
    <message>
        <source>nothing answered at %1 over TCP, and no ICMP echo could be sent to look further (neither a ping socket nor the ping tool could send one)</source>
        <translation>unter %1 hat über TCP nichts geantwortet, und es konnte kein ICMP-Echo zur weiteren Prüfung gesendet werden (weder ein Ping-Socket noch das Programm ping konnte eines senden)</translation>
    </message>
</context>
<context>
    <name>BatchUpdate</name>
    <message>
        <source>uploading</source>
        <translation>wird hochgeladen</translation>
    </message>
    <message>
        <source>uploading %1 %</source>
        <translation>wird hochgeladen %1 %</translation>
    </message>
    <message>
        <source>installing &apos;%1&apos;</source>
        <translation>wird installiert &apos;%1&apos;</translation>
    </message>
    <message>
        <source>installing %1 % &apos;%2&apos;</source>
        <translation>wird installiert %1 % &apos;%2&apos;</translation>
    </message>
    <message>
        <source>step %1 of %2: %3</source>
        <translation>Schritt %1 von %2: %3</translation>
    </message>
    <message>
        <source>rebooting</source>
        <translation>startet neu</translation>
    </message>
</context>
<context>
    <name>CameraBackEnd</name>
    <message>
        <source>Update will take a few minutes. Update now?</source>
        <translation>Das Update dauert einige Minuten. Jetzt updaten?</translation>
    </message>
    <message>
        <source>Update will take several minutes. Update now?</source>
        <translation>Das Update dauert mehrere Minuten. Jetzt updaten?</translation>
    </message>
    <message>
        <source>Error: failed to write network settings</source>
        <translation>Fehler: Netzwerkeinstellungen konnten nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Error: failed to set network settings</source>
        <translation>Fehler: Netzwerkeinstellungen konnten nicht gesetzt werden</translation>
    </message>
    <message>
        <source>Error: failed to reboot device</source>
        <translation>Fehler: Neustart der Kamera fehlgeschlagen</translation>
    </message>
    <message>
        <source>Update busy. This will take few minutes</source>
        <translation>Update läuft. Das dauert einige Minuten</translation>
    </message>
    <message>
        <source>Error: failed to update OS</source>
        <translation>Fehler: OS-Update fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>CliArgs</name>
    <message>
        <source>unknown family %1 (%2)</source>
        <translation>unbekannte Familie %1 (%2)</translation>
    </message>
    <message>
        <source>or</source>
        <comment>A, B or C</comment>
        <translation>oder</translation>
    </message>
    <message>
        <source>the family %1 is not one of this command&apos;s (%2)</source>
        <translation>die Familie %1 gehört nicht zu diesem Befehl (%2)</translation>
    </message>
    <message>
        <source>%1 is not an IPv4 address or &apos;all&apos; for --interface</source>
        <translation>%1 ist keine IPv4-Adresse und nicht &apos;all&apos; für --interface</translation>
    </message>
    <message>
        <source>unknown format %1 (table, csv or json)</source>
        <translation>unbekanntes Format %1 (table, csv oder json)</translation>
    </message>
    <message>
        <source>%1 is not an IPv4 address for %2</source>
        <translation>%1 ist keine IPv4-Adresse für %2</translation>
    </message>
    <message>
        <source>the host name must not hold control characters</source>
        <translation>der Hostname darf keine Steuerzeichen enthalten</translation>
    </message>
    <message>
        <source>--user needs a name</source>
        <translation>--user braucht einen Namen</translation>
    </message>
    <message>
        <source>--password-file needs a file</source>
        <translation>--password-file braucht eine Datei</translation>
    </message>
    <message>
        <source>%1 is neither a MAC address (like 00:1A:2B:3C:4D:5E) nor an IPv4 address</source>
        <translation>%1 ist weder eine MAC-Adresse (wie 00:1A:2B:3C:4D:5E) noch eine IPv4-Adresse</translation>
    </message>
    <message>
        <source>missing the update file</source>
        <translation>Update-Datei fehlt</translation>
    </message>
    <message>
        <source>unexpected argument %1: --all names no camera</source>
        <translation>unerwartetes Argument %1: --all nennt keine Kamera</translation>
    </message>
    <message>
        <source>missing the camera&apos;s MAC or IP address</source>
        <translation>MAC- oder IP-Adresse der Kamera fehlt</translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <translation>unerwartetes Argument %1</translation>
    </message>
    <message>
        <source>missing the camera&apos;s MAC address</source>
        <translation>MAC-Adresse der Kamera fehlt</translation>
    </message>
    <message>
        <source>%1 is not a MAC address (six pairs of hexadecimal digits, like 00:1A:2B:3C:4D:5E)</source>
        <translation>%1 ist keine MAC-Adresse (sechs Paare Hexziffern, wie 00:1A:2B:3C:4D:5E)</translation>
    </message>
    <message>
        <source>--all needs --family (KORDEX-V2 or KIVO)</source>
        <translation>--all braucht --family (KORDEX-V2 oder KIVO)</translation>
    </message>
    <message>
        <source>a fixed address needs %1 (or give --dhcp)</source>
        <translation>eine feste Adresse braucht %1 (oder --dhcp angeben)</translation>
    </message>
    <message>
        <source>and</source>
        <comment>A, B and C</comment>
        <translation>und</translation>
    </message>
    <message>
        <source>unknown command %1</source>
        <translation>unbekannter Befehl %1</translation>
    </message>
    <message>
        <source>a password is never taken from the command line: give --password-file FILE or pipe it on standard input</source>
        <translation>ein Passwort wird nie von der Kommandozeile genommen: --password-file DATEI angeben oder über die Standardeingabe übergeben</translation>
    </message>
    <message>
        <source>%1 needs a command before it</source>
        <translation>vor %1 muss ein Befehl stehen</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>unbekannte Option %1</translation>
    </message>
    <message>
        <source>unknown option %1 for %2</source>
        <translation>unbekannte Option %1 für %2</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 braucht einen Wert</translation>
    </message>
    <message>
        <source>%1 takes no value</source>
        <translation>%1 nimmt keinen Wert</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>kein Befehl angegeben</translation>
    </message>
    <message>
        <source>Usage: vistello-cli interfaces

Lists the PC&apos;s IPv4 interface addresses as Vistello&apos;s &quot;Network:&quot; list shows them,
one a line; the last, 99.99.99.99, belongs to no interface. The list&apos;s last row,
&quot;All networks&quot;, is --interface all.
</source>
        <translation>Aufruf: vistello-cli interfaces

Listet die IPv4-Adressen der Schnittstellen des PCs so, wie Vistellos Liste
&quot;Network:&quot; sie zeigt, eine pro Zeile; die letzte, 99.99.99.99, gehört zu keiner
Schnittstelle. Die letzte Zeile der Liste, &quot;All networks&quot;, ist --interface all.
</translation>
    </message>
    <message>
        <source>Usage: vistello-cli COMMAND [OPTIONS]

Vistello&apos;s commands from a terminal, with Vistello&apos;s settings as defaults.

Commands:
  interfaces   list the PC&apos;s interface addresses
  search       search for cameras and print the device table
  set-ip       change a KORDEX or KORDEX V2 camera&apos;s network settings
  update       update a KORDEX V2 or KIVO camera&apos;s firmware
  reboot       reboot a KORDEX or KORDEX V2 camera

&apos;vistello-cli COMMAND --help&apos; tells more. Exit status: 0 success, 1 failed operation,
2 wrong command line.
</source>
        <translation>Aufruf: vistello-cli BEFEHL [OPTIONEN]

Vistellos Befehle im Terminal, mit Vistellos Einstellungen als Vorgaben.

Befehle:
  interfaces   die Schnittstellenadressen des PCs auflisten
  search       Kameras suchen und die Gerätetabelle ausgeben
  set-ip       Netzwerkeinstellungen einer KORDEX- oder KORDEX-V2-Kamera ändern
  update       Firmware einer KORDEX-V2- oder KIVO-Kamera aktualisieren
  reboot       eine KORDEX- oder KORDEX-V2-Kamera neu starten

&apos;vistello-cli BEFEHL --help&apos; sagt mehr. Exit-Status: 0 Erfolg, 1 Vorgang
fehlgeschlagen, 2 falsche Kommandozeile.
</translation>
    </message>
    <message>
        <source>%1 is not a number of seconds from 1 to %2 for --timeout</source>
        <translation>%1 ist keine Sekundenzahl von 1 bis %2 für --timeout</translation>
    </message>
    <message>
        <source>--wait-for needs the MAC address of at least one camera</source>
        <translation>--wait-for braucht die MAC-Adresse mindestens einer Kamera</translation>
    </message>
    <message>
        <source>--timeout needs --wait-for</source>
        <translation>--timeout braucht --wait-for</translation>
    </message>
    <message>
        <source>Usage: vistello-cli search [--family ALL|KORDEX|KORDEX-V2|KIVO] [--interface ADDRESS|all]
                           [--format table|csv|json] [--wait-for MAC... [--timeout SECONDS]]

Searches for cameras as &quot;Search devices&quot; does and prints the device table, every
column, on standard output; the column Network names the local interface each
camera answered on.

  --family F       the family to search; default: Vistello&apos;s chosen family
  --interface A    the local IPv4 address to search from, or all: every interface
                   that is up, at once; default: Vistello&apos;s
  --format F       table (default; cells cut at 60 characters), csv (header of column
                   titles; a cell that starts with = + - or @ gets a &apos; in front and
                   quotes, so that a spreadsheet takes it for text), or json (an
                   array of objects keyed by the column titles; whole texts)
  --wait-for       search again and again until every camera whose MAC address is
                   given (one or more words) has answered, then print the last
                   search&apos;s table; exit status 1, naming the cameras not seen,
                   when the time is up first
  --timeout S      how long --wait-for searches at most, in seconds; default 120

Control characters, bidirectional controls and line separators of camera texts are
shown as escapes such as \u202E in the table and CSV; JSON escapes them.
Only the table goes to standard output; every other line goes to standard error.
</source>
        <translation>Aufruf: vistello-cli search [--family ALL|KORDEX|KORDEX-V2|KIVO] [--interface ADRESSE|all]
                           [--format table|csv|json] [--wait-for MAC... [--timeout SEKUNDEN]]

Sucht Kameras wie &quot;Search devices&quot; und gibt die Gerätetabelle mit allen Spalten
auf der Standardausgabe aus; die Spalte Network nennt die lokale Schnittstelle,
auf der die Kamera geantwortet hat.

  --family F       die zu suchende Familie; Vorgabe: die in Vistello gewählte
  --interface A    die lokale IPv4-Adresse, von der aus gesucht wird, oder all: alle
                   aktiven Schnittstellen zugleich; Vorgabe: die von Vistello
  --format F       table (Vorgabe; Zellen nach 60 Zeichen abgeschnitten), csv (Kopfzeile
                   mit den Spaltentiteln; eine Zelle, die mit = + - oder @ beginnt,
                   bekommt ein &apos; davor und Anführungszeichen, damit eine
                   Tabellenkalkulation sie als Text nimmt) oder json (ein Array von
                   Objekten mit den Spaltentiteln als Schlüssel; ganze Texte)
  --wait-for       sucht immer wieder, bis jede Kamera, deren MAC-Adresse angegeben
                   ist (ein oder mehrere Wörter), geantwortet hat, und gibt dann die
                   Tabelle der letzten Suche aus; Exit-Status 1 mit den nicht
                   gesehenen Kameras, wenn die Zeit vorher abläuft
  --timeout S      wie lange --wait-for höchstens sucht, in Sekunden; Vorgabe 120

Nur die Tabelle geht auf die Standardausgabe; alle anderen Zeilen auf die
Standardfehlerausgabe.

Steuerzeichen, bidirektionale Steuerzeichen und Zeilentrenner in Texten der
Kameras erscheinen in Tabelle und CSV als Escapes wie \u202E; JSON maskiert sie.
</translation>
    </message>
    <message>
        <source>Usage: vistello-cli set-ip MAC --ip A.B.C.D --netmask A.B.C.D --gateway A.B.C.D
                           [--dhcp] [--hostname NAME] [--family KORDEX|KORDEX-V2]
                           [--interface ADDRESS] [--reboot] [--force] [--no-follow]

Changes the network settings of a KORDEX or KORDEX V2 camera as &quot;Set IP&quot; does,
after a search of its family finds the camera by its MAC address.

  --ip, --netmask, --gateway   the fixed address; with --dhcp, any not given keep
                               the camera&apos;s present values
  --dhcp           the camera takes its address from DHCP
  --hostname N     the camera&apos;s host name (KORDEX only); default: unchanged
  --family F       the family to search; default: Vistello&apos;s chosen family when it
                   is KORDEX or KORDEX-V2, else all
  --interface A    the local IPv4 address to search from, or all; default: Vistello&apos;s
  --reboot         answer Yes to &quot;Network settings changed. Reboot now?&quot; (KORDEX);
                   without it the camera is not rebooted
  --force          send a fixed address that the checks found taken (held by another
                   camera of the search, answered at by a host, or outside the
                   gateway&apos;s subnet); without it nothing is sent

  --no-follow      end once the settings are sent (and the reboot with --reboot);
                   the camera is not waited for

Once the camera has moved it is followed until it answers at its new address;
with --no-follow, &apos;vistello-cli search --wait-for MAC&apos; checks later that it is back.
</source>
        <translation>Aufruf: vistello-cli set-ip MAC --ip A.B.C.D --netmask A.B.C.D --gateway A.B.C.D
                           [--dhcp] [--hostname NAME] [--family KORDEX|KORDEX-V2]
                           [--interface ADRESSE] [--reboot] [--force] [--no-follow]

Ändert die Netzwerkeinstellungen einer KORDEX- oder KORDEX-V2-Kamera wie &quot;Set IP&quot;,
nachdem eine Suche ihrer Familie die Kamera über ihre MAC-Adresse gefunden hat.

  --ip, --netmask, --gateway   die feste Adresse; mit --dhcp behalten nicht
                               angegebene Werte die der Kamera
  --dhcp           die Kamera bezieht ihre Adresse per DHCP
  --hostname N     der Hostname der Kamera (nur KORDEX); Vorgabe: unverändert
  --family F       die zu suchende Familie; Vorgabe: die in Vistello gewählte, wenn
                   sie KORDEX oder KORDEX-V2 ist, sonst alle
  --interface A    die lokale IPv4-Adresse, von der aus gesucht wird, oder all;
                   Vorgabe: die von Vistello
  --reboot         beantwortet &quot;Network settings changed. Reboot now?&quot; mit Ja
                   (KORDEX); ohne die Option wird die Kamera nicht neu gestartet
  --force          sendet eine feste Adresse, die die Prüfungen als belegt erkannt
                   haben (von einer anderen Kamera der Suche gehalten, von einem
                   Gerät beantwortet oder außerhalb des Subnetzes des Gateways);
                   ohne die Option wird nichts gesendet
  --no-follow      endet, sobald die Einstellungen gesendet sind (und mit --reboot
                   der Neustart); auf die Kamera wird nicht gewartet

Hat die Kamera die Adresse gewechselt, wird sie verfolgt, bis sie unter der neuen
Adresse antwortet; mit --no-follow prüft &apos;vistello-cli search --wait-for MAC&apos;
später, ob sie wieder da ist.
</translation>
    </message>
    <message>
        <source>Usage: vistello-cli update MAC-or-IP... FILE [--family KORDEX-V2|KIVO] [--interface ADDRESS]
                           [--user U] [--password-file F] [--yes] [--accept-new-host-key]
                           [--no-follow]
       vistello-cli update --all FILE --family KORDEX-V2|KIVO [options]

Updates a camera&apos;s firmware as &quot;Update OS&quot; (KORDEX V2) or &quot;Update KIVO&quot; does,
after a search finds the camera by its MAC or IP address. Progress goes to
standard error.

  --family F         the family to search; default: Vistello&apos;s chosen family when it
                     is KORDEX-V2 or KIVO, else all
  --interface A      the local IPv4 address to search from, or all; default: Vistello&apos;s
  --user U           the SSH user of a KIVO camera; default: Vistello&apos;s
  --password-file F  the SSH password of a KIVO camera, the first line of F; without
                     it, the first line of standard input when that is not a terminal
  --yes              answer Yes to &quot;Update now?&quot;; without it nothing is updated
  --accept-new-host-key  a KIVO camera whose SSH host key is not the one recorded:
                     record its new key and update; without it the update is refused

  --all              every camera of the family that answers the search
  --no-follow        end once the update has run; the camera is not waited for

The camera is then followed until it answers again; one that does not is a failure.
With --no-follow, &apos;vistello-cli search --wait-for MAC...&apos; checks later that it is back.
Several cameras (or --all) are updated a few at once, as many as the settings&apos;
batch_updates (default 4); a line for each on standard output as it ends, then a
summary. The exit status is 1 when any failed.
</source>
        <translation>Aufruf: vistello-cli update MAC-oder-IP... DATEI [--family KORDEX-V2|KIVO] [--interface ADRESSE]
                           [--user U] [--password-file F] [--yes] [--accept-new-host-key]
                           [--no-follow]
        vistello-cli update --all DATEI --family KORDEX-V2|KIVO [Optionen]

Aktualisiert die Firmware einer Kamera wie &quot;Update OS&quot; (KORDEX V2) oder &quot;Update
KIVO&quot;, nachdem eine Suche die Kamera über ihre MAC- oder IP-Adresse gefunden hat.
Der Fortschritt geht auf die Standardfehlerausgabe.

  --family F         die zu suchende Familie; Vorgabe: die in Vistello gewählte,
                     wenn sie KORDEX-V2 oder KIVO ist, sonst alle
  --interface A      die lokale IPv4-Adresse, von der aus gesucht wird, oder all;
                     Vorgabe: die von Vistello
  --user U           der SSH-Benutzer einer KIVO-Kamera; Vorgabe: der von Vistello
  --password-file F  das SSH-Passwort einer KIVO-Kamera, die erste Zeile von F; ohne
                     die Option die erste Zeile der Standardeingabe, wenn diese kein
                     Terminal ist
  --yes              beantwortet &quot;Update now?&quot; mit Ja; ohne die Option wird nichts
                     aktualisiert
  --accept-new-host-key  eine KIVO-Kamera, deren SSH-Hostschlüssel nicht der
                     gespeicherte ist: neuen Schlüssel speichern und updaten; ohne
                     die Option wird das Update abgelehnt

  --no-follow        endet, sobald das Update gelaufen ist; auf die Kamera wird
                     nicht gewartet
  --all              jede Kamera der Familie, die auf die Suche antwortet

Danach wird die Kamera verfolgt, bis sie wieder antwortet; antwortet sie nicht,
ist das ein Fehler. Mehrere Kameras (oder --all) werden zu mehreren gleichzeitig
aktualisiert, so viele wie batch_updates in den Einstellungen (Vorgabe 4); für
jede eine Zeile auf der Standardausgabe, sobald sie fertig ist, dann eine
Zusammenfassung. Der Exit-Status ist 1, wenn eine fehlgeschlagen ist.
Mit --no-follow prüft &apos;vistello-cli search --wait-for MAC...&apos; später, ob sie
wieder da sind.
</translation>
    </message>
    <message>
        <source>Usage: vistello-cli reboot MAC-or-IP [--family KORDEX|KORDEX-V2] [--interface ADDRESS] [--yes]
                           [--no-follow]

Reboots a KORDEX or KORDEX V2 camera as the &quot;Reboot&quot; menu entry does, after a search
finds it by its MAC or IP address, and follows it until it answers again; one that
does not is a failure.

  --family F       the family to search; default: Vistello&apos;s chosen family when it
                   is KORDEX or KORDEX-V2, else all
  --interface A    the local IPv4 address to search from; default: Vistello&apos;s
  --yes            answer Yes to &quot;Reboot now?&quot;; without it nothing is rebooted
  --no-follow      end once the camera has taken the reboot; it is not waited for,
                   and &apos;vistello-cli search --wait-for MAC&apos; checks later that it is back
</source>
        <translation>Aufruf: vistello-cli reboot MAC-oder-IP [--family KORDEX|KORDEX-V2] [--interface ADRESSE] [--yes]
                           [--no-follow]

Startet eine KORDEX- oder KORDEX-V2-Kamera neu wie der Menüpunkt &quot;Reboot&quot;, nachdem
eine Suche sie über ihre MAC- oder IP-Adresse gefunden hat, und verfolgt sie, bis
sie wieder antwortet; antwortet sie nicht, ist das ein Fehler.

  --family F       die zu suchende Familie; Vorgabe: die in Vistello gewählte, wenn
                   sie KORDEX oder KORDEX-V2 ist, sonst alle
  --interface A    die lokale IPv4-Adresse, von der aus gesucht wird; Vorgabe: die
                   von Vistello
  --yes            beantwortet &quot;Reboot now?&quot; mit Ja; ohne die Option wird nichts
                   neu gestartet
  --no-follow      endet, sobald die Kamera den Neustart angenommen hat; auf sie
                   wird nicht gewartet, und &apos;vistello-cli search --wait-for MAC&apos;
                   prüft später, ob sie wieder da ist
</translation>
    </message>
</context>
<context>
    <name>CliMain</name>
    <message>
        <source> (see &apos;vistello-cli --help&apos;)</source>
        <translation> (siehe &apos;vistello-cli --help&apos;)</translation>
    </message>
</context>
<context>
    <name>DeviceHandOver</name>
    <message>
        <source>the search was cancelled</source>
        <translation>die Suche wurde abgebrochen</translation>
    </message>
</context>
<context>
    <name>KordexDevices</name>
    <message>
        <source>Reboot requested: This may take up to 110 seconds. During this time the ANPR will shutdown running services. The reboot is performed afterwards.</source>
        <translation>Neustart angefordert: Das kann bis zu 110 Sekunden dauern. In dieser Zeit beendet die ANPR-Kamera ihre laufenden Dienste, danach startet sie neu.</translation>
    </message>
    <message>
        <source>Error: failed to reboot device (errcode=%1)</source>
        <translation>Fehler: Neustart der Kamera fehlgeschlagen (errcode=%1)</translation>
    </message>
    <message>
        <source>Error: failed to reboot device (no answer)</source>
        <translation>Fehler: Neustart der Kamera fehlgeschlagen (keine Antwort)</translation>
    </message>
</context>
<context>
    <name>NolmakLibrary</name>
    <message>
        <source>The camera library %1 is neither beside the program%2 nor in the system&apos;s library folders (%3).</source>
        <translation>Die Kamera-Bibliothek %1 liegt weder neben dem Programm%2 noch in den Bibliotheksordnern des Systems (%3).</translation>
    </message>
    <message>
        <source> in %1</source>
        <translation> in %1</translation>
    </message>
    <message>
        <source>The camera library %1 cannot be loaded (%2).</source>
        <translation>Die Kamera-Bibliothek %1 kann nicht geladen werden (%2).</translation>
    </message>
    <message>
        <source>The camera library %1 lacks the functions %2.</source>
        <translation>Der Kamera-Bibliothek %1 fehlen die Funktionen %2.</translation>
    </message>
    <message>
        <source>The camera library %1 lacks the function %2.</source>
        <translation>Der Kamera-Bibliothek %1 fehlt die Funktion %2.</translation>
    </message>
</context>
<context>
    <name>Progress</name>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>Uploading</source>
        <translation>Hochladen</translation>
    </message>
    <message>
        <source>Uploading %1 %</source>
        <translation>Hochladen %1 %</translation>
    </message>
    <message>
        <source>Camera:</source>
        <translation>Kamera:</translation>
    </message>
    <message>
        <source>Step %1 of %2: %3</source>
        <translation>Schritt %1 von %2: %3</translation>
    </message>
</context>
<context>
    <name>TCliCommands</name>
    <message>
        <source>no interface of this PC has the address %1 (see &apos;vistello-cli interfaces&apos;)</source>
        <translation>keine Schnittstelle dieses PCs hat die Adresse %1 (siehe &apos;vistello-cli interfaces&apos;)</translation>
    </message>
    <message>
        <source>%1 did not answer the search (family %2, interface %3)</source>
        <translation>%1 hat auf die Suche nicht geantwortet (Familie %2, Schnittstelle %3)</translation>
    </message>
    <message>
        <source>%1 cameras have the MAC address %2; name the camera by its IP address</source>
        <translation>%1 Kameras haben die MAC-Adresse %2; die Kamera über ihre IP-Adresse angeben</translation>
    </message>
    <message>
        <source>%1 cameras have the IP address %2; name the camera by its MAC address</source>
        <translation>%1 Kameras haben die IP-Adresse %2; die Kamera über ihre MAC-Adresse angeben</translation>
    </message>
    <message>
        <source>a KORDEX V2 camera&apos;s host name is not set here; leave out --hostname</source>
        <translation>der Hostname einer KORDEX-V2-Kamera wird hier nicht gesetzt; --hostname weglassen</translation>
    </message>
    <message>
        <source>%1 is a KIVO camera, whose network settings are changed on its web page http://%2</source>
        <translation>%1 ist eine KIVO-Kamera; ihre Netzwerkeinstellungen ändert man auf ihrer Webseite http://%2</translation>
    </message>
    <message>
        <source>the network settings of %1 cannot be set</source>
        <translation>die Netzwerkeinstellungen von %1 können nicht gesetzt werden</translation>
    </message>
    <message>
        <source>%1 is a %2 camera, whose host name is not set here; leave out --hostname</source>
        <translation>%1 ist eine %2-Kamera, deren Hostname hier nicht gesetzt wird; --hostname weglassen</translation>
    </message>
    <message>
        <source>cannot read the password file %1: %2</source>
        <translation>Passwortdatei %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>missing password: the first line of %1 is empty</source>
        <translation>Passwort fehlt: die erste Zeile von %1 ist leer</translation>
    </message>
    <message>
        <source>cannot read the update file %1: no such file</source>
        <translation>Update-Datei %1 kann nicht gelesen werden: Datei nicht vorhanden</translation>
    </message>
    <message>
        <source>cannot read the update file %1: not a file</source>
        <translation>Update-Datei %1 kann nicht gelesen werden: keine Datei</translation>
    </message>
    <message>
        <source>cannot read the update file %1: %2</source>
        <translation>Update-Datei %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>missing user: give --user U</source>
        <translation>Benutzer fehlt: --user U angeben</translation>
    </message>
    <message>
        <source>missing password: give --password-file F or pipe it on standard input</source>
        <translation>Passwort fehlt: --password-file F angeben oder über die Standardeingabe übergeben</translation>
    </message>
    <message>
        <source>%1 is a KORDEX camera, whose firmware is updated on its web page http://%2</source>
        <translation>%1 ist eine KORDEX-Kamera; ihre Firmware wird auf ihrer Webseite http://%2 aktualisiert</translation>
    </message>
    <message>
        <source>the family of %1 is not known</source>
        <translation>die Familie von %1 ist unbekannt</translation>
    </message>
    <message>
        <source>update: nothing was updated</source>
        <translation>update: nichts wurde aktualisiert</translation>
    </message>
    <message>
        <source>a KORDEX camera, whose firmware is updated on its web page</source>
        <translation>eine KORDEX-Kamera; ihre Firmware wird auf ihrer Webseite aktualisiert</translation>
    </message>
    <message>
        <source>its family is not known</source>
        <translation>ihre Familie ist unbekannt</translation>
    </message>
    <message>
        <source>did not answer the search</source>
        <translation>hat auf die Suche nicht geantwortet</translation>
    </message>
    <message>
        <source>%1 cameras answer as it</source>
        <translation>%1 Kameras antworten unter dieser Adresse</translation>
    </message>
    <message>
        <source>no %1 camera answered the search (interface %2)</source>
        <translation>keine %1-Kamera hat auf die Suche geantwortet (Schnittstelle %2)</translation>
    </message>
    <message>
        <source>%1 is a %2 camera, which is not rebooted here</source>
        <translation>%1 ist eine %2-Kamera, die hier nicht neu gestartet wird</translation>
    </message>
    <message>
        <source>reboot: nothing was rebooted</source>
        <translation>reboot: nichts wurde neu gestartet</translation>
    </message>
    <message>
        <source>the camera with the MAC address %1</source>
        <translation>die Kamera mit der MAC-Adresse %1</translation>
    </message>
    <message>
        <source>the camera with the IP address %1</source>
        <translation>die Kamera mit der IP-Adresse %1</translation>
    </message>
    <message>
        <source>search: not seen yet after %1 s of up to %2 s: %3</source>
        <translation>search: nach %1 s von bis zu %2 s noch nicht gesehen: %3</translation>
    </message>
    <message>
        <source>not seen within %1 s: %2</source>
        <translation>nicht innerhalb von %1 s gesehen: %2</translation>
    </message>
</context>
<context>
    <name>TDeviceTableModel</name>
    <message>
        <source>SN</source>
        <translation>SN</translation>
    </message>
    <message>
        <source>ANPR type</source>
        <translation>ANPR-Typ</translation>
    </message>
    <message>
        <source>Hostname</source>
        <translation>Hostname</translation>
    </message>
    <message>
        <source>DHCP</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>IP address</source>
        <translation>IP-Adresse</translation>
    </message>
    <message>
        <source>Netmask</source>
        <translation>Subnetzmaske</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>MAC address</source>
        <translation>MAC-Adresse</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Netzwerk</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>two</source>
        <translation>zwei</translation>
    </message>
    <message>
        <source>%1 devices answer as MAC %2: %3 and %4</source>
        <translation>%1 Geräte antworten als MAC %2: %3 und %4</translation>
    </message>
    <message>
        <source>Update status</source>
        <translation>Update-Status</translation>
    </message>
    <message>
        <source>a camera without MAC address</source>
        <translation>einer Kamera ohne MAC-Adresse</translation>
    </message>
    <message>
        <source>IP address %1 is also used by %2</source>
        <translation>IP-Adresse %1 wird auch von %2 verwendet</translation>
    </message>
    <message>
        <source>IP address %1 is outside the subnet of network %2 (netmask %3): the camera cannot be reached until its settings change</source>
        <translation>IP-Adresse %1 liegt außerhalb des Subnetzes von Netzwerk %2 (Subnetzmaske %3): die Kamera ist erst nach geänderten Einstellungen erreichbar</translation>
    </message>
</context>
<context>
    <name>TDiscoveryCore</name>
    <message>
        <source>Waiting for the camera %1 to answer%2 (up to %3 s) . . .</source>
        <translation>Warten auf Antwort der Kamera %1%2 (bis zu %3 s) . . .</translation>
    </message>
    <message>
        <source>Image version</source>
        <translation>Image-Version</translation>
    </message>
    <message>
        <source>Firmware version</source>
        <translation>Firmware-Version</translation>
    </message>
    <message>
        <source>The camera library libnolmak is not loaded.</source>
        <translation>Die Kamera-Bibliothek libnolmak ist nicht geladen.</translation>
    </message>
    <message>
        <source>The interface %1 chosen last is not on this PC: %2 is used instead</source>
        <translation>Die zuletzt gewählte Schnittstelle %1 gibt es auf diesem PC nicht: stattdessen wird %2 verwendet</translation>
    </message>
    <message>
        <source>Searching for cameras . . .</source>
        <translation>Kameras werden gesucht . . .</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>Fehler: %1</translation>
    </message>
    <message>
        <source>Error: the new address is refused: %1.</source>
        <translation>Fehler: die neue Adresse wird abgelehnt: %1.</translation>
    </message>
    <message>
        <source>%1

Send the settings all the same?</source>
        <translation>%1

Einstellungen trotzdem senden?</translation>
    </message>
    <message>
        <source>Network settings changed.</source>
        <translation>Netzwerkeinstellungen geändert.</translation>
    </message>
    <message>
        <source>Network settings changed. Reboot now?</source>
        <translation>Netzwerkeinstellungen geändert. Jetzt neu starten?</translation>
    </message>
    <message>
        <source>Error: cannot write %1: %2</source>
        <translation>Fehler: %1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>KIVO file</source>
        <translation>KIVO-Datei</translation>
    </message>
    <message>
        <source>gpg file</source>
        <translation>GPG-Datei</translation>
    </message>
    <message>
        <source>ANPR KIVO update file (*.sh) | *.sh|Any file (*.*)|*.*</source>
        <translation>ANPR-KIVO-Update-Datei (*.sh) | *.sh|Alle Dateien (*.*)|*.*</translation>
    </message>
    <message>
        <source>GPG file (*.gpg) | *.gpg|Any file (*.*)|*.*</source>
        <translation>GPG-Datei (*.gpg) | *.gpg|Alle Dateien (*.*)|*.*</translation>
    </message>
    <message>
        <source>%1  -  Open %2</source>
        <translation>%1  -  %2 öffnen</translation>
    </message>
    <message>
        <source>Update finished. Device is rebooting ...</source>
        <translation>Update abgeschlossen. Die Kamera startet neu ...</translation>
    </message>
    <message>
        <source>Error: update file must be specified</source>
        <translation>Fehler: Update-Datei muss angegeben werden</translation>
    </message>
    <message>
        <source>Error: username must be specified</source>
        <translation>Fehler: Benutzername muss angegeben werden</translation>
    </message>
    <message>
        <source>Error: password must be specified</source>
        <translation>Fehler: Passwort muss angegeben werden</translation>
    </message>
    <message>
        <source>Reboot now?</source>
        <translation>Jetzt neu starten?</translation>
    </message>
    <message>
        <source> at %1</source>
        <translation> unter %1</translation>
    </message>
    <message>
        <source>No answer yet after %1 s of up to %2 s</source>
        <translation>Noch keine Antwort nach %1 s von bis zu %2 s</translation>
    </message>
    <message>
        <source>Error: the camera %1 was not followed to its end</source>
        <translation>Fehler: die Kamera %1 wurde nicht bis zum Ende verfolgt</translation>
    </message>
    <message>
        <source>Error: the camera %1 did not answer%2 within %3 s</source>
        <translation>Fehler: die Kamera %1 hat%2 nicht innerhalb von %3 s geantwortet</translation>
    </message>
    <message>
        <source>The camera %1 is back at %2.</source>
        <translation>Die Kamera %1 ist wieder unter %2 erreichbar.</translation>
    </message>
    <message>
        <source>not known</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>
%1 before: %2
%1 after: %3</source>
        <translation>
%1 vorher: %2
%1 nachher: %3</translation>
    </message>
    <message>
        <source>the update failed</source>
        <translation>das Update ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>Error: the cameras of a batch update must be of one family</source>
        <translation>Fehler: die Kameras eines Sammel-Updates müssen zu einer Familie gehören</translation>
    </message>
    <message>
        <source>back online at %1</source>
        <translation>wieder online unter %1</translation>
    </message>
    <message>
        <source>back online at %1, version %2</source>
        <translation>wieder online unter %1, Version %2</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>queued</source>
        <translation>wartet</translation>
    </message>
    <message>
        <source>Batch update: %1 of %2 cameras updated.</source>
        <translation>Sammel-Update: %1 von %2 Kameras aktualisiert.</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>Fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>updated, not followed</source>
        <translation>aktualisiert, nicht verfolgt</translation>
    </message>
</context>
<context>
    <name>TFormAbout</name>
    <message>
        <source>About . . .</source>
        <translation>Info . . .</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>Version: %1</translation>
    </message>
</context>
<context>
    <name>TFormAddDevice</name>
    <message>
        <source>Add device</source>
        <translation>Kamera hinzufügen</translation>
    </message>
    <message>
        <source>ANPR type</source>
        <translation>ANPR-Typ</translation>
    </message>
    <message>
        <source>IP address</source>
        <translation>IP-Adresse</translation>
    </message>
    <message>
        <source>Description (optional)</source>
        <translation>Beschreibung (optional)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>TFormBusy</name>
    <message>
        <source>Please wait . . .</source>
        <translation>Bitte warten . . .</translation>
    </message>
</context>
<context>
    <name>TFormDiscovery</name>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>UPDATE</source>
        <translation>UPDATE</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Export table...</source>
        <translation>Tabelle &amp;exportieren...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Device</source>
        <translation>&amp;Kamera</translation>
    </message>
    <message>
        <source>&amp;Search devices</source>
        <translation>Kameras &amp;suchen</translation>
    </message>
    <message>
        <source>&amp;Add device manually</source>
        <translation>Kamera &amp;manuell hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Open in browser</source>
        <translation>Im &amp;Browser öffnen</translation>
    </message>
    <message>
        <source>&amp;Reboot</source>
        <translation>&amp;Neu starten</translation>
    </message>
    <message>
        <source>&amp;Update selected cameras</source>
        <translation>Ausgewählte Kameras &amp;updaten</translation>
    </message>
    <message>
        <source>Re&amp;try failed updates</source>
        <translation>Fehlgeschlagene Updates &amp;wiederholen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About ...</source>
        <translation>&amp;Info ...</translation>
    </message>
    <message>
        <source>Search devices</source>
        <translation>Kameras suchen</translation>
    </message>
    <message>
        <source>Add device manually</source>
        <translation>Kamera manuell hinzufügen</translation>
    </message>
    <message>
        <source>Open in browser</source>
        <translation>Im Browser öffnen</translation>
    </message>
    <message>
        <source>ANPR type:</source>
        <translation>ANPR-Typ:</translation>
    </message>
    <message>
        <source>Network:</source>
        <translation>Netzwerk:</translation>
    </message>
    <message>
        <source>« filter: text of any column »</source>
        <translation>« Filter: Text einer beliebigen Spalte »</translation>
    </message>
    <message>
        <source>Setup IP-address:</source>
        <translation>IP-Adresse einstellen:</translation>
    </message>
    <message>
        <source>« hostname »</source>
        <translation>« Hostname »</translation>
    </message>
    <message>
        <source>Hostname:</source>
        <translation>Hostname:</translation>
    </message>
    <message>
        <source>MAC address:</source>
        <translation>MAC-Adresse:</translation>
    </message>
    <message>
        <source>Enable DHCP</source>
        <translation>DHCP aktivieren</translation>
    </message>
    <message>
        <source>IP address:</source>
        <translation>IP-Adresse:</translation>
    </message>
    <message>
        <source>Netmask:</source>
        <translation>Subnetzmaske:</translation>
    </message>
    <message>
        <source>Gateway:</source>
        <translation>Gateway:</translation>
    </message>
    <message>
        <source>Set IP</source>
        <translation>IP setzen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>« no file selected »</source>
        <translation>« keine Datei gewählt »</translation>
    </message>
    <message>
        <source>Update firmware / recognition library:</source>
        <translation>Firmware / Erkennungsbibliothek aktualisieren:</translation>
    </message>
    <message>
        <source>Click to select file</source>
        <translation>Klicken, um eine Datei zu wählen</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Datei:</translation>
    </message>
    <message>
        <source>Update OS</source>
        <translation>OS updaten</translation>
    </message>
    <message>
        <source>Update file:</source>
        <translation>Update-Datei:</translation>
    </message>
    <message>
        <source>« user »</source>
        <translation>« Benutzer »</translation>
    </message>
    <message>
        <source>« password »</source>
        <translation>« Passwort »</translation>
    </message>
    <message>
        <source>User:</source>
        <translation>Benutzer:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Update KIVO</source>
        <translation>KIVO updaten</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;#&quot;&gt;Click here to open in browser&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;#&quot;&gt;Hier klicken, um im Browser zu öffnen&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Export table</source>
        <translation>Tabelle exportieren</translation>
    </message>
    <message>
        <source>CSV file (*.csv);;Any file (*)</source>
        <translation>CSV-Datei (*.csv);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>1 camera listed</source>
        <translation>1 Kamera gelistet</translation>
    </message>
    <message>
        <source>%1 cameras listed</source>
        <translation>%1 Kameras gelistet</translation>
    </message>
    <message>
        <source>, %1 match</source>
        <translation>, %1 passend</translation>
    </message>
</context>
<context>
    <name>TFormKIVO</name>
    <message>
        <source>KIVO search: %1: %2</source>
        <translation>KIVO-Suche: %1: %2</translation>
    </message>
    <message>
        <source>KIVO search: not an IPv4 interface address: %1</source>
        <translation>KIVO-Suche: keine IPv4-Schnittstellenadresse: %1</translation>
    </message>
    <message>
        <source>cannot bind to %1</source>
        <translation>Bind an %1 nicht möglich</translation>
    </message>
    <message>
        <source>cannot send the greeting</source>
        <translation>Suchanfrage kann nicht gesendet werden</translation>
    </message>
    <message>
        <source>Update busy. This will take several minutes</source>
        <translation>Update läuft. Das dauert mehrere Minuten</translation>
    </message>
    <message>
        <source>Cannot make a private folder for the SSH tools: %1</source>
        <translation>Privater Ordner für die SSH-Werkzeuge kann nicht angelegt werden: %1</translation>
    </message>
    <message>
        <source>ANPR KIVO: the camera&apos;s SSH host key has changed
recorded: %1
now: %2</source>
        <translation>ANPR KIVO: der SSH-Hostschlüssel der Kamera hat sich geändert
gespeichert: %1
jetzt: %2</translation>
    </message>
    <message>
        <source>%1

Accept the new key and update?</source>
        <translation>%1

Neuen Schlüssel übernehmen und updaten?</translation>
    </message>
    <message>
        <source>ANPR KIVO: failed to login:
%1</source>
        <translation>ANPR KIVO: Anmeldung fehlgeschlagen:
%1</translation>
    </message>
    <message>
        <source>ANPR KIVO: failed to copy update file to camera</source>
        <translation>ANPR KIVO: Update-Datei konnte nicht auf die Kamera kopiert werden</translation>
    </message>
    <message>
        <source>ANPR KIVO: failed to check status anprServer</source>
        <translation>ANPR KIVO: Status von anprServer konnte nicht geprüft werden</translation>
    </message>
    <message>
        <source>ANPR KIVO: failed to chmod</source>
        <translation>ANPR KIVO: chmod fehlgeschlagen</translation>
    </message>
    <message>
        <source>ANPR KIVO: failed install update
%1</source>
        <translation>ANPR KIVO: Update-Installation fehlgeschlagen
%1</translation>
    </message>
    <message>
        <source>ANPR KIVO: failed to start</source>
        <translation>ANPR KIVO: Start fehlgeschlagen</translation>
    </message>
    <message>
        <source>Update finished. Device is restarting ...</source>
        <translation>Update abgeschlossen. Die Kamera startet neu ...</translation>
    </message>
</context>
<context>
    <name>TKordexSearch</name>
    <message>
        <source>Warning: the KORDEX request was not repeated from %1 (%2); the search goes on with the cameras that answer the first one.</source>
        <translation>Warnung: die KORDEX-Anfrage wurde von %1 aus nicht wiederholt (%2); die Suche läuft mit den Kameras weiter, die auf die erste antworten.</translation>
    </message>
    <message>
        <source>every interface</source>
        <translation>allen Schnittstellen</translation>
    </message>
</context>
<context>
    <name>TProcessesStopped</name>
    <message>
        <source>Stopped: the program is ending, and the tool it ran was ended with it</source>
        <translation>Abgebrochen: das Programm wird beendet und das gestartete Werkzeug mit ihm</translation>
    </message>
</context>
<context>
    <name>TProfileFile</name>
    <message>
        <source>Cannot read the settings file %1: %2</source>
        <translation>Einstellungsdatei %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>Cannot read the settings file %1: it is a folder</source>
        <translation>Einstellungsdatei %1 kann nicht gelesen werden: sie ist ein Ordner</translation>
    </message>
    <message>
        <source>Cannot read the settings file %1</source>
        <translation>Einstellungsdatei %1 kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>Cannot write the settings file %1: %2</source>
        <translation>Einstellungsdatei %1 kann nicht geschrieben werden: %2</translation>
    </message>
</context>
<context>
    <name>TPutty</name>
    <message>
        <source>Cannot find file %1</source>
        <translation>Datei %1 nicht gefunden</translation>
    </message>
    <message>
        <source>: answered &quot;%1&quot; by the program
</source>
        <translation>: vom Programm mit &quot;%1&quot; beantwortet
</translation>
    </message>
</context>
<context>
    <name>TQtUserInterface</name>
    <message>
        <source>No web browser could be started.
Open %1 in a browser yourself.</source>
        <translation>Es konnte kein Webbrowser gestartet werden.
Bitte %1 selbst im Browser öffnen.</translation>
    </message>
</context>
<context>
    <name>TTerminalUserInterface</name>
    <message>
        <source>Error</source>
        <comment>the first word of every error message</comment>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>%1 Yes (%2)</source>
        <translation>%1 Ja (%2)</translation>
    </message>
    <message>
        <source>%1 No (%2 answers Yes)</source>
        <translation>%1 Nein (%2 antwortet Ja)</translation>
    </message>
    <message>
        <source>no file dialog in a terminal (%1); the file is given on the command line</source>
        <translation>kein Dateidialog im Terminal (%1); die Datei wird auf der Kommandozeile angegeben</translation>
    </message>
    <message>
        <source>no browser in a terminal; the camera&apos;s page is %1</source>
        <translation>kein Browser im Terminal; die Seite der Kamera ist %1</translation>
    </message>
    <message>
        <source>no add-device dialog in a terminal</source>
        <translation>kein Dialog „Kamera hinzufügen“ im Terminal</translation>
    </message>
</context>
<context>
    <name>UpdateLog</name>
    <message>
        <source>Update of the camera %1</source>
        <translation>Update der Kamera %1</translation>
    </message>
    <message>
        <source>%1 Yes</source>
        <translation>%1 Ja</translation>
    </message>
    <message>
        <source>%1 No</source>
        <translation>%1 Nein</translation>
    </message>
</context>
<context>
    <name>UpdateThread</name>
    <message>
        <source>cannot start the update</source>
        <translation>Update kann nicht gestartet werden</translation>
    </message>
    <message>
        <source>upload refused</source>
        <translation>Hochladen abgelehnt</translation>
    </message>
    <message>
        <source>no feedback</source>
        <translation>keine Rückmeldung</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>fehlgeschlagen</translation>
    </message>
    <message>
        <source>done</source>
        <translation>fertig</translation>
    </message>
    <message>
        <source>done, rebooting</source>
        <translation>fertig, startet neu</translation>
    </message>
    <message>
        <source> (error %1)</source>
        <translation> (Fehler %1)</translation>
    </message>
</context>
<context>
    <name>Wendaro</name>
    <message>
        <source>Cannot open the KORDEX socket on %1: not an IPv4 address</source>
        <translation>KORDEX-Socket auf %1 kann nicht geöffnet werden: keine IPv4-Adresse</translation>
    </message>
    <message>
        <source>Cannot open the KORDEX socket on %1: %2</source>
        <translation>KORDEX-Socket auf %1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>Cannot send the KORDEX request: %1</source>
        <translation>KORDEX-Anfrage kann nicht gesendet werden: %1</translation>
    </message>
</context>
<context>
    <name>WendaroV2</name>
    <message>
        <source>The camera library lacks the function nolmak_send_reboot.</source>
        <translation>Der Kamera-Bibliothek fehlt die Funktion nolmak_send_reboot.</translation>
    </message>
</context>
</TS>

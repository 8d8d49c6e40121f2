<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>AddressCheck</name>
    <message>
        <source>%1 is no IPv4 address</source>
        <translation>%1 no es una dirección IPv4</translation>
    </message>
    <message>
        <source>%1 is no netmask</source>
        <translation>%1 no es una máscara de red</translation>
    </message>
    <message>
        <source>the gateway %1 is no IPv4 address</source>
        <translation>la puerta de enlace %1 no es una dirección IPv4</translation>
    </message>
    <message>
        <source>the address %1 lies outside the subnet %2/%3 of the gateway %4</source>
        <translation>la dirección %1 está fuera de la subred %2/%3 de la puerta de enlace %4</translation>
    </message>
    <message>
        <source>the address %1 is the gateway&apos;s own</source>
        <translation>la dirección %1 es la de la puerta de enlace</translation>
    </message>
    <message>
        <source>the address %1 is the network address of its subnet</source>
        <translation>la dirección %1 es la dirección de red de su subred</translation>
    </message>
    <message>
        <source>the address %1 is the broadcast address of its subnet</source>
        <translation>la dirección %1 es la dirección de broadcast de su subred</translation>
    </message>
    <message>
        <source>the address %1 is held by the %2 camera %3 in the table</source>
        <translation>la dirección %1 ya la tiene la cámara %2 %3 de la tabla</translation>
    </message>
    <message>
        <source>without a MAC address</source>
        <translation>sin dirección MAC</translation>
    </message>
    <message>
        <source>a host answers at %1 (%2)</source>
        <translation>un equipo responde en %1 (%2)</translation>
    </message>
    <message>
        <source>TCP port %1 accepted a connection</source>
        <translation>el puerto TCP %1 aceptó una conexión</translation>
    </message>
    <message>
        <source>TCP port %1 refused the connection</source>
        <translation>el puerto TCP %1 rechazó la conexión</translation>
    </message>
    <message>
        <source>it answered an ICMP echo</source>
        <translation>respondió a un eco ICMP (ping)</translation>
    </message>
    <message>
        <source>nothing answered at %1 over TCP, and no ICMP echo could be sent to look further (neither a ping socket nor the ping tool could send one)</source>
        <translation>nada respondió en %1 por TCP, y no se pudo enviar ningún eco ICMP para seguir comprobando (ni un socket de ping ni la herramienta ping pudieron enviarlo)</translation>
    </message>
</context>
<context>
    <name>BatchUpdate</name>
    <message>
        <source>uploading</source>
        <translation>subiendo</translation>
    </message>
    <message>
        <source>uploading %1 %</source>
        <translation>subiendo %1 %</translation>
    </message>
    <message>
        <source>installing &apos;%1&apos;</source>
        <translation>instalando &apos;%1&apos;</translation>
    </message>
    <message>
        <source>installing %1 % &apos;%2&apos;</source>
        <translation>instalando %1 % &apos;%2&apos;</translation>
    </message>
    <message>
        <source>step %1 of %2: %3</source>
        <translation>paso %1 de %2: %3</translation>
    </message>
    <message>
        <source>rebooting</source>
        <translation>reiniciando</translation>
    </message>
</context>
<context>
    <name>CameraBackEnd</name>
    <message>
        <source>Update will take a few minutes. Update now?</source>
        <translation>La actualización tarda unos minutos. ¿Actualizar ahora?</translation>
    </message>
    <message>
        <source>Update will take several minutes. Update now?</source>
        <translation>La actualización tarda varios minutos. ¿Actualizar ahora?</translation>
    </message>
    <message>
        <source>Error: failed to write network settings</source>
        <translation>Error: no se pudieron escribir los ajustes de red</translation>
    </message>
    <message>
        <source>Error: failed to set network settings</source>
        <translation>Error: no se pudieron aplicar los ajustes de red</translation>
    </message>
    <message>
        <source>Error: failed to reboot device</source>
        <translation>Error: no se pudo reiniciar la cámara</translation>
    </message>
    <message>
        <source>Update busy. This will take few minutes</source>
        <translation>Actualización en curso. Tardará unos minutos</translation>
    </message>
    <message>
        <source>Error: failed to update OS</source>
        <translation>Error: falló la actualización del SO</translation>
    </message>
</context>
<context>
    <name>CliArgs</name>
    <message>
        <source>unknown family %1 (%2)</source>
        <translation>familia %1 desconocida (%2)</translation>
    </message>
    <message>
        <source>or</source>
        <comment>A, B or C</comment>
        <translation>o</translation>
    </message>
    <message>
        <source>the family %1 is not one of this command&apos;s (%2)</source>
        <translation>la familia %1 no es de este comando (%2)</translation>
    </message>
    <message>
        <source>%1 is not an IPv4 address or &apos;all&apos; for --interface</source>
        <translation>%1 no es una dirección IPv4 ni &apos;all&apos; para --interface</translation>
    </message>
    <message>
        <source>unknown format %1 (table, csv or json)</source>
        <translation>formato %1 desconocido (table, csv o json)</translation>
    </message>
    <message>
        <source>%1 is not an IPv4 address for %2</source>
        <translation>%1 no es una dirección IPv4 para %2</translation>
    </message>
    <message>
        <source>the host name must not hold control characters</source>
        <translation>el nombre de host no debe contener caracteres de control</translation>
    </message>
    <message>
        <source>--user needs a name</source>
        <translation>--user necesita un nombre</translation>
    </message>
    <message>
        <source>--password-file needs a file</source>
        <translation>--password-file necesita un archivo</translation>
    </message>
    <message>
        <source>%1 is neither a MAC address (like 00:1A:2B:3C:4D:5E) nor an IPv4 address</source>
        <translation>%1 no es ni una dirección MAC (como 00:1A:2B:3C:4D:5E) ni una dirección IPv4</translation>
    </message>
    <message>
        <source>missing the update file</source>
        <translation>falta el archivo de actualización</translation>
    </message>
    <message>
        <source>unexpected argument %1: --all names no camera</source>
        <translation>argumento inesperado %1: --all no nombra ninguna cámara</translation>
    </message>
    <message>
        <source>missing the camera&apos;s MAC or IP address</source>
        <translation>falta la dirección MAC o IP de la cámara</translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <translation>argumento inesperado %1</translation>
    </message>
    <message>
        <source>missing the camera&apos;s MAC address</source>
        <translation>falta la dirección MAC de la cámara</translation>
    </message>
    <message>
        <source>%1 is not a MAC address (six pairs of hexadecimal digits, like 00:1A:2B:3C:4D:5E)</source>
        <translation>%1 no es una dirección MAC (seis pares de dígitos hexadecimales, como 00:1A:2B:3C:4D:5E)</translation>
    </message>
    <message>
        <source>--all needs --family (KORDEX-V2 or KIVO)</source>
        <translation>--all necesita --family (KORDEX-V2 o KIVO)</translation>
    </message>
    <message>
        <source>a fixed address needs %1 (or give --dhcp)</source>
        <translation>una dirección fija necesita %1 (o indique --dhcp)</translation>
    </message>
    <message>
        <source>and</source>
        <comment>A, B and C</comment>
        <translation>y</translation>
    </message>
    <message>
        <source>unknown command %1</source>
        <translation>comando %1 desconocido</translation>
    </message>
    <message>
        <source>a password is never taken from the command line: give --password-file FILE or pipe it on standard input</source>
        <translation>nunca se toma una contraseña de la línea de comandos: indique --password-file ARCHIVO o pásela por la entrada estándar</translation>
    </message>
    <message>
        <source>%1 needs a command before it</source>
        <translation>%1 necesita un comando delante</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>opción %1 desconocida</translation>
    </message>
    <message>
        <source>unknown option %1 for %2</source>
        <translation>opción %1 desconocida para %2</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 necesita un valor</translation>
    </message>
    <message>
        <source>%1 takes no value</source>
        <translation>%1 no admite valor</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>no se indicó ningún comando</translation>
    </message>
    <message>
        <source>Usage: vistello-cli interfaces

Lists the PC&apos;s IPv4 interface addresses as Vistello&apos;s &quot;Network:&quot; list shows them,
one a line; the last, 99.99.99.99, belongs to no interface. The list&apos;s last row,
&quot;All networks&quot;, is --interface all.
</source>
        <translation>Uso: vistello-cli interfaces

Lista las direcciones IPv4 de las interfaces del PC como las muestra la lista
&quot;Network:&quot; de Vistello, una por línea; la última, 99.99.99.99, no pertenece a
ninguna interfaz. La última fila de la lista, &quot;All networks&quot;, es --interface all.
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
        <translation>Uso: vistello-cli COMANDO [OPCIONES]

Los comandos de Vistello desde un terminal, con los ajustes de Vistello por
defecto.

Comandos:
  interfaces   listar las direcciones de las interfaces del PC
  search       buscar cámaras e imprimir la tabla de equipos
  set-ip       cambiar los ajustes de red de una cámara KORDEX o KORDEX V2
  update       actualizar el firmware de una cámara KORDEX V2 o KIVO
  reboot       reiniciar una cámara KORDEX o KORDEX V2

&apos;vistello-cli COMANDO --help&apos; dice más. Código de salida: 0 éxito, 1 operación
fallida, 2 línea de comandos incorrecta.
</translation>
    </message>
    <message>
        <source>%1 is not a number of seconds from 1 to %2 for --timeout</source>
        <translation>%1 no es un número de segundos de 1 a %2 para --timeout</translation>
    </message>
    <message>
        <source>--wait-for needs the MAC address of at least one camera</source>
        <translation>--wait-for necesita la dirección MAC de al menos una cámara</translation>
    </message>
    <message>
        <source>--timeout needs --wait-for</source>
        <translation>--timeout necesita --wait-for</translation>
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
        <translation>Uso: vistello-cli search [--family ALL|KORDEX|KORDEX-V2|KIVO] [--interface DIRECCIÓN|all]
                         [--format table|csv|json] [--wait-for MAC... [--timeout SEGUNDOS]]

Busca cámaras como &quot;Search devices&quot; e imprime la tabla de equipos, todas las
columnas, en la salida estándar; la columna Network indica la interfaz local en
la que respondió cada cámara.

  --family F       la familia a buscar; por defecto: la elegida en Vistello
  --interface A    la dirección IPv4 local desde la que buscar, o all: todas las
                   interfaces activas a la vez; por defecto: la de Vistello
  --format F       table (por defecto; celdas cortadas a 60 caracteres), csv (cabecera
                   con los títulos de columna; una celda que empieza por = + - o @
                   recibe un &apos; delante y comillas, para que una hoja de cálculo la
                   tome como texto) o json (un array de objetos con los títulos de
                   columna como claves; textos completos)
  --wait-for       busca una y otra vez hasta que cada cámara cuya dirección MAC se
                   indica (una o más palabras) haya respondido, y luego imprime la
                   tabla de la última búsqueda; código de salida 1, nombrando las
                   cámaras no vistas, si antes se acaba el tiempo
  --timeout S      cuánto busca --wait-for como máximo, en segundos; por defecto 120

Solo la tabla va a la salida estándar; todas las demás líneas van a la salida de
error.

Los caracteres de control, los controles bidireccionales y los separadores de línea
de los textos de las cámaras se muestran como escapes como \u202E en la tabla y el
CSV; el JSON los escapa.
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
        <translation>Uso: vistello-cli set-ip MAC --ip A.B.C.D --netmask A.B.C.D --gateway A.B.C.D
                         [--dhcp] [--hostname NOMBRE] [--family KORDEX|KORDEX-V2]
                         [--interface DIRECCIÓN] [--reboot] [--force] [--no-follow]

Cambia los ajustes de red de una cámara KORDEX o KORDEX V2 como &quot;Set IP&quot;, después
de que una búsqueda de su familia encuentre la cámara por su dirección MAC.

  --ip, --netmask, --gateway   la dirección fija; con --dhcp, los valores no
                               indicados conservan los de la cámara
  --dhcp           la cámara toma su dirección por DHCP
  --hostname N     el nombre de host de la cámara (solo KORDEX); por defecto:
                   sin cambios
  --family F       la familia a buscar; por defecto: la elegida en Vistello si es
                   KORDEX o KORDEX-V2, si no todas
  --interface A    la dirección IPv4 local desde la que buscar, o all; por defecto:
                   la de Vistello
  --reboot         responde Sí a &quot;Network settings changed. Reboot now?&quot; (KORDEX);
                   sin ella la cámara no se reinicia
  --force          envía una dirección fija que las comprobaciones vieron ocupada
                   (la tiene otra cámara de la búsqueda, responde un equipo, o está
                   fuera de la subred de la puerta de enlace); sin ella no se envía
                   nada
  --no-follow      termina en cuanto se envían los ajustes (y el reinicio con
                   --reboot); no se espera a la cámara

Cuando la cámara cambia de dirección, se la sigue hasta que responde en la nueva;
con --no-follow, &apos;vistello-cli search --wait-for MAC&apos; comprueba después que ha vuelto.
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
        <translation>Uso: vistello-cli update MAC-o-IP... ARCHIVO [--family KORDEX-V2|KIVO] [--interface DIRECCIÓN]
                         [--user U] [--password-file F] [--yes] [--accept-new-host-key]
                         [--no-follow]
     vistello-cli update --all ARCHIVO --family KORDEX-V2|KIVO [opciones]

Actualiza el firmware de una cámara como &quot;Update OS&quot; (KORDEX V2) o &quot;Update KIVO&quot;,
después de que una búsqueda encuentre la cámara por su dirección MAC o IP. El
progreso va a la salida de error.

  --family F         la familia a buscar; por defecto: la elegida en Vistello si es
                     KORDEX-V2 o KIVO, si no todas
  --interface A      la dirección IPv4 local desde la que buscar, o all; por
                     defecto: la de Vistello
  --user U           el usuario SSH de una cámara KIVO; por defecto: el de Vistello
  --password-file F  la contraseña SSH de una cámara KIVO, la primera línea de F;
                     sin ella, la primera línea de la entrada estándar si no es un
                     terminal
  --yes              responde Sí a &quot;Update now?&quot;; sin ella no se actualiza nada
  --accept-new-host-key  una cámara KIVO cuya clave de host SSH no es la guardada:
                     guardar su nueva clave y actualizar; sin ella se rechaza la
                     actualización

  --no-follow        termina en cuanto se ha ejecutado la actualización; no se
                     espera a la cámara
  --all              todas las cámaras de la familia que responden a la búsqueda

Después se sigue la cámara hasta que vuelve a responder; si no responde, es un
fallo. Varias cámaras (o --all) se actualizan unas pocas a la vez, tantas como
batch_updates en los ajustes (4 por defecto); una línea por cada una en la salida
estándar al terminar, y luego un resumen. El código de salida es 1 si alguna
falló. Con --no-follow, &apos;vistello-cli search --wait-for MAC...&apos; comprueba después
que han vuelto.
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
        <translation>Uso: vistello-cli reboot MAC-o-IP [--family KORDEX|KORDEX-V2] [--interface DIRECCIÓN] [--yes]
                           [--no-follow]

Reinicia una cámara KORDEX o KORDEX V2 como la entrada de menú &quot;Reboot&quot;, después
de que una búsqueda la encuentre por su dirección MAC o IP, y la sigue hasta que
vuelve a responder; si no responde, es un fallo.

  --family F       la familia a buscar; por defecto: la elegida en Vistello si es
                   KORDEX o KORDEX-V2, si no todas
  --interface A    la dirección IPv4 local desde la que buscar; por defecto: la de
                   Vistello
  --yes            responde Sí a &quot;Reboot now?&quot;; sin ella no se reinicia nada
  --no-follow      termina en cuanto la cámara acepta el reinicio; no se la espera,
                   y &apos;vistello-cli search --wait-for MAC&apos; comprueba después que ha
                   vuelto
</translation>
    </message>
</context>
<context>
    <name>CliMain</name>
    <message>
        <source> (see &apos;vistello-cli --help&apos;)</source>
        <translation> (vea &apos;vistello-cli --help&apos;)</translation>
    </message>
</context>
<context>
    <name>DeviceHandOver</name>
    <message>
        <source>the search was cancelled</source>
        <translation>la búsqueda se canceló</translation>
    </message>
</context>
<context>
    <name>KordexDevices</name>
    <message>
        <source>Reboot requested: This may take up to 110 seconds. During this time the ANPR will shutdown running services. The reboot is performed afterwards.</source>
        <translation>Reinicio solicitado: puede tardar hasta 110 segundos. Durante ese tiempo la cámara ANPR detiene sus servicios y después se reinicia.</translation>
    </message>
    <message>
        <source>Error: failed to reboot device (errcode=%1)</source>
        <translation>Error: no se pudo reiniciar la cámara (errcode=%1)</translation>
    </message>
    <message>
        <source>Error: failed to reboot device (no answer)</source>
        <translation>Error: no se pudo reiniciar la cámara (sin respuesta)</translation>
    </message>
</context>
<context>
    <name>NolmakLibrary</name>
    <message>
        <source>The camera library %1 is neither beside the program%2 nor in the system&apos;s library folders (%3).</source>
        <translation>La biblioteca de cámaras %1 no está junto al programa%2 ni en las carpetas de bibliotecas del sistema (%3).</translation>
    </message>
    <message>
        <source> in %1</source>
        <translation> en %1</translation>
    </message>
    <message>
        <source>The camera library %1 cannot be loaded (%2).</source>
        <translation>No se puede cargar la biblioteca de cámaras %1 (%2).</translation>
    </message>
    <message>
        <source>The camera library %1 lacks the functions %2.</source>
        <translation>A la biblioteca de cámaras %1 le faltan las funciones %2.</translation>
    </message>
    <message>
        <source>The camera library %1 lacks the function %2.</source>
        <translation>A la biblioteca de cámaras %1 le falta la función %2.</translation>
    </message>
</context>
<context>
    <name>Progress</name>
    <message>
        <source>%1 of %2</source>
        <translation>%1 de %2</translation>
    </message>
    <message>
        <source>Uploading</source>
        <translation>Subiendo</translation>
    </message>
    <message>
        <source>Uploading %1 %</source>
        <translation>Subiendo %1 %</translation>
    </message>
    <message>
        <source>Camera:</source>
        <translation>Cámara:</translation>
    </message>
    <message>
        <source>Step %1 of %2: %3</source>
        <translation>Paso %1 de %2: %3</translation>
    </message>
</context>
<context>
    <name>TCliCommands</name>
    <message>
        <source>no interface of this PC has the address %1 (see &apos;vistello-cli interfaces&apos;)</source>
        <translation>ninguna interfaz de este PC tiene la dirección %1 (vea &apos;vistello-cli interfaces&apos;)</translation>
    </message>
    <message>
        <source>%1 did not answer the search (family %2, interface %3)</source>
        <translation>%1 no respondió a la búsqueda (familia %2, interfaz %3)</translation>
    </message>
    <message>
        <source>%1 cameras have the MAC address %2; name the camera by its IP address</source>
        <translation>%1 cámaras tienen la dirección MAC %2; indique la cámara por su dirección IP</translation>
    </message>
    <message>
        <source>%1 cameras have the IP address %2; name the camera by its MAC address</source>
        <translation>%1 cámaras tienen la dirección IP %2; indique la cámara por su dirección MAC</translation>
    </message>
    <message>
        <source>a KORDEX V2 camera&apos;s host name is not set here; leave out --hostname</source>
        <translation>el nombre de host de una cámara KORDEX V2 no se ajusta aquí; quite --hostname</translation>
    </message>
    <message>
        <source>%1 is a KIVO camera, whose network settings are changed on its web page http://%2</source>
        <translation>%1 es una cámara KIVO, cuyos ajustes de red se cambian en su página web http://%2</translation>
    </message>
    <message>
        <source>the network settings of %1 cannot be set</source>
        <translation>los ajustes de red de %1 no se pueden cambiar</translation>
    </message>
    <message>
        <source>%1 is a %2 camera, whose host name is not set here; leave out --hostname</source>
        <translation>%1 es una cámara %2, cuyo nombre de host no se ajusta aquí; quite --hostname</translation>
    </message>
    <message>
        <source>cannot read the password file %1: %2</source>
        <translation>no se puede leer el archivo de contraseña %1: %2</translation>
    </message>
    <message>
        <source>missing password: the first line of %1 is empty</source>
        <translation>falta la contraseña: la primera línea de %1 está vacía</translation>
    </message>
    <message>
        <source>cannot read the update file %1: no such file</source>
        <translation>no se puede leer el archivo de actualización %1: no existe</translation>
    </message>
    <message>
        <source>cannot read the update file %1: not a file</source>
        <translation>no se puede leer el archivo de actualización %1: no es un archivo</translation>
    </message>
    <message>
        <source>cannot read the update file %1: %2</source>
        <translation>no se puede leer el archivo de actualización %1: %2</translation>
    </message>
    <message>
        <source>missing user: give --user U</source>
        <translation>falta el usuario: indique --user U</translation>
    </message>
    <message>
        <source>missing password: give --password-file F or pipe it on standard input</source>
        <translation>falta la contraseña: indique --password-file F o pásela por la entrada estándar</translation>
    </message>
    <message>
        <source>%1 is a KORDEX camera, whose firmware is updated on its web page http://%2</source>
        <translation>%1 es una cámara KORDEX, cuyo firmware se actualiza en su página web http://%2</translation>
    </message>
    <message>
        <source>the family of %1 is not known</source>
        <translation>la familia de %1 es desconocida</translation>
    </message>
    <message>
        <source>update: nothing was updated</source>
        <translation>update: no se actualizó nada</translation>
    </message>
    <message>
        <source>a KORDEX camera, whose firmware is updated on its web page</source>
        <translation>una cámara KORDEX, cuyo firmware se actualiza en su página web</translation>
    </message>
    <message>
        <source>its family is not known</source>
        <translation>su familia es desconocida</translation>
    </message>
    <message>
        <source>did not answer the search</source>
        <translation>no respondió a la búsqueda</translation>
    </message>
    <message>
        <source>%1 cameras answer as it</source>
        <translation>%1 cámaras responden con esa dirección</translation>
    </message>
    <message>
        <source>no %1 camera answered the search (interface %2)</source>
        <translation>ninguna cámara %1 respondió a la búsqueda (interfaz %2)</translation>
    </message>
    <message>
        <source>%1 is a %2 camera, which is not rebooted here</source>
        <translation>%1 es una cámara %2, que no se reinicia aquí</translation>
    </message>
    <message>
        <source>reboot: nothing was rebooted</source>
        <translation>reboot: no se reinició nada</translation>
    </message>
    <message>
        <source>the camera with the MAC address %1</source>
        <translation>la cámara con la dirección MAC %1</translation>
    </message>
    <message>
        <source>the camera with the IP address %1</source>
        <translation>la cámara con la dirección IP %1</translation>
    </message>
    <message>
        <source>search: not seen yet after %1 s of up to %2 s: %3</source>
        <translation>search: aún no vistas tras %1 s de hasta %2 s: %3</translation>
    </message>
    <message>
        <source>not seen within %1 s: %2</source>
        <translation>no vistas en %1 s: %2</translation>
    </message>
</context>
<context>
    <name>TDeviceTableModel</name>
    <message>
        <source>SN</source>
        <translation>N.º serie</translation>
    </message>
    <message>
        <source>ANPR type</source>
        <translation>Tipo ANPR</translation>
    </message>
    <message>
        <source>Hostname</source>
        <translation>Nombre de host</translation>
    </message>
    <message>
        <source>DHCP</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>IP address</source>
        <translation>Dirección IP</translation>
    </message>
    <message>
        <source>Netmask</source>
        <translation>Máscara</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>Puerta de enlace</translation>
    </message>
    <message>
        <source>MAC address</source>
        <translation>Dirección MAC</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>two</source>
        <translation>dos</translation>
    </message>
    <message>
        <source>%1 devices answer as MAC %2: %3 and %4</source>
        <translation>%1 equipos responden con la MAC %2: %3 y %4</translation>
    </message>
    <message>
        <source>Update status</source>
        <translation>Estado de la actualización</translation>
    </message>
    <message>
        <source>a camera without MAC address</source>
        <translation>una cámara sin dirección MAC</translation>
    </message>
    <message>
        <source>IP address %1 is also used by %2</source>
        <translation>la dirección IP %1 también la usa %2</translation>
    </message>
    <message>
        <source>IP address %1 is outside the subnet of network %2 (netmask %3): the camera cannot be reached until its settings change</source>
        <translation>la dirección IP %1 está fuera de la subred de la red %2 (máscara %3): la cámara no es accesible hasta que cambien sus ajustes</translation>
    </message>
</context>
<context>
    <name>TDiscoveryCore</name>
    <message>
        <source>Waiting for the camera %1 to answer%2 (up to %3 s) . . .</source>
        <translation>Esperando respuesta de la cámara %1%2 (hasta %3 s) . . .</translation>
    </message>
    <message>
        <source>Image version</source>
        <translation>Versión de imagen</translation>
    </message>
    <message>
        <source>Firmware version</source>
        <translation>Versión de firmware</translation>
    </message>
    <message>
        <source>The camera library libnolmak is not loaded.</source>
        <translation>La biblioteca de cámaras libnolmak no está cargada.</translation>
    </message>
    <message>
        <source>The interface %1 chosen last is not on this PC: %2 is used instead</source>
        <translation>La interfaz %1 elegida la última vez no está en este PC: se usa %2 en su lugar</translation>
    </message>
    <message>
        <source>Searching for cameras . . .</source>
        <translation>Buscando cámaras . . .</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>Error: %1</translation>
    </message>
    <message>
        <source>Error: the new address is refused: %1.</source>
        <translation>Error: la nueva dirección se rechaza: %1.</translation>
    </message>
    <message>
        <source>%1

Send the settings all the same?</source>
        <translation>%1

¿Enviar los ajustes de todos modos?</translation>
    </message>
    <message>
        <source>Network settings changed.</source>
        <translation>Ajustes de red cambiados.</translation>
    </message>
    <message>
        <source>Network settings changed. Reboot now?</source>
        <translation>Ajustes de red cambiados. ¿Reiniciar ahora?</translation>
    </message>
    <message>
        <source>Error: cannot write %1: %2</source>
        <translation>Error: no se puede escribir %1: %2</translation>
    </message>
    <message>
        <source>KIVO file</source>
        <translation>archivo KIVO</translation>
    </message>
    <message>
        <source>gpg file</source>
        <translation>archivo GPG</translation>
    </message>
    <message>
        <source>ANPR KIVO update file (*.sh) | *.sh|Any file (*.*)|*.*</source>
        <translation>Archivo de actualización ANPR KIVO (*.sh) | *.sh|Todos los archivos (*.*)|*.*</translation>
    </message>
    <message>
        <source>GPG file (*.gpg) | *.gpg|Any file (*.*)|*.*</source>
        <translation>Archivo GPG (*.gpg) | *.gpg|Todos los archivos (*.*)|*.*</translation>
    </message>
    <message>
        <source>%1  -  Open %2</source>
        <translation>%1  -  Abrir %2</translation>
    </message>
    <message>
        <source>Update finished. Device is rebooting ...</source>
        <translation>Actualización terminada. La cámara se reinicia ...</translation>
    </message>
    <message>
        <source>Error: update file must be specified</source>
        <translation>Error: indique el archivo de actualización</translation>
    </message>
    <message>
        <source>Error: username must be specified</source>
        <translation>Error: indique el nombre de usuario</translation>
    </message>
    <message>
        <source>Error: password must be specified</source>
        <translation>Error: indique la contraseña</translation>
    </message>
    <message>
        <source>Reboot now?</source>
        <translation>¿Reiniciar ahora?</translation>
    </message>
    <message>
        <source> at %1</source>
        <translation> en %1</translation>
    </message>
    <message>
        <source>No answer yet after %1 s of up to %2 s</source>
        <translation>Aún sin respuesta tras %1 s de hasta %2 s</translation>
    </message>
    <message>
        <source>Error: the camera %1 was not followed to its end</source>
        <translation>Error: no se siguió la cámara %1 hasta el final</translation>
    </message>
    <message>
        <source>Error: the camera %1 did not answer%2 within %3 s</source>
        <translation>Error: la cámara %1 no respondió%2 en %3 s</translation>
    </message>
    <message>
        <source>The camera %1 is back at %2.</source>
        <translation>La cámara %1 vuelve a responder en %2.</translation>
    </message>
    <message>
        <source>not known</source>
        <translation>desconocida</translation>
    </message>
    <message>
        <source>
%1 before: %2
%1 after: %3</source>
        <translation>
%1 antes: %2
%1 después: %3</translation>
    </message>
    <message>
        <source>the update failed</source>
        <translation>la actualización falló</translation>
    </message>
    <message>
        <source>Error: the cameras of a batch update must be of one family</source>
        <translation>Error: las cámaras de una actualización en lote deben ser de una misma familia</translation>
    </message>
    <message>
        <source>back online at %1</source>
        <translation>de nuevo en línea en %1</translation>
    </message>
    <message>
        <source>back online at %1, version %2</source>
        <translation>de nuevo en línea en %1, versión %2</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>falló: %1</translation>
    </message>
    <message>
        <source>queued</source>
        <translation>en cola</translation>
    </message>
    <message>
        <source>Batch update: %1 of %2 cameras updated.</source>
        <translation>Actualización en lote: %1 de %2 cámaras actualizadas.</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>Falló: %1</translation>
    </message>
    <message>
        <source>updated, not followed</source>
        <translation>actualizada, sin seguimiento</translation>
    </message>
</context>
<context>
    <name>TFormAbout</name>
    <message>
        <source>About . . .</source>
        <translation>Acerca de . . .</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>Versión: %1</translation>
    </message>
</context>
<context>
    <name>TFormAddDevice</name>
    <message>
        <source>Add device</source>
        <translation>Añadir cámara</translation>
    </message>
    <message>
        <source>ANPR type</source>
        <translation>Tipo ANPR</translation>
    </message>
    <message>
        <source>IP address</source>
        <translation>Dirección IP</translation>
    </message>
    <message>
        <source>Description (optional)</source>
        <translation>Descripción (opcional)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>TFormBusy</name>
    <message>
        <source>Please wait . . .</source>
        <translation>Espere, por favor . . .</translation>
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
        <translation>ACTUALIZAR</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Archivo</translation>
    </message>
    <message>
        <source>&amp;Export table...</source>
        <translation>&amp;Exportar tabla...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>&amp;Device</source>
        <translation>&amp;Cámara</translation>
    </message>
    <message>
        <source>&amp;Search devices</source>
        <translation>&amp;Buscar cámaras</translation>
    </message>
    <message>
        <source>&amp;Add device manually</source>
        <translation>&amp;Añadir cámara a mano</translation>
    </message>
    <message>
        <source>&amp;Open in browser</source>
        <translation>Abrir en el &amp;navegador</translation>
    </message>
    <message>
        <source>&amp;Reboot</source>
        <translation>&amp;Reiniciar</translation>
    </message>
    <message>
        <source>&amp;Update selected cameras</source>
        <translation>Act&amp;ualizar cámaras seleccionadas</translation>
    </message>
    <message>
        <source>Re&amp;try failed updates</source>
        <translation>Re&amp;intentar actualizaciones fallidas</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>A&amp;yuda</translation>
    </message>
    <message>
        <source>&amp;About ...</source>
        <translation>&amp;Acerca de ...</translation>
    </message>
    <message>
        <source>Search devices</source>
        <translation>Buscar cámaras</translation>
    </message>
    <message>
        <source>Add device manually</source>
        <translation>Añadir cámara a mano</translation>
    </message>
    <message>
        <source>Open in browser</source>
        <translation>Abrir en el navegador</translation>
    </message>
    <message>
        <source>ANPR type:</source>
        <translation>Tipo ANPR:</translation>
    </message>
    <message>
        <source>Network:</source>
        <translation>Red:</translation>
    </message>
    <message>
        <source>« filter: text of any column »</source>
        <translation>« filtro: texto de cualquier columna »</translation>
    </message>
    <message>
        <source>Setup IP-address:</source>
        <translation>Configurar dirección IP:</translation>
    </message>
    <message>
        <source>« hostname »</source>
        <translation>« nombre de host »</translation>
    </message>
    <message>
        <source>Hostname:</source>
        <translation>Nombre de host:</translation>
    </message>
    <message>
        <source>MAC address:</source>
        <translation>Dirección MAC:</translation>
    </message>
    <message>
        <source>Enable DHCP</source>
        <translation>Activar DHCP</translation>
    </message>
    <message>
        <source>IP address:</source>
        <translation>Dirección IP:</translation>
    </message>
    <message>
        <source>Netmask:</source>
        <translation>Máscara:</translation>
    </message>
    <message>
        <source>Gateway:</source>
        <translation>Puerta de enlace:</translation>
    </message>
    <message>
        <source>Set IP</source>
        <translation>Aplicar IP</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>« no file selected »</source>
        <translation>« ningún archivo elegido »</translation>
    </message>
    <message>
        <source>Update firmware / recognition library:</source>
        <translation>Actualizar firmware / biblioteca de reconocimiento:</translation>
    </message>
    <message>
        <source>Click to select file</source>
        <translation>Haga clic para elegir un archivo</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Archivo:</translation>
    </message>
    <message>
        <source>Update OS</source>
        <translation>Actualizar SO</translation>
    </message>
    <message>
        <source>Update file:</source>
        <translation>Archivo de actualización:</translation>
    </message>
    <message>
        <source>« user »</source>
        <translation>« usuario »</translation>
    </message>
    <message>
        <source>« password »</source>
        <translation>« contraseña »</translation>
    </message>
    <message>
        <source>User:</source>
        <translation>Usuario:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Contraseña:</translation>
    </message>
    <message>
        <source>Update KIVO</source>
        <translation>Actualizar KIVO</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;#&quot;&gt;Click here to open in browser&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;#&quot;&gt;Haga clic aquí para abrir en el navegador&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Export table</source>
        <translation>Exportar tabla</translation>
    </message>
    <message>
        <source>CSV file (*.csv);;Any file (*)</source>
        <translation>Archivo CSV (*.csv);;Todos los archivos (*)</translation>
    </message>
    <message>
        <source>1 camera listed</source>
        <translation>1 cámara en la lista</translation>
    </message>
    <message>
        <source>%1 cameras listed</source>
        <translation>%1 cámaras en la lista</translation>
    </message>
    <message>
        <source>, %1 match</source>
        <translation>, %1 coinciden</translation>
    </message>
</context>
<context>
    <name>TFormKIVO</name>
    <message>
        <source>KIVO search: %1: %2</source>
        <translation>Búsqueda KIVO: %1: %2</translation>
    </message>
    <message>
        <source>KIVO search: not an IPv4 interface address: %1</source>
        <translation>Búsqueda KIVO: no es una dirección de interfaz IPv4: %1</translation>
    </message>
    <message>
        <source>cannot bind to %1</source>
        <translation>no se puede enlazar a %1</translation>
    </message>
    <message>
        <source>cannot send the greeting</source>
        <translation>no se puede enviar la petición de búsqueda</translation>
    </message>
    <message>
        <source>Update busy. This will take several minutes</source>
        <translation>Actualización en curso. Tardará varios minutos</translation>
    </message>
    <message>
        <source>Cannot make a private folder for the SSH tools: %1</source>
        <translation>No se puede crear una carpeta privada para las herramientas SSH: %1</translation>
    </message>
    <message>
        <source>ANPR KIVO: the camera&apos;s SSH host key has changed
recorded: %1
now: %2</source>
        <translation>ANPR KIVO: la clave de host SSH de la cámara ha cambiado
guardada: %1
ahora: %2</translation>
    </message>
    <message>
        <source>%1

Accept the new key and update?</source>
        <translation>%1

¿Aceptar la nueva clave y actualizar?</translation>
    </message>
    <message>
        <source>ANPR KIVO: failed to login:
%1</source>
        <translation>ANPR KIVO: falló el inicio de sesión:
%1</translation>
    </message>
    <message>
        <source>ANPR KIVO: failed to copy update file to camera</source>
        <translation>ANPR KIVO: no se pudo copiar el archivo de actualización a la cámara</translation>
    </message>
    <message>
        <source>ANPR KIVO: failed to check status anprServer</source>
        <translation>ANPR KIVO: no se pudo comprobar el estado de anprServer</translation>
    </message>
    <message>
        <source>ANPR KIVO: failed to chmod</source>
        <translation>ANPR KIVO: falló chmod</translation>
    </message>
    <message>
        <source>ANPR KIVO: failed install update
%1</source>
        <translation>ANPR KIVO: falló la instalación de la actualización
%1</translation>
    </message>
    <message>
        <source>ANPR KIVO: failed to start</source>
        <translation>ANPR KIVO: falló el arranque</translation>
    </message>
    <message>
        <source>Update finished. Device is restarting ...</source>
        <translation>Actualización terminada. La cámara se reinicia ...</translation>
    </message>
</context>
<context>
    <name>TKordexSearch</name>
    <message>
        <source>Warning: the KORDEX request was not repeated from %1 (%2); the search goes on with the cameras that answer the first one.</source>
        <translation>Aviso: la petición KORDEX no se repitió desde %1 (%2); la búsqueda sigue con las cámaras que responden a la primera.</translation>
    </message>
    <message>
        <source>every interface</source>
        <translation>todas las interfaces</translation>
    </message>
</context>
<context>
    <name>TProcessesStopped</name>
    <message>
        <source>Stopped: the program is ending, and the tool it ran was ended with it</source>
        <translation>Detenido: el programa termina y la herramienta que lanzó termina con él</translation>
    </message>
</context>
<context>
    <name>TProfileFile</name>
    <message>
        <source>Cannot read the settings file %1: %2</source>
        <translation>No se puede leer el archivo de ajustes %1: %2</translation>
    </message>
    <message>
        <source>Cannot read the settings file %1: it is a folder</source>
        <translation>No se puede leer el archivo de ajustes %1: es una carpeta</translation>
    </message>
    <message>
        <source>Cannot read the settings file %1</source>
        <translation>No se puede leer el archivo de ajustes %1</translation>
    </message>
    <message>
        <source>Cannot write the settings file %1: %2</source>
        <translation>No se puede escribir el archivo de ajustes %1: %2</translation>
    </message>
</context>
<context>
    <name>TPutty</name>
    <message>
        <source>Cannot find file %1</source>
        <translation>No se encuentra el archivo %1</translation>
    </message>
    <message>
        <source>: answered &quot;%1&quot; by the program
</source>
        <translation>: el programa respondió &quot;%1&quot;
</translation>
    </message>
</context>
<context>
    <name>TQtUserInterface</name>
    <message>
        <source>No web browser could be started.
Open %1 in a browser yourself.</source>
        <translation>No se pudo abrir ningún navegador web.
Abra %1 usted mismo en un navegador.</translation>
    </message>
</context>
<context>
    <name>TTerminalUserInterface</name>
    <message>
        <source>Error</source>
        <comment>the first word of every error message</comment>
        <translation>Error</translation>
    </message>
    <message>
        <source>%1 Yes (%2)</source>
        <translation>%1 Sí (%2)</translation>
    </message>
    <message>
        <source>%1 No (%2 answers Yes)</source>
        <translation>%1 No (%2 responde Sí)</translation>
    </message>
    <message>
        <source>no file dialog in a terminal (%1); the file is given on the command line</source>
        <translation>no hay diálogo de archivos en un terminal (%1); el archivo se indica en la línea de comandos</translation>
    </message>
    <message>
        <source>no browser in a terminal; the camera&apos;s page is %1</source>
        <translation>no hay navegador en un terminal; la página de la cámara es %1</translation>
    </message>
    <message>
        <source>no add-device dialog in a terminal</source>
        <translation>no hay diálogo «Añadir cámara» en un terminal</translation>
    </message>
</context>
<context>
    <name>UpdateLog</name>
    <message>
        <source>Update of the camera %1</source>
        <translation>Actualización de la cámara %1</translation>
    </message>
    <message>
        <source>%1 Yes</source>
        <translation>%1 Sí</translation>
    </message>
    <message>
        <source>%1 No</source>
        <translation>%1 No</translation>
    </message>
</context>
<context>
    <name>UpdateThread</name>
    <message>
        <source>cannot start the update</source>
        <translation>no se puede iniciar la actualización</translation>
    </message>
    <message>
        <source>upload refused</source>
        <translation>subida rechazada</translation>
    </message>
    <message>
        <source>no feedback</source>
        <translation>sin respuesta</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>falló</translation>
    </message>
    <message>
        <source>done</source>
        <translation>hecho</translation>
    </message>
    <message>
        <source>done, rebooting</source>
        <translation>hecho, reiniciando</translation>
    </message>
    <message>
        <source> (error %1)</source>
        <translation> (error %1)</translation>
    </message>
</context>
<context>
    <name>Wendaro</name>
    <message>
        <source>Cannot open the KORDEX socket on %1: not an IPv4 address</source>
        <translation>No se puede abrir el socket KORDEX en %1: no es una dirección IPv4</translation>
    </message>
    <message>
        <source>Cannot open the KORDEX socket on %1: %2</source>
        <translation>No se puede abrir el socket KORDEX en %1: %2</translation>
    </message>
    <message>
        <source>Cannot send the KORDEX request: %1</source>
        <translation>No se puede enviar la petición KORDEX: %1</translation>
    </message>
</context>
<context>
    <name>WendaroV2</name>
    <message>
        <source>The camera library lacks the function nolmak_send_reboot.</source>
        <translation>A la biblioteca de cámaras le falta la función nolmak_send_reboot.</translation>
    </message>
</context>
</TS>

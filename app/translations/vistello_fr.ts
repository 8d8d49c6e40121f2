<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>AddressCheck</name>
    <message>
        <source>%1 is no IPv4 address</source>
        <translation>%1 n&apos;est pas une adresse IPv4</translation>
    </message>
    <message>
        <source>%1 is no netmask</source>
        <translation>%1 n&apos;est pas un masque de sous-réseau</translation>
    </message>
    <message>
        <source>the gateway %1 is no IPv4 address</source>
        <translation>la passerelle %1 n&apos;est pas une adresse IPv4</translation>
    </message>
    <message>
        <source>the address %1 lies outside the subnet %2/%3 of the gateway %4</source>
        <translation>l&apos;adresse %1 est hors du sous-réseau %2/%3 de la passerelle %4</translation>
    </message>
    <message>
        <source>the address %1 is the gateway&apos;s own</source>
        <translation>l&apos;adresse %1 est celle de la passerelle</translation>
    </message>
    <message>
        <source>the address %1 is the network address of its subnet</source>
        <translation>l&apos;adresse %1 est l&apos;adresse réseau de son sous-réseau</translation>
    </message>
    <message>
        <source>the address %1 is the broadcast address of its subnet</source>
        <translation>l&apos;adresse %1 est l&apos;adresse de broadcast de son sous-réseau</translation>
    </message>
    <message>
        <source>the address %1 is held by the %2 camera %3 in the table</source>
        <translation>l&apos;adresse %1 est déjà prise par la caméra %2 %3 du tableau</translation>
    </message>
    <message>
        <source>without a MAC address</source>
        <translation>sans adresse MAC</translation>
    </message>
    <message>
        <source>a host answers at %1 (%2)</source>
        <translation>un hôte répond à %1 (%2)</translation>
    </message>
    <message>
        <source>TCP port %1 accepted a connection</source>
        <translation>le port TCP %1 a accepté une connexion</translation>
    </message>
    <message>
        <source>TCP port %1 refused the connection</source>
        <translation>le port TCP %1 a refusé la connexion</translation>
    </message>
    <message>
        <source>it answered an ICMP echo</source>
        <translation>il a répondu à un écho ICMP (ping)</translation>
    </message>
    <message>
        <source>nothing answered at %1 over TCP, and no ICMP echo could be sent to look further (neither a ping socket nor the ping tool could send one)</source>
        <translation>rien n&apos;a répondu à %1 en TCP, et aucun écho ICMP n&apos;a pu être envoyé pour vérifier plus loin (ni un socket ping ni l&apos;outil ping n&apos;ont pu en envoyer)</translation>
    </message>
</context>
<context>
    <name>BatchUpdate</name>
    <message>
        <source>uploading</source>
        <translation>envoi</translation>
    </message>
    <message>
        <source>uploading %1 %</source>
        <translation>envoi %1 %</translation>
    </message>
    <message>
        <source>installing &apos;%1&apos;</source>
        <translation>installation &apos;%1&apos;</translation>
    </message>
    <message>
        <source>installing %1 % &apos;%2&apos;</source>
        <translation>installation %1 % &apos;%2&apos;</translation>
    </message>
    <message>
        <source>step %1 of %2: %3</source>
        <translation>étape %1 sur %2 : %3</translation>
    </message>
    <message>
        <source>rebooting</source>
        <translation>redémarrage</translation>
    </message>
</context>
<context>
    <name>CameraBackEnd</name>
    <message>
        <source>Update will take a few minutes. Update now?</source>
        <translation>La mise à jour prend quelques minutes. Mettre à jour maintenant ?</translation>
    </message>
    <message>
        <source>Update will take several minutes. Update now?</source>
        <translation>La mise à jour prend plusieurs minutes. Mettre à jour maintenant ?</translation>
    </message>
    <message>
        <source>Error: failed to write network settings</source>
        <translation>Erreur : impossible d&apos;écrire les paramètres réseau</translation>
    </message>
    <message>
        <source>Error: failed to set network settings</source>
        <translation>Erreur : impossible d&apos;appliquer les paramètres réseau</translation>
    </message>
    <message>
        <source>Error: failed to reboot device</source>
        <translation>Erreur : échec du redémarrage de la caméra</translation>
    </message>
    <message>
        <source>Update busy. This will take few minutes</source>
        <translation>Mise à jour en cours. Cela prend quelques minutes</translation>
    </message>
    <message>
        <source>Error: failed to update OS</source>
        <translation>Erreur : échec de la mise à jour de l&apos;OS</translation>
    </message>
</context>
<context>
    <name>CliArgs</name>
    <message>
        <source>unknown family %1 (%2)</source>
        <translation>famille %1 inconnue (%2)</translation>
    </message>
    <message>
        <source>or</source>
        <comment>A, B or C</comment>
        <translation>ou</translation>
    </message>
    <message>
        <source>the family %1 is not one of this command&apos;s (%2)</source>
        <translation>la famille %1 n&apos;est pas prise en charge par cette commande (%2)</translation>
    </message>
    <message>
        <source>%1 is not an IPv4 address or &apos;all&apos; for --interface</source>
        <translation>%1 n&apos;est ni une adresse IPv4 ni &apos;all&apos; pour --interface</translation>
    </message>
    <message>
        <source>unknown format %1 (table, csv or json)</source>
        <translation>format %1 inconnu (table, csv ou json)</translation>
    </message>
    <message>
        <source>%1 is not an IPv4 address for %2</source>
        <translation>%1 n&apos;est pas une adresse IPv4 pour %2</translation>
    </message>
    <message>
        <source>the host name must not hold control characters</source>
        <translation>le nom d&apos;hôte ne doit pas contenir de caractères de contrôle</translation>
    </message>
    <message>
        <source>--user needs a name</source>
        <translation>--user attend un nom</translation>
    </message>
    <message>
        <source>--password-file needs a file</source>
        <translation>--password-file attend un fichier</translation>
    </message>
    <message>
        <source>%1 is neither a MAC address (like 00:1A:2B:3C:4D:5E) nor an IPv4 address</source>
        <translation>%1 n&apos;est ni une adresse MAC (comme 00:1A:2B:3C:4D:5E) ni une adresse IPv4</translation>
    </message>
    <message>
        <source>missing the update file</source>
        <translation>fichier de mise à jour manquant</translation>
    </message>
    <message>
        <source>unexpected argument %1: --all names no camera</source>
        <translation>argument inattendu %1 : --all ne nomme aucune caméra</translation>
    </message>
    <message>
        <source>missing the camera&apos;s MAC or IP address</source>
        <translation>adresse MAC ou IP de la caméra manquante</translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <translation>argument inattendu %1</translation>
    </message>
    <message>
        <source>missing the camera&apos;s MAC address</source>
        <translation>adresse MAC de la caméra manquante</translation>
    </message>
    <message>
        <source>%1 is not a MAC address (six pairs of hexadecimal digits, like 00:1A:2B:3C:4D:5E)</source>
        <translation>%1 n&apos;est pas une adresse MAC (six paires de chiffres hexadécimaux, comme 00:1A:2B:3C:4D:5E)</translation>
    </message>
    <message>
        <source>--all needs --family (KORDEX-V2 or KIVO)</source>
        <translation>--all exige --family (KORDEX-V2 ou KIVO)</translation>
    </message>
    <message>
        <source>a fixed address needs %1 (or give --dhcp)</source>
        <translation>une adresse fixe exige %1 (ou indiquez --dhcp)</translation>
    </message>
    <message>
        <source>and</source>
        <comment>A, B and C</comment>
        <translation>et</translation>
    </message>
    <message>
        <source>unknown command %1</source>
        <translation>commande %1 inconnue</translation>
    </message>
    <message>
        <source>a password is never taken from the command line: give --password-file FILE or pipe it on standard input</source>
        <translation>un mot de passe n&apos;est jamais pris sur la ligne de commande : indiquez --password-file FICHIER ou passez-le sur l&apos;entrée standard</translation>
    </message>
    <message>
        <source>%1 needs a command before it</source>
        <translation>%1 doit suivre une commande</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>option %1 inconnue</translation>
    </message>
    <message>
        <source>unknown option %1 for %2</source>
        <translation>option %1 inconnue pour %2</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 attend une valeur</translation>
    </message>
    <message>
        <source>%1 takes no value</source>
        <translation>%1 n&apos;accepte pas de valeur</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>aucune commande indiquée</translation>
    </message>
    <message>
        <source>Usage: vistello-cli interfaces

Lists the PC&apos;s IPv4 interface addresses as Vistello&apos;s &quot;Network:&quot; list shows them,
one a line; the last, 99.99.99.99, belongs to no interface. The list&apos;s last row,
&quot;All networks&quot;, is --interface all.
</source>
        <translation>Usage : vistello-cli interfaces

Liste les adresses IPv4 des interfaces du PC comme la liste &quot;Network:&quot; de
Vistello les montre, une par ligne ; la dernière, 99.99.99.99, n&apos;appartient à
aucune interface. La dernière ligne de la liste, &quot;All networks&quot;, correspond à
--interface all.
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
        <translation>Usage : vistello-cli COMMANDE [OPTIONS]

Les commandes de Vistello dans un terminal, avec les réglages de Vistello par
défaut.

Commandes :
  interfaces   lister les adresses des interfaces du PC
  search       rechercher les caméras et afficher le tableau des appareils
  set-ip       changer les paramètres réseau d&apos;une caméra KORDEX ou KORDEX V2
  update       mettre à jour le firmware d&apos;une caméra KORDEX V2 ou KIVO
  reboot       redémarrer une caméra KORDEX ou KORDEX V2

&apos;vistello-cli COMMANDE --help&apos; en dit plus. Code de sortie : 0 succès, 1 échec de
l&apos;opération, 2 ligne de commande erronée.
</translation>
    </message>
    <message>
        <source>%1 is not a number of seconds from 1 to %2 for --timeout</source>
        <translation>%1 n&apos;est pas un nombre de secondes de 1 à %2 pour --timeout</translation>
    </message>
    <message>
        <source>--wait-for needs the MAC address of at least one camera</source>
        <translation>--wait-for attend l&apos;adresse MAC d&apos;au moins une caméra</translation>
    </message>
    <message>
        <source>--timeout needs --wait-for</source>
        <translation>--timeout exige --wait-for</translation>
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
        <translation>Usage : vistello-cli search [--family ALL|KORDEX|KORDEX-V2|KIVO] [--interface ADRESSE|all]
                            [--format table|csv|json] [--wait-for MAC... [--timeout SECONDES]]

Recherche les caméras comme &quot;Search devices&quot; et affiche le tableau des appareils,
toutes colonnes, sur la sortie standard ; la colonne Network indique l&apos;interface
locale sur laquelle chaque caméra a répondu.

  --family F       la famille à rechercher ; par défaut : celle choisie dans Vistello
  --interface A    l&apos;adresse IPv4 locale d&apos;où rechercher, ou all : toutes les
                   interfaces actives à la fois ; par défaut : celle de Vistello
  --format F       table (par défaut ; cellules coupées à 60 caractères), csv (en-tête
                   des titres de colonnes ; une cellule qui commence par = + - ou @
                   reçoit un &apos; devant et des guillemets, pour qu&apos;un tableur la lise
                   comme du texte) ou json (un tableau d&apos;objets dont les clés sont
                   les titres de colonnes ; textes entiers)
  --wait-for       recherche encore et encore jusqu&apos;à ce que chaque caméra dont
                   l&apos;adresse MAC est donnée (un ou plusieurs mots) ait répondu, puis
                   affiche le tableau de la dernière recherche ; code de sortie 1,
                   avec les caméras non vues, si le temps est écoulé avant
  --timeout S      durée maximale de recherche de --wait-for, en secondes ; 120 par
                   défaut

Seul le tableau va sur la sortie standard ; toutes les autres lignes vont sur la
sortie d&apos;erreur.

Les caractères de contrôle, de contrôle bidirectionnel et les séparateurs de ligne
des textes des caméras s&apos;affichent en échappements comme \u202E dans le tableau et
le CSV ; le JSON les échappe.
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
        <translation>Usage : vistello-cli set-ip MAC --ip A.B.C.D --netmask A.B.C.D --gateway A.B.C.D
                            [--dhcp] [--hostname NOM] [--family KORDEX|KORDEX-V2]
                            [--interface ADRESSE] [--reboot] [--force] [--no-follow]

Change les paramètres réseau d&apos;une caméra KORDEX ou KORDEX V2 comme &quot;Set IP&quot;,
après qu&apos;une recherche de sa famille a trouvé la caméra par son adresse MAC.

  --ip, --netmask, --gateway   l&apos;adresse fixe ; avec --dhcp, les valeurs non
                               indiquées gardent celles de la caméra
  --dhcp           la caméra prend son adresse par DHCP
  --hostname N     le nom d&apos;hôte de la caméra (KORDEX seulement) ; par défaut :
                   inchangé
  --family F       la famille à rechercher ; par défaut : celle choisie dans
                   Vistello si c&apos;est KORDEX ou KORDEX-V2, sinon toutes
  --interface A    l&apos;adresse IPv4 locale d&apos;où rechercher, ou all ; par défaut :
                   celle de Vistello
  --reboot         répond Oui à &quot;Network settings changed. Reboot now?&quot; (KORDEX) ;
                   sans elle la caméra ne redémarre pas
  --force          envoie une adresse fixe que les contrôles ont trouvée prise
                   (tenue par une autre caméra de la recherche, un hôte y répond,
                   ou hors du sous-réseau de la passerelle) ; sans elle rien
                   n&apos;est envoyé
  --no-follow      termine dès que les paramètres sont envoyés (et le redémarrage
                   avec --reboot) ; la caméra n&apos;est pas attendue

Une fois l&apos;adresse changée, la caméra est suivie jusqu&apos;à ce qu&apos;elle réponde à sa
nouvelle adresse ; avec --no-follow, &apos;vistello-cli search --wait-for MAC&apos; vérifie
plus tard qu&apos;elle est revenue.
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
        <translation>Usage : vistello-cli update MAC-ou-IP... FICHIER [--family KORDEX-V2|KIVO] [--interface ADRESSE]
                            [--user U] [--password-file F] [--yes] [--accept-new-host-key]
                            [--no-follow]
        vistello-cli update --all FICHIER --family KORDEX-V2|KIVO [options]

Met à jour le firmware d&apos;une caméra comme &quot;Update OS&quot; (KORDEX V2) ou &quot;Update KIVO&quot;,
après qu&apos;une recherche a trouvé la caméra par son adresse MAC ou IP. La
progression va sur la sortie d&apos;erreur.

  --family F         la famille à rechercher ; par défaut : celle choisie dans
                     Vistello si c&apos;est KORDEX-V2 ou KIVO, sinon toutes
  --interface A      l&apos;adresse IPv4 locale d&apos;où rechercher, ou all ; par défaut :
                     celle de Vistello
  --user U           l&apos;utilisateur SSH d&apos;une caméra KIVO ; par défaut : celui de
                     Vistello
  --password-file F  le mot de passe SSH d&apos;une caméra KIVO, la première ligne de F ;
                     sans elle, la première ligne de l&apos;entrée standard si ce n&apos;est
                     pas un terminal
  --yes              répond Oui à &quot;Update now?&quot; ; sans elle rien n&apos;est mis à jour
  --accept-new-host-key  une caméra KIVO dont la clé d&apos;hôte SSH n&apos;est pas celle
                     enregistrée : enregistrer sa nouvelle clé et mettre à jour ;
                     sans elle la mise à jour est refusée

  --no-follow        termine dès que la mise à jour a tourné ; la caméra n&apos;est pas
                     attendue
  --all              toutes les caméras de la famille qui répondent à la recherche

La caméra est ensuite suivie jusqu&apos;à ce qu&apos;elle réponde de nouveau ; si elle ne
répond pas, c&apos;est un échec. Plusieurs caméras (ou --all) sont mises à jour
quelques-unes à la fois, autant que batch_updates dans les réglages (4 par
défaut) ; une ligne pour chacune sur la sortie standard quand elle se termine,
puis un résumé. Le code de sortie est 1 si l&apos;une a échoué.
Avec --no-follow, &apos;vistello-cli search --wait-for MAC...&apos; vérifie plus tard
qu&apos;elles sont revenues.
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
        <translation>Usage : vistello-cli reboot MAC-ou-IP [--family KORDEX|KORDEX-V2] [--interface ADRESSE] [--yes]
                           [--no-follow]

Redémarre une caméra KORDEX ou KORDEX V2 comme l&apos;entrée de menu &quot;Reboot&quot;, après
qu&apos;une recherche l&apos;a trouvée par son adresse MAC ou IP, et la suit jusqu&apos;à ce
qu&apos;elle réponde de nouveau ; si elle ne répond pas, c&apos;est un échec.

  --family F       la famille à rechercher ; par défaut : celle choisie dans
                   Vistello si c&apos;est KORDEX ou KORDEX-V2, sinon toutes
  --interface A    l&apos;adresse IPv4 locale d&apos;où rechercher ; par défaut : celle de
                   Vistello
  --yes            répond Oui à &quot;Reboot now?&quot; ; sans elle rien ne redémarre
  --no-follow      termine dès que la caméra a accepté le redémarrage ; elle n&apos;est
                   pas attendue, et &apos;vistello-cli search --wait-for MAC&apos; vérifie
                   plus tard qu&apos;elle est revenue
</translation>
    </message>
</context>
<context>
    <name>CliMain</name>
    <message>
        <source> (see &apos;vistello-cli --help&apos;)</source>
        <translation> (voir &apos;vistello-cli --help&apos;)</translation>
    </message>
</context>
<context>
    <name>DeviceHandOver</name>
    <message>
        <source>the search was cancelled</source>
        <translation>la recherche a été annulée</translation>
    </message>
</context>
<context>
    <name>KordexDevices</name>
    <message>
        <source>Reboot requested: This may take up to 110 seconds. During this time the ANPR will shutdown running services. The reboot is performed afterwards.</source>
        <translation>Redémarrage demandé : cela peut prendre jusqu&apos;à 110 secondes. Pendant ce temps, la caméra ANPR arrête ses services, puis redémarre.</translation>
    </message>
    <message>
        <source>Error: failed to reboot device (errcode=%1)</source>
        <translation>Erreur : échec du redémarrage de la caméra (errcode=%1)</translation>
    </message>
    <message>
        <source>Error: failed to reboot device (no answer)</source>
        <translation>Erreur : échec du redémarrage de la caméra (pas de réponse)</translation>
    </message>
</context>
<context>
    <name>NolmakLibrary</name>
    <message>
        <source>The camera library %1 is neither beside the program%2 nor in the system&apos;s library folders (%3).</source>
        <translation>La bibliothèque caméra %1 ne se trouve ni à côté du programme%2 ni dans les dossiers de bibliothèques du système (%3).</translation>
    </message>
    <message>
        <source> in %1</source>
        <translation> dans %1</translation>
    </message>
    <message>
        <source>The camera library %1 cannot be loaded (%2).</source>
        <translation>Impossible de charger la bibliothèque caméra %1 (%2).</translation>
    </message>
    <message>
        <source>The camera library %1 lacks the functions %2.</source>
        <translation>Il manque à la bibliothèque caméra %1 les fonctions %2.</translation>
    </message>
    <message>
        <source>The camera library %1 lacks the function %2.</source>
        <translation>Il manque à la bibliothèque caméra %1 la fonction %2.</translation>
    </message>
</context>
<context>
    <name>Progress</name>
    <message>
        <source>%1 of %2</source>
        <translation>%1 sur %2</translation>
    </message>
    <message>
        <source>Uploading</source>
        <translation>Envoi</translation>
    </message>
    <message>
        <source>Uploading %1 %</source>
        <translation>Envoi %1 %</translation>
    </message>
    <message>
        <source>Camera:</source>
        <translation>Caméra :</translation>
    </message>
    <message>
        <source>Step %1 of %2: %3</source>
        <translation>Étape %1 sur %2 : %3</translation>
    </message>
</context>
<context>
    <name>TCliCommands</name>
    <message>
        <source>no interface of this PC has the address %1 (see &apos;vistello-cli interfaces&apos;)</source>
        <translation>aucune interface de ce PC n&apos;a l&apos;adresse %1 (voir &apos;vistello-cli interfaces&apos;)</translation>
    </message>
    <message>
        <source>%1 did not answer the search (family %2, interface %3)</source>
        <translation>%1 n&apos;a pas répondu à la recherche (famille %2, interface %3)</translation>
    </message>
    <message>
        <source>%1 cameras have the MAC address %2; name the camera by its IP address</source>
        <translation>%1 caméras ont l&apos;adresse MAC %2 ; désignez la caméra par son adresse IP</translation>
    </message>
    <message>
        <source>%1 cameras have the IP address %2; name the camera by its MAC address</source>
        <translation>%1 caméras ont l&apos;adresse IP %2 ; désignez la caméra par son adresse MAC</translation>
    </message>
    <message>
        <source>a KORDEX V2 camera&apos;s host name is not set here; leave out --hostname</source>
        <translation>le nom d&apos;hôte d&apos;une caméra KORDEX V2 ne se règle pas ici ; retirez --hostname</translation>
    </message>
    <message>
        <source>%1 is a KIVO camera, whose network settings are changed on its web page http://%2</source>
        <translation>%1 est une caméra KIVO, dont les paramètres réseau se changent sur sa page web http://%2</translation>
    </message>
    <message>
        <source>the network settings of %1 cannot be set</source>
        <translation>les paramètres réseau de %1 ne peuvent pas être modifiés</translation>
    </message>
    <message>
        <source>%1 is a %2 camera, whose host name is not set here; leave out --hostname</source>
        <translation>%1 est une caméra %2, dont le nom d&apos;hôte ne se règle pas ici ; retirez --hostname</translation>
    </message>
    <message>
        <source>cannot read the password file %1: %2</source>
        <translation>impossible de lire le fichier de mot de passe %1 : %2</translation>
    </message>
    <message>
        <source>missing password: the first line of %1 is empty</source>
        <translation>mot de passe manquant : la première ligne de %1 est vide</translation>
    </message>
    <message>
        <source>cannot read the update file %1: no such file</source>
        <translation>impossible de lire le fichier de mise à jour %1 : fichier introuvable</translation>
    </message>
    <message>
        <source>cannot read the update file %1: not a file</source>
        <translation>impossible de lire le fichier de mise à jour %1 : ce n&apos;est pas un fichier</translation>
    </message>
    <message>
        <source>cannot read the update file %1: %2</source>
        <translation>impossible de lire le fichier de mise à jour %1 : %2</translation>
    </message>
    <message>
        <source>missing user: give --user U</source>
        <translation>utilisateur manquant : indiquez --user U</translation>
    </message>
    <message>
        <source>missing password: give --password-file F or pipe it on standard input</source>
        <translation>mot de passe manquant : indiquez --password-file F ou passez-le sur l&apos;entrée standard</translation>
    </message>
    <message>
        <source>%1 is a KORDEX camera, whose firmware is updated on its web page http://%2</source>
        <translation>%1 est une caméra KORDEX, dont le firmware se met à jour sur sa page web http://%2</translation>
    </message>
    <message>
        <source>the family of %1 is not known</source>
        <translation>la famille de %1 est inconnue</translation>
    </message>
    <message>
        <source>update: nothing was updated</source>
        <translation>update : rien n&apos;a été mis à jour</translation>
    </message>
    <message>
        <source>a KORDEX camera, whose firmware is updated on its web page</source>
        <translation>une caméra KORDEX, dont le firmware se met à jour sur sa page web</translation>
    </message>
    <message>
        <source>its family is not known</source>
        <translation>sa famille est inconnue</translation>
    </message>
    <message>
        <source>did not answer the search</source>
        <translation>n&apos;a pas répondu à la recherche</translation>
    </message>
    <message>
        <source>%1 cameras answer as it</source>
        <translation>%1 caméras répondent à cette adresse</translation>
    </message>
    <message>
        <source>no %1 camera answered the search (interface %2)</source>
        <translation>aucune caméra %1 n&apos;a répondu à la recherche (interface %2)</translation>
    </message>
    <message>
        <source>%1 is a %2 camera, which is not rebooted here</source>
        <translation>%1 est une caméra %2, qui ne se redémarre pas ici</translation>
    </message>
    <message>
        <source>reboot: nothing was rebooted</source>
        <translation>reboot : rien n&apos;a été redémarré</translation>
    </message>
    <message>
        <source>the camera with the MAC address %1</source>
        <translation>la caméra d&apos;adresse MAC %1</translation>
    </message>
    <message>
        <source>the camera with the IP address %1</source>
        <translation>la caméra d&apos;adresse IP %1</translation>
    </message>
    <message>
        <source>search: not seen yet after %1 s of up to %2 s: %3</source>
        <translation>search : pas encore vues après %1 s sur %2 s au plus : %3</translation>
    </message>
    <message>
        <source>not seen within %1 s: %2</source>
        <translation>non vues en %1 s : %2</translation>
    </message>
</context>
<context>
    <name>TDeviceTableModel</name>
    <message>
        <source>SN</source>
        <translation>N° série</translation>
    </message>
    <message>
        <source>ANPR type</source>
        <translation>Type ANPR</translation>
    </message>
    <message>
        <source>Hostname</source>
        <translation>Nom d&apos;hôte</translation>
    </message>
    <message>
        <source>DHCP</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>IP address</source>
        <translation>Adresse IP</translation>
    </message>
    <message>
        <source>Netmask</source>
        <translation>Masque</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>Passerelle</translation>
    </message>
    <message>
        <source>MAC address</source>
        <translation>Adresse MAC</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Réseau</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>two</source>
        <translation>deux</translation>
    </message>
    <message>
        <source>%1 devices answer as MAC %2: %3 and %4</source>
        <translation>%1 appareils répondent avec la MAC %2 : %3 et %4</translation>
    </message>
    <message>
        <source>Update status</source>
        <translation>État de la mise à jour</translation>
    </message>
    <message>
        <source>a camera without MAC address</source>
        <translation>une caméra sans adresse MAC</translation>
    </message>
    <message>
        <source>IP address %1 is also used by %2</source>
        <translation>l&apos;adresse IP %1 est aussi utilisée par %2</translation>
    </message>
    <message>
        <source>IP address %1 is outside the subnet of network %2 (netmask %3): the camera cannot be reached until its settings change</source>
        <translation>l&apos;adresse IP %1 est hors du sous-réseau du réseau %2 (masque %3) : la caméra reste injoignable tant que ses paramètres ne changent pas</translation>
    </message>
</context>
<context>
    <name>TDiscoveryCore</name>
    <message>
        <source>Waiting for the camera %1 to answer%2 (up to %3 s) . . .</source>
        <translation>Attente de la réponse de la caméra %1%2 (%3 s au plus) . . .</translation>
    </message>
    <message>
        <source>Image version</source>
        <translation>Version de l&apos;image</translation>
    </message>
    <message>
        <source>Firmware version</source>
        <translation>Version du firmware</translation>
    </message>
    <message>
        <source>The camera library libnolmak is not loaded.</source>
        <translation>La bibliothèque caméra libnolmak n&apos;est pas chargée.</translation>
    </message>
    <message>
        <source>The interface %1 chosen last is not on this PC: %2 is used instead</source>
        <translation>L&apos;interface %1 choisie la dernière fois n&apos;existe pas sur ce PC : %2 est utilisée à la place</translation>
    </message>
    <message>
        <source>Searching for cameras . . .</source>
        <translation>Recherche des caméras . . .</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>Erreur : %1</translation>
    </message>
    <message>
        <source>Error: the new address is refused: %1.</source>
        <translation>Erreur : la nouvelle adresse est refusée : %1.</translation>
    </message>
    <message>
        <source>%1

Send the settings all the same?</source>
        <translation>%1

Envoyer les paramètres quand même ?</translation>
    </message>
    <message>
        <source>Network settings changed.</source>
        <translation>Paramètres réseau modifiés.</translation>
    </message>
    <message>
        <source>Network settings changed. Reboot now?</source>
        <translation>Paramètres réseau modifiés. Redémarrer maintenant ?</translation>
    </message>
    <message>
        <source>Error: cannot write %1: %2</source>
        <translation>Erreur : impossible d&apos;écrire %1 : %2</translation>
    </message>
    <message>
        <source>KIVO file</source>
        <translation>fichier KIVO</translation>
    </message>
    <message>
        <source>gpg file</source>
        <translation>fichier GPG</translation>
    </message>
    <message>
        <source>ANPR KIVO update file (*.sh) | *.sh|Any file (*.*)|*.*</source>
        <translation>Fichier de mise à jour ANPR KIVO (*.sh) | *.sh|Tous les fichiers (*.*)|*.*</translation>
    </message>
    <message>
        <source>GPG file (*.gpg) | *.gpg|Any file (*.*)|*.*</source>
        <translation>Fichier GPG (*.gpg) | *.gpg|Tous les fichiers (*.*)|*.*</translation>
    </message>
    <message>
        <source>%1  -  Open %2</source>
        <translation>%1  -  Ouvrir un %2</translation>
    </message>
    <message>
        <source>Update finished. Device is rebooting ...</source>
        <translation>Mise à jour terminée. La caméra redémarre ...</translation>
    </message>
    <message>
        <source>Error: update file must be specified</source>
        <translation>Erreur : indiquez le fichier de mise à jour</translation>
    </message>
    <message>
        <source>Error: username must be specified</source>
        <translation>Erreur : indiquez le nom d&apos;utilisateur</translation>
    </message>
    <message>
        <source>Error: password must be specified</source>
        <translation>Erreur : indiquez le mot de passe</translation>
    </message>
    <message>
        <source>Reboot now?</source>
        <translation>Redémarrer maintenant ?</translation>
    </message>
    <message>
        <source> at %1</source>
        <translation> à %1</translation>
    </message>
    <message>
        <source>No answer yet after %1 s of up to %2 s</source>
        <translation>Pas encore de réponse après %1 s sur %2 s au plus</translation>
    </message>
    <message>
        <source>Error: the camera %1 was not followed to its end</source>
        <translation>Erreur : la caméra %1 n&apos;a pas été suivie jusqu&apos;au bout</translation>
    </message>
    <message>
        <source>Error: the camera %1 did not answer%2 within %3 s</source>
        <translation>Erreur : la caméra %1 n&apos;a pas répondu%2 en %3 s</translation>
    </message>
    <message>
        <source>The camera %1 is back at %2.</source>
        <translation>La caméra %1 répond de nouveau à %2.</translation>
    </message>
    <message>
        <source>not known</source>
        <translation>inconnue</translation>
    </message>
    <message>
        <source>
%1 before: %2
%1 after: %3</source>
        <translation>
%1 avant : %2
%1 après : %3</translation>
    </message>
    <message>
        <source>the update failed</source>
        <translation>la mise à jour a échoué</translation>
    </message>
    <message>
        <source>Error: the cameras of a batch update must be of one family</source>
        <translation>Erreur : les caméras d&apos;une mise à jour groupée doivent être d&apos;une même famille</translation>
    </message>
    <message>
        <source>back online at %1</source>
        <translation>de nouveau en ligne à %1</translation>
    </message>
    <message>
        <source>back online at %1, version %2</source>
        <translation>de nouveau en ligne à %1, version %2</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>échec : %1</translation>
    </message>
    <message>
        <source>queued</source>
        <translation>en attente</translation>
    </message>
    <message>
        <source>Batch update: %1 of %2 cameras updated.</source>
        <translation>Mise à jour groupée : %1 caméras sur %2 mises à jour.</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>Échec : %1</translation>
    </message>
    <message>
        <source>updated, not followed</source>
        <translation>mise à jour, non suivie</translation>
    </message>
</context>
<context>
    <name>TFormAbout</name>
    <message>
        <source>About . . .</source>
        <translation>À propos . . .</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>Version : %1</translation>
    </message>
</context>
<context>
    <name>TFormAddDevice</name>
    <message>
        <source>Add device</source>
        <translation>Ajouter une caméra</translation>
    </message>
    <message>
        <source>ANPR type</source>
        <translation>Type ANPR</translation>
    </message>
    <message>
        <source>IP address</source>
        <translation>Adresse IP</translation>
    </message>
    <message>
        <source>Description (optional)</source>
        <translation>Description (facultative)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>TFormBusy</name>
    <message>
        <source>Please wait . . .</source>
        <translation>Veuillez patienter . . .</translation>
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
        <translation>MISE À JOUR</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Export table...</source>
        <translation>&amp;Exporter le tableau...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;Device</source>
        <translation>&amp;Caméra</translation>
    </message>
    <message>
        <source>&amp;Search devices</source>
        <translation>&amp;Rechercher les caméras</translation>
    </message>
    <message>
        <source>&amp;Add device manually</source>
        <translation>&amp;Ajouter une caméra à la main</translation>
    </message>
    <message>
        <source>&amp;Open in browser</source>
        <translation>&amp;Ouvrir dans le navigateur</translation>
    </message>
    <message>
        <source>&amp;Reboot</source>
        <translation>Re&amp;démarrer</translation>
    </message>
    <message>
        <source>&amp;Update selected cameras</source>
        <translation>&amp;Mettre à jour les caméras choisies</translation>
    </message>
    <message>
        <source>Re&amp;try failed updates</source>
        <translation>Re&amp;lancer les mises à jour échouées</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>&amp;About ...</source>
        <translation>&amp;À propos ...</translation>
    </message>
    <message>
        <source>Search devices</source>
        <translation>Rechercher les caméras</translation>
    </message>
    <message>
        <source>Add device manually</source>
        <translation>Ajouter une caméra à la main</translation>
    </message>
    <message>
        <source>Open in browser</source>
        <translation>Ouvrir dans le navigateur</translation>
    </message>
    <message>
        <source>ANPR type:</source>
        <translation>Type ANPR :</translation>
    </message>
    <message>
        <source>Network:</source>
        <translation>Réseau :</translation>
    </message>
    <message>
        <source>« filter: text of any column »</source>
        <translation>« filtre : texte d&apos;une colonne »</translation>
    </message>
    <message>
        <source>Setup IP-address:</source>
        <translation>Réglage de l&apos;adresse IP :</translation>
    </message>
    <message>
        <source>« hostname »</source>
        <translation>« nom d&apos;hôte »</translation>
    </message>
    <message>
        <source>Hostname:</source>
        <translation>Nom d&apos;hôte :</translation>
    </message>
    <message>
        <source>MAC address:</source>
        <translation>Adresse MAC :</translation>
    </message>
    <message>
        <source>Enable DHCP</source>
        <translation>Activer le DHCP</translation>
    </message>
    <message>
        <source>IP address:</source>
        <translation>Adresse IP :</translation>
    </message>
    <message>
        <source>Netmask:</source>
        <translation>Masque :</translation>
    </message>
    <message>
        <source>Gateway:</source>
        <translation>Passerelle :</translation>
    </message>
    <message>
        <source>Set IP</source>
        <translation>Appliquer l&apos;IP</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>« no file selected »</source>
        <translation>« aucun fichier choisi »</translation>
    </message>
    <message>
        <source>Update firmware / recognition library:</source>
        <translation>Mise à jour du firmware / de la bibliothèque de lecture :</translation>
    </message>
    <message>
        <source>Click to select file</source>
        <translation>Cliquer pour choisir un fichier</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Fichier :</translation>
    </message>
    <message>
        <source>Update OS</source>
        <translation>Mettre à jour l&apos;OS</translation>
    </message>
    <message>
        <source>Update file:</source>
        <translation>Fichier de mise à jour :</translation>
    </message>
    <message>
        <source>« user »</source>
        <translation>« utilisateur »</translation>
    </message>
    <message>
        <source>« password »</source>
        <translation>« mot de passe »</translation>
    </message>
    <message>
        <source>User:</source>
        <translation>Utilisateur :</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Mot de passe :</translation>
    </message>
    <message>
        <source>Update KIVO</source>
        <translation>Mettre à jour la KIVO</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;#&quot;&gt;Click here to open in browser&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;#&quot;&gt;Cliquer ici pour ouvrir dans le navigateur&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Export table</source>
        <translation>Exporter le tableau</translation>
    </message>
    <message>
        <source>CSV file (*.csv);;Any file (*)</source>
        <translation>Fichier CSV (*.csv);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>1 camera listed</source>
        <translation>1 caméra listée</translation>
    </message>
    <message>
        <source>%1 cameras listed</source>
        <translation>%1 caméras listées</translation>
    </message>
    <message>
        <source>, %1 match</source>
        <translation>, %1 correspondent</translation>
    </message>
</context>
<context>
    <name>TFormKIVO</name>
    <message>
        <source>KIVO search: %1: %2</source>
        <translation>Recherche KIVO : %1 : %2</translation>
    </message>
    <message>
        <source>KIVO search: not an IPv4 interface address: %1</source>
        <translation>Recherche KIVO : pas une adresse d&apos;interface IPv4 : %1</translation>
    </message>
    <message>
        <source>cannot bind to %1</source>
        <translation>impossible de se lier à %1</translation>
    </message>
    <message>
        <source>cannot send the greeting</source>
        <translation>impossible d&apos;envoyer la requête de recherche</translation>
    </message>
    <message>
        <source>Update busy. This will take several minutes</source>
        <translation>Mise à jour en cours. Cela prend plusieurs minutes</translation>
    </message>
    <message>
        <source>Cannot make a private folder for the SSH tools: %1</source>
        <translation>Impossible de créer un dossier privé pour les outils SSH : %1</translation>
    </message>
    <message>
        <source>ANPR KIVO: the camera&apos;s SSH host key has changed
recorded: %1
now: %2</source>
        <translation>ANPR KIVO : la clé d&apos;hôte SSH de la caméra a changé
enregistrée : %1
actuelle : %2</translation>
    </message>
    <message>
        <source>%1

Accept the new key and update?</source>
        <translation>%1

Accepter la nouvelle clé et mettre à jour ?</translation>
    </message>
    <message>
        <source>ANPR KIVO: failed to login:
%1</source>
        <translation>ANPR KIVO : échec de la connexion :
%1</translation>
    </message>
    <message>
        <source>ANPR KIVO: failed to copy update file to camera</source>
        <translation>ANPR KIVO : échec de la copie du fichier de mise à jour sur la caméra</translation>
    </message>
    <message>
        <source>ANPR KIVO: failed to check status anprServer</source>
        <translation>ANPR KIVO : impossible de vérifier l&apos;état d&apos;anprServer</translation>
    </message>
    <message>
        <source>ANPR KIVO: failed to chmod</source>
        <translation>ANPR KIVO : échec de chmod</translation>
    </message>
    <message>
        <source>ANPR KIVO: failed install update
%1</source>
        <translation>ANPR KIVO : échec de l&apos;installation de la mise à jour
%1</translation>
    </message>
    <message>
        <source>ANPR KIVO: failed to start</source>
        <translation>ANPR KIVO : échec du démarrage</translation>
    </message>
    <message>
        <source>Update finished. Device is restarting ...</source>
        <translation>Mise à jour terminée. La caméra redémarre ...</translation>
    </message>
</context>
<context>
    <name>TKordexSearch</name>
    <message>
        <source>Warning: the KORDEX request was not repeated from %1 (%2); the search goes on with the cameras that answer the first one.</source>
        <translation>Avertissement : la requête KORDEX n&apos;a pas été répétée depuis %1 (%2) ; la recherche continue avec les caméras qui répondent à la première.</translation>
    </message>
    <message>
        <source>every interface</source>
        <translation>toutes les interfaces</translation>
    </message>
</context>
<context>
    <name>TProcessesStopped</name>
    <message>
        <source>Stopped: the program is ending, and the tool it ran was ended with it</source>
        <translation>Arrêté : le programme se termine, et l&apos;outil qu&apos;il a lancé avec lui</translation>
    </message>
</context>
<context>
    <name>TProfileFile</name>
    <message>
        <source>Cannot read the settings file %1: %2</source>
        <translation>Impossible de lire le fichier de réglages %1 : %2</translation>
    </message>
    <message>
        <source>Cannot read the settings file %1: it is a folder</source>
        <translation>Impossible de lire le fichier de réglages %1 : c&apos;est un dossier</translation>
    </message>
    <message>
        <source>Cannot read the settings file %1</source>
        <translation>Impossible de lire le fichier de réglages %1</translation>
    </message>
    <message>
        <source>Cannot write the settings file %1: %2</source>
        <translation>Impossible d&apos;écrire le fichier de réglages %1 : %2</translation>
    </message>
</context>
<context>
    <name>TPutty</name>
    <message>
        <source>Cannot find file %1</source>
        <translation>Fichier %1 introuvable</translation>
    </message>
    <message>
        <source>: answered &quot;%1&quot; by the program
</source>
        <translation> : réponse &quot;%1&quot; donnée par le programme
</translation>
    </message>
</context>
<context>
    <name>TQtUserInterface</name>
    <message>
        <source>No web browser could be started.
Open %1 in a browser yourself.</source>
        <translation>Aucun navigateur web n&apos;a pu être lancé.
Ouvrez %1 vous-même dans un navigateur.</translation>
    </message>
</context>
<context>
    <name>TTerminalUserInterface</name>
    <message>
        <source>Error</source>
        <comment>the first word of every error message</comment>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>%1 Yes (%2)</source>
        <translation>%1 Oui (%2)</translation>
    </message>
    <message>
        <source>%1 No (%2 answers Yes)</source>
        <translation>%1 Non (%2 répond Oui)</translation>
    </message>
    <message>
        <source>no file dialog in a terminal (%1); the file is given on the command line</source>
        <translation>pas de sélecteur de fichier dans un terminal (%1) ; le fichier s&apos;indique sur la ligne de commande</translation>
    </message>
    <message>
        <source>no browser in a terminal; the camera&apos;s page is %1</source>
        <translation>pas de navigateur dans un terminal ; la page de la caméra est %1</translation>
    </message>
    <message>
        <source>no add-device dialog in a terminal</source>
        <translation>pas de fenêtre « Ajouter une caméra » dans un terminal</translation>
    </message>
</context>
<context>
    <name>UpdateLog</name>
    <message>
        <source>Update of the camera %1</source>
        <translation>Mise à jour de la caméra %1</translation>
    </message>
    <message>
        <source>%1 Yes</source>
        <translation>%1 Oui</translation>
    </message>
    <message>
        <source>%1 No</source>
        <translation>%1 Non</translation>
    </message>
</context>
<context>
    <name>UpdateThread</name>
    <message>
        <source>cannot start the update</source>
        <translation>impossible de lancer la mise à jour</translation>
    </message>
    <message>
        <source>upload refused</source>
        <translation>envoi refusé</translation>
    </message>
    <message>
        <source>no feedback</source>
        <translation>pas de retour</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>échec</translation>
    </message>
    <message>
        <source>done</source>
        <translation>terminé</translation>
    </message>
    <message>
        <source>done, rebooting</source>
        <translation>terminé, redémarrage</translation>
    </message>
    <message>
        <source> (error %1)</source>
        <translation> (erreur %1)</translation>
    </message>
</context>
<context>
    <name>Wendaro</name>
    <message>
        <source>Cannot open the KORDEX socket on %1: not an IPv4 address</source>
        <translation>Impossible d&apos;ouvrir le socket KORDEX sur %1 : pas une adresse IPv4</translation>
    </message>
    <message>
        <source>Cannot open the KORDEX socket on %1: %2</source>
        <translation>Impossible d&apos;ouvrir le socket KORDEX sur %1 : %2</translation>
    </message>
    <message>
        <source>Cannot send the KORDEX request: %1</source>
        <translation>Impossible d&apos;envoyer la requête KORDEX : %1</translation>
    </message>
</context>
<context>
    <name>WendaroV2</name>
    <message>
        <source>The camera library lacks the function nolmak_send_reboot.</source>
        <translation>Il manque à la bibliothèque caméra la fonction nolmak_send_reboot.</translation>
    </message>
</context>
</TS>

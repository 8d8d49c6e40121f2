/*
 * Turns the tool's words into an Invocation. parseArguments resets it, takes the command from the
 * first word, reads options wherever they stand while collecting the other words, checks
 * --local-ip and its clash with --iface, and only then hands the words to takeWords, which checks
 * their count against the command's Shape and the addresses they hold. An option is accepted only
 * by the commands that use it, so elsewhere it is an unknown option. helpText builds each
 * command's help from shared pieces.
 */
#include "cli_args.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>

namespace nolmak_cli {

namespace {

const std::map<std::string, Command> &commandNames()
{
    // Built once on first use; a command word must match exactly, so "Info" or "reboot " is
    // unknown.
    static const std::map<std::string, Command> names = {{"discover", Command::Discover}, {"info", Command::Info},
                                                         {"set-net", Command::SetNet},     {"reboot", Command::Reboot},
                                                         {"update", Command::Update}};
    return names;
}

// Positional words each command takes, and whether it takes a time-out.
struct Shape {
    size_t minWords;
    size_t maxWords;
    bool timeout;
};

// SetNet takes 2 words for dhcp or 4 for a fixed address; the exact count is settled in takeWords.
// Only Discover and Update accept --timeout.
Shape shapeOf(Command command)
{
    switch (command) {
    case Command::Discover: return {0, 0, true};
    case Command::Info: return {1, 1, false};
    case Command::SetNet: return {2, 4, false};
    case Command::Reboot: return {1, 1, false};
    case Command::Update: return {2, 2, true};
    case Command::None: break;
    }
    return {0, 0, false};
}

// A whole decimal number within [low, high].
bool readNumber(const std::string &text, int32_t low, int32_t high, int32_t &value)
{
    // Digits only: a sign, blanks or a "0x" prefix are refused before strtoll, and errno catches a
    // text too long for long long, such as twenty digits.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    const long long number = std::strtoll(text.c_str(), nullptr, 10);
    // The bounds come from the caller: "70000" fails the 1 to 65535 of --port, and "0" fails every
    // caller here.
    if (errno != 0 || number < low || number > high)
        return false;
    value = static_cast<int32_t>(number);
    return true;
}

// Four decimal parts of 0 to 255 joined by dots, no leading zeros: what inet_pton
// accepts, without the platform's socket headers.
bool isIpv4(const std::string &text)
{
    size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0 && (at >= text.size() || text[at++] != '.'))
            return false;
        const size_t start = at;
        // Reading stops after 4 digits, so "1234" is seen as too long rather than read on, and
        // stoi only gets up to three digits, which cannot overflow.
        while (at < text.size() && at - start < 4 && std::isdigit(static_cast<unsigned char>(text[at])))
            ++at;
        const size_t digits = at - start;
        if (digits == 0 || digits > 3 || (digits > 1 && text[start] == '0') ||
            std::stoi(text.substr(start, digits)) > 255)
            return false;
    }
    // Trailing text, such as ".5" in "1.2.3.4.5", is refused here.
    return at == text.size();
}

// Six groups of two hexadecimal digits joined by ":", as discovery prints a MAC.
bool isMac(const std::string &text)
{
    // 17 characters are six pairs and five colons; the colons sit where i % 3 is 2, at 2, 5, 8, 11
    // and 14.
    if (text.size() != 17)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool colon = i % 3 == 2;
        // Either case of hexadecimal digit passes, so "00:50:c2:52:88:99" is accepted as well.
        if (colon ? text[i] != ':' : std::isxdigit(static_cast<unsigned char>(text[i])) == 0)
            return false;
    }
    return true;
}

// Refuses a text that is not a dotted IPv4 address, naming what it stands for.
bool checkAddress(const std::string &text, const char *what, std::string &error)
{
    if (isIpv4(text))
        return true;
    error = std::string("invalid ") + what + " '" + text + "': not a dotted IPv4 address";
    return false;
}

bool checkRemote(const std::string &text, std::string &error)
{
    if (isIpv4(text) || isMac(text))
        return true;
    error = "invalid REMOTE '" + text + "': not an IPv4 address or a MAC address like 00:50:C2:52:88:99";
    return false;
}

bool takeWords(const std::vector<std::string> &words, Invocation &inv, std::string &error)
{
    const Shape shape = shapeOf(inv.command);
    if (words.size() < shape.minWords || words.size() > shape.maxWords) {
        error = words.size() < shape.minWords ? "missing arguments" : "unexpected argument '" + words.back() + "'";
        return false;
    }
    switch (inv.command) {
    case Command::Info:
    case Command::Reboot: inv.remote = words[0]; break;
    case Command::Update:
        inv.remote = words[0];
        inv.file = words[1];
        break;
    case Command::SetNet:
        inv.remote = words[0];
        inv.address = words[1];
        // dhcp must stand alone; the netmask and gateway fields stay empty for it.
        if (inv.address == "dhcp") {
            if (words.size() != 2) {
                error = "dhcp takes no netmask or gateway";
                return false;
            }
        } else if (words.size() != 4) {
            error = "a fixed address needs ADDRESS NETMASK GATEWAY";
            return false;
        } else {
            inv.netmask = words[2];
            inv.gateway = words[3];
        }
        break;
    case Command::Discover:
    case Command::None: break;
    }
    // Nothing goes to a camera with an address the library would misread.
    if (inv.command != Command::Discover && !checkRemote(inv.remote, error))
        return false;
    // The remote is checked first; then ADDRESS, NETMASK and GATEWAY in that order, and the first
    // bad one alone writes the error.
    if (inv.command == Command::SetNet && inv.address != "dhcp")
        return checkAddress(inv.address, "ADDRESS", error) && checkAddress(inv.netmask, "NETMASK", error) &&
               checkAddress(inv.gateway, "GATEWAY", error);
    return true;
}

} // namespace

bool parseArguments(const std::vector<std::string> &args, Invocation &inv, std::string &error)
{
    // Reset first, so nothing from an earlier call survives and command stays None until a known
    // command word is seen.
    inv = Invocation{};
    if (args.empty()) {
        error = "no command given";
        return false;
    }
    // Help and --version are recognised only as the first word; a later "--version" is an unknown
    // option.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        inv.help = true;
        return true;
    }
    if (args[0] == "--version") {
        inv.version = true;
        return true;
    }
    const auto named = commandNames().find(args[0]);
    if (named == commandNames().end()) {
        error = "unknown command '" + args[0] + "'";
        return false;
    }
    inv.command = named->second;
    const Shape shape = shapeOf(inv.command);
    // The default is set before options are read so --timeout can override it; commands without a
    // time-out also get 1000, which they never use.
    inv.timeoutMs = inv.command == Command::Update ? kUpdateTimeoutMs : kDiscoverTimeoutMs;

    std::vector<std::string> words;
    for (size_t i = 1; i < args.size(); ++i) {
        std::string option = args[i];
        // --help or -h anywhere after the command shows that command's help, but only if nothing
        // before it was already refused.
        if (option == "--help" || option == "-h") {
            inv.help = true;
            return true;
        }
        // Anything not starting with "--" is a positional word, a lone "--" and single-dash words
        // like "-x" included; takeWords then counts or refuses them.
        if (option.size() < 2 || option.compare(0, 2, "--") != 0 || option == "--") {
            words.push_back(option);
            continue;
        }
        // "--name=value" and "--name value" alike.
        std::string value;
        bool inlineValue = false;
        // The name ends at the first '=': "--iface=eth0=x" gives the value "eth0=x", and
        // "--iface=" gives an empty value refused below.
        if (const size_t equals = option.find('='); equals != std::string::npos) {
            value = option.substr(equals + 1);
            option.resize(equals);
            inlineValue = true;
        }
        const bool isFlag = option == "--safe";
        const bool known = isFlag || option == "--local-ip" || option == "--iface" ||
                           (option == "--timeout" && shape.timeout) ||
                           (option == "--max" && inv.command == Command::Discover) ||
                           (option == "--port" && inv.command == Command::Update) ||
                           (option == "--camera-iface" && inv.command == Command::SetNet);
        // --safe is known to the parser for every command but accepted only for reboot.
        if (!known || (isFlag && inv.command != Command::Reboot)) {
            error = "unknown option '" + option + "'";
            return false;
        }
        if (isFlag) {
            if (inlineValue) {
                error = option + " takes no value";
                return false;
            }
            inv.safeBoot = true;
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error = option + " needs a value";
                return false;
            }
            // The next argument is taken as the value whatever it looks like: "--iface --safe"
            // names an adapter "--safe".
            value = args[++i];
        }
        // An empty value is refused for every option; a repeated option simply overwrites the
        // earlier value.
        bool valid = !value.empty();
        if (option == "--local-ip")
            inv.localIp = value;
        else if (option == "--iface")
            inv.iface = value;
        else if (option == "--camera-iface")
            inv.cameraIface = value;
        else if (option == "--timeout")
            valid = readNumber(value, 1, INT32_MAX, inv.timeoutMs);
        else if (option == "--max")
            valid = readNumber(value, 1, INT32_MAX, inv.maxDevices);
        else if (option == "--port")
            valid = readNumber(value, 1, 65535, inv.port);
        if (!valid) {
            error = "invalid value '" + value + "' for " + option;
            return false;
        }
    }
    // Checked after the loop, so these hold whatever order the options came in.
    if (!inv.localIp.empty() && !checkAddress(inv.localIp, "--local-ip", error))
        return false;
    if (!inv.localIp.empty() && !inv.iface.empty()) {
        error = "--local-ip and --iface exclude each other";
        return false;
    }
    // Words come last, so an option error is reported before a missing or extra argument.
    return takeWords(words, inv, error);
}

std::string helpText(Command command)
{
    static const char common[] = "  --local-ip ADDRESS   send from this local IPv4 address\n"
                                 "  --iface NAME         send from the IPv4 address of this network adapter\n"
                                 "                       (default: the first adapter by name that is up)\n"
                                 "  --help               show this help\n";
    static const char remote[] = "REMOTE is a camera's IPv4 address or its MAC address as discovery prints it\n"
                                 "(e.g. 00:50:C2:52:88:99); a MAC address is reached by broadcast.\n";
    static const char status[] = "Exit status: 0 on success; 1 on failure, a camera that refused or did not\n"
                                 "answer included.\n";
    // Each command's help is its own text plus the shared option and exit-status pieces; REMOTE is
    // explained only for commands that take one.
    switch (command) {
    case Command::Discover:
        return std::string("usage: nolmak discover [options]\n\n"
                           "Finds the cameras on the local network and prints them as a table.\n\n"
                           "Options:\n"
                           "  --timeout MS         how long answers are collected (default 1000)\n"
                           "  --max N              at most this many cameras (default 50; a discovery\n"
                           "                       finds at most 100)\n") +
               common + "\n" + status;
    case Command::Info:
        return std::string("usage: nolmak info [options] REMOTE\n\n"
                           "Prints a camera's information: applications, versions, clocks, network\n"
                           "interfaces.\n\n") +
               remote + "\nOptions:\n" + common + "\n" + status;
    case Command::SetNet:
        return std::string("usage: nolmak set-net [options] REMOTE dhcp\n"
                           "       nolmak set-net [options] REMOTE ADDRESS NETMASK GATEWAY\n\n"
                           "Sets the address of a camera's network interface: from DHCP, or fixed\n"
                           "(dotted IPv4 texts). The camera applies it after a reboot.\n\n") +
               remote +
               "\nOptions:\n"
               "  --camera-iface NAME  the camera's interface to set (default eth0)\n" +
               common + "\n" + status;
    case Command::Reboot:
        return std::string("usage: nolmak reboot [options] REMOTE\n\nReboots a camera.\n\n") + remote +
               "\nOptions:\n"
               "  --safe               reboot into the camera's safe mode\n" +
               common + "\n" + status;
    case Command::Update:
        return std::string("usage: nolmak update [options] REMOTE FILE\n\n"
                           "Sends the firmware update FILE to a camera and follows its installation\n"
                           "(up to about 3 minutes). A MAC address is looked up by a short discovery.\n\n") +
               remote +
               "\nOptions:\n"
               "  --port N             the camera's port (default 42000)\n"
               "  --timeout MS         answer time-out of the update connection, and the time\n"
               "                       the camera has to finish once it took the file (default\n"
               "                       120000)\n" +
               common + "\n" + status;
    case Command::None: break;
    }
    // Command::None, and so a bare --help, gets the tool's overview.
    return "usage: nolmak COMMAND [options] [arguments]\n\n"
           "Finds, inspects, configures, reboots and updates cameras through libnolmak.\n\n"
           "Commands:\n"
           "  discover                                find the cameras on the network\n"
           "  info REMOTE                             print one camera's information\n"
           "  set-net REMOTE dhcp                     let a camera take its address from DHCP\n"
           "  set-net REMOTE ADDRESS NETMASK GATEWAY  give a camera a fixed address\n"
           "  reboot REMOTE                           reboot a camera\n"
           "  update REMOTE FILE                      send a firmware update to a camera\n\n"
           "Every command takes --local-ip ADDRESS or --iface NAME to choose the local\n"
           "address, and --help. 'nolmak COMMAND --help' tells more; 'nolmak --version'\n"
           "prints the library's version.\n\n" +
           std::string(status);
}

} // namespace nolmak_cli

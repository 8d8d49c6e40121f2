// The nolmak tool's command lines: what each one asks the library for, and the
// ones that must be refused before anything is sent.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_args.h"
#include "nolmak/nolmak.h"
#include "progress.h"

namespace {

using nolmak_cli::Command;
using nolmak_cli::Invocation;
using nolmak_cli::parseArguments;

// Parses a command line that must be accepted and returns what it filled in; if parsing fails, the
// error text is attached to the failed expectation and the partly filled Invocation is still
// returned.
Invocation parsed(const std::vector<std::string> &args)
{
    Invocation inv;
    std::string error;
    EXPECT_TRUE(parseArguments(args, inv, error)) << error;
    return inv;
}

// A bare "discover" keeps every default: a 1000 ms time-out, at most 50 devices, and no local
// address or adapter chosen.
TEST(CliArgs, DiscoverDefaultsAndOptionsInBothSpellings)
{
    Invocation inv = parsed({"discover"});
    EXPECT_EQ(inv.command, Command::Discover);
    EXPECT_EQ(inv.timeoutMs, 1000);
    EXPECT_EQ(inv.maxDevices, 50);
    EXPECT_TRUE(inv.localIp.empty());
    EXPECT_TRUE(inv.iface.empty());

    // The options are given both as "--name value" and as "--name=value", and both spellings must
    // land in the same fields.
    inv = parsed({"discover", "--timeout", "2500", "--max=3", "--local-ip=198.18.0.1"});
    EXPECT_EQ(inv.timeoutMs, 2500);
    EXPECT_EQ(inv.maxDevices, 3);
    EXPECT_EQ(inv.localIp, "198.18.0.1");

    inv = parsed({"discover", "--iface", "veth-pc"});
    EXPECT_EQ(inv.iface, "veth-pc");
}

TEST(CliArgs, CameraCommandsTakeTheirWords)
{
    Invocation inv = parsed({"info", "00:50:C2:52:88:99"});
    EXPECT_EQ(inv.command, Command::Info);
    EXPECT_EQ(inv.remote, "00:50:C2:52:88:99");

    // "--safe" is a plain flag that may come before the remote word; when it is left out, safeBoot
    // stays false.
    inv = parsed({"reboot", "--safe", "198.18.1.10"});
    EXPECT_EQ(inv.command, Command::Reboot);
    EXPECT_TRUE(inv.safeBoot);
    EXPECT_EQ(inv.remote, "198.18.1.10");
    EXPECT_FALSE(parsed({"reboot", "198.18.1.10"}).safeBoot);

    // With "dhcp" as the address, no netmask or gateway is needed and both stay empty; the
    // camera's adapter falls back to "eth0".
    inv = parsed({"set-net", "198.18.1.10", "dhcp"});
    EXPECT_EQ(inv.command, Command::SetNet);
    EXPECT_EQ(inv.cameraIface, "eth0");
    EXPECT_EQ(inv.address, "dhcp");
    EXPECT_TRUE(inv.netmask.empty());
    EXPECT_TRUE(inv.gateway.empty());

    inv = parsed({"set-net", "198.18.1.10", "198.18.1.50", "255.254.0.0", "198.18.0.1", "--camera-iface", "eth1"});
    EXPECT_EQ(inv.address, "198.18.1.50");
    EXPECT_EQ(inv.netmask, "255.254.0.0");
    EXPECT_EQ(inv.gateway, "198.18.0.1");
    EXPECT_EQ(inv.cameraIface, "eth1");

    // An update has defaults of its own: port 42000 and a 120000 ms time-out, which is far longer
    // than discovery's 1000 ms.
    inv = parsed({"update", "198.18.1.10", "/tmp/fw.gpg"});
    EXPECT_EQ(inv.command, Command::Update);
    EXPECT_EQ(inv.file, "/tmp/fw.gpg");
    EXPECT_EQ(inv.port, 42000);
    EXPECT_EQ(inv.timeoutMs, 120000);
    // Options may come before the positional words and still be taken.
    inv = parsed({"update", "--port", "42001", "--timeout=5000", "198.18.1.10", "/tmp/fw.gpg"});
    EXPECT_EQ(inv.port, 42001);
    EXPECT_EQ(inv.timeoutMs, 5000);
}

// A lone "--help" names no command, so the general text is chosen through Command::None.
TEST(CliArgs, HelpForTheToolAndForEachCommand)
{
    EXPECT_TRUE(parsed({"--help"}).help);
    EXPECT_EQ(parsed({"--help"}).command, Command::None);
    for (const char *name : {"discover", "info", "set-net", "reboot", "update"}) {
        // Help wins over missing or wrong words.
        const Invocation inv = parsed({name, "--help"});
        EXPECT_TRUE(inv.help) << name;
        // Each command's text must carry its own usage line and also mention the two options for
        // choosing the local address.
        const std::string text = nolmak_cli::helpText(inv.command);
        EXPECT_NE(text.find(std::string("usage: nolmak ") + name), std::string::npos) << text;
        EXPECT_NE(text.find("--local-ip"), std::string::npos) << name;
        EXPECT_NE(text.find("--iface"), std::string::npos) << name;
    }
    EXPECT_NE(nolmak_cli::helpText(Command::None).find("set-net REMOTE dhcp"), std::string::npos);
}

TEST(CliArgs, RefusedCommandLines)
{
    // Each line here must fail with some error. The value 2147483648 is one past INT32_MAX, and
    // port 65536 is one past the 16-bit range. "--local-ip" together with "--iface" asks for the
    // local address twice. "--safe", "--max" and "--timeout" are refused where their command does
    // not take them.
    const std::vector<std::vector<std::string>> refused = {
        {},
        {"scan"},
        {"discover", "extra"},
        {"discover", "--timeout"},
        {"discover", "--timeout", "0"},
        {"discover", "--timeout", "-5"},
        {"discover", "--timeout", "10ms"},
        {"discover", "--timeout", "2147483648"},
        {"discover", "--max", "0"},
        {"discover", "--local-ip", "198.18.0.1", "--iface", "eth0"},
        {"discover", "--local-ip="},
        {"discover", "--safe"},
        {"info"},
        {"info", "198.18.1.10", "198.18.1.11"},
        {"info", "--timeout", "100", "198.18.1.10"}, // its time-out is the library's
        {"reboot", "--safe=1", "198.18.1.10"},
        {"set-net", "198.18.1.10"},
        {"set-net", "198.18.1.10", "198.18.1.50"},
        {"set-net", "198.18.1.10", "198.18.1.50", "255.254.0.0"},
        {"set-net", "198.18.1.10", "dhcp", "255.254.0.0", "198.18.0.1"},
        {"update", "198.18.1.10"},
        {"update", "198.18.1.10", "/tmp/fw.gpg", "--port", "65536"},
        {"update", "198.18.1.10", "/tmp/fw.gpg", "--port", "0"},
        {"update", "198.18.1.10", "/tmp/fw.gpg", "--max", "3"},
    };
    for (const std::vector<std::string> &args : refused) {
        Invocation inv;
        std::string error;
        // Joins the words with a trailing space each, only to name the failing case in the report;
        // an empty command line gives an empty name.
        std::string line;
        for (const std::string &a : args)
            line += a + " ";
        EXPECT_FALSE(parseArguments(args, inv, error)) << line;
        EXPECT_FALSE(error.empty()) << line;
    }
}

// Texts that the library would misread are refused before anything is sent, with
// a line that names the argument.
TEST(CliArgs, AddressesThatAreNoAddressesAreNamed)
{
    // Unlike the refusals above, each of these cases fixes the exact error text, which quotes the
    // word as it was given.
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"info", "198.18.1.300"},
         "invalid REMOTE '198.18.1.300': not an IPv4 address or a MAC address like 00:50:C2:52:88:99"},
        {{"reboot", "00:50:C2:52:01"},
         "invalid REMOTE '00:50:C2:52:01': not an IPv4 address or a MAC address like 00:50:C2:52:88:99"},
        {{"update", "00-50-C2-52-01-0A", "/tmp/fw.gpg"},
         "invalid REMOTE '00-50-C2-52-01-0A': not an IPv4 address or a MAC address like 00:50:C2:52:88:99"},
        {{"set-net", "198.18.1.10", "198.18.1.300", "255.254.0.0", "198.18.0.1"},
         "invalid ADDRESS '198.18.1.300': not a dotted IPv4 address"},
        {{"set-net", "198.18.1.10", "198.18.1.50", "255.254.0", "198.18.0.1"},
         "invalid NETMASK '255.254.0': not a dotted IPv4 address"},
        {{"set-net", "198.18.1.10", "198.18.1.50", "255.254.0.0", "gw"}, "invalid GATEWAY 'gw': not a dotted IPv4 address"},
        {{"discover", "--local-ip", "pc"}, "invalid --local-ip 'pc': not a dotted IPv4 address"},
        // Dotted text as the socket layer reads it: four parts, no leading zeros.
        {{"discover", "--local-ip", "198.018.0.1"}, "invalid --local-ip '198.018.0.1': not a dotted IPv4 address"},
        {{"discover", "--local-ip", "198.18.0.1."}, "invalid --local-ip '198.18.0.1.': not a dotted IPv4 address"},
        {{"discover", "--local-ip", "198..0.1"}, "invalid --local-ip '198..0.1': not a dotted IPv4 address"},
        {{"discover", "--local-ip", "198.18.0.1000"}, "invalid --local-ip '198.18.0.1000': not a dotted IPv4 address"},
        {{"discover", "--local-ip", "+1.2.3.4"}, "invalid --local-ip '+1.2.3.4': not a dotted IPv4 address"},
    };
    // The check is for exact equality, so any change to an error's wording must also be made here.
    for (const Case &c : cases) {
        Invocation inv;
        std::string error;
        EXPECT_FALSE(parseArguments(c.args, inv, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
    // Both forms of a camera address pass, in either letter case.
    EXPECT_EQ(parsed({"info", "00:50:c2:52:01:0a"}).remote, "00:50:c2:52:01:0a");
    // "--version" alone is accepted as a command line of its own.
    EXPECT_TRUE(parsed({"--version"}).version);
}

// The update's lines on standard error, in the order the readings come: an upload
// once per whole percent, anything else once per change, and a camera's text never
// steers the terminal.
TEST(ProgressLines, OneLinePerChange)
{
    // Going by the expected lines, each reading holds a kind, the bytes sent, the total bytes, the
    // camera's text, a percent and an error number.
    const struct {
        nolmak_cli::UpdateReading reading;
        const char *line;
    } steps[] = {
        {{NOLMAK_UPDATE_UPLOAD, 0, 0, "", 0, 0}, "nolmak: upload 0% (0 of 0 bytes)\n"},
        {{NOLMAK_UPDATE_UPLOAD, 10, 1000, "", 0, 0}, "nolmak: upload 1% (10 of 1000 bytes)\n"},
        {{NOLMAK_UPDATE_UPLOAD, 19, 1000, "", 0, 0}, ""},
        {{NOLMAK_UPDATE_UPLOAD, 1000, 1000, "", 0, 0}, "nolmak: upload 100% (1000 of 1000 bytes)\n"},
        {{NOLMAK_UPDATE_IN_PROGRESS, 0, 0, "copy", 10, 0}, "nolmak: camera installing 10% 'copy'\n"},
        {{NOLMAK_UPDATE_IN_PROGRESS, 0, 0, "copy", 10, 0}, ""},
        {{NOLMAK_UPDATE_IN_PROGRESS, 0, 0, "fl\x1b[2Jash", 60, 0}, "nolmak: camera installing 60% 'fl?[2Jash'\n"},
        {{NOLMAK_UPDATE_GET_FEED_ERROR, 0, 0, "Update thread: NTCP_client_stream_get failed", 0, 6},
         "nolmak: no feedback: Update thread: NTCP_client_stream_get failed (error 6)\n"},
        {{NOLMAK_UPDATE_FAILED, 0, 0, "", 100, 0}, "nolmak: camera failed 100% ''\n"},
        {{NOLMAK_UPDATE_DONE_REBOOT, 0, 0, "reboot", 100, 0}, "nolmak: camera done, rebooting 100% 'reboot'\n"},
    };
    // A single ProgressLines object is used across all the steps because it remembers what it last
    // printed, so the order of the steps decides the output. With 10 of 1000 bytes sent the line
    // reads 1%, and with 19 of 1000 the value is still 1% once rounded down, so no line is
    // printed. A repeated 10% 'copy' also prints nothing. In the camera's text, the escape byte
    // 0x1b is shown as '?' and the rest of the text is printed as it came.
    nolmak_cli::ProgressLines lines;
    for (const auto &step : steps)
        EXPECT_EQ(lines.lineFor(step.reading), step.line);
}

} // namespace

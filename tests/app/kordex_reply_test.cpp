// KORDEX answers as the program decodes them, and the camera file rewrite, from byte vectors.
#include "RecordingUserInterface.h"
#include "kordex/UDeviceIni.h"
#include "kordex/UKordexDevices.h"
#include "kordex/UKordexReader.h"
#include "kordex/UKordexReply.h"
#include "kordex/UWendaro.h"
#include "core/UDeviceTable.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Builds bytes from 32-bit words through the program's own word writer, so every layout built with
// it follows whatever byte order that writer uses, as the decoder under test expects.
QByteArray Words(std::initializer_list<std::uint32_t> words) {
  QByteArray b;
  for (std::uint32_t w : words) WriteWendaroWord(b, w);
  return b;
}

// One item: key, length, value padded to whole words.
QByteArray Item(std::uint32_t key, const QByteArray& value, std::uint32_t length = 0xFFFFFFFF) {
  // The pad count (4 - size % 4) % 4 is zero for a size already a multiple of four: a 5-byte value
  // gets 3 zero bytes, an 8-byte value none.
  QByteArray padded = value;
  padded.append((4 - value.size() % 4) % 4, '\0');
  // The default 0xFFFFFFFF means "announce the value's real size"; any other length lets a case
  // announce a length that disagrees with the bytes actually appended.
  return Words({key, length != 0xFFFFFFFF ? length : std::uint32_t(value.size())}) + padded;
}
// One-word item, so its length word is 4.
QByteArray WordItem(std::uint32_t key, std::uint32_t word) { return Item(key, Words({word})); }
// The text's zero byte is part of the value and of its length: "CAM1" is announced as 5 bytes and
// padded to 8.
QByteArray TextItem(std::uint32_t key, const QByteArray& text) { return Item(key, text + '\0'); }

// Six header words precede the payload; the first, 24, is the header's own size in bytes, and the
// last is the payload's byte count, which the decoder checks against what arrived.
QByteArray Answer(std::uint32_t command, const QByteArray& payload, std::uint32_t errorCode = 0) {
  return Words({24, command, 0xFFFFFFFF, 0, errorCode, std::uint32_t(payload.size())}) + payload;
}

// A camera's MAC in the byte order the answers carry it; the MAC tests below show it is written
// out as "00-11-22-33-44-55".
const QByteArray MacValue = QByteArray::fromHex("5544332211000000");

// Each camera the devices object decodes is handed to the lambda, which appends it to Found, so
// the tests count and inspect cameras there.
class KordexReplyTest : public ::testing::Test {
 protected:
  KordexReplyTest() { TestCoreApplication(); }

  // Handles a copy of exactly the answer's size, so that a read past it fails the sanitizer builds.
  TKordexAnswer Decode(const QByteArray& answer) {
    std::vector<unsigned char> bytes(answer.begin(), answer.end());
    return Devices.HandleKordexReply(bytes.data(), int(bytes.size()));
  }
  // Whole is true for an answer whose header and announced payload all arrived, even when it
  // carries an error code or answers another command, as the cases below show.
  bool Handle(const QByteArray& answer) { return Decode(answer).Whole; }

  // Members are built in declaration order, so UI, Wendaro and Found all exist before Devices
  // takes them; moving Devices above them would hand it members not yet constructed.
  TRecordingUserInterface UI;
  TFormWendaro Wendaro{UI};
  std::vector<TNetWorkInfo> Found;
  TKordexDevices Devices{Wendaro, UI, [this](const TNetWorkInfo& info) { Found.push_back(info); }};
};

TEST_F(KordexReplyTest, DiscoveryAnswerBecomesARowOfTheTable) {
  // Serial under key 0, MAC under 10000, IP under 10001, DHCP flag 0 under 10006, host name under
  // 10008; the four IP bytes as sent are the address's octets from last to first.
  const QByteArray payload = WordItem(0, 1234) + Item(10000, MacValue) +
                             Item(10001, QByteArray::fromHex("0A01A8C0")) + WordItem(10006, 0) +
                             TextItem(10008, "CAM1");
  ASSERT_TRUE(Handle(Answer(CMD_DISCOVER, payload)));
  ASSERT_EQ(Found.size(), 1u);
  const TNetWorkInfo& d = Found[0];
  EXPECT_EQ(d.ANPRType, ANPR_KORDEX);
  EXPECT_EQ(d.SerialNumber, 1234);
  // The record spells the MAC with dashes, while the table's MAC column below shows it with
  // colons.
  EXPECT_EQ(d.MACAddress, QStringLiteral("00-11-22-33-44-55"));
  EXPECT_EQ(d.IPAddress, QStringLiteral("192.168.1.10"));
  EXPECT_FALSE(d.DHCP);
  EXPECT_EQ(d.HostName, QStringLiteral("CAM1"));

  TDeviceTableModel table;
  // StoreDevice returns the row the device went into, which every cell check below reads.
  const int row = table.StoreDevice(d);
  EXPECT_EQ(table.Cell(row, colSN), QStringLiteral("1234"));
  EXPECT_EQ(table.Cell(row, colTYP), QStringLiteral("KORDEX"));
  EXPECT_EQ(table.Cell(row, colMACADDR), QStringLiteral("00:11:22:33:44:55"));
  EXPECT_EQ(table.Cell(row, colIPADDR), QStringLiteral("192.168.1.10"));
  EXPECT_EQ(table.Cell(row, colHOSTNAME), QStringLiteral("CAM1"));
  EXPECT_FALSE(table.DHCPCell(row));
}

TEST_F(KordexReplyTest, EveryKeyNumberOfAnItemIsRead) {
  const QByteArray netmask = Words({0xFFFFFF00});
  const QByteArray gateway = Words({0xC0A80101});
  // The first answer uses the 12000 family of keys plus the two firmware keys, and ends with the
  // unknown key 55555; the second mixes 14000 and 10000 keys for the same fields.
  const QByteArray first = WordItem(12000, 7) + Item(12001, MacValue) + WordItem(12002, 0x0A000005) +
                           Item(12003, netmask) + Item(12004, gateway) + WordItem(12005, 0x08080808) +
                           WordItem(12007, 1) + TextItem(12008, "A") + TextItem(12010, "desc") +
                           WordItem(10111, 2) + WordItem(10112, 6) + WordItem(55555, 9);
  const QByteArray second = WordItem(14017, 8) + Item(10000, MacValue) + WordItem(10002, 0xFFFF0000) +
                            WordItem(10003, 0x0A000001) + WordItem(10006, 1) + TextItem(14002, "B") +
                            TextItem(10010, "other");
  ASSERT_TRUE(Handle(Answer(CMD_DISCOVER, first)));
  ASSERT_TRUE(Handle(Answer(CMD_DISCOVER, second)));
  ASSERT_EQ(Found.size(), 2u);
  EXPECT_EQ(Found[0].SerialNumber, 7);
  EXPECT_EQ(Found[0].IPAddress, QStringLiteral("10.0.0.5"));
  EXPECT_EQ(Found[0].NetMask, QStringLiteral("255.255.255.0"));
  EXPECT_EQ(Found[0].Gateway, QStringLiteral("192.168.1.1"));
  EXPECT_TRUE(Found[0].DHCP);
  EXPECT_EQ(Found[0].HostName, QStringLiteral("A"));
  EXPECT_EQ(Found[0].Description, QStringLiteral("desc"));
  EXPECT_EQ(Found[0].Firmware, QStringLiteral("2.6"));  // the two firmware items, high.low
  EXPECT_EQ(Found[1].SerialNumber, 8);
  EXPECT_EQ(Found[1].NetMask, QStringLiteral("255.255.0.0"));
  EXPECT_EQ(Found[1].Gateway, QStringLiteral("10.0.0.1"));
  EXPECT_EQ(Found[1].HostName, QStringLiteral("B"));
  EXPECT_EQ(Found[1].Description, QStringLiteral("other"));
  // The second answer has no firmware items, so its Firmware stays empty rather than keeping
  // "2.6".
  EXPECT_TRUE(Found[1].Firmware.isEmpty());
}

TEST_F(KordexReplyTest, EachAnswerIsARecordOfItsOwn) {
  ASSERT_TRUE(Handle(Answer(CMD_DISCOVER, WordItem(0, 1234) + TextItem(10008, "FIRST") + WordItem(10006, 1) +
                                              WordItem(10003, 0x0A000001))));
  // No serial number (and a zero one), no host name, no gateway: nothing of the first camera.
  ASSERT_TRUE(Handle(Answer(CMD_DISCOVER, WordItem(0, 0) + Item(10000, MacValue))));
  ASSERT_EQ(Found.size(), 2u);
  // Serial 0 is taken as given, while host name, gateway and DHCP fall back to their defaults
  // instead of the first camera's values.
  EXPECT_EQ(Found[1].SerialNumber, 0);
  EXPECT_TRUE(Found[1].HostName.isEmpty());
  EXPECT_TRUE(Found[1].Gateway.isEmpty());
  EXPECT_FALSE(Found[1].DHCP);
  // A high item alone is the version's whole text; nothing of the first answer's version stays.
  ASSERT_TRUE(Handle(Answer(CMD_DISCOVER, WordItem(10111, 3) + WordItem(12000, 5))));
  ASSERT_TRUE(Handle(Answer(CMD_DISCOVER, WordItem(12000, 6))));
  // Only the high firmware item arrived, so the text is "3" with no dot; the next camera has no
  // firmware item and gets an empty text.
  EXPECT_EQ(Found[2].Firmware, QStringLiteral("3"));
  EXPECT_TRUE(Found[3].Firmware.isEmpty());
}

TEST_F(KordexReplyTest, AnswersThatDescribeNoCamera) {
  struct {
    const char* name;
    QByteArray answer;
    bool result;
  } cases[] = {
      {"23 bytes", Answer(CMD_DISCOVER, {}).left(23), false},
      {"shorter than its payload size says", Answer(CMD_DISCOVER, WordItem(0, 5)).chopped(1), false},
      {"error code 7", Answer(CMD_DISCOVER, WordItem(0, 5), 7), true},
      {"header size 28", Words({28, CMD_DISCOVER, 0, 0, 0, 0, 0}), true},
      {"payload size 0xFFF00", Words({24, CMD_DISCOVER, 0, 0, 0, 0xFFF00}) + QByteArray(0xFFF00, '\0'), true},
      {"reboot answer", Answer(CMD_REBOOT, WordItem(0, 5) + Item(10000, MacValue)), true},
      {"write answer", Answer(CMD_WRITE_FILE, WordItem(0, 5) + Item(10000, MacValue)), true},
  };
  // The first two answers are cut short and are not whole; the others arrive whole but add no
  // camera: an error code, a header size other than 24, a zero payload of 0xFFF00 bytes, or a
  // command other than discovery.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Handle(c.answer), c.result);
  }
  // None of the seven answers, whole or not, produced a camera.
  EXPECT_TRUE(Found.empty());
}

// Each case hands a bare payload to DecodeKordexItems with its exact byte count and compares the
// whole record with a default one that holds only the expected serial, MAC and host name, so any
// other field the walk touched would fail the case.
TEST(KordexItems, ItemWalkStaysInsideThePayload) {
  struct {
    const char* name;
    QByteArray payload;
    std::int32_t serial;
    const char* mac;
    const char* host;
  } cases[] = {
      {"length 5 puts the next item 16 bytes on",
       Words({10008, 5}) + QByteArray("ABCD\0\0\0\0", 8) + WordItem(0, 42), 42, "", "ABCD"},
      {"last item with fewer than 12 bytes left", WordItem(0, 42) + Words({10001, 4}), 42, "", ""},
      {"length past the payload ends the walk", Words({12000, 0xFFFFFFF0, 77}), 77, "", ""},
      {"text without a zero byte stops at the payload's end", Words({10008, 64}) + QByteArray("HOSTNAME"), 0, "",
       "HOSTNAME"},
      {"MAC length past the payload takes the bytes present", Words({10000, 400}) + MacValue, 0,
       "00-11-22-33-44-55", ""},
      {"markup and control characters stay plain text", TextItem(10008, "<b>CAM</b>\x01\t&amp;"), 0, "",
       "<b>CAM</b>\x01\t&amp;"},
  };
  // An item's length is rounded up to whole words: length 5 takes 8 value bytes, so the next item
  // starts 16 bytes on. Fewer than 12 bytes left end the walk; a length past the payload still
  // lets a word value present be read; text and MAC values take only the bytes actually present.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> bytes(c.payload.begin(), c.payload.end());
    TNetWorkInfo device;
    DecodeKordexItems(bytes.data(), std::uint32_t(bytes.size()), device);
    TNetWorkInfo expected;
    expected.SerialNumber = c.serial;
    expected.MACAddress = QString::fromLatin1(c.mac);
    expected.HostName = QString::fromLatin1(c.host);
    // The comparison goes through TNetWorkInfo's equality operator over the whole record.
    EXPECT_EQ(device, expected);
  }
}

// The first word in the first two cases becomes "ANPR" in any letter case; the second marker, only
// with its leading space and exact case, is removed with the next 15 characters, or with the rest
// of the text when fewer follow.
TEST(KordexItems, DescriptionIsCleaned) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"ZUNA 5 cam", "ANPR 5 cam"},
      {"zuna Zuna", "ANPR ANPR"},
      {"Cam Mirovant 0123456789ABCDEF rest", "CamEF rest"},  // " Mirovant" and 15 more characters
      {"Cam Mirovant 12", "Cam"},
      {"Cam mirovant", "Cam mirovant"},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanKordexDescription(QString::fromLatin1(c.in)), QLatin1String(c.out));
}

// KordexMacText writes the bytes before the last two, from the last to the first: 8 bytes give six
// pairs, 6 bytes give the four pairs "22-33-44-55", and 2 bytes leave nothing, so the result is
// empty.
TEST(KordexItems, MacValueIsWrittenMostSignificantByteFirst) {
  const auto mac = reinterpret_cast<const unsigned char*>(MacValue.constData());
  EXPECT_EQ(KordexMacText(mac, 8), QStringLiteral("00-11-22-33-44-55"));
  EXPECT_EQ(KordexMacText(mac, 6), QStringLiteral("22-33-44-55"));
  EXPECT_EQ(KordexMacText(mac, 2), QString());
}

// A file answer's payload is a length word and then that many file bytes padded to whole words;
// the file splits into lines at CR LF, LF or CR, and a final line break adds no empty line.
TEST_F(KordexReplyTest, OnlyAWholeFileAnswerDeliversTheFile) {
  struct {
    const char* name;
    QByteArray answer;
    std::optional<QStringList> lines;
  } cases[] = {
      {"CR LF, LF and CR end lines",
       Answer(CMD_READ_FILE, Words({16}) + QByteArray("[a]\r\nx=1\ny=2\rz\r\n\0\0\0\0", 20)),
       QStringList{"[a]", "x=1", "y=2", "z"}},
      {"empty lines stay", Answer(CMD_READ_FILE, Words({5}) + QByteArray("a\n\nb\n\0\0\0", 8)),
       QStringList{"a", "", "b"}},
      {"an empty file", Answer(CMD_READ_FILE, Words({0})), QStringList{}},
      // A file cut short would be written back as if whole: the read fails instead.
      {"a zero byte before the end", Answer(CMD_READ_FILE, Words({8}) + QByteArray("ab\0cd\nef", 8)), std::nullopt},
      {"a length word beyond the payload", Answer(CMD_READ_FILE, Words({1000}) + QByteArray("a=1\r\nb=2")),
       std::nullopt},
      {"a length word one past the payload", Answer(CMD_READ_FILE, Words({9}) + QByteArray("a=1\r\nb=2")),
       std::nullopt},
      {"no length word", Answer(CMD_READ_FILE, QByteArray()), std::nullopt},
      // Bytes after the payload are not the file's, even when the length word reaches them.
      {"a length word that reaches past the payload",
       Answer(CMD_READ_FILE, Words({12}) + QByteArray("a=1\r\nb=2")) + "\r\nc=3", std::nullopt},
  };
  // The length word is checked against the payload size from the header, not against the received
  // bytes, so a length of 9 over 8 bytes fails, and so does one of 12 reaching bytes appended
  // after the payload.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TKordexAnswer answer = Decode(c.answer);
    // Whole and File go together here: a read answer is whole only when a file came out of it.
    EXPECT_EQ(answer.Whole, c.lines.has_value());
    EXPECT_EQ(answer.File, c.lines);
  }
  // A refusal, or an answer to another command, brings no file, however its payload looks.
  const QByteArray file = Words({3}) + QByteArray("a=1\0", 4);
  // Error code 5 and the write command both give a whole answer without a file, though the payload
  // is a valid file of length 3.
  for (const QByteArray& other : {Answer(CMD_READ_FILE, file, 5), Answer(CMD_WRITE_FILE, file)}) {
    const TKordexAnswer answer = Decode(other);
    EXPECT_TRUE(answer.Whole);
    EXPECT_FALSE(answer.File);
  }
  EXPECT_TRUE(Found.empty());
}

TEST_F(KordexReplyTest, TheErrorCodeIsReadWheneverTheHeaderArrived) {
  // The reboot names the camera's error code even when the answer's payload fell short.
  const TKordexAnswer shortOfItsPayload = Decode(Words({24, CMD_REBOOT, 0, 0, 9, 8}));
  EXPECT_TRUE(shortOfItsPayload.Header.Valid);
  EXPECT_FALSE(shortOfItsPayload.Whole);
  EXPECT_EQ(shortOfItsPayload.Header.ErrorCode, 9u);
  // Five words are 20 bytes, short of the 24-byte header, so no header is valid.
  const TKordexAnswer noHeader = Decode(Words({24, CMD_REBOOT, 0, 0, 9}));
  EXPECT_FALSE(noHeader.Header.Valid);
  EXPECT_FALSE(noHeader.Whole);
}

// The reader takes words lowest byte first: bytes 1,0,0,0 give 1. After that word 6 bytes remain;
// Take(7) fails without moving, Take(5) hands a 5-byte sub-reader and leaves 1 byte, on which Word
// and Skip(2) fail and Skip(1) succeeds.
TEST(KordexReader, EveryReadStopsAtTheEndAndLeavesTheCursor) {
  const unsigned char bytes[] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0};
  TKordexReader reader(bytes, sizeof bytes);
  std::uint32_t word = 0;
  ASSERT_TRUE(reader.Word(word));
  EXPECT_EQ(word, 1u);
  TKordexReader part(nullptr, 0);
  EXPECT_FALSE(reader.Take(7, part));
  EXPECT_EQ(reader.Left(), 6u);
  ASSERT_TRUE(reader.Take(5, part));
  EXPECT_EQ(part.Left(), 5u);
  ASSERT_TRUE(part.Word(word));
  EXPECT_EQ(word, 2u);
  EXPECT_FALSE(part.Word(word));  // one byte is no word
  EXPECT_EQ(part.Left(), 1u);
  EXPECT_FALSE(reader.Word(word));
  EXPECT_FALSE(reader.Skip(2));
  EXPECT_TRUE(reader.Skip(1));
  EXPECT_EQ(reader.Left(), 0u);
  // A null pointer gives an empty reader whatever length is passed.
  EXPECT_EQ(TKordexReader(nullptr, 8).Left(), 0u);
}

TEST_F(KordexReplyTest, ASocketThatCannotBeOpenedIsAnErrorWithItsReason) {
  // Neither address can be bound, so the search throws; the test checks that the error text names
  // the address that failed.
  for (const char* address : {"198.18.7.7", "not-an-address"}) {
    SCOPED_TRACE(address);
    Wendaro.SetLocalAddress(QString::fromLatin1(address));
    try {
      Devices.SearchKordexDevices();
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(address), std::string::npos) << e.what();
    }
  }
}

// ------------------------------------------------------------ device.ini

TEST(DeviceIni, NetworkSettingsAreWrittenIntoTheCameraFile) {
  // The settings written into every case: host name, IP, net mask, gateway and DHCP on, which
  // appears as DHCP=1.
  TNetWorkInfo settings;
  settings.HostName = QStringLiteral("GATE");
  settings.IPAddress = QStringLiteral("10.0.0.9");
  settings.NetMask = QStringLiteral("255.255.0.0");
  settings.Gateway = QStringLiteral("10.0.0.1");
  settings.DHCP = true;
  struct {
    const char* name;
    QStringList in;
    QStringList out;
  } cases[] = {
      {"the documented example",
       {"[Network ETH_IMX_0]", "IP = 10.0.0.5", "NetMask=255.0.0.0", "; comment"},
       {"[Network ETH_IMX_0]", "IP=10.0.0.9", "NetMask=255.255.0.0", "Gateway=10.0.0.1", "DHCP=1", "",
        "[Device Parameters]", "NetBiosName=GATE", ""}},
      {"keys in any letter case are replaced in place",
       {"junk before any section", "[device parameters]", "\tnetbiosname = OLD ", "Other = x = y",
        "[NETWORK eth_imx_0]", "ip=1.2.3.4", "plain line", "dhcp=0", "", "[Extra]", "k=v"},
       {"[device parameters]", "NetBiosName=GATE", "Other=x = y", "", "[NETWORK eth_imx_0]", "IP=10.0.0.9",
        "plain line", "DHCP=1", "NetMask=255.255.0.0", "Gateway=10.0.0.1", "", "[Extra]", "k=v", ""}},
      {"keys that only begin with a written key stay",
       {"[Network ETH_IMX_0]", "IPv6=fe80::1", "DHCPTimeout=30", "NetMaskBits=16", "GatewayMetric=5",
        "[Device Parameters]", "NetBiosNameSuffix=x"},
       {"[Network ETH_IMX_0]", "IPv6=fe80::1", "DHCPTimeout=30", "NetMaskBits=16", "GatewayMetric=5",
        "IP=10.0.0.9", "NetMask=255.255.0.0", "Gateway=10.0.0.1", "DHCP=1", "", "[Device Parameters]",
        "NetBiosNameSuffix=x", "NetBiosName=GATE", ""}},
      {"a repeated key is written wherever it stands, in a repeated section too",
       {"[Network ETH_IMX_0]", "IP=1.1.1.1", "ip=2.2.2.2", "[Device Parameters]", "NetBiosName=A",
        "[Network ETH_IMX_0]", "IP=3.3.3.3", "DHCP=0"},
       {"[Network ETH_IMX_0]", "IP=10.0.0.9", "IP=10.0.0.9", "NetMask=255.255.0.0", "Gateway=10.0.0.1", "DHCP=1",
        "", "[Device Parameters]", "NetBiosName=GATE", "", "[Network ETH_IMX_0]", "IP=10.0.0.9", "DHCP=1", ""}},
      {"an empty file gets both sections",
       {},
       {"[Device Parameters]", "NetBiosName=GATE", "", "[Network ETH_IMX_0]", "IP=10.0.0.9",
        "NetMask=255.255.0.0", "Gateway=10.0.0.1", "DHCP=1", ""}},
  };
  // Sections and keys match in any letter case and keep their spelling; lines before the first
  // section and the comment line are dropped, plain lines stay; keys are written as Key=value
  // without spaces; keys missing from a section's first occurrence are appended at its end; every
  // section ends with one empty line; a missing section is appended.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RewriteDeviceIni(c.in, settings), c.out);
  }
}

TEST(DeviceIni, ALineBreakInAValueCannotForgeAKey) {
  TNetWorkInfo settings;
  settings.HostName = QStringLiteral("CAM\r\nIP=6.6.6.6");
  settings.IPAddress = QStringLiteral("10.0.0.9");
  const QStringList out = RewriteDeviceIni({"[Network ETH_IMX_0]", "IP=1.1.1.1"}, settings);
  // Each CR and LF in the host name becomes a space, so the name stays on its own NetBiosName line
  // and no separate IP line with the forged address appears.
  EXPECT_TRUE(out.contains(QStringLiteral("NetBiosName=CAM  IP=6.6.6.6")));
  EXPECT_FALSE(out.contains(QStringLiteral("IP=6.6.6.6")));
}

TEST(DeviceIni, TheHostNameIsWrittenInTheEncodingTheSearchReadsItIn) {
  // The lines hold the file's bytes one to one; the search reads the name as UTF-8.
  const QString utf8Name = QString::fromLatin1(QByteArray("Caf\xc3\xa9-Tor"));  // "Café-Tor" in UTF-8 bytes
  const QString latin1Name = QString::fromLatin1(QByteArray("Caf\xe9"));         // not UTF-8
  const struct {
    const char* name;
    QString held;      // the file's NetBiosName value
    QString hostName;  // as the settings panel holds it
    QString written;
  } cases[] = {
      {"an unchanged UTF-8 name keeps its bytes", utf8Name, QString::fromUtf8("Caf\xc3\xa9-Tor"), utf8Name},
      {"an unchanged name that is no UTF-8 keeps its bytes", latin1Name, QString::fromUtf8(QByteArray("Caf\xe9")),
       latin1Name},
      {"a changed name is written as UTF-8", QStringLiteral("OLD"), QString::fromUtf8("Stra\xc3\x9f" "e 5"),
       QString::fromLatin1(QByteArray("Stra\xc3\x9f" "e 5"))},
      {"a name beyond Latin-1 is written as UTF-8", QStringLiteral("OLD"), QString::fromUtf8("\xe2\x82\xac"),
       QString::fromLatin1(QByteArray("\xe2\x82\xac"))},
  };
  // A name equal to the held bytes read as UTF-8 keeps those bytes, even when they are not valid
  // UTF-8 and both sides hold the same replacement character; any other name is written as its
  // UTF-8 bytes, one per character.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TNetWorkInfo settings;
    settings.HostName = c.hostName;
    const QStringList out = RewriteDeviceIni({"[Device Parameters]", "NetBiosName=" + c.held}, settings);
    ASSERT_GE(out.size(), 2);
    // The section header is out[0], so the rewritten name line is out[1].
    EXPECT_EQ(out[1], QStringLiteral("NetBiosName=") + c.written);
  }
}

}  // namespace

// KIVO answers read into camera records, the update's progress lines and the update's and
// the search's failures before anything reaches the network.
#include "kivo/UKIVO.h"

#include "RecordingUserInterface.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <stdexcept>

namespace {

TNetWorkInfo Kivo(const QString& ip, std::int32_t serial, const QString& mac, const QString& description) {
  TNetWorkInfo info;
  info.ANPRType = ANPR_KIVO;
  info.IPAddress = ip;
  info.SerialNumber = serial;
  info.MACAddress = mac;
  info.Description = description;
  return info;
}

TEST(ParseKIVOAnswer, LinesBecomeFields) {
  const QString ip = QStringLiteral("192.168.1.50");
  const struct {
    const char* name;
    QByteArray answer;
    TNetWorkInfo expected;
  } cases[] = {
      {"three lines", "S/N: 1234\r\nMAC: 00:11:22:33:44:55\r\nModel: X2",
       Kivo(ip, 1234, "00:11:22:33:44:55", "X2")},
      {"LF and CR breaks, final break, padding", "Model:\t X2 \nMAC:  AA:BB \rS/N:  -7 \r\n",
       Kivo(ip, -7, "AA:BB", "X2")},
      {"one line: the description as it is", "  KIVO at gate 3 ", Kivo(ip, 0, "", "  KIVO at gate 3 ")},
      {"one line with its break", "S/N: 99\r\n", Kivo(ip, 0, "", "S/N: 99\r\n")},
      {"serial that is no number", "S/N: 12ab\nModel: X", Kivo(ip, 0, "", "X")},
      {"serial beyond 32 bits", "S/N: 4294967296\nModel: X", Kivo(ip, 0, "", "X")},
      {"blank before a prefix", " S/N: 5\n MAC: AA\nModel: X", Kivo(ip, 0, "", "X")},
      {"prefixes are case-sensitive", "s/n: 5\nmac: AA\nmodel: X", Kivo(ip, 0, "", "")},
      {"a later line wins", "S/N: 1\nS/N: 2\nModel: A\nModel: B", Kivo(ip, 2, "", "B")},
      {"a zero byte ends the text", QByteArray("S/N: 1\nModel: A\0Model: B", 24), Kivo(ip, 1, "", "A")},
      {"only a zero byte", QByteArray("\0", 1), Kivo(ip, 0, "", "")},
      {"bytes above 127", "Model: Kam\xe9ra\nS/N: 3", Kivo(ip, 3, "", QString::fromLatin1("Kam\xe9ra"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseKIVOAnswer(c.answer, ip), c.expected);
  }
}

class KivoForm : public ::testing::Test {
 protected:
  KivoForm() { TestCoreApplication(); }
  TRecordingUserInterface UI;
  TFormKIVO Form{UI};
};

TEST_F(KivoForm, EmptyDatagramIsNoAnswer) {
  QList<TNetWorkInfo> found;
  Form.StartSearch(QStringLiteral("127.0.0.1"), 60000, [&](const TNetWorkInfo& i) { found << i; });
  Form.UDPRXUDPRead(QByteArray(), QHostAddress(QStringLiteral("127.0.0.2")));
  EXPECT_TRUE(found.isEmpty());
  Form.UDPRXUDPRead(QByteArrayLiteral("Model: X\nS/N: 1"), QHostAddress(QStringLiteral("127.0.0.2")));
  Form.UDPRXUDPRead(QByteArrayLiteral("Model: X\nS/N: 1"), QHostAddress(QStringLiteral("127.0.0.2")));
  ASSERT_EQ(found.size(), 2) << "duplicates are the table's business";
  EXPECT_EQ(found[0], Kivo("127.0.0.2", 1, "", "X"));
  Form.StopSearch();
  EXPECT_FALSE(Form.IsSearching());
}

TEST_F(KivoForm, SearchOnAnAddressThatIsNotHereIsAnErrorAndOpensNoWindow) {
  for (const char* address : {"198.51.100.7", "not an address", "::1"}) {
    SCOPED_TRACE(address);
    EXPECT_THROW(Form.StartSearch(QString::fromLatin1(address), 1500, {}), std::runtime_error);
    EXPECT_FALSE(Form.IsSearching());
  }
}

TEST_F(KivoForm, ProgressLineIsBothTextsTrimmedAndNothingWhenEmpty) {
  Form.AppendProgress(QStringLiteral("  pscp 100%\r\n"), QStringLiteral("\twarning \n"));
  Form.AppendProgress(QStringLiteral(" \r\n"), QString());
  Form.AppendProgress(QString(), QStringLiteral("only error\n"));
  EXPECT_EQ(UI.Progress, QStringList({"pscp 100%warning", "only error"}));
}

TEST_F(KivoForm, MissingToolFileEndsTheUpdateWithTheBusyWindowClosed) {
  QTemporaryDir folder;
  const TPuttyInfo info{QStringLiteral("198.18.1.10"), folder.path() + u'/', QStringLiteral("kivo"),
                        QStringLiteral("secret")};
  try {
    Form.UpdateDevice(info, folder.filePath("update.sh"));
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromLocal8Bit(e.what()), "Cannot find file " + folder.path() + "/plink");
  }
  EXPECT_EQ(UI.BusyPrompts, QStringList({"Update busy. This will take several minutes"}));
  EXPECT_EQ(UI.HideCount, 1);
  EXPECT_TRUE(UI.Errors.isEmpty());
  EXPECT_TRUE(UI.Informations.isEmpty());
}

}  // namespace

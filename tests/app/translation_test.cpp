// Nothing the user reads escapes translation: the catalogues hold every marked text, translated,
// and no text the user reads is left unmarked.
#include "test_path.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path kApp = APP_SOURCE_DIR;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// ---- lupdate over the sources, on copies of the shipped catalogues --------------------------

// Each catalogue, brought in step with the sources by lupdate, still has every entry translated
// (a new text comes in unfinished) and none left over (a text gone from the sources stays as
// vanished). Line numbers are not kept, so a moved text changes nothing.
TEST(TranslationTest, CataloguesMatchTheSources) {
  const fs::path work = fs::temp_directory_path() / ("vistello-lupdate-" + std::to_string(::getpid()));
  fs::create_directories(work);
  int catalogues = 0;
  for (const auto& entry : fs::directory_iterator(kApp / "translations")) {
    if (entry.path().extension() != ".ts") continue;
    ++catalogues;
    const fs::path copy = work / entry.path().filename();
    fs::copy_file(entry.path(), copy, fs::copy_options::overwrite_existing);
    const std::string command = std::string(LUPDATE) + " -silent -locations none -I '" + kApp.string() + "' '" +
                                kApp.string() + "' -ts '" + copy.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string text = ReadAll(copy);
    for (const char* state : {"type=\"unfinished\"", "type=\"vanished\"", "type=\"obsolete\""}) {
      const std::size_t at = text.find(state);
      EXPECT_EQ(at, std::string::npos)
          << entry.path().filename() << " has an entry " << state << " after lupdate (run the target "
          << "vistello_lupdate and translate it):\n"
          << text.substr(text.rfind("<message", at), text.find("</message>", at) - text.rfind("<message", at));
    }
    // What lupdate writes is what is shipped: no entry differs but by the order lupdate keeps.
    EXPECT_EQ(text, ReadAll(entry.path())) << entry.path().filename() << " is not as lupdate writes it";
  }
  EXPECT_GE(catalogues, 3);
  fs::remove_all(work);
}

// ---- literals the user reads that no translation call marks --------------------------------

struct TLiteral {
  std::string Text;    // as written between the quotes, escapes unread
  std::string Before;  // the code just before it, blanks removed but between two names
  int Line = 0;
};

bool Name(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The string literals of a C++ source, comments and character literals left out; a literal
// that continues one before it (adjacent literals) counts as part of that one.
std::vector<TLiteral> Literals(const std::string& source) {
  std::vector<TLiteral> out;
  std::string code;  // the code read so far, without blanks, comments and literals' texts
  int line = 1;
  bool continues = false;
  bool blank = false;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (c == '\n') ++line;
    if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
      while (i < source.size() && source[i] != '\n') ++i;
      ++line;
      continue;
    }
    if (c == '/' && i + 1 < source.size() && source[i + 1] == '*') {
      for (i += 2; i + 1 < source.size() && !(source[i] == '*' && source[i + 1] == '/'); ++i)
        if (source[i] == '\n') ++line;
      ++i;
      continue;
    }
    if (source.compare(i, 8, "#include") == 0) {  // a header's name is no text
      while (i < source.size() && source[i] != '\n') ++i;
      ++line;
      continue;
    }
    if (c == '\'') {
      for (++i; i < source.size() && source[i] != '\''; ++i)
        if (source[i] == '\\') ++i;
      code += "'c'";
      continue;
    }
    if (c == '"') {
      std::string text;
      for (++i; i < source.size() && source[i] != '"'; ++i) {
        if (source[i] == '\\') text += source[i++];
        text += source[i];
      }
      if (continues && !out.empty()) {
        out.back().Text += text;
      } else {
        out.push_back({text, code.substr(code.size() > 80 ? code.size() - 80 : 0), line});
      }
      continues = true;
      code += "\"\"";
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      blank = true;
      continue;
    }
    continues = false;
    // One blank stays between two names ("return tr"), so that a name is read whole.
    if (blank && !code.empty() && Name(code.back()) && Name(c)) code += ' ';
    blank = false;
    code += c;
  }
  return out;
}

// The literal is a source text of the catalogues, the context or comment of one, or a code.
bool Marked(const TLiteral& literal) {
  static const std::regex marks(
      R"((\btr\(|\btranslate\(|\btranslate\(""(,"")?,|QT_TR_NOOP\(|QT_TRANSLATE_NOOP\(|QT_TRANSLATE_NOOP\("",|\btr\("",)$)");
  return std::regex_search(literal.Before, marks);
}

// What the user reads: a literal of two words or more, or one handed to a call that shows it.
bool ShownToTheUser(const TLiteral& literal) {
  static const std::regex words(R"([A-Za-z]{2,}[ ]+[A-Za-z]{2,})");
  static const std::regex shown(
      R"((setText|setWindowTitle|setToolTip|setPlaceholderText|addMenu|addAction|addTab|QLabel|QPushButton|QCheckBox|ShowError|ShowInformation|ShowMessage|Confirm|ConfirmRisk|ShowBusy|AppendProgress|Note|Usage|Failed|Fail|runtime_error|Status|missing)\((QStringLiteral\(|QLatin1String\(|QString::fromUtf8\()?$)");
  static const std::regex letter("[A-Za-z]");
  return std::regex_search(literal.Text, words) ||
         (std::regex_search(literal.Text, letter) && std::regex_search(literal.Before, shown));
}

// Texts with words that the user never reads as prose, or that must stay as they are.
const std::set<std::string>& Allowed() {
  static const std::set<std::string> allowed{
      // Names: the product's, the title of every window and message box, and the fixed row of
      // the interface list, which the settings file stores as the chosen interface.
      "TOVRA VISTELLO", "All networks",
      // What the cameras and their tools read or write: the search greeting, device.ini's
      // sections, the commands run on a KIVO camera.
      "Hello TOVRA ANPR KIVO", "Device Parameters", "Network ETH_IMX_0", "test login && echo ok",
      "systemctl is-active anprServer", "systemctl stop anprServer 2> /dev/null",
      "systemctl start anprServer",
      // PuTTY's own words, looked for in its output.
      "If you trust this host", "If you were expecting this change",
      // What scripts read from vistello-cli: the summary on standard output after the
      // per-camera lines.
      "%1 of %2 cameras updated, %3 failed\\n",
  };
  return allowed;
}

std::vector<std::string> Unmarked(const std::string& source) {
  std::vector<std::string> found;
  for (const TLiteral& literal : Literals(source))
    if (!Marked(literal) && ShownToTheUser(literal) && !Allowed().count(literal.Text))
      found.push_back(std::to_string(literal.Line) + ": \"" + literal.Text + "\"");
  return found;
}

TEST(TranslationTest, CheckerTellsMarkedFromUnmarkedTexts) {
  const struct {
    const char* Source;
    bool Flagged;
  } cases[] = {
      {R"(label->setText(tr("Set IP"));)", false},
      {R"(FUI.ShowError(QCoreApplication::translate("TDiscoveryCore", "Error: %1").arg(e));)", false},
      {R"(addressRow(QT_TR_NOOP("IP address:"), EditIP, "EditIP");)", false},
      {R"(const char* h[] = {QT_TRANSLATE_NOOP("TDeviceTableModel", "MAC address")};)", false},
      {R"(tr("Error", "the first word of every error message"))", false},
      {R"(x = QCoreApplication::translate("Ctx",
             "first line "
             "second line");)", false},
      {R"(// FUI.ShowError(QStringLiteral("only a comment"));)", false},
      {R"(edit->setObjectName(QStringLiteral("EditIP"));)", false},
      {R"(grid->addWidget(new QLabel(QStringLiteral("."), panel));)", false},
      {R"(return QStringLiteral("Update status");)", true},
      {R"(return tr("Update status");)", false},
      {R"(return QStringLiteral("%1.%2.%3.%4").arg(a, b, c, d);)", false},
      {R"(label->setText(QStringLiteral("Netmask:"));)", true},
      {R"(FUI.ShowError(QStringLiteral("Reboot now?"));)", true},
      {R"(const QString t = QStringLiteral("camera not found");)", true},
      {R"(throw std::runtime_error("bad");)", true},
      {R"(x = QStringLiteral("first "
                          "second line");)", true},
  };
  for (const auto& c : cases) EXPECT_EQ(!Unmarked(c.Source).empty(), c.Flagged) << c.Source;
}

TEST(TranslationTest, EveryTextTheUserReadsIsMarked) {
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kApp)) {
    const fs::path& path = entry.path();
    if (path.extension() != ".cpp" && path.extension() != ".h") continue;
    // The developers' screenshot tool, whose messages only they read.
    if (path.filename() == "screenshot.cpp") continue;
    ++files;
    for (const std::string& text : Unmarked(ReadAll(path)))
      ADD_FAILURE() << fs::relative(path, kApp).string() << ":" << text
                    << " is shown to the user but not marked for translation (tr, "
                       "QCoreApplication::translate or QT_TRANSLATE_NOOP)";
  }
  EXPECT_GT(files, 50);
}

}  // namespace

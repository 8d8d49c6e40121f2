// A stand-in for the window behind the logic-window seam, for tests that run the program's
// logic headless: it records what the logic shows and answers as the test says.
#pragma once

#include "base/UUserInterface.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// One application object for tests that need only the core's event loop. Update logs go to a
// scratch state folder of the test process, never the user's.
inline QCoreApplication& TestCoreApplication() {
  if (QCoreApplication::instance() != nullptr) return *QCoreApplication::instance();
  static QTemporaryDir state;
  qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
  static int argc = 1;
  static char name[] = "vistello_core_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return *app;
}

// Records everything the logic shows and answers confirmations as the test says.
class TRecordingUserInterface final : public TUserInterface {
 public:
  QStringList Errors, Informations, Messages, Questions, BusyPrompts, Progress, WebPages;
  bool ConfirmAnswer = true;
  QString ChosenFile;

  // An update's messages name its log after the text: the log goes to LogFiles, once.
  void ShowError(const QString& text) override { Errors << WithoutLog(text); }
  void ShowInformation(const QString& text) override { Informations << WithoutLog(text); }
  QStringList LogFiles;
  QString WithoutLog(const QString& text) {
    const qsizetype at = text.lastIndexOf(QStringLiteral("\n\nLog: "));
    if (at < 0) return text;
    if (!LogFiles.contains(text.mid(at + 7))) LogFiles << text.mid(at + 7);
    return text.left(at);
  }
  void ShowMessage(const QString& text) override { Messages << text; }
  bool Confirm(const QString& text) override {
    Questions << text;
    return ConfirmAnswer;
  }
  bool ConfirmRisk(TRisk risk, const QString& text) override {
    if (risk == TRisk::NewHostKey) {
      HostKeyQuestions << text;
      return AcceptNewHostKey;
    }
    AddressQuestions << text;
    return AcceptTakenAddress;
  }
  QStringList HostKeyQuestions, AddressQuestions;
  bool AcceptNewHostKey = false;
  bool AcceptTakenAddress = false;
  void ShowBusy(const QString& prompt) override { BusyPrompts << prompt; }
  void HideBusy() override { ++HideCount; }
  void AppendProgress(const QString& text) override { Progress << text; }
  // The readings as their text.
  QStringList Readings;
  void ShowProgress(const TProgressReading& reading) override { Readings << ProgressText(reading); }
  QString ChooseFile(const QString&, const QString&, const QString&) override {
    ++FileChoices;
    return ChosenFile;
  }
  void OpenWebPage(const QString& url) override { WebPages << url; }
  bool AskNewDevice(TNetWorkInfo& info) override {
    if (WhileAsked) WhileAsked();
    info = NewDevice;
    return NewDeviceConfirmed;
  }
  std::function<void()> WhileAsked;  // runs while the dialog would be open, inside the command
  TNetWorkInfo NewDevice;
  bool NewDeviceConfirmed = false;
  int HideCount = 0;
  int FileChoices = 0;  // times the file dialog was shown
};

// A camera record as a back-end would deliver it, on a /24 network with gateway .1.
inline TNetWorkInfo Camera(TANPRType family, const QString& mac, const QString& ip, const QString& host = {},
                           const QString& description = {}, int serial = 0) {
  TNetWorkInfo info;
  info.ANPRType = family;
  info.SerialNumber = serial;
  info.MACAddress = mac;
  info.IPAddress = ip;
  info.NetMask = "255.255.255.0";
  info.Gateway = "192.168.1.1";
  info.HostName = host;
  info.Description = description;
  return info;
}

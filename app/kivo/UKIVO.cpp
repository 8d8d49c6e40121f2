#include "kivo/UKIVO.h"

#include "kivo/UHostKeys.h"
#include "base/UText.h"

#include <QCoreApplication>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QScopeGuard>
#include <QStringList>
#include <QVariant>

#include <stdexcept>

namespace {

const QByteArray Greeting = QByteArrayLiteral("Hello TOVRA ANPR KIVO");
const QHostAddress GreetingGroup(QStringLiteral("239.192.13.230"));
constexpr quint16 GreetingPort = 4800;
constexpr int GreetingTimeToLive = 8;
constexpr qint64 AnswerBufferSize = 8192;
constexpr int ReadBudgetMs = 50;

const QString RemoteScript = QStringLiteral("/tmp/kivo.sh");
constexpr std::uint32_t ToolTimeoutMs = 3600000;
// The start of the service after an update that was stopped: the user is waiting for the end.
constexpr std::uint32_t ClosingStartTimeoutMs = 5000;
const QString StartService = QStringLiteral("systemctl start anprServer");
const QString ServiceRunning = QStringLiteral("active");

// The update's sequence, in its order; stop and start run only for a service that runs.
enum class TUpdateStep { LogIn, Copy, Status, Stop, Chmod, Script, Start };
constexpr int UpdateStepCount = 7;

QString UpdateStepName(TUpdateStep step) {
  static const char* const names[UpdateStepCount] = {"log-in", "copy", "status", "stop", "chmod", "script", "start"};
  return QLatin1String(names[static_cast<int>(step)]);
}

std::int32_t SerialNumberOf(const QString& text) {
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  return ok ? value : 0;
}

[[noreturn]] void SearchFailed(const QString& what, const QAbstractSocket& socket) {
  throw std::runtime_error(
      QCoreApplication::translate("TFormKIVO", "KIVO search: %1: %2").arg(what, socket.errorString()).toLocal8Bit().toStdString());
}

}  // namespace

TNetWorkInfo ParseKIVOAnswer(QByteArrayView datagram, const QString& senderAddress) {
  TNetWorkInfo info;
  info.Reset();
  info.ANPRType = ANPR_KIVO;
  info.IPAddress = senderAddress;
  const qsizetype zero = datagram.indexOf('\0');
  // Single-byte text: bytes of 128 and above stand for the same code points.
  const QString text = QString::fromLatin1(zero < 0 ? datagram : datagram.first(zero));
  const QStringList lines = SplitLines(text);
  if (lines.size() < 2) {
    info.Description = text;
    return info;
  }
  for (const QString& line : lines) {
    if (line.startsWith(QLatin1String("S/N:")))
      info.SerialNumber = SerialNumberOf(TrimControl(line.mid(4)));
    else if (line.startsWith(QLatin1String("MAC:")))
      info.MACAddress = TrimControl(line.mid(4));
    else if (line.startsWith(QLatin1String("Model:")))
      info.Description = TrimControl(line.mid(6));
  }
  return info;
}

TKIVOSearch::TKIVOSearch(const QString& address, int windowMs, TDeviceCallback callback)
    : FWindowMs(windowMs), FCallback(std::move(callback)), FBuffer(AnswerBufferSize) {
  const QHostAddress local = address.isEmpty() ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(address);
  if (local.protocol() != QAbstractSocket::IPv4Protocol)
    throw std::runtime_error(
        QCoreApplication::translate("TFormKIVO", "KIVO search: not an IPv4 interface address: %1").arg(address).toLocal8Bit().toStdString());
  // Datagrams on the camera network go straight out, never through a proxy the system names.
  FSocket.setProxy(QNetworkProxy::NoProxy);
  // One socket sends every greeting and takes the answers, which come back to the greeting's
  // source.
  if (!FSocket.bind(local, 0))
    SearchFailed(QCoreApplication::translate("TFormKIVO", "cannot bind to %1").arg(local.toString()), FSocket);
  FSocket.setSocketOption(QAbstractSocket::MulticastTtlOption, GreetingTimeToLive);
  FSocket.setSocketOption(QAbstractSocket::MulticastLoopbackOption, 0);
  FSocket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, AnswerReceiveBufferBytes);
  // The greeting leaves through the interface of the address, also when a search runs on
  // several interfaces at once.
  if (!address.isEmpty()) {
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces())
      for (const QNetworkAddressEntry& entry : nic.addressEntries())
        if (entry.ip() == local) FSocket.setMulticastInterface(nic);
  }
  // A waiting answer wakes the thread's wait; Running() reads it.
  FWake.setSingleShot(true);
  FClock.start();
  FProbes.TakeDue(0);
  Send();
  ArmWake();
}

void TKIVOSearch::Send() {
  if (FSocket.writeDatagram(Greeting, GreetingGroup, GreetingPort) != Greeting.size())
    SearchFailed(QCoreApplication::translate("TFormKIVO", "cannot send the greeting"), FSocket);
}

bool TKIVOSearch::Running() {
  if (FOver) return false;
  const bool more = DrainDatagrams(FSocket, FBuffer, ReadBudgetMs,
                                   [this](const char* data, qint64 size, const QHostAddress& from, quint16) {
                                     // A failure while one answer is handled drops that answer only.
                                     try {
                                       Take(QByteArrayView(data, size), from);
                                     } catch (const std::exception&) {
                                     }
                                   });
  const qint64 now = FClock.elapsed();
  if (now >= FWindowMs) {
    Cancel();
    return false;
  }
  if (FProbes.TakeDue(now) > 0) Send();
  if (more) FWake.start(0);
  ArmWake();
  return true;
}

void TKIVOSearch::ArmWake() {
  if (FWake.isActive()) return;
  const qint64 now = FClock.elapsed();
  qint64 next = FWindowMs - now;
  const int probe = FProbes.MsToNext(now);
  if (probe >= 0) next = std::min<qint64>(next, probe);
  FWake.start(int(std::max<qint64>(0, next)));
}

void TKIVOSearch::Cancel() {
  FOver = true;
  FWake.stop();
  FSocket.close();
}

void TKIVOSearch::Take(QByteArrayView datagram, const QHostAddress& sender) {
  if (datagram.isEmpty()) return;
  const QPair<quint32, size_t> key(sender.toIPv4Address(), qHash(datagram));
  if (FTaken.contains(key)) return;
  FTaken.insert(key);
  FAnswer = ParseKIVOAnswer(datagram, sender.toString());
  if (FCallback) FCallback(FAnswer);
}

TFormKIVO::TFormKIVO(TUserInterface& ui, QObject* parent) : QObject(parent), FUI(ui) {
  setObjectName(QStringLiteral("FormKIVO"));
}

void TFormKIVO::StartSearch(const QString& address, int windowMs, TDeviceCallback callback) {
  FSearch.reset();
  FSearch = std::make_unique<TKIVOSearch>(address, windowMs, std::move(callback));
}

bool TFormKIVO::IsSearching() { return FSearch && FSearch->Running(); }

void TFormKIVO::StopSearch() {
  if (FSearch) FSearch->Cancel();
}

void TFormKIVO::UDPRXUDPRead(QByteArrayView datagram, const QHostAddress& sender) {
  if (FSearch) FSearch->Take(datagram, sender);
}

// Both by value: the window's events run during the update, and a field the user changes then
// must not change the update under way.
bool TFormKIVO::UpdateDevice(const TPuttyInfo info, const QString updateFile, TUserInterface* ui) {
  TUserInterface& view = ui != nullptr ? *ui : FUI;
  FUpdateUI = &view;
  const auto back = qScopeGuard([this] { FUpdateUI = nullptr; });
  bool ok = true;
  bool serviceWasActive = false;
  QString error;
  view.ShowBusy(QCoreApplication::translate("TFormKIVO", "Update busy. This will take several minutes"));
  {
    const auto hideBusy = qScopeGuard([&view] { view.HideBusy(); });
    // Declared before the tool runs, so its folder goes after every run has ended.
    TToolSession session;
    TPutty putty;
    putty.PuttyPath = info.ToolFolder;
    putty.Username = info.User;
    putty.RemoteHost = info.Host;
    const TOutputCallback progress = [this](const QString& output, const QString& errorOutput) {
      AppendProgress(output, errorOutput);
    };
    const auto run = [&](const QString& command) {
      return putty.RunCommand(command, ToolTimeoutMs, progress);
    };
    // The busy window names the step of the sequence that runs.
    const auto step = [&view](TUpdateStep which) {
      view.ShowProgress(TProgressReading::SequenceStep(static_cast<int>(which) + 1, UpdateStepCount,
                                                       UpdateStepName(which)));
    };
    QString reason;
    if (!session.Open(info.Password, reason))
      throw std::runtime_error(QCoreApplication::translate("TFormKIVO", "Cannot make a private folder for the SSH tools: %1").arg(reason).toLocal8Bit().toStdString());
    putty.PasswordFile = session.PasswordFile();
    putty.HomeFolder = session.Folder();
    const THostKeys hostKeys(HostKeyFile);
    const QString camera = info.MACAddress.isEmpty() ? info.Host : info.MACAddress;
    const QString recordedKey = HostKeyFile.isEmpty() ? QString() : hostKeys.Find(camera);
    putty.HostKey = recordedKey;

    step(TUpdateStep::LogIn);
    bool loggedIn = run(QStringLiteral("test login && echo ok"));
    QString loginError = putty.GetErrorOutput();  // the key check below runs the tool again
    if (!loggedIn && !recordedKey.isEmpty()) {
      // The tool refuses a camera whose key is not the recorded one before it sends the
      // password; the key the camera shows now tells that case from a failed log-in.
      const QString shownKey = putty.ReadHostKey(ToolTimeoutMs);
      if (!shownKey.isEmpty() && shownKey != recordedKey) {
        const QString changed = QCoreApplication::translate("TFormKIVO", "ANPR KIVO: the camera's SSH host key has changed\n"
                                               "recorded: %1\nnow: %2")
                                    .arg(recordedKey, shownKey);
        if (view.ConfirmRisk(TUserInterface::TRisk::NewHostKey, QCoreApplication::translate("TFormKIVO", "%1\n\nAccept the new key and update?").arg(changed))) {
          hostKeys.Record(camera, shownKey);
          putty.HostKey = shownKey;
          loggedIn = run(QStringLiteral("test login && echo ok"));
          loginError = putty.GetErrorOutput();
        } else {
          ok = false;
          error = changed;
        }
      }
    }
    if (ok && !loggedIn) {
      ok = false;
      error = QCoreApplication::translate("TFormKIVO", "ANPR KIVO: failed to login:\n%1").arg(loginError);
    }
    // First contact: the key the tool asked about and was told to trust is the camera's from
    // now on, and every later run of this update holds the camera to it.
    if (ok && putty.HostKey.isEmpty() && !putty.GetReportedHostKey().isEmpty()) {
      putty.HostKey = putty.GetReportedHostKey();
      if (!HostKeyFile.isEmpty()) hostKeys.Record(camera, putty.HostKey);
    }
    if (ok) {
      putty.LocalFile = updateFile;
      putty.RemoteFile = RemoteScript;
      step(TUpdateStep::Copy);
      if (!putty.UploadFile(ToolTimeoutMs, progress)) {
        ok = false;
        error = QCoreApplication::translate("TFormKIVO", "ANPR KIVO: failed to copy update file to camera");
      }
    }
    if (ok) {
      step(TUpdateStep::Status);
      // The service's state is its answer, also when it comes with a non-zero exit status, as
      // it does for any state but "active".
      const bool answered = run(QStringLiteral("systemctl is-active anprServer")) ||
                            (putty.GetExitStatus() > 0 && !putty.GetOutput().isEmpty());
      if (!answered) {
        ok = false;
        error = QCoreApplication::translate("TFormKIVO", "ANPR KIVO: failed to check status anprServer");
      } else {
        serviceWasActive = TrimControl(putty.GetOutput()) == ServiceRunning;
      }
    }
    // An update that ends early from here on (stopped by the user, or by an error) still
    // starts the service it stopped, once and briefly, so that the camera is not left without it.
    // Whatever ends the try below ends it before its start has finished.
    bool serviceStopped = false;
    try {
      // A failed stop changes nothing: the script runs all the same.
      if (serviceWasActive) {
        step(TUpdateStep::Stop);
        serviceStopped = true;  // also when the run is cut short: the camera may have done it
        run(QStringLiteral("systemctl stop anprServer 2> /dev/null"));
      }
      if (ok) step(TUpdateStep::Chmod);
      if (ok && !run(QStringLiteral("chmod +x ") + RemoteScript)) {
        ok = false;
        error = QCoreApplication::translate("TFormKIVO", "ANPR KIVO: failed to chmod");
      }
      if (ok) step(TUpdateStep::Script);
      if (ok && !run(RemoteScript)) {
        ok = false;
        error = QCoreApplication::translate("TFormKIVO", "ANPR KIVO: failed install update\n%1").arg(putty.GetErrorOutput());
      }
      // The service is started again even when the update failed.
      if (serviceWasActive) step(TUpdateStep::Start);
      if (serviceWasActive && !run(StartService)) {
        ok = false;
        error = QCoreApplication::translate("TFormKIVO", "ANPR KIVO: failed to start");
      }
    } catch (...) {
      if (serviceStopped) {
        try {
          const TRunDespiteStop closing;
          step(TUpdateStep::Start);
          putty.RunCommand(StartService, ClosingStartTimeoutMs, progress);
        } catch (...) {
          // What ended the update is what the caller learns.
        }
      }
      throw;
    }
  }
  if (ok)
    view.ShowInformation(QCoreApplication::translate("TFormKIVO", "Update finished. Device is restarting ..."));
  else
    view.ShowError(error);
  return ok;
}

void TFormKIVO::AppendProgress(const QString& output, const QString& errorOutput) {
  const QString line = TrimControl(output) + TrimControl(errorOutput);
  TUserInterface& ui = FUpdateUI != nullptr ? *FUpdateUI : FUI;
  if (!line.isEmpty()) ui.AppendProgress(line);
  ui.ProcessPendingEvents();
}

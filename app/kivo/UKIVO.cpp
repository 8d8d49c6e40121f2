#include "kivo/UKIVO.h"

#include "kivo/UHostKeys.h"
#include "base/UText.h"

#include <QNetworkDatagram>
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

const QString RemoteScript = QStringLiteral("/tmp/kivo.sh");
constexpr std::uint32_t ToolTimeoutMs = 3600000;
const QString ServiceRunning = QStringLiteral("active");

std::int32_t SerialNumberOf(const QString& text) {
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  return ok ? value : 0;
}

[[noreturn]] void SearchFailed(const QString& what, const QAbstractSocket& socket) {
  throw std::runtime_error(
      QStringLiteral("KIVO search: %1: %2").arg(what, socket.errorString()).toLocal8Bit().toStdString());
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

TFormKIVO::TFormKIVO(TUserInterface& ui, QObject* parent) : QObject(parent), FUI(ui) {
  setObjectName(QStringLiteral("FormKIVO"));
  Timer1.setSingleShot(true);
  connect(&Timer1, &QTimer::timeout, this, &TFormKIVO::OnTimeout);
  connect(&UDPRX, &QUdpSocket::readyRead, this, &TFormKIVO::ReadAnswers);
  // Datagrams on the camera network go straight out, never through a proxy the system names.
  UDPRX.setProxy(QNetworkProxy::NoProxy);
}

void TFormKIVO::StartSearch(const QString& address, int windowMs, TDeviceCallback callback) {
  const QHostAddress local =
      address.isEmpty() ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(address);
  if (local.protocol() != QAbstractSocket::IPv4Protocol)
    throw std::runtime_error(
        ("KIVO search: not an IPv4 interface address: " + address).toLocal8Bit().toStdString());
  FDeviceCallback = std::move(callback);
  Timer1.stop();
  Timer1.setInterval(windowMs);
  Timer1.start();

  // A failed step leaves no window open: nothing would answer it.
  auto closeWindow = qScopeGuard([this] { StopSearch(); });
  UDPRX.close();
  constexpr auto sharing = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
  QUdpSocket MCastTX;
  MCastTX.setProxy(QNetworkProxy::NoProxy);
  if (!MCastTX.bind(local, 0, sharing))
    SearchFailed(QStringLiteral("cannot bind to %1").arg(local.toString()), MCastTX);
  MCastTX.setSocketOption(QAbstractSocket::MulticastTtlOption, GreetingTimeToLive);
  MCastTX.setSocketOption(QAbstractSocket::MulticastLoopbackOption, 0);
  // The answers come back to the greeting's source, which the receiver shares; the sender
  // closes once the greeting is out, so they all reach the receiver.
  const quint16 port = MCastTX.localPort();
  if (!UDPRX.bind(local, port, sharing))
    SearchFailed(QStringLiteral("cannot bind to %1:%2").arg(local.toString()).arg(port), UDPRX);
  if (MCastTX.writeDatagram(Greeting, GreetingGroup, GreetingPort) != Greeting.size())
    SearchFailed(QStringLiteral("cannot send the greeting"), MCastTX);
  closeWindow.dismiss();
}

bool TFormKIVO::IsSearching() const { return Timer1.isActive(); }

void TFormKIVO::StopSearch() {
  Timer1.stop();
  UDPRX.close();
}

void TFormKIVO::OnTimeout() { StopSearch(); }

void TFormKIVO::ReadAnswers() {
  while (UDPRX.state() == QAbstractSocket::BoundState && UDPRX.hasPendingDatagrams()) {
    const QNetworkDatagram datagram = UDPRX.receiveDatagram(AnswerBufferSize);
    // A failure while one answer is handled drops that answer only.
    try {
      UDPRXUDPRead(datagram.data(), datagram.senderAddress());
    } catch (const std::exception&) {
    }
  }
}

void TFormKIVO::UDPRXUDPRead(QByteArrayView datagram, const QHostAddress& sender) {
  if (datagram.isEmpty()) return;
  FAnswer = ParseKIVOAnswer(datagram, sender.toString());
  if (FDeviceCallback) FDeviceCallback(FAnswer);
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
  view.ShowBusy(QStringLiteral("Update busy. This will take several minutes"));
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
    QString reason;
    if (!session.Open(info.Password, reason))
      throw std::runtime_error(("Cannot make a private folder for the SSH tools: " + reason).toLocal8Bit().toStdString());
    putty.PasswordFile = session.PasswordFile();
    putty.HomeFolder = session.Folder();
    const THostKeys hostKeys(HostKeyFile);
    const QString camera = info.MACAddress.isEmpty() ? info.Host : info.MACAddress;
    const QString recordedKey = HostKeyFile.isEmpty() ? QString() : hostKeys.Find(camera);
    putty.HostKey = recordedKey;

    bool loggedIn = run(QStringLiteral("test login && echo ok"));
    QString loginError = putty.GetErrorOutput();  // the key check below runs the tool again
    if (!loggedIn && !recordedKey.isEmpty()) {
      // The tool refuses a camera whose key is not the recorded one before it sends the
      // password; the key the camera shows now tells that case from a failed log-in.
      const QString shownKey = putty.ReadHostKey(ToolTimeoutMs);
      if (!shownKey.isEmpty() && shownKey != recordedKey) {
        const QString changed = QStringLiteral("ANPR KIVO: the camera's SSH host key has changed\n"
                                               "recorded: %1\nnow: %2")
                                    .arg(recordedKey, shownKey);
        if (view.ConfirmRisk(TUserInterface::TRisk::NewHostKey, changed + QStringLiteral("\n\nAccept the new key and update?"))) {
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
      error = QStringLiteral("ANPR KIVO: failed to login:\n") + loginError;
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
      if (!putty.UploadFile(ToolTimeoutMs, progress)) {
        ok = false;
        error = QStringLiteral("ANPR KIVO: failed to copy update file to camera");
      }
    }
    if (ok) {
      // The service's state is its answer, also when it comes with a non-zero exit status, as
      // it does for any state but "active".
      const bool answered = run(QStringLiteral("systemctl is-active anprServer")) ||
                            (putty.GetExitStatus() > 0 && !putty.GetOutput().isEmpty());
      if (!answered) {
        ok = false;
        error = QStringLiteral("ANPR KIVO: failed to check status anprServer");
      } else {
        serviceWasActive = TrimControl(putty.GetOutput()) == ServiceRunning;
      }
    }
    // A failed stop changes nothing: the script runs all the same.
    if (serviceWasActive) run(QStringLiteral("systemctl stop anprServer 2> /dev/null"));
    if (ok && !run(QStringLiteral("chmod +x ") + RemoteScript)) {
      ok = false;
      error = QStringLiteral("ANPR KIVO: failed to chmod");
    }
    if (ok && !run(RemoteScript)) {
      ok = false;
      error = QStringLiteral("ANPR KIVO: failed install update\n") + putty.GetErrorOutput();
    }
    // The service is started again even when the update failed.
    if (serviceWasActive && !run(QStringLiteral("systemctl start anprServer"))) {
      ok = false;
      error = QStringLiteral("ANPR KIVO: failed to start");
    }
  }
  if (ok)
    view.ShowInformation(QStringLiteral("Update finished. Device is restarting ..."));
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

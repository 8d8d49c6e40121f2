#include "core/UKeyring.h"

#ifdef VISTELLO_HAS_KEYCHAIN
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

const QString Service = QStringLiteral("Vistello");

// The keyring answers through signals: the call waits for its answer in a local loop.
// Without an application object no answer can arrive. A keyring that does not answer in time
// (not even after asking the user to unlock it) counts as none.
constexpr int AnswerTimeoutMs = 60000;

bool CanWait() { return QCoreApplication::instance() != nullptr; }

template <typename TJob>
bool RunJob(TJob& job, bool& answered) {
  job.setAutoDelete(false);
  job.setInsecureFallback(false);
  QEventLoop wait;
  answered = false;
  QObject::connect(&job, &QKeychain::Job::finished, &wait, [&] {
    answered = true;
    wait.quit();
  });
  QTimer::singleShot(AnswerTimeoutMs, &wait, &QEventLoop::quit);
  job.start();
  if (!answered) wait.exec();
  return answered && job.error() == QKeychain::NoError;
}

}  // namespace

std::optional<QString> ReadKeyringPassword(const QString& user) {
  if (user.isEmpty() || !CanWait()) return std::nullopt;
  QKeychain::ReadPasswordJob job(Service);
  job.setKey(user);
  bool answered = false;
  if (RunJob(job, answered)) return job.textData();
  if (answered && job.error() == QKeychain::EntryNotFound) return QString();
  return std::nullopt;
}

bool WriteKeyringPassword(const QString& user, const QString& password) {
  if (user.isEmpty() || !CanWait()) return false;
  bool answered = false;
  if (password.isEmpty()) {
    QKeychain::DeletePasswordJob job(Service);
    job.setKey(user);
    return RunJob(job, answered) || (answered && job.error() == QKeychain::EntryNotFound);
  }
  QKeychain::WritePasswordJob job(Service);
  job.setKey(user);
  job.setTextData(password);
  return RunJob(job, answered);
}

#else

std::optional<QString> ReadKeyringPassword(const QString&) { return std::nullopt; }
bool WriteKeyringPassword(const QString&, const QString&) { return false; }

#endif

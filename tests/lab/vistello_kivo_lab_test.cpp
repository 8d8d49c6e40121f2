// KIVO cameras seen from the PC host of a lab: the multicast search against camsim's
// KIVO cameras, and the update over SSH with the real PuTTY tools against an OpenSSH
// server on the camera host (scripts/lab --ssh).
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QThread>
#include <QNetworkProxy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUdpSocket>

#include "RecordingUserInterface.h"
#include "kivo/UKIVO.h"
#include "lab_fixture.h"

namespace {

constexpr int kShellWindowMs = 1500;

std::vector<std::string> readLines(const std::string &path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TNetWorkInfo kivo(const char *ip, std::int32_t serial, const char *mac, const char *description)
{
    TNetWorkInfo info;
    info.ANPRType = ANPR_KIVO;
    info.IPAddress = QString::fromLatin1(ip);
    info.SerialNumber = serial;
    info.MACAddress = QString::fromLatin1(mac);
    info.Description = QString::fromLatin1(description);
    return info;
}

// ------------------------------------------------------------------ discovery

class KivoSearchLab : public lab::LabTest {
protected:
    KivoSearchLab() { TestCoreApplication(); }

    // The search as the program's search command runs it: start, then wait in the event
    // loop while the window is open. What the callback hands over collects in delivered_,
    // which outlives the search, so an answer that reaches anyone after the window shows.
    QList<TNetWorkInfo> search(int windowMs) { return search(QString::fromStdString(lab_->pcIp()), windowMs); }
    QList<TNetWorkInfo> search(const QString &address, int windowMs)
    {
        delivered_.clear();
        form_.StartSearch(address, windowMs,
                          [this](const TNetWorkInfo &info) { delivered_ << info; });
        while (form_.IsSearching())
            ui_.WaitForEvents(windowMs);
        QList<TNetWorkInfo> found = delivered_;
        std::sort(found.begin(), found.end(),
                  [](const TNetWorkInfo &a, const TNetWorkInfo &b) { return a.IPAddress < b.IPAddress; });
        return found;
    }

    QList<TNetWorkInfo> delivered_;
    TRecordingUserInterface ui_;
    TFormKIVO form_{ui_};
};

class ThreeKivoCameras : public KivoSearchLab {
protected:
    std::vector<std::string> camsimArgs() const override { return {"--cameras", "3", "--set", "family=kivo"}; }
};

TEST_F(ThreeKivoCameras, GreetingIsAnsweredByEveryCameraOnce)
{
    // A listener of the group on the PC itself: the greeting must not come back to it.
    QUdpSocket own;
    own.setProxy(QNetworkProxy::NoProxy);
    ASSERT_TRUE(own.bind(QHostAddress::AnyIPv4, 4800, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    ASSERT_TRUE(own.joinMulticastGroup(QHostAddress(QStringLiteral("239.192.13.230")),
                                       QNetworkInterface::interfaceFromName(QStringLiteral("pc0"))));

    const QList<TNetWorkInfo> found = search(kShellWindowMs);
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[0], kivo("198.18.1.10", 24050001, "00:50:C2:52:01:0A", "KIVO-X2"));
    EXPECT_EQ(found[1], kivo("198.18.1.11", 24050002, "00:50:C2:52:01:0B", "KIVO-X2"));
    EXPECT_EQ(found[2], kivo("198.18.1.12", 24050003, "00:50:C2:52:01:0C", "KIVO-X2"));
    for (const auto &ip : lab_->cameraIps())
        EXPECT_EQ(lab_->recordLinesWith({"cam=" + ip + " ", "via=mcast", "size=21 greeting=yes"}).size(),
                  ProbeTimesMs.size())
            << ip;
    ui_.WaitForEvents(0);
    EXPECT_FALSE(own.hasPendingDatagrams()) << "the greeting was looped back to the PC";
    EXPECT_FALSE(form_.IsSearching());
}

TEST_F(ThreeKivoCameras, EverySearchOpensAWindowOfItsOwn)
{
    EXPECT_EQ(search(kShellWindowMs).size(), 3);
    EXPECT_EQ(search(QString(), kShellWindowMs).size(), 3) << "no interface chosen: any address";
    EXPECT_EQ(lab_->recordLinesWith({"via=mcast", "greeting=yes"}).size(), 2 * 3 * ProbeTimesMs.size());
}

class OddKivoCameras : public KivoSearchLab {
protected:
    static constexpr int kWindowMs = 700;
    std::vector<std::string> camsimArgs() const override
    {
        return {"--cameras", "4", "--set", "family=kivo",
                "--set", "1.kivo_answer=KIVO camera at the north gate\\r\\n",
                "--set", "2.delay_ms=1500",
                "--set", "3.kivo_answers=2",
                "--set", "4.kivo_answer=\\x20S/N: 5\\nMAC:AA:BB\\rModel:\\tX9 \\nS/N: lots"};
    }
};

TEST_F(OddKivoCameras, OneLineLateAndRepeatedAnswers)
{
    const QList<TNetWorkInfo> found = search(kWindowMs);
    // The camera that answers each greeting twice, to the greetings at 0 and 300 ms, is one
    // answer: repeats of the same text from the same camera are dropped.
    ASSERT_EQ(found.size(), 3) << "the late camera must not be reported";
    EXPECT_EQ(found[0], kivo("198.18.1.10", 0, "", "KIVO camera at the north gate\r\n"));
    EXPECT_EQ(found[1], kivo("198.18.1.12", 24050003, "00:50:C2:52:01:0C", "KIVO-X2"));
    EXPECT_EQ(found[2], kivo("198.18.1.13", 0, "AA:BB", "X9"));
    // The late answer arrives after the window and reaches no one.
    const int deadline = 1200;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < deadline)
        ui_.WaitForEvents(int(deadline - waited.elapsed()));
    EXPECT_FALSE(form_.IsSearching());
    EXPECT_EQ(delivered_.size(), 3) << "an answer after the window was delivered";
}

// ------------------------------------------------------------------ update over SSH

class KivoUpdateLab : public lab::LabTest {
protected:
    KivoUpdateLab() { TestCoreApplication(); }
    std::vector<std::string> camsimArgs() const override { return {"--no-camsim", "--addresses", "1", "--ssh"}; }

    void SetUp() override
    {
        lab::LabTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString plink = QStandardPaths::findExecutable(QStringLiteral("plink"));
        if (plink.isEmpty())
            GTEST_SKIP() << "needs the PuTTY tools (putty-tools)";
        ASSERT_TRUE(home_.isValid());
        // The tools keep their host-key cache in the home folder: each run starts without one.
        if (const char *home = std::getenv("HOME"))
            old_home_ = home;
        setenv("HOME", home_.path().toLocal8Bit().constData(), 1);
        ssh_dir_ = lab_->value("LAB_SSH_DIR");
        info_ = {QString::fromStdString(lab_->value("LAB_SSH_HOST")), QFileInfo(plink).absolutePath() + u'/',
                 QString::fromStdString(lab_->value("LAB_SSH_USER")),
                 QString::fromStdString(lab_->value("LAB_SSH_PASSWORD")), {}};
        update_file_ = home_.filePath(QStringLiteral("update.sh"));
        form_.HostKeyFile = home_.filePath(QStringLiteral("vistello-hostkeys.ini"));
        info_.MACAddress = QStringLiteral("00:50:C2:52:01:0A");
        std::ofstream(update_file_.toStdString())
            << "#!/bin/sh\n"
               "echo \"ran as $(id -un), service $(cat /tmp/.kivo-lab/state/anprServer)\" "
               ">/tmp/.kivo-lab/state/update-ran\n"
               "echo installed\n";
    }
    void TearDown() override
    {
        if (old_home_)
            setenv("HOME", old_home_->c_str(), 1);
        lab::LabTest::TearDown();
    }

    std::string state(const std::string &name) const
    {
        std::ifstream in(ssh_dir_ + "/state/" + name);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void setState(const std::string &name, const std::string &text) const
    {
        std::ofstream(ssh_dir_ + "/state/" + name) << text;
    }
    std::vector<std::string> commands() const { return readLines(ssh_dir_ + "/state/commands"); }
    // A path inside the camera host's private /tmp.
    std::string cameraTmp(const std::string &name) const
    {
        const auto pid = readLines(ssh_dir_ + "/sshd.pid");
        return pid.empty() ? std::string() : "/proc/" + pid[0] + "/root/tmp/" + name;
    }

    bool update() { return form_.UpdateDevice(info_, update_file_); }

    // The fingerprint of the camera's host key, as the tools show it.
    std::string fingerprint() const
    {
        const std::string command = "ssh-keygen -lf " + ssh_dir_ + "/host_key.pub";
        std::string text;
        if (FILE *pipe = popen(command.c_str(), "r")) {
            char buffer[512];
            while (fgets(buffer, sizeof buffer, pipe))
                text += buffer;
            pclose(pipe);
        }
        std::istringstream words(text);
        std::string bits, print;
        words >> bits >> print;
        return print;
    }
    // A new host key for the camera: the server is told to read its keys again.
    void replaceHostKey() const
    {
        const std::string key = ssh_dir_ + "/host_key";
        std::remove(key.c_str());
        std::remove((key + ".pub").c_str());
        ASSERT_EQ(std::system(("ssh-keygen -q -t ed25519 -N '' -f " + key).c_str()), 0);
        const auto pid = readLines(ssh_dir_ + "/sshd.pid");
        ASSERT_FALSE(pid.empty());
        ASSERT_EQ(kill(std::stoi(pid[0]), SIGHUP), 0);
        // The server starts anew in its place; it serves again once it listens.
        QThread::msleep(500);
    }
    QString recordedKey() const
    {
        std::ifstream in(form_.HostKeyFile.toStdString());
        std::ostringstream text;
        text << in.rdbuf();
        return QString::fromStdString(text.str());
    }

    TRecordingUserInterface ui_;
    TFormKIVO form_{ui_};
    QTemporaryDir home_;
    std::optional<std::string> old_home_;
    std::string ssh_dir_;
    TPuttyInfo info_;
    QString update_file_;
};

const std::string kLogin = "test login && echo ok";
const std::string kCopy = "/usr/lib/openssh/sftp-server"; // pscp's copy, as the camera runs it
const std::string kStatus = "systemctl is-active anprServer";
const std::string kStop = "systemctl stop anprServer 2> /dev/null";
const std::string kChmod = "chmod +x /tmp/kivo.sh";
const std::string kScript = "/tmp/kivo.sh";
const std::string kStart = "systemctl start anprServer";

TEST_F(KivoUpdateLab, ActiveServiceIsStoppedForTheScriptAndStartedAgain)
{
    EXPECT_TRUE(update());
    EXPECT_EQ(commands(), std::vector<std::string>({kLogin, kCopy, kStatus, kStop, kChmod, kScript, kStart}));
    EXPECT_EQ(state("update-ran"), "ran as kivo, service inactive\n");
    EXPECT_EQ(state("anprServer"), "active\n");
    EXPECT_EQ(ui_.Informations, QStringList({"Update finished. Device is restarting ..."}));
    EXPECT_TRUE(ui_.Errors.isEmpty());
    EXPECT_EQ(ui_.BusyPrompts.size(), 1);
    EXPECT_EQ(ui_.HideCount, 1);
    EXPECT_TRUE(ui_.Progress.contains(info_.ToolFolder + "plink " + QString::fromStdString(kScript)));
    EXPECT_TRUE(ui_.Progress.contains(QStringLiteral("installed")));
}

TEST_F(KivoUpdateLab, InactiveServiceIsNeitherStoppedNorStarted)
{
    setState("anprServer", "inactive\n");
    EXPECT_TRUE(update());
    EXPECT_EQ(commands(), std::vector<std::string>({kLogin, kCopy, kStatus, kChmod, kScript}));
    EXPECT_EQ(state("update-ran"), "ran as kivo, service inactive\n");
    EXPECT_EQ(state("anprServer"), "inactive\n");
    EXPECT_EQ(ui_.Informations.size(), 1);
}

TEST_F(KivoUpdateLab, FailedLoginShowsTheToolsErrorWithoutTheHostKeyQuestion)
{
    const auto failsWithTheToolsError = [this] {
        const QString password = info_.Password;
        info_.Password = QStringLiteral("not the password");
        ui_.Errors.clear();
        setState("commands", "");
        EXPECT_FALSE(update());
        info_.Password = password;
        EXPECT_TRUE(commands().empty());
        ASSERT_EQ(ui_.Errors.size(), 1);
        const QString error = ui_.Errors[0];
        const QString head = QStringLiteral("ANPR KIVO: failed to login:\n");
        EXPECT_TRUE(error.startsWith(head)) << error.toStdString();
        EXPECT_TRUE(error.mid(head.size()).startsWith(QStringLiteral("Access denied"))) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("(y/n"))) << error.toStdString();
    };
    failsWithTheToolsError();
    EXPECT_EQ(ui_.HideCount, 1);
    // With the camera's key recorded: the same error, not that of the check of the key.
    EXPECT_TRUE(update());
    failsWithTheToolsError();
}

TEST_F(KivoUpdateLab, HostKeyIsRecordedOnFirstContactAndHeldToLater)
{
    const QString first = QString::fromStdString(fingerprint());
    ASSERT_TRUE(first.startsWith(QStringLiteral("SHA256:")));
    EXPECT_TRUE(update());
    EXPECT_TRUE(recordedKey().contains(QStringLiteral("00:50:C2:52:01:0A=") + first)) << recordedKey().toStdString();
    struct stat st {};
    ASSERT_EQ(stat(form_.HostKeyFile.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(QFileInfo::exists(home_.filePath(QStringLiteral(".putty/sshhostkeys"))))
        << "the user's own key cache was written";

    // plink's question, which the update answers itself, is shown as answered, with the key it
    // was about, and nothing of it asks the user for anything.
    const QString progress = ui_.Progress.join(u'\n');
    EXPECT_TRUE(progress.contains(QStringLiteral("not cached"))) << progress.toStdString();
    EXPECT_TRUE(progress.contains(first)) << progress.toStdString();
    EXPECT_TRUE(progress.contains(QStringLiteral("Store key in cache: answered \"y\" by the program")))
        << progress.toStdString();
    for (const char *asking : {"(y/n", "enter \"", "press Return"})
        EXPECT_FALSE(progress.contains(QLatin1String(asking))) << progress.toStdString();

    // Held to the recorded key, the second update needs no question: none is answered.
    setState("commands", "");
    ui_.Progress.clear();
    EXPECT_TRUE(update());
    EXPECT_EQ(commands(), std::vector<std::string>({kLogin, kCopy, kStatus, kStop, kChmod, kScript, kStart}));
    EXPECT_FALSE(ui_.Progress.join(u'\n').contains(QStringLiteral("not cached"))) << "the tool asked again";

    // A new key: refused before the log-in, nothing copied or run.
    replaceHostKey();
    const QString second = QString::fromStdString(fingerprint());
    ASSERT_NE(first, second);
    setState("commands", "");
    setState("update-ran", "");
    ui_.Errors.clear();
    EXPECT_FALSE(update());
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(state("update-ran"), "");
    EXPECT_EQ(ui_.Errors, QStringList({"ANPR KIVO: the camera's SSH host key has changed\nrecorded: " + first +
                                       "\nnow: " + second}));
    EXPECT_TRUE(recordedKey().contains(first));

    // Accepted: the new key is recorded and the update runs.
    ui_.AcceptNewHostKey = true;
    EXPECT_TRUE(update());
    EXPECT_EQ(commands(), std::vector<std::string>({kLogin, kCopy, kStatus, kStop, kChmod, kScript, kStart}));
    EXPECT_TRUE(recordedKey().contains(second)) << recordedKey().toStdString();
    EXPECT_EQ(ui_.HostKeyQuestions.size(), 2);
}

TEST_F(KivoUpdateLab, FailingScriptIsReportedWithItsErrorOutputAndTheServiceStartedAgain)
{
    std::ofstream(update_file_.toStdString(), std::ios::trunc)
        << "#!/bin/sh\n"
           "echo unpacking\n"
           "echo 'no room left on the camera' >&2\n"
           "exit 1\n";
    EXPECT_FALSE(update());
    EXPECT_EQ(commands(), std::vector<std::string>({kLogin, kCopy, kStatus, kStop, kChmod, kScript, kStart}));
    EXPECT_EQ(state("anprServer"), "active\n");
    EXPECT_TRUE(ui_.Informations.isEmpty());
    EXPECT_EQ(ui_.Errors, QStringList({"ANPR KIVO: failed install update\nno room left on the camera\n"}));
}

TEST_F(KivoUpdateLab, FailedChmodStillStartsTheService)
{
    // A folder of root's in the camera's /tmp that the user may write into: the copy
    // lands inside it, and the user cannot change its mode.
    const std::string folder = cameraTmp("kivo.sh");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0) << folder;
    ASSERT_EQ(chmod(folder.c_str(), 01777), 0);

    EXPECT_FALSE(update());
    EXPECT_EQ(commands(), std::vector<std::string>({kLogin, kCopy, kStatus, kStop, kChmod, kStart}));
    EXPECT_EQ(state("anprServer"), "active\n");
    EXPECT_EQ(ui_.Errors, QStringList({"ANPR KIVO: failed to chmod"}));

    // With the start failing as well, that is what the message names.
    setState("start-fails", "");
    setState("commands", "");
    EXPECT_FALSE(update());
    EXPECT_EQ(commands(), std::vector<std::string>({kLogin, kCopy, kStatus, kStop, kChmod, kStart}));
    EXPECT_EQ(ui_.Errors.last(), QStringLiteral("ANPR KIVO: failed to start"));
    EXPECT_EQ(state("update-ran"), "");
}

// A password that a shell would take apart: it reaches the camera whole through the tools'
// password file, and nothing of it runs on the PC.
const char kMarker[] = "/tmp/vistello-kivo-lab-password-ran";

class KivoShellPasswordLab : public KivoUpdateLab {
protected:
    std::vector<std::string> camsimArgs() const override
    {
        const std::string m = kMarker;
        return {"--no-camsim", "--addresses", "1", "--ssh", "--ssh-password",
                "pa ss \"w'd $(touch " + m + ") `touch " + m + "`; touch " + m};
    }
};

TEST_F(KivoShellPasswordLab, ReachesTheCameraWholeAndRunsNothing)
{
    std::remove(kMarker);
    ASSERT_TRUE(info_.Password.contains(QStringLiteral("$(touch"))) << info_.Password.toStdString();
    EXPECT_TRUE(update()) << ui_.Errors.join(u'\n').toStdString();
    EXPECT_EQ(commands(), std::vector<std::string>({kLogin, kCopy, kStatus, kStop, kChmod, kScript, kStart}));
    struct stat st {};
    EXPECT_NE(stat(kMarker, &st), 0) << "the password ran something on the PC";
}

} // namespace

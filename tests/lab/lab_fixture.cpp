/*
 * Runs the lab script in serve mode as a child process, fed through two pipes. The script's
 * KEY=VALUE output is read until LAB_READY, and then the calling thread is moved into the PC
 * host's network namespace. finish undoes this in reverse order: it returns the thread to its
 * saved namespace, closes the write end of the stdin pipe so the script tears the lab down, and
 * reaps the child for its exit status. The record readers reopen camsim's record file on every
 * call. LabTest builds one Lab per test, skips the test without root and expects exit status 0 at
 * teardown.
 */
#include "lab_fixture.h"
#include "test_path.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#ifndef LAB_SCRIPT
#error "LAB_SCRIPT must name scripts/lab"
#endif
#ifndef CAMSIM_PATH
#error "CAMSIM_PATH must name the camsim executable"
#endif

namespace lab {

namespace {

// Splits on any whitespace; empty text gives an empty vector. It is used for the camera address
// list.
std::vector<std::string> splitWords(const std::string &text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

} // namespace

// Checks only the effective user id.
bool labAvailable() { return geteuid() == 0; }

Lab::Lab(const std::vector<std::string> &camsim_args)
{
    // Construction never throws; failures end up in error_, which ok() reports.
    start(camsim_args);
}

void Lab::start(const std::vector<std::string> &camsim_args)
{
    // Index 0 of each pair is the read end and index 1 the write end.
    int to_child[2];
    int from_child[2];
    // Close-on-exec: no other child of this process may keep the lab alive.
    if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) {
        error_ = "pipe failed";
        return;
    }
    // With {"--cameras", "3"} the child runs: bash LAB_SCRIPT --camsim CAMSIM_PATH --cameras 3
    // --serve.
    std::vector<std::string> args = {"bash", LAB_SCRIPT, "--camsim", CAMSIM_PATH};
    args.insert(args.end(), camsim_args.begin(), camsim_args.end());
    args.push_back("--serve");
    // argv points into the strings of args, so args must stay alive until execv.
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The child is started only after argv is fully built, because the child only calls dup2,
    // execv and _exit.
    child_ = fork();
    if (child_ == 0) {
        // The pipe ends become the script's stdin and stdout; dup2 clears close-on-exec on 0 and
        // 1, so only these copies reach the script.
        dup2(to_child[0], 0);
        dup2(from_child[1], 1);
        execv("/bin/bash", argv.data());
        // Reached only when execv fails; _exit avoids running this process's exit handlers in the
        // child.
        _exit(127);
    }
    // The parent closes the child's ends at once, so the script later sees end of input when
    // hold_fd_ is closed, and this reader sees end of output when the script exits.
    close(to_child[0]);
    close(from_child[1]);
    hold_fd_ = to_child[1];
    // Even if fork failed, hold_fd_ is already set, so finish still closes it.
    if (child_ < 0) {
        close(from_child[0]);
        error_ = "fork failed";
        return;
    }

    // KEY=VALUE lines up to LAB_READY=1; end of output before it means the lab failed.
    std::string pc_ns;
    std::string pending;
    bool ready = false;
    char chunk[512];
    // Output may arrive in any chunk size, so any partial last line waits in pending until its
    // newline arrives.
    while (!ready) {
        const ssize_t n = read(from_child[0], chunk, sizeof chunk);
        // A read interrupted by a signal is retried; any other error, or end of output, ends the
        // wait.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        pending.append(chunk, static_cast<size_t>(n));
        // Handles every complete line already buffered, e.g. two lines in one chunk.
        for (auto eol = pending.find('\n'); eol != std::string::npos; eol = pending.find('\n')) {
            const std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 1);
            const auto eq = line.find('=');
            const std::string key = line.substr(0, eq);
            // A line without '=' becomes a key with an empty value.
            const std::string value = eq == std::string::npos ? "" : line.substr(eq + 1);
            // A repeated key keeps its last value.
            values_[key] = value;
            if (key == "LAB_PC_NS") pc_ns = value;
            else if (key == "LAB_PC_IP") pc_ip_ = value;
            else if (key == "LAB_BROADCAST") broadcast_ = value;
            else if (key == "LAB_RECORD") record_ = value;
            else if (key == "LAB_CAMERA_IPS") camera_ips_ = splitWords(value);
            else if (key == "LAB_READY") ready = true;
        }
    }
    // The read end is no longer needed once the script is ready.
    close(from_child[0]);
    if (!ready) {
        error_ = "scripts/lab did not get ready (see its messages above)";
        return;
    }
    // The thread's own namespace, because setns moves only the calling thread; finish returns to
    // it.
    home_netns_fd_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int pc_fd = open(("/run/netns/" + pc_ns).c_str(), O_RDONLY | O_CLOEXEC);
    // error_ is set here, but home_netns_fd_ is kept, so finish can still return the thread to its
    // namespace.
    if (home_netns_fd_ < 0 || pc_fd < 0 || setns(pc_fd, CLONE_NEWNET) != 0)
        error_ = "cannot enter the PC namespace " + pc_ns + ": " + std::strerror(errno);
    // The PC namespace stays entered after its descriptor is closed.
    if (pc_fd >= 0)
        close(pc_fd);
}

Lab::~Lab() { finish(); }

// Each step resets its field, so a second call skips them all and returns the stored status.
int Lab::finish()
{
    // The thread returns to its own namespace before the script removes the PC namespace.
    if (home_netns_fd_ >= 0) {
        setns(home_netns_fd_, CLONE_NEWNET);
        close(home_netns_fd_);
        home_netns_fd_ = -1;
    }
    // The script's end of input is what makes it stop camsim and remove both namespaces.
    if (hold_fd_ >= 0) {
        close(hold_fd_); // the script sees end of input and cleans up
        hold_fd_ = -1;
    }
    if (child_ > 0) {
        int status = 0;
        // Retries a wait that a signal interrupts.
        while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
        child_ = -1;
        // A normal exit gives its code; a death by signal gives 128 plus the signal number, e.g.
        // 137 for signal 9.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // -1 when no child was ever started.
    return status_;
}

std::string Lab::value(const std::string &key) const
{
    const auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

std::vector<std::string> Lab::recordLines() const
{
    std::vector<std::string> lines;
    // Read fresh on each call, so lines that camsim added since the last call appear; a missing
    // file gives no lines.
    std::ifstream in(record_);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> Lab::recordLinesWith(const std::vector<std::string> &parts) const
{
    std::vector<std::string> found;
    for (const auto &line : recordLines()) {
        bool all = true;
        for (const auto &p : parts)
            all = all && line.find(p) != std::string::npos;
        if (all)
            found.push_back(line);
    }
    return found;
}

void LabTest::SetUp()
{
    // Without root the test is skipped before any lab is built.
    if (!labAvailable())
        GTEST_SKIP() << "the lab needs root (the test command runs the suite as root in a private namespace)";
    // camsimArgs is virtual, so fixtures derived from LabTest choose the camsim options.
    lab_ = std::make_unique<Lab>(camsimArgs());
    ASSERT_TRUE(lab_->ok()) << lab_->error();
}

void LabTest::TearDown()
{
    // The exit status is checked only for a lab that started; a failed lab is torn down by the
    // destructor without any check.
    if (lab_ && lab_->ok()) {
        EXPECT_EQ(lab_->finish(), 0) << "scripts/lab failed: camsim crashed or did not stop cleanly (see above)";
    }
    // Destroys the Lab; for a failed lab the destructor runs finish.
    lab_.reset();
}

} // namespace lab

/*
 * Serves the KIVO discovery greeting for a set of cameras. start() binds one socket to the group
 * port, joins the group on each camera's address and binds one reply socket per camera, then
 * starts two threads. receiveGreetings records every datagram for each camera and queues delayed
 * answers in pending_; sendAnswers sends each one when it is due, from its camera's reply socket.
 * The two threads share pending_ under mutex_. stop() sets stopping_, wakes both threads through
 * the condition variable and the eventfd, joins them, and only then closes the sockets.
 */
#include "kivo_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "recorder.h"
#include "text_util.h"

namespace camsim {

namespace {

constexpr char kGroup[] = "239.192.13.230";
constexpr uint16_t kPort = 4800;
constexpr char kGreeting[] = "Hello TOVRA ANPR KIVO";
constexpr size_t kGreetingSize = sizeof kGreeting - 1;

using Clock = std::chrono::steady_clock;

class KivoFamily final : public CameraFamily {
public:
    // Reply sockets start at -1 so that closeSockets can tell which ones were opened when start()
    // fails partway.
    KivoFamily(std::vector<CameraConfig> cameras, Recorder &recorder) : recorder_(recorder)
    {
        for (auto &c : cameras)
            slots_.push_back({std::move(c), -1});
    }
    ~KivoFamily() override { stop(); }

    const char *name() const override { return "kivo"; }
    bool start(std::string &error) override;
    void stop() override;

private:
    struct Slot {
        CameraConfig camera;
        int reply_socket; // bound to the camera's own address: answers leave from it
    };
    // An answer waiting for its camera's delay.
    struct Pending {
        Clock::time_point due;
        size_t slot;
        sockaddr_in peer;
    };

    void receiveGreetings();
    void sendAnswers();
    void closeSockets();

    Recorder &recorder_;
    std::vector<Slot> slots_;
    int group_socket_ = -1;
    int wake_ = -1; // eventfd: ends the receiver's wait at stop
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable answers_due_;
    std::vector<Pending> pending_;
    std::thread receiver_;
    std::thread sender_;
};

bool KivoFamily::start(std::string &error)
{
    wake_ = eventfd(0, EFD_CLOEXEC);
    // One socket on the group's port hears the greeting once per interface; it joins the
    // group on every camera's address, and a second join on an interface that has it
    // already is no fault.
    group_socket_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(kPort);
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    // SO_REUSEADDR lets another socket bind port 4800 alongside this one.
    if (wake_ < 0 || group_socket_ < 0 ||
        setsockopt(group_socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        bind(group_socket_, reinterpret_cast<const sockaddr *>(&any), sizeof any) != 0) {
        error = std::string("kivo: cannot bind UDP port 4800: ") + std::strerror(errno);
        closeSockets();
        return false;
    }
    for (auto &slot : slots_) {
        const std::string &ip = slot.camera.ip;
        ip_mreq membership{};
        sockaddr_in own{};
        own.sin_family = AF_INET;
        if (inet_pton(AF_INET, kGroup, &membership.imr_multiaddr) != 1 ||
            inet_pton(AF_INET, ip.c_str(), &membership.imr_interface) != 1) {
            error = "kivo: not an IPv4 address: " + ip;
            closeSockets();
            return false;
        }
        own.sin_addr = membership.imr_interface;
        // EADDRINUSE from a repeated join is passed over. Any other failure, or a reply socket
        // that cannot bind the camera's address, ends start() with every socket closed and no
        // thread started.
        if ((setsockopt(group_socket_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0 &&
             errno != EADDRINUSE) ||
            (slot.reply_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) < 0 ||
            bind(slot.reply_socket, reinterpret_cast<const sockaddr *>(&own), sizeof own) != 0) {
            error = "kivo: cannot join the group or bind on " + ip + " (is the address on this host?): " +
                    std::strerror(errno);
            closeSockets();
            return false;
        }
    }
    receiver_ = std::thread([this] { receiveGreetings(); });
    sender_ = std::thread([this] { sendAnswers(); });
    return true;
}

void KivoFamily::stop()
{
    {
        // stopping_ is set under mutex_, so sendAnswers cannot check it and then miss this
        // notification before it waits.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        answers_due_.notify_all();
    }
    if (wake_ >= 0) {
        // The eventfd write makes poll() return in receiveGreetings, which then sees stopping_ and
        // leaves its loop; without it the receiver would block until some datagram arrived.
        const uint64_t one = 1;
        (void)!write(wake_, &one, sizeof one);
    }
    if (receiver_.joinable())
        receiver_.join();
    if (sender_.joinable())
        sender_.join();
    // Sockets close only after both threads are joined, so neither thread uses a closed
    // descriptor.
    closeSockets();
}

void KivoFamily::closeSockets()
{
    for (auto &slot : slots_)
        if (slot.reply_socket >= 0) {
            close(slot.reply_socket);
            slot.reply_socket = -1;
        }
    for (int *fd : {&group_socket_, &wake_})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
}

void KivoFamily::receiveGreetings()
{
    char datagram[65536];
    while (!stopping_) {
        pollfd ready[2] = {{group_socket_, POLLIN, 0}, {wake_, POLLIN, 0}};
        // When the wake eventfd is readable, the loop goes back to its stopping_ check; a failed
        // poll also just tries again.
        if (poll(ready, 2, -1) < 0 || (ready[1].revents & POLLIN) != 0)
            continue;
        sockaddr_in from{};
        socklen_t from_size = sizeof from;
        const ssize_t n =
            recvfrom(group_socket_, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr *>(&from), &from_size);
        if (n < 0)
            continue;
        // Only an exact match counts: a datagram one byte longer or shorter than the greeting is
        // recorded but answered by no camera.
        const bool greeting = static_cast<size_t>(n) == kGreetingSize && std::memcmp(datagram, kGreeting, n) == 0;
        const auto now = Clock::now();
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = 0; i < slots_.size(); ++i) {
            const CameraConfig &camera = slots_[i].camera;
            // Every datagram is recorded once per camera, greeting or not, silent cameras
            // included.
            recorder_.recordText("cam=" + camera.ip + " via=mcast peer=" + peerText(from) +
                                 " size=" + std::to_string(n) + " greeting=" + (greeting ? "yes" : "no"));
            if (!greeting || camera.misbehave.silent)
                continue;
            // A camera queues kivo_answers copies of its answer, each due delay_ms after the
            // greeting arrived; a count of zero or less queues none.
            for (int32_t k = 0; k < camera.kivo_answers; ++k)
                pending_.push_back({now + std::chrono::milliseconds(camera.misbehave.delay_ms), i, from});
        }
        answers_due_.notify_all();
    }
}

// One thread sends every answer when it is due, so a late camera holds up no other.
void KivoFamily::sendAnswers()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (pending_.empty()) {
            answers_due_.wait(lock);
            continue;
        }
        // pending_ is unordered, so a linear scan finds the earliest due answer.
        auto next = pending_.begin();
        for (auto it = pending_.begin(); it != pending_.end(); ++it)
            if (it->due < next->due)
                next = it;
        if (Clock::now() < next->due) {
            // A newly queued answer or stop() ends this wait early, and the loop then picks the
            // earliest answer again.
            answers_due_.wait_until(lock, next->due);
            continue;
        }
        // Copied before the erase, which invalidates the iterator; the lock stays held through
        // sendto.
        const Pending due = *next;
        pending_.erase(next);
        const Slot &slot = slots_[due.slot];
        const std::string answer = kivoAnswer(slot.camera);
        sendto(slot.reply_socket, answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr *>(&due.peer),
               sizeof due.peer);
    }
}

} // namespace

std::string kivoAnswer(const CameraConfig &camera)
{
    if (camera.kivo_answer)
        return *camera.kivo_answer;
    // Without a configured answer, the text is three lines, each ending in CR LF, with the serial
    // in decimal.
    return "S/N: " + std::to_string(camera.serial) + "\r\nMAC: " + camera.mac + "\r\nModel: " + camera.kivo_model +
           "\r\n";
}

std::unique_ptr<CameraFamily> makeKivoFamily(std::vector<CameraConfig> cameras, Recorder &recorder)
{
    return std::make_unique<KivoFamily>(std::move(cameras), recorder);
}

} // namespace camsim

/*
 * Simulates one camera answering NTCP requests from its configuration, bent by the configured
 * misbehaviour switches. handle records every request, then works from a snapshot of the state
 * taken under mutex_. It applies silence, delay, refusal and spoiling, builds the answer with the
 * answer writers, and sends it through the Replier. Changes to the state (interface settings,
 * factory data, reboots) are made on config_ with mutex_ held, which goAway and comeBackNewer
 * require. epoch_ is bumped at each reboot or network restart, and runUpdate stops its feedback
 * stream when it sees the bump.
 */
#include "kordexv2_camera.h"

#include <algorithm>
#include <string_view>
#include <thread>

#include "kordexv2_answers.h"
#include "recorder.h"
#include "transport/mirovant.h"
#include "update_upload.h"

namespace camsim::kordexv2 {

namespace {

bool isKeepAlive(int32_t command) { return command == NTCP_CMD_KEEPALIVE || command == MV_CMD_KEEPALIVE; }

// A switch given a command list applies to those commands; without a list to every
// command but keep-alives (whose own switches are separate).
bool appliesTo(const std::vector<int32_t> &commands, int32_t command)
{
    // An empty list covers every command except keep-alives; a non-empty list covers exactly its
    // members, keep-alives included if listed.
    if (commands.empty())
        return !isKeepAlive(command);
    return std::find(commands.begin(), commands.end(), command) != commands.end();
}

int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Sleeps in short slices so that a stop request is seen at once; false when stopping.
bool pause(int32_t ms, const std::atomic<bool> &stopping)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (stopping.load())
            return false;
        // Each slice is at most 10 ms or the time left, so a 25 ms pause sleeps 10, 10, then 5 ms
        // and notices a stop within about 10 ms.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            std::chrono::milliseconds(10), until - std::chrono::steady_clock::now()));
    }
    // A stop that arrives during the last slice still makes the pause report false.
    return !stopping.load();
}

// An unused data code that carries the spoilt field of a "field" malformed answer.
constexpr int32_t kFillerCode = 1;

} // namespace

Camera::Camera(CameraConfig config, Recorder &recorder) : config_(std::move(config)), recorder_(recorder)
{
    // The parsed MAC is stored reversed: the first parsed octet lands in the last wire position.
    // If parsing fails, wire_mac_ keeps its zero initialisation.
    if (const auto octets = parseMac(config_.mac))
        for (size_t i = 0; i < NTCP_MAC_ADDRESS_SIZE; ++i)
            wire_mac_[i] = (*octets)[NTCP_MAC_ADDRESS_SIZE - 1 - i];
}

std::string Camera::ip() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return config_.ip;
}

CameraConfig Camera::snapshot() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return config_;
}

bool Camera::addressedBy(const NTCPHeader_T &header) const
{
    // A request without the MAC flag is meant for every camera.
    if ((header.flags & NTCP_FLAG_MAC_ADDRESS) == 0)
        return true;
    return std::equal(std::begin(wire_mac_), std::end(wire_mac_), header.mac_address);
}

bool Camera::rebooting() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // reboot_until_ starts at the clock's epoch, so a new camera is not rebooting.
    return std::chrono::steady_clock::now() < reboot_until_;
}

bool Camera::answerKeepAlive()
{
    std::lock_guard<std::mutex> lock(mutex_);
    const Misbehaviour &m = config_.misbehave;
    // The counter advances for every keep-alive, answered or not. With answer_first=2 and
    // ignore=3, keep-alives 0 and 1 are answered, 2 to 4 are ignored, and 5 onwards are answered
    // again. A negative ignore value silences everything after the first answer_first.
    const int32_t seen = keepalives_seen_++;
    if (m.keepalive_ignore == 0 || seen < m.keepalive_answer_first)
        return true;
    return m.keepalive_ignore > 0 && seen >= m.keepalive_answer_first + m.keepalive_ignore;
}

void Camera::reply(Replier &replier, const NTCPHeader_T &request, int32_t error, const uint8_t *payload, int32_t size,
                   Malformed how)
{
    NTCPHeader_T answer{};
    answer.command = request.command;
    answer.error = error;
    // NTCP-ID requests get an NTCP answer carrying the same id. Other requests get a
    // Mirovant-style answer with sender and receiver swapped so it returns to the requester.
    if ((request.flags & NTCP_FLAG_NTCP_ID) != 0 && request.ntcp_id > 0) {
        // The MAC lets a PC that addressed one camera by MAC recognise its answer.
        answer.flags = NTCP_FLAG_NTCP_ID | NTCP_FLAG_COMMAND | NTCP_FLAG_RESPONSE | NTCP_FLAG_MAC_ADDRESS;
        answer.ntcp_id = request.ntcp_id;
        std::copy(std::begin(wire_mac_), std::end(wire_mac_), answer.mac_address);
        if (error != 0)
            answer.flags |= NTCP_FLAG_ERROR;
    } else {
        answer.flags = NTCP_FLAG_COMMAND | NTCP_FLAG_ERROR | NTCP_FLAG_SENDER | NTCP_FLAG_RECEIVER;
        answer.sender = request.receiver;
        answer.receiver = request.sender;
    }
    replier.send(answer, payload, size, how);
}

void Camera::handle(const Request &request, Replier &replier, const std::atomic<bool> &stopping)
{
    // Recording happens before any misbehaviour check, so requests the camera ignores still appear
    // in the record.
    const std::string address = ip();
    if (request.upload != nullptr)
        recorder_.record(address, replier.via(), replier.peer(), request.header, request.payload, request.size,
                         static_cast<int32_t>(request.upload->kept().size()), request.upload->summary());
    else
        recorder_.record(address, replier.via(), replier.peer(), request.header, request.payload, request.size);
    // This is a copy: changes made further down in this call are not seen through `state`.
    const CameraConfig state = snapshot();
    const Misbehaviour &m = state.misbehave;
    const int32_t command = request.header.command;
    // While rebooting, the camera ignores everything, keep-alives included.
    if (rebooting() || m.silent)
        return;
    if (isKeepAlive(command)) {
        if (answerKeepAlive())
            reply(replier, request.header, 0, nullptr, 0, Malformed::None);
        return;
    }
    // A camera that is found but never tells its information: silent_commands=0xAA03.
    if (!m.silent_commands.empty() && appliesTo(m.silent_commands, command))
        return;
    // A delay cut short by stopping sends no answer at all.
    if (m.delay_ms > 0 && !pause(m.delay_ms, stopping))
        return;
    // The spoiling is decided before the refusal check, so a refusal can be spoilt too.
    const Malformed how = appliesTo(m.malformed_commands, command) ? m.malformed : Malformed::None;
    if (m.refuse != 0 && appliesTo(m.refuse_commands, command)) {
        reply(replier, request.header, m.refuse, nullptr, 0, how);
        return;
    }

    Payload out(m.omit_codes);
    int32_t error = 0;
    bool restarted = false;
    switch (command) {
    case NTCP_CMD_DISCOVERY:
        writeDescription(out, state);
        if (m.count_answers) {
            Payload group = out.group();
            group.putText(MV_DATA_CODE_APPLICATION_NAME, "answers");
            // fetch_add returns the previous count, so the first discovery answer reports 0.
            group.putLong(MV_DATA_CODE_APPLICATION_STATE, discovery_answers_.fetch_add(1));
            out.putGroup(MV_DATA_CODE_APPLICATION, group);
        }
        break;
    case NTCP_CMD_GET_DEVICE_INFO:
        writeDeviceInfo(out, state, nowMs());
        break;
    case NTCP_CMD_SET_NETWORK_INTERFACE: {
        // The lock is held across applySetInterface and goAway, since goAway reads config_.
        std::lock_guard<std::mutex> lock(mutex_);
        bool wired = false;
        if (!applySetInterface(config_, request.payload, request.size, &wired)) {
            error = kErrorBadRequest;
            break;
        }
        // Settings of the wired interface take effect at once: the camera answers, then
        // restarts its network (at the new address, if it has one) and is away for its
        // reboot time.
        if (wired) {
            goAway();
            restarted = true;
        }
        break;
    }
    case NTCP_CMD_REBOOT:
        // The camera is rebooting before it answers: a connection that the client opens once it
        // has the answer belongs to the camera after the reboot and stays open.
        {
            std::lock_guard<std::mutex> lock(mutex_);
            goAway();
            comeBackNewer();
        }
        // The bump ends connections served before the reboot. drop then closes this connection
        // once the answer has been sent.
        ++epoch_;
        reply(replier, request.header, 0, nullptr, 0, how);
        replier.drop();
        return;
    case NTCP_CMD_EXECUTE_ASYNC:
        // The command text is only recorded: a simulated camera runs nothing.
        break;
    case NTCP_CMD_GET_FACTORY_PARAM:
        out.putFactory(state.factory);
        break;
    case NTCP_CMD_SET_FACTORY_PARAM: {
        FactoryParam_T block{};
        if (!readFactory(block, request.payload, request.size)) {
            error = kErrorBadRequest;
            break;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        config_.factory = block;
        break;
    }
    case NTCP_CMD_GET_FACTORY_CODES:
        out.putText(MV_DATA_CODE_FACTORY_CODES, state.factory_codes);
        break;
    case NTCP_CMD_SET_FACTORY_CODES: {
        const auto codes = readFactoryCodes(request.payload, request.size);
        if (!codes) {
            error = kErrorBadRequest;
            break;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        config_.factory_codes = *codes;
        break;
    }
    // runUpdate sends its own answers, so this case skips the shared reply below.
    case NTCP_CMD_UPDATE_START:
        runUpdate(request, replier, state, stopping);
        return;
    default:
        error = kErrorUnknownCommand;
        break;
    }
    // The restart hook runs before the acknowledgement is sent, as onNetworkRestart promises.
    if (restarted && network_restart_)
        network_restart_();
    if (how == Malformed::Field) {
        // A Field spoil needs a field to corrupt, so an empty answer first gets one filler field.
        if (out.size() == 0)
            out.putLong(kFillerCode, 0);
        out.corruptLastField();
    }
    // A flooding camera sends its datagram answer many times, at once or spread out;
    // a stream gets it once.
    const int32_t copies = std::string_view(replier.via()) == "udp" && m.flood > 1 ? m.flood : 1;
    for (int32_t i = 0; i < copies; ++i) {
        if (i > 0 && m.flood_interval_ms > 0 && !pause(m.flood_interval_ms, stopping))
            return;
        reply(replier, request.header, error, out.data(), out.size(), how);
    }
    if (restarted) {
        // The epoch is bumped only after the acknowledgement, so it still goes out on the
        // connection the request came by.
        ++epoch_;
        replier.drop();
    }
}

void Camera::runUpdate(const Request &request, Replier &replier, const CameraConfig &state,
                       const std::atomic<bool> &stopping)
{
    const Misbehaviour &m = state.misbehave;
    // The start answer is spoilt per the UPDATE_START switch, and the feedback messages per
    // UPDATE_DATA.
    const Malformed start_how = appliesTo(m.malformed_commands, NTCP_CMD_UPDATE_START) ? m.malformed : Malformed::None;
    // An upload received in pieces was already checked by UpdateUpload; a whole payload is checked
    // here with readUpdate.
    const bool valid = request.upload != nullptr ? request.upload->valid()
                                                 : readUpdate(request.payload, request.size).has_value();
    if (!valid) {
        reply(replier, request.header, kErrorBadRequest, nullptr, 0, start_how);
        return;
    }
    reply(replier, request.header, 0, nullptr, 0, start_how);

    const Malformed feedback_how = appliesTo(m.malformed_commands, NTCP_CMD_UPDATE_DATA) ? m.malformed : Malformed::None;
    const uint32_t started_epoch = epoch();
    NTCPHeader_T message{};
    message.flags = NTCP_FLAG_NTCP_ID | NTCP_FLAG_COMMAND | NTCP_FLAG_MAC_ADDRESS;
    // A request without an id has its feedback sent under the device identity.
    message.ntcp_id = request.header.ntcp_id > 0 ? request.header.ntcp_id : NTCP_IDENT_DEVICE;
    std::copy(std::begin(wire_mac_), std::end(wire_mac_), message.mac_address);
    // The loop runs one extra round (i == steps) so that drop_stream_after can also drop after the
    // last step. With 3 steps, a value of 3 sends all three and then drops; a value of 0 drops
    // before the first.
    for (size_t i = 0; i <= state.update_steps.size(); ++i) {
        if (m.drop_stream_after >= 0 && static_cast<size_t>(m.drop_stream_after) == i) {
            replier.drop();
            return;
        }
        if (i == state.update_steps.size())
            break;
        // A reboot or network restart during the pauses ends the feedback stream silently.
        if (!pause(state.update_interval_ms, stopping) || epoch() != started_epoch)
            return;
        Payload feedback(m.omit_codes);
        writeFeedback(feedback, state.update_steps[i]);
        if (feedback_how == Malformed::Field)
            feedback.corruptLastField();
        message.command = NTCP_CMD_UPDATE_DATA;
        // A failed send means the path is gone, so neither END nor the reboot follows.
        if (!replier.send(message, feedback.data(), feedback.size(), feedback_how))
            return;
    }
    // When update_end is off, the stream just stops after the feedback, with no END and no reboot.
    if (!state.update_end)
        return;
    message.command = NTCP_CMD_UPDATE_END;
    replier.send(message, nullptr, 0, Malformed::None);
    // The installed image takes over at the reboot that ends an update.
    std::lock_guard<std::mutex> lock(mutex_);
    goAway();
    comeBackNewer();
}

void Camera::goAway()
{
    // The time is read from config_, so a caller must hold mutex_.
    reboot_until_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(config_.misbehave.reboot_ms);
}

void Camera::comeBackNewer()
{
    // An empty next version leaves the image version unchanged after the reboot.
    if (!config_.next_image_version.empty())
        config_.image_version = config_.next_image_version;
}

} // namespace camsim::kordexv2

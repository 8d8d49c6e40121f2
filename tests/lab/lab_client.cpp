/*
 * Test-side client for the camera protocol, built on the library's own sockets, framing and field
 * interpreter. Fields appends encoded fields into one growing buffer that it owns. Connection
 * holds a TCP socket and a protocol context and sends or receives one message at a time under the
 * context's mutex. broadcast opens a UDP broadcast socket with its own context, sends once and
 * collects answers until its window ends. Each received payload is copied into a Message through
 * take, and Message's readers then decode fields from that copy.
 */
#include "lab_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "client/ntcp_common.h"

namespace lab {

namespace {

// Receive timeout in milliseconds that every TCP Connection puts into its context.
constexpr int32_t kReceiveTimeoutMs = 3000;

// Copies the library's receive buffer into the message and then hands the buffer back to
// NTCP_free, so the Message never points into library memory.
void take(Message &message, uint8_t *payload, int32_t size)
{
    // Cleared first so that a failed or empty receive leaves no payload from an earlier message.
    message.payload.clear();
    if (payload != nullptr && size > 0)
        message.payload.assign(payload, payload + size);
    NTCP_free(reinterpret_cast<void **>(&payload));
}

} // namespace

std::string Message::text(int32_t code, int32_t *result) const
{
    char value[512] = {};
    const int32_t r = Interpreter_GetString(value, sizeof value, code, payload.data(),
                                            static_cast<int32_t>(payload.size()));
    if (result != nullptr)
        *result = r;
    // A failed read gives an empty string, which callers can tell from a real empty text only
    // through *result.
    return r == NTCP_OK ? value : "";
}

int32_t Message::number(int32_t code, int32_t *result) const
{
    // Starts at 0, so callers must check *result to tell a failed read from a field that holds 0.
    int32_t value = 0;
    const int32_t r = Interpreter_GetLong(&value, code, payload.data(), static_cast<int32_t>(payload.size()));
    if (result != nullptr)
        *result = r;
    return value;
}

std::vector<std::vector<uint8_t>> Message::groups(int32_t code) const
{
    // At most 32 occurrences are collected; the reader gives pointers into payload, which are
    // copied so that the groups outlive the Message.
    const uint8_t *values[32] = {};
    int32_t lengths[32] = {};
    int32_t count = 0;
    std::vector<std::vector<uint8_t>> found;
    if (Interpreter_GetSequentialBuffersPtr(values, lengths, &count, 32, code, payload.data(),
                                            static_cast<int32_t>(payload.size())) != NTCP_OK)
        return found;
    // If the reader fails, the result is empty instead of partial.
    for (int32_t i = 0; i < count; ++i)
        found.emplace_back(values[i], values[i] + lengths[i]);
    return found;
}

NTCPHeader_T request(int32_t command, int32_t ntcp_id)
{
    NTCPHeader_T h{};
    // The flags mark which optional header fields are filled in; setTargetMac and broadcast add
    // more flags to them.
    h.flags = NTCP_FLAG_NTCP_ID | NTCP_FLAG_COMMAND;
    h.ntcp_id = ntcp_id;
    h.command = command;
    return h;
}

void setTargetMac(NTCPHeader_T &header, const std::string &mac)
{
    // Octets that sscanf cannot read stay 0.
    unsigned octets[6] = {};
    std::sscanf(mac.c_str(), "%x:%x:%x:%x:%x:%x", &octets[0], &octets[1], &octets[2], &octets[3], &octets[4],
                &octets[5]);
    // Stored last octet first: "00:50:C2:52:88:99" gives mac_address[0] = 0x99 through
    // mac_address[5] = 0x00.
    for (int i = 0; i < 6; ++i)
        header.mac_address[i] = static_cast<uint8_t>(octets[5 - i]);
    header.flags |= NTCP_FLAG_MAC_ADDRESS;
}

// Copying is deleted, so only this object frees buffer_.
Fields::~Fields() { std::free(buffer_); }

Fields &Fields::number(int32_t code, int32_t value)
{
    // Each setter appends one field at used_ and may grow buffer_ and allocated_; returning *this
    // lets a payload be built in one chained expression.
    Interpreter_SetLong(&buffer_, &allocated_, &used_, value, code, 1);
    return *this;
}

Fields &Fields::text(int32_t code, const std::string &value)
{
    Interpreter_SetString(&buffer_, &allocated_, &used_, value.c_str(), code, 1);
    return *this;
}

Fields &Fields::bytes(int32_t code, const std::vector<uint8_t> &value)
{
    Interpreter_SetBuffer(&buffer_, &allocated_, &used_, value.data(), static_cast<int32_t>(value.size()), code, 1);
    return *this;
}

Connection::Connection(const std::string &local, const std::string &camera, uint16_t port)
{
    // ok() checks only socket_, and the context is filled in only after a connected socket exists.
    if (crossSocket_OpenSocket(local.c_str(), 0, CROSS_SOCKET_TCP, 0, &socket_, 0, 0) != NTCP_OK)
        return;
    if (crossSocket_ConnectSocket(socket_, camera.c_str(), port, 2000000) != NTCP_OK) {
        crossSocket_CloseSocket(&socket_);
        return;
    }
    // The context borrows socket_; the destructor closes the socket, and the context is never used
    // after that.
    context_.socket = socket_;
    context_.receive_timeout = kReceiveTimeoutMs;
    context_.ntcp_id = NTCP_IDENT_DEVICE;
}

Connection::~Connection()
{
    if (socket_ != nullptr)
        crossSocket_CloseSocket(&socket_);
}

int32_t Connection::send(NTCPHeader_T header, const uint8_t *payload, int32_t size)
{
    // The context's own mutex is held for the whole send, so sends and receives from different
    // threads never interleave on one context.
    std::lock_guard<std::mutex> lock(context_.lock);
    return Protocol_send_ext(&context_, &header, payload, size, nullptr);
}

int32_t Connection::receive(Message &message, int32_t wait)
{
    uint8_t *payload = nullptr;
    int32_t size = 0;
    // Reset so that after a failed receive the caller does not see an earlier message's header.
    message.header = {};
    std::lock_guard<std::mutex> lock(context_.lock);
    const int32_t r = Protocol_recv_ext(&context_, &message.header, &payload, &size, wait);
    take(message, payload, size);
    return r;
}

int32_t Connection::exchange(const NTCPHeader_T &header, Message &answer, const Fields *payload)
{
    const int32_t r = payload != nullptr ? send(header, payload->data(), payload->size()) : send(header);
    // Receives only when the send succeeded; otherwise the send's result is returned and answer is
    // left as it was.
    return r != NTCP_OK ? r : receive(answer);
}

std::vector<Message> broadcast(const std::string &local, const NTCPHeader_T &header, int32_t window_ms,
                               const Fields *payload, std::vector<int32_t> *results, uint16_t port)
{
    // Empty when the broadcast socket cannot be opened, which looks the same to the caller as a
    // window with no answers.
    std::vector<Message> answers;
    CrossSocket_T *socket = nullptr;
    if (crossSocket_OpenSocket(local.c_str(), 0, CROSS_SOCKET_UDP_BROADCAST, 0, &socket, 0, 0) != NTCP_OK)
        return answers;
    // A separate context for the broadcast, whose receive timeout equals the whole collection
    // window.
    ProtocolContext_T context;
    context.socket = socket;
    context.receive_timeout = window_ms;
    context.ntcp_id = header.ntcp_id;
    std::lock_guard<std::mutex> lock(context.lock);
    // Works on a copy, so the caller's header keeps its flags.
    NTCPHeader_T h = header;
    // Addresses the message to every receiver.
    h.flags |= NTCP_FLAG_RECEIVER;
    h.receiver = NTCP_RECEIVER_ALL;
    // The remote address only records the port: every datagram goes to 255.255.255.255.
    if (crossSocket_ConnectSocket(socket, "0.0.0.0", port, 0) == NTCP_OK &&
        Protocol_send_ext(&context, &h, payload != nullptr ? payload->data() : nullptr,
                          payload != nullptr ? payload->size() : 0, nullptr) == NTCP_OK) {
        // Receives repeat until the window has passed, however many answers arrive.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(window_ms);
        while (std::chrono::steady_clock::now() < end) {
            Message m;
            uint8_t *data = nullptr;
            int32_t size = 0;
            sockaddr_in from{};
            // Also fills in the datagram's source address, which becomes the sender of the answer.
            const int32_t r = Protocol_recv_from(&context, &m.header, &data, &size, 0, &from);
            take(m, data, size);
            char ip[INET_ADDRSTRLEN] = {};
            // The sender is empty if the address cannot be formatted.
            m.sender = inet_ntop(AF_INET, &from.sin_addr, ip, sizeof ip) != nullptr ? ip : "";
            // Timeouts are dropped without a record; any other failure goes to results when the
            // caller gave a vector for them.
            if (r == NTCP_OK)
                answers.push_back(m);
            else if (r != NTCP_ERR_TIMEOUT && results != nullptr)
                results->push_back(r);
        }
    }
    // Reached on every path once the socket has been opened, so the socket is closed whether the
    // send worked or not.
    crossSocket_CloseSocket(&socket);
    return answers;
}

} // namespace lab

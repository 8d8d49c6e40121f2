#include "transport/ntcp_client.h"

#include <stdlib.h>
#include <string.h>

#include <new>

#include "transport/mirovant.h"
#include "transport/ntcp_client_internal.h"

using namespace ntcp_client_internal;

namespace {

CommandInfo_T *new_command_info()
{
    CommandInfo_T *info = static_cast<CommandInfo_T *>(calloc(1, sizeof(CommandInfo_T)));
    if (info != nullptr)
        info->size = sizeof(CommandInfo_T);
    return info;
}

// Waits until the receiver thread has news or `ms` have passed. The news event is
// auto-reset and may be stale, so every caller looks at its own condition again.
void wait_news(NTCPClient_T *client, uint32_t ms)
{
    crossEvent_Wait(client->news, ms);
}

} // namespace

namespace ntcp_client_internal {

NTCPClient_T *checked(NTCPClient_T *client)
{
    return client != nullptr && client->size == sizeof(NTCPClient_T) ? client : nullptr;
}

NTCPClient_T *check_handle(NTCPClient_T *client, const char *name)
{
    if (checked(client) == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: _CheckHandle failed", name);
        return nullptr;
    }
    return client;
}

int32_t receiver_of(ProtocolContext_T *context)
{
    std::lock_guard<std::mutex> guard(context->lock);
    return context->receiver;
}

NTCPHeader_T request_header(const ProtocolContext_T *context, int32_t command, int32_t receiver, uint32_t extra_flags)
{
    NTCPHeader_T header{};
    header.command = command;
    header.receiver = receiver;
    header.flags = NTCP_FLAG_COMMAND | extra_flags;
    if (context->ntcp_id > 0) {
        header.flags |= NTCP_FLAG_NTCP_ID;
        header.ntcp_id = context->ntcp_id;
    } else {
        header.flags |= NTCP_FLAG_ERROR | NTCP_FLAG_SENDER | NTCP_FLAG_RECEIVER;
        header.sender = context->sender;
        header.error = kNoError;
    }
    return header;
}

int32_t send_request(NTCPClient_T *client, NTCPHeader_T *header, const void *payload, int32_t payload_size,
                     bool with_payload, bool with_progress, CrossSocketProgress_T progress, const char *name)
{
    int32_t rc;
    if (with_payload) {
        rc = with_progress ? Protocol_send_buffer_using_callback(client->context, header, payload, payload_size, 0,
                                                                 progress)
                           : Protocol_send_buffer(client->context, header, payload, payload_size, 0);
        if (rc != NTCP_OK)
            ntcp_printf(NTCP_SEVERITY_ERROR, "%s: Protocol_send_buffer failed (%lu)", name,
                        static_cast<unsigned long>(rc));
    } else {
        rc = Protocol_send_command(client->context, header, 0);
        if (rc != NTCP_OK)
            ntcp_printf(NTCP_SEVERITY_ERROR, "%s: Protocol_send_command failed (%lu)", name,
                        static_cast<unsigned long>(rc));
    }
    return rc;
}

void free_command_info(CommandInfo_T *info)
{
    void *p = info;
    _FreeCommandInfo(&p);
}

CommandInfo_T *wait_answer(NTCPClient_T *client)
{
    CrossTimer_T start = 0;
    crossTimer_reset(&start);
    for (;;) {
        void *entry = fifo_pop(client->answers, nullptr);
        if (entry != nullptr)
            return static_cast<CommandInfo_T *>(entry);
        if (crossTimer_get_ms(start) > client->answer_timeout)
            return nullptr;
        wait_news(client, NTCP_CLIENT_ANSWER_POLL_MS);
    }
}

int32_t check_answering(NTCPClient_T *client, const char *name)
{
    if (check_handle(client, name) == nullptr)
        return NTCP_ERR_HANDLE;
    if (client->send_only != 0) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: client can only send messages without answer", name);
        return NTCP_ERR_UNSUPPORTED;
    }
    return NTCP_OK;
}

bool refused_by_device(const NTCPHeader_T &header)
{
    return (header.flags & NTCP_FLAG_ERROR) != 0 && header.error != kNoError;
}

} // namespace ntcp_client_internal

namespace {

NTCPHeader_T command_header(ProtocolContext_T *context, int32_t command)
{
    return request_header(context, command, receiver_of(context), 0);
}

NTCPHeader_T keepalive_header(ProtocolContext_T *context)
{
    if (context->ntcp_id > 0) {
        NTCPHeader_T header{};
        header.flags = NTCP_FLAG_NTCP_ID | NTCP_FLAG_COMMAND;
        header.ntcp_id = NTCP_IDENT_KEEPALIVE;
        header.command = NTCP_CMD_KEEPALIVE;
        return header;
    }
    return command_header(context, MV_CMD_KEEPALIVE);
}

int32_t send_keepalive(NTCPClient_T *client)
{
    NTCPHeader_T header = keepalive_header(client->context);
    const int32_t rc = Protocol_send_command(client->context, &header, 0);
    if (rc != NTCP_OK)
        ntcp_printf(NTCP_SEVERITY_ERROR, "NTCP_client_keep_alive: Protocol_send_command failed");
    return rc;
}

int32_t send_command_request(NTCPClient_T *client, NTCPHeader_T *header, const void *payload, int32_t payload_size,
                             const char *name)
{
    return send_request(client, header, payload, payload_size, payload != nullptr, false, nullptr, name);
}

// ---- receiver thread ----

uint32_t end_receiver(NTCPClient_T *client, CommandInfo_T *info)
{
    client->stopped.store(1);
    ntcp_printf(NTCP_SEVERITY_DEBUG, "Killing client receiver thread");
    free_command_info(info);
    return 0;
}

// The receiver thread's keep-alive state: when the last one went, and whether its
// answer is still awaited.
struct KeepAlive {
    CrossTimer_T timer = 0;
    bool awaiting = false;
    CrossTimer_T sent = 0;
};

// The turn waits for the socket without the connection's lock, so senders never
// queue behind the receiver; close wakes the wait. A socket that cannot be waited on
// is polled under the lock, with a pause that lets senders in. 0 when there may be
// something to read, 15 when nothing came.
int32_t wait_turn(NTCPClient_T *client, bool *can_wait)
{
    if (!*can_wait) {
        crossSleep(NTCP_CLIENT_RECEIVER_SLEEP_MS);
        return NTCP_OK;
    }
    const int32_t ready = crossSocket_WaitReadable(client->context->socket, NTCP_CLIENT_RECEIVER_WAIT_MS);
    if (ready != NTCP_OK && ready != NTCP_ERR_TIMEOUT) {
        *can_wait = false;
        return NTCP_OK;
    }
    return ready;
}

// Marks an unanswered keep-alive overdue and sends the next one when its period is up.
void keepalive_turn(NTCPClient_T *client, KeepAlive *keepalive)
{
    if (client->keepalive_period <= 0)
        return;
    if (keepalive->awaiting && crossTimer_get_ms(keepalive->sent) > client->answer_timeout)
        client->keepalive_overdue.store(1);
    // While an answer is overdue keep asking, so that a camera that let one
    // keep-alive pass shows itself alive again with its next answer.
    const bool may_send = !keepalive->awaiting || client->keepalive_overdue.load() != 0;
    if (may_send && crossTimer_get_ms(keepalive->timer) > client->keepalive_period) {
        send_keepalive(client);
        crossTimer_reset(&keepalive->timer);
        if (client->context->ntcp_id > 0) {
            keepalive->awaiting = true;
            keepalive->sent = keepalive->timer;
        }
    }
}

// What the receiver thread does after a read.
enum class Turn { kNext, kEnd };

// A failed read: a datagram is dropped, a stream ends the thread.
Turn read_failed(NTCPClient_T *client, CrossThread_T *self, int32_t rc)
{
    // Any host may send a datagram: an empty or malformed one is dropped and the
    // receiver goes on, where on a stream the place in it would be lost.
    if (client->udp != 0) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "Client receiver thread: datagram dropped (error %d)", rc);
        return Turn::kNext;
    }
    // A close ends the connection under a read: that is no failure to report.
    // So does the camera after it answered a reboot.
    int32_t cancelled = 0;
    crossThread_GetCancel(self, &cancelled);
    const bool expected = rc == NTCP_ERR_CLOSED && client->close_expected.load() == 1;
    if (cancelled != 1 && !expected)
        ntcp_printf(NTCP_SEVERITY_ERROR, "Client receiver thread: fn_recv failed error %d", rc);
    return Turn::kEnd;
}

// Hands the message in `*info` on: a keep-alive answer is counted, a stream's message
// goes to the stream, anything else to the answer queue, which then owns the record
// (*info is a new one then).
Turn deliver(NTCPClient_T *client, CommandInfo_T **info, KeepAlive *keepalive)
{
    CommandInfo_T *message = *info;
    if (client->context->ntcp_id > 0 && message->header.command == NTCP_CMD_KEEPALIVE) {
        free(message->payload);
        message->payload = nullptr;
        client->keepalive_overdue.store(0);
        client->keepalive_answers.fetch_add(1);
        crossEvent_Signal(client->news);
        keepalive->awaiting = false;
        return Turn::kNext;
    }
    if (route_to_stream(client, message))
        return Turn::kNext;
    // Set before the answer is handed over, so the close that follows it is known.
    if (message->header.command == NTCP_CMD_REBOOT)
        client->close_expected.store(1);

    const int32_t rc = fifo_push(client->answers, message, sizeof(CommandInfo_T));
    if (rc != 0) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "Client receiver thread: fifo_push stream failed error %d, ", rc);
        free(message->payload);
        message->payload = nullptr;
        return Turn::kNext;
    }
    crossEvent_Signal(client->news);
    *info = new_command_info();
    if (*info == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "Client receiver thread: calloc failed");
        return Turn::kEnd;
    }
    return Turn::kNext;
}

uint32_t clientReceiverThread(void *arg)
{
    CrossThread_T *self = static_cast<CrossThread_T *>(arg);
    void *parameter = nullptr;
    crossThread_GetParameterPtr(self, &parameter);
    NTCPClient_T *client = checked(static_cast<NTCPClient_T *>(parameter));
    if (client == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "Client receiver thread: NULL pointer... thread is going to be killed");
        return 1;
    }

    KeepAlive keepalive;
    crossTimer_reset(&keepalive.timer);
    CommandInfo_T *info = new_command_info();
    if (info == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "Client receiver thread: calloc failed");
        return 1;
    }
    ntcp_printf(NTCP_SEVERITY_DEBUG, "Starting client receiver thread");
    ProtocolContext_T *context = client->context;
    bool can_wait = true;

    for (;;) {
        if (client->running.exchange(1) == 0)
            crossEvent_Signal(client->news);
        const int32_t ready = wait_turn(client, &can_wait);
        int32_t cancel = 0;
        crossThread_GetCancel(self, &cancel);
        if (cancel == 1) {
            ntcp_printf(NTCP_SEVERITY_DEBUG, "Client receiver thread aborted");
            return end_receiver(client, info);
        }
        keepalive_turn(client, &keepalive);
        if (ready == NTCP_ERR_TIMEOUT)
            continue;

        info->header = NTCPHeader_T{};
        info->payload = nullptr;
        info->payload_size = 0;
        int32_t rc;
        {
            std::lock_guard<std::mutex> guard(context->lock);
            rc = Protocol_recv_ext(context, &info->header, &info->payload, &info->payload_size, 0);
        }
        if (rc == NTCP_ERR_TIMEOUT)
            continue;
        const Turn next = rc != NTCP_OK ? read_failed(client, self, rc) : deliver(client, &info, &keepalive);
        if (next == Turn::kEnd)
            return end_receiver(client, info);
    }
}

// Everything an open made, in reverse order; the receiver thread must be gone.
void release_client(NTCPClient_T *client)
{
    fifo_destroy(&client->answers);
    for (NTCPStream_T &slot : client->streams)
        fifo_destroy(&slot.queue);
    if (client->context != nullptr)
        crossSocket_CloseSocket(&client->context->socket);
    delete client->context;
    if (client->news != nullptr)
        crossEvent_Destroy(&client->news);
    client->size = 0;
    delete client;
}

void stop_receiver(NTCPClient_T *client)
{
    if (client->thread == nullptr)
        return;
    crossThread_Cancel(client->thread);
    // The thread may be waiting on the socket, reading a message that trickles in or
    // sending a keep-alive to a camera that reads nothing: the wake ends its wait and
    // the shutdown its read or send, so the close never waits for the camera.
    crossSocket_WakeWaiter(client->context->socket);
    if (client->udp == 0)
        crossSocket_Shutdown(client->context->socket);
    crossThread_Join(client->thread);
    crossThread_Destroy(&client->thread);
}

int32_t keepalive_period_of(int32_t period)
{
    if (period > 0 && period < NTCP_CLIENT_MIN_KEEPALIVE_MS)
        return NTCP_CLIENT_MIN_KEEPALIVE_MS;
    return period;
}

// ---- open ----

// The connected socket of a new client; null with the result in *error.
CrossSocket_T *connect_socket(const char *local_address, const char *remote_address, uint16_t remote_port,
                              int32_t udp, int32_t receive_timeout, int32_t *error)
{
    CrossSocket_T *socket = nullptr;
    *error = crossSocket_OpenSocket(local_address, 0, udp != 0 ? CROSS_SOCKET_UDP : CROSS_SOCKET_TCP, 0, &socket, 0, 0);
    if (*error != NTCP_OK) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "NTCP_client_open: crossSocket_OpenSocket failed");
        return nullptr;
    }
    // The socket layer takes microseconds in 32 bits.
    const uint32_t connect_us = receive_timeout > static_cast<int32_t>(UINT32_MAX / 1000u)
                                    ? UINT32_MAX
                                    : static_cast<uint32_t>(receive_timeout) * 1000u;
    *error = crossSocket_ConnectSocket(socket, remote_address, remote_port, connect_us);
    if (*error != NTCP_OK) {
        crossSocket_CloseSocket(&socket);
        ntcp_printf(NTCP_SEVERITY_ERROR, "NTCP_client_open: ConnectSocketTCP failed");
        return nullptr;
    }
    // A camera that stops reading must not hold a sender (and the connection's lock)
    // for ever: a send that moves nothing for the receive time-out fails.
    *error = crossSocket_SetSendTimeout(socket, static_cast<uint32_t>(receive_timeout));
    if (*error != NTCP_OK) {
        crossSocket_CloseSocket(&socket);
        ntcp_printf(NTCP_SEVERITY_ERROR, "NTCP_client_open: crossSocket_SetSendTimeout failed");
        return nullptr;
    }
    return socket;
}

// The client record around the connected `socket`, with its protocol context, answer
// queue and news event; null with *error 3 (the socket closed) when memory is short.
NTCPClient_T *new_client(CrossSocket_T *socket, int32_t receive_timeout, int32_t ntcp_id, int32_t *error)
{
    NTCPClient_T *client = new (std::nothrow) NTCPClient_T;
    ProtocolContext_T *context = client != nullptr ? new (std::nothrow) ProtocolContext_T : nullptr;
    Fifo_T *answers = context != nullptr ? fifo_create(NTCP_CLIENT_ANSWER_QUEUE_SIZE, _FreeCommandInfo) : nullptr;
    CrossEvent_T *news = nullptr;
    if (answers != nullptr && crossEvent_Create(&news, "") != 0) {
        fifo_destroy(&answers);
        news = nullptr;
    }
    if (answers == nullptr) {
        delete context;
        delete client;
        crossSocket_CloseSocket(&socket);
        *error = NTCP_ERR_ALLOC;
        ntcp_printf(NTCP_SEVERITY_ERROR, "NTCP_client_open: calloc failed");
        return nullptr;
    }
    fifo_set_option(answers, FIFO_OPT_DROP_OLDEST, 1);
    context->socket = socket;
    context->sender = -1;
    context->receiver = -1;
    context->receive_timeout = receive_timeout;
    context->ntcp_id = ntcp_id;
    client->size = sizeof(NTCPClient_T);
    client->context = context;
    client->answers = answers;
    client->news = news;
    return client;
}

// Starts the receiver thread and waits until it runs. 0; 19 not created; 20 it did
// not report running in time (it is stopped again).
int32_t start_receiver(NTCPClient_T *client)
{
    if (crossThread_Create2(&client->thread, clientReceiverThread, client) != 0) {
        client->thread = nullptr;
        ntcp_printf(NTCP_SEVERITY_ERROR, "NTCP_client_open: crossThread_Create failed");
        return NTCP_ERR_THREAD_CREATE;
    }
    CrossTimer_T start = 0;
    crossTimer_reset(&start);
    for (;;) {
        if (client->running.load() != 0)
            return NTCP_OK;
        const int32_t waited = crossTimer_get_ms(start);
        if (waited > NTCP_CLIENT_START_WAIT_MS) {
            ntcp_printf(NTCP_SEVERITY_ERROR, "NTCP_client_open: thread timeout elapsed %dms", waited);
            // The thread may still come up late: stop it before the client goes.
            stop_receiver(client);
            return NTCP_ERR_THREAD_START;
        }
        wait_news(client, NTCP_CLIENT_START_POLL_MS);
    }
}

} // namespace

extern "C" void _FreeCommandInfo(void **info)
{
    if (info == nullptr || *info == nullptr)
        return;
    CommandInfo_T *record = static_cast<CommandInfo_T *>(*info);
    if (record->size != sizeof(CommandInfo_T)) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "_FreeCommandInfo: Wrong struct size");
        return;
    }
    free(record->payload);
    record->size = 0;
    free(record);
    *info = nullptr;
}

extern "C" NTCPClient_T *_ntcp_client_open(const char *local_address, const char *remote_address,
                                           uint16_t remote_port, int32_t answer_timeout, int32_t ntcp_id, int32_t udp,
                                           int32_t keepalive_period, int32_t send_only, int32_t *error)
{
    if (error == nullptr)
        return nullptr;
    *error = NTCP_OK;
    if (local_address == nullptr || remote_address == nullptr) {
        *error = NTCP_ERR_NULL_PARAMETER;
        ntcp_printf(NTCP_SEVERITY_ERROR, "NTCP_client_open: NULL parameters");
        return nullptr;
    }
    const int32_t receive_timeout =
        answer_timeout > NTCP_CLIENT_MIN_RECEIVE_TIMEOUT_MS ? answer_timeout : NTCP_CLIENT_MIN_RECEIVE_TIMEOUT_MS;
    CrossSocket_T *socket = connect_socket(local_address, remote_address, remote_port, udp, receive_timeout, error);
    if (socket == nullptr)
        return nullptr;
    NTCPClient_T *client = new_client(socket, receive_timeout, ntcp_id, error);
    if (client == nullptr)
        return nullptr;

    crossText_Copy(client->local_address, sizeof client->local_address, local_address);
    crossText_Copy(client->remote_address, sizeof client->remote_address, remote_address);
    client->remote_port = remote_port;
    client->answer_timeout = answer_timeout;
    client->send_only = send_only;
    client->udp = udp;
    client->keepalive_period = keepalive_period_of(keepalive_period);
    if (send_only != 0)
        return client;
    *error = start_receiver(client);
    if (*error != NTCP_OK) {
        release_client(client);
        return nullptr;
    }
    return client;
}

extern "C" NTCPClient_T *NTCP_client_open(const char *local_address, const char *remote_address,
                                          uint16_t remote_port, int32_t answer_timeout, int32_t ntcp_id, int32_t udp,
                                          int32_t keepalive_period, int32_t *error)
{
    return _ntcp_client_open(local_address, remote_address, remote_port, answer_timeout, ntcp_id, udp,
                             keepalive_period, 0, error);
}

extern "C" NTCPClient_T *NTCP_client_open_send_only(const char *local_address, const char *remote_address,
                                                    uint16_t remote_port, int32_t answer_timeout, int32_t ntcp_id,
                                                    int32_t keepalive_period, int32_t *error)
{
    return _ntcp_client_open(local_address, remote_address, remote_port, answer_timeout, ntcp_id, 0,
                             keepalive_period, 1, error);
}

extern "C" int32_t NTCP_client_close(NTCPClient_T **client)
{
    if (client == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "NTCP_client_close: NULL parameter");
        return NTCP_ERR_NULL_PARAMETER;
    }
    NTCPClient_T *c = check_handle(*client, "NTCP_client_close");
    if (c == nullptr)
        return NTCP_ERR_HANDLE;
    if (c->send_only == 0)
        stop_receiver(c);
    release_client(c);
    *client = nullptr;
    return NTCP_OK;
}

extern "C" int32_t NTCP_client_is_connected(NTCPClient_T *client, int32_t *connected)
{
    if (connected == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "NTCP_client_is_connected: NULL parameter");
        return NTCP_ERR_NULL_PARAMETER;
    }
    client = check_handle(client, "NTCP_client_is_connected");
    if (client == nullptr)
        return NTCP_ERR_HANDLE;
    if (client->send_only != 0) {
        *connected = 1;
        return NTCP_OK;
    }
    *connected = client->running.load() != 0 && client->stopped.load() == 0 && client->keepalive_overdue.load() == 0
                     ? 1
                     : 0;
    return NTCP_OK;
}

extern "C" int32_t NTCP_client_keep_alive(NTCPClient_T *client, int32_t wait)
{
    client = check_handle(client, "NTCP_client_keep_alive");
    if (client == nullptr)
        return NTCP_ERR_HANDLE;
    const uint32_t answers_before = client->keepalive_answers.load();
    const int32_t rc = send_keepalive(client);
    if (rc != NTCP_OK)
        return rc;
    if (client->context->ntcp_id <= 0 || wait == 0)
        return NTCP_OK;

    // The receiver thread takes keep-alive answers itself and counts them, so the
    // answer shows as a new count; anything else in the answer queue is a wrong one.
    CrossTimer_T start = 0;
    crossTimer_reset(&start);
    for (;;) {
        if (client->keepalive_answers.load() != answers_before)
            return NTCP_OK;
        CommandInfo_T *answer = static_cast<CommandInfo_T *>(fifo_pop(client->answers, nullptr));
        if (answer != nullptr) {
            const int32_t command = answer->header.command;
            free_command_info(answer);
            if (command == NTCP_CMD_KEEPALIVE)
                return NTCP_OK;
            ntcp_printf(NTCP_SEVERITY_ERROR, "NTCP_client_keep_alive: Wrong command received %d instead of %d",
                        command, NTCP_CMD_KEEPALIVE);
            return NTCP_ERR_WRONG_COMMAND;
        }
        if (crossTimer_get_ms(start) > client->answer_timeout) {
            ntcp_printf(NTCP_SEVERITY_ERROR, "NTCP_client_keep_alive: Protocol_send_command failed");
            return NTCP_ERR_TIMEOUT;
        }
        wait_news(client, NTCP_CLIENT_ANSWER_POLL_MS);
    }
}

extern "C" int32_t NTCP_client_set_channel(NTCPClient_T *client, int32_t channel)
{
    client = check_handle(client, "NTCP_client_set_channel");
    if (client == nullptr)
        return NTCP_ERR_HANDLE;
    if (channel != 0 && channel != 1) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "NTCP_client_set_channel: unknown channel %d", channel);
        return NTCP_ERR_RANGE;
    }
    std::lock_guard<std::mutex> guard(client->context->lock);
    client->context->receiver = channel;
    return NTCP_OK;
}

extern "C" int32_t NTCP_client_send_command(NTCPClient_T *client, int32_t command, const void *payload,
                                            int32_t payload_size, uint8_t **answer, int32_t *answer_size,
                                            int32_t *device_error)
{
    static const char name[] = "NTCP_client_send_command";
    if (device_error == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: NULL pointer", name);
        return NTCP_ERR_NULL_PARAMETER;
    }
    *device_error = kNoError;
    // No stale pointer is left behind on any failure.
    if (answer != nullptr)
        *answer = nullptr;
    if (answer_size != nullptr)
        *answer_size = 0;
    int32_t rc = check_answering(client, name);
    if (rc != NTCP_OK)
        return rc;

    NTCPHeader_T header = command_header(client->context, command);
    rc = send_command_request(client, &header, payload, payload_size, name);
    if (rc != NTCP_OK)
        return rc;

    CommandInfo_T *info = wait_answer(client);
    if (info == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: Protocol_send_command failed", name);
        return NTCP_ERR_TIMEOUT;
    }
    if (info->header.command != command) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: Wrong command received %d instead of %d", name, info->header.command,
                    command);
        rc = NTCP_ERR_WRONG_COMMAND;
    } else if (refused_by_device(info->header)) {
        *device_error = info->header.error;
        rc = NTCP_ERR_DEVICE;
    } else if (answer != nullptr && answer_size != nullptr) {
        *answer = info->payload;
        *answer_size = info->payload != nullptr ? info->payload_size : 0;
        info->payload = nullptr;
    }
    free_command_info(info);
    return rc;
}

extern "C" int32_t NTCP_client_send_command_no_answer(NTCPClient_T *client, int32_t command, const void *payload,
                                                      int32_t payload_size)
{
    static const char name[] = "NTCP_client_send_command_no_answer";
    client = check_handle(client, name);
    if (client == nullptr)
        return NTCP_ERR_HANDLE;
    NTCPHeader_T header = command_header(client->context, command);
    return send_command_request(client, &header, payload, payload_size, name);
}

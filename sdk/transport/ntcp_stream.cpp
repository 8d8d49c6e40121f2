// The streams of an NTCP client: long exchanges in which the camera sends data
// messages after acknowledging a start command, each with a slot of the client and
// a queue that the receiver thread fills.
#include <stdlib.h>

#include "transport/ntcp_client.h"
#include "transport/ntcp_client_internal.h"

using namespace ntcp_client_internal;

namespace {

// Release routine of the stream queues: the payloads come from the framing's
// allocations, the same release as NTCP_free of the device client above us.
void free_payload(void **payload)
{
    if (payload == nullptr)
        return;
    free(*payload);
    *payload = nullptr;
}

int32_t check_stream_id(int32_t id, const char *name)
{
    if (id < 0 || id >= NTCP_CLIENT_MAX_STREAMS) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: Invalid stream ID (%d)", name, id);
        return NTCP_ERR_RANGE;
    }
    return NTCP_OK;
}

void give_slot_back(NTCPClient_T *client, int32_t id)
{
    std::lock_guard<std::mutex> guard(client->lock);
    fifo_destroy(&client->streams[id].queue);
    client->streams[id].in_use = 0;
}

// Takes a free slot for a new stream under the client's lock. NTCP_OK and the slot
// in *id, or the refusal.
int32_t take_slot(NTCPClient_T *client, const char *name, int32_t start_command, int32_t end_code,
                  int32_t data_code, int32_t receiver, int32_t queue_size, int32_t *id)
{
    std::lock_guard<std::mutex> guard(client->lock);
    if (client->stream_count >= NTCP_CLIENT_MAX_STREAMS) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: Max stream counter reached", name);
        return NTCP_ERR_STREAM_LIMIT;
    }
    for (int32_t i = 0; i < NTCP_CLIENT_MAX_STREAMS; ++i) {
        NTCPStream_T &slot = client->streams[i];
        if (slot.in_use != 0)
            continue;
        Fifo_T *queue = fifo_create(queue_size, free_payload);
        if (queue == nullptr) {
            ntcp_printf(NTCP_SEVERITY_ERROR, "%s: calloc failed", name);
            return NTCP_ERR_ALLOC;
        }
        fifo_set_option(queue, FIFO_OPT_DROP_OLDEST, 1);
        slot = NTCPStream_T{};
        slot.in_use = 1;
        slot.receiver = receiver;
        slot.start_command = start_command;
        slot.data_code = data_code;
        slot.end_code = end_code;
        slot.queue = queue;
        *id = i;
        return NTCP_OK;
    }
    ntcp_printf(NTCP_SEVERITY_ERROR, "%s: Streamer info corrupted", name);
    return NTCP_ERR_HANDLE;
}

// Sends the start request with its payload, in parts or in one buffer.
int32_t send_start(const char *name, NTCPClient_T *client, int32_t start_command, int32_t receiver,
                   const ProtocolPayload_T &payload, CrossSocketProgress_T progress)
{
    NTCPHeader_T header = request_header(client->context, start_command, receiver, NTCP_FLAG_RECEIVER);
    if (payload.parts == nullptr)
        return send_request(client, &header, payload.data, payload.size, payload.size > 0, true, progress, name);
    const int32_t rc =
        Protocol_send_parts_using_callback(client->context, &header, payload.parts, payload.part_count, 0, progress);
    if (rc != NTCP_OK)
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: Protocol_send_buffer failed (%lu)", name, static_cast<unsigned long>(rc));
    return rc;
}

// Waits for the camera's acknowledgement of the start request: 0; 7 another command;
// 15 none came; 250 refused, the camera's code in *device_error.
int32_t take_acknowledgement(const char *name, NTCPClient_T *client, int32_t start_command, int32_t *device_error)
{
    CommandInfo_T *answer = wait_answer(client);
    if (answer == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: Protocol_send_command failed", name);
        return NTCP_ERR_TIMEOUT;
    }
    int32_t rc = NTCP_OK;
    if (answer->header.command != start_command) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: Wrong command received %d instead of %d", name,
                    answer->header.command, start_command);
        rc = NTCP_ERR_WRONG_COMMAND;
    } else if (refused_by_device(answer->header)) {
        *device_error = answer->header.error;
        rc = NTCP_ERR_DEVICE;
    }
    free_command_info(answer);
    return rc;
}

int32_t stream_start(const char *name, NTCPClient_T *client, int32_t start_command, const ProtocolPayload_T &payload,
                     int32_t end_code, int32_t data_code, int32_t receiver, int32_t queue_size,
                     int32_t *stream_id, int32_t *device_error, CrossSocketProgress_T progress)
{
    if (stream_id == nullptr || device_error == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: NULL parameters", name);
        return NTCP_ERR_NULL_PARAMETER;
    }
    *device_error = kNoError;
    int32_t rc = check_answering(client, name);
    if (rc != NTCP_OK)
        return rc;
    // A queue needs room for at least one message.
    if (queue_size <= 0) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: Invalid queue size (%d)", name, queue_size);
        return NTCP_ERR_RANGE;
    }
    if (receiver < 0)
        receiver = receiver_of(client->context);

    int32_t id = -1;
    rc = take_slot(client, name, start_command, end_code, data_code, receiver, queue_size, &id);
    if (rc != NTCP_OK)
        return rc;

    rc = send_start(name, client, start_command, receiver, payload, progress);
    if (rc == NTCP_OK)
        rc = take_acknowledgement(name, client, start_command, device_error);
    if (rc != NTCP_OK) {
        give_slot_back(client, id);
        return rc;
    }

    std::lock_guard<std::mutex> guard(client->lock);
    NTCPStream_T &slot = client->streams[id];
    slot.started = 1;
    // An end message may already have come behind the acknowledgement.
    if (slot.ended == 0)
        ++client->stream_count;
    *stream_id = id;
    return NTCP_OK;
}

int32_t stream_get(NTCPClient_T *client, int32_t stream_id, uint8_t **payload, int32_t *payload_size, bool newest)
{
    static const char name[] = "_ntcp_client_stream_get";
    if (payload == nullptr || payload_size == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: NULL parameters", name);
        return NTCP_ERR_NULL_PARAMETER;
    }
    if (check_stream_id(stream_id, name) != NTCP_OK)
        return NTCP_ERR_RANGE;
    client = check_handle(client, name);
    if (client == nullptr)
        return NTCP_ERR_HANDLE;

    std::lock_guard<std::mutex> guard(client->lock);
    NTCPStream_T &slot = client->streams[stream_id];
    if (slot.in_use == 0) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: Stream not used", name);
        return NTCP_ERR_STREAM_ENDED;
    }
    // Read before the queue: the receiver sets it only after its last push, so an empty
    // queue behind it means nothing more can ever come for this stream.
    const bool receiver_gone = client->stopped.load() != 0;
    // Counted first: a data message without payload is a null entry, not an empty queue.
    if (slot.queue != nullptr && fifo_get_count(slot.queue) > 0) {
        int32_t size = 0;
        void *entry = newest ? fifo_pop_newest(slot.queue, &size) : fifo_pop(slot.queue, &size);
        *payload = static_cast<uint8_t *>(entry);
        *payload_size = size;
        return NTCP_OK;
    }
    if (slot.ended == 0 && receiver_gone) {
        // The camera went away without its end message: waiting on would never end.
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: connection lost before the stream ended", name);
        return NTCP_ERR_CLOSED;
    }
    if (slot.ended == 0)
        return NTCP_ERR_STREAM_EMPTY;
    fifo_destroy(&slot.queue);
    return NTCP_ERR_STREAM_ENDED;
}

} // namespace

// A data message of a stream goes to its queue, its end message ends it. Data may
// come right behind the acknowledgement, before the starter has marked the slot
// started, so a slot takes data as soon as it is in use.
bool ntcp_client_internal::route_to_stream(NTCPClient_T *client, CommandInfo_T *info)
{
    std::lock_guard<std::mutex> guard(client->lock);
    for (NTCPStream_T &slot : client->streams) {
        if (slot.in_use == 0 || slot.ended != 0)
            continue;
        if (info->header.command == slot.data_code) {
            const int32_t rc = fifo_push(slot.queue, info->payload, info->payload_size);
            if (rc != 0) {
                ntcp_printf(NTCP_SEVERITY_ERROR, "Client receiver thread: fifo_push stream failed error %d, ", rc);
                free(info->payload);
            }
            info->payload = nullptr;
            return true;
        }
        if (info->header.command == slot.end_code) {
            free(info->payload);
            info->payload = nullptr;
            slot.ended = 1;
            // Only acknowledged streams are counted.
            if (slot.started != 0 && client->stream_count > 0)
                --client->stream_count;
            return true;
        }
    }
    return false;
}

extern "C" int32_t NTCP_client_stream_start_using_callback(NTCPClient_T *client, int32_t start_command,
                                                           const void *payload, int32_t payload_size,
                                                           int32_t end_code, int32_t data_code, int32_t receiver,
                                                           int32_t queue_size, int32_t *stream_id,
                                                           int32_t *device_error, CrossSocketProgress_T progress)
{
    return stream_start("NTCP_client_stream_start_using_callback", client, start_command,
                        {payload, payload_size, nullptr, 0}, end_code, data_code, receiver, queue_size, stream_id,
                        device_error, progress);
}

extern "C" int32_t NTCP_client_stream_start_parts(NTCPClient_T *client, int32_t start_command,
                                                  const CrossSocketPiece_T *parts, int32_t count, int32_t end_code,
                                                  int32_t data_code, int32_t receiver, int32_t queue_size,
                                                  int32_t *stream_id, int32_t *device_error,
                                                  CrossSocketProgress_T progress)
{
    static const char name[] = "NTCP_client_stream_start_parts";
    if (parts == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: NULL parameters", name);
        return NTCP_ERR_NULL_PARAMETER;
    }
    ProtocolPayload_T payload{};
    payload.parts = parts;
    payload.part_count = count;
    return stream_start(name, client, start_command, payload, end_code, data_code, receiver, queue_size, stream_id,
                        device_error, progress);
}

extern "C" int32_t NTCP_client_stream_start(NTCPClient_T *client, int32_t start_command, const void *payload,
                                            int32_t payload_size, int32_t end_code, int32_t data_code,
                                            int32_t receiver, int32_t queue_size, int32_t *stream_id,
                                            int32_t *device_error)
{
    return stream_start("NTCP_client_stream_start", client, start_command, {payload, payload_size, nullptr, 0},
                        end_code, data_code, receiver, queue_size, stream_id, device_error, nullptr);
}

extern "C" int32_t NTCP_client_stream_stop(NTCPClient_T *client, int32_t stream_id)
{
    static const char name[] = "NTCP_client_stream_stop";
    if (check_stream_id(stream_id, name) != NTCP_OK)
        return NTCP_ERR_RANGE;
    client = check_handle(client, name);
    if (client == nullptr)
        return NTCP_ERR_HANDLE;
    NTCPHeader_T header{};
    {
        std::lock_guard<std::mutex> guard(client->lock);
        const NTCPStream_T &slot = client->streams[stream_id];
        if (slot.in_use == 0) {
            ntcp_printf(NTCP_SEVERITY_ERROR, "%s: Stream already stopped", name);
            return NTCP_ERR_STREAM_ENDED;
        }
        header = request_header(client->context, slot.end_code, slot.receiver, NTCP_FLAG_RECEIVER);
    }
    const int32_t rc = Protocol_send_command(client->context, &header, 0);
    if (rc != NTCP_OK)
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: Protocol_send_command failed (%lu)", name,
                    static_cast<unsigned long>(rc));
    return rc;
}

extern "C" int32_t NTCP_client_stream_get(NTCPClient_T *client, int32_t stream_id, uint8_t **payload,
                                          int32_t *payload_size)
{
    return stream_get(client, stream_id, payload, payload_size, false);
}

extern "C" int32_t NTCP_client_stream_get_newest(NTCPClient_T *client, int32_t stream_id, uint8_t **payload,
                                                 int32_t *payload_size)
{
    return stream_get(client, stream_id, payload, payload_size, true);
}

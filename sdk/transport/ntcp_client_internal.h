/* What the three parts of the NTCP client share: the client with its receiver
 * thread (ntcp_client.cpp), the streams (ntcp_stream.cpp) and the one-shot broadcast
 * (ntcp_broadcast.cpp). Not for the layers above. */
#ifndef NOLMAK_TRANSPORT_NTCP_CLIENT_INTERNAL_H
#define NOLMAK_TRANSPORT_NTCP_CLIENT_INTERNAL_H

#include <stdint.h>

#include "transport/ntcp_client.h"

namespace ntcp_client_internal {

constexpr int32_t kNoError = 0;

/* The client when it passes the handle check, else null (prints nothing). */
NTCPClient_T *checked(NTCPClient_T *client);

/* The client when it is one; else prints the refusal of the function `name`. */
NTCPClient_T *check_handle(NTCPClient_T *client, const char *name);

/* The handle of a call that waits for answers: 4 when it is none, 999 when the
 * client has no receiver thread to bring answers. */
int32_t check_answering(NTCPClient_T *client, const char *name);

/* The connection's receiver identifier (channel), read under its lock. */
int32_t receiver_of(ProtocolContext_T *context);

/* The request header of every message the client sends: an NTCP header with the
 * connection's NTCP id, or a MIROVANT header, which needs sender, receiver and error. */
NTCPHeader_T request_header(const ProtocolContext_T *context, int32_t command, int32_t receiver,
                            uint32_t extra_flags);

/* Sends a request without waiting: header and payload when `with_payload`, else the
 * header alone; with `with_progress` in the form that reports progress. `name`
 * begins the failure text. */
int32_t send_request(NTCPClient_T *client, NTCPHeader_T *header, const void *payload, int32_t payload_size,
                     bool with_payload, bool with_progress, CrossSocketProgress_T progress, const char *name);

/* Takes the first answer from the answer queue, waiting for it up to the answer
 * time-out. Null when none came. */
CommandInfo_T *wait_answer(NTCPClient_T *client);

void free_command_info(CommandInfo_T *info);

/* Whether the answer carries the camera's refusal. */
bool refused_by_device(const NTCPHeader_T &header);

/* Hands a received message to the stream it belongs to: true when one took it. */
bool route_to_stream(NTCPClient_T *client, CommandInfo_T *info);

} // namespace ntcp_client_internal

#endif

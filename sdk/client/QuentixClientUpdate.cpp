/*
 * Uploads an update image to a camera over TCP and passes the camera's feedback to the caller
 * through a queue of progress items. Start and StartFile check the image size, open the handle
 * with its queue and connection, build a head and a tail around the image, and launch
 * UpdateThread. That thread streams the head, the image and the tail, then polls the stream,
 * turning each feedback message into a queued item until the stream ends, is cancelled, fails or
 * times out. The caller pops items with GetProgress and sees NTCP_ERR_STREAM_ENDED only after a
 * normal end; it may call Stop and must call Destroy, which stops the thread before freeing
 * anything the thread uses.
 */
#include "client/QuentixClientUpdate.h"

#include <stdlib.h>
#include <string.h>

#include "client/QuentixClient.h"
#include "client/ntcp_common.h"
#include "codec/buffer_interface.h"
#include "transport/ntcp.h"
#include "transport/ntcp_client.h"

namespace {

// The update whose payload this thread is uploading. The upload callback has no
// context of its own and runs on the uploading thread, so a thread-local pointer
// keeps two updates from reporting into each other's queue.
thread_local QuentixUpdate_T *t_uploading = nullptr;

// The exit codes returned from the thread function.
constexpr uint32_t kExitNormal = 0;
constexpr uint32_t kExitFault = 1;

// Pushes the FINISHED item, which GetProgress turns into NTCP_ERR_STREAM_ENDED. It is used both
// when the stream ends and when the thread is cancelled.
uint32_t end_normally(QuentixUpdate_T *update)
{
    ntcp_printf(NTCP_SEVERITY_INFO, "UPDATE FINISHED");
    _ReportProgress(update, UPDATE_KIND_FINISHED, 0, 0, 0, nullptr, 0, nullptr);
    ntcp_printf(NTCP_SEVERITY_INFO, "Update thread closed");
    return kExitNormal;
}

// Pushes a FAILED item with progress 100 and no FINISHED item, so a caller waiting for
// NTCP_ERR_STREAM_ENDED must also stop once it pops a FAILED kind.
uint32_t end_on_fault(QuentixUpdate_T *update)
{
    _ReportProgress(update, UPDATE_KIND_FAILED, 0, 0, 100, "", 0, nullptr);
    ntcp_printf(NTCP_SEVERITY_INFO, "Update thread closed on fault");
    return kExitFault;
}

// Reports a failure as an item; the caller has printed its diagnostic.
void report_failure(QuentixUpdate_T *update, int32_t kind, int32_t error, const char *text)
{
    // Failure items carry only the kind, the error and the text; byte counts and progress are
    // zero.
    _ReportProgress(update, kind, 0, 0, 0, nullptr, error, text);
}

// Requests cancellation and then joins. UpdateThread checks the cancel flag only in its feedback
// loop, after each sleep, and not while the stream is starting.
void stop_thread(QuentixUpdate_T *update)
{
    if (update->thread != nullptr) {
        crossThread_Cancel(update->thread);
        crossThread_Join(update->thread);
        crossThread_Destroy(&update->thread);
    }
}

void destroy_parts(QuentixUpdate_T *update)
{
    // The thread is stopped first, so it no longer touches the client, the queue or the payload
    // buffers when they are released below.
    stop_thread(update);
    if (update->client != nullptr)
        QuentixClient_Close(&update->client);
    fifo_destroy(&update->progress);
    free(update->head);
    free(update->image);
    free(update->tail);
    if (update->file != nullptr)
        crossFile_Close(&update->file);
    update->struct_size = 0;
    free(update);
}

// Frees a partly built handle and returns null. This works because calloc leaves every part null
// until it is set.
QuentixUpdate_T *start_failed(QuentixUpdate_T *update)
{
    destroy_parts(update);
    return nullptr;
}

// A file fits the payload with its fields in one signed 32-bit size.
bool valid_image(bool given, int64_t length)
{
    // The image must be given and non-empty, and must leave QUENTIX_UPDATE_PAYLOAD_ROOM spare
    // below INT32_MAX. A length of 0, a negative length or a null image all fail here.
    if (given && length > 0 && length <= INT32_MAX - QUENTIX_UPDATE_PAYLOAD_ROOM)
        return true;
    ntcp_printf(NTCP_SEVERITY_ERROR, "QuentixClientUpdate_Start: Wrong gpg parameters");
    return false;
}

// The handle with its queue and its connection to the camera; null when either fails.
QuentixUpdate_T *open_update(const char *local_address, const char *remote_address, int32_t port, int32_t timeout_ms)
{
    // calloc zeroes the thread, client, buffers and file, so destroy_parts can run at any later
    // point of the start.
    auto *update = static_cast<QuentixUpdate_T *>(calloc(1, sizeof(QuentixUpdate_T)));
    if (update == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "QuentixClientUpdate_Start: calloc failed");
        return nullptr;
    }
    update->struct_size = QUENTIX_UPDATE_STRUCT_SIZE;
    update->timeout_ms = timeout_ms;
    update->progress = fifo_create(QUENTIX_UPDATE_QUEUE_SIZE, _freeReportItem);
    if (update->progress == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "QuentixClientUpdate_Start: fifo_create failed");
        return start_failed(update);
    }
    fifo_set_option(update->progress, FIFO_OPT_REFUSE, 1);

    // The connection is opened before the payload is built, so an unreachable camera fails the
    // start before the head and tail are allocated.
    update->client = QuentixClient_OpenTCP(local_address, remote_address, port, timeout_ms,
                                           QUENTIX_UPDATE_KEEPALIVE_MS);
    if (update->client == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "QuentixClientUpdate_Start: QuentixClient_OpenTCP failed");
        return start_failed(update);
    }
    return update;
}

// Appends the option field, when there is one, behind `used` bytes of `*buffer`.
bool append_option(uint8_t **buffer, int32_t *allocated, int32_t *used, const char *option)
{
    // A null or empty option adds no field, so the tail then holds only the padding.
    if (option == nullptr || option[0] == '\0')
        return true;
    const int32_t result = Interpreter_SetString(buffer, allocated, used, option, MV_DATA_CODE_UPDATE_OPTION, 1);
    if (result != NTCP_OK) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "QuentixClientUpdate_Start: Interpreter_SetString failed (error: %d)", result);
        return false;
    }
    return true;
}

QuentixUpdate_T *launch(QuentixUpdate_T *update)
{
    ntcp_printf(NTCP_SEVERITY_DEBUG, "Building payload...DONE");
    // The thread receives the handle as its parameter and starts using it at once, so the payload
    // must be complete before this call.
    if (crossThread_Create2(&update->thread, UpdateThread, update) != 0) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "QuentixClientUpdate_Start: crossThread_Create2 failed");
        // Clears the thread so that stop_thread, inside start_failed, does not cancel or join a
        // thread that was never created.
        update->thread = nullptr;
        return start_failed(update);
    }
    return update;
}

// Starts the stream of `update`, whose image lies in memory or in its file.
int32_t start_stream(QuentixUpdate_T *update, int32_t *stream, int32_t *device_error)
{
    // The payload goes out as three pieces: the head, then the image from memory (Start) or from
    // the file (StartFile, where data stays null), then the tail.
    CrossSocketPiece_T parts[3] = {};
    parts[0].data = update->head;
    parts[0].length = update->head_size;
    parts[1].data = update->image;
    parts[1].file = update->file;
    parts[1].length = update->image_length;
    parts[2].data = update->tail;
    parts[2].length = update->tail_size;
    // Upload progress reaches the queue through _InternalUploadCallback, which finds this update
    // through t_uploading.
    return NTCP_client_stream_start_parts(update->client->client, NTCP_CMD_UPDATE_START, parts, 3,
                                          NTCP_CMD_UPDATE_END, NTCP_CMD_UPDATE_DATA, -1, QUENTIX_UPDATE_STREAM_QUEUE,
                                          stream, device_error, _InternalUploadCallback);
}

// The parts around the image of `image_length` bytes: the header field and the image
// field's code and length before it; its padding and the option field behind it.
bool build_payload(QuentixUpdate_T *update, const char *option)
{
    // The head is the header long followed by the payload field's code and length, with no payload
    // bytes of its own; the image is sent raw between the head and the tail.
    ntcp_printf(NTCP_SEVERITY_DEBUG, "Building payload...");
    int32_t allocated = 0;
    int32_t result = Interpreter_SetLong(&update->head, &allocated, &update->head_size, QUENTIX_UPDATE_HEADER_VALUE,
                                         MV_DATA_CODE_UPDATE_HEADER, 1);
    if (result != NTCP_OK) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "QuentixClientUpdate_Start: Interpreter_SetLong failed (error: %d)", result);
        return false;
    }
    result = Interpreter_SetFieldHeader(&update->head, &allocated, &update->head_size, update->image_length,
                                        MV_DATA_CODE_UPDATE_PAYLOAD, 1);
    if (result != NTCP_OK) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "QuentixClientUpdate_Start: Interpreter_SetBuffer failed (error: %d)",
                    result);
        return false;
    }

    const int32_t padding = Interpreter_PaddingOf(update->image_length);
    // The tail starts with enough room for the padding plus the option field; append_option
    // receives the allocated size so it can work within or beyond this room.
    int32_t tail_allocated = padding + QUENTIX_UPDATE_PAYLOAD_ROOM;
    update->tail = static_cast<uint8_t *>(calloc(1, static_cast<size_t>(tail_allocated)));
    if (update->tail == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "QuentixClientUpdate_Start: calloc failed");
        return false;
    }
    // The first padding bytes of the tail are the zeroes left by calloc, and the option field, if
    // any, is written after them.
    update->tail_size = padding;
    if (!append_option(&update->tail, &tail_allocated, &update->tail_size, option))
        return false;
    // The whole payload still counts its bytes in 32 bits, a long option included.
    const int64_t size = int64_t{update->head_size} + update->image_length + update->tail_size;
    // This check repeats the one in valid_image, now with the real head and tail, so that a long
    // option cannot push the total out of 32 bits.
    if (size > INT32_MAX - QUENTIX_UPDATE_PAYLOAD_ROOM) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "QuentixClientUpdate_Start: Wrong gpg parameters");
        return false;
    }
    update->payload_size = static_cast<int32_t>(size);
    return true;
}

} // namespace

// Logs the struct size it found, or 0 for null, before rejecting the handle.
QuentixUpdate_T *_CheckHandle(QuentixUpdate_T *update)
{
    if (update == nullptr || update->struct_size != QUENTIX_UPDATE_STRUCT_SIZE) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "_CheckHandle: Wrong struct size (%d)",
                    update != nullptr ? update->struct_size : 0);
        return nullptr;
    }
    return update;
}

void _freeReportItem(void **item)
{
    NTCP_free(item);
}

// Runs on the update thread and, through the upload callback, during streaming. After a successful
// push the queue owns the item; on a failed push the item is freed here.
void _ReportProgress(QuentixUpdate_T *update, int32_t kind, int32_t bytes_sent, int32_t bytes_total,
                     int32_t progress, const char *message, int32_t error, const char *error_text)
{
    if (update == nullptr || update->progress == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "_ReportProgress: NULL fifo handle");
        return;
    }
    auto *item = static_cast<UpdateProgress_T *>(calloc(1, sizeof(UpdateProgress_T)));
    if (item == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "_ReportProgress: calloc failed");
        return;
    }
    item->struct_size = static_cast<int32_t>(sizeof(UpdateProgress_T));
    item->kind = kind;
    item->bytes_sent = bytes_sent;
    item->bytes_total = bytes_total;
    item->progress = progress;
    item->error = error;
    // A null message or error text leaves that array zeroed by calloc, which reads as an empty
    // string.
    if (message != nullptr)
        crossText_Copy(item->message, sizeof item->message, message);
    if (error_text != nullptr)
        crossText_Copy(item->error_text, sizeof item->error_text, error_text);
    if (fifo_push(update->progress, item, static_cast<int32_t>(sizeof(UpdateProgress_T))) != 0) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "_ReportProgress: fifo_push failed");
        free(item);
    }
}

void _InternalUploadCallback(int32_t bytes_sent, int32_t bytes_total)
{
    // Outside start_stream's call on this thread t_uploading is null, so any stray callback is
    // dropped.
    if (t_uploading == nullptr)
        return;
    _ReportProgress(t_uploading, UPDATE_KIND_UPLOAD, bytes_sent, bytes_total, 0, nullptr, 0, nullptr);
}

int32_t QuentixClientUpdate_StatusKind(int32_t status)
{
    // UPDATE_STATUS_UNKNOWN maps to DONE, so it counts as a final status in UpdateThread and ends
    // the time-out watch. INIT, START, IN_PROGRESS and any unlisted status all count as still in
    // progress.
    switch (status) {
    case UPDATE_STATUS_FAILED: return UPDATE_KIND_FAILED;
    case UPDATE_STATUS_DONE:
    case UPDATE_STATUS_UNKNOWN: return UPDATE_KIND_DONE;
    case UPDATE_STATUS_DONE_REBOOT: return UPDATE_KIND_DONE_REBOOT;
    default: return UPDATE_KIND_IN_PROGRESS;
    }
}

const char *QuentixClientUpdate_StatusName(int32_t status)
{
    switch (status) {
    case UPDATE_STATUS_INIT: return "INIT";
    case UPDATE_STATUS_START: return "START";
    case UPDATE_STATUS_IN_PROGRESS: return "IN PROGRESS";
    case UPDATE_STATUS_FAILED: return "FAILED";
    case UPDATE_STATUS_DONE: return "DONE";
    case UPDATE_STATUS_DONE_REBOOT: return "DONE REBOOT IN PROGRESS";
    default: return "UNKNOWN";
    }
}

int32_t QuentixClientUpdate_DecodeFeedback(const uint8_t *message, int32_t size, UpdateFeedback_T *feedback)
{
    if (feedback == nullptr)
        return NTCP_ERR_NULL_PARAMETER;
    // The memset means a missing status or progress reads as 0 and a missing text reads as empty.
    memset(feedback, 0, sizeof *feedback);
    const int32_t status = Interpreter_GetLong(&feedback->status, MV_DATA_CODE_UPDATE_STATUS, message, size);
    const int32_t progress = Interpreter_GetLong(&feedback->progress, MV_DATA_CODE_UPDATE_PROGRESS, message, size);
    const int32_t text =
        Interpreter_GetString(feedback->text, sizeof feedback->text, MV_DATA_CODE_UPDATE_MESSAGE, message, size);
    // The result is zero only when all three reads return zero. Otherwise it is a bitwise mix of
    // their codes rather than any single one of them.
    return status | progress | text;
}

uint32_t UpdateThread(void *thread)
{
    auto *self = static_cast<CrossThread_T *>(thread);
    void *parameter = nullptr;
    crossThread_GetParameterPtr(self, &parameter);
    auto *update = static_cast<QuentixUpdate_T *>(parameter);
    if (update == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "Update thread: NULL pointer... thread is going to be killed");
        ntcp_printf(NTCP_SEVERITY_INFO, "Update thread closed on fault");
        return kExitFault;
    }
    // The client is checked on the thread itself. A failure here queues both an INIT_ERROR item
    // and the FAILED item.
    if (CheckClientHandle(update->client) == nullptr) {
        static const char text[] = "Update thread: NULL quentix client pointer... thread is going to be killed";
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s", text);
        report_failure(update, UPDATE_KIND_INIT_ERROR, NTCP_ERR_NULL_PARAMETER, text);
        return end_on_fault(update);
    }

    ntcp_printf(NTCP_SEVERITY_DEBUG, "Update thread started...");
    ntcp_printf(NTCP_SEVERITY_INFO, "STARTING UPDATE STREAM of %d bytes...", update->payload_size);
    NTCPClient_T *client = update->client->client;
    int32_t stream = -1;
    int32_t device_error = 0;
    // t_uploading is set only for the duration of the blocking stream start, so upload callbacks
    // on this thread report into this update alone.
    t_uploading = update;
    const int32_t started = start_stream(update, &stream, &device_error);
    t_uploading = nullptr;
    // A camera refusal is checked before the generic failure, because it can come with
    // NTCP_ERR_DEVICE or with a non-zero device_error alongside another result.
    if (started == NTCP_ERR_DEVICE || device_error != 0) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "Update thread: Camera replied with error %d", device_error);
        report_failure(update, UPDATE_KIND_UPLOAD_ERROR, device_error, "Update thread: Camera replied with error");
        return end_on_fault(update);
    }
    if (started != NTCP_OK) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "Update thread: NTCP_client_stream_start failed %d", started);
        report_failure(update, UPDATE_KIND_UPLOAD_ERROR, started, "Update thread: NTCP_client_stream_start failed");
        return end_on_fault(update);
    }
    ntcp_printf(NTCP_SEVERITY_INFO, "UPDATE STREAM of %d bytes...DONE", update->payload_size);
    ntcp_printf(NTCP_SEVERITY_INFO, "RECEIVING FEEDBACK FROM DEVICE...");

    // A camera that falls silent, or says "in progress" for ever, must not keep the
    // update going: its last word is due within the update's time-out.
    CrossTimer_T accepted = 0;
    // The timer starts once, after the stream is accepted, and is never reset. The camera
    // therefore has timeout_ms in total to send a final status, no matter how many in-progress
    // messages arrive.
    crossTimer_reset(&accepted);
    bool final_seen = false;
    for (;;) {
        crossSleep(QUENTIX_UPDATE_POLL_MS);
        int32_t cancel = 0;
        crossThread_GetCancel(self, &cancel);
        if (cancel == 1) {
            ntcp_printf(NTCP_SEVERITY_INFO, "Update thread aborted");
            return end_normally(update);
        }
        // Once a final status has been seen, the time-out stops applying, and the loop waits
        // without limit for the stream to end or for cancellation.
        if (!final_seen && crossTimer_get_ms(accepted) > update->timeout_ms) {
            static const char text[] = "Update thread: no final feedback within the time-out";
            ntcp_printf(NTCP_SEVERITY_ERROR, "%s (%d ms)", text, update->timeout_ms);
            report_failure(update, UPDATE_KIND_GET_FEED_ERROR, NTCP_ERR_TIMEOUT, text);
            return end_on_fault(update);
        }
        uint8_t *message = nullptr;
        int32_t size = 0;
        const int32_t got = NTCP_client_stream_get(client, stream, &message, &size);
        // An empty stream just polls again, after the next sleep and cancel check.
        if (got == NTCP_ERR_STREAM_EMPTY)
            continue;
        if (got == NTCP_ERR_STREAM_ENDED)
            return end_normally(update);
        if (got != NTCP_OK) {
            ntcp_printf(NTCP_SEVERITY_ERROR, "Update thread: NTCP_client_stream_get failed %d", got);
            report_failure(update, UPDATE_KIND_GET_FEED_ERROR, got, "Update thread: NTCP_client_stream_get failed");
            return end_on_fault(update);
        }

        UpdateFeedback_T feedback;
        const int32_t decoded = QuentixClientUpdate_DecodeFeedback(message, size, &feedback);
        // The message is freed as soon as it is decoded; feedback holds its own copies of the text
        // and numbers.
        NTCP_free(reinterpret_cast<void **>(&message));
        if (decoded != NTCP_OK) {
            ntcp_printf(NTCP_SEVERITY_ERROR, "Update thread: Interpreter_Get failed %d", decoded);
            // An undecodable message is skipped, but the time spent still counts against the
            // time-out.
            continue;
        }
        const char *name = QuentixClientUpdate_StatusName(feedback.status);
        if (feedback.text[0] != '\0')
            ntcp_printf(NTCP_SEVERITY_DEBUG, "%d - [%s] %s", feedback.progress, name, feedback.text);
        else
            ntcp_printf(NTCP_SEVERITY_DEBUG, "%d - [%s]", feedback.progress, name);
        const int32_t kind = QuentixClientUpdate_StatusKind(feedback.status);
        // final_seen is sticky: an in-progress message after a final one does not restart the
        // time-out.
        final_seen = final_seen || kind != UPDATE_KIND_IN_PROGRESS;
        _ReportProgress(update, kind, 0, 0, feedback.progress, feedback.text, 0, nullptr);
    }
}

QuentixUpdate_T *QuentixClientUpdate_Start(const char *local_address, const char *remote_address, int32_t port,
                                           int32_t timeout_ms, const char *option, const uint8_t *file,
                                           int32_t file_length)
{
    if (!valid_image(file != nullptr, file_length))
        return nullptr;
    QuentixUpdate_T *update = open_update(local_address, remote_address, port, timeout_ms);
    if (update == nullptr)
        return nullptr;
    // The image is copied, so the caller's buffer is not needed once Start returns.
    update->image = static_cast<uint8_t *>(malloc(static_cast<size_t>(file_length)));
    if (update->image == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "QuentixClientUpdate_Start: calloc failed");
        return start_failed(update);
    }
    memcpy(update->image, file, static_cast<size_t>(file_length));
    update->image_length = file_length;
    if (!build_payload(update, option))
        return start_failed(update);
    return launch(update);
}

QuentixUpdate_T *QuentixClientUpdate_StartFile(const char *local_address, const char *remote_address, int32_t port,
                                               int32_t timeout_ms, const char *option, CrossFile_T **file,
                                               int64_t file_length)
{
    // Ownership of the file is taken at once and the caller's pointer is cleared. From here on,
    // every failure path closes the file, either directly or through start_failed.
    CrossFile_T *image = file != nullptr ? *file : nullptr;
    if (file != nullptr)
        *file = nullptr;
    if (!valid_image(image != nullptr, file_length)) {
        if (image != nullptr)
            crossFile_Close(&image);
        return nullptr;
    }
    QuentixUpdate_T *update = open_update(local_address, remote_address, port, timeout_ms);
    if (update == nullptr) {
        crossFile_Close(&image);
        return nullptr;
    }
    update->file = image;
    // The narrowing is exact, because valid_image has already capped file_length below INT32_MAX.
    update->image_length = static_cast<int32_t>(file_length);
    if (!build_payload(update, option))
        return start_failed(update);
    return launch(update);
}

// Pops one item without waiting. An empty queue gives NTCP_ERR_STREAM_EMPTY, and a FINISHED item
// gives NTCP_ERR_STREAM_ENDED instead of being copied out.
int32_t QuentixClientUpdate_GetProgress(QuentixUpdate_T *update, UpdateProgress_T *progress)
{
    if (progress == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "QuentixClientUpdate_GetProgress: NULL parameter");
        return NTCP_ERR_NULL_PARAMETER;
    }
    if (_CheckHandle(update) == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "QuentixClientUpdate_GetProgress: _CheckHandle failed");
        return NTCP_ERR_NULL_PARAMETER;
    }
    int32_t size = 0;
    void *item = fifo_pop(update->progress, &size);
    if (item == nullptr)
        return NTCP_ERR_STREAM_EMPTY;
    // An item of unexpected size is released and reported as NTCP_ERR_HANDLE; *progress is left
    // unwritten.
    if (size != static_cast<int32_t>(sizeof(UpdateProgress_T))) {
        _freeReportItem(&item);
        ntcp_printf(NTCP_SEVERITY_ERROR, "QuentixClientUpdate_GetProgress: Wrong struct size %d", size);
        return NTCP_ERR_HANDLE;
    }
    if (static_cast<UpdateProgress_T *>(item)->kind == UPDATE_KIND_FINISHED) {
        ntcp_printf(NTCP_SEVERITY_DEBUG, "QuentixClientUpdate_GetProgress: Update finished");
        _freeReportItem(&item);
        return NTCP_ERR_STREAM_ENDED;
    }
    memcpy(progress, item, sizeof(UpdateProgress_T));
    _freeReportItem(&item);
    return NTCP_OK;
}

int32_t QuentixClientUpdate_Stop(QuentixUpdate_T *update)
{
    if (_CheckHandle(update) == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "QuentixClientUpdate_Stop: _CheckHandle failed");
        return NTCP_ERR_NULL_PARAMETER;
    }
    // Only the thread is stopped. The queue and the connection stay, so the remaining items can
    // still be popped before Destroy.
    stop_thread(update);
    return NTCP_OK;
}

int32_t QuentixClientUpdate_Destroy(QuentixUpdate_T **update)
{
    // A null pointer-to-handle logs the same _CheckHandle line that a bad handle would log, so
    // both cases produce the same log output.
    if (update == nullptr || _CheckHandle(*update) == nullptr) {
        if (update == nullptr)
            ntcp_printf(NTCP_SEVERITY_ERROR, "_CheckHandle: Wrong struct size (%d)", 0);
        ntcp_printf(NTCP_SEVERITY_ERROR, "QuentixClientUpdate_Destroy: _CheckHandle failed");
        return NTCP_ERR_NULL_PARAMETER;
    }
    destroy_parts(*update);
    *update = nullptr;
    return NTCP_OK;
}

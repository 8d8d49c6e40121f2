/*
 * Turns each update reading into one status line for standard error, and returns empty when that
 * line matches the one kept in last_. Upload readings show the percent of bytes sent. The three
 * error kinds show the stage text and error code. Every other kind shows the camera's own percent
 * and stage.
 */
#include "progress.h"

#include <cstdio>

#include "nolmak/nolmak.h"

namespace nolmak_cli {

namespace {

std::string formatted(const char *format, auto... values)
{
    char text[512];
    // Text longer than 511 characters is cut short, and snprintf still ends it with a null.
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// The stage text as the camera sent it, with bytes that could steer a terminal shown
// as "?".
std::string printable(const std::string &text)
{
    std::string out = text;
    for (char &c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return out;
}

const char *kindText(int32_t kind)
{
    switch (kind) {
    case NOLMAK_UPDATE_INIT_ERROR: return "cannot start";
    case NOLMAK_UPDATE_UPLOAD_ERROR: return "upload failed";
    case NOLMAK_UPDATE_IN_PROGRESS: return "installing";
    case NOLMAK_UPDATE_GET_FEED_ERROR: return "no feedback";
    case NOLMAK_UPDATE_FAILED: return "failed";
    case NOLMAK_UPDATE_DONE: return "done";
    case NOLMAK_UPDATE_DONE_REBOOT: return "done, rebooting";
    default: return "reading";
    }
}

} // namespace

std::string ProgressLines::lineFor(const UpdateReading &reading)
{
    std::string line;
    if (reading.kind == NOLMAK_UPDATE_UPLOAD) {
        // A zero or negative total reports 0 percent of 0 bytes, so there is no division by zero;
        // for example, 512 of 2048 bytes gives 25.
        const int64_t total = reading.bytesTotal > 0 ? reading.bytesTotal : 0;
        const int percent = total > 0 ? static_cast<int>(reading.bytesSent * 100 / total) : 0;
        // Keyed on the percent alone: the bytes change with every write.
        line = formatted("nolmak: upload %d%%", percent);
        if (line == last_)
            return {};
        // last_ holds only the percent part, so the byte counts never affect the comparison.
        last_ = line;
        return line + formatted(" (%lld of %lld bytes)\n", static_cast<long long>(reading.bytesSent),
                                static_cast<long long>(total));
    }
    // NOLMAK_UPDATE_FAILED is not counted here, so it gets the percent format instead.
    const bool isError = reading.kind == NOLMAK_UPDATE_INIT_ERROR || reading.kind == NOLMAK_UPDATE_UPLOAD_ERROR ||
                         reading.kind == NOLMAK_UPDATE_GET_FEED_ERROR;
    if (isError)
        line = formatted("nolmak: %s: %s (error %d)", kindText(reading.kind), printable(reading.stage).c_str(),
                         reading.error);
    else
        line = formatted("nolmak: camera %s %d%% '%s'", kindText(reading.kind), reading.percent,
                         printable(reading.stage).c_str());
    if (line == last_)
        return {};
    last_ = line;
    return line + "\n";
}

} // namespace nolmak_cli

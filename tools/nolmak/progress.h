// The lines the tool writes on standard error while an update runs: one for each
// reading that changes what a technician sees, so that a long upload does not scroll
// its report away.
#ifndef TOOLS_NOLMAK_PROGRESS_H
#define TOOLS_NOLMAK_PROGRESS_H

#include <cstdint>
#include <string>

namespace nolmak_cli {

// One reading of an update, as the library hands it over.
struct UpdateReading {
    int32_t kind = 0;
    int64_t bytesSent = 0;
    int64_t bytesTotal = 0;
    std::string stage;
    int32_t percent = 0;
    int32_t error = 0;
};

// Remembers what was last written.
class ProgressLines {
public:
    // The line for `reading` (with its line feed), or empty when it would repeat the
    // line before: an upload is written once per whole percent.
    std::string lineFor(const UpdateReading &reading);

private:
    std::string last_;
};

} // namespace nolmak_cli

#endif

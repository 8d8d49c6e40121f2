// An update payload read as it arrives: the fields are followed piece by piece, the
// image goes into a digest, and only the first bytes are kept for the record. A
// camera needs no buffer of the whole image, whatever its size.
#ifndef CAMSIM_UPDATE_UPLOAD_H
#define CAMSIM_UPDATE_UPLOAD_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image_digest.h"

namespace camsim {

class UpdateUpload final {
public:
    // Bytes of the payload kept whole, for the record.
    static constexpr size_t kKept = 65536;

    // `size`: the payload bytes the header announced.
    explicit UpdateUpload(int32_t size);

    // The next bytes of the payload, in order; bytes past the announced size are ignored.
    void add(const uint8_t *data, size_t size);

    // Whether the whole payload arrived as an update: every field whole, the header
    // field with value 10, and an image field.
    bool valid() const;
    // The first bytes of the payload (at most kKept).
    const std::vector<uint8_t> &kept() const { return kept_; }
    // "image=<bytes> digest=<hex> option=<text or ->" for the record.
    std::string summary() const;

private:
    enum class Part { FieldHeader, Value, Padding, Broken };
    void addField(const uint8_t *data, size_t size);
    void startValue();
    void finishValue();

    const int64_t size_;
    int64_t received_ = 0;
    int64_t parsed_ = 0; // bytes the field reader has gone through
    std::vector<uint8_t> kept_;

    Part part_ = Part::FieldHeader;
    uint8_t field_header_[8] = {};
    size_t field_header_size_ = 0;
    uint32_t code_ = 0;
    int64_t value_left_ = 0;
    int64_t padding_left_ = 0;
    std::vector<uint8_t> small_value_; // values other than the image, bounded

    bool header_seen_ = false;
    int32_t header_value_ = 0;
    bool image_seen_ = false;
    int64_t image_length_ = 0;
    ImageDigest digest_;
    bool option_seen_ = false;
    std::string option_;
};

} // namespace camsim

#endif

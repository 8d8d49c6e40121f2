/*
 * Reads an update payload as a stream of fields that may arrive split at any byte. add clips its
 * input to the announced size, keeps the first kKept bytes and feeds addField, which steps through
 * each field's 8-byte header, value and padding, calling startValue and finishValue at the
 * borders. The image value goes to the digest as it passes, other values are held up to
 * kSmallValueMax bytes, and header and option values are recorded when their field ends. A field
 * whose padded value would run past the payload's end stops the reading for good.
 */
#include "update_upload.h"

#include <algorithm>

#include "codec/data_codes.h"

namespace camsim {

namespace {

// A value other than the image is kept up to this many bytes (the option text).
constexpr size_t kSmallValueMax = 4096;

uint32_t wordAt(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

// A negative announced size counts as zero, so room in add is never negative and every add is then
// ignored.
UpdateUpload::UpdateUpload(int32_t size) : size_(size > 0 ? size : 0)
{
    kept_.reserve(static_cast<size_t>(std::min<int64_t>(size_, kKept)));
}

void UpdateUpload::add(const uint8_t *data, size_t size)
{
    const size_t room = static_cast<size_t>(size_ - received_);
    size = std::min(size, room);
    if (size == 0)
        return;
    if (kept_.size() < kKept) {
        const size_t keep = std::min(size, kKept - kept_.size());
        kept_.insert(kept_.end(), data, data + keep);
    }
    received_ += static_cast<int64_t>(size);
    addField(data, size);
}

// A field is a code word, a length word, the value and zero padding to 4 bytes.
void UpdateUpload::startValue()
{
    code_ = wordAt(field_header_);
    const uint32_t length = wordAt(field_header_ + 4);
    // Rounded up to a multiple of 4: a length of 5 gives 8, so 3 padding bytes follow.
    const int64_t padded = (static_cast<int64_t>(length) + 3) & ~int64_t{3};
    // parsed_ already includes this field's 8 header bytes, so the comparison is with what remains
    // of the payload.
    if (padded > size_ - parsed_) {
        part_ = Part::Broken; // a value past the payload's end
        return;
    }
    value_left_ = length;
    padding_left_ = padded - length;
    small_value_.clear();
    if (code_ == MV_DATA_CODE_UPDATE_PAYLOAD) {
        image_seen_ = true;
        image_length_ = length;
    }
    part_ = Part::Value;
    // An empty value is finished here, so a zero-length field ending the payload still leaves the
    // reader at a field header.
    if (value_left_ == 0)
        finishValue();
}

void UpdateUpload::finishValue()
{
    if (code_ == MV_DATA_CODE_UPDATE_HEADER && small_value_.size() == 4) {
        header_seen_ = true;
        header_value_ = static_cast<int32_t>(wordAt(small_value_.data()));
    } else if (code_ == MV_DATA_CODE_UPDATE_OPTION) {
        option_seen_ = true;
        // The option text ends at its first zero byte, or at kSmallValueMax bytes.
        option_.assign(small_value_.begin(), std::find(small_value_.begin(), small_value_.end(), 0));
    }
    part_ = padding_left_ > 0 ? Part::Padding : Part::FieldHeader;
}

void UpdateUpload::addField(const uint8_t *data, size_t size)
{
    while (size > 0 && part_ != Part::Broken) {
        if (part_ == Part::FieldHeader) {
            const size_t take = std::min(size, sizeof field_header_ - field_header_size_);
            std::copy(data, data + take, field_header_ + field_header_size_);
            field_header_size_ += take;
            parsed_ += static_cast<int64_t>(take);
            data += take;
            size -= take;
            if (field_header_size_ == sizeof field_header_) {
                field_header_size_ = 0;
                startValue();
            }
            continue;
        }
        const bool padding = part_ == Part::Padding;
        int64_t &left = padding ? padding_left_ : value_left_;
        const size_t take = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(size), left));
        if (!padding) {
            if (code_ == MV_DATA_CODE_UPDATE_PAYLOAD)
                digest_.add(data, take);
            else if (small_value_.size() < kSmallValueMax)
                small_value_.insert(small_value_.end(), data,
                                    data + std::min(take, kSmallValueMax - small_value_.size()));
        }
        left -= static_cast<int64_t>(take);
        parsed_ += static_cast<int64_t>(take);
        data += take;
        size -= take;
        if (left > 0)
            continue;
        if (padding)
            part_ = Part::FieldHeader;
        else
            finishValue();
    }
}

bool UpdateUpload::valid() const
{
    // The announced size met, with no value, padding or header half read, means the last field
    // ended exactly at the payload's end.
    return received_ == size_ && part_ == Part::FieldHeader && field_header_size_ == 0 && header_seen_ &&
           header_value_ == 10 && image_seen_;
}

std::string UpdateUpload::summary() const
{
    return "image=" + std::to_string(image_seen_ ? image_length_ : 0) + " digest=" + digest_.text() +
           " option=" + (option_seen_ && !option_.empty() ? option_ : std::string("-"));
}

} // namespace camsim

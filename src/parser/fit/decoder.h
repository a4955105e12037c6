// A streaming decoder of the FIT protocol. It reads one object at a time from the bytes it is
// given: the file header, definition messages (kept for the data messages that follow), raw data
// messages and the file CRC; and it turns raw data messages into decoded ones by the profile.
// Every length is checked against the bytes given and against the data size the header declares,
// so no read ever leaves the input.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "error/result.h"
#include "parser/fit/decoded_message.h"
#include "parser/fit/message_layout.h"
#include "parser/fit/profile.h"

namespace cobblestrand::parser::fit {

// Every failure of the decoder, as one line of text.
struct DecodeError {
    std::string text;

    bool operator==(const DecodeError&) const = default;
};

struct FileHeader {
    std::uint8_t header_size = 0;  // 12 or 14
    std::uint8_t protocol_version = 0;
    std::uint16_t profile_version = 0;
    std::uint32_t data_size = 0;
    std::optional<std::uint16_t> header_crc;  // 14-byte headers only
};

// A data message as read: the fields its definition declares, over its bytes. Developer fields
// are skipped and not part of it.
class RawMessage {
  public:
    std::uint16_t global_number() const { return global_number_; }
    std::size_t field_count() const { return fields_.size() - removed_count_; }
    // The first field with this number that has not been removed.
    const DefinedField* find(std::uint8_t number) const;
    bool holds_invalid(const DefinedField& field) const;
    // Removes every field with this number, so that decoding leaves it out.
    void remove(std::uint8_t number);

  private:
    friend class Decoder;

    std::uint16_t global_number_ = 0;
    std::size_t local_number_ = 0;
    bool big_endian_ = false;
    std::span<const DefinedField> fields_;
    const std::uint8_t* bytes_ = nullptr;
    std::optional<std::uint32_t> header_timestamp_;
    std::bitset<256> removed_;
    std::size_t removed_count_ = 0;
};

enum class ObjectKind : std::uint8_t { FileHeader, Definition, DataMessage, FileCrc };

struct NextObject {
    ObjectKind kind;
    std::size_t consumed;  // bytes of the input that the object took
};

class Decoder {
  public:
    Decoder();

    // Reads the next object from `input`, the bytes not yet consumed. After a FileHeader,
    // header() describes it; after a DataMessage, message() holds it until the next call.
    Result<NextObject, DecodeError> next(std::span<const std::uint8_t> input);

    const FileHeader& header() const { return header_; }
    RawMessage& message() { return message_; }

    // Appends the data message just read to `into` as a decoded message: field names from the
    // profile, scale and offset, components expanded, enumerations by name, times as UTC. The
    // list refers to the message's bytes, which must outlive it. Call it for the data messages in
    // file order, since accumulated components count on from the previous message.
    void decode(const RawMessage& message, MessageList& into);

    // Forgets definitions, position, CRC, timestamps and developer field descriptions, so that the
    // next bytes are read as the header of a new file.
    void reset();

  private:
    struct DeveloperField {
        std::uint8_t number;
        std::uint8_t developer_index;
    };

    // A layout made for one list from this definition, less the fields removed.
    struct CachedLayout {
        std::uint64_t list_id;
        std::bitset<256> removed;
        bool header_timestamp;
        std::uint32_t index;
    };

    struct Definition {
        std::uint16_t global_number = 0;
        const MessageProfile* profile = nullptr;
        bool big_endian = false;
        std::vector<DefinedField> fields;
        std::vector<DeveloperField> developer_fields;
        std::size_t size = 0;  // bytes of a data message, developer fields included
        std::vector<CachedLayout> layouts;
    };

    struct Accumulator {
        std::uint16_t global_number;
        std::uint8_t field;
        std::uint64_t last;
        std::uint64_t total;
    };

    enum class Stage : std::uint8_t { Header, Records, Done };

    Result<NextObject, DecodeError> read_header(std::span<const std::uint8_t> input);
    Result<NextObject, DecodeError> read_file_crc(std::span<const std::uint8_t> input);
    Result<NextObject, DecodeError> read_definition(std::span<const std::uint8_t> input,
                                                    std::uint8_t record_header);
    Result<NextObject, DecodeError> read_data_message(std::span<const std::uint8_t> input,
                                                      std::uint8_t record_header);
    // Fails unless `size` bytes from the current position lie within both the declared data and
    // the input.
    Result<void, DecodeError> require(std::span<const std::uint8_t> input,
                                      std::uint64_t size) const;
    void consume(std::span<const std::uint8_t> bytes);
    void note_message();
    std::uint32_t layout_for(const RawMessage& message, MessageList& into);
    void add_side_values(const MessageLayout& layout, const std::uint8_t* bytes, MessageList& into);
    std::uint64_t accumulate(std::uint16_t global_number, const DerivedField& component,
                             std::uint64_t bits);

    Stage stage_ = Stage::Header;
    FileHeader header_;
    std::uint64_t position_ = 0;  // from the start of the current file
    std::uint64_t data_end_ = 0;
    std::uint16_t crc_ = 0;
    std::array<std::optional<Definition>, 16> definitions_;
    std::uint32_t last_timestamp_ = 0;
    std::bitset<256 * 256> described_developer_fields_;
    std::vector<Accumulator> accumulators_;
    RawMessage message_;
};

}  // namespace cobblestrand::parser::fit

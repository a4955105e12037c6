/*
 * Turns the bytes of a GPX document into one track in a single forward pass. The loop in read
 * pulls events from the tokenizer: start tags set state flags and choose a target for text, text
 * is decoded and stored at that target, and end tags clear the target, move the finished point
 * into its segment and the finished segment into the list. Names are compared only after the
 * namespace of an element has been classified. Errors of syntax, text encoding, root element or
 * memory come back as a parse error, while a number or time that does not parse leaves the read
 * going.
 */
#include "parser/gpx_reader.h"

#include <algorithm>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "parser/gpx_values.h"
#include "parser/xml/attributes.h"
#include "parser/xml/pull_tokenizer.h"
#include "parser/xml/text_decoding.h"
#include "support/memory_hint.h"
#include "support/number_text.h"
#include "support/unicode_space.h"
#include "support/utf8.h"

namespace cobblestrand::parser::gpx_reader {

namespace {

using error::AppError;
using xml::Event;
using xml::EventKind;
using xml::Namespace;

// What an element is to this reader, by the namespace its name resolves to.
enum class ElementClass {
    Gpx,                   // in the root element's namespace
    Extension,             // in one of the extension schemas
    UnqualifiedUnderRoot,  // no namespace while the root has one
    Ignored,               // undeclared prefix, or any other namespace
};

// One forward pass over the events of the document; state lives for one read only.
class GpxReader {
  public:
    explicit GpxReader(std::string_view bytes) : tokenizer_(bytes) {}

    Result<model::UnifiedTrack> read();

  private:
    Result<void> start_element(const Event& event);
    void end_element(const Event& event);
    Result<void> accept_root(const Event& event);
    void start_gpx_element(const Event& event);
    void end_gpx_element(std::string_view local_name);
    void reserve_for_rest_of_segment(std::vector<model::TrackPoint>& points);
    void store_segment(model::TrackSegment&& segment);
    void open_point(std::string_view attributes);
    Result<void> take_text(std::string_view raw, bool literal);
    Failure<AppError> text_error(std::string_view raw, const xml::DecodeError& error) const;
    void store(TextTarget target, std::string_view text);
    ElementClass classify(const Namespace& name_space, std::optional<ExtensionSchema>& schema);
    Result<model::UnifiedTrack> finish();

    xml::PullTokenizer tokenizer_;
    std::string decode_scratch_;
    // Tokenizer offset at which the first point of the current segment closed, not where the
    // segment opened; the density estimate measures from here.
    std::size_t segment_start_offset_ = 0;
    // Once false it stays false for the rest of the read.
    bool segments_run_to_the_end_ = true;
    // One-entry cache for classify: the namespace bytes looked up last, with the schema found for
    // them in last_schema_.
    std::string_view last_namespace_;
    std::optional<ExtensionSchema> last_schema_;

    // Number of open elements, the root and ignored ones included; at 0 the next start tag is
    // taken as a root.
    std::size_t depth_ = 0;
    std::optional<Namespace> root_namespace_;
    bool root_closed_ = false;
    bool in_trk_ = false;
    // Set and cleared together with current_point_.
    bool in_trkpt_ = false;
    bool in_metadata_ = false;
    bool in_extensions_ = false;
    std::optional<model::TrackSegment> current_segment_;
    std::optional<model::TrackPoint> current_point_;
    // Where the next text goes. Start tags set it and end tags clear it; while it is empty, text
    // is skipped.
    std::optional<TextTarget> target_;
    std::vector<model::TrackSegment> segments_;
    model::TrackMetadata metadata_;
};

// Meant to be called once per reader, because finish moves the collected segments and metadata
// out.
Result<model::UnifiedTrack> GpxReader::read() {
    while (true) {
        const auto next = tokenizer_.next();
        if (!next.ok()) {
            return fail(AppError::parse("XML error: " + next.error().description));
        }
        const Event& event = tokenizer_.event();
        Result<void> step;
        switch (event.kind) {
            case EventKind::StartTag:
                step = start_element(event);
                break;
            case EventKind::EmptyElementTag:
                // An empty element runs through both handlers, so a `trkpt` written as a single
                // tag is still stored, and a target set by an empty `ele` does not linger to catch
                // later text.
                step = start_element(event);
                if (step.ok()) {
                    end_element(event);
                }
                break;
            case EventKind::EndTag:
                end_element(event);
                break;
            case EventKind::Text:
                step = take_text(event.content, false);
                break;
            case EventKind::CData:
                step = take_text(event.content, true);
                break;
            case EventKind::EndOfInput:
                return finish();
            case EventKind::Comment:
            case EventKind::Declaration:
            case EventKind::ProcessingInstruction:
            case EventKind::DocumentType:
                break;
        }
        if (!step.ok()) {
            return fail(std::move(step).error());
        }
    }
}

ElementClass GpxReader::classify(const Namespace& name_space,
                                 std::optional<ExtensionSchema>& schema) {
    // An undeclared prefix never counts as GPX, even when the root itself carries one, because two
    // unresolved names are no proof of the same namespace.
    if (name_space.kind != Namespace::Kind::Undeclared && root_namespace_ == name_space) {
        return ElementClass::Gpx;
    }
    // Elements of one schema all resolve to the same declaration, so the same bytes.
    if (name_space.name.data() != last_namespace_.data() ||
        name_space.name.size() != last_namespace_.size()) {
        last_namespace_ = name_space.name;
        last_schema_ = extension_schema(name_space);
    }
    // The cache compares only the bytes of the name, so the kind is checked again here; otherwise
    // an element that is not in a named namespace could pick up the cached schema.
    schema = name_space.kind == Namespace::Kind::Named ? last_schema_ : std::nullopt;
    if (schema.has_value()) {
        return ElementClass::Extension;
    }
    // If the root has no namespace either, unqualified elements have already matched as GPX above.
    // This case needs a named root, as with `<g:gpx xmlns:g="...">` around a plain `<power>`.
    if (name_space.kind == Namespace::Kind::None && root_namespace_.has_value() &&
        root_namespace_->kind == Namespace::Kind::Named) {
        return ElementClass::UnqualifiedUnderRoot;
    }
    return ElementClass::Ignored;
}

Result<void> GpxReader::start_element(const Event& event) {
    if (depth_ == 0) {
        return accept_root(event);
    }
    ++depth_;
    std::optional<ExtensionSchema> schema;
    switch (classify(event.name_space, schema)) {
        case ElementClass::Gpx:
            start_gpx_element(event);
            break;
        case ElementClass::Extension:
            // An element of the schema that maps to no value leaves the target as it was.
            if (const auto target = extension_target(*schema, event.local_name)) {
                target_ = target;
            }
            break;
        case ElementClass::UnqualifiedUnderRoot:
            // Without a namespace the name alone is weak evidence, so it is accepted only inside
            // the extensions of a track point.
            if (in_extensions_ && in_trkpt_) {
                if (const auto target = unprefixed_extension(event.local_name)) {
                    target_ = target;
                }
            }
            break;
        case ElementClass::Ignored:
            break;
    }
    return {};
}

// Also for a further top-level element after the first root closed: another `gpx` is read into
// the same track, under its own namespace.
Result<void> GpxReader::accept_root(const Event& event) {
    // Only the local name is tested, so a prefixed root is accepted too; whatever namespace it
    // resolves to then defines which elements count as GPX.
    if (event.local_name != "gpx") {
        return fail(AppError::parse("Not a valid GPX file: document element is <" +
                                    support::to_valid_utf8(event.local_name) +
                                    ">, expected <gpx>"));
    }
    root_namespace_ = event.name_space;
    if (const auto creator = xml::find_attribute(event.attributes, "creator")) {
        metadata_.creator = support::to_valid_utf8(*creator);
    }
    depth_ = 1;
    return {};
}

// The order of the branches matters. Inside a point's extensions each name that is not structural
// goes to the extension lookup, so an `ele` or `time` there cannot overwrite the point's own
// elevation or timestamp. Waypoints and routes need no branch: without in_trkpt_ or in_trk_ their
// `ele`, `time` and `name` set no target.
void GpxReader::start_gpx_element(const Event& event) {
    const std::string_view name = event.local_name;
    if (name == "trk") {
        in_trk_ = true;
    } else if (name == "trkseg") {
        current_segment_.emplace();
    } else if (name == "trkpt") {
        open_point(event.attributes);
    } else if (name == "metadata") {
        in_metadata_ = true;
    } else if (name == "extensions") {
        in_extensions_ = true;
    } else if (in_extensions_ && in_trkpt_) {
        if (const auto target = unprefixed_extension(name)) {
            target_ = target;
        }
    } else if (name == "ele") {
        if (in_trkpt_) {
            target_ = TextTarget::Ele;
        }
    } else if (name == "time") {
        if (in_metadata_) {
            target_ = TextTarget::MetadataTime;
        } else if (in_trkpt_) {
            target_ = TextTarget::PointTime;
        }
    } else if (in_trk_ && !in_trkpt_) {
        if (name == "name") {
            target_ = TextTarget::Name;
        } else if (name == "type") {
            target_ = TextTarget::Type;
        } else if (name == "desc") {
            target_ = TextTarget::Desc;
        }
    }
}

void GpxReader::open_point(std::string_view attributes) {
    model::TrackPoint point;
    std::optional<std::string_view> lat;
    std::optional<std::string_view> lon;
    xml::AttributeCursor cursor(attributes);
    // One pass finds both coordinates in either order; if an attribute is repeated, its first
    // occurrence counts.
    while (const auto attribute = cursor.next()) {
        if (!lat.has_value() && attribute->name == "lat") {
            lat = attribute->value;
        } else if (!lon.has_value() && attribute->name == "lon") {
            lon = attribute->value;
        }
    }
    if (lat.has_value()) {
        // A coordinate that does not parse becomes 0.0 and the point is kept, so the number of
        // points in a segment does not depend on it.
        point.lat = support::parse_decimal_float(*lat).value_or(0.0);
    }
    if (lon.has_value()) {
        point.lon = support::parse_decimal_float(*lon).value_or(0.0);
    }
    current_point_ = std::move(point);
    in_trkpt_ = true;
}

void GpxReader::end_element(const Event& event) {
    // Tested before the decrement: a depth of 1 means that this end tag closes the root. The guard
    // below keeps the unsigned depth from wrapping at 0.
    if (depth_ <= 1) {
        root_closed_ = true;
    }
    if (depth_ > 0) {
        --depth_;
    }
    std::optional<ExtensionSchema> schema;
    switch (classify(event.name_space, schema)) {
        case ElementClass::Gpx:
            end_gpx_element(event.local_name);
            break;
        case ElementClass::Extension:
            // In the TrackPointExtension schema only elements that hold a value clear the target,
            // mirroring the start tag, where the others set none. In the other schemas any end tag
            // clears it.
            if (*schema != ExtensionSchema::TrackPointExtension ||
                extension_target(*schema, event.local_name).has_value()) {
                target_.reset();
            }
            break;
        case ElementClass::UnqualifiedUnderRoot:
            if (in_extensions_) {
                target_.reset();
            }
            break;
        case ElementClass::Ignored:
            break;
    }
}

constexpr std::size_t kPointsBeforeEstimate = 1024;

// Doubling a vector of a million points moves every point again and touches twice the memory.
// Once a segment has some points, its density in the bytes read so far tells roughly how many are
// still to come, as long as it runs to the end of the file, as most recordings' one segment does;
// capacity that is never filled is never touched either. Once a segment of this file has ended
// well before that room was filled, the rest of the file is no guide to the segments still to
// come, and they grow as vectors do.
void GpxReader::reserve_for_rest_of_segment(std::vector<model::TrackPoint>& points) {
    // Called just before a point is appended. Spare capacity ends the call at once, so the
    // estimate runs only when the next append would reallocate.
    if (points.size() < points.capacity() || points.size() < kPointsBeforeEstimate ||
        !segments_run_to_the_end_) {
        // True for the first point of a segment. Later calls also come at the end of a point, so
        // with n points stored the distance from this offset spans the n points after the first.
        if (points.size() == 0) {
            segment_start_offset_ = tokenizer_.offset();
        }
        return;
    }
    // At least 1, so that the division below cannot be by zero.
    const std::size_t bytes_so_far =
        std::max<std::size_t>(1, tokenizer_.offset() - segment_start_offset_);
    const std::size_t bytes_left = tokenizer_.document().size() - tokenizer_.offset();
    const double points_per_byte =
        static_cast<double>(points.size()) / static_cast<double>(bytes_so_far);
    // With 1024 points in 102,400 bytes the density is 0.01 points per byte; 10,000,000 bytes left
    // then give 100,000 points, or about 105,000 with the margin of 5 percent.
    const auto expected_rest =
        static_cast<std::size_t>(static_cast<double>(bytes_left) * points_per_byte * 1.05);
    // Growing by at least half keeps the number of reallocations small when the estimate is too
    // low: 4096 points close to the end of the file still get room for 6145. The final 1
    // guarantees a slot for the point about to be appended.
    points.reserve(points.size() + std::max(expected_rest, points.size() / 2) + 1);
    support::prefer_huge_pages(points.data(), points.capacity() * sizeof(model::TrackPoint));
}

// A stored segment gives back room it has not filled, beyond a quarter of its points.
void GpxReader::store_segment(model::TrackSegment&& segment) {
    std::vector<model::TrackPoint>& points = segment.points;
    // With 1000 points, a capacity of 1250 is kept and one of 1251 is given back. An empty segment
    // without capacity passes through and is stored as well.
    if (points.capacity() - points.size() > points.size() / 4) {
        // Smaller segments never had an estimate, so their spare room says nothing about whether
        // estimates fit this file.
        if (points.size() >= kPointsBeforeEstimate) {
            segments_run_to_the_end_ = false;
        }
        points.shrink_to_fit();
    }
    segments_.push_back(std::move(segment));
}

void GpxReader::end_gpx_element(std::string_view name) {
    if (name == "trkpt") {
        // A point closed outside any segment is dropped, since there is no segment to append it
        // to.
        if (current_point_.has_value() && current_segment_.has_value()) {
            reserve_for_rest_of_segment(current_segment_->points);
            current_segment_->points.push_back(std::move(*current_point_));
        }
        current_point_.reset();
        in_trkpt_ = false;
    } else if (name == "trkseg") {
        if (current_segment_.has_value()) {
            // The segment is moved out first; the reset then makes the optional empty, so later
            // points cannot land in a moved-from segment.
            store_segment(std::move(*current_segment_));
            current_segment_.reset();
        }
    } else if (name == "trk") {
        in_trk_ = false;
    } else if (name == "metadata") {
        in_metadata_ = false;
    } else if (name == "extensions") {
        in_extensions_ = false;
    } else if (name == "ele" || name == "time" || name == "name" || name == "type" ||
               name == "desc") {
        // Cleared without regard to the context, which is harmless where the start tag set no
        // target.
        target_.reset();
    } else if (in_extensions_ && in_trkpt_ && unprefixed_extension(name).has_value()) {
        target_.reset();
    }
}

Failure<AppError> GpxReader::text_error(std::string_view raw, const xml::DecodeError& error) const {
    const std::string_view document = tokenizer_.document();
    // Relies on raw being a view into the tokenizer's document: the pointer difference is its
    // offset there, and error.offset counts from the start of raw.
    const auto offset = static_cast<std::size_t>(raw.data() - document.data()) + error.offset;
    return fail(AppError::parse("UTF-8 error: " + error.description + " at " +
                                xml::describe_position(document, offset)));
}

Result<void> GpxReader::take_text(std::string_view raw, bool literal) {
    // Text that nothing wants is neither checked nor decoded.
    if (!target_.has_value()) {
        return {};
    }
    std::string_view text = raw;
    if (literal) {
        // CDATA holds no references to resolve, so `&amp;` stays five characters; only its
        // encoding is checked.
        const auto checked = xml::check_utf8(raw);
        if (!checked.ok()) {
            return text_error(raw, checked.error());
        }
    } else {
        const auto decoded = xml::decode_text(raw, decode_scratch_);
        if (!decoded.ok()) {
            return text_error(raw, decoded.error());
        }
        text = decoded.value();
    }
    // The text is copied or parsed before store returns, so no result keeps a view of
    // decode_scratch_, which the next text reuses.
    store(*target_, support::trim_unicode_white_space(text));
    return {};
}

// The first switch handles the track's metadata, which needs no open point; each store replaces
// the earlier value, so with several tracks in a file the last name wins while their segments
// share one list.
void GpxReader::store(TextTarget target, std::string_view text) {
    switch (target) {
        case TextTarget::Name:
            metadata_.name = std::string(text);
            return;
        case TextTarget::Type:
            metadata_.activity_type = std::string(text);
            return;
        case TextTarget::Desc:
            metadata_.description = std::string(text);
            return;
        case TextTarget::MetadataTime:
            metadata_.start_time = parse_time(text);
            return;
        default:
            break;
    }
    // The remaining targets are fields of a point, so text that arrives without an open point is
    // discarded.
    if (!current_point_.has_value()) {
        return;
    }
    model::TrackPoint& point = *current_point_;
    switch (target) {
        case TextTarget::Ele:
            // Assigned even when parsing fails, which leaves the elevation empty.
            point.elevation = support::parse_decimal_float(text);
            break;
        case TextTarget::PointTime:
            point.timestamp = parse_time(text);
            break;
        case TextTarget::HeartRate:
            point.heart_rate = parse_unsigned_16(text);
            break;
        case TextTarget::Cadence:
            point.cadence = parse_unsigned_16(text);
            break;
        case TextTarget::Temperature:
            point.temperature = support::parse_decimal_float(text);
            break;
        case TextTarget::Speed:
            point.speed = support::parse_decimal_float(text);
            break;
        case TextTarget::Power:
            point.power = parse_unsigned_16(text);
            break;
        default:
            break;
    }
}

Result<model::UnifiedTrack> GpxReader::finish() {
    // The root's namespace is set only by accept_root, so an empty one means that no root element
    // was seen.
    if (!root_namespace_.has_value()) {
        return fail(AppError::parse("Not a valid GPX file: missing <gpx> root element"));
    }
    if (!root_closed_) {
        return fail(AppError::parse("Not a valid GPX file: unexpected end of file before </gpx>"));
    }
    model::UnifiedTrack track;
    track.metadata = std::move(metadata_);
    track.segments = std::move(segments_);
    return track;
}

}  // namespace

Result<model::UnifiedTrack> parse_gpx(std::string_view bytes) {
    if (bytes.empty()) {
        return fail(AppError::parse("Empty input"));
    }
    // A file too big for the memory left must fail the import, not end the program.
    try {
        // Vector growth can throw either exception: bad_alloc when memory runs out, length_error
        // when a reserve asks for more than a vector can hold.
        return GpxReader(bytes).read();
    } catch (const std::bad_alloc&) {
        return fail(AppError::parse("XML error: out of memory"));
    } catch (const std::length_error&) {
        return fail(AppError::parse("XML error: out of memory"));
    }
}

}  // namespace cobblestrand::parser::gpx_reader

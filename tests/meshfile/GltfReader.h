// A strict reader of the glTF files cone-mesh writes, for the round-trip
// tests: the containers, the JSON and the accessors' bytes.
//
// Strict means: the JSON is RFC 8259 to the letter (no trailing comma, no
// leading zero, no duplicate key, nothing after the value but the padding
// the container allows); a .glb's header, chunk lengths, chunk types and
// padding (spaces after the JSON, zeros after the buffer) are exactly what
// the format requires, and nothing follows the BIN chunk; a .gltf's buffer
// is one data: URI of canonical base64 (no line breaks, '=' only at the end,
// unused bits zero) of exactly byteLength bytes; every buffer view and
// accessor lies inside what it refers to and is aligned as glTF demands.
#pragma once

#include "support/TempFiles.h"

#include <fast_float/fast_float.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cone {

namespace gltftest {

using testsupport::Bytes;

// One type holds each kind of JSON value, and only the fields that belong to its type are filled;
// the rest keep their defaults. That is why operator== can compare them all without looking at the
// type first.
struct Json {
    enum class Type { Null, Boolean, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    std::string text; // a number's own text, or a string's value
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members; // in file order

    // A value that is not an object has no members, so the lookup gives nullptr there too and
    // callers need not test the type first. The pointer goes into the members vector and is good
    // only until that vector changes.
    const Json* find(std::string_view key) const {
        for (const auto& member : members)
            if (member.first == key)
                return &member.second;
        return nullptr;
    }
    // The same value written the same way: numbers by their text, members
    // in the same order.
    bool operator==(const Json& other) const {
        return type == other.type && boolean == other.boolean && text == other.text &&
               items == other.items && members == other.members;
    }
    bool operator!=(const Json& other) const { return !(*this == other); }
    bool isNumber() const { return type == Type::Number; }
    bool isString(std::string_view value) const { return type == Type::String && text == value; }
};

// Sets the message and gives back false, so a check can report and leave in one return statement.
// On success the readers leave why as it was.
inline bool fail(std::string& why, const std::string& message) {
    why = message;
    return false;
}

// A recursive-descent parser over the whole text.
class JsonParser {
public:
    // Holds a view, not a copy: the text has to outlive the parser and stay unchanged while it
    // runs.
    explicit JsonParser(std::string_view text) : text_(text) {}

    // The one value of the text; only whitespace may follow it.
    bool parse(Json& value, std::string& why) {
        // Expects a fresh Json: arrays and objects append to what value already holds, and nothing
        // here clears it.
        skipSpace();
        if (!parseValue(value, 0))
            return fail(why, "JSON: " + error_ + " at byte " + std::to_string(at_));
        skipSpace();
        if (at_ != text_.size())
            return fail(why, "JSON: more after the value, at byte " + std::to_string(at_));
        return true;
    }

private:
    // Records only what went wrong. parse() adds the position from at_, which stands where reading
    // stopped, sometimes just past the offending character.
    bool error(const char* message) {
        error_ = message;
        return false;
    }
    void skipSpace() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }
    // Consumes the character only on a match, so a caller can try alternatives one after another
    // without stepping back.
    bool take(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool word(std::string_view w) {
        // substr cuts off at the end of the text, so a truncated word such as "tru" compares
        // unequal instead of being read past the end. What follows the word is not checked here:
        // in "truex" the x is left for the caller, which finds no separator or end there.
        if (text_.substr(at_, w.size()) != w)
            return false;
        at_ += w.size();
        return true;
    }
    // False means that not one digit was consumed, which is how parseNumber notices an empty
    // integer part, fraction or exponent.
    bool digits() {
        const std::size_t start = at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
            ++at_;
        return at_ > start;
    }

    bool parseValue(Json& value, int depth) {
        // The limit bounds the recursion, and with it the stack. The outermost value has depth 0,
        // so 65 arrays inside one another still parse and a 66th is refused.
        if (depth > 64)
            return error("nested too deeply");
        if (at_ >= text_.size())
            return error("the text ends where a value should be");
        const char c = text_[at_];
        if (c == '{')
            return parseObject(value, depth);
        if (c == '[')
            return parseArray(value, depth);
        if (c == '"') {
            value.type = Json::Type::String;
            return parseString(value.text);
        }
        if (word("true") || word("false")) {
            value.type = Json::Type::Boolean;
            // word() has already moved at_ on, but c still holds the first letter and tells which
            // of the two words matched.
            value.boolean = c == 't';
            return true;
        }
        if (word("null")) {
            value.type = Json::Type::Null;
            return true;
        }
        // Whatever starts no other kind of value ends up here, so a stray character, or the ']'
        // after a trailing comma, is reported as "not a value".
        return parseNumber(value);
    }

    bool parseNumber(Json& value) {
        const std::size_t start = at_;
        take('-');
        // A leading zero must be the whole integer part: "0.5" and "-0" pass, "012" is refused.
        // Without the look at the next character, the parser would stop after the 0 and give a
        // less clear error about what follows it.
        if (take('0')) {
            if (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
                return error("a number with a leading zero");
        } else if (!digits()) {
            return error("not a value");
        }
        if (take('.') && !digits())
            return error("no digit after the decimal point");
        if (take('e') || take('E')) {
            // At most one sign is taken, because '-' is tried only where there was no '+'; "1e+-2"
            // then fails for want of a digit.
            if (!take('+'))
                take('-');
            if (!digits())
                return error("no digit in the exponent");
        }
        value.type = Json::Type::Number;
        // The number stays as its characters, so no precision is lost here and each reader
        // converts it to the type it needs: toUnsigned to an integer, toFloat to a float.
        value.text = std::string(text_.substr(start, at_ - start));
        return true;
    }

    bool parseString(std::string& out) {
        // Callers have already seen the quote at at_, so it is skipped without a test.
        ++at_; // the opening quote
        out.clear();
        while (at_ < text_.size()) {
            // Unsigned, because where char is signed a byte of 0x80 or more would be negative and
            // be taken for a control character below. Such bytes are copied as they are.
            const unsigned char c = static_cast<unsigned char>(text_[at_++]);
            if (c == '"')
                return true;
            if (c < 0x20)
                return error("a control character in a string");
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            // A backslash as the last character leaves the loop and is reported as a string
            // without its closing quote.
            if (at_ >= text_.size())
                break;
            const char escaped = text_[at_++];
            switch (escaped) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            default:
                // The writer has no reason for \u escapes: its strings are ASCII.
                return error("an escape the writer never needs");
            }
        }
        return error("a string without its closing quote");
    }

    bool parseArray(Json& value, int depth) {
        ++at_;
        value.type = Json::Type::Array;
        skipSpace();
        // The empty array is settled before the loop, because inside it a value is required each
        // time round. That is also what refuses "[1,]": after the comma, ']' is no value.
        if (take(']'))
            return true;
        for (;;) {
            value.items.emplace_back();
            skipSpace();
            // The item is parsed in place. The reference from back() stays valid meanwhile, since
            // the recursion grows only the item's own vectors and not this one.
            if (!parseValue(value.items.back(), depth + 1))
                return false;
            skipSpace();
            if (take(']'))
                return true;
            if (!take(','))
                return error("no ',' or ']' after an array item");
        }
    }

    bool parseObject(Json& value, int depth) {
        ++at_;
        value.type = Json::Type::Object;
        skipSpace();
        if (take('}'))
            return true;
        for (;;) {
            skipSpace();
            // Checked here because parseString skips its first character unseen. It also catches a
            // trailing comma, where '}' stands in place of a key.
            if (at_ >= text_.size() || text_[at_] != '"')
                return error("an object key that is not a string");
            std::string key;
            if (!parseString(key))
                return false;
            // Must come before the member is added, or the key would find itself. Keys are
            // compared after their escapes are resolved, so two spellings of one key count as
            // duplicates.
            if (value.find(key) != nullptr)
                return error("a key twice in one object");
            skipSpace();
            if (!take(':'))
                return error("no ':' after a key");
            skipSpace();
            value.members.emplace_back(std::move(key), Json());
            if (!parseValue(value.members.back().second, depth + 1))
                return false;
            skipSpace();
            if (take('}'))
                return true;
            if (!take(','))
                return error("no ',' or '}' after an object member");
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::string error_;
};

// A non-negative integer in the JSON, as glTF's indices and counts are.
inline bool toUnsigned(const Json* value, std::uint64_t& out) {
    // Accepts a missing value, so the result of find() can be passed straight in.
    if (value == nullptr || !value->isNumber())
        return false;
    const char* end = value->text.data() + value->text.size();
    const auto result = std::from_chars(value->text.data(), end, out);
    // The whole text has to be used up. "2.0" and "2e1" stop after the 2 and are refused, "-1"
    // does not start as an unsigned number, and a value beyond 64 bits gives an error code. out
    // may have been written even when the result is false: "2.5" leaves a 2 there.
    return result.ec == std::errc() && result.ptr == end;
}

// A number read as float, correctly rounded (fast_float: the browser
// build's standard library has no float from_chars).
inline bool toFloat(const Json* value, float& out) {
    if (value == nullptr || !value->isNumber())
        return false;
    const char* end = value->text.data() + value->text.size();
    const auto result = fast_float::from_chars(value->text.data(), end, out);
    return result.ec == std::errc() && result.ptr == end;
}

// Little-endian whatever the host's byte order: 1C 00 00 00 gives 28. Each byte is widened before
// the shift, since a byte of 0x80 or more shifted by 24 would not fit a signed int. The caller
// makes sure that four bytes are there.
inline std::uint32_t u32At(const Bytes& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
           std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
}

struct GltfFile {
    Json json;
    Bytes buffer;        // buffer 0, exactly byteLength bytes
    std::string jsonText; // as it stands in the file, padding included
};

// The declared length of buffer 0, the only buffer.
inline bool bufferLength(const Json& json, std::uint64_t& length, std::string& why) {
    // Once this has succeeded, buffers->items[0] exists; both readers rely on it when they look up
    // the uri without testing again.
    const Json* buffers = json.find("buffers");
    if (buffers == nullptr || buffers->type != Json::Type::Array || buffers->items.size() != 1)
        return fail(why, "not exactly one buffer");
    if (!toUnsigned(buffers->items[0].find("byteLength"), length))
        return fail(why, "the buffer has no byteLength");
    return true;
}

inline bool readGlb(const Bytes& bytes, GltfFile& file, std::string& why) {
    // 28 bytes are the least a file with both chunks can have: 12 of header and 8 of chunk header
    // for each chunk. Past this test the fixed offsets up to 27 can be read freely.
    if (bytes.size() < 28 || std::memcmp(bytes.data(), "glTF", 4) != 0)
        return fail(why, "no glTF header");
    if (u32At(bytes, 4) != 2)
        return fail(why, "container version " + std::to_string(u32At(bytes, 4)));
    if (u32At(bytes, 8) != bytes.size())
        return fail(why, "the header's length is not the file's");
    // The JSON chunk's header is at 12 (length) and 16 (type), its data starts at 20. The last
    // condition keeps room for the 8 bytes of the second chunk's header, which are read further
    // down.
    const std::size_t jsonLength = u32At(bytes, 12);
    if (std::memcmp(&bytes[16], "JSON", 4) != 0 || jsonLength % 4 != 0 ||
        20 + jsonLength + 8 > bytes.size())
        return fail(why, "the first chunk is not a JSON chunk of a length divisible by 4");
    file.jsonText.assign(reinterpret_cast<const char*>(&bytes[20]), jsonLength);
    // Finds the last character that is not padding. With a chunk of 24 bytes and '}' at 21, 24 -
    // 22 = 2 spaces follow, which is allowed; 4 or more would mean that the chunk is longer than
    // its alignment needs.
    const std::size_t close = file.jsonText.find_last_not_of(' ');
    if (close == std::string::npos || file.jsonText[close] != '}' ||
        jsonLength - (close + 1) > 3)
        return fail(why, "the JSON chunk is padded with something else than up to 3 spaces");
    if (!JsonParser(file.jsonText).parse(file.json, why))
        return false;

    const std::size_t bin = 20 + jsonLength;
    const std::size_t binLength = u32At(bytes, bin);
    // The type is compared as four bytes, the NUL included, which a string comparison would stop
    // short of.
    if (std::memcmp(&bytes[bin + 4], "BIN\0", 4) != 0 || binLength % 4 != 0)
        return fail(why, "the second chunk is not a BIN chunk of a length divisible by 4");
    if (bin + 8 + binLength != bytes.size())
        return fail(why, "the BIN chunk does not end the file");
    std::uint64_t length = 0;
    if (!bufferLength(file.json, length, why))
        return false;
    if (file.json.find("buffers")->items[0].find("uri") != nullptr)
        return fail(why, "the .glb buffer has a uri");
    // The first test keeps the subtraction from wrapping round. A byteLength of 42 goes with a
    // chunk of 44, whose last 2 bytes the loop below then expects to be zero.
    if (length > binLength || binLength - length > 3)
        return fail(why, "the BIN chunk is not the buffer padded to 4 bytes");
    for (std::size_t i = bin + 8 + length; i < bytes.size(); ++i)
        if (bytes[i] != 0)
            return fail(why, "the BIN chunk's padding is not zeros");
    // Only the declared bytes are kept, without the padding, so buffer views are later checked
    // against byteLength and not against the chunk's length.
    file.buffer.assign(bytes.begin() + static_cast<std::ptrdiff_t>(bin + 8),
                       bytes.begin() + static_cast<std::ptrdiff_t>(bin + 8 + length));
    return true;
}

// Canonical base64 only: the standard alphabet, '=' padding to a multiple
// of 4 characters, zero bits where padding cuts a group.
inline bool decodeBase64(std::string_view text, Bytes& out, std::string& why) {
    static const std::string ALPHABET =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    int values[256];
    // -1 marks characters outside the alphabet. '=' is among them, so one that stands anywhere but
    // in the padding of the last group is refused like any other foreign character.
    for (int& v : values)
        v = -1;
    for (std::size_t i = 0; i < ALPHABET.size(); ++i)
        values[static_cast<unsigned char>(ALPHABET[i])] = static_cast<int>(i);
    if (text.size() % 4 != 0)
        return fail(why, "base64 text not a multiple of 4 characters");
    out.clear();
    out.reserve(text.size() / 4 * 3);
    for (std::size_t at = 0; at < text.size(); at += 4) {
        const bool last = at + 4 == text.size();
        // Only the last group may be padded, so padding is 0, 1 or 2. A count of 1 can also come
        // from "AB=C", where the '=' is in the third place; the next check refuses that.
        const std::size_t padding = last ? (text[at + 3] == '=') + (text[at + 2] == '=') : 0;
        if (padding == 1 && text[at + 2] == '=')
            return fail(why, "base64 '=' before a character");
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            int v = 0;
            if (k < 4 - padding) {
                v = values[static_cast<unsigned char>(text[at + k])];
                if (v < 0)
                    return fail(why, "a character outside base64 at " + std::to_string(at + k));
            }
            // Padded places add six zero bits, so each group is 24 bits wide whatever its padding
            // and its bytes sit at the same shifts.
            group = group << 6 | static_cast<std::uint32_t>(v);
        }
        // Bits below the last whole byte must be zero, so that each byte sequence has just one
        // spelling. "TQ==" gives 0x4D0000 and decodes to the byte 0x4D; "TR==" gives 0x4D1000,
        // whose low 16 bits are not zero, and is refused.
        if ((padding == 1 && (group & 0xff) != 0) || (padding == 2 && (group & 0xffff) != 0))
            return fail(why, "base64 padding over bits that are not zero");
        out.push_back(static_cast<unsigned char>(group >> 16));
        if (padding < 2)
            out.push_back(static_cast<unsigned char>(group >> 8));
        if (padding < 1)
            out.push_back(static_cast<unsigned char>(group));
    }
    return true;
}

inline bool readGltfText(const Bytes& bytes, GltfFile& file, std::string& why) {
    file.jsonText.assign(bytes.begin(), bytes.end());
    if (!JsonParser(file.jsonText).parse(file.json, why))
        return false;
    std::uint64_t length = 0;
    if (!bufferLength(file.json, length, why))
        return false;
    // Stays nullptr if there is no uri, which the check below turns into an error. rfind with
    // position 0 looks only at the start of the text, so it tests for a prefix.
    const Json* uri = file.json.find("buffers")->items[0].find("uri");
    const std::string prefix = "data:application/octet-stream;base64,";
    if (uri == nullptr || uri->type != Json::Type::String || uri->text.rfind(prefix, 0) != 0)
        return fail(why, "the buffer is not a data: URI of application/octet-stream");
    // The view spares a copy of the encoded text, which can be large. It points into file.json,
    // which the decoding into file.buffer does not touch.
    if (!decodeBase64(std::string_view(uri->text).substr(prefix.size()), file.buffer, why))
        return false;
    if (file.buffer.size() != length)
        return fail(why, "the data: URI holds " + std::to_string(file.buffer.size()) +
                             " bytes, byteLength says " + std::to_string(length));
    return true;
}

// One accessor's elements gathered from its buffer view, `elementSize`
// bytes each, in order.
struct Accessor {
    std::uint64_t componentType = 0;
    std::string type;
    std::uint64_t count = 0;
    // Packed: element follows element with no gap, even where the view is interleaved.
    Bytes elements;
    // Points into the GltfFile given to readAccessor, for the properties not copied here. That
    // file must outlive the accessor, and its json must not change.
    const Json* json = nullptr;
};

// 0 stands for a component type not listed. componentCount does the same for type names, so
// readAccessor needs one test of the product to catch either.
inline std::size_t componentSize(std::uint64_t componentType) {
    switch (componentType) {
    case 5121: return 1;
    case 5123: return 2;
    case 5125: return 4;
    case 5126: return 4;
    default: return 0;
    }
}

inline std::size_t componentCount(const std::string& type) {
    static const std::map<std::string, std::size_t> counts = {
        {"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4}};
    const auto found = counts.find(type);
    return found == counts.end() ? 0 : found->second;
}

// The buffer view `index`: inside the buffer, starting on a multiple of 4.
inline bool bufferView(const GltfFile& file, std::uint64_t index, std::uint64_t& offset,
                       std::uint64_t& length, std::uint64_t& stride, std::string& why) {
    const Json* views = file.json.find("bufferViews");
    if (views == nullptr || index >= views->items.size())
        return fail(why, "no buffer view " + std::to_string(index));
    const Json& view = views->items[index];
    // byteOffset and byteStride may be left out and then count as 0, while buffer and byteLength
    // are required. A stride of 0 tells readAccessor that the elements are packed.
    std::uint64_t buffer = 1;
    offset = 0;
    stride = 0;
    if (!toUnsigned(view.find("buffer"), buffer) || buffer != 0 ||
        (view.find("byteOffset") != nullptr && !toUnsigned(view.find("byteOffset"), offset)) ||
        !toUnsigned(view.find("byteLength"), length) ||
        (view.find("byteStride") != nullptr && !toUnsigned(view.find("byteStride"), stride)))
        return fail(why, "buffer view " + std::to_string(index) + " is malformed");
    // The view may end exactly at the buffer's end: in a buffer of 44 bytes, offset 32 with length
    // 12 passes, but offset 36 with length 12 reaches 48 and fails.
    if (offset % 4 != 0 || offset + length > file.buffer.size())
        return fail(why, "buffer view " + std::to_string(index) +
                             " is unaligned or reaches past the buffer");
    return true;
}

inline bool readAccessor(const GltfFile& file, std::uint64_t index, Accessor& accessor,
                         std::string& why) {
    const Json* accessors = file.json.find("accessors");
    if (accessors == nullptr || index >= accessors->items.size())
        return fail(why, "no accessor " + std::to_string(index));
    const Json& json = accessors->items[index];
    accessor.json = &json;
    std::uint64_t viewIndex = 0, byteOffset = 0;
    const Json* type = json.find("type");
    if (!toUnsigned(json.find("bufferView"), viewIndex) ||
        !toUnsigned(json.find("componentType"), accessor.componentType) ||
        !toUnsigned(json.find("count"), accessor.count) || type == nullptr ||
        type->type != Json::Type::String ||
        (json.find("byteOffset") != nullptr && !toUnsigned(json.find("byteOffset"), byteOffset)))
        return fail(why, "accessor " + std::to_string(index) + " is malformed");
    accessor.type = type->text;
    const std::size_t component = componentSize(accessor.componentType);
    const std::size_t element = component * componentCount(accessor.type);
    // Must precede the checks below: component is a divisor there, and count - 1 would wrap round
    // for an empty accessor.
    if (element == 0 || accessor.count == 0)
        return fail(why, "accessor " + std::to_string(index) + " has an unknown type or no elements");

    std::uint64_t offset = 0, length = 0, stride = 0;
    if (!bufferView(file, viewIndex, offset, length, stride, why))
        return false;
    // A stride, where the view has one, is a multiple of 4 that holds an element.
    if (byteOffset % component != 0 || stride % 4 != 0 || (stride != 0 && stride < element))
        return fail(why, "accessor " + std::to_string(index) + " is misaligned");
    if (stride == 0)
        stride = element;
    // The last element needs only its own bytes, not a full stride. Three elements of 12 bytes at
    // stride 16 take 2 * 16 + 12 = 44 bytes, so a view of 44 is enough though 3 * 16 is 48.
    if (byteOffset + stride * (accessor.count - 1) + element > length)
        return fail(why, "accessor " + std::to_string(index) + " reaches past its view");
    accessor.elements.resize(static_cast<std::size_t>(element * accessor.count));
    // Steps by stride in the buffer but by element in the result, which drops the bytes of other
    // attributes in between. The view's offset and the accessor's own add up to the start.
    for (std::uint64_t i = 0; i < accessor.count; ++i)
        std::memcpy(&accessor.elements[static_cast<std::size_t>(i * element)],
                    &file.buffer[static_cast<std::size_t>(offset + byteOffset + i * stride)],
                    element);
    return true;
}

// Little-endian components as T (float, std::uint16_t or std::uint32_t).
template <typename T>
std::vector<T> componentsOf(const Accessor& accessor) {
    // One value per component, not per element: two VEC3 of float are 24 bytes and give 6 values.
    // T is not checked against componentType, so the caller has to pick the one that matches.
    std::vector<T> values(accessor.elements.size() / sizeof(T));
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Putting the value together by shifts makes the result independent of the host's byte
        // order. The bytes 00 00 80 3F become 0x3F800000, which copied into a float is 1.0.
        std::uint32_t bits = 0;
        for (std::size_t b = 0; b < sizeof(T); ++b)
            bits |= std::uint32_t(accessor.elements[sizeof(T) * i + b]) << (8 * b);
        if constexpr (sizeof(T) == 4) {
            // Copies the bit pattern; a cast would turn the integer's value into a float instead.
            // For std::uint32_t the two come to the same.
            std::memcpy(&values[i], &bits, 4);
        } else {
            values[i] = static_cast<T>(bits);
        }
    }
    return values;
}

} // namespace gltftest

} // namespace cone

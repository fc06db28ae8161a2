#include "io/encoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucsdet.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "io/text.h"
#include "io/utf8.h"

namespace bookloom {
namespace {

// How much of a book detection looks at: its declaration stands in the header, and a statistical
// guess is as good on a sample as on the whole book.
constexpr std::size_t kHeaderBytes = 64 * 1024;
constexpr std::size_t kSampleBytes = 64 * 1024;

struct ByteOrderMark {
    std::string_view bytes;
    std::string_view encoding;
};
// UTF-32LE before UTF-16LE: its mark starts with the other's.
constexpr std::array<ByteOrderMark, 5> kByteOrderMarks = {{
    {"\xEF\xBB\xBF", "UTF-8"},
    {std::string_view("\xFF\xFE\0\0", 4), "UTF-32LE"},
    {std::string_view("\0\0\xFE\xFF", 4), "UTF-32BE"},
    {"\xFF\xFE", "UTF-16LE"},
    {"\xFE\xFF", "UTF-16BE"},
}};

bool is_wide(std::string_view name) {
    return name.starts_with("UTF-16") || name.starts_with("UTF-32");
}

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

struct DetectorCloser {
    void operator()(UCharsetDetector* d) const { ucsdet_close(d); }
};

// Counts every invalid or unmapped sequence and puts U+FFFD in its place (ICU's own substitute
// is U+001A for some code pages).
void count_and_replace(const void* context, UConverterToUnicodeArgs* args, const char* /*units*/,
                       int32_t /*length*/, UConverterCallbackReason reason, UErrorCode* error) {
    if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR) return;
    ++*static_cast<std::size_t*>(const_cast<void*>(context));
    *error = U_ZERO_ERROR;
    static const UChar kReplacement = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, error);
}

struct Decoding {
    std::string text;
    std::size_t replaced = 0;
    bool failed = false;
    std::optional<bool> same_lines;  // known without counting (a single-byte encoding)
};

void put_utf8(char*& put, char32_t c) {
    if (c < 0x80) {
        *put++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *put++ = static_cast<char>(0xC0 | (c >> 6));
        *put++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *put++ = static_cast<char>(0xE0 | (c >> 12));
        *put++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *put++ = static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A single-byte encoding through a table of its 256 characters, which the converter fills: the
// same text as converting the book byte by byte, at a fraction of the cost.
Decoding decode_single_bytes(std::string_view bytes, UConverter* source) {
    Decoding out;
    std::array<char32_t, 256> table{};
    std::array<bool, 256> invalid{};
    bool identity_ascii = true;
    int line_feeds = 0;
    for (int byte = 0; byte < 256; ++byte) {
        std::size_t replaced = 0;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_setToUCallBack(source, count_and_replace, &replaced, nullptr, nullptr, &status);
        ucnv_resetToUnicode(source);
        const char in = static_cast<char>(byte);
        std::array<UChar, 4> unit{};
        const int32_t length = ucnv_toUChars(source, unit.data(), unit.size(), &in, 1, &status);
        table[byte] = U_SUCCESS(status) && length == 1 ? unit[0] : 0xFFFD;
        invalid[byte] = replaced > 0 || U_FAILURE(status) || length != 1;
        if (byte < 0x80 && table[byte] != static_cast<char32_t>(byte)) identity_ascii = false;
        if (table[byte] == '\n') ++line_feeds;
    }
    out.same_lines = table['\n'] == '\n' && line_feeds == 1;
    // The exact size of the text, so that a large book gets no more storage than it fills.
    std::array<std::size_t, 256> counts{};
    for (const char c : bytes) ++counts[static_cast<unsigned char>(c)];
    std::size_t size = 0;
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t c = table[byte];
        size += counts[byte] * (c < 0x80 ? 1 : c < 0x800 ? 2 : 3);
    }
    out.text.resize(size);
    char* put = out.text.data();
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        // Runs of ASCII, eight bytes at a time, as they are.
        if (identity_ascii && i + 8 <= n) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes.data() + i, sizeof word);
            if ((word & 0x8080808080808080ull) == 0) {
                std::memcpy(put, &word, sizeof word);
                put += 8;
                i += 8;
                continue;
            }
        }
        const auto byte = static_cast<unsigned char>(bytes[i++]);
        if (byte < 0x80 && identity_ascii) {
            *put++ = static_cast<char>(byte);
            continue;
        }
        out.replaced += invalid[byte] ? 1 : 0;
        put_utf8(put, table[byte]);
    }
    out.text.resize(static_cast<std::size_t>(put - out.text.data()));
    return out;
}

// The bytes decoded from `name` into UTF-8, with the count of replacements made.
Decoding decode_with(std::string_view bytes, const std::string& name) {
    Decoding out;
    UErrorCode status = U_ZERO_ERROR;
    const Converter source(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status)) {
        out.failed = true;
        return out;
    }
    if (ucnv_getMaxCharSize(source.get()) == 1) return decode_single_bytes(bytes, source.get());
    const Converter target(ucnv_open("UTF-8", &status));
    if (U_FAILURE(status)) {
        out.failed = true;
        return out;
    }
    ucnv_setToUCallBack(source.get(), count_and_replace, &out.replaced, nullptr, nullptr, &status);
    // Three bytes of UTF-8 per byte is the most any encoding needs (one invalid byte becomes
    // U+FFFD, three bytes), so one call does it all.
    out.text.resize(bytes.size() * 3 + 16);
    std::array<UChar, 4096> pivot{};
    UChar* pivot_source = pivot.data();
    UChar* pivot_target = pivot.data();
    char* put = out.text.data();
    const char* in = bytes.data();
    ucnv_convertEx(target.get(), source.get(), &put, out.text.data() + out.text.size(), &in,
                   bytes.data() + bytes.size(), pivot.data(), &pivot_source, &pivot_target,
                   pivot.data() + pivot.size(), true, true, &status);
    if (U_FAILURE(status)) {
        out.failed = true;
        out.text.clear();
        return out;
    }
    out.text.resize(static_cast<std::size_t>(put - out.text.data()));
    return out;
}

// UTF-16 or UTF-32 without a byte order mark, told by where its NUL bytes fall: the high bytes
// of every Latin character, line end and blank are NUL, so they fall on one side only. Nothing
// for a text without NULs, or with NULs everywhere.
std::string_view wide_by_nuls(std::string_view bytes) {
    const std::string_view sample = bytes.substr(0, kSampleBytes);
    if (sample.find('\0') == std::string_view::npos) return {};
    std::array<std::size_t, 4> nuls{};
    for (std::size_t n = 0; n < sample.size(); ++n) {
        if (sample[n] == '\0') ++nuls[n % 4];
    }
    const std::size_t quads = sample.size() / 4;
    const std::size_t pairs = sample.size() / 2;
    if (quads == 0) return {};
    // UTF-32: the top byte of every character is NUL, and the next one nearly always.
    if (bytes.size() % 4 == 0) {
        if (nuls[3] >= quads && nuls[2] * 10 >= quads * 9 && nuls[0] * 2 < quads) return "UTF-32LE";
        if (nuls[0] >= quads && nuls[1] * 10 >= quads * 9 && nuls[3] * 2 < quads) return "UTF-32BE";
    }
    // A line end is "0A 00" in UTF-16LE and "00 0A" in UTF-16BE, at an even offset; the other
    // order would be U+0A00, which no text uses. This tells Chinese or Japanese text, whose
    // characters put NULs on either side, as well as Latin text.
    std::size_t le_feeds = 0;
    std::size_t be_feeds = 0;
    for (std::size_t n = 0; n + 1 < sample.size(); n += 2) {
        if (sample[n] == '\n' && sample[n + 1] == '\0') ++le_feeds;
        if (sample[n] == '\0' && sample[n + 1] == '\n') ++be_feeds;
    }
    if (le_feeds > 0 && be_feeds == 0) return "UTF-16LE";
    if (be_feeds > 0 && le_feeds == 0) return "UTF-16BE";
    // One long line: one side holds nearly all NULs (the high bytes of Latin characters).
    const std::size_t even = nuls[0] + nuls[2];
    const std::size_t odd = nuls[1] + nuls[3];
    if (odd * 100 >= pairs && even * 20 <= odd) return "UTF-16LE";
    if (even * 100 >= pairs && odd * 20 <= even) return "UTF-16BE";
    return {};
}

// The encoding the text names in its header ("Character set encoding: ISO-8859-1"), as an
// encoding_name().
std::optional<std::string> declared_encoding(std::string_view bytes) {
    const std::string_view header = bytes.substr(0, kHeaderBytes);
    std::size_t begin = 0;
    while (begin < header.size()) {
        std::size_t end = header.find('\n', begin);
        if (end == std::string_view::npos) end = header.size();
        std::string_view line = trim_blanks(header.substr(begin, end - begin));
        if (line.ends_with('\r')) line = trim_blanks(line.substr(0, line.size() - 1));
        begin = end + 1;
        std::string_view value;
        for (const std::string_view label : {"Character set encoding:", "Encoding:"}) {
            if (starts_with_nocase(line, label)) value = trim_blanks(line.substr(label.size()));
        }
        if (value.empty()) continue;
        if (auto name = encoding_name(value)) return name;
        // "ISO Latin-1"
        if (starts_with_nocase(value, "ISO ")) {
            if (auto name = encoding_name(value.substr(4))) return name;
        }
        return std::nullopt;  // only the first declaration counts
    }
    return std::nullopt;
}

struct Utf8Count {
    std::size_t valid = 0;    // multi-byte sequences
    std::size_t invalid = 0;  // bytes in no valid sequence
};

// Counts valid and invalid UTF-8; stops at the first invalid byte when `stop_early`.
Utf8Count count_utf8(std::string_view text, bool stop_early) {
    Utf8Count count;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        // Eight ASCII bytes at a time.
        if (i + 8 <= n) {
            std::uint64_t word = 0;
            std::memcpy(&word, p + i, sizeof word);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = utf8_sequence_length(p + i, n - i);
        if (length == 0) {
            ++count.invalid;
            // Once far more bytes are invalid than a few stray ones, the text is not UTF-8.
            if (stop_early || (count.invalid >= 64 && count.invalid * 10 > count.valid)) {
                return count;
            }
            ++i;
        } else {
            ++count.valid;
            i += length;
        }
    }
    return count;
}

bool has_high_bytes(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The lines that hold bytes other than ASCII, up to kSampleBytes: what a statistical guess
// needs, without the English header and licence of an e-text drowning the book's own words.
std::string guess_sample(std::string_view bytes) {
    std::string sample;
    std::size_t begin = 0;
    while (begin < bytes.size() && sample.size() < kSampleBytes) {
        std::size_t end = bytes.find('\n', begin);
        end = end == std::string_view::npos ? bytes.size() : end + 1;
        const std::string_view line = bytes.substr(begin, end - begin);
        if (has_high_bytes(line)) sample.append(line.substr(0, kSampleBytes - sample.size()));
        begin = end;
    }
    return sample;
}

struct Guess {
    std::string name;
    int confidence = 0;
};

// The statistical detector's best guess among the encodings books come in: EBCDIC and the wide
// encodings (found by their NULs already) are left out.
Guess guess(std::string_view bytes) {
    const std::string sample = guess_sample(bytes);
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCharsetDetector, DetectorCloser> detector(ucsdet_open(&status));
    if (U_FAILURE(status)) return {"windows-1252", 0};
    ucsdet_setText(detector.get(), sample.data(), static_cast<int32_t>(sample.size()), &status);
    int32_t found = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &found, &status);
    if (U_FAILURE(status)) return {"windows-1252", 0};
    for (int32_t k = 0; k < found; ++k) {
        const char* name = ucsdet_getName(matches[k], &status);
        if (U_FAILURE(status) || name == nullptr) break;
        const std::string_view view(name);
        if (view.starts_with("IBM") || is_wide(view) || view == "UTF-8") continue;
        const auto standard = encoding_name(view);
        if (!standard) continue;
        return {*standard, static_cast<int>(ucsdet_getConfidence(matches[k], &status))};
    }
    return {"windows-1252", 0};
}

DecodedText decoded(std::string_view bytes, std::string name, BookEncoding::Source source,
                    int confidence) {
    DecodedText out;
    out.encoding.name = std::move(name);
    out.encoding.source = source;
    out.encoding.confidence = confidence;
    Decoding decoding = decode_with(bytes, out.encoding.name);
    // A converter that cannot run leaves nothing readable: every byte counts as lost.
    out.encoding.replacements = decoding.failed ? bytes.size() : decoding.replaced;
    out.text = std::move(decoding.text);
    if (is_wide(out.encoding.name)) {
        out.same_lines = false;
    } else if (decoding.same_lines) {
        out.same_lines = *decoding.same_lines;
    } else {
        out.same_lines = std::count(bytes.begin(), bytes.end(), '\n') ==
                         std::count(out.text.begin(), out.text.end(), '\n');
    }
    return out;
}

DecodedText as_utf8(std::string_view bytes, std::size_t mark, BookEncoding::Source source,
                    bool valid) {
    if (!valid) {
        DecodedText out = decoded(bytes.substr(mark), "UTF-8", source, 100);
        out.byte_order_mark = mark;
        return out;
    }
    DecodedText out;
    out.encoding.source = source;
    out.byte_order_mark = mark;
    out.unchanged = true;
    return out;
}

}  // namespace

bool BookEncoding::unsure() const {
    return source == Source::Detected && confidence < kSureConfidence;
}

bool is_valid_utf8(std::string_view text) { return count_utf8(text, true).invalid == 0; }

std::optional<std::string> encoding_name(std::string_view name) {
    const std::string given(trim_blanks(name));
    if (given.empty() || given.size() > 64) return std::nullopt;
    // The converter the name opens, named as pages name it ("cp1251" opens ibm-5347, which is
    // windows-1251).
    UErrorCode status = U_ZERO_ERROR;
    const Converter probe(ucnv_open(given.c_str(), &status));
    if (U_FAILURE(status) || !probe) return std::nullopt;
    const char* converter = ucnv_getName(probe.get(), &status);
    if (U_FAILURE(status) || converter == nullptr) return std::nullopt;
    for (const char* standard : {"MIME", "IANA"}) {
        status = U_ZERO_ERROR;
        const char* found = ucnv_getStandardName(converter, standard, &status);
        if (U_SUCCESS(status) && found != nullptr) return std::string(found);
    }
    return std::string(converter);
}

const std::vector<std::string_view>& offered_encodings() {
    static const std::vector<std::string_view> names = {
        "UTF-8",        "UTF-16LE",    "UTF-16BE",     "UTF-32LE",   "UTF-32BE",     "windows-1252",
        "ISO-8859-1",   "ISO-8859-15", "windows-1250", "ISO-8859-2", "windows-1251", "ISO-8859-5",
        "KOI8-R",       "KOI8-U",      "windows-1253", "ISO-8859-7", "windows-1254", "ISO-8859-9",
        "windows-1257", "ISO-8859-13", "windows-1255", "ISO-8859-8", "windows-1256", "ISO-8859-6",
        "Shift_JIS",    "EUC-JP",      "ISO-2022-JP",  "GB18030",    "Big5",         "EUC-KR"};
    return names;
}

std::string_view source_name(BookEncoding::Source source) {
    switch (source) {
        case BookEncoding::Source::ByteOrderMark:
            return "byte order mark";
        case BookEncoding::Source::Declared:
            return "declared";
        case BookEncoding::Source::Detected:
            return "detected";
        case BookEncoding::Source::Given:
            return "given";
    }
    return "detected";
}

std::string describe_encoding(const BookEncoding& encoding) {
    std::string text = encoding.name + " (" + std::string(source_name(encoding.source));
    if (encoding.unsure()) text += ", unsure";
    return text + ")";
}

std::string describe_guess(const BookEncoding& encoding) {
    if (!encoding.unsure()) return {};
    return "The encoding was hard to tell and was taken to be " + encoding.name;
}

std::string describe_replacements(const BookEncoding& encoding) {
    if (encoding.replacements == 0) return {};
    return std::to_string(encoding.replacements) +
           (encoding.replacements == 1 ? " byte sequence is" : " byte sequences are") +
           " not valid " + encoding.name + " and became U+FFFD in the text";
}

std::string describe_forbidden(const BookEncoding& encoding) {
    if (encoding.forbidden == 0) return {};
    return std::to_string(encoding.forbidden) +
           (encoding.forbidden == 1 ? " character is" : " characters are") +
           " not allowed in XML (control characters or noncharacters) and became U+FFFD in the "
           "pages";
}

DecodedText decode_text(std::string_view bytes, std::string_view forced_name,
                        std::optional<bool> valid_utf8) {
    using Source = BookEncoding::Source;
    const auto valid = [&] {
        if (!valid_utf8) valid_utf8 = is_valid_utf8(bytes);
        return *valid_utf8;
    };

    if (!forced_name.empty()) {
        const std::string name = encoding_name(forced_name).value_or(std::string(forced_name));
        // The book's own mark for the encoding given is no text.
        std::size_t mark = 0;
        for (const auto& bom : kByteOrderMarks) {
            if (bom.encoding == name && bytes.starts_with(bom.bytes)) mark = bom.bytes.size();
        }
        if (name == "UTF-8") return as_utf8(bytes, mark, Source::Given, valid());
        DecodedText out = decoded(bytes.substr(mark), name, Source::Given, 100);
        out.byte_order_mark = mark;
        return out;
    }

    for (const auto& bom : kByteOrderMarks) {
        if (!bytes.starts_with(bom.bytes)) continue;
        const std::size_t mark = bom.bytes.size();
        if (bom.encoding == "UTF-8") {
            // The caller's answer covers the mark, which is valid UTF-8 itself.
            return as_utf8(bytes, mark, Source::ByteOrderMark, valid());
        }
        DecodedText out =
            decoded(bytes.substr(mark), std::string(bom.encoding), Source::ByteOrderMark, 100);
        out.byte_order_mark = mark;
        return out;
    }

    const std::string_view wide = wide_by_nuls(bytes);
    if (!wide.empty()) return decoded(bytes, std::string(wide), Source::Detected, 100);

    const std::optional<std::string> declared = declared_encoding(bytes);
    if (valid()) {
        // Valid UTF-8 is UTF-8 whatever the header says: an 8-bit text is almost never valid
        // UTF-8 by chance, and an ASCII one is both.
        const bool said = declared && (*declared == "UTF-8" || *declared == "US-ASCII");
        return as_utf8(bytes, 0, said ? Source::Declared : Source::Detected, true);
    }
    // UTF-8 with a few invalid bytes (a line pasted from elsewhere) is UTF-8 whatever the header
    // says: text in any other encoding is seldom valid UTF-8 even in places.
    const Utf8Count count = count_utf8(bytes, false);
    const bool mostly_utf8 = count.valid > 0 && count.valid >= 10 * count.invalid;
    if (declared && !mostly_utf8 && *declared != "UTF-8" && *declared != "US-ASCII" &&
        !is_wide(*declared)) {
        std::string name = *declared;
        // Latin-1 never uses 0x80..0x9F for text; windows-1252 puts its quotes and dashes there.
        if (name == "ISO-8859-1" && std::any_of(bytes.begin(), bytes.end(), [](char c) {
                const auto u = static_cast<unsigned char>(c);
                return u >= 0x80 && u < 0xA0;
            })) {
            name = "windows-1252";
        }
        DecodedText out = decoded(bytes, name, Source::Declared, 100);
        const auto high =
            static_cast<std::size_t>(std::count_if(bytes.begin(), bytes.end(), [](char c) {
                return static_cast<unsigned char>(c) >= 0x80;
            }));
        // A stray bad byte does not make the declaration wrong; many do.
        if (out.encoding.replacements * 1000 <= high) return out;
    }
    if (mostly_utf8) {
        DecodedText out = as_utf8(bytes, 0, Source::Detected, false);
        out.encoding.confidence =
            static_cast<int>(100 * count.valid / (count.valid + count.invalid));
        return out;
    }

    Guess best = guess(bytes);
    return decoded(bytes, std::move(best.name), Source::Detected, best.confidence);
}

}  // namespace bookloom

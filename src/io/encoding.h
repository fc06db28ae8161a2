#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bookloom {

// The character encoding of a book, and how it was found.
struct BookEncoding {
    enum class Source { ByteOrderMark, Declared, Detected, Given };

    std::string name = "UTF-8";  // as a page's charset names it: "windows-1251", "Shift_JIS"
    Source source = Source::Detected;
    int confidence = 100;          // 0..100: how sure detection is (always 100 unless Detected)
    std::size_t replacements = 0;  // invalid byte sequences, each now U+FFFD in the text
    // Characters XML does not take (control characters, noncharacters), which reading pages and
    // EPUB show as U+FFFD; counted only for those formats.
    std::size_t forbidden = 0;

    [[nodiscard]] bool unsure() const;
    bool operator==(const BookEncoding&) const = default;
};

// Below this statistical confidence a guess is called unsure. Measured with ICU's detector: the
// fixture books (2 KB of prose) are guessed right at 46 to 100, while a line or two of 8-bit
// text gets wrong guesses at 10 to 15.
inline constexpr int kSureConfidence = 30;

// A book's bytes as UTF-8 text.
struct DecodedText {
    BookEncoding encoding;
    std::size_t byte_order_mark = 0;  // bytes at the start that were a byte order mark
    // The bytes after the byte order mark are the text as they are (valid UTF-8): `text` is
    // then empty, so a UTF-8 book is never copied.
    bool unchanged = false;
    std::string text;  // the text in UTF-8, unless unchanged
    // Line feeds stand where the bytes have them, so the text has the bytes' lines one for one
    // (every encoding but UTF-16 and UTF-32, as long as invalid bytes swallow none).
    bool same_lines = true;

    // The text, given the bytes it was decoded from.
    [[nodiscard]] std::string_view view(std::string_view bytes) const {
        return unchanged ? bytes.substr(byte_order_mark) : std::string_view(text);
    }
};

// Finds the encoding of `bytes` and decodes them: a byte order mark first; then the text's own
// "Character set encoding:" or "Encoding:" line when the bytes agree with it; then valid UTF-8;
// then UTF-16 or UTF-32 without a byte order mark (where the NUL bytes fall); then UTF-8 with a
// few invalid bytes; then a statistical guess from a sample of the lines that are not ASCII.
// `forced_name` (an encoding_name()) skips detection. `valid_utf8` says whether the bytes are
// valid UTF-8 when the caller already knows, saving a pass. Invalid bytes become U+FFFD.
[[nodiscard]] DecodedText decode_text(std::string_view bytes, std::string_view forced_name = {},
                                      std::optional<bool> valid_utf8 = {});

// The standard name of an encoding given by any of its names ("latin1", "cp1251", "sjis"),
// nothing when the converter does not know it.
[[nodiscard]] std::optional<std::string> encoding_name(std::string_view name);

// The encodings a person choosing one is offered, most used first in each script.
[[nodiscard]] const std::vector<std::string_view>& offered_encodings();

// "windows-1251 (detected)", "UTF-16LE (byte order mark)", "KOI8-R (detected, unsure)".
[[nodiscard]] std::string describe_encoding(const BookEncoding& encoding);
[[nodiscard]] std::string_view source_name(BookEncoding::Source source);

// What needs a reader's attention, for a front end to close with its own advice; each empty when
// there is nothing to say. "The encoding was hard to tell and was taken to be KOI8-R"; "3 byte
// sequences are not valid windows-1252 and became U+FFFD in the text"; "2 characters are not
// allowed in XML (control characters or noncharacters) and became U+FFFD in the pages".
[[nodiscard]] std::string describe_guess(const BookEncoding& encoding);
[[nodiscard]] std::string describe_replacements(const BookEncoding& encoding);
[[nodiscard]] std::string describe_forbidden(const BookEncoding& encoding);

// Whether the text is valid UTF-8.
[[nodiscard]] bool is_valid_utf8(std::string_view text);

}  // namespace bookloom

// Detection and decoding of a book's encoding: each step of the order on bytes made to hit it,
// the names, and bad input.
#include "io/encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/utf8.h"

namespace bookloom {
namespace {

using Source = BookEncoding::Source;

std::string decoded_text(std::string_view bytes, std::string_view forced = {}) {
    const DecodedText text = decode_text(bytes, forced);
    return std::string(text.view(bytes));
}

TEST(Encoding, EachStepOfTheOrderFindsItsEncoding) {
    const std::string latin1 = "Title: Caf\xE9\nCharacter set encoding: ISO-8859-1\n\nna\xEFve\n";
    struct Case {
        const char* what;
        std::string bytes;
        std::string name;
        Source source;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"UTF-8 mark",
         "\xEF\xBB\xBF"
         "Caf\xC3\xA9",
         "UTF-8", Source::ByteOrderMark, "Caf\xC3\xA9"},
        {"UTF-16LE mark",
         std::string("\xFF\xFE"
                     "C\0\xE9\0",
                     6),
         "UTF-16LE", Source::ByteOrderMark, "C\xC3\xA9"},
        {"UTF-16BE mark", std::string("\xFE\xFF\0C\0\xE9", 6), "UTF-16BE", Source::ByteOrderMark,
         "C\xC3\xA9"},
        {"UTF-32LE mark",
         std::string("\xFF\xFE\0\0"
                     "C\0\0\0",
                     8),
         "UTF-32LE", Source::ByteOrderMark, "C"},
        {"UTF-32BE mark", std::string("\0\0\xFE\xFF\0\0\0C", 8), "UTF-32BE", Source::ByteOrderMark,
         "C"},
        {"declared Latin-1", latin1, "ISO-8859-1", Source::Declared,
         "Title: Caf\xC3\xA9\nCharacter set encoding: ISO-8859-1\n\nna\xC3\xAFve\n"},
        // Latin-1 has no characters at 0x80..0x9F; windows-1252 has its quotes there.
        {"declared Latin-1 with quotes", "Encoding: ISO-8859-1\n\x93Hi\x94\n", "windows-1252",
         Source::Declared, "Encoding: ISO-8859-1\n\xE2\x80\x9CHi\xE2\x80\x9D\n"},
        {"alias in the declaration", "Character set encoding: ISO Latin-1\n\xE9t\xE9\n",
         "ISO-8859-1", Source::Declared,
         "Character set encoding: ISO Latin-1\n\xC3\xA9t\xC3\xA9\n"},
        // The bytes say otherwise: valid UTF-8 is UTF-8.
        {"declared Latin-1, bytes UTF-8", "Character set encoding: ISO-8859-1\nCaf\xC3\xA9\n",
         "UTF-8", Source::Detected, "Character set encoding: ISO-8859-1\nCaf\xC3\xA9\n"},
        {"declared UTF-8", "Character set encoding: UTF-8\nCaf\xC3\xA9\n", "UTF-8",
         Source::Declared, "Character set encoding: UTF-8\nCaf\xC3\xA9\n"},
        {"declared ASCII", "Character set encoding: ASCII\nplain\n", "UTF-8", Source::Declared,
         "Character set encoding: ASCII\nplain\n"},
        {"unknown declaration", "Character set encoding: UTF-9\nCaf\xC3\xA9\n", "UTF-8",
         Source::Detected, "Character set encoding: UTF-9\nCaf\xC3\xA9\n"},
        {"UTF-16LE without mark", std::string("H\0i\0\n\0", 6), "UTF-16LE", Source::Detected,
         "Hi\n"},
        {"UTF-16BE without mark", std::string("\0H\0i\0\n", 6), "UTF-16BE", Source::Detected,
         "Hi\n"},
        {"UTF-32LE without mark", std::string("H\0\0\0i\0\0\0\n\0\0\0", 12), "UTF-32LE",
         Source::Detected, "Hi\n"},
        {"empty", "", "UTF-8", Source::Detected, ""},
    };
    for (const auto& c : cases) {
        const DecodedText text = decode_text(c.bytes);
        EXPECT_EQ(text.encoding.name, c.name) << c.what;
        EXPECT_EQ(text.encoding.source, c.source) << c.what;
        EXPECT_EQ(text.encoding.replacements, 0u) << c.what;
        EXPECT_EQ(text.view(c.bytes), c.text) << c.what;
    }
}

TEST(Encoding, AUtf8BookIsNeverCopied) {
    const std::string book =
        "\xEF\xBB\xBF"
        "CHAPTER I\n\nCaf\xC3\xA9\n";
    const DecodedText text = decode_text(book, {}, true);
    EXPECT_TRUE(text.unchanged);
    EXPECT_TRUE(text.text.empty());
    EXPECT_EQ(text.view(book).data(), book.data() + 3);
}

TEST(Encoding, AGivenEncodingIsTakenAsItIs) {
    // Cyrillic in windows-1251, read as the user says, whatever detection would think.
    const std::string bytes = "\xC3\xCB\xC0\xC2\xC0 1\n";
    const DecodedText text = decode_text(bytes, "cp1251");
    EXPECT_EQ(text.encoding.name, "windows-1251");
    EXPECT_EQ(text.encoding.source, Source::Given);
    EXPECT_EQ(text.view(bytes), "\xD0\x93\xD0\x9B\xD0\x90\xD0\x92\xD0\x90 1\n");
    EXPECT_EQ(describe_encoding(text.encoding), "windows-1251 (given)");
    // Its own mark is no text; the UTF-8 mark of a book given as UTF-8 neither.
    EXPECT_EQ(decoded_text(std::string("\xFF\xFEH\0", 4), "UTF-16LE"), "H");
    EXPECT_EQ(decoded_text("\xEF\xBB\xBFH", "utf8"), "H");
}

TEST(Encoding, NamesAreStandardAndUnknownNamesAreRefused) {
    EXPECT_EQ(encoding_name("latin1"), "ISO-8859-1");
    EXPECT_EQ(encoding_name("cp1252"), "windows-1252");
    EXPECT_EQ(encoding_name(" sjis "), "Shift_JIS");
    EXPECT_EQ(encoding_name("koi8-r"), "KOI8-R");
    EXPECT_EQ(encoding_name("utf-16le"), "UTF-16LE");
    EXPECT_EQ(encoding_name("gb18030"), "GB18030");
    EXPECT_EQ(encoding_name("no-such-encoding"), std::nullopt);
    EXPECT_EQ(encoding_name(""), std::nullopt);
    // Every name offered for choosing is one the converter opens under that very name.
    for (const std::string_view name : offered_encodings()) {
        EXPECT_EQ(encoding_name(name), std::string(name)) << name;
    }
}

TEST(Encoding, DescriptionSaysHowItWasFoundAndWhenItIsUnsure) {
    EXPECT_EQ(describe_encoding({"UTF-8", Source::Detected, 100, 0}), "UTF-8 (detected)");
    EXPECT_EQ(describe_encoding({"UTF-16LE", Source::ByteOrderMark, 100, 0}),
              "UTF-16LE (byte order mark)");
    EXPECT_EQ(describe_encoding({"ISO-8859-1", Source::Declared, 100, 0}), "ISO-8859-1 (declared)");
    EXPECT_EQ(describe_encoding({"KOI8-R", Source::Detected, kSureConfidence - 1, 0}),
              "KOI8-R (detected, unsure)");
    // Only a guess can be unsure.
    EXPECT_FALSE((BookEncoding{"KOI8-R", Source::Given, 0, 0}.unsure()));
}

// The windows-1252 reading of a byte that is no UTF-8, which heading words are matched on, is
// the converter's own: the five bytes windows-1252 leaves undefined are U+FFFD in both.
TEST(Encoding, TheLineFallbackReadsWindows1252AsTheConverterDoes) {
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        std::size_t i = 0;
        std::string fallback;
        append_utf8(fallback, next_code_point(one, i));
        EXPECT_EQ(fallback, decoded_text(one, "windows-1252")) << byte;
    }
}

TEST(Encoding, BadInputIsDecodedWithCountedReplacements) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string name;
        std::size_t replacements;
        std::string text;
    };
    const std::string french =
        "Caf\xC3\xA9 na\xC3\xAFve \xC3\xA0 la \xC3\xA9t\xC3\xA9 d\xC3\xA9j\xC3\xA0 "
        "\xC3\xA9l\xC3\xA8ve\n";
    const std::string utf8_lines = french + french + french;
    const std::vector<Case> cases = {
        // A windows-1252 line pasted into a UTF-8 book stays UTF-8, the bad bytes replaced.
        {"mixed", utf8_lines + "\x93quoted\x94\n", "UTF-8", 2,
         utf8_lines + "\xEF\xBF\xBDquoted\xEF\xBF\xBD\n"},
        {"UTF-8 mark, then invalid bytes", "\xEF\xBB\xBFok \xFF\xFE end", "UTF-8", 2,
         "ok \xEF\xBF\xBD\xEF\xBF\xBD end"},
        {"UTF-16 with an odd byte", std::string("\xFF\xFEH\0i\0!", 7), "UTF-16LE", 1,
         "Hi\xEF\xBF\xBD"},
        {"UTF-16 with a lone surrogate", std::string("\xFF\xFEH\0\x00\xD8i\0", 8), "UTF-16LE", 1,
         "H\xEF\xBF\xBDi"},
    };
    for (const auto& c : cases) {
        const DecodedText text = decode_text(c.bytes);
        EXPECT_EQ(text.encoding.name, c.name) << c.what;
        EXPECT_EQ(text.encoding.replacements, c.replacements) << c.what;
        EXPECT_EQ(text.view(c.bytes), c.text) << c.what;
    }
    // Whatever the bytes, the text is valid UTF-8 and decoding ends.
    for (const std::string& bytes :
         {std::string(4096, '\0'), std::string(4097, '\xFF'), std::string("\x81\x82\x83\x84"),
          std::string("\0\0\xFE\xFF\xFF\xFF\xFF\xFF", 8), std::string("\x1B$B\x1B(B\x1B$)C")}) {
        EXPECT_TRUE(is_valid_utf8(decode_text(bytes).view(bytes))) << bytes.size();
    }
}

}  // namespace
}  // namespace bookloom

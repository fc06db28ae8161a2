// libFuzzer target: the text rules every book goes through before its pages are written. The
// input's first byte picks the encoding (0: detected, else one of those offered), its second the
// language whose quotation marks are set; the rest is the book's bytes. Decoding must give valid
// UTF-8 whose lines are the bytes' lines when it says so, and setting the marks must keep every
// other character: with all quotation marks and dashes folded, the typeset text is the text.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "conversion/typography.h"
#include "io/encoding.h"
#include "io/language_tag.h"
#include "io/utf8.h"

namespace {

using namespace bookloom;

constexpr std::array<std::string_view, 8> kLanguages = {"en", "de", "fr", "fi",
                                                        "da", "ja", "pl", "ru"};

// Every quotation mark one symbol, every run of dashes another: what typesetting may change.
std::string folded(std::string_view text) {
    static constexpr std::array<std::string_view, 16> kQuotes = {
        "\"",     "'",      "\u2018", "\u2019", "\u201A", "\u201C", "\u201D", "\u201E",
        "\u00AB", "\u00BB", "\u2039", "\u203A", "\u300C", "\u300D", "\u300E", "\u300F"};
    static constexpr std::array<std::string_view, 3> kDashes = {"-", "\u2013", "\u2014"};
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto starts = [&](std::string_view mark) {
            return text.substr(at).starts_with(mark);
        };
        if (const auto quote = std::find_if(kQuotes.begin(), kQuotes.end(), starts);
            quote != kQuotes.end()) {
            out += 'Q';
            at += quote->size();
        } else if (const auto dash = std::find_if(kDashes.begin(), kDashes.end(), starts);
                   dash != kDashes.end()) {
            if (out.empty() || out.back() != 'D') out += 'D';
            at += dash->size();
        } else {
            if (text[at] == 'Q' || text[at] == 'D') {
                out += '\\';  // the letters themselves stay apart from the symbols
            }
            out += text[at++];
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto& offered = offered_encodings();
    const auto pick = static_cast<unsigned char>(input[0]);
    const std::string_view forced =
        pick == 0 ? std::string_view{} : offered[(pick - 1) % offered.size()];
    const std::string_view language =
        kLanguages[static_cast<unsigned char>(input[1]) % kLanguages.size()];
    const std::string_view bytes = input.substr(2);

    const DecodedText decoded = decode_text(bytes, forced);
    const std::string_view text = decoded.view(bytes);
    check(is_valid_utf8(text));
    check(decoded.byte_order_mark <= bytes.size());
    if (decoded.unchanged) {
        check(decoded.encoding.replacements == 0 && decoded.text.empty());
    }
    if (!forced.empty()) {
        check(decoded.encoding.source == BookEncoding::Source::Given ||
              decoded.encoding.source == BookEncoding::Source::ByteOrderMark);
    }
    // Headings are found in the text by the bytes' line numbers.
    if (decoded.same_lines) {
        const std::string_view after_mark = bytes.substr(decoded.byte_order_mark);
        check(std::count(text.begin(), text.end(), '\n') ==
              std::count(after_mark.begin(), after_mark.end(), '\n'));
    }
    check(!describe_encoding(decoded.encoding).empty());

    // Typeset line by line, each line in two pieces as emphasis splits them, whether a quote
    // is open carrying over: nothing but the marks may change.
    Typesetter typesetter(quote_style(language));
    std::string typeset;
    std::string original;
    for (std::size_t begin = 0; begin <= text.size();) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(begin, end - begin);
        std::size_t cut = line.size() / 2;
        while (cut > 0 && is_continuation_byte(line[cut])) --cut;
        typeset += typesetter.typeset(line, 0, cut);
        typeset += typesetter.typeset(line, cut, line.size());
        typeset += '\n';
        original += line;
        original += '\n';
        begin = end + 1;
    }
    check(is_valid_utf8(typeset));
    check(folded(typeset) == folded(original));

    // The language tag a book declares is taken only when well formed; the check never reads
    // past the tag.
    (void)is_well_formed_language_tag(text.substr(0, std::min<std::size_t>(text.size(), 64)));
    return 0;
}

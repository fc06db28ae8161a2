// The fixture books (tests/data/encodings: a short book of a few chapters in each of nine
// languages, stored once as UTF-8) written at test time in every encoding that can hold them:
// each is detected right, and gives the same chapters, and in reading pages and EPUB the same
// text, as the UTF-8 book; whole-book pages keep the book's bytes and name its encoding.
#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "conversion/conversion.h"
#include "conversion/failure.h"
#include "conversion/recording_front_end.h"
#include "epub_entries.h"
#include "style/page_style.h"
#include "temp_dir.h"

namespace bookloom {
namespace {

namespace fs = std::filesystem;
using Source = BookEncoding::Source;

const fs::path kBooks = fs::path(BOOKLOOM_TEST_DATA) / "encodings";

// UTF-8 text in the encoding named; fails the test when the text does not fit it.
std::string encode(const std::string& utf8, const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    std::string out(utf8.size() * 4 + 16, '\0');
    const int32_t length =
        ucnv_convert(name.c_str(), "UTF-8", out.data(), static_cast<int32_t>(out.size()),
                     utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << name << ": " << u_errorName(status);
    out.resize(static_cast<std::size_t>(length));
    return out;
}

struct Language {
    const char* file;
    std::vector<std::string> encodings;  // besides the Unicode ones
    std::vector<std::string> headings;   // --heading patterns, where the heading words are unknown
};

const Language kLanguages[] = {
    {"en", {"windows-1252"}, {}},
    {"de", {"windows-1252"}, {}},
    {"pl", {"windows-1250", "ISO-8859-2"}, {}},
    {"ru", {"windows-1251", "ISO-8859-5", "KOI8-R"}, {}},
    {"el", {"ISO-8859-7"}, {}},
    {"ja", {"Shift_JIS", "EUC-JP"}, {}},
    {"zh_hans", {"GB18030"}, {}},
    {"zh_hant", {"Big5"}, {}},
    {"ko", {"EUC-KR"}, {"^\xEC\xA0\x9C[0-9]+\xEC\x9E\xA5$"}},  // "제N장"
};

// One way of writing a book: an encoding, with or without its byte order mark.
struct Variant {
    std::string encoding;
    std::string mark;
    Source source;
};

std::vector<Variant> variants(const Language& language) {
    std::vector<Variant> all = {
        {"UTF-8", "", Source::Detected},
        {"UTF-8", "\xEF\xBB\xBF", Source::ByteOrderMark},
        {"UTF-16LE", "", Source::Detected},
        {"UTF-16BE", "", Source::Detected},
        {"UTF-16LE", "\xFF\xFE", Source::ByteOrderMark},
        {"UTF-16BE", "\xFE\xFF", Source::ByteOrderMark},
        {"UTF-32LE", std::string("\xFF\xFE\0\0", 4), Source::ByteOrderMark},
    };
    for (const auto& name : language.encodings) all.push_back({name, "", Source::Detected});
    return all;
}

// A whole-book run into memory, taking the suggested answer.
struct BookRun {
    testing::TempDir dir;
    PageStyle style;
    Book book;
    testing::RecordingFrontEnd ui;
    MemoryOutput pages;
    RunResult result;

    BookRun(const std::string& bytes, OutputFormat format,
            const std::vector<std::string>& headings = {}, const std::string& encoding = {}) {
        testing::write_file(dir.path() / "book.txt", bytes);
        compose_start_up_tags(style);
        ConversionOptions options;
        options.mode = ConversionMode::WholeBook;
        options.format = format;
        options.answer = {ChapterNameAnswer::Source::Auto, ""};
        options.output = &pages;
        options.encoding = encoding;
        EXPECT_EQ(options.patterns.compile(headings), std::nullopt);
        result = run_conversion(book, style, ui, dir.path().string(), "book.txt", options);
    }

    [[nodiscard]] std::vector<std::string> chapters() const {
        std::vector<std::string> found;
        for (const auto& page : result.plan.pages) found.push_back(page.heading + "|" + page.name);
        return found;
    }
    // The files written, an EPUB unpacked; line breaks kept by the short-line rule left out, as
    // they are measured in the book's bytes.
    [[nodiscard]] std::map<std::string, std::string> text() const {
        std::map<std::string, std::string> files;
        for (const auto& [name, bytes] : pages.pages()) {
            if (name.ends_with(".epub")) {
                for (const auto& entry : testing::epub_entries(bytes)) {
                    files[entry.name] = without_breaks(entry.bytes);
                }
            } else {
                files[name] = without_breaks(bytes);
            }
        }
        return files;
    }
    static std::string without_breaks(std::string text) {
        for (const std::string_view tag : {"<br/>", "<br>"}) {
            for (auto at = text.find(tag); at != std::string::npos; at = text.find(tag, at)) {
                text.erase(at, tag.size());
            }
        }
        return text;
    }
};

TEST(Encodings, EveryFixtureInEveryEncodingIsDetectedAndReadTheSame) {
    for (const Language& language : kLanguages) {
        const std::string utf8 = testing::read_file(kBooks / (std::string(language.file) + ".txt"));
        const BookRun reading_reference(utf8, OutputFormat::Reading, language.headings);
        const BookRun epub_reference(utf8, OutputFormat::Epub, language.headings);
        ASSERT_EQ(reading_reference.result.outcome, RunOutcome::Complete) << language.file;
        EXPECT_EQ(reading_reference.result.plan.pages.size(), 4u) << language.file;  // + front

        for (const Variant& variant : variants(language)) {
            const std::string where = std::string(language.file) + " in " + variant.encoding +
                                      (variant.mark.empty() ? "" : " with its mark");
            const std::string bytes = variant.mark + encode(utf8, variant.encoding);
            const BookRun reading(bytes, OutputFormat::Reading, language.headings);
            ASSERT_EQ(reading.result.outcome, RunOutcome::Complete) << where;
            const BookEncoding& found = reading.result.plan.facts.encoding;
            EXPECT_EQ(found.name, variant.encoding) << where;
            EXPECT_EQ(found.source, variant.source) << where;
            EXPECT_EQ(found.replacements, 0u) << where;
            EXPECT_FALSE(found.unsure()) << where << " " << found.confidence;
            EXPECT_EQ(reading.chapters(), reading_reference.chapters()) << where;
            EXPECT_EQ(reading.text(), reading_reference.text()) << where;

            const BookRun epub(bytes, OutputFormat::Epub, language.headings);
            EXPECT_EQ(epub.text(), epub_reference.text()) << where;

            // Pages keep the book's bytes, and say which they are; UTF-16 and UTF-32 become
            // UTF-8.
            const BookRun pages(bytes, OutputFormat::Pages, language.headings);
            const bool wide = variant.encoding.starts_with("UTF-");
            const std::string charset = wide ? "UTF-8" : variant.encoding;
            const auto contents = pages.pages.pages().find("Contents.html");
            ASSERT_NE(contents, pages.pages.pages().end()) << where;
            EXPECT_NE(contents->second.find("charset=" + charset + "\""), std::string::npos)
                << where;
            const std::string heading = reading.result.plan.pages.back().heading;
            const std::string heading_bytes = wide ? heading : encode(heading, variant.encoding);
            EXPECT_NE(contents->second.find(heading_bytes), std::string::npos) << where;
        }
    }
}

TEST(Encodings, AGivenEncodingOverridesDetection) {
    const std::string utf8 = testing::read_file(kBooks / "ru.txt");
    const std::string koi8 = encode(utf8, "KOI8-R");
    // Read as windows-1251 on purpose: no chapters, but the run says what it was told.
    const BookRun wrong(koi8, OutputFormat::Reading, {}, "windows-1251");
    ASSERT_EQ(wrong.result.outcome, RunOutcome::Complete);
    EXPECT_EQ(wrong.result.plan.facts.encoding.name, "windows-1251");
    EXPECT_EQ(wrong.result.plan.facts.encoding.source, Source::Given);
    const BookRun right(koi8, OutputFormat::Reading, {}, "KOI8-R");
    EXPECT_EQ(right.result.plan.facts.encoding.source, Source::Given);
    EXPECT_EQ(right.chapters(), BookRun(utf8, OutputFormat::Reading).chapters());
}

TEST(Encodings, BadInputEndsWithAMessageOrSensiblePages) {
    // All NULs: nothing to read, said plainly.
    const BookRun nuls(std::string(10000, '\0'), OutputFormat::Reading);
    EXPECT_EQ(nuls.result.outcome, RunOutcome::Failed);
    EXPECT_EQ(nuls.ui.failure_kind, FailureKind::EmptyFile);
    EXPECT_NE(nuls.ui.failure_detail.find("NUL"), std::string::npos) << nuls.ui.failure_detail;

    // UTF-16 cut off in the middle of a character: the text, and one replacement at its end.
    const std::string utf16 =
        "\xFF\xFE" + encode(testing::read_file(kBooks / "en.txt"), "UTF-16LE");
    const BookRun odd(utf16 + "!", OutputFormat::Reading);
    ASSERT_EQ(odd.result.outcome, RunOutcome::Complete);
    EXPECT_EQ(odd.result.plan.facts.encoding.replacements, 1u);
    EXPECT_EQ(odd.chapters().size(), 4u);

    // A UTF-8 mark before windows-1252 bytes: UTF-8 as the mark says, every bad byte counted.
    const std::string cp1252 = encode(testing::read_file(kBooks / "en.txt"), "windows-1252");
    const BookRun marked("\xEF\xBB\xBF" + cp1252, OutputFormat::Epub);
    ASSERT_EQ(marked.result.outcome, RunOutcome::Complete);
    EXPECT_EQ(marked.result.plan.facts.encoding.name, "UTF-8");
    EXPECT_EQ(marked.result.plan.facts.encoding.replacements,
              static_cast<std::size_t>(std::count_if(cp1252.begin(), cp1252.end(), [](char c) {
                  return static_cast<unsigned char>(c) >= 0x80;
              })));
    EXPECT_EQ(marked.chapters().size(), 4u);
}

}  // namespace
}  // namespace bookloom

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/book_facts.h"
#include "conversion/headings.h"
#include "conversion/line_reader.h"
#include "io/encoding.h"
#include "io/line_table.h"

namespace bookloom {

// A book file split into lines, with nothing left out: CR LF or a lone LF ends a line, and a
// byte order mark at the start is not part of the first line. The text is decoded once from the
// book's encoding into UTF-8; where that changes the bytes, the book keeps both.
struct BookLines {
    FileBytes bytes;
    BookEncoding encoding;
    // The lines as whole-book pages write them: the book's own bytes, or for a book whose lines
    // are not its bytes' lines (UTF-16, UTF-32) the decoded text. 0-based.
    LineTable lines;
    bool utf8 = true;  // `lines` is UTF-8 text

    // The same lines in UTF-8, as headings are found and reading pages written.
    [[nodiscard]] const LineTable& text() const { return separate_ ? decoded_lines_ : lines; }
    // Whether the pages' lines are the UTF-8 text (a UTF-8, UTF-16 or UTF-32 book).
    [[nodiscard]] bool lines_are_text() const { return !separate_; }
    // The character set the pages declare.
    [[nodiscard]] std::string_view charset() const {
        return utf8 ? std::string_view("UTF-8") : std::string_view(encoding.name);
    }

    friend BookLines split_book(FileBytes bytes, std::string_view encoding);

  private:
    std::unique_ptr<std::string> decoded_;  // the UTF-8 text, where it is not the bytes
    LineTable decoded_lines_;               // its lines, where they are not `lines`
    bool separate_ = false;
};

// Reads the book's lines in the encoding named (an encoding_name()), or in the one detected when
// `encoding` is empty.
[[nodiscard]] BookLines split_book(FileBytes bytes, std::string_view encoding = {});

// A colophon is made only for reading pages and EPUB (see reading_plan).
enum class PageKind { FrontMatter, Chapter, BackMatter, Colophon };

// One page of a whole-book conversion: a run of lines [first, end) of the file.
struct ChapterRecord {
    PageKind kind = PageKind::Chapter;
    int book = 1;                  // the part it belongs to, as in its page name
    int group = -1;                // the innermost group it lies in (WholeBookPlan::groups), or -1
    std::string heading;           // the heading line, trimmed, in UTF-8
    std::string name;              // the chapter's name, empty when the heading carries it
    std::string page;              // page name without ".html"
    std::size_t first = 0;         // the first line (a part heading above the chapter's own)
    std::size_t heading_line = 0;  // chapters only: the line of the heading
    std::size_t end = 0;           // one past the last line
    std::size_t name_line = 0;     // the line holding the name; 0 when it has none of its own
    std::vector<std::size_t> part_lines;  // part headings without text of their own, shown on top
    // Lines within [first, end) the page leaves out: a colophon's, the book's text between the
    // e-text's header and its licence.
    std::size_t skip_first = 0;
    std::size_t skip_end = 0;
};

// A part (or a volume of parts) on the contents page.
struct PageGroup {
    std::string title;     // its heading line, trimmed, in UTF-8
    int parent = -1;       // the volume it lies in, -1 for none
    int level = 1;         // 1 for a part, 2 for a volume holding parts
    std::size_t line = 0;  // where its heading stands

    bool operator==(const PageGroup&) const = default;
};

// The most pages a whole-book plan makes; a book with more headings fails (TooManyChapters).
inline constexpr std::size_t kMostWholeBookPages = 100000;

struct WholeBookPlan {
    std::vector<ChapterRecord> pages;         // in reading order
    std::vector<PageGroup> groups;            // parts and volumes, in reading order
    std::vector<std::size_t> contents_lines;  // headings that were a contents list, not chapters
    std::string scheme;  // what was found, one line per level (see describe_scheme)
    BookFacts facts;     // what the book says about itself; its licence is inside the back matter
};

// Where the headings of a book stand, before any answer: the heading lines of its chapters and
// parts, with the contents list set aside.
struct HeadingLayout {
    struct Found {
        std::size_t line = 0;
        Heading heading;
    };
    std::vector<Found> chapters;  // units that get a page, in order
    std::vector<Found> parts;     // part headings, in order
    std::vector<Found> volumes;   // headings of the level above the parts, when parts nest in them
    std::vector<std::size_t> contents_lines;
    std::size_t text_end = 0;    // where the closing licence or end marker begins
    std::size_t back_start = 0;  // where the back matter begins: end matter, or text_end
    std::string scheme;          // see describe_scheme
};

[[nodiscard]] HeadingLayout find_headings(const LineTable& lines, const HeadingPatterns& patterns);

// The heading scheme found, one line per level: `chapters: "CHAPITRE <roman>" x 75, in 2 parts
// "VOLUME <word>"`; `--heading` patterns are a family of their own. A book without headings
// gets kNothingFound.
[[nodiscard]] std::string describe_scheme(const LineTable& lines, const HeadingLayout& layout);
inline constexpr std::string_view kNothingFound = "no chapters found: the whole book is one page";

// The language whose heading words the book uses most, as an ISO 639-1 code; empty for none.
[[nodiscard]] std::string heading_words_language(const HeadingLayout& layout);

// The answer to the chapter-name question that the layout suggests: 0 when the heading lines
// carry the names, otherwise the usual distance from a heading to its name line.
[[nodiscard]] std::int64_t suggest_answer(const LineTable& lines, const HeadingLayout& layout);

// The groups a page lies in, outermost first: {} for none, {volume, part} for a part in a volume.
[[nodiscard]] std::vector<int> group_chain(const WholeBookPlan& plan, int group);

// Cuts the book into pages: front matter, one page per chapter, back matter. The plan carries
// `facts`, or without them the facts found in `lines`.
[[nodiscard]] WholeBookPlan plan_whole_book(const LineTable& lines, const HeadingLayout& layout,
                                            std::int64_t answer, BookFacts facts);
[[nodiscard]] WholeBookPlan plan_whole_book(const LineTable& lines, const HeadingLayout& layout,
                                            std::int64_t answer);

}  // namespace bookloom

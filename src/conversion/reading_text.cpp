/*
 * Turns the plain text of a book into the markup of its pages and of its contents list.
 * reading_plan reshapes a whole-book plan for reading: it trims the e-text's header and licence
 * off the front and back matter and adds a colophon page that shows them. PlanText reads the whole
 * book once on construction to learn its paragraph style, whether it is a play, and which pages
 * hold each numbered note and the marks that refer to it. write_page walks a page's lines in
 * blocks split at blank or skipped lines, and write_block writes each one as a scene break,
 * illustration, speech or paragraph with emphasis, note links and escaping.
 */
#include "conversion/reading_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <optional>
#include <set>
#include <utility>

#include "conversion/failure.h"
#include "conversion/typography.h"
#include "io/text.h"
#include "io/utf8.h"

namespace bookloom {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
// The pieces a long paragraph is written in.
constexpr std::size_t kPiece = 64 * 1024;

// ASCII only: every other byte, UTF-8 bytes included, comes back unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Any byte at or above 0x80 counts as part of a word, so an underscore touching a UTF-8 letter is
// never taken as a boundary of emphasis.
bool is_word_byte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (c >= '0' && c <= '9') || (lower(c) >= 'a' && lower(c) <= 'z');
}

// A lone line of stars: "* * *", "***", "*       *       *".
bool is_scene_break(std::string_view t) {
    // At least one star is required, so a line of only spaces or tabs is not a break.
    return t.find('*') != std::string_view::npos &&
           t.find_first_not_of("* \t") == std::string_view::npos;
}

// "[12]" at `at`: the number, and where the mark ends; nothing when there is none.
std::pair<int, std::size_t> note_mark(std::string_view t, std::size_t at) {
    // Up to four digits are read. "[12]" at 0 gives {12, 4}, while "[0]", "[]" and "[12345]" give
    // {0, 0}; every caller takes a zero number to mean no mark.
    if (at >= t.size() || t[at] != '[') return {0, 0};
    std::size_t k = at + 1;
    int number = 0;
    while (k < t.size() && k - at <= 4 && t[k] >= '0' && t[k] <= '9') {
        number = number * 10 + (t[k] - '0');
        ++k;
    }
    if (k == at + 1 || k >= t.size() || t[k] != ']' || number == 0) return {0, 0};
    return {number, k + 1};
}

// The lines a page shows above its text (its headings and name), or not at all.
bool above_text(const ChapterRecord& entry, std::size_t i) {
    // part_lines must be sorted for the binary search below. A name_line of 0 is not counted as
    // above the text.
    if (i >= entry.skip_first && i < entry.skip_end) return true;
    if (entry.kind == PageKind::Chapter &&
        (i == entry.heading_line || (i == entry.name_line && i != 0))) {
        return true;
    }
    return std::binary_search(entry.part_lines.begin(), entry.part_lines.end(), i);
}

// A speaker's name over a speech in a play: "ROMEO.", "FIRST CITIZEN.", in capitals, ending in
// a full stop.
bool is_speaker_line(std::string_view t) {
    // Bytes at or above 0x80 pass without counting as letters. "ROMEO." passes with five letters,
    // "I." fails on length, and "Enter." fails on its lowercase letters.
    if (t.size() < 3 || t.size() > 40 || t.back() != '.') return false;
    std::size_t letters = 0;
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        const char c = t[i];
        if (c >= 'a' && c <= 'z') return false;
        if (c >= 'A' && c <= 'Z') {
            ++letters;
        } else if (c != ' ' && c != '\'' && c != '.' && c != '&' && c != '-' &&
                   static_cast<unsigned char>(c) < 0x80) {
            return false;
        }
    }
    return letters >= 2;
}

// A stage direction standing as a paragraph: "Enter ROMEO.", "Exeunt.", "[_Exit._]".
bool is_direction_block(std::string_view first, std::string_view last) {
    // A block counts when its first line opens a bracket and its last closes one, even when these
    // are different lines.
    if (first.starts_with('[') && last.ends_with(']')) return true;
    for (std::string_view word : {"Enter ", "Exit", "Exeunt", "Re-enter ", "Re-Enter "}) {
        if (first.starts_with(word)) return true;
    }
    return false;
}

// A heading that carries its name on its number's line ("CHAPTER I. Down the Rabbit-Hole",
// "SCENE II -- A Street"): where the number ends and the name begins; nothing when it does not
// read so.
std::pair<std::string_view, std::string_view> split_heading(std::string_view heading) {
    std::size_t at = 0;
    // Only the first three words are looked at, and the first that is a numeral, once a '.' or ':'
    // is stripped, ends the number. Roman numerals are capitals only and at most eight letters
    // long, so "CHAPTER" fails on its 'H'.
    for (int word = 0; word < 3 && at < heading.size(); ++word) {
        std::size_t end = heading.find(' ', at);
        if (end == std::string_view::npos) return {};
        std::string_view token = heading.substr(at, end - at);
        const bool marked = token.ends_with('.') || token.ends_with(':');
        if (marked) token.remove_suffix(1);
        const bool numeral =
            !token.empty() &&
            (token.find_first_not_of("0123456789") == std::string_view::npos ||
             (token.size() <= 8 && token.find_first_not_of("IVXLCDM") == std::string_view::npos));
        if (numeral) {
            std::size_t name = end + 1;
            // Without a '.' or ':' after it, the numeral must be followed by a dash word or the
            // heading does not split. "CHAPTER I" with nothing after it has no space past the
            // numeral and returns nothing at the find above.
            if (!marked) {
                // "XVIII -- CONCERNING", "XII — Name": a dash between them.
                const std::size_t dash_end = heading.find(' ', name);
                const std::string_view dash = heading.substr(name, dash_end - name);
                if (dash != "--" && dash != "-" && dash != "\u2014" && dash != "\u2013") return {};
                if (dash_end == std::string_view::npos) return {};
                name = dash_end + 1;
            }
            // The number keeps the words before the numeral and its mark: "CHAPTER I. Down the
            // Rabbit-Hole" gives "CHAPTER I." and "Down the Rabbit-Hole".
            const std::string_view number = trim_blanks(heading.substr(0, end));
            const std::string_view rest = trim_blanks(heading.substr(name));
            if (rest.empty()) return {};
            return {number, rest};
        }
        at = end + 1;
    }
    return {};
}

// The place of one underscore that pairs into emphasis. write_block keeps these in text order,
// with even entries opening and odd ones closing.
struct Underscore {
    std::size_t line;
    std::size_t at;  // in the line's trimmed text
};

// The length of the character at text[n] when it is one XML 1.0 forbids or pages must not hold:
// a noncharacter (U+FDD0-U+FDEF, U+FFFE and U+FFFF of every plane) or a surrogate, which
// windows-1252 text or a careless encoder may leave; 0 for any other.
std::size_t forbidden_in_xml(std::string_view text, std::size_t n) {
    // Bytes past the end read as 0, which matches no pattern, so a sequence cut short at the end
    // of the text is never counted.
    const auto at = [&](std::size_t k) {
        return n + k < text.size() ? static_cast<unsigned char>(text[n + k]) : 0u;
    };
    const unsigned c = at(0);
    if (c == 0xEF && at(1) == 0xB7 && at(2) >= 0x90 && at(2) <= 0xAF) return 3;
    if (c == 0xEF && at(1) == 0xBF && (at(2) == 0xBE || at(2) == 0xBF)) return 3;
    if (c == 0xED && at(1) >= 0xA0 && at(1) <= 0xBF && at(2) >= 0x80 && at(2) <= 0xBF) return 3;
    if (c >= 0xF0 && c <= 0xF4 && (at(1) & 0x0F) == 0x0F && at(1) >= 0x80 && at(2) == 0xBF &&
        (at(3) == 0xBE || at(3) == 0xBF)) {
        return 4;
    }
    return 0;
}

}  // namespace

WholeBookPlan reading_plan(const BookLines& book, const WholeBookPlan& plan) {
    const LineTable& lines = book.text();
    const std::size_t n = lines.size();
    const std::size_t header_end = std::min(plan.facts.header_end, n);
    const std::size_t text_end = plan.facts.text_end;
    // A text_end of 0, or one at or past the last line, means there is no licence, so back matter
    // runs to n. With no header either, the plan is returned unchanged and no colophon is added.
    const std::size_t licence = text_end > 0 && text_end < n ? text_end : n;
    if (header_end == 0 && licence == n) return plan;
    const auto has_text = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to && i < n; ++i) {
            if (!trim_blanks(lines[i]).empty()) return true;
        }
        return false;
    };
    WholeBookPlan shown = plan;
    std::vector<ChapterRecord> pages;
    pages.reserve(plan.pages.size() + 1);
    // Each entry is a copy, so its first or end can be narrowed without touching the input plan.
    // Front matter starts after the header and back matter stops before the licence, and a page
    // left with only blank lines is dropped.
    for (ChapterRecord entry : plan.pages) {
        if (entry.kind == PageKind::FrontMatter) {
            entry.first = std::max(entry.first, header_end);
            if (!has_text(entry.first, entry.end)) continue;
        } else if (entry.kind == PageKind::BackMatter) {
            entry.end = std::min(entry.end, licence);
            if (!has_text(entry.first, entry.end)) continue;
        }
        pages.push_back(std::move(entry));
    }
    ChapterRecord colophon;
    colophon.kind = PageKind::Colophon;
    colophon.heading = "Colophon";
    colophon.page = "Colophon";
    colophon.first = 0;
    colophon.end = n;
    colophon.skip_first = header_end;
    colophon.skip_end = licence;
    pages.push_back(std::move(colophon));
    shown.pages = std::move(pages);
    return shown;
}

// The length of the character at text[n] when a page shows it as U+FFFD: a control character
// but tab and CR, a C1 control, or one XML forbids; 0 for any other.
std::size_t replaced_width(std::string_view text, std::size_t n) {
    const auto c = static_cast<unsigned char>(text[n]);
    // Tab and CR are kept; any other C0 control or DEL takes one byte. 0xC2 followed by 0x80-0x9F
    // is the two-byte UTF-8 form of a C1 control.
    if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F) return 1;
    if (c == 0xC2 && n + 1 < text.size() && static_cast<unsigned char>(text[n + 1]) < 0xA0 &&
        static_cast<unsigned char>(text[n + 1]) >= 0x80) {
        return 2;
    }
    return forbidden_in_xml(text, n);
}

std::size_t count_forbidden_characters(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t n = 0; n < text.size(); ++n) {
        const auto c = static_cast<unsigned char>(text[n]);
        // Most bytes are none of them: printable ASCII and the continuation bytes.
        if ((c >= 0x20 && c < 0x7F) || (c >= 0x80 && c < 0xC2) || c == '\n') continue;
        // A match moves n past its whole width, so its trailing bytes are not examined again and
        // each character counts once.
        if (const std::size_t width = replaced_width(text, n); width > 0) {
            ++count;
            n += width - 1;
        }
    }
    return count;
}

void append_escaped(std::string& out, std::string_view text) {
    // plain marks the start of the bytes not yet copied, and each run goes out in one append, so
    // "a<b" is written as "a", "&lt;", "b". Quotes are copied as they are.
    std::size_t plain = 0;
    const auto flush = [&](std::size_t to) { out.append(text.substr(plain, to - plain)); };
    for (std::size_t n = 0; n < text.size(); ++n) {
        const auto c = static_cast<unsigned char>(text[n]);
        std::string_view with;
        std::size_t width = 1;
        if (c == '&') {
            with = "&amp;";
        } else if (c == '<') {
            with = "&lt;";
        } else if (c == '>') {
            with = "&gt;";
        } else if (const std::size_t length = replaced_width(text, n); length > 0) {
            with = kReplacement;
            width = length;
        } else {
            continue;
        }
        flush(n);
        out.append(with);
        // Steps over the rest of a character that is replaced whole, so it yields one U+FFFD
        // rather than one per byte.
        n += width - 1;
        plain = n + 1;
    }
    flush(text.size());
}

std::string escaped(std::string_view text) {
    std::string out;
    append_escaped(out, text);
    return out;
}

PlanText::PlanText(const BookLines& book, const WholeBookPlan& plan) : book_(book), plan_(plan) {
    const std::size_t count = book.lines.size();
    // The UTF-8 text has the lines of the book one for one.
    lines_ = &book.text();
    // line_count_ is the smaller of the raw and UTF-8 counts and bounds the loops that read
    // through line().
    line_count_ = std::min(count, lines_->size());

    std::int64_t chars = 0;
    for (std::size_t i = 0; i < count; ++i)
        chars += static_cast<std::int64_t>(book.lines[i].size());
    // break_width_ is the average raw line length less ten. For example, 1,000 lines of 65,000
    // characters in all give 55, and a shorter line is taken to end where it does on purpose.
    if (count > 0) break_width_ = static_cast<double>(chars) / static_cast<double>(count) - 10;

    // How the book sets its paragraphs: a play heads its speeches with the speaker's name; a book
    // that indents most paragraphs indents nothing in particular.
    std::size_t blocks = 0;
    std::size_t indented = 0;
    std::size_t speeches = 0;
    // A block here is a run of non-blank lines. It counts as indented when every line has at least
    // two leading spaces, and as a speech when it has two or more lines and the first is a
    // speaker's name.
    for (std::size_t i = 0; i < line_count_;) {
        if (trim_spaces(line(i)).empty()) {
            ++i;
            continue;
        }
        std::size_t end = i;
        bool all_indented = true;
        while (end < line_count_ && !trim_spaces(line(end)).empty()) {
            all_indented = all_indented && leading_spaces(line(end)) >= 2;
            ++end;
        }
        ++blocks;
        if (all_indented) ++indented;
        if (end - i >= 2 && is_speaker_line(trim_spaces(line(i)))) ++speeches;
        i = end;
    }
    // Twenty speeches mark a play. More than half the blocks indented marks the indented style, so
    // 60 of 100 blocks qualify but 50 do not.
    play_ = speeches >= 20;
    indented_style_ = indented * 2 > blocks;

    // The book's facts as the pages show them: title and author typeset in its language.
    facts_ = plan.facts;
    quotes_ = quote_style(facts_.language);
    facts_.title = typeset(facts_.title);
    facts_.author = typeset(facts_.author);
    // An e-text's header and closing licence are English whatever the book's language.
    english_etext_ =
        !facts_.language.empty() && facts_.language != "en" && !facts_.language.starts_with("en-");

    // Notes are paragraphs that begin with their mark: "[12] See the letter of ...".
    for (std::size_t k = 0; k < plan.pages.size(); ++k) {
        const ChapterRecord& entry = plan.pages[k];
        for (std::size_t i = entry.first; i < entry.end && i < count; ++i) {
            if (above_text(entry, i)) continue;
            // Only a line that starts a paragraph within the page can be a note, so a line whose
            // previous line is text is passed over. notes_[n] lists the pages holding note n in
            // increasing order, without repeats, because k only grows.
            if (i > entry.first && !above_text(entry, i - 1) &&
                !trim_spaces(book.lines[i - 1]).empty()) {
                continue;
            }
            const std::string_view t = trim_spaces(book.lines[i]);
            const auto [number, end] = note_mark(t, 0);
            if (number == 0) continue;
            auto& pages = notes_[number];
            if (pages.empty() || pages.back() != k) pages.push_back(k);
        }
    }
    // The marks that link to a note, so that a note can link back to its first one.
    for (std::size_t k = 0; k < plan.pages.size() && !notes_.empty(); ++k) {
        const ChapterRecord& entry = plan.pages[k];
        for (std::size_t i = entry.first; i < entry.end && i < count; ++i) {
            if (above_text(entry, i)) continue;
            const std::string_view t = trim_spaces(book.lines[i]);
            const bool starts_block = i == entry.first || above_text(entry, i - 1) ||
                                      trim_spaces(book.lines[i - 1]).empty();
            for (std::size_t at = t.find('['); at != std::string_view::npos;
                 at = t.find('[', at + 1)) {
                if (starts_block && at == 0) continue;
                const int number = note_mark(t, at).first;
                const auto note = notes_.find(number);
                if (number == 0 || note == notes_.end() || note->second.back() < k) continue;
                auto& pages = references_[number];
                if (pages.empty() || pages.back() != k) pages.push_back(k);
            }
        }
    }
}

// Each note's page claims the marks on pages after the previous page that holds the same note.
// With note 4 on pages [3, 8] and marks on pages [1, 2, 5, 8], the note on page 8 searches from
// page 4 and links to page 5's file plus "#ref-4"; the note on page 3 links to page 1.
std::string PlanText::backlink_target(std::size_t k, int number, const Markup& markup) const {
    const auto refs = references_.find(number);
    const auto notes = notes_.find(number);
    if (refs == references_.end() || notes == notes_.end()) return {};
    // The marks that link here are those after the note's previous page and up to this one.
    const auto here = std::lower_bound(notes->second.begin(), notes->second.end(), k);
    const std::size_t after = here == notes->second.begin() ? 0 : *std::prev(here) + 1;
    const auto first = std::lower_bound(refs->second.begin(), refs->second.end(), after);
    // If no mark falls in that range, the note gets no backlink.
    if (first == refs->second.end() || *first > k) return {};
    // Only the first mark for a number on each page carries this id (ref_ids in write_block), so
    // the anchor reaches that first mark.
    const std::string anchor = "#ref-" + std::to_string(number);
    if (*first == k) return anchor;
    return plan_.pages[*first].page + std::string(markup.page_suffix) + anchor;
}

std::string_view PlanText::utf8_text() const { return book_.text().text(); }

std::string PlanText::typeset(std::string_view text) const { return typeset_text(text, quotes_); }

std::string PlanText::page_title(std::size_t k) const {
    const ChapterRecord& entry = plan_.pages[k];
    std::string title = typeset(entry.heading);
    if (!entry.name.empty()) title.append(" ").append(typeset(entry.name));
    return title;
}

// A mark links to the first page, at or after its own, that holds the note. With note 4 on pages
// [3, 8], a mark on page 5 links to page 8's file plus "#note-4", and a mark on page 9 gets no
// link.
std::string PlanText::note_target(std::size_t k, int number, const Markup& markup) const {
    const auto found = notes_.find(number);
    if (found == notes_.end()) return {};
    const auto& pages = found->second;
    const auto at = std::lower_bound(pages.begin(), pages.end(), k);
    if (at == pages.end()) return {};
    const std::string anchor = "#note-" + std::to_string(number);
    if (*at == k) return anchor;
    return plan_.pages[*at].page + std::string(markup.page_suffix) + anchor;
}

struct PlanText::Block {
    std::size_t first;
    std::size_t end;
};

// Each part heading on the page opens its own section, nested in the order of part_lines.
// close_parts writes as many closing tags.
void PlanText::open_parts(PageSink& page, std::size_t k, const Markup& markup) const {
    for (const std::size_t part : plan_.pages[k].part_lines) {
        page.line(markup.xhtml ? "<section epub:type=\"part\" role=\"doc-part\">"
                               : "<section role=\"doc-part\">");
        page.line({"<h1 class=\"part\">", escaped(typeset(trim_blanks(line(part)))), "</h1>"});
    }
}

void PlanText::close_parts(PageSink& page, std::size_t k) const {
    for (std::size_t n = plan_.pages[k].part_lines.size(); n > 0; --n) page.line("</section>");
}

void PlanText::write_page(PageSink& page, std::size_t k, const Markup& markup) const {
    const ChapterRecord& entry = plan_.pages[k];
    // Only a chapter without a separate name has its heading split. A heading that does not split
    // falls through to the plain h1 below.
    const auto [number, name] = entry.name.empty() && entry.kind == PageKind::Chapter
                                    ? split_heading(entry.heading)
                                    : std::pair<std::string_view, std::string_view>{};
    if (!name.empty()) {
        page.line({"<h1><span class=\"number\">", escaped(typeset(number)),
                   "</span> <span class=\"name\">", escaped(typeset(name)), "</span></h1>"});
    } else if (entry.name.empty()) {
        page.line({"<h1>", escaped(typeset(entry.heading)), "</h1>"});
    } else {
        page.line({"<h1><span class=\"number\">", escaped(typeset(entry.heading)),
                   "</span> <span class=\"name\">", escaped(typeset(entry.name)), "</span></h1>"});
    }

    const auto skipped = [&](std::size_t i) { return above_text(entry, i); };
    std::map<int, bool> note_ids;
    std::set<int> ref_ids;  // the notes whose first mark on this page has its id
    std::size_t i = entry.first;
    const std::size_t end = std::min(entry.end, line_count_);
    // The lines [first, english_end) are the e-text's own English header or licence.
    std::size_t english_end = entry.first;
    // The back matter's notes or glossary, before the licence, are the book's own language.
    std::size_t english_begin = entry.first;
    // English parts are marked only for a book in another language. In back matter they are the
    // lines from text_end on; in a colophon, the whole page; in front matter, the lines up to
    // header_end.
    if (english_etext_ && entry.kind == PageKind::BackMatter) {
        // Clamping keeps english_begin inside the page. A text_end before the page makes all of it
        // English, and one at or past its end makes none of it English.
        english_begin = std::clamp(facts_.text_end, entry.first, end);
        english_end = end;
    }
    if (english_etext_ && entry.kind == PageKind::Colophon) english_end = end;
    // The header's last line is its "*** START" line.
    if (english_etext_ && entry.kind == PageKind::FrontMatter && facts_.header_end > entry.first &&
        facts_.header_end <= end) {
        english_end = facts_.header_end;
    }
    const std::string_view english_div =
        markup.xhtml ? "<div lang=\"en\" xml:lang=\"en\">" : "<div lang=\"en\">";
    // in_english opens the div at once when the English range starts on the page's first line.
    // english_pending holds it back until the loop reaches english_begin, as with a licence that
    // follows the book's own notes.
    bool in_english = english_end > entry.first && english_begin == entry.first;
    bool english_pending = english_end > english_begin && english_begin > entry.first;
    if (in_english) page.line(english_div);
    const QuoteStyle english = quote_style("en");
    while (i < end) {
        if (english_pending && i >= english_begin) {
            page.line(english_div);
            in_english = true;
            english_pending = false;
        }
        // The div closes before the first line at or past english_end, blank or not.
        if (in_english && i >= english_end) {
            page.line("</div>");
            in_english = false;
        }
        if (skipped(i) || trim_spaces(book_.lines[i]).empty()) {
            ++i;
            continue;
        }
        // A block ends at a blank line or at a line shown above the text, such as a part heading,
        // so it never spans one.
        Block block{i, i};
        while (block.end < end && !skipped(block.end) &&
               !trim_spaces(book_.lines[block.end]).empty()) {
            ++block.end;
        }
        // Lines inside the English div are typeset with English quotes, and the rest with the
        // book's own.
        write_block(page, k, block, markup, in_english ? english : quotes_, note_ids, ref_ids);
        i = block.end;
    }
    if (in_english) page.line("</div>");
}

void PlanText::write_block(PageSink& page, std::size_t k, const Block& block, const Markup& markup,
                           const QuoteStyle& quotes, std::map<int, bool>& note_ids,
                           std::set<int>& ref_ids) const {
    const std::string_view first = trim_spaces(line(block.first));
    const std::string_view last = trim_spaces(line(block.end - 1));
    const std::string_view close = markup.xhtml ? "/>" : ">";

    // The checks run in order, and the first that matches writes the block and returns: scene
    // break, illustration, speaker. Any other block becomes one paragraph.
    if (block.end - block.first == 1 && is_scene_break(first)) {
        page.line({"<hr class=\"scene\"", close});
        return;
    }
    // "[Illustration]", "[Illustration: caption]"; "[Illustrations by ...]" is a line of text.
    const bool illustration = starts_with_nocase(first, "[Illustration") &&
                              (first.size() == 13 || std::string_view(":] \t.").find(first[13]) !=
                                                         std::string_view::npos);
    // The byte after the 13 of "[Illustration" must be absent or one of ":] \t.", and the block
    // must end with ']'. "[Illustration: The Queen]" gives the caption "The Queen";
    // "[Illustration]" leaves it empty, so "Illustration" is written. The caption is escaped but
    // not typeset.
    if (illustration && last.ends_with(']')) {
        std::string caption;
        for (std::size_t i = block.first; i < block.end; ++i) {
            if (!caption.empty()) caption += ' ';
            caption += trim_spaces(line(i));
        }
        std::string_view inner = std::string_view(caption).substr(13);
        inner.remove_suffix(1);
        if (inner.starts_with(':')) inner.remove_prefix(1);
        inner = trim_blanks(inner);
        page.line({"<figure class=\"illustration\"><figcaption>",
                   inner.empty() ? std::string("Illustration") : escaped(inner),
                   "</figcaption></figure>"});
        return;
    }

    if (play_ && block.end - block.first >= 2 && is_speaker_line(first)) {
        page.line({"<p class=\"speaker\">", escaped(typeset(first)), "</p>"});
        // The rest of the block is written as a block of its own, so it can start with another
        // speaker's name when two or more lines remain.
        write_block(page, k, Block{block.first + 1, block.end}, markup, quotes, note_ids, ref_ids);
        return;
    }

    // Underscores that pair up as _emphasis_, within the paragraph.
    std::vector<Underscore> emphasis;
    std::optional<Underscore> open;
    for (std::size_t i = block.first; i < block.end; ++i) {
        const std::string_view t = trim_spaces(line(i));
        for (std::size_t at = t.find('_'); at != std::string_view::npos; at = t.find('_', at + 1)) {
            const bool after_word = at > 0 && is_word_byte(t[at - 1]);
            const bool before_word = at + 1 < t.size() && is_word_byte(t[at + 1]);
            const bool space_before = at == 0 || t[at - 1] == ' ' || t[at - 1] == '\t';
            const bool space_after = at + 1 >= t.size() || t[at + 1] == ' ' || t[at + 1] == '\t';
            // An underscore opens when it is not after a word byte and is followed by neither a
            // blank nor another underscore. It closes when it is not before a word byte and not
            // after a blank. "_the_ end" pairs at 0 and 4, while "snake_case" pairs nothing. Pairs
            // may cross lines, and an opening left unmatched at the end is dropped.
            if (!open && !after_word && !space_after && (at + 1 >= t.size() || t[at + 1] != '_')) {
                open = Underscore{i, at};
            } else if (open && !before_word && !space_before) {
                emphasis.push_back(*open);
                emphasis.push_back({i, at});
                open.reset();
            }
        }
    }

    // Starting from npos makes the first line's indent the first minimum.
    std::size_t common_indent = std::string_view::npos;
    for (std::size_t i = block.first; i < block.end; ++i) {
        common_indent = std::min(common_indent, leading_spaces(line(i)));
    }
    const auto [label, label_end] = note_mark(first, 0);
    // A paragraph indented as a whole, in a book that does not indent them all, is a quotation
    // (a letter, an inscription) set apart.
    const bool quotation = label == 0 && !indented_style_ && common_indent >= 2;
    // Outside a quotation the indent taken off is zero, so every leading space is kept as a
    // no-break space.
    if (!quotation) common_indent = 0;
    // The classic short-line rule: verse, addresses and tables keep their lines (in a quotation,
    // a line is indented beyond the quotation's own indent).
    const auto keeps_break = [&](std::size_t i) {
        // Called only for lines before the block's last, so i + 1 is inside the block. With
        // break_width_ 55, a 30-character line keeps its break, and a 70-character line keeps it
        // only when the next line is indented.
        const std::string_view next = book_.lines[i + 1];
        return (quotation ? leading_spaces(next) > common_indent : next.starts_with(' ')) ||
               static_cast<double>(trim_spaces(book_.lines[i]).size()) < break_width_;
    };
    // A block is verse only when it has at least two lines and every break in it is kept.
    bool verse = block.end - block.first >= 2;
    for (std::size_t i = block.first; i + 1 < block.end; ++i) {
        if (!keeps_break(i)) verse = false;
    }

    std::string text = "<p";
    if (label != 0) {
        text += markup.xhtml ? " class=\"note\" epub:type=\"footnote\" role=\"doc-footnote\""
                             : " class=\"note\"";
        // Only the first note with a given number on the page gets the id.
        if (note_ids.emplace(label, true).second) {
            text += " id=\"note-" + std::to_string(label) + "\"";
        }
    } else if (play_ && is_direction_block(first, last)) {
        text += " class=\"direction\"";
    } else if (verse) {
        text += " class=\"verse\"";
    }
    text += '>';
    // Inserting at the front puts the blockquote before the p already begun.
    if (quotation) text.insert(0, "<blockquote>");
    std::size_t next_emphasis = 0;
    Typesetter typesetter(quotes);
    // A line of any length is handed to the page in pieces, never held whole with its markup.
    const auto spill = [&] {
        // Output goes through put, not line, so the paragraph continues on the same output line.
        // The size is checked only after an append, so the buffer can pass kPiece by that one
        // append.
        if (text.size() >= kPiece) {
            page.put(text);
            text.clear();
        }
    };
    for (std::size_t i = block.first; i < block.end; ++i) {
        const std::string_view whole = line(i);
        const std::string_view t = trim_spaces(whole);
        // Each space of indent beyond common_indent becomes one no-break space. In a quotation
        // indented 4, a line indented 6 gets two.
        for (std::size_t n = leading_spaces(whole) - common_indent; n > 0; --n) {
            text.append(kNoBreakSpace);
            spill();
        }
        std::size_t plain = 0;
        std::size_t direction_close = std::string_view::npos;  // where an open direction ends
        // Typeset and escaped in pieces, each read with the whole line around it.
        const auto flush = [&](std::size_t to) {
            for (std::size_t from = plain; from < to;) {
                // The text passed is cut at `to`, so a piece never reaches past the flush point.
                const std::size_t take = whole_characters(t.substr(0, to), from, kPiece);
                append_escaped(text, typesetter.typeset(t, from, from + take));
                spill();
                from += take;
            }
        };
        for (std::size_t at = 0; at < t.size(); ++at) {
            if (t[at] == '_' && next_emphasis < emphasis.size() &&
                emphasis[next_emphasis].line == i && emphasis[next_emphasis].at == at) {
                flush(at);
                // Emphasis marks are met in text order, so the parity of next_emphasis tells an
                // opening from a closing. The underscore itself is dropped because plain moves
                // past it.
                text += next_emphasis % 2 == 0 ? "<em>" : "</em>";
                ++next_emphasis;
                plain = at + 1;
            } else if (t[at] == '[' && i == block.first && at == 0) {
                // A note's own mark leads back to the first mark that links to it.
                if (label == 0) continue;
                const std::string back = backlink_target(k, label, markup);
                if (back.empty()) continue;
                text += "<a class=\"backlink\" href=\"" + back + "\" role=\"doc-backlink\">";
                append_escaped(text, t.substr(0, label_end));
                text += "</a>";
                plain = label_end;
                // at lands on the mark's last byte, so the loop's increment resumes just after it.
                at = label_end - 1;
            } else if (t[at] == ']' && at == direction_close) {
                flush(at + 1);
                text += "</span>";
                plain = at + 1;
                direction_close = std::string_view::npos;
            } else if (t[at] == '[') {
                const auto [number, end] = note_mark(t, at);
                if (number == 0) {
                    // A stage direction within a speech: "[_Putting on a mask._]", its emphasis
                    // wholly inside it.
                    const std::size_t close_at = t.find(']', at);
                    // A direction span opens only in a play, never inside another span or an open
                    // emphasis, and only when a ']' follows on the same line.
                    if (!play_ || direction_close != std::string_view::npos ||
                        close_at == std::string_view::npos || next_emphasis % 2 != 0) {
                        continue;
                    }
                    std::size_t inside = 0;
                    for (std::size_t e = next_emphasis; e < emphasis.size(); ++e) {
                        if (emphasis[e].line == i && emphasis[e].at > at &&
                            emphasis[e].at < close_at) {
                            ++inside;
                        }
                    }
                    // The emphasis marks between the brackets must pair up so that em and span
                    // nest. An odd count leaves the '[' as plain text.
                    if (inside % 2 != 0) continue;
                    flush(at);
                    text += "<span class=\"direction\">";
                    // plain stays at the '[', so both brackets are written inside the span.
                    plain = at;
                    direction_close = close_at;
                    continue;
                }
                const std::string target = note_target(k, number, markup);
                // A mark whose note appears on no page at or after this one stays plain text.
                if (target.empty()) continue;
                flush(at);
                text += "<a class=\"noteref\" href=\"" + target + "\"";
                // Only the first mark for a number on this page gets the id that backlinks point
                // to.
                if (ref_ids.insert(number).second)
                    text += " id=\"ref-" + std::to_string(number) + "\"";
                text += markup.xhtml ? " epub:type=\"noteref\" role=\"doc-noteref\">"
                                     : " role=\"doc-noteref\">";
                append_escaped(text, t.substr(at, end - at));
                text += "</a>";
                plain = end;
                at = end - 1;
            }
        }
        flush(t.size());
        // Each source line but the last becomes its own output line, with a line break tag when
        // keeps_break holds. The last line is closed with the paragraph below.
        if (i + 1 < block.end) {
            if (keeps_break(i)) text += markup.xhtml ? "<br/>" : "<br>";
            page.line(text);
            text.clear();
        }
    }
    text += quotation ? "</p></blockquote>" : "</p>";
    page.line(text);
}

// The item is left open. list_group_end closes both the nested list and the item, so the two calls
// must pair.
void PlanText::list_group(PageSink& page, const PageGroup& group) const {
    page.line({"<li><span class=\"part-title\">", escaped(typeset(group.title)), "</span>"});
    page.line("<ol>");
}

void PlanText::list_group_end(PageSink& page) { page.line("</ol></li>"); }

// The link target is the page's name with the suffix the caller passes, and the link text is the
// escaped, typeset title.
void PlanText::list_entry(PageSink& page, std::size_t k, std::string_view suffix) const {
    page.line({"<li><a href=\"", plan_.pages[k].page, suffix, "\">", escaped(page_title(k)),
               "</a></li>"});
}

}  // namespace bookloom

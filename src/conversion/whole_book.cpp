#include "conversion/whole_book.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>

#include "io/text.h"

namespace bookloom {
namespace {

// Headings closer together than this many lines of text are a list, not chapters (a contents
// list wraps long titles and names its parts on lines of their own).
constexpr std::size_t kListGap = 8;
// A line right below a heading that is at most this long, and stands alone, may be its name.
constexpr std::size_t kLongestName = 60;
// How far below a heading the answer suggestion looks for a name.
constexpr std::size_t kNameSearch = 6;

std::string_view trimmed(std::string_view line) { return trim_blanks(line); }

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t n = 0; n < prefix.size(); ++n) {
        const char a = text[n] >= 'a' && text[n] <= 'z' ? static_cast<char>(text[n] - 32) : text[n];
        if (a != prefix[n]) return false;
    }
    return true;
}

// The end marker of an e-text's closing licence: what follows it is no longer the book.
bool is_end_marker(std::string_view t) {
    if (t.starts_with("***")) {
        t.remove_prefix(3);
        t = trimmed(t);
        return starts_with_nocase(t, "END OF");
    }
    return starts_with_nocase(t, "END OF THE PROJECT GUTENBERG") ||
           starts_with_nocase(t, "END OF PROJECT GUTENBERG");
}

using Candidate = HeadingLayout::Found;

bool is_blank_line(const LineTable& lines, std::size_t i) {
    return i >= lines.size() || trimmed(lines[i]).empty();
}

// A heading stands as a paragraph of its own: after a blank line, and before a blank line or a
// single short line (its name, or the rest of a long title).
bool stands_alone(const LineTable& lines, std::size_t i, std::size_t end) {
    if (i > 0 && !is_blank_line(lines, i - 1)) return false;
    if (i + 1 >= end || is_blank_line(lines, i + 1)) return true;
    return trimmed(lines[i + 1]).size() <= kLongestName &&
           (i + 2 >= end || is_blank_line(lines, i + 2));
}

std::vector<Candidate> scan(const LineTable& lines, std::size_t end,
                            const HeadingPatterns& patterns, bool strict) {
    std::vector<Candidate> found;
    for (std::size_t i = 0; i < end; ++i) {
        const std::string_view t = trimmed(lines[i]);
        if (t.empty()) continue;
        if (!patterns.empty() && patterns.matches(t)) {
            found.push_back({i, Heading{HeadingRank::Custom, std::string(t), 0, false}});
            continue;
        }
        if (strict && !stands_alone(lines, i, end)) continue;
        auto heading = classify_heading(t);
        if (!heading) continue;
        found.push_back({i, std::move(*heading)});
    }
    return found;
}

std::string repeat_key(const Heading& heading, const std::string& part_key) {
    std::string key = heading.rank == HeadingRank::Part ? std::string() : part_key + "/";
    key += heading.family;
    key += '#';
    key += std::to_string(heading.number);
    return key;
}

// A contents list at the start names headings that come again later. It is the run of headings
// with little text between them that precedes the first heading followed by real text, less
// the headings at its end that are not repeated later (those are the book's own first
// headings).
std::size_t contents_list_length(const LineTable& lines, const std::vector<Candidate>& found,
                                 std::size_t end) {
    if (found.size() < 2) return 0;
    std::size_t run_end = found.size() - 1;
    for (std::size_t k = 0; k < found.size(); ++k) {
        const std::size_t next = k + 1 < found.size() ? found[k + 1].line : end;
        // Entries of a list packed line by line are heading-shaped too, not text.
        std::size_t text = 0;
        for (std::size_t i = found[k].line + 1; i < next && text <= kListGap; ++i) {
            const std::string_view t = trimmed(lines[i]);
            if (!t.empty() && !classify_heading(t)) ++text;
        }
        if (text > kListGap) {
            run_end = k;
            break;
        }
    }
    std::vector<std::string> keys;
    std::unordered_map<std::string, std::size_t> last;
    std::string part_key;
    for (std::size_t k = 0; k < found.size(); ++k) {
        keys.push_back(repeat_key(found[k].heading, part_key));
        if (found[k].heading.rank == HeadingRank::Part) part_key = keys.back();
        last[keys.back()] = k;
    }
    std::size_t length = run_end + 1;
    while (length > 0 && last[keys[length - 1]] == length - 1) --length;
    return length;
}

bool is_chapter_rank(HeadingRank rank, bool keyword_chapters, HeadingRank numbered_level) {
    switch (rank) {
        case HeadingRank::Custom:
        case HeadingRank::Unit:
        case HeadingRank::Keyword:
            return true;
        case HeadingRank::Numbered:
            return keyword_chapters || numbered_level == rank;
        case HeadingRank::Bare:
            return !keyword_chapters && numbered_level == rank;
        case HeadingRank::Part:
            return false;
    }
    return false;
}

HeadingLayout layout_from(const LineTable& lines, std::vector<Candidate> found,
                          std::size_t text_end) {
    HeadingLayout layout;
    layout.text_end = text_end;
    const std::size_t listed = contents_list_length(lines, found, text_end);
    for (std::size_t k = 0; k < listed; ++k) layout.contents_lines.push_back(found[k].line);
    found.erase(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(listed));

    std::map<HeadingRank, std::size_t> count;
    for (const auto& c : found) ++count[c.heading.rank];
    // Chapter words decide where a book has them; numbered titles inside are chapters too (a
    // collection numbers its later stories without the word), bare numbers are sections.
    // Without them, the more common of numbered titles and bare numbers are the chapters.
    const bool keyword_chapters = count[HeadingRank::Keyword] > 0;
    const HeadingRank numbered_level = count[HeadingRank::Numbered] >= count[HeadingRank::Bare]
                                           ? HeadingRank::Numbered
                                           : HeadingRank::Bare;
    for (const auto& c : found) {
        if (is_chapter_rank(c.heading.rank, keyword_chapters, numbered_level)) {
            layout.chapters.push_back(c);
        } else if (c.heading.rank == HeadingRank::Part) {
            layout.parts.push_back(c);
        }
    }
    // A book divided only into parts has them for chapters.
    if (layout.chapters.empty()) std::swap(layout.chapters, layout.parts);
    return layout;
}

}  // namespace

BookLines split_book(FileBytes bytes) {
    BookLines book;
    book.bytes = std::move(bytes);
    std::string_view all = book.bytes.view();
    if (all.starts_with("\xEF\xBB\xBF")) all.remove_prefix(3);
    book.lines = LineTable(all);
    book.utf8 = book.lines.utf8();
    return book;
}

HeadingLayout find_headings(const LineTable& lines, const HeadingPatterns& patterns) {
    std::size_t text_end = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (is_end_marker(trimmed(lines[i]))) {
            text_end = i;
            break;
        }
    }
    HeadingLayout layout = layout_from(lines, scan(lines, text_end, patterns, true), text_end);
    // A book set without blank lines around its headings still has them.
    if (layout.chapters.empty()) {
        layout = layout_from(lines, scan(lines, text_end, patterns, false), text_end);
    }
    return layout;
}

std::int64_t suggest_answer(const LineTable& lines, const HeadingLayout& layout) {
    std::map<std::int64_t, int> votes;
    for (std::size_t k = 0; k < layout.chapters.size(); ++k) {
        const auto& found = layout.chapters[k];
        std::int64_t vote = 0;
        if (!found.heading.titled) {
            const std::size_t end =
                k + 1 < layout.chapters.size() ? layout.chapters[k + 1].line : layout.text_end;
            std::size_t j = found.line + 1;
            while (j < end && j <= found.line + kNameSearch && is_blank_line(lines, j)) ++j;
            if (j < end && j <= found.line + kNameSearch) {
                const std::string_view name = trimmed(lines[j]);
                const bool alone = j + 1 >= end || is_blank_line(lines, j + 1);
                if (alone && name.size() <= kLongestName && !name.ends_with(',') &&
                    !name.ends_with(';') && !classify_heading(name)) {
                    vote = static_cast<std::int64_t>(j - found.line);
                }
            }
        }
        ++votes[vote];
    }
    std::int64_t best = 0;
    int most = 0;
    for (const auto& [answer, count] : votes) {
        if (count > most) best = answer, most = count;
    }
    return best;
}

WholeBookPlan plan_whole_book(const LineTable& lines, const HeadingLayout& layout,
                              std::int64_t answer) {
    WholeBookPlan plan;
    plan.contents_lines = layout.contents_lines;
    const std::size_t n = lines.size();
    const auto text_lines = [&](std::size_t from, std::size_t to) {
        std::size_t count = 0;
        for (std::size_t i = from; i < to && count <= kListGap; ++i) {
            if (!is_blank_line(lines, i)) ++count;
        }
        return count;
    };
    const auto has_text = [&](std::size_t from, std::size_t to) {
        return text_lines(from, to) > 0;
    };

    struct Mark {
        std::size_t line;
        bool part;
    };
    std::vector<Mark> marks;
    marks.reserve(layout.chapters.size() + layout.parts.size());
    for (const auto& c : layout.chapters) marks.push_back({c.line, false});
    for (const auto& p : layout.parts) marks.push_back({p.line, true});
    std::sort(marks.begin(), marks.end(),
              [](const Mark& a, const Mark& b) { return a.line < b.line; });

    const std::size_t first = marks.empty() ? layout.text_end : marks.front().line;
    if (has_text(0, first)) {
        plan.pages.push_back(
            {PageKind::FrontMatter, 1, -1, "Front Matter", "", "FrontMatter", 0, 0, first, 0, {}});
    }

    int book = 0;
    int chapter = 0;
    std::vector<std::size_t> pending_parts;
    std::size_t pending_first = 0;
    for (std::size_t k = 0; k < marks.size(); ++k) {
        const std::size_t line = marks[k].line;
        const std::size_t end = k + 1 < marks.size() ? marks[k + 1].line : layout.text_end;
        const std::string heading(trimmed(lines[line]));
        if (marks[k].part) {
            ++book;
            plan.groups.push_back(heading);
            // A part with no text of its own, or only a few stray lines, heads the page of its
            // first chapter.
            if (text_lines(line + 1, end) <= kListGap && k + 1 < marks.size()) {
                if (pending_parts.empty()) pending_first = line;
                pending_parts.push_back(line);
                continue;
            }
        }
        ChapterRecord page;
        page.book = std::max(book, 1);
        page.group = static_cast<int>(plan.groups.size()) - 1;
        page.heading = heading;
        page.first = pending_parts.empty() ? line : pending_first;
        page.heading_line = line;
        page.end = end;
        page.part_lines = std::move(pending_parts);
        pending_parts.clear();
        page.page = "Book" + std::to_string(page.book) + "Chapter" + std::to_string(++chapter);
        if (!marks[k].part && answer > 0 && answer < static_cast<std::int64_t>(end - line)) {
            const std::size_t at = line + static_cast<std::size_t>(answer);
            if (!is_blank_line(lines, at)) {
                page.name = trimmed(lines[at]);
                page.name_line = at;
            }
        }
        plan.pages.push_back(std::move(page));
    }

    if (has_text(layout.text_end, n)) {
        plan.pages.push_back({PageKind::BackMatter,
                              std::max(book, 1),
                              -1,
                              "Back Matter",
                              "",
                              "BackMatter",
                              layout.text_end,
                              0,
                              n,
                              0,
                              {}});
    }
    return plan;
}

}  // namespace bookloom

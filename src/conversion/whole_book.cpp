#include "conversion/whole_book.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>

#include "conversion/contents_list.h"
#include "io/text.h"

namespace bookloom {
namespace {

// Headings closer together than this many lines of text are a list, not chapters (a contents
// list wraps long titles and names its parts on lines of their own).
constexpr std::size_t kListGap = 8;
// A line right below a heading that is at most this long, and stands alone, may be its name.
constexpr std::size_t kLongestName = 60;
// A chapter's name wraps onto at most this many lines, each no longer than a printed line.
constexpr std::size_t kNameLines = 3;
constexpr std::size_t kLongestNameLine = 80;
// A heading line at least this long may wrap its title onto the next lines.
constexpr std::size_t kWrappedHeading = 50;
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

bool ends_paragraph(const LineTable& lines, std::size_t i, std::size_t end);

// A heading stands as a paragraph of its own: after a blank line, and before a blank line or a
// single short line (its name, or the rest of a long title).
bool stands_alone(const LineTable& lines, std::size_t i, std::size_t end) {
    if (i > 0 && !is_blank_line(lines, i - 1)) return false;
    return ends_paragraph(lines, i, end);
}

// Below a running title: one short line of its own right above ("Inferno" over "Canto I").
bool under_running_title(const LineTable& lines, std::size_t i, std::size_t end) {
    if (i < 2 || is_blank_line(lines, i - 1) || !is_blank_line(lines, i - 2)) return false;
    return trimmed(lines[i - 1]).size() <= kLongestName && ends_paragraph(lines, i, end);
}

// What follows a heading: a blank line, or its name or the rest of its title and a blank line.
bool ends_paragraph(const LineTable& lines, std::size_t i, std::size_t end) {
    if (i + 1 >= end || is_blank_line(lines, i + 1)) return true;
    if (trimmed(lines[i + 1]).size() <= kLongestName &&
        (i + 2 >= end || is_blank_line(lines, i + 2))) {
        return true;
    }
    // A long heading line whose title wraps onto a line or two more.
    if (trimmed(lines[i]).size() < kWrappedHeading) return false;
    for (std::size_t k = i + 1; k < i + kNameLines && k < end; ++k) {
        if (is_blank_line(lines, k)) return true;
        if (trimmed(lines[k]).size() > kLongestNameLine) return false;
    }
    return i + kNameLines >= end || is_blank_line(lines, i + kNameLines);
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
        bool running_title = false;
        if (strict && !stands_alone(lines, i, end)) {
            running_title = under_running_title(lines, i, end);
            if (!running_title) continue;
        }
        auto heading = classify_heading(t);
        if (!heading) continue;
        // Under a running title only a heading with its word, in capitals, counts.
        if (running_title &&
            ((heading->rank != HeadingRank::Keyword && heading->rank != HeadingRank::Part) ||
             !(t.front() >= 'A' && t.front() <= 'Z'))) {
            continue;
        }
        found.push_back({i, std::move(*heading)});
    }
    return found;
}

// What makes a heading the same as another: its family and number, for a chapter the part it
// stands in, and the last part of another family before (the volume of a part, whose numbers
// may restart under each volume). Views into the headings, so a book of half a million headings
// costs no copies.
struct RepeatKey {
    bool part = false;
    std::string_view part_family;
    int part_number = 0;
    std::string_view outer_family;
    int outer_number = 0;
    std::string_view family;
    int number = 0;
    bool operator==(const RepeatKey&) const = default;
};
struct RepeatKeyHash {
    std::size_t operator()(const RepeatKey& k) const {
        const std::hash<std::string_view> text;
        std::size_t h = text(k.part_family) * 2 + (k.part ? 1 : 0);
        h = h * 31 + static_cast<std::size_t>(k.part_number);
        h = h * 31 + text(k.outer_family) + static_cast<std::size_t>(k.outer_number);
        h = h * 31 + text(k.family);
        return h * 31 + static_cast<std::size_t>(k.number);
    }
};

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
    std::vector<RepeatKey> keys;
    keys.reserve(found.size());
    std::unordered_map<RepeatKey, std::size_t, RepeatKeyHash> last;
    last.reserve(found.size());
    const Heading* part = nullptr;
    const Heading* outer = nullptr;  // the last part of a family other than `part`'s
    for (std::size_t k = 0; k < found.size(); ++k) {
        const Heading& h = found[k].heading;
        RepeatKey key{h.rank == HeadingRank::Part, {}, 0, {}, 0, h.family, h.number};
        if (h.rank == HeadingRank::Part) {
            if (part && part->family != h.family) outer = part;
            part = &h;
        } else if (part) {
            key.part_family = part->family;
            key.part_number = part->number;
        }
        if (outer && outer->family != h.family) {
            key.outer_family = outer->family;
            key.outer_number = outer->number;
        }
        keys.push_back(key);
        last[key] = k;
    }
    std::size_t length = run_end + 1;
    while (length > 0 && last[keys[length - 1]] == length - 1) --length;
    return length;
}

// The titles a contents list names, among the headings found; a line already found keeps its
// own heading, and becomes a part where the list puts it over a new run of chapters.
std::vector<Candidate> with_listed(std::vector<Candidate> found, const ContentsEvidence& evidence) {
    if (evidence.titles.empty()) return found;
    std::unordered_map<std::size_t, std::size_t> at;
    for (std::size_t k = 0; k < found.size(); ++k) at.emplace(found[k].line, k);
    int position = 0;
    for (const auto& title : evidence.titles) {
        ++position;
        const auto known = at.find(title.line);
        if (known != at.end()) continue;
        found.push_back({title.line, Heading{title.part ? HeadingRank::Part : HeadingRank::Listed,
                                             "", position, true}});
    }
    std::sort(found.begin(), found.end(),
              [](const Candidate& a, const Candidate& b) { return a.line < b.line; });
    return found;
}

// Fewer lines of text than this between numbers, on the median, make them stanzas, numbered
// notes or exercises, not chapters.
constexpr std::size_t kShortestChapter = 10;

// The non-blank lines strictly between two lines, counted up to `cap`.
std::size_t text_between(const LineTable& lines, std::size_t from, std::size_t to,
                         std::size_t cap) {
    std::size_t count = 0;
    for (std::size_t i = from + 1; i < to && count < cap; ++i) {
        if (!is_blank_line(lines, i)) ++count;
    }
    return count;
}

// Keeps the numbers of one family that run in sequence (each one more than the one before; a
// new run may start anywhere, as the numbering restarts under a part), dropping runs of one: a lone
// number is a date, a page or a note. A number may continue the run of the chapter words around it
// (`anchors`: a collection that numbers its later stories without the word). A run whose numbers
// stand closer than a chapter's length, on the median, is stanzas, notes or exercises.
void keep_chapter_numbers(const LineTable& lines, std::vector<Candidate>& members,
                          const std::vector<Candidate>& anchors) {
    if (members.empty()) return;
    struct Entry {
        std::size_t line;
        int number;
        std::ptrdiff_t member;  // index into members, -1 for an anchor
    };
    std::vector<Entry> all;
    all.reserve(members.size() + anchors.size());
    for (std::size_t k = 0; k < members.size(); ++k) {
        all.push_back({members[k].line, members[k].heading.number, static_cast<std::ptrdiff_t>(k)});
    }
    for (const auto& a : anchors) {
        if (a.heading.rank == HeadingRank::Keyword) all.push_back({a.line, a.heading.number, -1});
    }
    std::sort(all.begin(), all.end(),
              [](const Entry& a, const Entry& b) { return a.line < b.line; });
    std::vector<bool> keep(members.size(), false);
    std::size_t run_start = 0;
    std::vector<std::size_t> gaps;
    const auto close_run = [&](std::size_t end) {
        gaps.clear();
        for (std::size_t k = run_start + 1; k < end; ++k) {
            gaps.push_back(text_between(lines, all[k - 1].line, all[k].line, kShortestChapter));
        }
        const auto middle = gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2);
        if (!gaps.empty()) std::nth_element(gaps.begin(), middle, gaps.end());
        if (!gaps.empty() && *middle >= kShortestChapter) {
            for (std::size_t k = run_start; k < end; ++k) {
                if (all[k].member >= 0) keep[static_cast<std::size_t>(all[k].member)] = true;
            }
        }
        run_start = end;
    };
    for (std::size_t k = 1; k < all.size(); ++k) {
        const int last = all[k - 1].number;
        const int value = all[k].number;
        if (value != last + 1) close_run(k);
    }
    close_run(all.size());
    std::vector<Candidate> kept;
    for (std::size_t k = 0; k < members.size(); ++k) {
        if (keep[k]) kept.push_back(std::move(members[k]));
    }
    members = std::move(kept);
}

// Parts of two families nest where one holds the other: each member of the upper family comes
// first and is followed by a member of the lower, and the lower either restarts its numbers
// under it or is the more numerous (the smaller unit). Parts of one family, or of families side
// by side (books, then epilogues), stay one level.
void nest_volumes(HeadingLayout& layout) {
    using Key = std::pair<HeadingRank, std::string>;
    std::vector<Key> families;
    for (const auto& p : layout.parts) {
        const Key key{p.heading.rank, p.heading.family};
        if (std::find(families.begin(), families.end(), key) == families.end()) {
            families.push_back(key);
        }
    }
    if (families.size() != 2) return;
    const auto& parts = layout.parts;
    const auto in = [&](const HeadingLayout::Found& p, const Key& family) {
        return p.heading.rank == family.first && p.heading.family == family.second;
    };
    const Key upper = families[0];
    const Key lower = families[1];
    std::size_t uppers = 0;
    bool restarts = false;
    int last_lower = 0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (!in(parts[k], upper)) {
            const int number = parts[k].heading.number;
            if (k > 0 && in(parts[k - 1], upper) && uppers > 1 && number > 0 &&
                number <= last_lower) {
                restarts = true;
            }
            last_lower = number;
            continue;
        }
        ++uppers;
        if (k + 1 == parts.size() || !in(parts[k + 1], lower)) return;
    }
    if (uppers < 2 || !(restarts || parts.size() - uppers > uppers)) return;
    std::vector<HeadingLayout::Found> lowers;
    for (auto& p : layout.parts) {
        (in(p, upper) ? layout.volumes : lowers).push_back(std::move(p));
    }
    layout.parts = std::move(lowers);
}

HeadingLayout layout_from(const LineTable& lines, std::vector<Candidate> found,
                          std::size_t text_end) {
    HeadingLayout layout;
    layout.text_end = text_end;
    // Stanza and note numbers go first: a run of them is text, not a contents list.
    {
        std::vector<Candidate> bare;
        for (const auto& c : found) {
            if (c.heading.rank == HeadingRank::Bare) bare.push_back(c);
        }
        keep_chapter_numbers(lines, bare, {});
        std::unordered_map<std::size_t, bool> kept;
        for (const auto& c : bare) kept.emplace(c.line, true);
        std::erase_if(found, [&](const Candidate& c) {
            return c.heading.rank == HeadingRank::Bare && !kept.contains(c.line);
        });
    }
    const std::size_t listed = contents_list_length(lines, found, text_end);
    for (std::size_t k = 0; k < listed; ++k) layout.contents_lines.push_back(found[k].line);
    found.erase(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(listed));

    // Numbered titles and bare numbers count only where they run in sequence, a chapter apart.
    std::vector<Candidate> numbered;
    std::vector<Candidate> bare;
    std::vector<Candidate> titles;
    std::vector<Candidate> others;
    others.reserve(found.size());
    std::map<std::pair<HeadingRank, std::string>, std::size_t> families;
    for (auto& c : found) {
        if (c.heading.rank == HeadingRank::Numbered) {
            numbered.push_back(std::move(c));
        } else if (c.heading.rank == HeadingRank::Bare) {
            bare.push_back(std::move(c));
        } else if (c.heading.rank == HeadingRank::Listed) {
            titles.push_back(std::move(c));
        } else {
            ++families[{c.heading.rank, c.heading.family}];
            others.push_back(std::move(c));
        }
    }
    found.clear();
    keep_chapter_numbers(lines, numbered, others);
    // One line is no scheme: a part word heading one line only names the file's volume ("TOME
    // XXXIII."), and a lone "UMA CARTA" is a letter's title, where the book has other headings.
    const std::size_t headings = others.size() + numbered.size() + bare.size();
    std::erase_if(others, [&](const Candidate& c) {
        return (c.heading.rank == HeadingRank::Part || c.heading.rank == HeadingRank::Keyword) &&
               families[{c.heading.rank, c.heading.family}] < 2 && headings > 2;
    });

    std::size_t keyword_first = text_end;
    std::size_t keyword_last = 0;
    for (const auto& c : others) {
        if (c.heading.rank != HeadingRank::Keyword) continue;
        keyword_first = std::min(keyword_first, c.line);
        keyword_last = std::max(keyword_last, c.line);
    }
    // Chapter words decide where a book has them; numbered titles inside are chapters too (a
    // collection numbers its later stories without the word), bare numbers inside are
    // sections. Bare numbers that run apart from them (a study before the novel) are a work's
    // chapters of their own. Without chapter words, the more common of numbered titles and
    // bare numbers are the chapters.
    const bool keyword_chapters = keyword_last > 0 || keyword_first < text_end;
    const bool bare_apart = keyword_chapters && bare.size() >= 3 &&
                            std::all_of(bare.begin(), bare.end(), [&](const Candidate& c) {
                                return c.line < keyword_first || c.line > keyword_last;
                            });
    bool numbered_chapters = keyword_chapters || numbered.size() >= bare.size();
    bool bare_chapters = keyword_chapters ? bare_apart : numbered.size() < bare.size();
    // Without chapter words, titles the contents list names decide where they outnumber the
    // numbers: the numbers inside them are sections.
    const bool listed_chapters = !keyword_chapters && titles.size() >= 2 &&
                                 titles.size() > std::max(numbered.size(), bare.size());
    if (listed_chapters) {
        numbered_chapters = false;
        bare_chapters = false;
        for (auto& c : titles) found.push_back(std::move(c));
    }

    for (auto& c : others) found.push_back(std::move(c));
    if (numbered_chapters) {
        for (auto& c : numbered) found.push_back(std::move(c));
    }
    if (bare_chapters) {
        for (auto& c : bare) found.push_back(std::move(c));
    }
    std::sort(found.begin(), found.end(),
              [](const Candidate& a, const Candidate& b) { return a.line < b.line; });
    for (auto& c : found) {
        if (c.heading.rank == HeadingRank::Part) {
            layout.parts.push_back(std::move(c));
        } else {
            layout.chapters.push_back(std::move(c));
        }
    }
    // A book divided only into parts has them for chapters.
    if (layout.chapters.empty()) std::swap(layout.chapters, layout.parts);
    nest_volumes(layout);
    return layout;
}

}  // namespace

BookLines split_book(FileBytes bytes, std::string_view encoding) {
    BookLines book;
    book.bytes = std::move(bytes);
    std::string_view all = book.bytes.view();
    // A UTF-8 book pays for its validity check only: the line table makes it in its pass.
    const std::size_t utf8_mark = all.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    book.lines = LineTable(all.substr(utf8_mark));
    DecodedText text = decode_text(all, encoding, book.lines.utf8());
    book.encoding = std::move(text.encoding);
    if (text.unchanged) {
        // The mark of a UTF-8 book given as another encoding's name is gone all the same.
        if (text.byte_order_mark != utf8_mark) {
            book.lines = LineTable(all.substr(text.byte_order_mark));
        }
        book.utf8 = true;
        return book;
    }
    book.decoded_ = std::make_unique<std::string>(std::move(text.text));
    book.decoded_lines_ = LineTable(*book.decoded_);
    if (!text.same_lines || book.decoded_lines_.size() != book.lines.size()) {
        // Pages in UTF-16 would help nobody: they carry the decoded text, in UTF-8.
        book.lines = std::move(book.decoded_lines_);
        book.decoded_lines_ = LineTable();
        book.utf8 = true;
        return book;
    }
    book.separate_ = true;
    book.utf8 = false;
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
    const ContentsEvidence evidence = find_contents_evidence(lines, text_end);
    HeadingLayout layout =
        layout_from(lines, with_listed(scan(lines, text_end, patterns, true), evidence), text_end);
    // A book set without blank lines around its headings still has them.
    if (layout.chapters.empty()) {
        layout = layout_from(lines, with_listed(scan(lines, text_end, patterns, false), evidence),
                             text_end);
    }
    layout.scheme = describe_scheme(lines, layout);
    layout.language = book_language(lines, layout);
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
                // A name is a paragraph of its own; a long one wraps onto a line or two.
                std::size_t k = j;
                bool short_lines = true;
                while (k < end && k < j + kNameLines && !is_blank_line(lines, k)) {
                    short_lines = short_lines && trimmed(lines[k]).size() <= kLongestNameLine;
                    ++k;
                }
                const std::string_view last = trimmed(lines[k - 1]);
                const bool alone = k >= end || is_blank_line(lines, k);
                const bool one_line = k == j + 1;
                // A wrapped name stands close below its heading, not after blank lines, and the
                // chapter's text follows it.
                std::size_t text = k;
                while (text < end && is_blank_line(lines, text)) ++text;
                const bool close = j <= found.line + 2 && text < end;
                if (alone && (one_line ? name.size() <= kLongestName : short_lines && close) &&
                    !last.ends_with(',') && !last.ends_with(';') && !classify_heading(name)) {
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
    plan.scheme = layout.scheme;
    plan.language = layout.language;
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
        int level;  // 0 for a chapter, 1 for a part, 2 for a volume
        bool part() const { return level > 0; }
    };
    std::vector<Mark> marks;
    marks.reserve(layout.chapters.size() + layout.parts.size() + layout.volumes.size());
    for (const auto& c : layout.chapters) marks.push_back({c.line, 0});
    for (const auto& p : layout.parts) marks.push_back({p.line, 1});
    for (const auto& v : layout.volumes) marks.push_back({v.line, 2});
    std::sort(marks.begin(), marks.end(),
              [](const Mark& a, const Mark& b) { return a.line < b.line; });

    const std::size_t first = marks.empty() ? layout.text_end : marks.front().line;
    if (has_text(0, first)) {
        plan.pages.push_back(
            {PageKind::FrontMatter, 1, -1, "Front Matter", "", "FrontMatter", 0, 0, first, 0, {}});
    }

    int book = 0;
    int chapter = 0;
    int volume = -1;  // the group of the volume open now
    std::vector<std::size_t> pending_parts;
    std::size_t pending_first = 0;
    for (std::size_t k = 0; k < marks.size(); ++k) {
        const std::size_t line = marks[k].line;
        const std::size_t end = k + 1 < marks.size() ? marks[k + 1].line : layout.text_end;
        const std::string heading(trimmed(lines[line]));
        if (marks[k].part()) {
            const bool is_volume = marks[k].level == 2;
            // Page names count the parts; a volume's own page opens its first part.
            if (!is_volume) ++book;
            plan.groups.push_back({heading, is_volume ? -1 : volume, marks[k].level, line});
            if (is_volume) volume = static_cast<int>(plan.groups.size()) - 1;
            // A part with no text of its own, or only a few stray lines, heads the page of its
            // first chapter.
            if (text_lines(line + 1, end) <= kListGap && k + 1 < marks.size()) {
                if (pending_parts.empty()) pending_first = line;
                pending_parts.push_back(line);
                continue;
            }
        }
        ChapterRecord page;
        page.book = marks[k].level == 2 ? book + 1 : std::max(book, 1);
        page.group = static_cast<int>(plan.groups.size()) - 1;
        page.heading = heading;
        page.first = pending_parts.empty() ? line : pending_first;
        page.heading_line = line;
        page.end = end;
        page.part_lines = std::move(pending_parts);
        pending_parts.clear();
        page.page = "Book" + std::to_string(page.book) + "Chapter" + std::to_string(++chapter);
        if (!marks[k].part() && answer > 0 && answer < static_cast<std::int64_t>(end - line)) {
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

std::vector<int> group_chain(const WholeBookPlan& plan, int group) {
    std::vector<int> chain;
    for (; group >= 0; group = plan.groups[static_cast<std::size_t>(group)].parent) {
        chain.insert(chain.begin(), group);
    }
    return chain;
}

}  // namespace bookloom

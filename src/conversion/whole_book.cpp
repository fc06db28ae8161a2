#include "conversion/whole_book.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>

#include "conversion/contents_list.h"
#include "conversion/failure.h"
#include "conversion/heading_words.h"
#include "io/text.h"
#include "io/utf8.h"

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

// What follows a heading: a blank line, or its name or the rest of its title and a blank line.
bool ends_paragraph(const LineTable& lines, std::size_t i, std::size_t end) {
    if (i + 1 >= end || is_blank_line(lines, i + 1)) return true;
    if ((i + 2 >= end || is_blank_line(lines, i + 2)) &&
        fits_width(trimmed(lines[i + 1]), kLongestName)) {
        return true;
    }
    // A long heading line whose title wraps onto a line or two more.
    if (fits_width(trimmed(lines[i]), kWrappedHeading - 1)) return false;
    for (std::size_t k = i + 1; k < i + kNameLines && k < end; ++k) {
        if (is_blank_line(lines, k)) return true;
        if (!fits_width(trimmed(lines[k]), kLongestNameLine)) return false;
    }
    return i + kNameLines >= end || is_blank_line(lines, i + kNameLines);
}

// More lines that read as headings than this, and the book cannot be planned in its pages (see
// kMostWholeBookPages); stopping here keeps a file of headings alone from filling the memory.
constexpr std::size_t kMostCandidates = 2 * kMostWholeBookPages;

[[noreturn]] void too_many_headings(std::size_t found) {
    throw ConversionFailure(FailureKind::TooManyChapters,
                            "The book has more than " + std::to_string(found) +
                                " lines that read as headings; a whole-book conversion makes at "
                                "most " +
                                std::to_string(kMostWholeBookPages) + " pages.");
}

std::vector<Candidate> scan(const LineTable& lines, std::size_t end,
                            const HeadingPatterns& patterns, bool strict) {
    std::vector<Candidate> found;
    // Whether the two lines above are blank, carried along: every line of prose asks.
    bool blank_above = true;
    bool blank_two_above = true;
    for (std::size_t i = 0; i < end; ++i) {
        const std::string_view t = trimmed(lines[i]);
        const bool after_blank = blank_above;
        const bool two_after_blank = blank_two_above;
        blank_two_above = blank_above;
        blank_above = t.empty();
        if (t.empty()) continue;
        if (found.size() >= kMostCandidates) too_many_headings(found.size());
        if (!patterns.empty() && patterns.matches(t)) {
            found.push_back({i, Heading{HeadingRank::Custom, std::string(t), 0, false}});
            continue;
        }
        bool running_title = false;
        // A heading stands alone (see stands_alone), or below a running title: one short line
        // of its own right above ("Inferno" over "Canto I").
        if (strict && !(after_blank && ends_paragraph(lines, i, end))) {
            running_title = !after_blank && i >= 2 && two_after_blank &&
                            fits_width(trimmed(lines[i - 1]), kLongestName) &&
                            ends_paragraph(lines, i, end);
            if (!running_title) continue;
        }
        auto heading = classify_heading(t, true);
        if (!heading) continue;
        // Under a running title only a heading with its word, in capitals, counts.
        if (running_title &&
            ((heading->rank != HeadingRank::Keyword && heading->rank != HeadingRank::Part) ||
             !is_upper(first_code_point(t)))) {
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
    bool bare = false;
    bool operator==(const RepeatKey&) const = default;
};
struct RepeatKeyHash {
    std::uint64_t operator()(const RepeatKey& k) const {
        const std::hash<std::string_view> text;
        // Each field mixed in by a large odd multiplier, so that keys differing in one number
        // rarely meet.
        std::uint64_t h = 0;
        const auto mix = [&h](std::uint64_t v) {
            h = (h ^ v) * 0x9E3779B97F4A7C15ULL + 0x632BE5AB;
        };
        mix(k.part ? 1 : 2);
        mix(text(k.part_family));
        mix(static_cast<std::uint64_t>(k.part_number));
        mix(text(k.outer_family));
        mix(static_cast<std::uint64_t>(k.outer_number));
        mix(text(k.family));
        mix(static_cast<std::uint64_t>(k.number));
        mix(k.bare ? 3 : 4);
        return h;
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
        // A list's first entry is followed closely by the next: a heading over a paragraph or
        // two of its text, however short, begins the book ("Capítol I" before a numbered rule).
        if (text > kListGap || (k == 0 && text > kNameLines)) {
            run_end = k;
            break;
        }
    }
    // A number followed by the text is no list, whatever repeats it later (a numbered rule).
    if (run_end == 0 && (found[0].heading.rank == HeadingRank::Numbered ||
                         found[0].heading.rank == HeadingRank::Bare)) {
        return 0;
    }
    // Each heading's key as a 64-bit hash, and the hashes sorted with their positions: whether
    // a heading comes again later is a binary search, in memory a few words per heading however
    // many there are.
    std::vector<std::uint64_t> hashes;
    hashes.reserve(found.size());
    const Heading* part = nullptr;
    const Heading* outer = nullptr;  // the last part of a family other than `part`'s
    for (std::size_t k = 0; k < found.size(); ++k) {
        const Heading& h = found[k].heading;
        // A bare number is not repeated by a numbered rule ("1. Do not ...") in the text.
        RepeatKey key{h.rank == HeadingRank::Part, {}, 0, {}, 0, h.family, h.number,
                      h.rank == HeadingRank::Bare};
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
        hashes.push_back(RepeatKeyHash{}(key));
    }
    std::vector<std::pair<std::uint64_t, std::size_t>> sorted;
    sorted.reserve(found.size());
    for (std::size_t k = 0; k < hashes.size(); ++k) sorted.emplace_back(hashes[k], k);
    std::sort(sorted.begin(), sorted.end());
    const auto repeated_later = [&](std::size_t k) {
        const auto at =
            std::upper_bound(sorted.begin(), sorted.end(), std::make_pair(hashes[k], k));
        return at != sorted.end() && at->first == hashes[k];
    };
    std::size_t length = run_end + 1;
    while (length > 0 && !repeated_later(length - 1)) --length;
    return length;
}

// "I. Luku", "1. FEJEZET. Name": numbered titles whose title opens with the same word in at
// least this many lines name a family by that word, and the chapter's name is the rest or the
// lines below.
constexpr std::size_t kFamilyMembers = 3;

// The titles a contents list names, among the headings found; a line already found keeps its
// own heading, and becomes a part where the list puts it over a new run of chapters.
std::vector<Candidate> with_listed(std::vector<Candidate> found, const ContentsEvidence& evidence) {
    if (evidence.titles.empty()) return found;
    std::unordered_map<std::size_t, std::size_t> at;
    std::unordered_map<std::string, std::size_t> learned;
    for (std::size_t k = 0; k < found.size(); ++k) {
        at.emplace(found[k].line, k);
        if (found[k].heading.learned) ++learned[found[k].heading.family];
    }
    const auto few = [&](const Heading& h) { return learned[h.family] < kFamilyMembers; };
    int position = 0;
    for (const auto& title : evidence.titles) {
        ++position;
        const auto known = at.find(title.line);
        if (known != at.end()) {
            // A family learned from a line or two ("Where I Lived") is the list's title; one
            // of many ("ZORBLAT VII. Name") stays in its family, which may have members the
            // list names otherwise (a title it shortens).
            Heading& h = found[known->second].heading;
            if (h.learned && few(h))
                h = Heading{title.part ? HeadingRank::Part : HeadingRank::Listed, "", position,
                            true};
            continue;
        }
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

// How the number of a numbered title or a bare number is written: 1 in digits, 2 as a numeral
// in letters; 0 for other headings, whose number follows a word.
int numeral_notation(const Candidate& c, const LineTable& lines) {
    if (c.heading.rank != HeadingRank::Numbered && c.heading.rank != HeadingRank::Bare) return 0;
    for (const char ch : trimmed(lines[c.line])) {
        if (ch >= '0' && ch <= '9') return 1;
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) return 2;
    }
    return 0;
}

// A family with a word of its own ("KAPITOLA I") heads a chapter of this many paragraphs however
// short they are; a numbered note, rule or stanza is one paragraph.
constexpr std::size_t kShortestChapterParagraphs = 3;

// The paragraphs strictly between two lines, counted up to `cap`.
std::size_t paragraphs_between(const LineTable& lines, std::size_t from, std::size_t to,
                               std::size_t cap) {
    std::size_t count = 0;
    bool in_paragraph = false;
    for (std::size_t i = from + 1; i < to && count < cap; ++i) {
        const bool blank = is_blank_line(lines, i);
        if (!blank && !in_paragraph) ++count;
        in_paragraph = !blank;
    }
    return count;
}

// Keeps the numbers of one family that run in sequence (each one more than the one before; a
// new run may start anywhere, as the numbering restarts under a part), dropping runs of one: a lone
// number is a date, a page or a note. A number may continue the run of the chapter words around it
// (`anchors`: a collection that numbers its later stories without the word). A run whose numbers
// stand closer than a chapter's length, on the median, is stanzas, notes or exercises. A family
// with a word of its own (`worded`) keeps a lone first number too where the family has chapters
// (a part of one chapter), and its chapters may be short in lines if they run to several
// paragraphs.
void keep_chapter_numbers(const LineTable& lines, std::vector<Candidate>& members,
                          const std::vector<Candidate>& anchors, bool worded = false) {
    if (members.empty()) return;
    struct Entry {
        std::size_t line;
        int number;
        std::ptrdiff_t member;  // index into members, -1 for an anchor
        int other = 0;          // another reading of its number word
        int notation = 0;       // of a number alone or before a title: 1 digits, 2 a numeral
    };
    std::vector<Entry> all;
    all.reserve(members.size() + anchors.size());
    for (std::size_t k = 0; k < members.size(); ++k) {
        all.push_back({members[k].line, members[k].heading.number, static_cast<std::ptrdiff_t>(k),
                       members[k].heading.other_number, numeral_notation(members[k], lines)});
    }
    for (const auto& a : anchors) {
        if (a.heading.rank == HeadingRank::Keyword) all.push_back({a.line, a.heading.number, -1});
    }
    std::sort(all.begin(), all.end(),
              [](const Entry& a, const Entry& b) { return a.line < b.line; });
    std::size_t anchor_first = 1;
    std::size_t anchor_last = 0;
    for (const auto& e : all) {
        if (e.member >= 0) continue;
        if (anchor_first > anchor_last) anchor_first = e.line;
        anchor_last = e.line;
    }
    std::vector<bool> keep(members.size(), false);
    std::vector<std::size_t> firsts;  // lone first numbers: a part of one chapter
    bool any_kept = false;
    std::size_t run_start = 0;
    std::vector<std::size_t> gaps;
    const auto close_run = [&](std::size_t end) {
        if (worded && end == run_start + 1 && all[run_start].number == 1 &&
            all[run_start].member >= 0) {
            firsts.push_back(static_cast<std::size_t>(all[run_start].member));
        }
        gaps.clear();
        for (std::size_t k = run_start + 1; k < end; ++k) {
            std::size_t gap = text_between(lines, all[k - 1].line, all[k].line, kShortestChapter);
            if (worded && gap < kShortestChapter &&
                paragraphs_between(lines, all[k - 1].line, all[k].line,
                                   kShortestChapterParagraphs) >= kShortestChapterParagraphs) {
                gap = kShortestChapter;
            }
            gaps.push_back(gap);
        }
        const auto middle = gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2);
        if (!gaps.empty()) std::nth_element(gaps.begin(), middle, gaps.end());
        // Among chapter words, numbers that never continue them are sections of a chapter.
        bool anchored = anchor_first > anchor_last;
        for (std::size_t k = run_start; k < end && !anchored; ++k) {
            anchored =
                all[k].member >= 0 && (all[k].line < anchor_first || all[k].line > anchor_last);
        }
        if (!gaps.empty() && *middle >= kShortestChapter && anchored) {
            for (std::size_t k = run_start; k < end; ++k) {
                if (all[k].member >= 0) keep[static_cast<std::size_t>(all[k].member)] = true;
            }
            any_kept = true;
        }
        run_start = end;
    };
    for (std::size_t k = 1; k < all.size(); ++k) {
        const int last = all[k - 1].number;
        // "LAST CHAPTER" goes on from the one before.
        if (all[k].number == kLastNumber) all[k].number = last + 1;
        // A word two languages read differently takes the reading that goes on.
        if (all[k].number != last + 1 && all[k].other == last + 1) {
            all[k].number = last + 1;
            if (all[k].member >= 0) {
                members[static_cast<std::size_t>(all[k].member)].heading.number = last + 1;
            }
        }
        const int value = all[k].number;
        // A run keeps its notation: a "5." among "IV." and "V." is a numbered item.
        const bool same_notation = all[k].notation == 0 || all[k - 1].notation == 0 ||
                                   all[k].notation == all[k - 1].notation;
        if (value != last + 1 || !same_notation) close_run(k);
    }
    close_run(all.size());
    if (any_kept) {
        for (const std::size_t k : firsts) keep[k] = true;
    }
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

// Parts may be two ("I. OSA", "II. OSA").
constexpr std::size_t kNumberedFamily = 2;

// The word after a numbered title's number, folded, and what follows it; empty when the title
// runs on past the word without a stop or a dash ("VII. THE BLUE CARBUNCLE" is a title).
std::pair<std::string, std::string_view> family_word(std::string_view line) {
    const std::string_view t = trimmed(line);
    std::size_t at = t.find_first_of(" \t");
    if (at == std::string_view::npos) return {};
    std::string_view rest = trim_blanks(t.substr(at));
    std::size_t end = 0;
    // Up to a stop or a mark ("Skyrius(*)", "Luku[1]", "Luku†").
    while (end < rest.size() && !is_blank(rest[end]) && rest[end] != '.' && rest[end] != ':' &&
           rest[end] != ',' && rest[end] != ';' && rest[end] != '(' && rest[end] != '[' &&
           rest[end] != '*' && rest[end] != '\xE2') {
        ++end;
    }
    const std::string_view word = rest.substr(0, end);
    std::string_view after = rest.substr(end);
    const std::string_view stripped = trim_blanks(after);
    const bool separated = stripped.empty() || after.front() == '.' || after.front() == ':' ||
                           after.front() == '(' || after.front() == '[' || after.front() == '*' ||
                           after.front() == '\xE2' || stripped.front() == '[' ||
                           stripped.front() == '(' || stripped.front() == '*' ||
                           stripped.front() == '-' || stripped.starts_with("\xE2\x80\x94") ||
                           stripped.starts_with("\xE2\x80\x93");
    if (word.empty() || !separated) return {};
    // The rest, without the stops, dashes and marks before the name.
    for (;;) {
        after = trim_blanks(after);
        if (!after.empty() && (after.front() == '.' || after.front() == ':' ||
                               after.front() == '-' || after.front() == '*')) {
            after.remove_prefix(1);
        } else if (after.starts_with("(*)")) {
            after.remove_prefix(3);
        } else if (after.starts_with('[') && after.find(']') != std::string_view::npos &&
                   after.find(']') <= 6) {
            after.remove_prefix(after.find(']') + 1);
        } else if (after.starts_with("\xE2\x80")) {  // dashes, daggers
            after.remove_prefix(std::min<std::size_t>(3, after.size()));
        } else {
            break;
        }
    }
    return {fold(decode_line(word)), after};
}

void name_numbered_families(const LineTable& lines, std::vector<Candidate>& found) {
    std::unordered_map<std::string, std::size_t> count;
    for (const auto& c : found) {
        if (c.heading.rank != HeadingRank::Numbered) continue;
        const auto word = family_word(lines[c.line]).first;
        if (!word.empty()) ++count[word];
    }
    if (count.empty()) return;
    for (auto& c : found) {
        if (c.heading.rank != HeadingRank::Numbered) continue;
        auto [word, after] = family_word(lines[c.line]);
        if (word.empty() || count[word] < kNumberedFamily || is_small_title_word(word)) continue;
        const auto known = heading_word(word);
        if (known && known->kind != WordKind::Chapter && known->kind != WordKind::Part) continue;
        c.heading.rank =
            known && known->kind == WordKind::Part ? HeadingRank::Part : HeadingRank::Keyword;
        c.heading.family = std::move(word);
        c.heading.titled = !trim_blanks(after).empty();
        c.heading.learned = !known;
    }
}

// Families whose word is in no record count where their numbers run in sequence a chapter
// apart, like bare numbers. A smaller family each of whose members is followed by a member of a
// larger one groups it: it is a level of parts.
void keep_learned_families(const LineTable& lines, std::vector<Candidate>& found) {
    // The learned headings move out into their families; the rest close up in place.
    std::map<std::string, std::vector<Candidate>> learned;
    std::size_t write = 0;
    for (std::size_t k = 0; k < found.size(); ++k) {
        if (found[k].heading.learned) {
            auto& members = learned[found[k].heading.family];
            members.push_back(std::move(found[k]));
        } else {
            if (write != k) found[write] = std::move(found[k]);
            ++write;
        }
    }
    if (learned.empty()) return;
    found.resize(write);
    for (auto& [family, members] : learned) {
        keep_chapter_numbers(lines, members, {}, true);
        // Two in sequence may be parts; chapters come in more ("First Watch", "Second Watch"
        // are a play's speakers).
        if (members.size() < 2) members.clear();
        for (auto& m : members) found.push_back(std::move(m));
        members.shrink_to_fit();
    }
    std::sort(found.begin(), found.end(),
              [](const Candidate& a, const Candidate& b) { return a.line < b.line; });
    std::unordered_map<std::string_view, std::size_t> sizes;
    // The titles a contents list names are a family too (of family ""): parts may group them.
    const auto groupable = [](const Heading& h) {
        return h.rank == HeadingRank::Keyword || h.rank == HeadingRank::Listed;
    };
    for (const auto& c : found) {
        if (groupable(c.heading)) ++sizes[c.heading.family];
    }
    // One pass: a family groups another when each of its members is followed by a member of
    // the same larger family.
    struct Grouping {
        bool groups = true;
        std::optional<std::string_view> below;  // the family below it, once seen
        std::size_t longest = 1;
        std::size_t run = 0;
        int last = 0;
    };
    std::unordered_map<std::string_view, Grouping> grouping;
    for (std::size_t k = 0; k < found.size(); ++k) {
        const Heading& h = found[k].heading;
        if (!h.learned || h.rank != HeadingRank::Keyword) continue;
        Grouping& g = grouping[h.family];
        const std::size_t size = sizes[h.family];
        // Chapters run at least 1, 2, 3 somewhere.
        g.run = g.run > 0 && (h.number == g.last + 1 || h.number == kLastNumber) ? g.run + 1 : 1;
        g.last = h.number;
        g.longest = std::max(g.longest, g.run);
        if (!g.groups) continue;
        if (k + 1 == found.size()) {
            g.groups = false;
            continue;
        }
        const Heading& next = found[k + 1].heading;
        if (!groupable(next) || next.family == h.family || sizes[next.family] <= size ||
            (g.below && *g.below != next.family)) {
            g.groups = false;
        }
        g.below = next.family;
    }
    std::unordered_map<std::string, int> verdict;  // 1 parts, -1 dropped
    for (const auto& [family, g] : grouping) {
        if (g.groups) {
            verdict.emplace(std::string(family), 1);
        } else if (g.longest < kFamilyMembers) {
            // "FIRST WATCH", "SECOND WATCH" are a play's speakers.
            verdict.emplace(std::string(family), -1);
        }
    }
    if (verdict.empty()) return;
    for (auto& c : found) {
        if (!c.heading.learned || c.heading.rank != HeadingRank::Keyword) continue;
        const auto v = verdict.find(c.heading.family);
        if (v != verdict.end() && v->second == 1) c.heading.rank = HeadingRank::Part;
    }
    std::erase_if(found, [&](const Candidate& c) {
        if (!c.heading.learned || c.heading.rank != HeadingRank::Keyword) return false;
        const auto v = verdict.find(c.heading.family);
        return v != verdict.end() && v->second == -1;
    });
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
    name_numbered_families(lines, found);
    keep_learned_families(lines, found);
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

    // A family learned from the book decides only where it outnumbers the numbers and listed
    // titles around it ("FIRST STORY" .. "SEVENTH STORY" inside a collection of tales).
    {
        std::map<std::string, std::size_t> learned;
        for (const auto& c : others) {
            if (c.heading.learned && c.heading.rank == HeadingRank::Keyword) {
                ++learned[c.heading.family];
            }
        }
        const std::size_t rival = std::max({numbered.size(), bare.size(), titles.size()});
        std::erase_if(others, [&](const Candidate& c) {
            return c.heading.learned && c.heading.rank == HeadingRank::Keyword &&
                   learned[c.heading.family] < rival;
        });
    }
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

// A note's mark opening a line: "1.", "[1]", "(1)", "* ". A bracket around anything else is a
// stage direction ("[_Within._]"), not a note.
bool opens_with_note_mark(std::string_view t) {
    // "* A note", not a row of stars between scenes.
    if (t.starts_with("* ")) {
        const std::string_view rest = trim_blanks(t.substr(2));
        return !rest.empty() && rest.front() != '*';
    }
    std::size_t n = t.starts_with('[') || t.starts_with('(') ? 1 : 0;
    const std::size_t digits = n;
    while (n < t.size() && n < digits + 4 && t[n] >= '0' && t[n] <= '9') ++n;
    if (n == digits || n >= t.size()) return false;
    return digits == 1 ? t[n] == ']' || t[n] == ')' : t[n] == '.' || t[n] == ')';
}

// A line that heads end matter: a word the records know (NOTES, GLOSSAR), or in a language of
// no record one or two words in capitals over a numbered list.
bool heads_end_matter(const LineTable& lines, std::size_t i, std::size_t end) {
    const std::string_view t = trimmed(lines[i]);
    if (t.empty() || !fits_width(t, 40) || !stands_alone(lines, i, end)) return false;
    const std::string text = decode_line(t);
    if (is_end_matter(fold(text))) return true;
    std::size_t words = 1;
    bool lower = false;
    std::size_t k = 0;
    while (k < text.size()) {
        const char32_t c = next_code_point(text, k);
        if (c == ' ') ++words;
        if (is_lower(c) || (c >= '0' && c <= '9')) lower = true;
    }
    if (lower || words > 2) return false;
    std::size_t j = i + 1;
    while (j < end && is_blank_line(lines, j)) ++j;
    return j < end && opens_with_note_mark(trimmed(lines[j]));
}

// Where the back matter begins: at end matter after the last chapter, else at the licence. End
// matter found as a unit of its own (FOOTNOTES) leaves the chapters.
std::size_t end_matter_start(const LineTable& lines, HeadingLayout& layout) {
    auto& chapters = layout.chapters;
    std::size_t start = layout.text_end;
    // A unit (FOOTNOTES), or a title (GLOSSARY) over notes, after the last chapter.
    const auto ends = [&](const Candidate& c) {
        if (c.heading.rank == HeadingRank::Unit) {
            return is_end_matter(fold(decode_line(trimmed(lines[c.line]))));
        }
        return c.heading.rank == HeadingRank::Listed && heads_end_matter(lines, c.line, start);
    };
    // Notes followed by a part or volume heading are that part's notes, inside the book.
    const auto heading_follows = [&](std::size_t line) {
        const auto after = [line](const auto& found) {
            return !found.empty() && found.back().line > line;
        };
        return after(layout.parts) || after(layout.volumes);
    };
    while (chapters.size() > 1 && ends(chapters.back()) && !heading_follows(chapters.back().line)) {
        start = chapters.back().line;
        chapters.pop_back();
    }
    if (chapters.empty()) return start;
    const std::size_t last =
        std::max(chapters.back().line, layout.parts.empty() ? 0 : layout.parts.back().line);
    for (std::size_t i = last + 1; i < start; ++i) {
        if (heads_end_matter(lines, i, layout.text_end)) return i;
    }
    return start;
}

// How a line is set: 1 in capitals, 2 in title case (each word but the small ones opening with
// a capital), 0 otherwise or when it reads as a sentence.
int title_shape(std::string_view t) {
    if (t.empty() || t.back() == '.' || t.back() == ',' || t.back() == ';' || t.back() == '!' ||
        t.back() == '?' || t.back() == ':') {
        return 0;
    }
    const std::string text = decode_line(t);
    bool lower = false;
    bool upper = false;
    bool word_start = true;
    bool title_case = true;
    std::size_t i = 0;
    std::size_t word_begin = 0;
    while (i < text.size()) {
        const std::size_t at = i;
        const char32_t c = next_code_point(text, i);
        if (c == ' ') {
            word_start = true;
            word_begin = i;
            continue;
        }
        if (c >= '0' && c <= '9') return 0;
        if (is_lower(c)) lower = true;
        if (is_upper(c)) upper = true;
        if (word_start && is_letter(c)) {
            if (is_lower(c)) {
                const std::size_t end = std::min(text.find(' ', at), text.size());
                if (!is_small_title_word(
                        std::string_view(text).substr(word_begin, end - word_begin))) {
                    title_case = false;
                }
            }
            word_start = false;
        }
    }
    if (!upper) return 0;
    if (!lower) return 1;
    return title_case ? 2 : 0;
}

// Chapters headed by titles alone, in a book with no numbers and no contents list to find them
// by: lines set in capitals or title case that stand alone, with more blank lines before than
// after, alike in how they are set and spaced, spread a chapter apart through the book.
std::vector<Candidate> title_lines(const LineTable& lines, std::size_t end,
                                   const std::vector<Candidate>& found) {
    constexpr std::size_t kMostBlanks = 6;
    // The headings kept stay; a line read as a learned family that was dropped ("EN FLOD",
    // "NA I") may be a title.
    std::unordered_map<std::size_t, bool> taken;
    for (const auto& c : found) taken.emplace(c.line, true);
    struct Title {
        std::size_t line;
        std::size_t kind;    // see title_shape
        std::size_t before;  // blank lines above
    };
    std::vector<Title> titles;
    std::map<std::size_t, std::size_t> kinds;
    for (std::size_t i = 1; i < end; ++i) {
        const std::string_view t = trimmed(lines[i]);
        if (t.empty() || !fits_width(t, kLongestName) || !is_blank_line(lines, i + 1)) continue;
        std::size_t before = 0;
        while (before < i && before < kMostBlanks && is_blank_line(lines, i - before - 1)) ++before;
        std::size_t after = 0;
        while (i + after + 1 < end && after < kMostBlanks && is_blank_line(lines, i + after + 1)) {
            ++after;
        }
        if (before < 2 || before <= after || taken.contains(i)) continue;
        const int shape = title_shape(t);
        if (shape == 0) continue;
        // Over a block of short lines it heads a list (a contents list in a language of no
        // record), not a chapter.
        std::size_t list = i + after + 1;
        while (list < end && !is_blank_line(lines, list) &&
               fits_width(trimmed(lines[list]), kLongestName)) {
            ++list;
        }
        if (list - (i + after + 1) >= kFamilyMembers) continue;
        titles.push_back({i, static_cast<std::size_t>(shape), before});
        ++kinds[static_cast<std::size_t>(shape)];
    }
    std::size_t best = 0;
    std::size_t most = 0;
    for (const auto& [kind, count] : kinds) {
        if (count > most) best = kind, most = count;
    }
    std::vector<Candidate> out;
    if (most < kFamilyMembers) return out;
    // The usual spacing above them; a title page's lines stand closer to the text (the first
    // chapter, after the front matter, may have more).
    std::map<std::size_t, std::size_t> spacing;
    for (const auto& title : titles) {
        if (title.kind == best) ++spacing[title.before];
    }
    std::size_t usual = 0;
    most = 0;
    for (const auto& [before, count] : spacing) {
        if (count > most) usual = before, most = count;
    }
    std::vector<std::size_t> gaps;
    std::size_t previous = 0;
    for (const auto& title : titles) {
        if (title.kind != best || title.before < usual) continue;
        if (!out.empty())
            gaps.push_back(text_between(lines, previous, title.line, kShortestChapter));
        previous = title.line;
        out.push_back(
            {title.line, Heading{HeadingRank::Listed, "", static_cast<int>(out.size()) + 1, true}});
    }
    const auto middle = gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2);
    std::nth_element(gaps.begin(), middle, gaps.end());
    if (out.size() < kFamilyMembers || *middle < kShortestChapter) out.clear();
    return out;
}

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
    const std::size_t text_end = find_text_end(lines);
    ContentsEvidence evidence = find_contents_evidence(lines, text_end);
    const auto layout_with = [&](const ContentsEvidence& listed) {
        HeadingLayout found = layout_from(
            lines, with_listed(scan(lines, text_end, patterns, true), listed), text_end);
        // A book set without blank lines around its headings still has them.
        if (found.chapters.empty()) {
            found = layout_from(lines, with_listed(scan(lines, text_end, patterns, false), listed),
                                text_end);
        }
        return found;
    };
    HeadingLayout layout = layout_with(evidence);
    // Where no chapter word decides and no list stands under its heading word, a list known by
    // its shape alone names the chapters (looked for only here: it reads every line of the
    // book that stands apart).
    const bool chapter_words =
        std::any_of(layout.chapters.begin(), layout.chapters.end(), [](const Candidate& c) {
            return c.heading.rank == HeadingRank::Keyword && !c.heading.learned;
        });
    if (!chapter_words && evidence.first == evidence.end && patterns.empty()) {
        if (ContentsEvidence shaped = find_contents_by_shape(lines, text_end);
            !shaped.titles.empty()) {
            evidence = std::move(shaped);
            layout = layout_with(evidence);
        }
    }
    // Without chapter headings (parts at most), and without a contents list naming them,
    // chapters may be headed by their titles alone.
    const bool only_parts =
        std::all_of(layout.chapters.begin(), layout.chapters.end(), [](const Candidate& c) {
            return c.heading.rank == HeadingRank::Part || c.heading.learned;
        });
    if (only_parts && evidence.titles.empty() && patterns.empty()) {
        // The headings found stand (parts); the book is read again only where titles are.
        std::vector<Candidate> kept = layout.chapters;
        kept.insert(kept.end(), layout.parts.begin(), layout.parts.end());
        auto titles = title_lines(lines, text_end, kept);
        if (titles.size() > layout.chapters.size()) {
            std::vector<Candidate> found = scan(lines, text_end, patterns, true);
            // Titles read as a learned family are titles; a learned family fewer than the
            // titles ("ČÁST I", "I. DAĻA") groups them.
            std::unordered_map<std::size_t, bool> title_at;
            for (const auto& t : titles) title_at.emplace(t.line, true);
            std::erase_if(found, [&](const Candidate& c) { return title_at.contains(c.line); });
            // The learned families kept ("I. DAĻA", a numbered title when read alone) are parts.
            std::unordered_map<std::size_t, const Heading*> learned_at;
            for (const auto& c : kept) {
                if (c.heading.learned) learned_at.emplace(c.line, &c.heading);
            }
            for (auto& c : found) {
                if (const auto at = learned_at.find(c.line); at != learned_at.end()) {
                    c.heading = *at->second;
                }
                if (c.heading.learned) c.heading.rank = HeadingRank::Part;
            }
            found.insert(found.end(), titles.begin(), titles.end());
            std::sort(found.begin(), found.end(),
                      [](const Candidate& a, const Candidate& b) { return a.line < b.line; });
            layout = layout_from(lines, std::move(found), text_end);
        }
    }
    layout.back_start = end_matter_start(lines, layout);
    layout.scheme = describe_scheme(lines, layout);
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
                    short_lines = short_lines && fits_width(trimmed(lines[k]), kLongestNameLine);
                    ++k;
                }
                const std::string_view last = trimmed(lines[k - 1]);
                const bool alone = k >= end || is_blank_line(lines, k);
                const bool one_line = k == j + 1;
                // Several sentences over the lines are a short paragraph of prose, not a name.
                const auto sentence_ends = [&](std::string_view t) {
                    std::size_t count = 0;
                    for (std::size_t c = 0; c + 1 < t.size(); ++c) {
                        if ((t[c] == '.' || t[c] == '!' || t[c] == '?') && t[c + 1] == ' ') ++count;
                    }
                    // Chinese and Japanese close sentences with full stops of their own, and
                    // no blank follows them.
                    for (const std::string_view stop : {"\u3002", "\uFF01", "\uFF1F"}) {
                        for (auto at = t.find(stop); at != std::string_view::npos;
                             at = t.find(stop, at + stop.size())) {
                            ++count;
                        }
                    }
                    const bool closed =
                        !t.empty() && (t.back() == '.' || t.back() == '!' || t.back() == '?');
                    return count + (closed ? 1 : 0);
                };
                std::size_t sentences = 0;
                for (std::size_t m = j; m < k && !one_line; ++m)
                    sentences += sentence_ends(trimmed(lines[m]));
                // A wrapped name stands close below its heading, not after blank lines, and the
                // chapter's text follows it.
                std::size_t text = k;
                while (text < end && is_blank_line(lines, text)) ++text;
                const bool close = j <= found.line + 2 && text < end;
                // A name of two lines may be a sentence ("Comment Candide ... / d'icelui."); three
                // lines closed as a sentence are the chapter's first paragraph.
                const std::size_t most_sentences = k - j >= kNameLines ? 0 : 1;
                if (alone &&
                    (one_line ? fits_width(name, kLongestName)
                              : short_lines && close && sentences <= most_sentences) &&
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
    return plan_whole_book(lines, layout, answer, find_book_facts(lines, layout));
}

WholeBookPlan plan_whole_book(const LineTable& lines, const HeadingLayout& layout,
                              std::int64_t answer, BookFacts facts) {
    WholeBookPlan plan;
    plan.contents_lines = layout.contents_lines;
    plan.scheme = layout.scheme;
    plan.facts = std::move(facts);
    const std::size_t n = lines.size();
    // A layout made by hand (tests) may leave the back matter's start unset.
    const std::size_t back_start = layout.back_start > 0 && layout.back_start <= layout.text_end
                                       ? layout.back_start
                                       : layout.text_end;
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
    const std::size_t headings =
        layout.chapters.size() + layout.parts.size() + layout.volumes.size();
    // As the classic line store stops at 100000 lines: no book has that many chapters, and a file
    // that seems to (a list of headings alone) would hold a page record and a page file for each.
    if (headings > kMostWholeBookPages) {
        throw ConversionFailure(FailureKind::TooManyChapters,
                                "The book has " + std::to_string(headings) +
                                    " chapter and part headings; a whole-book conversion makes "
                                    "at most " +
                                    std::to_string(kMostWholeBookPages) + " pages.");
    }
    marks.reserve(headings);
    for (const auto& c : layout.chapters) marks.push_back({c.line, 0});
    for (const auto& p : layout.parts) marks.push_back({p.line, 1});
    for (const auto& v : layout.volumes) marks.push_back({v.line, 2});
    std::sort(marks.begin(), marks.end(),
              [](const Mark& a, const Mark& b) { return a.line < b.line; });

    plan.pages.reserve(marks.size() + 2);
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
        const std::size_t end = k + 1 < marks.size() ? marks[k + 1].line : back_start;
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

    if (has_text(back_start, n)) {
        plan.pages.push_back({PageKind::BackMatter,
                              std::max(book, 1),
                              -1,
                              "Back Matter",
                              "",
                              "BackMatter",
                              back_start,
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

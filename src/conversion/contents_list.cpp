#include "conversion/contents_list.h"

#include <algorithm>
#include <unordered_map>

#include "conversion/heading_words.h"
#include "conversion/headings.h"
#include "conversion/roman_numerals.h"
#include "io/text.h"
#include "io/utf8.h"

namespace bookloom {
namespace {

// Blank lines that end a contents list once it has entries.
constexpr std::size_t kListEndBlanks = 3;
// Longer lines are text, not entries or titles.
constexpr std::size_t kLongestEntry = 120;

bool blank(const LineTable& lines, std::size_t i) {
    return i >= lines.size() || trim_blanks(lines[i]).empty();
}

bool is_number_word(std::string_view word) {
    if (word.empty()) return false;
    if (std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return true;
    }
    return std::all_of(word.begin(), word.end(), [](char c) {
        return c == 'I' || c == 'V' || c == 'X' || c == 'L' || c == 'C' || c == 'D' || c == 'M';
    });
}

// True when a and b differ by at most one letter added, dropped or changed ("COUTERPARTS" and
// "COUNTERPARTS", "ΕΙΔΕ ΓΡΟΣ" and "ΕΙΔΕ ΓΕΡΟΣ"); keys shorter than this many bytes must match
// exactly.
constexpr std::size_t kShortestFuzzyKey = 6;
bool one_letter_apart(std::string_view a, std::string_view b) {
    if (a.size() > b.size()) std::swap(a, b);
    // A letter is up to four bytes: the count of letters decides below.
    if (a.size() < kShortestFuzzyKey || b.size() - a.size() > 4) return false;
    std::size_t start = 0;
    while (start < a.size() && a[start] == b[start]) ++start;
    std::size_t end_a = a.size();
    std::size_t end_b = b.size();
    // The common start ends, and the common end begins, between characters: "ΓΡΟΣ" and "ΓΕΡΟΣ"
    // share the first byte of Ρ and Ε.
    while (start > 0 && start < a.size() && is_continuation_byte(a[start])) --start;
    while (end_a > start && end_b > start && a[end_a - 1] == b[end_b - 1]) --end_a, --end_b;
    while (end_a < a.size() && is_continuation_byte(a[end_a])) ++end_a, ++end_b;
    // What is left between the common start and end: one character at most on either side.
    const auto characters = [](std::string_view t) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < t.size(); ++n) (void)next_code_point(t, i);
        return n;
    };
    const std::size_t in_a = characters(a.substr(start, end_a - start));
    const std::size_t in_b = characters(b.substr(start, end_b - start));
    return in_a <= 1 && in_b <= 1 && in_a + in_b > 0;
}

}  // namespace

std::string contents_key(std::string_view line) {
    const std::string_view trimmed = trim_blanks(line);
    // Most lines are ASCII: folded as they are read, without the copies.
    const bool ascii = std::all_of(trimmed.begin(), trimmed.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const std::string decoded = ascii ? std::string() : fold(decode_line(trimmed));
    const std::string_view folded = ascii ? trimmed : std::string_view(decoded);
    // Words of letters and digits only, one blank apart; marks, quotes, dashes and leaders drop
    // out. Built in one pass: a contents list may have thousands of entries.
    std::string key;
    key.reserve(folded.size());
    std::size_t first_end = std::string::npos;  // where the first word ends
    std::size_t last_start = 0;                 // where the last word starts
    std::size_t words = 0;
    bool in_word = false;
    const auto open_word = [&] {
        if (in_word) return;
        if (!key.empty()) key += ' ';
        if (words == 1) first_end = key.size() - 1;
        last_start = key.size();
        ++words;
        in_word = true;
    };
    std::size_t i = 0;
    while (i < folded.size()) {
        if (static_cast<unsigned char>(folded[i]) < 0x80) {
            char c = folded[i++];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
                open_word();
                key += c;
            } else if (c != '\'') {
                in_word = false;
            }
            continue;
        }
        const char32_t c = next_code_point(folded, i);
        if (is_letter(c) || (c >= U'0' && c <= U'9')) {
            open_word();
            append_utf8(key, c);
        } else if (c != U'\'' && c != U'\u2019') {  // "Mowgli's" and "MOWGLI’S" meet
            in_word = false;
        }
    }
    // Without a leading number ("1. --", "XII.") and a trailing page number.
    if (words >= 2 && std::isdigit(static_cast<unsigned char>(key[last_start])) &&
        is_number_word(std::string_view(key).substr(last_start))) {
        key.resize(last_start - 1);
        --words;
    }
    if (words >= 2 && first_end != std::string::npos &&
        is_number_word(std::string_view(key).substr(0, first_end))) {
        key.erase(0, first_end + 1);
    }
    return key;
}

namespace {

struct Entry {
    std::string key;
    bool numbered = false;  // a heading of its own kind ("Canto I.")
    int number = 0;
};

// The number an entry opens with and closes with a stop, a colon or a bracket ("IV. Name",
// "12) Name"); 0 for none.
int leading_number(std::string_view t) {
    const std::size_t end = t.find_first_of(" \t");
    if (end == std::string_view::npos || end < 2) return 0;
    std::string_view token = t.substr(0, end);
    const char stop = token.back();
    if (stop != '.' && stop != ':' && stop != ')') return 0;
    token.remove_suffix(1);
    if (token.size() <= 3 &&
        std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        int value = 0;
        for (const char c : token) value = value * 10 + (c - '0');
        return value;
    }
    return roman_value(token);
}

Entry entry_of(std::string_view t) {
    const auto as_heading = classify_heading(t);
    Entry entry{contents_key(t), false, 0};
    if (as_heading && as_heading->rank != HeadingRank::Unit) {
        entry.numbered = true;
        entry.number = as_heading->number;
    } else if (const int number = leading_number(t); number > 0) {
        // A numbered entry names a numbered chapter, its title the chapter's name ("I. Jendela
        // tua" over "I" and "Jendela tua" in the text), never a chapter of its own.
        entry.numbered = true;
        entry.number = number;
    }
    return entry;
}

// A line a listed title may stand on elsewhere: a paragraph's first line, or its last below a
// short line (a number or a running title over the title), never the end of a paragraph of
// prose ("... digué matí.").
bool stands_apart(const LineTable& lines, std::size_t k) {
    constexpr std::size_t kLongestLineAbove = 60;
    if (k == 0 || blank(lines, k - 1)) return true;
    if (!blank(lines, k + 1)) return false;
    const std::string_view above = trim_blanks(lines[k - 1]);
    return fits_width(above, kLongestLineAbove);
}

// The entries' titles found again standing apart outside [first, end), in book order.
ContentsEvidence match_entries(const LineTable& lines, std::size_t text_end, std::size_t first,
                               std::size_t end, const std::vector<Entry>& entries);

// Fewest entries a list known by its shape alone has, and the longest such entry in columns.
constexpr std::size_t kFewestShapedEntries = 3;
constexpr std::size_t kLongestShapedEntry = 60;

}  // namespace

ContentsEvidence find_contents_by_shape(const LineTable& lines, std::size_t text_end) {
    // The blocks of short lines, as [first, end) runs.
    std::vector<std::pair<std::size_t, std::size_t>> blocks;
    for (std::size_t i = 0; i < text_end; ++i) {
        if (blank(lines, i) || (i > 0 && !blank(lines, i - 1))) continue;
        std::size_t e = i;
        while (e < text_end && !blank(lines, e)) {
            const std::string_view t = trim_blanks(lines[e]);
            if (!fits_width(t, kLongestShapedEntry)) break;
            ++e;
        }
        if (e - i >= kFewestShapedEntries && blank(lines, e)) blocks.emplace_back(i, e);
        i = e;
    }
    if (blocks.empty()) return {};
    // The keys of every line standing apart outside the blocks, once.
    std::unordered_map<std::string, std::size_t> apart;  // key -> how many lines
    {
        std::size_t b = 0;
        for (std::size_t k = 0; k < text_end; ++k) {
            while (b < blocks.size() && blocks[b].second <= k) ++b;
            if (b < blocks.size() && k >= blocks[b].first) continue;
            const std::string_view t = trim_blanks(lines[k]);
            if (t.empty() || t.size() > kLongestEntry || !stands_apart(lines, k)) continue;
            ++apart[contents_key(t)];
        }
    }
    // Most entries come again; a stanza or an address does not.
    const auto most_found = [](std::size_t found, std::size_t entries) {
        return found >= kFewestShapedEntries && 2 * found >= entries;
    };
    for (const auto& [first, end] : blocks) {
        // By the keys alone first: a block of verse costs no more than its keys.
        std::size_t keys = 0;
        std::size_t found = 0;
        for (std::size_t i = first; i < end; ++i) {
            const std::string key = contents_key(lines[i]);
            if (key.empty()) continue;
            ++keys;
            if (apart.contains(key)) ++found;
        }
        if (!most_found(found, keys)) continue;
        // Numbered entries name numbered chapters, not titles.
        std::vector<Entry> entries;
        found = 0;
        for (std::size_t i = first; i < end; ++i) {
            Entry entry = entry_of(trim_blanks(lines[i]));
            if (entry.key.empty()) continue;
            if (!entry.numbered && apart.contains(entry.key)) ++found;
            entries.push_back(std::move(entry));
        }
        if (!most_found(found, entries.size())) continue;
        // A short line right above, apart, is the list's heading in a language of no record.
        std::size_t heading = first;
        if (first >= 2 && !blank(lines, first - 2) && (first == 2 || blank(lines, first - 3)) &&
            fits_width(trim_blanks(lines[first - 2]), kLongestShapedEntry)) {
            heading = first - 2;
        }
        ContentsEvidence evidence = match_entries(lines, text_end, heading, end, entries);
        if (evidence.titles.size() >= kFewestShapedEntries) return evidence;
    }
    return {};
}

ContentsEvidence find_contents_evidence(const LineTable& lines, std::size_t text_end) {
    std::size_t heading = text_end;
    bool blank_above = true;  // carried along: every line asks
    for (std::size_t i = 0; i < text_end; ++i) {
        const std::string_view t = trim_blanks(lines[i]);
        const bool after_blank = blank_above;
        blank_above = t.empty();
        if (t.empty() || !after_blank || t.size() > 60 || !blank(lines, i + 1)) continue;
        if (is_contents_heading(fold(decode_line(t)))) {
            heading = i;
            break;
        }
    }
    if (heading == text_end) return {};

    // The list's lines: up to a few blank lines once it has begun, or a line of text.
    std::vector<std::size_t> list_lines;
    std::size_t blanks = 0;
    std::size_t end = heading + 1;
    for (std::size_t i = heading + 1; i < text_end; ++i) {
        const std::string_view t = trim_blanks(lines[i]);
        if (t.empty()) {
            if (++blanks >= kListEndBlanks && !list_lines.empty()) break;
            continue;
        }
        blanks = 0;
        if (t.size() > kLongestEntry) break;
        list_lines.push_back(i);
        end = i + 1;
    }
    // Where most entries have a blank line after them, an entry that wraps runs on over the
    // lines below it; otherwise each line is an entry.
    std::size_t spaced = 0;
    for (const std::size_t i : list_lines) spaced += blank(lines, i + 1) ? 1 : 0;
    const bool wrapped_entries = 2 * spaced > list_lines.size();
    std::vector<Entry> entries;
    for (std::size_t k = 0; k < list_lines.size(); ++k) {
        const std::size_t i = list_lines[k];
        if (wrapped_entries && k > 0 && list_lines[k - 1] + 1 == i) continue;
        Entry entry = entry_of(trim_blanks(lines[i]));
        if (!entry.key.empty()) entries.push_back(std::move(entry));
    }
    return match_entries(lines, text_end, heading, end, entries);
}

namespace {

ContentsEvidence match_entries(const LineTable& lines, std::size_t text_end, std::size_t heading,
                               std::size_t end, const std::vector<Entry>& entries) {
    ContentsEvidence evidence;
    evidence.first = heading;
    evidence.end = end;
    if (entries.empty()) return evidence;

    std::size_t longest = 0;
    std::unordered_map<std::string_view, std::size_t> wanted;  // key -> its number
    wanted.reserve(entries.size());
    for (const auto& e : entries) {
        if (!e.numbered) wanted.emplace(e.key, wanted.size());
        longest = std::max(longest, e.key.size());
    }
    // Every line of its own outside the list whose key an entry has, as (key, line) in book
    // order within each key.
    std::vector<std::pair<std::size_t, std::size_t>> places;
    for (std::size_t k = 0; k < text_end; ++k) {
        if (k >= heading && k < end) continue;
        const std::string_view t = trim_blanks(lines[k]);
        if (t.empty() || t.size() > 2 * longest + 16) continue;
        if (!stands_apart(lines, k)) continue;
        const auto found = wanted.find(contents_key(t));
        if (found != wanted.end()) places.emplace_back(found->second, k);
    }
    std::sort(places.begin(), places.end());
    // Each entry at its first place after the one before: the book follows its list, which
    // stands before the text or after it.
    std::size_t after = heading < text_end / 2 ? end - 1 : 0;
    for (std::size_t e = 0; e < entries.size(); ++e) {
        if (entries[e].numbered) continue;
        const std::size_t id = wanted.find(entries[e].key)->second;
        const auto at = std::upper_bound(places.begin(), places.end(), std::make_pair(id, after));
        std::size_t line = 0;
        if (at != places.end() && at->first == id) {
            line = at->second;
        } else {
            // An entry misspelt by a letter: the first line standing alone a letter apart from
            // it, before the next entry's place.
            std::size_t bound = text_end;
            for (std::size_t n = e + 1; n < entries.size() && bound == text_end; ++n) {
                if (entries[n].numbered) continue;
                const std::size_t next = wanted.find(entries[n].key)->second;
                const auto there =
                    std::upper_bound(places.begin(), places.end(), std::make_pair(next, after));
                if (there != places.end() && there->first == next) bound = there->second;
            }
            for (std::size_t k = after + 1; k < bound && line == 0; ++k) {
                if (k >= heading && k < end) continue;
                const std::string_view t = trim_blanks(lines[k]);
                if (t.empty() || t.size() > 2 * longest + 16) continue;
                if (!stands_apart(lines, k)) continue;
                if (one_letter_apart(contents_key(t), entries[e].key)) line = k;
            }
            if (line == 0) continue;
        }
        // A title listed over chapters numbered from 1 again heads a part ("INFERNO").
        const bool part =
            e + 1 < entries.size() && entries[e + 1].numbered && entries[e + 1].number == 1;
        evidence.titles.push_back({line, part});
        after = line;
    }
    // A title with no text before the next one names a group of them ("WALDEN" over its
    // chapters), not a chapter.
    std::vector<ContentsEvidence::Title> kept;
    for (std::size_t k = 0; k < evidence.titles.size(); ++k) {
        const auto& title = evidence.titles[k];
        if (!title.part && k + 1 < evidence.titles.size()) {
            bool text = false;
            for (std::size_t j = title.line + 1; j < evidence.titles[k + 1].line && !text; ++j) {
                text = !blank(lines, j);
            }
            if (!text) continue;
        }
        kept.push_back(title);
    }
    evidence.titles = std::move(kept);
    // One title over a run of chapters is the front matter's last item, not a level of parts.
    const auto parts = std::count_if(evidence.titles.begin(), evidence.titles.end(),
                                     [](const ContentsEvidence::Title& t) { return t.part; });
    if (parts < 2) {
        for (auto& title : evidence.titles) title.part = false;
    }
    return evidence;
}

}  // namespace

}  // namespace bookloom

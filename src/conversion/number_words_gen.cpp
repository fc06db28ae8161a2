// Writes the number-word table the heading rules read: every spell-out rule set (cardinal and
// ordinal, each gender, case and plural form) of every locale ICU carries, for 1 to 999, folded
// as headings are. Run at build time, so a run of the converter pays nothing for it.
//
// The table is stored front-coded: the words sorted, each written as the length it shares with
// the word before and the rest, in blocks of kBlock whose first word is written whole. A lookup
// binary-searches the block heads and decodes one block. That keeps the table near a tenth of
// the plain word list, with no start-up work.
#include <unicode/locid.h>
#include <unicode/normlzr.h>
#include <unicode/rbnf.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "io/utf8.h"

namespace {

constexpr int kLargest = 999;
constexpr std::size_t kBlock = 16;

// Books print the words with hyphens, blanks or neither; the table holds them with single
// blanks, and lookups fold the same way.
std::string normalise(const std::string& folded) {
    std::string out;
    for (char c : folded) {
        const bool gap = c == ' ' || c == '-' || c == '\'';
        if (gap) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string spelt(const icu::UnicodeString& text) {
    icu::UnicodeString clean;
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        i += U16_LENGTH(c);
        // Soft hyphens and joiners some rules put inside compounds.
        if (c == 0xAD || c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060) continue;
        if (c == 0x2010 || c == 0x2011) {
            clean.append(static_cast<UChar32>('-'));
            continue;
        }
        clean.append(c);
    }
    std::string utf8;
    clean.toUTF8String(utf8);
    return normalise(bookloom::fold(utf8));
}

// A C++ string literal of any bytes: printable ASCII as it is, the rest in three-digit octal.
void literal(std::ostream& out, const std::string& bytes) {
    out << '"';
    std::size_t column = 0;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
            out << c;
            ++column;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out << buf;
            column += 4;
        }
        if (column >= 96) {
            out << "\"\n\"";
            column = 0;
        }
    }
    out << '"';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: number_words_gen OUTPUT.inc\n";
        return 2;
    }
    // word -> value -> how many rule sets say so
    std::map<std::string, std::map<int, int>> votes;
    std::set<std::string> languages;
    int32_t count = 0;
    const icu::Locale* locales = icu::Locale::getAvailableLocales(count);
    std::set<std::string> seen_rules;
    for (int32_t l = 0; l < count; ++l) {
        UErrorCode status = U_ZERO_ERROR;
        icu::RuleBasedNumberFormat format(icu::URBNF_SPELLOUT, locales[l], status);
        if (U_FAILURE(status)) continue;
        // Regional locales mostly share their language's rules; read each rule text once.
        icu::UnicodeString rules_text = format.getRules();
        std::string rules_key;
        rules_text.toUTF8String(rules_key);
        if (!seen_rules.insert(rules_key).second) continue;
        languages.insert(locales[l].getLanguage());
        for (int32_t r = 0; r < format.getNumberOfRuleSetNames(); ++r) {
            const icu::UnicodeString name = format.getRuleSetName(r);
            std::string rule_set;
            name.toUTF8String(rule_set);
            // Years ("nineteen oh five") and numbering styles that spell digits one by one are
            // no chapter numbers.
            if (rule_set.find("year") != std::string::npos) continue;
            for (int n = 1; n <= kLargest; ++n) {
                icu::UnicodeString text;
                UErrorCode s = U_ZERO_ERROR;
                icu::FieldPosition position;
                format.format(static_cast<int32_t>(n), name, text, position, s);
                if (U_FAILURE(s)) break;
                const std::string word = spelt(text);
                if (word.empty() || word.size() > 80) continue;
                ++votes[word][n];
            }
        }
    }
    struct Row {
        std::string word;
        int value;
        int other;
    };
    std::vector<Row> table;
    table.reserve(votes.size());
    for (const auto& [word, values] : votes) {
        // A word two rule sets read differently takes the reading most of them give, the
        // smaller number on a tie, and keeps the next one beside it (Spanish TRECE is 13,
        // Croatian TREĆE folds to it and is 3): the headings' sequence chooses.
        int best = 0;
        int most = 0;
        for (const auto& [value, n] : values) {
            if (n > most) best = value, most = n;
        }
        int other = 0;
        most = 0;
        for (const auto& [value, n] : values) {
            if (value != best && n > most) other = value, most = n;
        }
        table.push_back({word, best, other});
    }

    std::ofstream out(argv[1], std::ios::binary);
    out << "// Generated by number_words_gen from ICU's spell-out rules; do not edit.\n"
        << "// " << table.size() << " words from " << languages.size() << " languages.\n"
        << "constexpr std::size_t kNumberWordBlock = " << kBlock << ";\n"
        << "constexpr std::size_t kNumberWordCount = " << table.size() << ";\n";
    // Each entry: a byte of shared length, a byte of rest length, the rest, two bytes of value
    // and two of the other reading (0 for none).
    std::string blob;
    std::vector<std::size_t> heads;
    std::string previous;
    for (std::size_t k = 0; k < table.size(); ++k) {
        const auto& [word, value, other] = table[k];
        std::size_t shared = 0;
        if (k % kBlock == 0) {
            heads.push_back(blob.size());
        } else {
            while (shared < previous.size() && shared < word.size() && shared < 255 &&
                   previous[shared] == word[shared]) {
                ++shared;
            }
        }
        const std::string rest = word.substr(shared);
        blob += static_cast<char>(shared);
        blob += static_cast<char>(rest.size());
        blob += rest;
        blob += static_cast<char>(value & 0xFF);
        blob += static_cast<char>(value >> 8);
        blob += static_cast<char>(other & 0xFF);
        blob += static_cast<char>(other >> 8);
        previous = word;
    }
    out << "constexpr std::size_t kNumberWordBytes = " << blob.size() << ";\n";
    out << "constexpr char kNumberWordData[] =\n";
    literal(out, blob);
    out << ";\n";
    out << "constexpr std::uint32_t kNumberWordHeads[] = {\n";
    for (std::size_t k = 0; k < heads.size(); ++k) {
        out << heads[k] << (k % 12 == 11 ? ",\n" : ",");
    }
    out << "};\n";
    return out ? 0 : 1;
}

#include <algorithm>
#include <cctype>
#include <map>

#include "conversion/heading_words.h"
#include "conversion/roman_numerals.h"
#include "conversion/whole_book.h"
#include "io/text.h"
#include "io/utf8.h"

namespace bookloom {
namespace {

// How a heading writes its number: <number>, <roman>, <word> or <chinese>.
std::string number_kind(std::string_view word) {
    // Without a footnote mark ("XXII[1].") and the stops after it.
    if (const auto mark = word.find('['); mark != std::string_view::npos && mark > 0) {
        word = word.substr(0, mark);
    }
    while (!word.empty() && (word.back() == '.' || word.back() == ':' || word.back() == ',')) {
        word.remove_suffix(1);
    }
    if (!word.empty() &&
        std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return "<number>";
    }
    std::string upper(word);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (!upper.empty() && roman_value(upper) > 0) return "<roman>";
    return "<word>";
}

// The words of UTF-8 text, split at blanks and ideographic spaces.
std::vector<std::string_view> words_of(std::string_view text) {
    constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
    std::vector<std::string_view> words;
    while (!text.empty()) {
        text = trim_blanks(text);
        const std::size_t end =
            std::min({text.find_first_of(" \t"), text.find(kIdeographicSpace), text.size()});
        if (end > 0) words.push_back(text.substr(0, end));
        text.remove_prefix(end);
        if (text.starts_with(kIdeographicSpace)) text.remove_prefix(kIdeographicSpace.size());
    }
    return words;
}

// The template a heading follows, from its own line: "CHAPITRE <roman>", "<word> KAPITEL",
// "第<chinese>回", "<number>. <title>".
std::string template_of(std::string_view line, const Heading& heading) {
    const std::string text = decode_line(trim_blanks(line));
    const auto words = words_of(text);
    switch (heading.rank) {
        case HeadingRank::Listed:
            return "titles from the contents list";
        case HeadingRank::Custom:
            return "--heading";
        case HeadingRank::Unit: {
            // "THE PROLOGUE." is a prologue.
            std::string_view word = words.empty() ? std::string_view() : words.front();
            if (words.size() > 1 && fold(word) == "THE") word = words[1];
            while (!word.empty() && (word.back() == '.' || word.back() == ':')) {
                word.remove_suffix(1);
            }
            return std::string(word);
        }
        case HeadingRank::Bare:
            // The number among its marks ("— I —", "[ 12 ]").
            for (std::string_view w : words) {
                while (!w.empty() && !std::isalnum(static_cast<unsigned char>(w.front()))) {
                    w.remove_prefix(1);
                }
                while (!w.empty() && !std::isalnum(static_cast<unsigned char>(w.back()))) {
                    w.remove_suffix(1);
                }
                if (!w.empty()) return number_kind(w);
            }
            return {};
        case HeadingRank::Numbered:
            return (words.empty() ? std::string() : number_kind(words.front())) + ". <title>";
        case HeadingRank::Part:
        case HeadingRank::Keyword:
            break;
    }
    if (heading.family.empty()) return "titles from the contents list";
    if (heading.family.starts_with("\xE7\xAC\xAC")) {
        return "\xE7\xAC\xAC<chinese>" + heading.family.substr(3);
    }
    if (words.size() < 2) return text;
    // The keyword first, or the number first ("ERSTES KAPITEL").
    if (fold(words[0]) == heading.family) {
        std::string out(words[0]);
        if (words[1] == "the" || words[1] == "The" || words[1] == "THE") {
            return out + " " + std::string(words[1]) + " <word>";
        }
        return out + " " + number_kind(words[1]);
    }
    std::string second(words[1]);
    while (!second.empty() && (second.back() == '.' || second.back() == ':')) second.pop_back();
    if (const auto bracket = second.find('['); bracket != std::string::npos) second.resize(bracket);
    return "<word> " + second;
}

struct Family {
    std::string name;
    std::size_t count = 0;
};

// The families of a level, the most common first. A family is one heading word (or one kind
// of numbering), shown in the template most of its members follow ("CHAPITRE PREMIER" and
// "CHAPITRE II" are one family).
std::vector<Family> families_of(const LineTable& lines,
                                const std::vector<HeadingLayout::Found>& found) {
    struct Members {
        std::size_t count = 0;
        std::map<std::string, std::size_t> templates;
    };
    std::map<std::pair<HeadingRank, std::string>, Members> by_family;
    std::vector<std::pair<HeadingRank, std::string>> order;
    // The template is read from the first members of each family: enough to see how most of
    // them are written, and the time stays small with hundreds of thousands of headings.
    constexpr std::size_t kSampled = 64;
    for (const auto& f : found) {
        // The user's patterns are one family, whatever lines they matched.
        const auto key = std::make_pair(
            f.heading.rank, f.heading.rank == HeadingRank::Custom ? "" : f.heading.family);
        auto& members = by_family[key];
        if (members.count++ == 0) order.push_back(key);
        if (members.count <= kSampled) ++members.templates[template_of(lines[f.line], f.heading)];
    }
    std::vector<Family> out;
    for (const auto& key : order) {
        const auto& members = by_family[key];
        const auto most =
            std::max_element(members.templates.begin(), members.templates.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
        out.push_back({most->first, members.count});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Family& a, const Family& b) { return a.count > b.count; });
    return out;
}

std::string describe(const Family& f) {
    if (f.name == "titles from the contents list") {
        return f.name + " x " + std::to_string(f.count);
    }
    return "\"" + f.name + "\" x " + std::to_string(f.count);
}

}  // namespace

std::string describe_scheme(const LineTable& lines, const HeadingLayout& layout) {
    if (layout.chapters.empty()) return std::string(kNothingFound);
    const auto chapters = families_of(lines, layout.chapters);
    std::string scheme = "chapters: " + describe(chapters.front());
    for (std::size_t k = 1; k < chapters.size(); ++k) scheme += " + " + describe(chapters[k]);
    const auto level = [&](const std::vector<HeadingLayout::Found>& found, const char* what) {
        if (found.empty()) return;
        const auto families = families_of(lines, found);
        scheme += ", in " + std::to_string(found.size()) + " " + what;
        for (std::size_t k = 0; k < families.size(); ++k) {
            scheme += k == 0 ? " " : " + ";
            if (families[k].name == "titles from the contents list") {
                scheme += families[k].name;
            } else {
                scheme += "\"" + families[k].name + "\"";
            }
        }
    };
    level(layout.parts, "parts");
    level(layout.volumes, "volumes");
    return scheme;
}

std::string heading_words_language(const HeadingLayout& layout) {
    std::map<std::string_view, std::size_t> votes;
    const auto vote = [&](const HeadingLayout::Found& f) {
        std::string word = f.heading.family;
        if (word.starts_with("\xE7\xAC\xAC")) word = word.substr(3);
        if (const auto meaning = heading_word(word)) ++votes[meaning->language];
    };
    for (const auto& f : layout.chapters) vote(f);
    for (const auto& f : layout.parts) vote(f);
    for (const auto& f : layout.volumes) vote(f);
    std::string_view best;
    std::size_t most = 0;
    for (const auto& [language, count] : votes) {
        if (count > most) best = language, most = count;
    }
    return std::string(best);
}

}  // namespace bookloom

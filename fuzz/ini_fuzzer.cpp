// libFuzzer target: the INI document on arbitrary bytes with arbitrary changes.
// The input is split at NUL bytes into pieces (byte 0x01 escapes the byte after it, so a piece
// can hold any byte): the first piece is the document's text, then section, key and value for
// each change. The document is rendered, parsed again and compared with the original under a
// line model of its own: what was set reads back, every other key reads as before, every line
// that was not a set key line survives byte for byte and in order, and no section or key
// appears that was not set.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/ini_document.h"

namespace {

using bookloom::IniDocument;

// A violated property: libFuzzer records the input.
void check(bool holds) {
    if (!holds) __builtin_trap();
}

std::vector<std::string> split_pieces(std::string_view input) {
    std::vector<std::string> pieces(1);
    for (std::size_t i = 0; i < input.size(); ++i) {
        const char c = input[i];
        if (c == '\x01' && i + 1 < input.size()) {
            pieces.back() += input[++i];
        } else if (c == '\0') {
            pieces.emplace_back();
        } else {
            pieces.back() += c;
        }
    }
    return pieces;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

// Names match regardless of ASCII case and surrounding blanks: this is the form they match in.
std::string normal(std::string_view name) {
    std::string result(trim(name));
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

// The same name spelled differently, to read it back by.
std::string respelled(std::string_view name) {
    std::string result = " ";
    for (char c : name) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        result += c;
    }
    return result + '\t';
}

constexpr std::string_view kMark = "\xEF\xBB\xBF";

enum class Kind { Blank, Comment, Section, Key, Other };

struct ModelLine {
    std::string_view raw;      // with its line end
    std::string_view content;  // without it
    Kind kind = Kind::Other;
    std::string_view spelled;       // name of a section or key as written
    std::string name;               // its normal form
    std::optional<std::string> in;  // normal name of the section a key line is in
    std::size_t header = SIZE_MAX;  // index of the header of the section the line is in
};

// Lines end in LF (or CR LF); a CR that ends the text ends its last line too. Blank lines, comments
// (';' or '#' first), section headers ('[' first and a ']' later), keys (an '=' in the line), and
// anything else.
std::vector<ModelLine> model(std::string_view text) {
    std::vector<ModelLine> lines;
    std::size_t begin = text.starts_with(kMark) ? kMark.size() : 0;
    std::optional<std::string> section;
    std::size_t header = SIZE_MAX;
    while (begin < text.size()) {
        const std::size_t newline = text.find('\n', begin);
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
        std::size_t content_end = newline == std::string_view::npos ? text.size() : newline;
        if (content_end > begin && text[content_end - 1] == '\r') --content_end;
        const std::string_view content = text.substr(begin, content_end - begin);
        const std::string_view trimmed = trim(content);
        ModelLine line;
        line.raw = text.substr(begin, end - begin);
        line.content = content;
        if (trimmed.empty()) {
            line.kind = Kind::Blank;
        } else if (trimmed.front() == ';' || trimmed.front() == '#') {
            line.kind = Kind::Comment;
        } else if (trimmed.front() == '[' && trimmed.find(']') != std::string_view::npos) {
            line.kind = Kind::Section;
            line.spelled = trimmed.substr(1, trimmed.find(']') - 1);
            line.name = normal(line.spelled);
            section = line.name;
            header = lines.size();
        } else if (content.find('=') != std::string_view::npos) {
            line.kind = Kind::Key;
            line.spelled = content.substr(0, content.find('='));
            line.name = normal(line.spelled);
            line.in = section;
        }
        if (line.kind != Kind::Section) line.header = header;
        lines.push_back(std::move(line));
        begin = end;
    }
    return lines;
}

// The index of the key line a value is read from: the first such key in the first such section.
std::optional<std::size_t> key_line(const std::vector<ModelLine>& lines, const std::string& section,
                                    const std::string& key) {
    std::size_t header = SIZE_MAX;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == Kind::Section && lines[i].name == section) {
            header = i;
            break;
        }
    }
    if (header == SIZE_MAX) return std::nullopt;
    for (std::size_t i = header + 1; i < lines.size() && lines[i].kind != Kind::Section; ++i) {
        if (lines[i].kind == Kind::Key && lines[i].name == key) return i;
    }
    return std::nullopt;
}

// A value as read: without surrounding blanks, and without the quotes that protect them.
std::string decoded(std::string_view content) {
    std::string_view value = trim(content.substr(content.find('=') + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

struct Set {
    std::string section;
    std::string key;
    std::string value;
};

// A refusal needs a reason: a line break anywhere, ']' in the section, '=' in the key, or a key
// that is blank or would read as a section header or a comment.
bool could_be_refused(const Set& set) {
    const auto breaks = [](std::string_view text) {
        return text.find_first_of("\r\n") != std::string_view::npos;
    };
    const std::string_view key = trim(set.key);
    return breaks(set.section) || breaks(set.key) || breaks(set.value) ||
           set.section.find(']') != std::string::npos || set.key.find('=') != std::string::npos ||
           key.empty() || key.front() == '[' || key.front() == ';' || key.front() == '#';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> pieces =
        split_pieces(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string original = std::move(pieces.front());

    const IniDocument before(original);
    IniDocument changed(original);
    IniDocument accepted_only(original);
    // Normal section and key -> the last value set.
    std::map<std::pair<std::string, std::string>, std::string> expected;
    std::vector<Set> sets;
    // Each change needs a section and a key; a missing value is empty.
    for (std::size_t i = 1; i + 1 < pieces.size(); i += 3) {
        Set set{pieces[i], pieces[i + 1], i + 2 < pieces.size() ? pieces[i + 2] : std::string()};
        if (changed.set(set.section, set.key, set.value)) {
            check(changed.error().empty());
            check(accepted_only.set(set.section, set.key, set.value));
            expected[{normal(set.section), normal(set.key)}] = set.value;
            sets.push_back(std::move(set));
        } else {
            check(!changed.error().empty() && could_be_refused(set));
        }
    }
    const std::string text = changed.text();
    // A refused set leaves the document as if it had not been tried.
    check(text == accepted_only.text());

    const IniDocument after(text);
    // What was set reads back, before rendering and after, in any spelling of its names.
    for (const Set& set : sets) {
        const std::string& value = expected.at({normal(set.section), normal(set.key)});
        check(changed.value(set.section, set.key) == value);
        check(after.value(set.section, set.key) == value);
        check(after.value(respelled(set.section), respelled(set.key)) == value);
    }

    const std::vector<ModelLine> old_lines = model(original);
    const std::vector<ModelLine> new_lines = model(text);

    // Every other key reads as before.
    std::set<std::pair<std::string, std::string>> checked;
    for (const ModelLine& line : old_lines) {
        if (line.kind == Kind::Comment && line.header != SIZE_MAX) {
            // A commented-out key is not read.
            const std::string_view key = line.content.substr(0, line.content.find('='));
            check(before.value(old_lines[line.header].spelled, key).empty());
            continue;
        }
        if (line.kind != Kind::Key || !line.in) continue;
        const std::string_view section = old_lines[line.header].spelled;
        const std::string_view key = line.spelled;
        std::pair<std::string, std::string> name{normal(section), normal(key)};
        if (!checked.insert(name).second) continue;
        // The model reads what the document reads, so the checks here judge the right lines.
        const auto read_from = key_line(old_lines, name.first, name.second);
        check(before.value(section, key) ==
              (read_from ? decoded(old_lines[*read_from].content) : ""));
        if (!expected.contains(name)) {
            check(after.value(section, key) == before.value(section, key));
        }
    }

    // The byte-order mark stays, and none is added.
    check(text.starts_with(kMark) == original.starts_with(kMark));

    // The lines that were not set keys survive byte for byte and in order. The last one may gain
    // the line end it lacked: an LF after a lone CR, else the file's own line end.
    std::set<std::size_t> set_lines;
    for (const auto& [name, value] : expected) {
        if (const auto line = key_line(old_lines, name.first, name.second)) set_lines.insert(*line);
    }
    const std::size_t crlf = original.find('\n');
    const std::string_view eol =
        crlf != std::string::npos && crlf > 0 && original[crlf - 1] == '\r' ? "\r\n" : "\n";
    std::size_t next = 0;
    for (std::size_t i = 0; i < old_lines.size(); ++i) {
        if (set_lines.contains(i)) continue;
        const std::string_view raw = old_lines[i].raw;
        std::string completed(raw);
        if (!raw.ends_with('\n')) completed += raw.ends_with('\r') ? "\n" : eol;
        while (next < new_lines.size() && new_lines[next].raw != raw &&
               new_lines[next].raw != completed) {
            ++next;
        }
        check(next < new_lines.size());
        ++next;
    }

    // No section or key appears that was not set, and none is lost: a set section is added once
    // when there was none of its name, a set key once when its section had none of its name.
    std::map<std::string, long> sections;
    std::map<std::pair<std::optional<std::string>, std::string>, long> keys;
    std::map<Kind, long> kinds;
    for (const ModelLine& line : old_lines) {
        if (line.kind == Kind::Section) --sections[line.name];
        if (line.kind == Kind::Key) --keys[{line.in, line.name}];
        --kinds[line.kind];
    }
    long added_sections = 0;
    for (const ModelLine& line : new_lines) {
        if (line.kind == Kind::Section) ++sections[line.name];
        if (line.kind == Kind::Key) ++keys[{line.in, line.name}];
        ++kinds[line.kind];
    }
    for (const auto& entry : expected) {
        const auto& name = entry.first;
        if (key_line(old_lines, name.first, name.second)) continue;
        --keys[{name.first, name.second}];
        const bool had_section = std::any_of(
            old_lines.begin(), old_lines.end(),
            [&](const auto& l) { return l.kind == Kind::Section && l.name == name.first; });
        if (!had_section && sections[name.first] > 0) {
            --sections[name.first];
            ++added_sections;
        }
    }
    for (const auto& [name, count] : sections) check(count == 0);
    for (const auto& [name, count] : keys) check(count == 0);
    // Besides sections and keys, at most one blank line before each added section.
    check(kinds[Kind::Comment] == 0 && kinds[Kind::Other] == 0);
    check(kinds[Kind::Blank] >= 0 && kinds[Kind::Blank] <= added_sections);
    return 0;
}

#include "io/ini_document.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>

#include "io/file.h"
#include "io/file_descriptor.h"
#include "io/text.h"

namespace bookloom {
namespace {

namespace fs = std::filesystem;

enum class LineKind { Blank, Comment, Section, Key, Other };

// One line of the text by offsets: [begin, content_end) without its line end, `end` just past
// it. A file's last line may have no line end, or only a CR.
struct Line {
    std::size_t begin = 0;
    std::size_t content_end = 0;
    std::size_t end = 0;
    LineKind kind = LineKind::Other;
};

// The noted lines (see IniDocument::lines_): the offset where the line begins, shifted past two
// bits of kind.
using LineIndex = std::vector<std::uint64_t>;
constexpr std::uint64_t kSectionMark = 0;
constexpr std::uint64_t kKeyMark = 1;
constexpr std::uint64_t kOtherMark = 2;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr off_t kLargestFile = off_t{256} << 20;

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Names are compared the way a person reads them: ASCII case and surrounding blanks don't count.
bool same_name(std::string_view stored, std::string_view wanted) {
    stored = trim_blanks(stored);
    wanted = trim_blanks(wanted);
    if (stored.size() != wanted.size()) return false;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (ascii_lower(stored[i]) != ascii_lower(wanted[i])) return false;
    }
    return true;
}

std::string errno_text(int error) { return std::strerror(error); }

std::size_t mark_size(std::string_view text) {
    return text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
}

std::string_view content_of(std::string_view text, const Line& line) {
    return text.substr(line.begin, line.content_end - line.begin);
}

bool ends_in_newline(std::string_view text, const Line& line) {
    return line.end > line.begin && text[line.end - 1] == '\n';
}

LineKind kind_of(std::string_view content) {
    const std::string_view trimmed = trim_blanks(content);
    if (trimmed.empty()) return LineKind::Blank;
    if (trimmed.front() == ';' || trimmed.front() == '#') return LineKind::Comment;
    if (trimmed.front() == '[' && trimmed.find(']') != std::string_view::npos) {
        return LineKind::Section;
    }
    if (content.find('=') != std::string_view::npos) return LineKind::Key;
    return LineKind::Other;
}

std::string_view section_name(std::string_view content) {
    const std::string_view trimmed = trim_blanks(content);
    return trimmed.substr(1, trimmed.find(']') - 1);
}

std::string_view key_name(std::string_view content) { return content.substr(0, content.find('=')); }

std::string_view raw_value(std::string_view content) {
    return content.substr(content.find('=') + 1);
}

// Lines end in LF or CR LF. A CR that ends the text counts as a line end too (a file cut after
// the CR of a CR LF), so that completing it with an LF changes no value.
Line line_from(std::string_view text, std::size_t begin) {
    const std::size_t newline = text.find('\n', begin);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
    std::size_t content_end = newline == std::string_view::npos ? text.size() : newline;
    if (content_end > begin && text[content_end - 1] == '\r') --content_end;
    return {begin, content_end, end, kind_of(text.substr(begin, content_end - begin))};
}

LineIndex index_lines(std::string_view text) {
    LineIndex lines;
    std::size_t begin = mark_size(text);
    while (begin < text.size()) {
        // Blank lines, a file's commonest filler, are passed over without a search.
        std::size_t first = begin;
        while (first < text.size() && is_blank(text[first])) ++first;
        if (first < text.size() && text[first] == '\n') {
            begin = first + 1;
            continue;
        }
        if (first + 1 < text.size() && text[first] == '\r' && text[first + 1] == '\n') {
            begin = first + 2;
            continue;
        }
        const Line line = line_from(text, begin);
        switch (line.kind) {
            case LineKind::Section:
                lines.push_back(begin << 2 | kSectionMark);
                break;
            case LineKind::Key:
                lines.push_back(begin << 2 | kKeyMark);
                break;
            case LineKind::Other:
                lines.push_back(begin << 2 | kOtherMark);
                break;
            case LineKind::Blank:
            case LineKind::Comment:
                break;
        }
        begin = line.end;
    }
    return lines;
}

bool is_section(std::uint64_t noted) { return (noted & 3) == kSectionMark; }
bool is_key(std::uint64_t noted) { return (noted & 3) == kKeyMark; }
Line line_at(std::string_view text, std::uint64_t noted) {
    return line_from(text, static_cast<std::size_t>(noted >> 2));
}

// Whether the text's last line is blank: a new section then needs no blank line before it.
bool ends_blank(std::string_view text) {
    std::size_t body = mark_size(text);
    if (text.size() == body) return false;
    std::size_t end = text.size();
    if (text[end - 1] == '\n') --end;
    std::size_t begin = body;
    if (end > body) {
        const std::size_t newline = text.rfind('\n', end - 1);
        if (newline != std::string_view::npos && newline >= body) begin = newline + 1;
    }
    return line_from(text, begin).kind == LineKind::Blank;
}

// The lines of one section: the header's index and the index just past its last line.
struct SectionRange {
    std::size_t header;
    std::size_t end;
};

// The first section of that name wins; later duplicates are left alone.
std::optional<SectionRange> find_section(std::string_view text, const LineIndex& lines,
                                         std::string_view name) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!is_section(lines[i]) ||
            !same_name(section_name(content_of(text, line_at(text, lines[i]))), name)) {
            continue;
        }
        std::size_t end = i + 1;
        while (end < lines.size() && !is_section(lines[end])) ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> find_key(std::string_view text, const LineIndex& lines,
                                    SectionRange section, std::string_view name) {
    for (std::size_t i = section.header + 1; i < section.end; ++i) {
        if (is_key(lines[i]) &&
            same_name(key_name(content_of(text, line_at(text, lines[i]))), name)) {
            return i;
        }
    }
    return std::nullopt;
}

// A new key goes after the section's last entry: blank separator lines, and comments that lead
// into the next section, stay where they are. Every noted line inside a section is an entry.
std::size_t insertion_anchor(SectionRange section) { return section.end - 1; }

std::string decode_value(std::string_view raw) {
    std::string_view value = trim_blanks(raw);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

// Quotes protect what reading would strip, so every stored value reads back unchanged.
std::string encode_value(std::string_view value) {
    const bool needs_quotes = !value.empty() && (is_blank(value.front()) ||
                                                 is_blank(value.back()) || value.front() == '"');
    if (!needs_quotes) return std::string(value);
    std::string quoted;
    quoted.reserve(value.size() + 2);
    quoted += '"';
    quoted += value;
    quoted += '"';
    return quoted;
}

// Keeps the file's own line-end style; a file that has none yet gets LF.
std::string_view line_end_of(std::string_view text) {
    const std::size_t newline = text.find('\n');
    if (newline != std::string_view::npos && newline > 0 && text[newline - 1] == '\r') {
        return "\r\n";
    }
    return "\n";
}

// New key lines, by name, in the order they were first set.
using KeyLines = std::vector<std::pair<std::string, std::string>>;

void set_key_line(KeyLines& keys, const std::string& name, std::string line) {
    for (auto& [existing, text] : keys) {
        if (same_name(existing, name)) {
            existing = name;
            text = std::move(line);
            return;
        }
    }
    keys.emplace_back(name, std::move(line));
}

// A change of the text: at `at`, `removed` bytes give way to `added`.
struct Edit {
    std::size_t at = 0;
    std::size_t removed = 0;
    std::string added;
};

// What ends the line before a new one: nothing after a line end, an LF after a lone CR at the
// end of the text (completing it rather than doubling it), else the file's own line end.
std::string_view line_end_after(char last, std::string_view eol) {
    if (last == '\n') return {};
    if (last == '\r') return "\n";
    return eol;
}

// The edits that apply the changes, in the order of the text. The result is what setting them
// one after the other would give: a replaced key keeps its place, new keys follow the section's
// last entry in the order they were set, new sections follow the text in that order.
template <typename Changes>
std::vector<Edit> plan_changes(std::string_view text, const LineIndex& lines,
                               const Changes& changes) {
    const std::string_view eol = line_end_of(text);
    std::map<std::size_t, std::string> replaced;  // noted line -> new content
    std::map<std::size_t, KeyLines> inserted;     // noted line -> key lines after it
    std::vector<std::pair<std::string, KeyLines>> added_sections;

    for (const auto& change : changes) {
        std::string key_line = change.key + '=' + encode_value(change.value);
        const auto range = find_section(text, lines, change.section);
        if (range) {
            if (const auto existing = find_key(text, lines, *range, change.key)) {
                replaced[*existing] = std::move(key_line);
            } else {
                set_key_line(inserted[insertion_anchor(*range)], change.key, std::move(key_line));
            }
            continue;
        }
        auto section = added_sections.begin();
        while (section != added_sections.end() && !same_name(section->first, change.section)) {
            ++section;
        }
        if (section == added_sections.end()) {
            added_sections.emplace_back(change.section, KeyLines{});
            section = std::prev(added_sections.end());
        }
        set_key_line(section->second, change.key, std::move(key_line));
    }

    std::vector<Edit> edits;
    // The last byte of the result so far, once the edits up to the end of the text are made.
    const auto last_byte = [&]() -> char {
        if (!edits.empty() && edits.back().at + edits.back().removed == text.size() &&
            !edits.back().added.empty()) {
            return edits.back().added.back();
        }
        return text.back();
    };
    auto replacement = replaced.begin();
    auto insertion = inserted.begin();
    while (replacement != replaced.end() || insertion != inserted.end()) {
        const std::size_t i = insertion == inserted.end() ? replacement->first
                              : replacement == replaced.end()
                                  ? insertion->first
                                  : std::min(replacement->first, insertion->first);
        const Line line = line_at(text, lines[i]);
        if (replacement != replaced.end() && replacement->first == i) {
            edits.push_back({line.begin, line.content_end - line.begin, replacement->second});
            ++replacement;
        }
        if (insertion != inserted.end() && insertion->first == i) {
            Edit edit{line.end, 0, {}};
            // Only the text's last line can lack a line end.
            if (!ends_in_newline(text, line)) edit.added = line_end_after(last_byte(), eol);
            for (const auto& [name, key_line] : insertion->second) {
                edit.added += key_line;
                edit.added += eol;
            }
            edits.push_back(std::move(edit));
            ++insertion;
        }
    }
    if (!added_sections.empty()) {
        Edit edit{text.size(), 0, {}};
        if (text.size() > mark_size(text)) {
            edit.added = line_end_after(last_byte(), eol);
            if (!ends_blank(text)) edit.added += eol;
        }
        for (const auto& [name, keys] : added_sections) {
            if (&name != &added_sections.front().first) edit.added += eol;
            edit.added += '[';
            edit.added += name;
            edit.added += ']';
            edit.added += eol;
            for (const auto& [key, key_line] : keys) {
                edit.added += key_line;
                edit.added += eol;
            }
        }
        edits.push_back(std::move(edit));
    }
    return edits;
}

bool changes_anything(std::string_view text, const std::vector<Edit>& edits) {
    return std::any_of(edits.begin(), edits.end(), [&](const Edit& edit) {
        return text.substr(edit.at, edit.removed) != edit.added;
    });
}

// Makes the edits (in the order of the text) in the text's own storage, so that changing a
// large file holds one copy of it, not two. Each kept piece of the old text moves once: those
// that move towards the start front to back, then those that move towards the end back to
// front, so that none lands on a piece not yet moved; the new texts fill the gaps last.
void apply_in_place(std::string& text, const std::vector<Edit>& edits) {
    struct Piece {
        std::size_t from;
        std::size_t to;
        std::size_t length;
    };
    std::vector<Piece> pieces;
    pieces.reserve(edits.size() + 1);
    std::size_t from = 0;
    std::size_t to = 0;
    for (const Edit& edit : edits) {
        pieces.push_back({from, to, edit.at - from});
        to += edit.at - from + edit.added.size();
        from = edit.at + edit.removed;
    }
    pieces.push_back({from, to, text.size() - from});
    const std::size_t size = to + text.size() - from;
    if (size > text.size()) text.resize(size);
    char* data = text.data();
    for (const Piece& piece : pieces) {
        if (piece.to < piece.from) std::memmove(data + piece.to, data + piece.from, piece.length);
    }
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
        if (piece->to > piece->from) {
            std::memmove(data + piece->to, data + piece->from, piece->length);
        }
    }
    for (std::size_t k = 0; k < edits.size(); ++k) {
        const std::string& added = edits[k].added;
        std::memcpy(data + pieces[k].to + pieces[k].length, added.data(), added.size());
    }
    text.resize(size);
}

// The most bytes the changes can add to a text, so that room for them is made before reading.
template <typename Changes>
std::size_t growth_bound(const Changes& changes) {
    std::size_t bound = 0;
    for (const auto& change : changes) {
        bound += change.section.size() + change.key.size() + change.value.size() + 16;
    }
    return bound;
}

std::optional<std::string> check_names(std::string_view section, std::string_view key) {
    const auto has_line_break = [](std::string_view text) {
        return text.find_first_of("\r\n") != std::string_view::npos;
    };
    if (has_line_break(section) || section.find(']') != std::string_view::npos) {
        return "the section name \"" + std::string(section) + "\" cannot be stored";
    }
    const std::string_view trimmed = trim_blanks(key);
    if (trimmed.empty() || has_line_break(key) || key.find('=') != std::string_view::npos ||
        trimmed.front() == '[' || trimmed.front() == ';' || trimmed.front() == '#') {
        return "the key name \"" + std::string(key) + "\" cannot be stored";
    }
    return std::nullopt;
}

enum class ReadResult { Read, Missing, Failed };

// Reads a regular file whole, never waiting on a FIFO or a device in its place.
ReadResult read_regular_file(const std::string& path, std::string& text, struct stat& info,
                             std::string& reason) {
    auto file = InputFile::open(path);
    if (!file) {
        if (file.error().code == ENOENT) return ReadResult::Missing;
        reason = file.error().reason;
        return ReadResult::Failed;
    }
    info = file->info();
    // Far beyond any settings a person keeps; refused rather than read until memory runs out.
    if (info.st_size > kLargestFile) {
        reason = "it is larger than " + std::to_string(kLargestFile >> 20) + " MB";
        return ReadResult::Failed;
    }
    text.reserve(static_cast<std::size_t>(info.st_size));
    if (auto problem = file->read_rest(text)) {
        reason = problem->reason;
        return ReadResult::Failed;
    }
    return ReadResult::Read;
}

// Saves replace the file a link points to, never the link itself, even when the target does
// not exist yet.
fs::path write_target(const std::string& file) {
    std::error_code error;
    fs::path path = fs::canonical(file, error);
    if (!error) return path;
    path = file;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(path, error)); ++hops) {
        const fs::path next = fs::read_symlink(path, error);
        if (error) break;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

// Whether this program may replace the file. A file with no write bit is refused even for root:
// its owner marked it read-only on purpose. Otherwise the system's own permission check decides,
// for the program's effective user.
std::optional<std::string> check_writable(const std::string& path, const struct stat& info) {
    if (auto problem = replace_refused(AT_FDCWD, path, info)) return problem->reason;
    return std::nullopt;
}

// An exclusive lock on a file beside the settings file, held from reading the settings to
// replacing them. The lock file is removed while still locked; a saver that waited on the
// removed file sees that and locks the current one instead.
class SaveLock {
  public:
    explicit SaveLock(std::string path) : path_(std::move(path)) {}
    ~SaveLock() {
        if (fd_ < 0) return;
        ::unlink(path_.c_str());
        ::close(fd_);
    }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    [[nodiscard]] std::optional<std::string> acquire() {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const int fd = ::open(path_.c_str(),
                                  O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
            if (fd < 0) return "cannot create the lock file " + path_ + ": " + errno_text(errno);
            FileDescriptor file(fd);
            while (::flock(file.get(), LOCK_EX) != 0) {
                if (errno != EINTR) return "cannot lock " + path_ + ": " + errno_text(errno);
            }
            struct stat held {};
            struct stat named {};
            if (::fstat(file.get(), &held) != 0) {
                return "cannot lock " + path_ + ": " + errno_text(errno);
            }
            if (::lstat(path_.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
                named.st_ino == held.st_ino) {
                fd_ = file.release();
                return std::nullopt;
            }
        }
        return "cannot lock " + path_;
    }

  private:
    std::string path_;
    int fd_ = -1;
};

// Writes `text` as a new file that replaces `target` in one rename, flushed to the disk with
// its folder. The new file is named "NAME.saving" only between being complete and the rename,
// under the save lock, so one left by a save that was killed is removed by the next save.
std::optional<std::string> replace_file(const fs::path& target, std::string_view text) {
    fs::path folder_path = target.parent_path();
    if (folder_path.empty()) folder_path = ".";
    auto folder = OutputFolder::open(folder_path.string());
    if (!folder) {
        return "cannot create a temporary file in " + folder_path.string() + ": " +
               folder.error().reason;
    }
    ReplaceOptions options;
    options.durable = true;
    options.temporary = target.filename().string() + ".saving";
    auto file = AtomicFile::create(*folder, target.filename().string(), options);
    if (!file) {
        return "cannot create a temporary file in " + folder_path.string() + ": " +
               file.error().reason;
    }
    if (auto problem = file->write(text)) return "cannot write: " + problem->reason;
    if (auto problem = file->commit()) return "cannot replace the file: " + problem->reason;
    return std::nullopt;
}

}  // namespace

IniDocument::IniDocument(std::string text) : text_(std::move(text)), lines_(index_lines(text_)) {}

bool IniDocument::load(const std::string& path) {
    error_.clear();
    changes_.clear();
    text_.clear();
    lines_.clear();
    struct stat info {};
    std::string reason;
    switch (read_regular_file(path, text_, info, reason)) {
        case ReadResult::Missing:
            return true;
        case ReadResult::Failed:
            text_.clear();
            error_ = "cannot read settings file " + path + ": " + reason;
            return false;
        case ReadResult::Read:
            break;
    }
    lines_ = index_lines(text_);
    return true;
}

std::string IniDocument::value(std::string_view section, std::string_view key) const {
    for (auto change = changes_.rbegin(); change != changes_.rend(); ++change) {
        if (same_name(change->section, section) && same_name(change->key, key)) {
            return change->value;
        }
    }
    const auto range = find_section(text_, lines_, section);
    if (!range) return {};
    const auto line = find_key(text_, lines_, *range, key);
    if (!line) return {};
    return decode_value(raw_value(content_of(text_, line_at(text_, lines_[*line]))));
}

bool IniDocument::can_store(std::string_view value) {
    return value.find_first_of("\r\n") == std::string_view::npos;
}

bool IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    error_.clear();
    if (auto problem = check_names(section, key)) {
        error_ = *problem;
        return false;
    }
    if (!can_store(value)) {
        error_ = "the value for " + std::string(key) + " holds a line break";
        return false;
    }
    changes_.push_back({std::string(section), std::string(key), std::string(value)});
    return true;
}

bool IniDocument::set(std::string_view section, std::string_view key, std::int32_t value) {
    return set(section, key, std::string_view(std::to_string(value)));
}

std::string IniDocument::text() const {
    std::string text;
    text.reserve(text_.size() + growth_bound(changes_));
    text = text_;
    apply_in_place(text, plan_changes(text_, lines_, changes_));
    return text;
}

bool IniDocument::save(const std::string& path) {
    error_.clear();
    const auto fail = [&](const std::string& reason) {
        error_ = "cannot write settings file " + path + ": " + reason;
        return false;
    };
    const fs::path target = write_target(path);
    const std::string target_name = target.string();

    // Refusals first, so that a file that may not be written leaves no trace in its folder.
    struct stat info {};
    if (::stat(target_name.c_str(), &info) == 0) {
        if (auto problem = check_writable(target_name, info)) return fail(*problem);
    } else if (errno != ENOENT) {
        return fail(errno_text(errno));
    }

    SaveLock lock(target_name + ".lock");
    if (auto problem = lock.acquire()) return fail(*problem);
    // The file is changed where it is read into, with room made for the changes first: a save
    // holds one copy of the file.
    std::string current;
    if (info.st_size <= kLargestFile) {
        current.reserve(static_cast<std::size_t>(info.st_size) + growth_bound(changes_));
    }
    std::string reason;
    const ReadResult read = read_regular_file(target_name, current, info, reason);
    if (read == ReadResult::Failed) return fail("cannot read it: " + reason);
    if (read == ReadResult::Read) {
        // Checked again under the lock: the file may have changed since.
        if (auto problem = check_writable(target_name, info)) return fail(*problem);
    }
    bool changed = false;
    {
        const std::vector<Edit> edits = plan_changes(current, index_lines(current), changes_);
        changed = changes_anything(current, edits);
        if (changed) apply_in_place(current, edits);
    }
    if (changed) {
        if (auto problem = replace_file(target, current)) return fail(*problem);
    }
    LineIndex().swap(lines_);  // the old notes go before the new are made
    text_ = std::move(current);
    lines_ = index_lines(text_);
    changes_.clear();
    return true;
}

}  // namespace bookloom

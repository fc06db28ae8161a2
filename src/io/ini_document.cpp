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
using Line = IniDocument::Line;
using LineKind = IniDocument::LineKind;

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
std::vector<Line> split_lines(std::string_view text) {
    std::vector<Line> lines;
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    std::size_t begin = mark_size(text);
    while (begin < text.size()) {
        const std::size_t newline = text.find('\n', begin);
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
        std::size_t content_end = newline == std::string_view::npos ? text.size() : newline;
        if (content_end > begin && text[content_end - 1] == '\r') --content_end;
        lines.push_back(
            {begin, content_end, end, kind_of(text.substr(begin, content_end - begin))});
        begin = end;
    }
    return lines;
}

// The lines of one section: the header's index and the index just past its last line.
struct SectionRange {
    std::size_t header;
    std::size_t end;
};

// The first section of that name wins; later duplicates are left alone.
std::optional<SectionRange> find_section(std::string_view text, const std::vector<Line>& lines,
                                         std::string_view name) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != LineKind::Section ||
            !same_name(section_name(content_of(text, lines[i])), name)) {
            continue;
        }
        std::size_t end = i + 1;
        while (end < lines.size() && lines[end].kind != LineKind::Section) ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> find_key(std::string_view text, const std::vector<Line>& lines,
                                    SectionRange section, std::string_view name) {
    for (std::size_t i = section.header + 1; i < section.end; ++i) {
        if (lines[i].kind == LineKind::Key &&
            same_name(key_name(content_of(text, lines[i])), name)) {
            return i;
        }
    }
    return std::nullopt;
}

// A new key goes after the section's last entry: blank separator lines, and comments that lead
// into the next section, stay where they are.
std::size_t insertion_anchor(const std::vector<Line>& lines, SectionRange section) {
    std::size_t anchor = section.header;
    for (std::size_t i = section.header + 1; i < section.end; ++i) {
        if (lines[i].kind == LineKind::Key || lines[i].kind == LineKind::Other) anchor = i;
    }
    return anchor;
}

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

// Applies the changes in one pass. The result is what setting them one after the other would
// give: a replaced key keeps its place, new keys follow the section's last entry in the order
// they were set, new sections follow the text in that order.
template <typename Changes>
std::string apply_changes(std::string_view text, const std::vector<Line>& lines,
                          const Changes& changes) {
    const std::string_view eol = line_end_of(text);
    std::map<std::size_t, std::string> replaced;  // line index -> new content
    std::map<std::size_t, KeyLines> inserted;     // line index -> key lines after it
    std::vector<std::pair<std::string, KeyLines>> added_sections;

    for (const auto& change : changes) {
        std::string key_line = change.key + '=' + encode_value(change.value);
        const auto range = find_section(text, lines, change.section);
        if (range) {
            if (const auto existing = find_key(text, lines, *range, change.key)) {
                replaced[*existing] = std::move(key_line);
            } else {
                set_key_line(inserted[insertion_anchor(lines, *range)], change.key,
                             std::move(key_line));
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

    std::string result;
    result.reserve(text.size() + 64 * changes.size());
    result.append(text.substr(0, mark_size(text)));
    const std::size_t body_start = result.size();
    // A last line without a line end gets one before anything follows it; a lone CR there is
    // completed rather than doubled.
    const auto end_last_line = [&] {
        if (result.size() == body_start || result.back() == '\n') return;
        if (result.back() == '\r') {
            result += '\n';
        } else {
            result += eol;
        }
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (const auto change = replaced.find(i); change != replaced.end()) {
            result += change->second;
            result.append(text.substr(line.content_end, line.end - line.content_end));
        } else {
            result.append(text.substr(line.begin, line.end - line.begin));
        }
        if (const auto keys = inserted.find(i); keys != inserted.end()) {
            if (!ends_in_newline(text, line)) end_last_line();
            for (const auto& [name, key_line] : keys->second) {
                result += key_line;
                result += eol;
            }
        }
    }
    bool ends_blank = !lines.empty() && lines.back().kind == LineKind::Blank;
    for (const auto& [name, keys] : added_sections) {
        if (result.size() > body_start) {
            end_last_line();
            if (!ends_blank) result += eol;
        }
        ends_blank = false;
        result += '[';
        result += name;
        result += ']';
        result += eol;
        for (const auto& [key, key_line] : keys) {
            result += key_line;
            result += eol;
        }
    }
    return result;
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

IniDocument::IniDocument(std::string text) : text_(std::move(text)), lines_(split_lines(text_)) {}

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
    lines_ = split_lines(text_);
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
    return decode_value(raw_value(content_of(text_, lines_[*line])));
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

std::string IniDocument::text() const { return apply_changes(text_, lines_, changes_); }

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
    std::string current;
    std::string reason;
    const ReadResult read = read_regular_file(target_name, current, info, reason);
    if (read == ReadResult::Failed) return fail("cannot read it: " + reason);
    if (read == ReadResult::Read) {
        // Checked again under the lock: the file may have changed since.
        if (auto problem = check_writable(target_name, info)) return fail(*problem);
    }
    std::string updated = apply_changes(current, split_lines(current), changes_);
    if (updated != current) {
        if (auto problem = replace_file(target, updated)) return fail(*problem);
    }
    text_ = std::move(updated);
    lines_ = split_lines(text_);
    changes_.clear();
    return true;
}

}  // namespace bookloom

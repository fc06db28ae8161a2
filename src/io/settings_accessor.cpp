#include "io/settings_accessor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "io/file_descriptor.h"
#include "io/text.h"

namespace bookloom {
namespace {

namespace fs = std::filesystem;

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

enum class LineKind { Blank, Comment, Section, Key, Other };

struct Line {
    std::size_t begin = 0;
    std::size_t content_end = 0;  // before the line end
    std::size_t end = 0;          // after the line end, if any
    LineKind kind = LineKind::Other;
    std::string_view name;   // section or key name, untrimmed
    std::string_view value;  // raw text after the first '=' of a key line
};

Line classify(std::string_view text, std::size_t begin, std::size_t content_end, std::size_t end) {
    Line line;
    line.begin = begin;
    line.content_end = content_end;
    line.end = end;
    const std::string_view content = text.substr(begin, content_end - begin);
    const std::string_view trimmed = trim_blanks(content);
    if (trimmed.empty()) {
        line.kind = LineKind::Blank;
    } else if (trimmed.front() == ';' || trimmed.front() == '#') {
        line.kind = LineKind::Comment;
    } else if (trimmed.front() == '[' && trimmed.find(']') != std::string_view::npos) {
        line.kind = LineKind::Section;
        line.name = trimmed.substr(1, trimmed.find(']') - 1);
    } else if (const auto equals = content.find('='); equals != std::string_view::npos) {
        line.kind = LineKind::Key;
        line.name = content.substr(0, equals);
        line.value = content.substr(equals + 1);
    }
    return line;
}

std::vector<Line> split_lines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t newline = text.find('\n', begin);
        if (newline == std::string_view::npos) {
            lines.push_back(classify(text, begin, text.size(), text.size()));
            break;
        }
        std::size_t content_end = newline;
        if (content_end > begin && text[content_end - 1] == '\r') --content_end;
        lines.push_back(classify(text, begin, content_end, newline + 1));
        begin = newline + 1;
    }
    return lines;
}

// The lines of one section: the header's index and the index just past its last line.
struct SectionRange {
    std::size_t header;
    std::size_t end;
};

// The first section of that name wins; later duplicates are left alone.
std::optional<SectionRange> find_section(const std::vector<Line>& lines, std::string_view name) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != LineKind::Section || !same_name(lines[i].name, name)) continue;
        std::size_t end = i + 1;
        while (end < lines.size() && lines[end].kind != LineKind::Section) ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> find_key(const std::vector<Line>& lines, SectionRange section,
                                    std::string_view name) {
    for (std::size_t i = section.header + 1; i < section.end; ++i) {
        if (lines[i].kind == LineKind::Key && same_name(lines[i].name, name)) return i;
    }
    return std::nullopt;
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

std::string with_value(std::string_view text, std::string_view section, std::string_view key,
                       std::string_view value) {
    const std::string_view eol = line_end_of(text);
    std::string key_line(key);
    key_line += '=';
    key_line += encode_value(value);

    const std::vector<Line> lines = split_lines(text);
    std::string result(text);
    const auto range = find_section(lines, section);
    if (!range) {
        const bool ends_blank = !lines.empty() && lines.back().kind == LineKind::Blank;
        if (!text.empty() && text.back() != '\n') result += eol;
        if (!text.empty() && !ends_blank) result += eol;
        result += '[';
        result += section;
        result += ']';
        result += eol;
        result += key_line;
        result += eol;
        return result;
    }
    if (const auto existing = find_key(lines, *range, key)) {
        const Line& line = lines[*existing];
        result.replace(line.begin, line.content_end - line.begin, key_line);
        return result;
    }
    // After the section's last entry: blank separator lines, and comments that lead into the
    // next section, stay where they are.
    std::size_t anchor = range->header;
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
        if (lines[i].kind == LineKind::Key || lines[i].kind == LineKind::Other) anchor = i;
    }
    const Line& after = lines[anchor];
    std::string insertion;
    if (after.end == after.content_end) insertion += eol;  // the file had no final line end
    insertion += key_line;
    insertion += eol;
    result.insert(after.end, insertion);
    return result;
}

bool read_all(int fd, std::string& text) {
    char buffer[8192];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0) return true;
        if (count < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
}

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t count = ::write(fd, text.data(), text.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

// Puts replace the file a link points to, never the link itself, even when the target does not
// exist yet.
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

mode_t new_file_mode() {
    // The umask can only be read by setting it; settings are saved from one thread.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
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

}  // namespace

std::string SettingsAccessor::get_value() const {
    const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    FileDescriptor file(fd);
    std::string text;
    if (!read_all(file.get(), text)) return {};
    const std::vector<Line> lines = split_lines(text);
    const auto range = find_section(lines, section_);
    if (!range) return {};
    const auto key = find_key(lines, *range, key_);
    if (!key) return {};
    return decode_value(lines[*key].value);
}

bool SettingsAccessor::can_store(std::string_view value) {
    return value.find_first_of("\r\n") == std::string_view::npos;
}

bool SettingsAccessor::put_value(std::int16_t value) { return put_value(std::to_string(value)); }

bool SettingsAccessor::put_value(std::int32_t value) { return put_value(std::to_string(value)); }

bool SettingsAccessor::put_value(std::string_view value) {
    const std::string where = "cannot write settings file " + file_ + ": ";
    const auto fail = [&](const std::string& reason) {
        last_error_ = where + reason;
        return false;
    };
    last_error_.clear();

    if (!can_store(value)) return fail("the value for " + key_ + " holds a line break");
    if (const auto bad_name = check_names(section_, key_)) return fail(*bad_name);

    const fs::path target = write_target(file_);
    std::string old_text;
    mode_t mode = 0;
    {
        const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 && errno != ENOENT) return fail("cannot open it: " + errno_text(errno));
        if (fd < 0) {
            mode = new_file_mode();
        } else {
            FileDescriptor file(fd);
            struct stat info {};
            if (::fstat(file.get(), &info) != 0) return fail(errno_text(errno));
            if (!S_ISREG(info.st_mode)) return fail("it is not a regular file");
            // Checked on the mode bits, not with access(): root may write anything, but a file
            // its owner marked read-only is meant to stay as it is.
            if ((info.st_mode & 0222) == 0) return fail("the file is read-only");
            mode = info.st_mode & 07777;
            if (!read_all(file.get(), old_text)) {
                return fail("cannot read it: " + errno_text(errno));
            }
        }
    }
    const std::string new_text = with_value(old_text, section_, key_, value);

    // Written beside the file and renamed over it, so the old file stays whole until the new one
    // is complete on disk.
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::string temp_name = (folder / (target.filename().string() + ".XXXXXX")).string();
    const int temp_fd = ::mkstemp(temp_name.data());
    if (temp_fd < 0) {
        const std::string reason = errno_text(errno);
        return fail("cannot create a temporary file in " + folder.string() + ": " + reason);
    }
    FileDescriptor temp(temp_fd);
    const auto fail_and_remove = [&](const std::string& step) {
        const int error = errno;
        ::unlink(temp_name.c_str());
        return fail(step + ": " + errno_text(error));
    };
    if (::fchmod(temp.get(), mode) != 0) return fail_and_remove("cannot set the permissions");
    if (!write_all(temp.get(), new_text)) return fail_and_remove("cannot write");
    if (::fsync(temp.get()) != 0) return fail_and_remove("cannot flush to disk");
    if (temp.close() != 0) return fail_and_remove("cannot write");
    if (::rename(temp_name.c_str(), target.c_str()) != 0) {
        return fail_and_remove("cannot replace the file");
    }
    // Makes the rename itself durable; the new file is already complete, so a failure here is
    // not worth reporting.
    const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd >= 0) {
        FileDescriptor folder_file(folder_fd);
        ::fsync(folder_file.get());
    }
    return true;
}

}  // namespace bookloom

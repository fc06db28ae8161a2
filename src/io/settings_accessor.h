#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bookloom {

// Reads and writes single values of a plain INI file, addressed by file, section and key.
// Holds only the three names between calls: every get reads the file as it is at that moment,
// and every put is on disk when the call returns.
//
// The file stays one a person can edit: other sections, keys, comments and unknown lines survive
// every put, and a new key or section is appended. Names are written in the caller's spelling and
// matched regardless of case and surrounding blanks when read.
class SettingsAccessor {
public:
    void set_file(std::string path) { file_ = std::move(path); }
    void set_section(std::string section) { section_ = std::move(section); }
    void set_key(std::string key) { key_ = std::move(key); }

    // The stored text; empty when the file, the section or the key does not exist.
    [[nodiscard]] std::string get_value() const;

    // Stores the value under the current file, section and key, creating them as needed. The file
    // is replaced atomically, so it is never left half-written. Returns false, with the reason in
    // last_error(), when nothing could be stored (a value holding a line break, a read-only or
    // unwritable file, a full disk).
    [[nodiscard]] bool put_value(std::string_view value);
    [[nodiscard]] bool put_value(std::int16_t value);
    [[nodiscard]] bool put_value(std::int32_t value);

    [[nodiscard]] const std::string& last_error() const { return last_error_; }

    // True when put_value can store the text: it holds no CR and no LF.
    [[nodiscard]] static bool can_store(std::string_view value);

private:
    std::string file_;
    std::string section_;
    std::string key_;
    std::string last_error_;
};

}  // namespace bookloom

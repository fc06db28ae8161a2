#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bookloom {

// A plain INI file a person can edit: read once, changed in memory, written back in one step.
//
// Other sections, keys, comments and unknown lines survive every save byte for byte; a new key
// goes after the last key line of its section, a new section at the end. Names are written in
// the program's spelling and matched regardless of ASCII case and surrounding blanks. A UTF-8
// byte-order mark at the start is skipped when reading and kept when writing.
class IniDocument {
  public:
    IniDocument() = default;
    // A document holding these bytes, as if loaded from a file.
    explicit IniDocument(std::string text);

    // Reads the file once, dropping any values set and not saved. A missing file gives an empty
    // document. Returns false, with the reason in error() and an empty document, when the file
    // exists but cannot be read (a folder, a FIFO, one over 256 MB, no permission). Never waits
    // on a file that is not a regular file.
    [[nodiscard]] bool load(const std::string& path);

    // The text of the first such key in the first such section; empty when there is none.
    [[nodiscard]] std::string value(std::string_view section, std::string_view key) const;

    // Changes a value in memory. Returns false, with the reason in error(), for a name or value
    // no line can hold (a line break, a section name with ']', a key name with '=', ...).
    [[nodiscard]] bool set(std::string_view section, std::string_view key, std::string_view value);
    // Stores a whole number as decimal text.
    [[nodiscard]] bool set(std::string_view section, std::string_view key, std::int32_t value);

    // The bytes of the document with every change applied.
    [[nodiscard]] std::string text() const;

    // Writes the values set since the last load or save into the file as it is at this moment,
    // under a lock held from reading the file to replacing it, so that two programs saving
    // different keys keep each other's. The file is replaced in one rename, keeps its owner and
    // mode where the saver may set them, and stays byte for byte as it was when the save fails.
    // Returns false, with the reason in error().
    [[nodiscard]] bool save(const std::string& path);

    [[nodiscard]] const std::string& error() const { return error_; }

    // True when a line can hold the value: it has no CR and no LF.
    [[nodiscard]] static bool can_store(std::string_view value);

  private:
    struct Change {
        std::string section;
        std::string key;
        std::string value;
    };

    std::string text_;
    // Where each section, key and other line of text_ begins, with its kind: blank and comment
    // lines are not noted, so that they cost nothing.
    std::vector<std::uint64_t> lines_;
    std::vector<Change> changes_;
    std::string error_;
};

}  // namespace bookloom

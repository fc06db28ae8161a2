/*
 * Shared helpers for the conversion tests: crlf_text and split_crlf turn line vectors into CRLF
 * bytes and back, and Conversion bundles a temporary folder, a style, a Book and a recording front
 * end whose answer defaults to "0". A test writes a book with run or run_bytes, which call
 * run_conversion with the default options and keep the outcome, then reads pages back with page or
 * checks them with exists.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "conversion/conversion.h"
#include "conversion/recording_front_end.h"
#include "temp_dir.h"

namespace bookloom::testing {

inline std::string crlf_text(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// Text after the last "\r\n" is dropped, so split_crlf(crlf_text(v)) gives v back, and the back()
// of a page is its last full line.
inline std::vector<std::string> split_crlf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2) {
        lines.push_back(text.substr(start, at - start));
    }
    return lines;
}

// A book written into a fresh folder and converted with the given answer and style.
struct Conversion {
    TempDir dir;
    PageStyle style;
    Book book;
    RecordingFrontEnd ui;
    RunOutcome outcome = RunOutcome::Failed;

    explicit Conversion(std::string answer = "0") : ui(std::move(answer)) {}

    // The outcome is returned and also kept in outcome; it stays Failed until a run sets it.
    RunOutcome run_bytes(const std::string& bytes, const std::string& name = "book.txt") {
        write_file(dir.path() / name, bytes);
        outcome = run_conversion(book, style, ui, dir.path().string(), name);
        return outcome;
    }
    RunOutcome run(const std::vector<std::string>& lines, const std::string& name = "book.txt") {
        return run_bytes(crlf_text(lines), name);
    }

    [[nodiscard]] std::vector<std::string> page(const std::string& name) const {
        return split_crlf(read_file(dir.path() / name));
    }
    [[nodiscard]] bool exists(const std::string& name) const {
        return std::filesystem::exists(dir.path() / name);
    }
};

}  // namespace bookloom::testing

#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace bookloom {

// What a run writes: the pages with today's tags, HTML5 reading pages with one stylesheet, or
// one EPUB 3 file.
enum class OutputFormat { Pages, Reading, Epub };

// Where a format's output goes: pages into the output folder, or one file named after the book.
enum class OutputNaming { PagesInFolder, FileAfterBook };

// One format, everything the command line, the settings and the window need to know of it.
struct FormatRow {
    OutputFormat format;
    std::string_view name;           // --format and the settings' "Format" value
    std::string_view field_caption;  // the window's Format field
    std::string_view menu_caption;   // Convert > Format, with its access key
    // Made from the whole-book plan only, with its own stylesheet carrying the background image.
    bool whole_book;
    OutputNaming naming;
    std::string_view extension;  // FileAfterBook only: ".epub" for NAME.epub
};

// In the order the usage text, the Format field and the menu give them; the first is the default.
inline constexpr FormatRow kOutputFormats[] = {
    {OutputFormat::Pages, "pages", "Pages", "&Pages", false, OutputNaming::PagesInFolder, ""},
    {OutputFormat::Reading, "reading", "Reading Pages", "&Reading Pages (HTML5)", true,
     OutputNaming::PagesInFolder, ""},
    {OutputFormat::Epub, "epub", "EPUB Book", "&EPUB Book", true, OutputNaming::FileAfterBook,
     ".epub"},
};

[[nodiscard]] constexpr const FormatRow& format_row(OutputFormat format) {
    for (const FormatRow& row : kOutputFormats) {
        if (row.format == format) return row;
    }
    return kOutputFormats[0];
}

// The format a name stands for; nothing for a name no version writes.
[[nodiscard]] constexpr std::optional<OutputFormat> format_named(std::string_view name) {
    for (const FormatRow& row : kOutputFormats) {
        if (row.name == name) return row.format;
    }
    return std::nullopt;
}

// Whether a run converts the whole book: asked for, or implied by the format.
[[nodiscard]] constexpr bool converts_whole_book(OutputFormat format, bool whole_book_asked) {
    return whole_book_asked || format_row(format).whole_book;
}

// The names of the formats, "pages, reading or epub"; whole_book_only: "reading or epub".
[[nodiscard]] std::string format_names(bool whole_book_only = false);

// A book file's name without its last extension ("tale" for "tale.txt"); the whole name when it
// has none or only a leading dot.
[[nodiscard]] std::string_view book_stem(std::string_view file_name);

// The file a FileAfterBook format writes for the book `file_name` ("tale.epub" for "tale.txt");
// empty for formats that write pages into a folder.
[[nodiscard]] std::string output_file_name(OutputFormat format, std::string_view file_name);

}  // namespace bookloom

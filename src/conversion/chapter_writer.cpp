#include "conversion/conversion.h"
#include "conversion/writers.h"
#include "io/text.h"

namespace bookloom {
namespace {

constexpr std::string_view kParagraph = "<p>";

// The writer's variables live for the whole call, not per chapter: a chapter whose name is not
// found keeps the previous chapter's k, and the search for the next name starts at s.
struct ChapterWriter {
    RunContext& run;
    Book& book;
    const ClassicTags& style;
    int step = 1;
    int s = 1;
    int j = 0;
    int k = 0;

    void write_all() {
        step = 1;
        run.ui.show_progress("Writing Chapters");
        step = 2;
        for (int n = 1; n <= book.line_count; ++n) {
            if (book.line(n) == "<br>") {
                s = n;
                break;
            }
        }
        for (int i = 1; i <= book.chapter_count; ++i) {
            write_chapter(i);
            run.ui.show_fraction(static_cast<std::size_t>(i),
                                 static_cast<std::size_t>(book.chapter_count));
        }
        step = 9;
        run.ui.show_progress("Conversion Compelete");
        run.set_busy(false);
    }

    void write_chapter(int i) {
        step = 4;
        const std::string& title = book.chapter_title(i);
        const std::string name = book.chapter_file(i) + ".html";
        const auto created = run.pages().create(name);
        PageSink& page = *created;
        // The heading and the name stand on the page, whatever lines the text takes.
        book.mark_on_page(book.chapter_line(i));
        book.mark_on_page(book.chapter_line(i) + book.name_offset());
        page.line({"<html><head><title>", title, "</title></head>"});
        page.line(style.body_tag);
        page.line(style.heading_font_tag);
        page.line({"<center><h3>", book.chapter_heading(i), "</h3></center>"});
        page.line({"<center>", style.heading_open, title, style.heading_close, "</center>"});
        page.line("</font>");
        const bool table = !style.table_tag.empty();
        if (table) {
            page.line({"<center>", style.table_tag});
            page.line("<tr><td>");
        }
        page.line(style.text_font_tag);

        // The last chapter has no next one: its text runs to the last line in use, unlinked.
        const bool has_next = i < book.chapter_count;
        step = 5;
        for (j = s; j <= book.line_count; ++j) {
            if (trim_spaces(book.line(j)).empty()) book.set_line(j, kParagraph);
            if (std::string_view(title).ends_with(trim_spaces(book.line(j)))) {
                copy_body(page, i, has_next);
                break;
            }
        }

        step = 7;
        if (has_next && k < book.line_count) {
            if (book.name_offset() != 0) {
                page.line({"<p align= \"right\">", book.line(k), "</p>"});
            }
            page.line({"<p align= \"right\"><a href = \"", book.chapter_file(i + 1), ".html\">",
                       book.line(k + book.name_offset()), "</a></p>"});
        }

        step = 8;
        write_footer_if_long(book, page);
        page.line("</font>");
        if (table) page.line("</td></tr></table></center>");
        page.line("</body></html>");
        page.close();
        run.ui.add_output(name);
    }

    void copy_body(PageSink& page, int i, bool has_next) {
        step = 6;
        k = j;
        while (k < book.line_count) {
            ++k;
            if (has_next) {
                // A line that is blank after trimming would match every name; it never ends a
                // chapter.
                const std::string_view v = book.line(k + book.name_offset());
                const std::string_view wanted = trim_spaces(v);
                if (v.size() > 3 && !wanted.empty() &&
                    std::string_view(book.chapter_title(i + 1)).ends_with(wanted)) {
                    s = j;
                    return;
                }
            }
            const std::string_view line = book.line(k);
            book.mark_on_page(k);
            if (trim_spaces(line).empty()) {
                page.line("");
            } else {
                write_text_line(page, line, book.line(k + 1), book.break_width);
            }
            if (line.empty() || line == " ") page.line(kParagraph);
        }
    }
};

}  // namespace

void writechapters(RunContext& run) {
    ChapterWriter writer{run, run.book, run.tags()};
    try {
        writer.write_all();
    } catch (ConversionFailure& failure) {
        failure.set_step(writer.step);
        throw;
    }
}

}  // namespace bookloom

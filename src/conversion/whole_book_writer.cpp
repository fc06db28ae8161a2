/*
 * Writes the HTML pages of a whole-book conversion: a contents page, then one page per plan entry
 * in plan order. render_pages wraps a WholeBookWriter around the run, the book's lines and the
 * plan; write_all works out the line-break width, writes the contents page, then each page with
 * its Previous, Contents and Next links. The writer's `step` records how far writing has got, and
 * render_pages stamps it on any ConversionFailure before rethrowing. Titles come from the plan's
 * UTF-8 strings only when the book's lines are that text; otherwise they are re-read from the
 * book's own lines.
 */
#include "conversion/conversion.h"
#include "conversion/renderers.h"
#include "conversion/writers.h"
#include "io/text.h"

namespace bookloom {
namespace {

constexpr std::string_view kContentsPage = "Contents.html";

// `step` marks progress for failure reports: 1 before any page, 4 once a page is being created, 6
// while text lines are written, 7 for the links, 8 while closing, 9 when all is done.
struct WholeBookWriter {
    RunContext& run;
    const BookLines& book;
    const WholeBookPlan& plan;
    double break_width = 0;
    int step = 1;

    // The plan's texts are UTF-8; the pages keep the book's own bytes, taken from its lines.
    std::string_view heading(const ChapterRecord& entry) const {
        // Only chapters have a heading_line, so front and back matter keep the plan's heading even
        // when the pages use the book's own bytes.
        if (book.lines_are_text() || entry.kind != PageKind::Chapter) return entry.heading;
        return trim_blanks(book.lines[entry.heading_line]);
    }
    std::string_view name(const ChapterRecord& entry) const {
        // An empty name means the heading line carries it, so nothing is re-read from name_line.
        if (book.lines_are_text() || entry.name.empty()) return entry.name;
        return trim_blanks(book.lines[entry.name_line]);
    }
    std::string_view group_title(const PageGroup& group) const {
        return book.lines_are_text() ? std::string_view(group.title)
                                     : trim_blanks(book.lines[group.line]);
    }

    // The declared charset is UTF-8 or the book's own encoding, matching the bytes the pages hold.
    void head(PageSink& page, std::string_view title) const {
        page.line({"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=",
                   book.charset(), "\"><title>", title, "</title></head>"});
        page.line(run.style.body_tag);
    }

    // The text font, inside the table when the style has one.
    void open_text(PageSink& page) const {
        // With no table tag the text sits straight in the body; close_text checks the same
        // condition so the tags stay balanced.
        if (!run.style.table_tag.empty()) {
            page.line({"<center>", run.style.table_tag});
            page.line("<tr><td>");
        }
        page.line(run.style.text_font_tag);
    }
    void close_text(PageSink& page) const {
        page.line("</font>");
        if (!run.style.table_tag.empty()) page.line("</td></tr></table></center>");
    }

    std::unique_ptr<PageSink> create(const std::string& name) {
        step = 4;
        return run.pages().create(name);
    }

    void write_contents() {
        run.ui.show_progress("Writing Table of Contents");
        const auto created = create(std::string(kContentsPage));
        PageSink& page = *created;
        // The book's first line, in its own bytes.
        const std::size_t first = plan.facts.first_line;
        const std::string_view title =
            first < book.lines.size() ? trim_blanks(book.lines[first]) : std::string_view();
        head(page, title);
        page.line(run.style.heading_font_tag);
        page.line(
            {"<center>", run.style.heading_open, title, run.style.heading_close, "</center>"});
        page.line("<p><p>");
        // Any of the first ten lines that starts with "by" after trimming is written as a byline,
        // untrimmed.
        for (std::size_t k = 0; k < 10 && k < book.lines.size(); ++k) {
            if (trim_spaces(book.lines[k]).starts_with("by")) {
                page.line({"<center><h4>", book.lines[k], "</h4></center><p>"});
            }
        }
        page.line("</font>");
        open_text(page);
        page.line("<center><H2>CONTENTS</H2></center>");
        page.line("<p><p>");
        std::vector<int> open;  // the groups open now, outermost first
        for (const auto& entry : plan.pages) {
            const std::vector<int> chain = group_chain(plan, entry.group);
            // `same` is the length of the prefix shared by the open groups and this page's chain.
            // For example, open {0, 1} and chain {0, 2} give same = 1: one `<br>` closes group 1,
            // then group 2 is opened with its title.
            std::size_t same = 0;
            while (same < open.size() && same < chain.size() && open[same] == chain[same]) ++same;
            for (; open.size() > same; open.pop_back()) page.line("<br>");
            for (; open.size() < chain.size(); open.push_back(chain[open.size()])) {
                // A volume stands a size above its parts.
                const PageGroup& group = plan.groups[static_cast<std::size_t>(chain[open.size()])];
                const std::string_view tag = group.level > 1 ? "h2" : "h3";
                page.line({"<", tag, ">", group_title(group), "</", tag, "><p>"});
            }
            // The space separates heading and name only when the page has a name of its own.
            const std::string_view gap = entry.name.empty() ? "" : " &nbsp ";
            page.line({"<h3><a href =\"", entry.page, ".html\">", heading(entry), gap, name(entry),
                       "</a></h3>"});
        }
        close_text(page);
        page.line("</body></html>");
        page.close();
        run.ui.add_output(kContentsPage);
        run.ui.show_progress("Finished Writing Table of Contents");
    }

    void write_page(std::size_t k) {
        const ChapterRecord& entry = plan.pages[k];
        const auto created = create(entry.page + ".html");
        PageSink& page = *created;
        std::string title(heading(entry));
        if (!entry.name.empty()) title.append(" ").append(name(entry));
        head(page, title);
        page.line(run.style.heading_font_tag);
        // These part headings print above the chapter heading and are skipped in the body below.
        for (const std::size_t part : entry.part_lines) {
            page.line({"<center><h2>", trim_blanks(book.lines[part]), "</h2></center>"});
        }
        if (entry.name.empty()) {
            page.line({"<center>", run.style.heading_open, heading(entry), run.style.heading_close,
                       "</center>"});
        } else {
            page.line({"<center><h3>", heading(entry), "</h3></center>"});
            page.line({"<center>", run.style.heading_open, name(entry), run.style.heading_close,
                       "</center>"});
        }
        page.line("</font>");
        open_text(page);

        step = 6;
        // The headings and the name stand above the text; front and back matter are all text.
        const bool chapter = entry.kind == PageKind::Chapter;
        std::size_t part = 0;
        for (std::size_t i = entry.first; i < entry.end; ++i) {
            if (chapter && (i == entry.heading_line || (i == entry.name_line && i != 0))) continue;
            // The cursor only moves on a match, so part_lines must be ascending, as the body loop
            // visits lines in order.
            if (part < entry.part_lines.size() && entry.part_lines[part] == i) {
                ++part;
                continue;
            }
            const std::string_view line = book.lines[i];
            if (trim_spaces(line).empty()) {
                page.line("<p>");
            } else {
                // The following line lets write_text_line keep the break before an indented line;
                // the book's last line gets an empty one.
                const std::string_view next = i + 1 < book.lines.size() ? book.lines[i + 1] : "";
                write_text_line(page, line, next, break_width);
            }
        }
        close_text(page);

        step = 7;
        // The first page has no Previous link and the last has no Next.
        std::string links = "<p align= \"center\">";
        if (k > 0) links += "<a href = \"" + plan.pages[k - 1].page + ".html\">Previous</a> &nbsp ";
        links += "<a href = \"Contents.html\">Contents</a>";
        if (k + 1 < plan.pages.size()) {
            links += " &nbsp <a href = \"" + plan.pages[k + 1].page + ".html\">Next</a>";
        }
        links += "</p>";
        page.line(links);
        step = 8;
        page.line("</body></html>");
        page.close();
        run.ui.add_output(entry.page + ".html");
    }

    void write_all() {
        std::int64_t chars = 0;
        // break_width is the average bytes per line less 10: 1000 lines holding 65,000 bytes give
        // 55. An empty book leaves it at 0.
        for (const auto line : book.lines) chars += static_cast<std::int64_t>(line.size());
        if (!book.lines.empty()) {
            break_width = static_cast<double>(chars) / static_cast<double>(book.lines.size()) - 10;
        }
        write_contents();
        run.ui.show_progress("Writing Chapters");
        for (std::size_t k = 0; k < plan.pages.size(); ++k) write_page(k);
        step = 9;
        run.ui.show_progress("Conversion Compelete");
    }
};

}  // namespace

void render_pages(RunContext& run, const BookLines& book, const WholeBookPlan& plan) {
    WholeBookWriter writer{run, book, plan};
    // The exception is caught by reference, so set_step marks the same object that `throw;` passes
    // on.
    try {
        writer.write_all();
    } catch (ConversionFailure& failure) {
        failure.set_step(writer.step);
        throw;
    }
}

}  // namespace bookloom

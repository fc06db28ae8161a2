// The whole-book plan as pages with today's tags: "Contents.html" and one page per entry, in the
// book's own bytes.
#include "conversion/conversion.h"
#include "conversion/plan_walk.h"
#include "conversion/renderers.h"
#include "conversion/writers.h"
#include "io/text.h"

namespace bookloom {
namespace {

constexpr std::string_view kContentsPage = "Contents.html";

class PagesRenderer final : public PlanWalk {
  public:
    // break_width_ is the mean line length in bytes less 10, handed to write_text_line: 1000 lines
    // of 60000 bytes in all give 60 - 10 = 50. A book with no lines keeps 0.
    PagesRenderer(RunContext& run, const BookLines& book, const WholeBookPlan& plan)
        : PlanWalk(run, plan, ".html"), book_(book) {
        std::int64_t chars = 0;
        for (const auto line : book.lines) chars += static_cast<std::int64_t>(line.size());
        if (!book.lines.empty()) {
            break_width_ = static_cast<double>(chars) / static_cast<double>(book.lines.size()) - 10;
        }
    }

  private:
    [[nodiscard]] const ClassicTags& tags() const { return run_.tags(); }

    // The plan's texts are UTF-8; the pages keep the book's own bytes, taken from its lines.
    std::string_view heading(const ChapterRecord& entry) const {
        // When the lines are not text, only a chapter's heading is taken again from its book line;
        // the other page kinds keep the plan's heading.
        if (book_.lines_are_text() || entry.kind != PageKind::Chapter) return entry.heading;
        return trim_blanks(book_.lines[entry.heading_line]);
    }
    std::string_view name(const ChapterRecord& entry) const {
        if (book_.lines_are_text() || entry.name.empty()) return entry.name;
        return trim_blanks(book_.lines[entry.name_line]);
    }
    std::string_view group_title(const PageGroup& group) const {
        return book_.lines_are_text() ? std::string_view(group.title)
                                      : trim_blanks(book_.lines[group.line]);
    }

    // The charset is the book's, so a browser reads the book's own bytes that these pages copy.
    void head(PageSink& page, std::string_view title) const {
        page.line({"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=",
                   book_.charset(), "\"><title>", title, "</title></head>"});
        page.line(tags().body_tag);
    }

    // The text font, inside the table when the style has one.
    void open_text(PageSink& page) const {
        // The table is opened only when the style has a table tag; close_text checks the same tag,
        // so the two must always be paired.
        if (!tags().table_tag.empty()) {
            page.line({"<center>", tags().table_tag});
            page.line("<tr><td>");
        }
        page.line(tags().text_font_tag);
    }
    void close_text(PageSink& page) const {
        page.line("</font>");
        if (!tags().table_tag.empty()) page.line("</td></tr></table></center>");
    }

    std::string_view contents_name() const override { return kContentsPage; }

    // The title is the book's first line as the plan finds it; an index past the end gives an
    // empty title. Then every one of the first ten lines that starts with "by", after leading
    // spaces, is shown untrimmed as a byline.
    void contents_top(PageSink& page) override {
        // The book's first line, in its own bytes.
        const std::size_t first = plan_.facts.first_line;
        const std::string_view title =
            first < book_.lines.size() ? trim_blanks(book_.lines[first]) : std::string_view();
        head(page, title);
        page.line(tags().heading_font_tag);
        page.line({"<center>", tags().heading_open, title, tags().heading_close, "</center>"});
        page.line("<p><p>");
        for (std::size_t k = 0; k < 10 && k < book_.lines.size(); ++k) {
            if (trim_spaces(book_.lines[k]).starts_with("by")) {
                page.line({"<center><h4>", book_.lines[k], "</h4></center><p>"});
            }
        }
        page.line("</font>");
        open_text(page);
        page.line("<center><H2>CONTENTS</H2></center>");
        page.line("<p><p>");
    }

    void open_group(PageSink& page, const PageGroup& group) override {
        // A volume stands a size above its parts.
        const std::string_view tag = group.level > 1 ? "h2" : "h3";
        page.line({"<", tag, ">", group_title(group), "</", tag, "><p>"});
    }
    // A break separates each group from the next; the last group gets none.
    void close_group(PageSink& page, bool at_end) override {
        if (!at_end) page.line("<br>");
    }

    void contents_entry(PageSink& page, std::size_t k) override {
        const ChapterRecord& entry = plan_.pages[k];
        // The gap of " &nbsp " stands between heading and name only when the entry has a name.
        const std::string_view gap = entry.name.empty() ? "" : " &nbsp ";
        page.line({"<h3><a href =\"", entry.page, ".html\">", heading(entry), gap, name(entry),
                   "</a></h3>"});
    }

    void contents_bottom(PageSink& page) override {
        close_text(page);
        page.line("</body></html>");
    }

    // The page title joins heading and name with one blank. Part lines come first as h2. A chapter
    // with no name shows its heading in the style's heading tags; with a name, the heading drops
    // to h3 and the name takes those tags.
    void page_top(PageSink& page, std::size_t k, std::string_view, std::string_view) override {
        const ChapterRecord& entry = plan_.pages[k];
        std::string title(heading(entry));
        if (!entry.name.empty()) title.append(" ").append(name(entry));
        head(page, title);
        page.line(tags().heading_font_tag);
        for (const std::size_t part : entry.part_lines) {
            page.line({"<center><h2>", trim_blanks(book_.lines[part]), "</h2></center>"});
        }
        if (entry.name.empty()) {
            page.line({"<center>", tags().heading_open, heading(entry), tags().heading_close,
                       "</center>"});
        } else {
            page.line({"<center><h3>", heading(entry), "</h3></center>"});
            page.line(
                {"<center>", tags().heading_open, name(entry), tags().heading_close, "</center>"});
        }
        page.line("</font>");
        open_text(page);
    }

    void page_text(PageSink& page, std::size_t k) override {
        const ChapterRecord& entry = plan_.pages[k];
        // The headings and the name stand above the text; front and back matter are all text.
        const bool chapter = entry.kind == PageKind::Chapter;
        std::size_t part = 0;
        for (std::size_t i = entry.first; i < entry.end; ++i) {
            if (chapter && (i == entry.heading_line || (i == entry.name_line && i != 0))) continue;
            // part_lines is walked with one cursor that advances only on a match, so it expects
            // those lines in ascending order. They were printed above and are left out here.
            if (part < entry.part_lines.size() && entry.part_lines[part] == i) {
                ++part;
                continue;
            }
            const std::string_view line = book_.lines[i];
            // A line of spaces only becomes a paragraph mark.
            if (trim_spaces(line).empty()) {
                page.line("<p>");
            } else {
                // The following line goes along for the break decision; at the book's last line it
                // is empty.
                const std::string_view next = i + 1 < book_.lines.size() ? book_.lines[i + 1] : "";
                write_text_line(page, line, next, break_width_);
            }
        }
        close_text(page);
    }

    // Previous and Next appear only when there is such a page; Contents is always linked.
    void page_links(PageSink& page, std::string_view prev, std::string_view next) override {
        std::string links = "<p align= \"center\">";
        if (!prev.empty())
            links.append("<a href = \"").append(prev).append(".html\">Previous</a> &nbsp ");
        links += "<a href = \"Contents.html\">Contents</a>";
        if (!next.empty())
            links.append(" &nbsp <a href = \"").append(next).append(".html\">Next</a>");
        links += "</p>";
        page.line(links);
    }

    void page_bottom(PageSink& page) override { page.line("</body></html>"); }

    const BookLines& book_;
    double break_width_ = 0;
};

}  // namespace

// walk, from PlanWalk, calls the hooks above to write the contents page and each entry's page.
void render_pages(RunContext& run, const BookLines& book, const WholeBookPlan& plan) {
    PagesRenderer(run, book, plan).walk();
}

}  // namespace bookloom

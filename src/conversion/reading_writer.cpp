// HTML5 reading pages: the whole-book plan with semantic structure and one stylesheet.
#include "conversion/reading_text.h"
#include "conversion/renderers.h"
#include "style/reading_css.h"

namespace bookloom {
namespace {

constexpr std::string_view kContentsPage = "Contents.html";
constexpr std::string_view kStylesheet = "bookloom.css";
constexpr Markup kHtml{false, ".html"};

struct ReadingWriter {
    RunContext& run;
    const WholeBookPlan& plan;
    const PlanText text;
    int step = 1;

    ReadingWriter(RunContext& run_, const BookLines& book, const WholeBookPlan& plan_)
        : run(run_), plan(plan_), text(book, plan_) {}

    std::unique_ptr<PageSink> create(std::string_view name) {
        step = 4;
        return run.pages().create(name);
    }

    void head(PageSink& page, const std::string& title, std::string_view prev,
              std::string_view next) const {
        const std::string& language = text.facts().language;
        page.line("<!DOCTYPE html>");
        page.line(language.empty() ? std::string("<html>")
                                   : "<html lang=\"" + escaped(language) + "\">");
        page.line("<head>");
        page.line("<meta charset=\"utf-8\">");
        page.line("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
        page.line({"<title>", escaped(title), "</title>"});
        page.line({"<link rel=\"stylesheet\" href=\"", kStylesheet, "\">"});
        if (!prev.empty()) page.line({"<link rel=\"prev\" href=\"", prev, ".html\">"});
        if (!next.empty()) page.line({"<link rel=\"next\" href=\"", next, ".html\">"});
        page.line("</head>");
        page.line("<body>");
    }

    // Previous, contents (but on the contents page itself) and next, under the text.
    static void links(PageSink& page, std::string_view prev, std::string_view next,
                      bool on_contents = false) {
        page.line("<nav class=\"pages\" aria-label=\"Pages\">");
        page.line("<ul>");
        if (!prev.empty())
            page.line({"<li><a rel=\"prev\" href=\"", prev, ".html\">Previous</a></li>"});
        if (!on_contents) page.line({"<li><a href=\"", kContentsPage, "\">Contents</a></li>"});
        if (!next.empty())
            page.line({"<li><a rel=\"next\" href=\"", next, ".html\">Next</a></li>"});
        page.line("</ul>");
        page.line("</nav>");
    }

    void write_stylesheet() {
        // A picture picked outside the book's folder is carried beside the pages.
        std::string picture = background_picture(run.style);
        if (picture.starts_with('/') && run.book_path(picture_entry_name(picture)) != picture) {
            const std::string bytes = read_background_image(picture);
            picture = picture_entry_name(picture);
            const auto copy = create(picture);
            copy->put(bytes);
            copy->close();
            run.ui.add_output(picture);
        }
        const auto sheet = create(kStylesheet);
        sheet->put(reading_css(run.style, picture));
        sheet->close();
        run.ui.add_output(kStylesheet);
    }

    void write_contents() {
        run.ui.show_progress("Writing Table of Contents");
        const auto created = create(kContentsPage);
        PageSink& page = *created;
        const BookFacts& facts = text.facts();
        const std::string_view first =
            plan.pages.empty() ? std::string_view() : std::string_view(plan.pages.front().page);
        head(page, facts.title + " \xE2\x80\x94 Contents", "", first);
        page.line("<main>");
        page.line({"<h1>", escaped(facts.title), "</h1>"});
        if (!facts.author.empty())
            page.line({"<p class=\"author\">", escaped(facts.author), "</p>"});
        page.line("<nav class=\"contents\" aria-labelledby=\"contents-title\">");
        page.line("<h2 id=\"contents-title\">Contents</h2>");
        text.write_contents_list(page, ".html");
        page.line("</nav>");
        if (!plan.pages.empty() && plan.pages.back().kind == PageKind::Colophon) {
            page.line({"<p class=\"colophon\"><a href=\"", plan.pages.back().page,
                       ".html\">About this e-text</a></p>"});
        }
        page.line("</main>");
        links(page, "", first, true);
        page.line("</body>");
        page.line("</html>");
        page.close();
        run.ui.add_output(kContentsPage);
        run.ui.show_progress("Finished Writing Table of Contents");
    }

    void write_page(std::size_t k) {
        const ChapterRecord& entry = plan.pages[k];
        const auto created = create(entry.page + ".html");
        PageSink& page = *created;
        const std::string_view prev = k > 0 ? std::string_view(plan.pages[k - 1].page) : "";
        const std::string_view next =
            k + 1 < plan.pages.size() ? std::string_view(plan.pages[k + 1].page) : "";
        head(page, text.page_title(k) + " \xE2\x80\x94 " + text.facts().title, prev, next);
        page.line({"<header><p><a href=\"", kContentsPage, "\">", escaped(text.facts().title),
                   "</a></p></header>"});
        page.line("<main>");
        step = 6;
        text.write_page(page, k, kHtml);
        page.line("</main>");
        step = 7;
        links(page, prev, next);
        step = 8;
        page.line("</body>");
        page.line("</html>");
        page.close();
        run.ui.add_output(entry.page + ".html");
    }

    void write_all() {
        write_stylesheet();
        write_contents();
        run.ui.show_progress("Writing Chapters");
        for (std::size_t k = 0; k < plan.pages.size(); ++k) write_page(k);
        step = 9;
        run.ui.show_progress("Conversion Compelete");
    }
};

}  // namespace

void render_reading(RunContext& run, const BookLines& book, const WholeBookPlan& plan) {
    const WholeBookPlan shown = reading_plan(book, plan);
    ReadingWriter writer(run, book, shown);
    try {
        writer.write_all();
    } catch (ConversionFailure& failure) {
        failure.set_step(writer.step);
        throw;
    }
}

}  // namespace bookloom

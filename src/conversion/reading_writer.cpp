// HTML5 reading pages: the whole-book plan with semantic structure and one stylesheet.
#include "conversion/plan_walk.h"
#include "conversion/reading_text.h"
#include "conversion/renderers.h"
#include "style/reading_css.h"

namespace bookloom {
namespace {

constexpr std::string_view kContentsPage = "Contents.html";
constexpr std::string_view kStylesheet = "bookloom.css";
constexpr Markup kHtml{false, ".html"};

// Fills the TextWalk hooks with HTML5 markup: every page shares the head built by head() and the
// navigation built by links(), while PlanText supplies the titles, contents entries and page text.
class ReadingRenderer final : public TextWalk {
  public:
    ReadingRenderer(RunContext& run, const BookLines& book, const WholeBookPlan& plan)
        : TextWalk(run, book, plan, kHtml.page_suffix) {}

  private:
    // prev and next are page names without a suffix; ".html" is added here, and an empty name
    // leaves its link out. The lang attribute is left off when the book's language is empty.
    void head(PageSink& page, const std::string& title, std::string_view prev,
              std::string_view next) const {
        const std::string& language = text_.facts().language;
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

    // Empty when the plan has no pages, so the contents page then gets no next link.
    [[nodiscard]] std::string_view first_page() const {
        return plan_.pages.empty() ? std::string_view()
                                   : std::string_view(plan_.pages.front().page);
    }

    // The picture that reading_css receives is either the path as picked or, once copied beside
    // the pages, its entry name.
    void start() override {
        // A picture picked outside the book's folder is carried beside the pages.
        std::string picture = background_picture(run_.values());
        // Only an absolute path is copied, and only when its entry name in the book's folder does
        // not lead back to that same path.
        if (picture.starts_with('/') && run_.book_path(picture_entry_name(picture)) != picture) {
            const std::string bytes = read_background_image(picture);
            picture = picture_entry_name(picture);
            const auto copy = create(picture);
            copy->put(bytes);
            copy->close();
            written(picture);
        }
        const auto sheet = create(kStylesheet);
        sheet->put(reading_css(run_.style, picture));
        sheet->close();
        written(kStylesheet);
    }

    std::string_view contents_name() const override { return kContentsPage; }

    void contents_top(PageSink& page) override {
        const BookFacts& facts = text_.facts();
        head(page, facts.title + " \xE2\x80\x94 Contents", "", first_page());
        page.line("<main>");
        page.line({"<h1>", escaped(facts.title), "</h1>"});
        if (!facts.author.empty())
            page.line({"<p class=\"author\">", escaped(facts.author), "</p>"});
        page.line("<nav class=\"contents\" aria-labelledby=\"contents-title\">");
        page.line("<h2 id=\"contents-title\">Contents</h2>");
        page.line("<ol>");
    }
    void contents_bottom(PageSink& page) override {
        page.line("</ol>");
        page.line("</nav>");
        // Only the last page is checked, because reading_plan puts the colophon at the end.
        if (!plan_.pages.empty() && plan_.pages.back().kind == PageKind::Colophon) {
            page.line({"<p class=\"colophon\"><a href=\"", plan_.pages.back().page,
                       ".html\">About this e-text</a></p>"});
        }
        page.line("</main>");
        // The contents page has no previous page, and on_contents hides the Contents link, which
        // would point back to the page itself.
        links(page, "", first_page(), true);
        page.line("</body>");
        page.line("</html>");
    }

    void page_top(PageSink& page, std::size_t k, std::string_view prev,
                  std::string_view next) override {
        head(page, text_.page_title(k) + " \xE2\x80\x94 " + text_.facts().title, prev, next);
        page.line({"<header><p><a href=\"", kContentsPage, "\">", escaped(text_.facts().title),
                   "</a></p></header>"});
        page.line("<main>");
        // Part sections opened here wrap the page's own section inside main; close_parts in
        // page_text must be given the same k to close them.
        text_.open_parts(page, k, kHtml);
    }
    void page_text(PageSink& page, std::size_t k) override {
        text_.write_page(page, k, kHtml);
        // Parts are closed after the page's text and before main ends, the reverse of the order in
        // page_top.
        text_.close_parts(page, k);
        page.line("</main>");
    }
    void page_links(PageSink& page, std::string_view prev, std::string_view next) override {
        links(page, prev, next);
    }
    void page_bottom(PageSink& page) override {
        page.line("</body>");
        page.line("</html>");
    }
};

}  // namespace

void render_reading(RunContext& run, const BookLines& book, const WholeBookPlan& plan) {
    // PlanText keeps a reference to the plan, so the local plan must outlive the walk, and it
    // does: it lives until this call returns.
    const WholeBookPlan shown = reading_plan(book, plan);
    ReadingRenderer(run, book, shown).walk();
}

}  // namespace bookloom

#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/page_sink.h"
#include "conversion/plan_walk.h"
#include "conversion/typography.h"
#include "conversion/whole_book.h"
#include "io/line_table.h"

namespace bookloom {

// The text rules that reading pages and EPUB documents share, so both show a book the same way:
// paragraphs from blank-line blocks, the classic short-line rule for kept breaks, leading blanks
// as indentation, _word_ as emphasis, illustrations as figures, a lone line of stars as a scene
// break, [12] footnote marks linked to their notes, typewriter quotes and dashes typeset in the
// book's language. The text is UTF-8 and escaped.

// How the two formats differ in their markup.
struct Markup {
    bool xhtml = false;                      // void elements closed ("<br/>"), as XML needs
    std::string_view page_suffix = ".html";  // of the pages links point to
};

// Appends text with <, > and & escaped; control characters, which no page or XML document may
// hold, show as U+FFFD.
void append_escaped(std::string& out, std::string_view text);
// How many characters of the text append_escaped shows as U+FFFD; line ends are not counted.
[[nodiscard]] std::size_t count_forbidden_characters(std::string_view text);
[[nodiscard]] std::string escaped(std::string_view text);

// The plan as a reader's book shows it: the e-text's header (up to its "*** START" line) and its
// closing licence (from its "*** END" line) leave the front and back matter for a colophon page at
// the end, which keeps them whole; front or back matter left without text goes. A book without
// that frame keeps its plan.
[[nodiscard]] WholeBookPlan reading_plan(const BookLines& book, const WholeBookPlan& plan);

// One whole-book plan's text, ready to render page by page.
class PlanText {
  public:
    PlanText(const BookLines& book, const WholeBookPlan& plan);

    // The plan's facts, title and author typeset.
    [[nodiscard]] const BookFacts& facts() const { return facts_; }
    // The book's whole text in UTF-8 (without a byte-order mark).
    [[nodiscard]] std::string_view utf8_text() const;
    // A text of the plan (heading, name, part title; UTF-8) with its quotes and dashes typeset,
    // not escaped.
    [[nodiscard]] std::string typeset(std::string_view text) const;
    // The title of page k: its heading and name, typeset.
    [[nodiscard]] std::string page_title(std::size_t k) const;
    // The contents as nested lists (see PlanWalk): a part (or volume) opens a list of its own
    // inside its item, which its end closes; each page is linked as its name plus `suffix`.
    void list_group(PageSink& page, const PageGroup& group) const;
    static void list_group_end(PageSink& page);
    void list_entry(PageSink& page, std::size_t k, std::string_view suffix) const;
    // The parts without text of their own that open on page k (a volume and its first part),
    // outermost first: each a part section headed by its title, around the page's own section;
    // close_parts ends them.
    void open_parts(PageSink& page, std::size_t k, const Markup& markup) const;
    void close_parts(PageSink& page, std::size_t k) const;
    // The page's own heading, then its text.
    void write_page(PageSink& page, std::size_t k, const Markup& markup) const;

  private:
    struct Block;
    void write_block(PageSink& page, std::size_t k, const Block& block, const Markup& markup,
                     const QuoteStyle& quotes, std::map<int, bool>& note_ids,
                     std::set<int>& ref_ids) const;
    [[nodiscard]] std::string note_target(std::size_t k, int number, const Markup& markup) const;
    // Where note `number` given on page k links back to: its first mark; empty when none.
    [[nodiscard]] std::string backlink_target(std::size_t k, int number,
                                              const Markup& markup) const;

    const BookLines& book_;
    const WholeBookPlan& plan_;
    // The lines in UTF-8, as the book's lines. Read through the book's table, as the pages
    // renderer does: a copy of every line's place would cost more than a book made only of line
    // ends.
    const LineTable* lines_ = nullptr;
    std::size_t line_count_ = 0;
    [[nodiscard]] std::string_view line(std::size_t i) const { return (*lines_)[i]; }
    double break_width_ = 0;
    BookFacts facts_;
    QuoteStyle quotes_;                                   // the marks of the book's language
    std::map<int, std::vector<std::size_t>> notes_;       // note number -> pages that give it
    std::map<int, std::vector<std::size_t>> references_;  // note number -> pages linking to it
    bool english_etext_ = false;   // a book not in English, with an e-text's English around it
    bool play_ = false;            // speeches headed by their speaker's name
    bool indented_style_ = false;  // most paragraphs indented: an indent sets nothing apart
};

// The walk of a format that shows the book's text (reading pages, EPUB): its contents list is
// the text's own, with groups and entries as PlanText writes them.
class TextWalk : public PlanWalk {
  public:
    TextWalk(RunContext& run, const BookLines& book, const WholeBookPlan& plan,
             std::string_view page_suffix)
        : PlanWalk(run, plan, page_suffix), text_(book, plan) {}

  protected:
    void open_group(PageSink& page, const PageGroup& group) override {
        text_.list_group(page, group);
    }
    void close_group(PageSink& page, bool) override { PlanText::list_group_end(page); }
    void contents_entry(PageSink& page, std::size_t k) override {
        text_.list_entry(page, k, page_suffix());
    }

    const PlanText text_;
};

}  // namespace bookloom

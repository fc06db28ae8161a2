#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "conversion/conversion.h"
#include "conversion/page_sink.h"
#include "conversion/whole_book.h"

namespace bookloom {

// One walk over a whole-book plan, the same for every format: what the pages share, the contents
// page with its list (groups opened and closed around their entries), then each page between its
// neighbours. The walk keeps the step a failure reports, the progress texts and the names shown
// as written; a renderer derives from it and writes only its tags.
class PlanWalk {
  public:
    PlanWalk(RunContext& run, const WholeBookPlan& plan, std::string_view page_suffix);
    virtual ~PlanWalk() = default;
    PlanWalk(const PlanWalk&) = delete;
    PlanWalk& operator=(const PlanWalk&) = delete;

    // Writes everything; a failure inside carries the step reached.
    void walk();

  protected:
    // Where the documents go; the run's pages unless the format gathers them (an archive).
    [[nodiscard]] virtual PageOutput& output() { return run_.pages(); }
    // Whether each document is a page the user sees in the list of outputs.
    [[nodiscard]] virtual bool shows_documents() const { return true; }

    // Before the contents: what the pages share (a stylesheet, an archive's own entries).
    virtual void start() {}
    // The contents page: its name, the tags above and below its list, and the list's tags. The
    // colophon, the e-text's notice, is not part of the book's contents.
    [[nodiscard]] virtual std::string_view contents_name() const = 0;
    virtual void contents_top(PageSink& page) = 0;
    virtual void open_group(PageSink& page, const PageGroup& group) = 0;
    // `at_end`: the list has no more entries.
    virtual void close_group(PageSink& page, bool at_end) = 0;
    virtual void contents_entry(PageSink& page, std::size_t k) = 0;
    virtual void contents_bottom(PageSink& page) = 0;
    // Page k of the plan: above its text, its text, the links to its neighbours (empty at either
    // end) and below them.
    virtual void page_top(PageSink& page, std::size_t k, std::string_view prev,
                          std::string_view next) = 0;
    virtual void page_text(PageSink& page, std::size_t k) = 0;
    virtual void page_links(PageSink& page, std::string_view prev, std::string_view next) = 0;
    virtual void page_bottom(PageSink& page) = 0;
    // After the last page (an archive is written whole here).
    virtual void finish() {}

    // A document, created at the step that creates pages.
    [[nodiscard]] std::unique_ptr<PageSink> create(std::string_view name);
    // Tells the user of a document written.
    void written(std::string_view name);
    void set_step(int step) { step_ = step; }
    [[nodiscard]] std::string_view page_suffix() const { return page_suffix_; }

    RunContext& run_;
    const WholeBookPlan& plan_;

  private:
    void write_contents();
    void write_page(std::size_t k);

    std::string page_suffix_;  // of page files: ".html", ".xhtml"
    int step_ = 1;
};

}  // namespace bookloom

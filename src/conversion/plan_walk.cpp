/*
 * Runs a format's renderer through one fixed order: start, the contents page, every page of the
 * plan from first to last, then finish, while the virtual hooks write the format's tags. step_ is
 * raised at set points, and a ConversionFailure thrown anywhere in that order is stamped with the
 * step last reached and then rethrown. Each document comes from create and, once closed, is named
 * to the UI by written when the format shows documents.
 */
#include "conversion/plan_walk.h"

#include <vector>

#include "conversion/failure.h"

namespace bookloom {

PlanWalk::PlanWalk(RunContext& run, const WholeBookPlan& plan, std::string_view page_suffix)
    : run_(run), plan_(plan), page_suffix_(page_suffix) {}

void PlanWalk::walk() {
    try {
        start();
        write_contents();
        // The contents page counts as one page written.
        const std::size_t total = plan_.pages.size() + 1;
        // The contents page counts as 1 of total, so page k is reported as k + 2. For example,
        // three pages report 1/4, then 2/4, 3/4 and 4/4.
        run_.ui.show_fraction(1, total);
        run_.ui.show_progress("Writing Chapters");
        for (std::size_t k = 0; k < plan_.pages.size(); ++k) {
            write_page(k);
            run_.ui.show_fraction(k + 2, total);
        }
        step_ = 9;
        finish();
    } catch (ConversionFailure& failure) {
        failure.set_step(step_);
        // A bare throw rethrows the same object, so the step just set on it travels with it.
        throw;
    }
    run_.ui.show_progress("Conversion Compelete");
}

std::unique_ptr<PageSink> PlanWalk::create(std::string_view name) {
    step_ = 4;
    return output().create(name);
}

void PlanWalk::written(std::string_view name) {
    if (shows_documents()) run_.ui.add_output(name);
}

void PlanWalk::write_contents() {
    run_.ui.show_progress("Writing Table of Contents");
    const std::string name(contents_name());
    const auto created = create(name);
    PageSink& page = *created;
    contents_top(page);
    std::vector<int> open;  // the groups open now, outermost first
    for (std::size_t k = 0; k < plan_.pages.size(); ++k) {
        const ChapterRecord& entry = plan_.pages[k];
        if (entry.kind == PageKind::Colophon) continue;
        const std::vector<int> chain = group_chain(plan_, entry.group);
        // same counts the groups, outermost first, that this entry shares with those now open.
        // Deeper open groups close innermost first and the entry's remaining groups open, so going
        // from groups [2, 5] to [2, 7] closes 5 and opens 7. Colophon entries are passed over
        // without changing any group.
        std::size_t same = 0;
        while (same < open.size() && same < chain.size() && open[same] == chain[same]) ++same;
        for (; open.size() > same; open.pop_back()) close_group(page, false);
        for (; open.size() < chain.size(); open.push_back(chain[open.size()])) {
            open_group(page, plan_.groups[static_cast<std::size_t>(chain[open.size()])]);
        }
        contents_entry(page, k);
    }
    for (; !open.empty(); open.pop_back()) close_group(page, true);
    contents_bottom(page);
    page.close();
    written(name);
    run_.ui.show_progress("Finished Writing Table of Contents");
}

void PlanWalk::write_page(std::size_t k) {
    const ChapterRecord& entry = plan_.pages[k];
    // The first page gets an empty prev and the last an empty next.
    const std::string_view prev = k > 0 ? std::string_view(plan_.pages[k - 1].page) : "";
    const std::string_view next =
        k + 1 < plan_.pages.size() ? std::string_view(plan_.pages[k + 1].page) : "";
    const std::string name = entry.page + page_suffix_;
    const auto created = create(name);
    PageSink& page = *created;
    page_top(page, k, prev, next);
    step_ = 6;
    page_text(page, k);
    step_ = 7;
    page_links(page, prev, next);
    step_ = 8;
    page_bottom(page);
    page.close();
    written(name);
}

}  // namespace bookloom

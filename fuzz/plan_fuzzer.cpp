// libFuzzer target: whole-book chapter finding and planning on arbitrary text. The input's first
// byte picks the answer to the chapter-name question (0-3, or above that the one suggested); the
// rest is the book. Whatever the text, the plan holds every line of the book exactly once, in
// order, each page's heading and name inside it, and its parts form a tree in reading order.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.h"
#include "conversion/headings.h"
#include "conversion/whole_book.h"
#include "io/line_table.h"

using namespace bookloom;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const LineTable lines(input.substr(1));
    const HeadingLayout layout = find_headings(lines, HeadingPatterns{});
    const std::int64_t suggested = suggest_answer(lines, layout);
    check(suggested >= 0);
    const auto pick = static_cast<unsigned char>(input[0]);
    const WholeBookPlan plan = plan_whole_book(lines, layout, pick < 4 ? pick : suggested);
    check(!layout.scheme.empty());
    check(layout.back_start <= layout.text_end && layout.text_end <= lines.size());

    // Every line once, in order; only blank lines may lie on no page.
    const auto blank_between = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            if (lines[i].find_first_not_of(" \t") != std::string_view::npos) return false;
        }
        return true;
    };
    std::size_t next = 0;
    for (const ChapterRecord& page : plan.pages) {
        check(page.first >= next && blank_between(next, page.first));
        check(page.first < page.end && !page.page.empty());
        if (page.kind == PageKind::Chapter) {
            check(page.heading_line >= page.first && page.heading_line < page.end);
            check(page.name_line == 0 ||
                  (page.name_line > page.heading_line && page.name_line < page.end));
        }
        for (const std::size_t part : page.part_lines) {
            check(part >= page.first && part < page.end);
        }
        check(page.group >= -1 && page.group < static_cast<int>(plan.groups.size()));
        next = page.end;
    }
    check(next <= lines.size() && blank_between(next, lines.size()));
    check(plan.pages.size() <= kMostWholeBookPages + 2);

    // Parts lie in volumes that come before them.
    for (std::size_t g = 0; g < plan.groups.size(); ++g) {
        const PageGroup& group = plan.groups[g];
        check(group.parent >= -1 && group.parent < static_cast<int>(g));
        check(group.line < lines.size());
        if (g > 0) check(plan.groups[g - 1].line <= group.line);
    }
    return 0;
}

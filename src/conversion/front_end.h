#pragma once

#include <string>
#include <string_view>

namespace bookloom {

class ConversionFailure;

inline constexpr std::string_view kChapterNamePrompt =
    "Where, in relation to the Chapter Number, is the Chapter Name, for instance if the Chapter "
    "Name is two lines down from the Chapter Number enter 2, if it is on the same line enter 0";
inline constexpr std::string_view kChapterNameTitle = "Chapter Name";

// What a conversion needs from the window, the command line or a test.
class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    // The chapter-name question; the empty text when the user cancels.
    virtual std::string ask_chapter_name_offset(std::string_view prompt, std::string_view title) = 0;
    // The progress text of the run (the first status panel in the window).
    virtual void show_progress(std::string_view text) = 0;
    virtual void clear_outputs() = 0;
    // A page name, right after its file was created.
    virtual void add_output(std::string_view page_name) = 0;
    // The application-wide hourglass.
    virtual void set_busy(bool busy) = 0;
    // The conversion error message (title kFailureTitle, question icon, one OK button).
    virtual void show_failure(const ConversionFailure& failure) = 0;
};

}  // namespace bookloom

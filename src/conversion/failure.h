#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace bookloom {

// One number per kind of failure; the numbers appear in the conversion error message, so they
// never change meaning.
enum class FailureKind : int {
    NoFileSelected = 1,
    CannotOpenFile = 2,
    TooManyLines = 3,
    TooManyBooks = 4,
    TooManyChapters = 5,
    AnswerNotANumber = 6,
    LineOutOfRange = 7,
    EmptyFile = 8,
    PageNotCreated = 9,
    PageNotWritten = 10,
};

inline constexpr std::string_view kFailureTitle = "KA?";

// A failed conversion. `step` is the chapter writer's step at which it happened, 0 outside it.
class ConversionFailure : public std::exception {
  public:
    ConversionFailure(FailureKind kind, std::string detail)
        : kind_(kind), detail_(std::move(detail)) {}

    [[nodiscard]] FailureKind kind() const { return kind_; }
    [[nodiscard]] int number() const { return static_cast<int>(kind_); }
    [[nodiscard]] int step() const { return step_; }
    void set_step(int step) { step_ = step; }

    // The text of the conversion error message box.
    [[nodiscard]] std::string message() const;
    // One plain sentence saying what went wrong.
    [[nodiscard]] const std::string& detail() const { return detail_; }

    [[nodiscard]] const char* what() const noexcept override { return detail_.c_str(); }

  private:
    FailureKind kind_;
    std::string detail_;
    int step_ = 0;
};

}  // namespace bookloom

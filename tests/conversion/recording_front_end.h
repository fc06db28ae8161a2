/*
 * Two FrontEnd test doubles for conversion runs. SilentFrontEnd accepts the suggested chapter-name
 * offset and ignores every display call. RecordingFrontEnd returns a fixed answer and stores what
 * each call received in public fields. Tests hand a RecordingFrontEnd to a run, then read its
 * question, progress, output, busy and failure fields afterwards.
 */
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "conversion/book_facts.h"
#include "conversion/failure.h"
#include "conversion/front_end.h"
#include "io/encoding.h"

namespace bookloom::testing {

// Takes the suggested answer and shows nothing.
class SilentFrontEnd : public FrontEnd {
  public:
    std::string ask_chapter_name_offset(std::string_view, std::string_view,
                                        std::string_view suggestion) override {
        // Returning the suggestion unchanged means a run with this front end uses whatever offset
        // the conversion proposes.
        return std::string(suggestion);
    }
    void show_progress(std::string_view) override {}
    void clear_outputs() override {}
    void add_output(std::string_view) override {}
    void set_busy(bool) override {}
    void show_failure(const ConversionFailure&) override {}
    void show_left_out(const LeftOut&) override {}
};

// Answers the question with a fixed text and records everything else the run shows.
class RecordingFrontEnd final : public FrontEnd {
  public:
    // The default "0" is a numeric answer; tests pass text that is not a number, or an empty text,
    // to reach the failed and cancelled outcomes.
    explicit RecordingFrontEnd(std::string answer = "0") : answer(std::move(answer)) {}

    std::string ask_chapter_name_offset(std::string_view prompt, std::string_view title,
                                        std::string_view suggestion) override {
        // Only the latest question's texts are kept, while questions counts every call; the same
        // answer is returned each time.
        asked_prompt = prompt;
        asked_title = title;
        suggested = suggestion;
        ++questions;
        return answer;
    }
    void show_progress(std::string_view text) override { progress.emplace_back(text); }
    void show_fraction(std::size_t done, std::size_t total) override {
        fractions.emplace_back(done, total);
    }
    void clear_outputs() override { outputs.clear(); }
    void add_output(std::string_view page_name) override { outputs.emplace_back(page_name); }
    void set_busy(bool on) override {
        // busy holds the latest state and busy_changes every call in order, so a test can check
        // both the final state and the sequence of toggles.
        busy = on;
        busy_changes.push_back(on);
    }
    void show_failure(const ConversionFailure& f) override {
        failure_message = f.message();
        failure_detail = f.detail();
        failure_kind = f.kind();
        // Notes whether the run was still marked busy when the failure was shown.
        busy_at_failure = busy;
    }
    void show_left_out(const LeftOut& what) override { left_out.push_back(what); }
    void show_scheme(std::string_view text) override { scheme = text; }
    // Of the facts, only the encoding is kept.
    void show_facts(const BookFacts& facts) override { encoding = facts.encoding; }

    std::string answer;
    std::string asked_prompt;
    std::string asked_title;
    std::string suggested;
    std::vector<LeftOut> left_out;
    std::string scheme;
    BookEncoding encoding;
    int questions = 0;
    std::vector<std::string> progress;
    std::vector<std::pair<std::size_t, std::size_t>> fractions;
    std::vector<std::string> outputs;
    bool busy = false;
    bool busy_at_failure = false;
    std::vector<bool> busy_changes;
    // Stays empty until show_failure is called, so has_value tells whether any failure was shown;
    // failure_kind works the same way.
    std::optional<std::string> failure_message;
    std::string failure_detail;
    std::optional<FailureKind> failure_kind;
};

}  // namespace bookloom::testing

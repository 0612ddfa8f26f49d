/*
 * Stands in for the program's message boxes. Each call to any of its five methods appends its
 * kind, title and text to calls, in call order. question and open_file also take their answer from
 * the front of a queue that the test fills beforehand. Once a queue is empty they give the default
 * answer, so a test that scripts nothing sees every question refused and every chooser cancelled.
 */
#pragma once

#include "main_window/dialogs.h"

#include <QString>
#include <deque>
#include <vector>

namespace korvane::test {

// Records every box and answers questions and file choosers from a script.
class FakeDialogs final : public Dialogs {
public:
    struct Call {
        QString kind; // "information", "warning", "error", "question", "open_file"
        QString title;
        QString text;
    };
    std::vector<Call> calls;
    std::deque<bool> question_answers;  // default: no
    std::deque<QString> file_answers;   // default: cancelled

    void information(const QString& title, const QString& text) override { calls.push_back({"information", title, text}); }
    void warning(const QString& title, const QString& text) override { calls.push_back({"warning", title, text}); }
    void error(const QString& title, const QString& text) override { calls.push_back({"error", title, text}); }
    bool question(const QString& title, const QString& text) override {
        calls.push_back({"question", title, text});
        if (question_answers.empty())
            return false;
        const bool answer = question_answers.front();
        question_answers.pop_front();
        return answer;
    }
    QString open_file(const QString& title, const QString& filter) override {
        // The filter is kept in the text field of the record, since Call has no field of its own
        // for it.
        calls.push_back({"open_file", title, filter});
        if (file_answers.empty())
            return {};
        QString answer = file_answers.front();
        file_answers.pop_front();
        return answer;
    }
};

} // namespace korvane::test

#pragma once
// Dialogs for tests: records every message and answers questions and choices
// from queues (a question with no queued answer fails the test). A test
// reads what was recorded through the accessors (lastMessage(), messageAt(i)
// ...): a text that is not there fails the test where it was read and reads
// as an empty text, so a missing message never stops the test program.
#include "core/Dialogs.h"
#include <QQueue>
#include <QStringList>
#include <gtest/gtest.h>
#include <source_location>

namespace qir::test {

// The text at `i` of a recorded list (`what` names the list in the
// failure); a negative `i` counts from the end, -1 the last. A list without
// it fails the test at `at` and gives an empty text.
inline QString recordedText(const QStringList& l, qsizetype i, const char* what,
                            const std::source_location& at = std::source_location::current()) {
    const qsizetype k = i < 0 ? l.size() + i : i;
    if (k < 0 || k >= l.size()) {
        ADD_FAILURE_AT(at.file_name(), int(at.line()))
            << "no " << what << " at " << i << ": " << l.size() << " recorded"
            << (l.isEmpty() ? std::string() : " {" + l.join(" | ").toStdString() + "}");
        return {};
    }
    return l.at(k);
}

class FakeDialogs : public Dialogs {
public:
    FakeDialogs() { Dialogs::setInstance(this); }
    ~FakeDialogs() override { Dialogs::setInstance(nullptr); }

    QStringList messages; // every message and error text, in order
    QStringList errors; // texts of the default error dialog
    QStringList questions; // texts of the questions asked
    QQueue<bool> answers; // answers to question()
    QQueue<int> cancelAnswers;
    QQueue<std::optional<QString>> textAnswers;
    QQueue<std::optional<double>> numberAnswers;
    QQueue<QString> fileAnswers; // open/save/directory choices ("" = cancel)

    using Here = std::source_location;
    // The message (or error) at `i`, negative from the end; the first, the last.
    QString messageAt(qsizetype i, const Here& at = Here::current()) const {
        return recordedText(messages, i, "message", at);
    }
    QString firstMessage(const Here& at = Here::current()) const { return recordedText(messages, 0, "message", at); }
    QString lastMessage(const Here& at = Here::current()) const { return recordedText(messages, -1, "message", at); }
    // The last message, taken out of the list.
    QString takeLastMessage(const Here& at = Here::current()) {
        const QString t = recordedText(messages, -1, "message", at);
        if (!messages.isEmpty()) messages.removeLast();
        return t;
    }
    // The text of the default error dialog at `i`, the first, the last.
    QString errorAt(qsizetype i, const Here& at = Here::current()) const {
        return recordedText(errors, i, "error", at);
    }
    QString firstError(const Here& at = Here::current()) const { return recordedText(errors, 0, "error", at); }
    QString lastError(const Here& at = Here::current()) const { return recordedText(errors, -1, "error", at); }
    // The question (or input prompt, file choice) at `i`, the first, the last.
    QString questionAt(qsizetype i, const Here& at = Here::current()) const {
        return recordedText(questions, i, "question", at);
    }
    QString firstQuestion(const Here& at = Here::current()) const { return recordedText(questions, 0, "question", at); }
    QString lastQuestion(const Here& at = Here::current()) const { return recordedText(questions, -1, "question", at); }
    // The first question, taken out of the list.
    QString takeFirstQuestion(const Here& at = Here::current()) {
        const QString t = recordedText(questions, 0, "question", at);
        if (!questions.isEmpty()) questions.removeFirst();
        return t;
    }

    void message(const QString& text, MessageKind, const QString&) override { messages << text; }
    bool question(const QString& text, const QString&) override {
        questions << text;
        if (answers.isEmpty()) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return false;
        }
        return answers.dequeue();
    }
    int questionCancel(const QString& text, const QString&) override {
        questions << text;
        if (cancelAnswers.isEmpty()) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return -1;
        }
        return cancelAnswers.dequeue();
    }
    std::optional<QString> inputText(const QString&, const QString& prompt, const QString&) override {
        questions << prompt;
        if (textAnswers.isEmpty()) {
            ADD_FAILURE() << "unexpected input box: " << prompt.toStdString();
            return std::nullopt;
        }
        return textAnswers.dequeue();
    }
    std::optional<double> inputNumber(const QString&, const QString& prompt, double, int) override {
        questions << prompt;
        if (numberAnswers.isEmpty()) {
            ADD_FAILURE() << "unexpected input box: " << prompt.toStdString();
            return std::nullopt;
        }
        return numberAnswers.dequeue();
    }
    QString nextFile(const QString& title) {
        questions << title;
        if (fileAnswers.isEmpty()) {
            ADD_FAILURE() << "unexpected file choice: " << title.toStdString();
            return {};
        }
        return fileAnswers.dequeue();
    }
    QString openFileName(const QString& t, const QString&, const QString&) override { return nextFile(t); }
    QString saveFileName(const QString& t, const QString&, const QString&) override { return nextFile(t); }
    QString chooseDirectory(const QString& t, const QString&) override { return nextFile(t); }
    void error(const QString& text) override {
        messages << text;
        errors << text;
    }
};

// Every question answered "Nu", every input and file choice cancelled: the
// sweep opens windows, it changes nothing.
class QuietDialogs : public FakeDialogs {
public:
    bool question(const QString& text, const QString&) override {
        questions << text;
        return false;
    }
    int questionCancel(const QString& text, const QString&) override {
        questions << text;
        return -1;
    }
    std::optional<QString> inputText(const QString&, const QString& prompt, const QString&) override {
        questions << prompt;
        return std::nullopt;
    }
    std::optional<double> inputNumber(const QString&, const QString& prompt, double, int) override {
        questions << prompt;
        return std::nullopt;
    }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseDirectory(const QString&, const QString&) override { return {}; }
};

} // namespace qir::test

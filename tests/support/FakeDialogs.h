#pragma once
// Dialogs for tests: records every message and answers questions and choices
// from queues (a question with no queued answer fails the test).
#include "core/Dialogs.h"
#include <QQueue>
#include <QStringList>
#include <gtest/gtest.h>

namespace qir::test {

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

#pragma once
// Every message box, question, input box and file choice goes through this
// service, so that tests can answer them and read what was shown.
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>

class QWidget;

namespace qir {

enum class MessageKind { Information, Warning, Error, Confirmation };

// Thrown to abandon an operation silently (after its own message, if any).
class AbortSilently : public std::exception {
public:
    const char* what() const noexcept override { return "abandoned"; }
};

// An error raised by window code with a text for the operator (the text is
// shown by the default error dialog).
class UserError : public std::exception {
public:
    explicit UserError(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}
    const QString& text() const { return m_text; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void message(const QString& text, MessageKind kind = MessageKind::Information,
                         const QString& title = {}) = 0;
    // Yes / No question; true for Yes.
    virtual bool question(const QString& text, const QString& title = {}) = 0;
    // Yes / No / Cancel: 1 yes, 0 no, -1 cancel.
    virtual int questionCancel(const QString& text, const QString& title = {}) = 0;
    virtual std::optional<QString> inputText(const QString& title, const QString& prompt,
                                             const QString& defaultText = {}) = 0;
    virtual std::optional<double> inputNumber(const QString& title, const QString& prompt, double defaultValue = 0,
                                              int decimals = 2) = 0;
    // A secret typed into a masked box (never echoed, never logged); empty
    // optional when cancelled. Services without a masked box of their own
    // answer it like inputText.
    virtual std::optional<QString> inputPassword(const QString& title, const QString& prompt) {
        return inputText(title, prompt, QString());
    }
    // A colour as six hexadecimal digits RRGGBB (upper case), starting from
    // `initial` (RRGGBB, or empty); empty optional when cancelled. Services
    // without a colour chooser of their own answer it like inputText.
    virtual std::optional<QString> chooseColor(const QString& title, const QString& initial) {
        return inputText(title, QStringLiteral("RRGGBB"), initial);
    }
    // Empty text when the operator cancels.
    virtual QString openFileName(const QString& title, const QString& dir = {}, const QString& filter = {}) = 0;
    virtual QString saveFileName(const QString& title, const QString& dir = {}, const QString& filter = {}) = 0;
    virtual QString chooseDirectory(const QString& title, const QString& dir = {}) = 0;
    // The default error dialog.
    virtual void error(const QString& text) = 0;
    // The default error dialog with the technical report under "Detalii"
    // (database errors: the operator's text, then the server's own text).
    // Without its own implementation it shows both in one text.
    virtual void errorWithDetails(const QString& text, const QString& details);

    static Dialogs& instance();
    // Replaces the service (tests); nullptr restores the widget dialogs.
    static void setInstance(Dialogs* d);
};

inline Dialogs& dialogs() { return Dialogs::instance(); }

// Runs an event handler: an error escaping it is shown by the default error
// dialog and the handler is abandoned; AbortSilently stops it with no dialog.
// Returns false when the handler did not complete.
bool runGuarded(const std::function<void()>& handler);
// Text of the exception being handled (for catch blocks); a database error
// gives the operator's text of core/DbErrorTexts.h.
QString currentExceptionText(std::exception_ptr e);
// Shows an exception in the default error dialog (with "Detalii" for
// database errors that have an operator's text).
void showException(std::exception_ptr e);

// The widget implementation (QMessageBox, QInputDialog, QFileDialog).
class WidgetDialogs : public Dialogs {
public:
    void message(const QString& text, MessageKind kind, const QString& title) override;
    bool question(const QString& text, const QString& title) override;
    int questionCancel(const QString& text, const QString& title) override;
    std::optional<QString> inputText(const QString& title, const QString& prompt, const QString& defaultText) override;
    std::optional<double> inputNumber(const QString& title, const QString& prompt, double defaultValue,
                                      int decimals) override;
    std::optional<QString> inputPassword(const QString& title, const QString& prompt) override;
    std::optional<QString> chooseColor(const QString& title, const QString& initial) override;
    QString openFileName(const QString& title, const QString& dir, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& dir, const QString& filter) override;
    QString chooseDirectory(const QString& title, const QString& dir) override;
    void error(const QString& text) override;
    void errorWithDetails(const QString& text, const QString& details) override;
};

} // namespace qir

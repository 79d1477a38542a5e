/*
 * Supplies the dialog service behind dialogs(), with Qt widgets as the fallback when no
 * replacement is set, and turns thrown exceptions into text the operator sees. An event handler
 * goes through runGuarded(), which passes an escaping error to showException(); that picks the
 * wording by exception type and hands it to the current service. The three file choices share
 * runFileDialog(), so they look and behave alike. The widget methods need a running QApplication
 * and must be called from its GUI thread.
 */
#include "core/Dialogs.h"
#include "core/FileDialog.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/DbErrorTexts.h"
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QColorDialog>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QMessageBox>

namespace qir {

namespace {
// Not owned: whoever installs a replacement keeps it alive until setInstance(nullptr) or another
// replacement.
Dialogs* g_instance = nullptr;
QWidget* parentWidget() { return QApplication::activeWindow(); }
QString titleOr(const QString& t) { return t.isEmpty() ? QApplication::applicationName() : t; }
} // namespace

// The choice is made at each call, so a replacement takes effect at once, even after the widget
// service has been used.
Dialogs& Dialogs::instance() {
    static WidgetDialogs widgets;
    return g_instance ? *g_instance : widgets;
}

void Dialogs::setInstance(Dialogs* d) { g_instance = d; }

// Rethrows the pointer so that the catch clauses can sort it by type. UserError derives from
// std::exception and must be caught before it; otherwise its text would come from what() instead
// of text(). The pointer must not be null, as std::rethrow_exception requires.
QString currentExceptionText(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const DbError& x) {
        return DbErrorTexts::instance().textFor(x);
    } catch (const DatasetError& x) {
        return x.message();
    } catch (const UserError& x) {
        return x.text();
    } catch (const std::exception& x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
        return QStringLiteral("Eroare necunoscuta");
    }
}

bool runGuarded(const std::function<void()>& handler) {
    try {
        handler();
        // True means only that the handler returned normally; a handler that gives up with a plain
        // return also counts as completed.
        return true;
    } catch (const AbortSilently&) {
        // This clause must precede catch (...), or a silent abort would reach showException() and
        // open a dialog.
        return false;
    } catch (...) {
        showException(std::current_exception());
        return false;
    }
}

void showException(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const DbError& x) {
        const QString text = DbErrorTexts::instance().operatorText(x);
        // Details are offered only when the operator's text adds something: if it is missing or
        // equals the error's own message, the plain dialog is enough.
        if (text.isEmpty() || text == x.message())
            dialogs().error(x.message());
        else
            dialogs().errorWithDetails(text, x.serverText());
    } catch (...) {
        // Inside this clause current_exception() is the exception just rethrown, so every type
        // other than DbError gets its wording from currentExceptionText().
        dialogs().error(currentExceptionText(std::current_exception()));
    }
}

void Dialogs::errorWithDetails(const QString& text, const QString& details) {
    error(details.isEmpty() ? text : text + QStringLiteral("\n\nDetalii:\n") + details);
}

void WidgetDialogs::message(const QString& text, MessageKind kind, const QString& title) {
    switch (kind) {
        case MessageKind::Warning:
            QMessageBox::warning(parentWidget(), titleOr(title), text);
            break;
        case MessageKind::Error:
            QMessageBox::critical(parentWidget(), titleOr(title), text);
            break;
        // Information and Confirmation both end here.
        default:
            QMessageBox::information(parentWidget(), titleOr(title), text);
            break;
    }
}

bool WidgetDialogs::question(const QString& text, const QString& title) {
    // No is the default button, so pressing Enter by reflex does not confirm; any result other
    // than Yes counts as false.
    return QMessageBox::question(parentWidget(), titleOr(title), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

int WidgetDialogs::questionCancel(const QString& text, const QString& title) {
    const auto b = QMessageBox::question(parentWidget(), titleOr(title), text,
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    // Whatever is neither Yes nor No becomes -1, so a dismissed box cannot be mistaken for a No.
    return b == QMessageBox::Yes ? 1 : (b == QMessageBox::No ? 0 : -1);
}

std::optional<QString> WidgetDialogs::inputText(const QString& title, const QString& prompt,
                                                const QString& defaultText) {
    bool ok = false;
    const QString s =
        QInputDialog::getText(parentWidget(), titleOr(title), prompt, QLineEdit::Normal, defaultText, &ok);
    // ok separates a cancel from an empty text confirmed with OK, which is returned as an empty
    // string, not as nullopt.
    if (!ok) return std::nullopt;
    return s;
}

std::optional<QString> WidgetDialogs::inputPassword(const QString& title, const QString& prompt) {
    bool ok = false;
    const QString t =
        QInputDialog::getText(parentWidget(), titleOr(title), prompt, QLineEdit::Password, QString(), &ok);
    if (!ok) return std::nullopt;
    return t;
}

std::optional<QString> WidgetDialogs::chooseColor(const QString& title, const QString& initial) {
    // The colour comes without its '#': "FF8000" becomes "#FF8000". An empty or unreadable value
    // gives an invalid QColor, and the chooser then starts from white.
    QColor start(QLatin1Char('#') + initial.trimmed());
    if (!start.isValid()) start = Qt::white;
    const QColor c = QColorDialog::getColor(start, parentWidget(), titleOr(title));
    if (!c.isValid()) return std::nullopt;
    // name() gives "#ff8000"; dropping the first character and raising the case returns the
    // "FF8000" form that `initial` uses.
    return c.name(QColor::HexRgb).mid(1).toUpper();
}

std::optional<double> WidgetDialogs::inputNumber(const QString& title, const QString& prompt, double defaultValue,
                                                 int decimals) {
    bool ok = false;
    const double v =
        QInputDialog::getDouble(parentWidget(), titleOr(title), prompt, defaultValue, -1e15, 1e15, decimals, &ok);
    if (!ok) return std::nullopt;
    return v;
}

namespace {

// The file list's "Date Modified" column as the operator reads dates
// (15.12.2026 09:54), whatever the machine's language: the file system model
// writes it in the system locale's short form ("15 Dec 2026").
class RomanianDatesProxy : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole && index.column() == 3)
            if (auto* files = qobject_cast<QFileSystemModel*>(sourceModel())) {
                // The index belongs to the proxy, while lastModified() expects one of the source
                // model, hence mapToSource(). An invalid time falls through to the model's own
                // text.
                const QDateTime when = files->lastModified(mapToSource(index));
                if (when.isValid()) return when.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
            }
        return QIdentityProxyModel::data(index, role);
    }
};

// The one file dialog of the program: the widget dialog (the same on every
// desktop), Romanian dates in its list. The answer: the chosen path, or empty.
QString runFileDialog(QFileDialog::AcceptMode accept, QFileDialog::FileMode mode, const QString& title,
                      const QString& dir, const QString& filter) {
    QFileDialog d(parentWidget(), title, dir, filter);
    // Applied before the other settings, because the choice of a non-native dialog should be made
    // before further properties are set.
    configureFileDialog(d);
    d.setAcceptMode(accept);
    d.setFileMode(mode);
    // Qt honours ShowDirsOnly only in Directory mode.
    if (mode == QFileDialog::Directory) d.setOption(QFileDialog::ShowDirsOnly, true);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
    return d.selectedFiles().constFirst();
}

} // namespace

void configureFileDialog(QFileDialog& d) {
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    // The proxy only has an effect in Qt's own dialog, so it depends on the option above.
    // setProxyModel() takes no ownership; the dialog as parent deletes the proxy.
    d.setProxyModel(new RomanianDatesProxy(&d));
}

QString WidgetDialogs::openFileName(const QString& title, const QString& dir, const QString& filter) {
    return runFileDialog(QFileDialog::AcceptOpen, QFileDialog::ExistingFile, title, dir, filter);
}

QString WidgetDialogs::saveFileName(const QString& title, const QString& dir, const QString& filter) {
    return runFileDialog(QFileDialog::AcceptSave, QFileDialog::AnyFile, title, dir, filter);
}

QString WidgetDialogs::chooseDirectory(const QString& title, const QString& dir) {
    return runFileDialog(QFileDialog::AcceptOpen, QFileDialog::Directory, title, dir, {});
}

void WidgetDialogs::error(const QString& text) { QMessageBox::critical(parentWidget(), titleOr(QString()), text); }

// Replaces the joined text of the base class with a box whose details stay folded until asked for;
// with empty details no such button appears.
void WidgetDialogs::errorWithDetails(const QString& text, const QString& details) {
    QMessageBox box(QMessageBox::Critical, titleOr(QString()), text, QMessageBox::Ok, parentWidget());
    box.setDetailedText(details); // the "Detalii" of the dialog
    box.exec();
}

} // namespace qir

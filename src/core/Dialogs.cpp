#include "core/Dialogs.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/DbErrorTexts.h"
#include <QApplication>
#include <QFileDialog>
#include <QColorDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace qir {

namespace {
Dialogs* g_instance = nullptr;
QWidget* parentWidget() { return QApplication::activeWindow(); }
QString titleOr(const QString& t) { return t.isEmpty() ? QApplication::applicationName() : t; }
} // namespace

Dialogs& Dialogs::instance() {
    static WidgetDialogs widgets;
    return g_instance ? *g_instance : widgets;
}

void Dialogs::setInstance(Dialogs* d) { g_instance = d; }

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
        return true;
    } catch (const AbortSilently&) {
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
        if (text.isEmpty() || text == x.message())
            dialogs().error(x.message());
        else
            dialogs().errorWithDetails(text, x.serverText());
    } catch (...) {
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
        default:
            QMessageBox::information(parentWidget(), titleOr(title), text);
            break;
    }
}

bool WidgetDialogs::question(const QString& text, const QString& title) {
    return QMessageBox::question(parentWidget(), titleOr(title), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

int WidgetDialogs::questionCancel(const QString& text, const QString& title) {
    const auto b = QMessageBox::question(parentWidget(), titleOr(title), text,
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    return b == QMessageBox::Yes ? 1 : (b == QMessageBox::No ? 0 : -1);
}

std::optional<QString> WidgetDialogs::inputText(const QString& title, const QString& prompt,
                                                const QString& defaultText) {
    bool ok = false;
    const QString s =
        QInputDialog::getText(parentWidget(), titleOr(title), prompt, QLineEdit::Normal, defaultText, &ok);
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
    QColor start(QLatin1Char('#') + initial.trimmed());
    if (!start.isValid()) start = Qt::white;
    const QColor c = QColorDialog::getColor(start, parentWidget(), titleOr(title));
    if (!c.isValid()) return std::nullopt;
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

QString WidgetDialogs::openFileName(const QString& title, const QString& dir, const QString& filter) {
    return QFileDialog::getOpenFileName(parentWidget(), title, dir, filter);
}

QString WidgetDialogs::saveFileName(const QString& title, const QString& dir, const QString& filter) {
    return QFileDialog::getSaveFileName(parentWidget(), title, dir, filter);
}

QString WidgetDialogs::chooseDirectory(const QString& title, const QString& dir) {
    return QFileDialog::getExistingDirectory(parentWidget(), title, dir);
}

void WidgetDialogs::error(const QString& text) { QMessageBox::critical(parentWidget(), titleOr(QString()), text); }

void WidgetDialogs::errorWithDetails(const QString& text, const QString& details) {
    QMessageBox box(QMessageBox::Critical, titleOr(QString()), text, QMessageBox::Ok, parentWidget());
    box.setDetailedText(details); // the "Detalii" of the dialog
    box.exec();
}

} // namespace qir

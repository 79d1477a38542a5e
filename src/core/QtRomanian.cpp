/*
 * Answers Qt's requests for its own interface texts from a fixed Romanian table. installQtRomanian
 * gives the application up to two translators: Qt's file when it loads, then QtRomanianTranslator,
 * whose translate() looks the text up in a hash built from the table on first use. Qt asks the
 * translator installed last first and goes on to the next when the answer is a null string. A text
 * that the table lacks therefore falls through to Qt's file, and in the end to the source text.
 */
#include "core/QtRomanian.h"
#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>

namespace qir {

namespace {

// One table row. The lookup is exact, so `source` has to match Qt's English text to the letter,
// including the `&` that marks the shortcut key and any line break: "Open" and "&Open" are two
// separate rows under QFileDialog. The translation must keep markers such as `%1`, because Qt
// fills them in after translating.
struct Text {
    const char* context;
    const char* source;
    const char* ro;
};

// Qt's texts by (context, source text), as Qt asks for them.
const Text kTexts[] = {
    // standard buttons of message boxes and button boxes
    {"QPlatformTheme", "OK", "OK"},
    {"QPlatformTheme", "&Yes", "&Da"},
    {"QPlatformTheme", "&No", "&Nu"},
    {"QPlatformTheme", "Yes to &All", "Da la &toate"},
    {"QPlatformTheme", "N&o to All", "N&u la toate"},
    {"QPlatformTheme", "Cancel", "Renunta"},
    {"QPlatformTheme", "Close", "Inchide"},
    {"QPlatformTheme", "Save", "Salveaza"},
    {"QPlatformTheme", "Save All", "Salveaza tot"},
    {"QPlatformTheme", "Open", "Deschide"},
    {"QPlatformTheme", "Apply", "Aplica"},
    {"QPlatformTheme", "Discard", "Nu salva"},
    {"QPlatformTheme", "Help", "Ajutor"},
    {"QPlatformTheme", "Abort", "Abandoneaza"},
    {"QPlatformTheme", "Retry", "Reincearca"},
    {"QPlatformTheme", "Ignore", "Ignora"},
    {"QPlatformTheme", "Reset", "Reseteaza"},
    {"QPlatformTheme", "Restore Defaults", "Valorile implicite"},
    {"QMessageBox", "Show Details...", "Arata detaliile..."},
    {"QMessageBox", "Hide Details...", "Ascunde detaliile..."},
    {"QMessageBox", "OK", "OK"},
    // the file dialog
    {"QFileDialog", "Look in:", "Cauta in:"},
    {"QFileDialog", "File &name:", "&Nume fisier:"},
    {"QFileDialog", "Files of type:", "Fisiere de tipul:"},
    {"QFileDialog", "Directory:", "Dosar:"},
    {"QFileDialog", "&Open", "&Deschide"},
    {"QFileDialog", "&Save", "&Salveaza"},
    {"QFileDialog", "&Choose", "&Alege"},
    {"QFileDialog", "Open", "Deschide"},
    {"QFileDialog", "Save As", "Salveaza ca"},
    {"QFileDialog", "Find Directory", "Alegeti dosarul"},
    {"QFileDialog", "All Files (*)", "Toate fisierele (*)"},
    {"QFileDialog", "Files", "Fisiere"},
    {"QFileDialog", "Directories", "Dosare"},
    {"QFileDialog", "Back", "Inapoi"},
    {"QFileDialog", "Forward", "Inainte"},
    {"QFileDialog", "Go back", "Inapoi"},
    {"QFileDialog", "Go forward", "Inainte"},
    {"QFileDialog", "Parent Directory", "Dosarul parinte"},
    {"QFileDialog", "Go to the parent directory", "Mergeti la dosarul parinte"},
    {"QFileDialog", "Create New Folder", "Dosar nou"},
    {"QFileDialog", "Create a New Folder", "Creati un dosar nou"},
    {"QFileDialog", "New Folder", "Dosar nou"},
    {"QFileDialog", "&New Folder", "Dosar &nou"},
    {"QFileDialog", "List View", "Lista"},
    {"QFileDialog", "Detail View", "Detalii"},
    {"QFileDialog", "Change to list view mode", "Afisare ca lista"},
    {"QFileDialog", "Change to detail view mode", "Afisare cu detalii"},
    {"QFileDialog", "Sidebar", "Bara laterala"},
    {"QFileDialog", "List of places and bookmarks", "Locuri si semne de carte"},
    {"QFileDialog", "Recent Places", "Locuri recente"},
    {"QFileDialog", "&Rename", "&Redenumeste"},
    {"QFileDialog", "&Delete", "&Sterge"},
    {"QFileDialog", "Show &hidden files", "Arata fisierele &ascunse"},
    {"QFileDialog", "Are you sure you want to delete '%1'?", "Sigur stergeti '%1'?"},
    {"QFileDialog", "'%1' is write protected.\nDo you want to delete it anyway?",
     "'%1' este protejat la scriere.\nIl stergeti oricum?"},
    {"QFileDialog", "Could not delete directory.", "Dosarul nu a putut fi sters."},
    {"QFileDialog", "%1 already exists.\nDo you want to replace it?", "%1 exista deja.\nIl inlocuiti?"},
    {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
     "%1\nFisierul nu a fost gasit.\nVerificati numele fisierului."},
    {"QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
     "%1\nDosarul nu a fost gasit.\nVerificati numele dosarului."},
    {"QFileDialog", "Invalid filename", "Nume de fisier nepermis"},
    {"QFileSystemModel", "Name", "Nume"},
    {"QFileSystemModel", "Size", "Marime"},
    {"QFileSystemModel", "Type", "Tip"},
    {"QFileSystemModel", "Kind", "Tip"},
    {"QFileSystemModel", "Date Modified", "Data modificarii"},
    {"QFileSystemModel", "My Computer", "Calculatorul"},
    {"QFileSystemModel", "Computer", "Calculatorul"},
    {"QAbstractFileIconProvider", "Folder", "Dosar"},
    {"QAbstractFileIconProvider", "File Folder", "Dosar"},
    {"QAbstractFileIconProvider", "Drive", "Unitate"},
    {"QAbstractFileIconProvider", "File", "Fisier"},
    // the text boxes' context menu
    {"QLineEdit", "&Undo", "&Anuleaza"},
    {"QLineEdit", "&Redo", "&Refa"},
    {"QLineEdit", "Cu&t", "&Taie"},
    {"QLineEdit", "&Copy", "&Copiaza"},
    {"QLineEdit", "&Paste", "&Lipeste"},
    {"QLineEdit", "Delete", "Sterge"},
    {"QLineEdit", "Select All", "Selecteaza tot"},
    {"QWidgetTextControl", "&Undo", "&Anuleaza"},
    {"QWidgetTextControl", "&Redo", "&Refa"},
    {"QWidgetTextControl", "Cu&t", "&Taie"},
    {"QWidgetTextControl", "&Copy", "&Copiaza"},
    {"QWidgetTextControl", "Copy &Link Location", "Copiaza &legatura"},
    {"QWidgetTextControl", "&Paste", "&Lipeste"},
    {"QWidgetTextControl", "Delete", "Sterge"},
    {"QWidgetTextControl", "Select All", "Selecteaza tot"},
};

// The hash is built by the first call and only read afterwards. C++ guarantees that a local static
// is initialised once, even when several threads arrive together.
const QHash<QString, QString>& table() {
    static const QHash<QString, QString> t = [] {
        QHash<QString, QString> h;
        // The key is the context, a NUL and the source text. A C string cannot contain a NUL, so
        // two different pairs cannot produce the same key, whereas plain joining would make "AB" +
        // "C" equal to "A" + "BC". translate() must build its key in the same way. If a pair
        // appears twice in the table, the later row wins.
        for (const Text& x : kTexts)
            h.insert(QLatin1String(x.context) + QChar(0) + QString::fromUtf8(x.source), QString::fromUtf8(x.ro));
        return h;
    }();
    return t;
}

} // namespace

// The disambiguation and the plural count are ignored, so a source text has a single Romanian form
// within its context.
QString QtRomanianTranslator::translate(const char* context, const char* sourceText, const char*, int) const {
    if (!context || !sourceText) return {};
    // A missing key yields a null QString, which tells Qt to try the next translator. For the
    // context QPlatformTheme, "&Yes" gives "&Da", while "Yes" without the ampersand is not in the
    // table and gives null.
    return table().value(QLatin1String(context) + QChar(0) + QString::fromUtf8(sourceText));
}

void installQtRomanian(QCoreApplication& app) {
    // The mark is a property of the application object rather than a static flag, so a second call
    // for the same object does nothing, while a new application object in the same process gets
    // its own translators.
    if (app.property("qirQtRomanian").toBool()) return;
    app.setProperty("qirQtRomanian", true);
    // installTranslator does not take ownership, so the application is made the parent and deletes
    // the translator with itself. When the file cannot be loaded, the unused object is deleted at
    // once.
    auto* qtFile = new QTranslator(&app);
    if (qtFile->load(QStringLiteral("qtbase_ro"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtFile);
    else
        delete qtFile;
    // installed last: asked first
    QCoreApplication::installTranslator(new QtRomanianTranslator(&app));
}

} // namespace qir

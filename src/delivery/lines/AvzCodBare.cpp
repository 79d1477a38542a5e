/*
 * Collects bar codes for one delivery note and lets the database turn them into note lines or
 * compare them with the lines already there. The dialog works on the key given through setNote;
 * typed codes and the collector's file both pass through delivery::collectBarcode, after which the
 * code grid is read again. Inserting lines ends with the opener's callback, so the editor behind
 * can show them. The functions at the end are called with the editor itself: they add one code
 * directly, open the dialog, or set the scanning date.
 */
#include "delivery/lines/AvzCodBare.h"
#include "app/families/WindowDataset.h"
#include "app/families/DocEditorWindow.h"
#include "core/Dataset.h"
#include "core/DatasetShow.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/Shell.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "delivery/DeliveryService.h"
#include "core/DocumentKeyParams.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <optional>

namespace qir {

namespace {

// Each field takes two grid columns in row 0, label then box: col 1 puts the label in column 2 and
// the box in column 3.
QLineEdit* readOnlyField(QWidget* parent, QGridLayout* g, int col, const QString& label, const QString& name) {
    g->addWidget(new QLabel(label, parent), 0, col * 2);
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    g->addWidget(e, 0, col * 2 + 1);
    return e;
}

// A quantity of the collector's file in the workstation's number format.
Decimal fileQuantity(const QString& text) {
    // Group separators go before the decimal sign is rewritten: where the group separator is a
    // dot, "1.234" becomes 1234, and the reverse order would also strip the decimal point just put
    // in.
    const QLocale l = QLocale::system();
    QString t = text.trimmed();
    t.remove(l.groupSeparator());
    t.replace(l.decimalPoint(), QStringLiteral("."));
    const std::optional<Decimal> d = Decimal::tryParse(t);
    if (!d) throw UserError(QStringLiteral("'") + text.trimmed() + QStringLiteral("' nu este un numar valid"));
    return *d;
}

} // namespace

TfrmDoc_cod_bare::TfrmDoc_cod_bare() : Form(QStringLiteral("frmDoc_cod_bare")) {
    setWindowTitle(QStringLiteral("Coduri de bare"));
    Connection* grid = roleConnection(ConnectionRole::PgConnGrid);
    // Neither dataset is opened here: their key parameters come from setNote, which has to run
    // first.
    m_coduri = new Dataset(grid, delivery::collectedBarcodesSql(), this);
    m_coduri->setObjectName(QStringLiteral("dsdoc_cod_bare"));
    m_erori = new Dataset(grid, delivery::barcodeDifferencesSql(), this);
    m_erori->setObjectName(QStringLiteral("dsErori"));
    auto* root = new QVBoxLayout(this);
    auto* key = new QGridLayout;
    m_dataDoc = readOnlyField(this, key, 0, QStringLiteral("DataDoc"), QStringLiteral("cxDBTextEdit_DataDoc"));
    m_tipDoc = readOnlyField(this, key, 1, QStringLiteral("TipDoc"), QStringLiteral("cxDBTextEdit_TipDoc"));
    m_nrDoc = readOnlyField(this, key, 2, QStringLiteral("NrDoc"), QStringLiteral("cxDBTextEdit_NrDoc"));
    root->addLayout(key);
    auto* grids = new QHBoxLayout;
    m_gridCoduri = new grid::GridWidget(this);
    m_gridCoduri->setObjectName(QStringLiteral("cxGridDoc_cod_bare"));
    m_gridCoduri->setAppendAllowed(false);
    grids->addWidget(m_gridCoduri, 1);
    m_gridErori = new grid::GridWidget(this);
    m_gridErori->setObjectName(QStringLiteral("cxGridErori"));
    m_gridErori->setAppendAllowed(false);
    grids->addWidget(m_gridErori, 1);
    root->addLayout(grids, 1);
    auto* typed = new QHBoxLayout;
    typed->addWidget(new QLabel(QStringLiteral("PreluareCodBare"), this));
    m_preluare = new QLineEdit(this);
    m_preluare->setObjectName(QStringLiteral("cxTextEdit_PreluareCodBare"));
    typed->addWidget(m_preluare, 1);
    root->addLayout(typed);
    connect(m_preluare, &QLineEdit::returnPressed, this, [this] { runGuarded([this] { typedBarcode(); }); });
    auto add = [&](const QString& caption, const QString& name, std::function<void()> run) {
        root->addWidget(commandButton(this, caption, name, std::move(run)));
    };
    add(QStringLiteral("PreluareDateDinCititorCodBare"), QStringLiteral("btnCititor"), [this] { readCollector(); });
    add(QStringLiteral("Inserare pozitii in Document pe baza codurilor de bare preluate in Doc_cod_bare"),
        QStringLiteral("btnInserare"), [this] { insertLines(); });
    add(QStringLiteral("Verificare Articole/Cantitati in Document, pe baza codurilor de bare preluate in "
                       "Doc_cod_bare"),
        QStringLiteral("btnVerificare"), [this] { checkNote(); });
}

// Must run before the dialog is shown, because FormShow opens the codes with the key bound here.
// An open code list is closed first, so the next opening uses the new key. The differences query
// takes the same key under other parameter names.
void TfrmDoc_cod_bare::setNote(const DocumentKey& note, std::function<void()> rereadLines) {
    m_note = note;
    m_reread = std::move(rereadLines);
    if (m_coduri->isActive()) m_coduri->close();
    bindDocumentKey(*m_coduri, note);
    bindDocumentKey(*m_erori, note, kProcDocKeyNames);
    m_dataDoc->setText(note.dataDoc.toString(QStringLiteral("dd.MM.yyyy")));
    m_tipDoc->setText(note.tipDoc);
    m_nrDoc->setText(note.nrDoc);
}

// The read-only marks and the column choice are applied again on every call, after the data is
// open, as both walk the fields and columns then present.
void TfrmDoc_cod_bare::reopenCodes() {
    openOrRefresh(*m_coduri);
    for (const QString& f : m_coduri->fieldNames()) m_coduri->setReadOnly(f);
    m_gridCoduri->setDataset(m_coduri, true);
    // the note is in the fields above: the rows show their own columns
    grid::GridView& v = m_gridCoduri->grid();
    for (int i = 0; i < v.columnCount(); ++i) {
        grid::GridColumn& c = v.column(i);
        c.visible = QStringList{QStringLiteral("scv"), QStringLiteral("cod_bare"), QStringLiteral("cant"),
                                QStringLiteral("articol")}
                        .contains(c.fieldName);
    }
    emit v.columnsChanged();
}

// Differences from an earlier check are closed, as they may belong to another note or to codes
// changed since; checkNote opens them again on request.
void TfrmDoc_cod_bare::FormShow() {
    reopenCodes();
    if (m_erori->isActive()) m_erori->close();
    m_preluare->clear();
    m_preluare->setFocus();
}

// The box is cleared only after the code is stored and the list re-read, so an exception from
// either leaves the text in place. The text is passed on untrimmed.
void TfrmDoc_cod_bare::typedBarcode() {
    delivery::collectBarcode(*m_coduri->connection(), m_note, m_preluare->text(), Decimal(1), false);
    reopenCodes();
    m_preluare->clear();
    m_preluare->setFocus();
}

void TfrmDoc_cod_bare::readCollector() {
    const QString file = qEnvironmentVariable("Temp", QDir::tempPath()) + QStringLiteral("/BarcodeCollector") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddmmsszzz")) +
                         QStringLiteral(".csv");
    shell().execute(QStringLiteral("open"), QDir::current().filePath(QStringLiteral("BarcodeCollectorSync.exe")),
                    QStringLiteral("file=") + file + QStringLiteral(" deletefrompda=1 type=0"));
    // the collector is not waited for: its file is read a second later
    QEventLoop pause;
    // A local event loop instead of a sleep keeps the window painting and responding during that
    // second.
    QTimer::singleShot(1000, &pause, &QEventLoop::quit);
    pause.exec();
    readCollectorFile(file);
}

void TfrmDoc_cod_bare::readCollectorFile(const QString& path) {
    BusyCursor busy;
    // The destructor re-reads the codes on every way out, also when the file cannot be opened or a
    // quantity is bad. It swallows exceptions because a destructor is noexcept by default: one
    // escaping would end the program. Declared before f, it runs after the file is closed.
    struct Refresh {
        TfrmDoc_cod_bare& w;
        ~Refresh() {
            try {
                w.reopenCodes();
            } catch (...) {
            }
        }
    } refresh{*this};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw UserError(QStringLiteral("Nu se poate deschide fisierul ") + path + QStringLiteral(": ") +
                        f.errorString());
    QTextStream in(&f);
    Connection& c = *m_coduri->connection();
    // The line "594123","3" loses its quotes, splits into 594123 and 3, and is collected with
    // quantity 3. A line with one field is skipped, since value(1) past the end gives an empty
    // string. A quantity that does not parse throws and ends the loop, so the lines after it are
    // not read.
    while (!in.atEnd()) {
        QString line = in.readLine();
        line.remove(QLatin1Char('"'));
        const QStringList fields = line.split(QLatin1Char(','));
        const QString code = fields.value(0);
        const QString cant = fields.value(1);
        if (code.isEmpty() || cant.isEmpty()) continue;
        const QString said = delivery::collectBarcode(c, m_note, code, fileQuantity(cant), true);
        if (!said.isEmpty()) dialogs().message(said);
    }
}

// A failing insert throws past the callback, so the opener re-reads its lines only once the insert
// has returned.
void TfrmDoc_cod_bare::insertLines() {
    {
        BusyCursor busy;
        delivery::linesFromBarcodes(*m_coduri->connection(), m_note);
    }
    if (m_reread) m_reread();
}

// Closing and opening again makes a repeated check compare the present data instead of showing the
// former result. No rows means no differences.
void TfrmDoc_cod_bare::checkNote() {
    if (m_erori->isActive()) m_erori->close();
    m_erori->open();
    m_gridErori->setDataset(m_erori, true);
    static const QList<QPair<const char*, const char*>> captions{{"dp_articol", "Articol_Doc"},
                                                                 {"dp_cant", "Cant_Doc"},
                                                                 {"dcb_articol", "Articol_DocCodBare"},
                                                                 {"dcb_cant", "Cant_DocCodBare"}};
    for (const auto& [f, caption] : captions)
        if (auto* col = m_gridErori->grid().column(QString::fromLatin1(f))) col->caption = QString::fromLatin1(caption);
    dialogs().message(m_erori->isEmpty()
                          ? QStringLiteral("Nu aveti diferente la articole/cantitati intre preluarea prin cod_bare si "
                                           "documentul original")
                          : QStringLiteral("Aveti diferente la articole/cantitati intre preluarea prin cod_bare si "
                                           "documentul original"));
}

namespace avzcodbare {

namespace {
// Lines being edited are not closed, so what the operator has typed is not disturbed; the lock and
// the header are refreshed either way.
void rereadNote(TDocEditorWindow& w) {
    if (!w.hasDocument()) return;
    if (w.lines().isActive() && !w.lines().isEditing()) {
        w.lines().close();
        w.lines().open();
    }
    w.refreshLock();
    w.refreshHeader();
}
} // namespace

// A blank field skips the database, but is still cleared and the note re-read.
void codBare(TDocEditorWindow& w, QLineEdit& field) {
    const QString code = field.text().trimmed();
    std::exception_ptr failure;
    if (!code.isEmpty() && w.hasDocument()) {
        try {
            delivery::lineFromBarcode(w.conn(), w.key(), code);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure); // the code stays in the field, the lines are not re-read
    field.clear();
    rereadNote(w);
}

// The dialog keeps the callback after it closes, so the editor is held through a QPointer, which
// turns null when the editor is destroyed.
void verificareCodBare(TDocEditorWindow& w) {
    if (!w.hasDocument()) return;
    auto& d = form<TfrmDoc_cod_bare>();
    d.setNote(w.key(), [p = QPointer<TDocEditorWindow>(&w)] {
        if (p && p->hasDocument()) rereadNote(*p);
    });
    d.showModal();
}

// Does nothing once a date is set, so pressing again keeps the first day. The value is today at
// 00:00; an edit already in progress on the header is continued, not restarted.
void incepeScanare(TDocEditorWindow& w) {
    if (!w.hasDocument() || !w.header().isNull(QStringLiteral("data_incepe_scanare"))) return;
    if (!w.header().isEditing()) w.header().edit();
    w.header().setValue(QStringLiteral("data_incepe_scanare"), QDateTime(QDate::currentDate(), QTime(0, 0)));
}

} // namespace avzcodbare

} // namespace qir

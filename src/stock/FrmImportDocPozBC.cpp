#include "stock/FrmImportDocPozBC.h"
#include "stock/VoucherService.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/XlsxReader.h"
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QVBoxLayout>

namespace qir {

namespace {
const QString kNoFile = QStringLiteral("Nu s-a ales nici un fisier...");
const QString kLoaded = QStringLiteral("Fisierul Excel a fost importat!");

// The cells of a clipboard row (TAB-separated, no quoting).
QStringList cellsOf(QString line) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    return line.split(QLatin1Char('\t'));
}
} // namespace

TfrmImportDocPoz_NP_BC_din_excel::TfrmImportDocPoz_NP_BC_din_excel()
    : Form(QStringLiteral("frmImportDocPoz_NP_BC_din_excel")) {
    setWindowTitle(QStringLiteral("frmImportDocPoz_NP_BC_PVC+/-_din_excel"));
    auto* root = new QVBoxLayout(this);
    auto* hint = new QLabel(QStringLiteral("articol, cant, pret, detaliu_articol, lot"), this);
    hint->setObjectName(QStringLiteral("lblColoane"));
    root->addWidget(hint);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("memoDate"));
    m_text->setReadOnly(true);
    root->addWidget(m_text, 1);
    m_loadFile = new QPushButton(QStringLiteral("Importa Fisier Excel"), this);
    m_loadFile->setObjectName(QStringLiteral("cxButton1"));
    root->addWidget(m_loadFile);
    connect(m_loadFile, &QPushButton::clicked, this, [this] { runGuarded([this] { pressLoadFile(); }); });
    m_load = new QPushButton(QStringLiteral("Importa din ClipBoard"), this);
    m_load->setObjectName(QStringLiteral("btnClipboard"));
    root->addWidget(m_load);
    connect(m_load, &QPushButton::clicked, this, [this] { runGuarded([this] { pressLoad(); }); });
}

Connection* TfrmImportDocPoz_NP_BC_din_excel::connection() const { return roleConnection(ConnectionRole::PgConn); }

void TfrmImportDocPoz_NP_BC_din_excel::FormShow() { setResult(QDialog::Rejected); }

QString TfrmImportDocPoz_NP_BC_din_excel::columnName(const QString& header) {
    QString s = header;
    s.replace(QLatin1Char(' '), QLatin1Char('_'))
        .replace(QLatin1Char(','), QLatin1Char('_'))
        .remove(QLatin1Char('-'))
        .remove(QLatin1Char('('))
        .remove(QLatin1Char(')'))
        .remove(QLatin1Char('%'));
    return s.toLower();
}

void TfrmImportDocPoz_NP_BC_din_excel::load(const QString& text) {
    QList<QStringList> rows;
    for (const QString& line : text.split(QLatin1Char('\n'))) rows << cellsOf(line);
    loadRows(std::move(rows));
}

void TfrmImportDocPoz_NP_BC_din_excel::loadFile(const QString& path) {
    BusyCursor busy;
    loadRows(xlsx::readActiveSheet(path).rows);
}

void TfrmImportDocPoz_NP_BC_din_excel::loadRows(QList<QStringList> rows) {
    setResult(QDialog::Rejected);
    // the clipboard ends its last row with a line break; a sheet may end in empty rows
    while (!rows.isEmpty() && rows.last().join(QString()).isEmpty()) rows.removeLast();
    if (rows.isEmpty()) throw UserError(kNoFile);

    QStringList header = rows.first();
    // the header's cells up to its last named one (nrCol)
    while (!header.isEmpty() && header.last().trimmed().isEmpty()) header.removeLast();
    if (header.isEmpty()) throw UserError(kNoFile);
    static const QRegularExpression valid(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_]*$"));
    QStringList names;
    QSet<QString> seen;
    for (int c = 0; c < header.size(); ++c) {
        const QString n = columnName(header.at(c));
        if (n.isEmpty()) throw UserError(QStringLiteral("Coloana %1 nu are nume in primul rand").arg(c + 1));
        if (!valid.match(n).hasMatch() || seen.contains(n))
            throw UserError(QStringLiteral("Nume de coloana invalid: %1").arg(n));
        seen.insert(n);
        names << n;
    }

    std::vector<CopyRow> data;
    data.reserve(size_t(rows.size() - 1));
    for (int r = 1; r < rows.size(); ++r) {
        const QStringList& cells = rows.at(r);
        CopyRow row(size_t(names.size()));
        for (int c = 0; c < names.size() && c < cells.size(); ++c)
            if (!cells.at(c).isEmpty()) row[size_t(c)] = cells.at(c);
        data.push_back(std::move(row));
    }

    BusyCursor busy;
    VoucherService(*connection()).stageSheet(m_table, names, data);

    nrCol = names.size();
    m_columns = names;
    rows[0] = names; // the header shown with the staged names
    QStringList shown;
    for (const QStringList& r : rows) shown << r.join(QLatin1Char('\t'));
    m_text->setPlainText(shown.join(QLatin1Char('\n')));
    setResult(QDialog::Accepted);
}

void TfrmImportDocPoz_NP_BC_din_excel::pressLoadFile() {
    setResult(QDialog::Rejected);
    const QString path =
        dialogs().openFileName(QStringLiteral("Importa Fisier Excel"), QString(), xlsx::workbookFilter());
    if (path.isEmpty()) throw UserError(kNoFile);
    loadFile(path); // a refusal leaves the window open, its result Cancel
    dialogs().message(kLoaded);
    done(QDialog::Accepted);
}

void TfrmImportDocPoz_NP_BC_din_excel::pressLoad() {
    setResult(QDialog::Rejected);
    const QClipboard* cb = QApplication::clipboard();
    load(cb ? cb->text() : QString()); // a refusal leaves the window open, its result Cancel
    dialogs().message(kLoaded);
    done(QDialog::Accepted);
}

bool TfrmImportDocPoz_NP_BC_din_excel::stageSheetInto(const QString& table) {
    m_table = table;
    struct Back {
        QString& t;
        ~Back() { t = TfrmImportDocPoz_NP_BC_din_excel::stagingTable(); }
    } back{m_table};
    return showModal() == QDialog::Accepted;
}

QIR_REGISTER_WINDOW(TfrmImportDocPoz_NP_BC_din_excel)

} // namespace qir

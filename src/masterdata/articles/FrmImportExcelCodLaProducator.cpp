#include "masterdata/articles/FrmImportExcelCodLaProducator.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/ConnectionRole.h"
#include "core/Dialogs.h"
#include "core/SqlCatalog.h"
#include <QHBoxLayout>
#include <algorithm>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qir {

namespace {
using S = QString;
const QString kDrop = S("drop table if exists pg_temp.a_upd_codp");
const QString kUpdate = S("select o_update_cod_la_producator()");
QIR_SQL_STATEMENT("masterdata", "articles/o_update_cod_la_producator", kUpdate, "o_update_cod_la_producator")
constexpr int kCodLength = 25;
} // namespace

QString ProducerCodeService::columnName(const QString& header) {
    QString s = header;
    s.replace(QLatin1Char(' '), QLatin1Char('_'))
        .replace(QLatin1Char(','), QLatin1Char('_'))
        .remove(QLatin1Char('-'))
        .remove(QLatin1Char('('))
        .remove(QLatin1Char(')'))
        .remove(QLatin1Char('%'));
    return s.toLower();
}

QStringList ProducerCodeService::columnNames(const QStringList& header) {
    static const QRegularExpression valid(S("^[a-z_][a-z0-9_]*$"));
    QStringList names;
    QSet<QString> seen;
    for (int c = 0; c < header.size(); ++c) {
        const QString at = S("Coloana %1").arg(xlsx::columnLetters(c));
        const QString n = columnName(header.at(c));
        if (header.at(c).trimmed().isEmpty()) throw UserError(S("%1 nu are nume in primul rand.").arg(at));
        if (!valid.match(n).hasMatch())
            throw UserError(S("%1: \"%2\" nu poate fi nume de coloana (devine \"%3\"; sunt permise litere fara "
                              "diacritice, cifre si _, nu la inceput cifra).")
                                .arg(at, header.at(c), n));
        if (seen.contains(n)) throw UserError(S("%1: coloana \"%2\" apare de doua ori.").arg(at, n));
        seen.insert(n);
        names << n;
    }
    for (const char* need : {"articol", "codart", "detaliu_text"})
        if (!seen.contains(QString::fromLatin1(need)))
            throw UserError(S("Fisierul nu are coloana \"%1\" (sunt necesare articol, codart, detaliu_text).")
                                .arg(QString::fromLatin1(need)));
    return names;
}

int ProducerCodeService::stage(const xlsx::Sheet& sheet) {
    QStringList header = sheet.rows.value(0);
    while (!header.isEmpty() && header.last().trimmed().isEmpty()) header.removeLast();
    if (header.isEmpty()) throw UserError(S("Fisierul nu are cap de tabel in primul rand."));
    const QStringList names = columnNames(header);
    const int cod = int(names.indexOf(S("codart")));
    std::vector<CopyRow> data;
    for (int r = 1; r < sheet.rows.size(); ++r) {
        const QStringList& cells = sheet.rows.at(r);
        for (int c = names.size(); c < cells.size(); ++c)
            if (!cells.at(c).trimmed().isEmpty())
                throw UserError(S("Randul %1, coloana %2: valoarea \"%3\" nu are cap de coloana.")
                                    .arg(r + 1)
                                    .arg(xlsx::columnLetters(c), cells.at(c)));
        if (cells.value(cod).size() > kCodLength)
            throw UserError(S("Randul %1, coloana %2 (codart): codul are %3 caractere, cel mult %4.")
                                .arg(r + 1)
                                .arg(xlsx::columnLetters(cod))
                                .arg(cells.value(cod).size())
                                .arg(kCodLength));
        CopyRow row(size_t(names.size()));
        for (int c = 0; c < names.size() && c < cells.size(); ++c)
            if (!cells.at(c).isEmpty()) row[size_t(c)] = cells.at(c);
        data.push_back(std::move(row));
    }
    QStringList cols;
    for (const QString& n : names) cols << quoteIdent(n) + S(" text");
    Transaction t(m_c);
    m_c.execCommand(kDrop);
    m_c.execCommand(S("create temporary table a_upd_codp (%1)").arg(cols.join(S(", "))));
    m_c.copyIn(S("a_upd_codp"), names, data);
    t.commit();
    return int(data.size());
}

int ProducerCodeService::update() {
    Transaction t(m_c);
    const int n = m_c.scalar(kUpdate).asInt();
    t.commit();
    return n;
}

TfrmImportExcelCodLaProducator::TfrmImportExcelCodLaProducator(QWidget* parent)
    : Form(S("frmImportExcelCodLaProducator"), parent) {
    setWindowTitle(S("Actualizare cod la producator"));
    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    root->addLayout(bar);
    auto* load = new QPushButton(S("Importa Fisier Excel"), this);
    load->setObjectName(S("btnImporta"));
    load->setAutoDefault(false);
    connect(load, &QPushButton::clicked, this, [this] { runGuarded([this] { importaFisier(); }); });
    bar->addWidget(load);
    auto* upd = new QPushButton(S("Update cod_la_producator"), this);
    upd->setObjectName(S("btnUpdate"));
    upd->setAutoDefault(false);
    connect(upd, &QPushButton::clicked, this, [this] { runGuarded([this] { update(); }); });
    bar->addWidget(upd);
    bar->addStretch();
    m_sheet = new QTableWidget(this);
    m_sheet->setObjectName(S("Sheet"));
    m_sheet->setEditTriggers(QAbstractItemView::NoEditTriggers);
    root->addWidget(m_sheet, 1);
    resize(900, 500);
}

void TfrmImportExcelCodLaProducator::importaFisier() {
    const QString path = dialogs().openFileName(S("Importa Fisier Excel"), QString(), xlsx::workbookFilter());
    if (path.isEmpty()) throw UserError(S("Nu s-a ales nici un fisier..."));
    BusyCursor busy;
    xlsx::Sheet s = xlsx::readActiveSheet(path);
    ProducerCodeService(*roleConnection(ConnectionRole::PgConn)).stage(s);
    nrCol = int(s.rows.value(0).size());
    // the sheet shown with its header as staged
    m_sheet->clear();
    m_sheet->setRowCount(int(s.rows.size()));
    int cols = 0;
    for (const QStringList& r : s.rows) cols = std::max(cols, int(r.size()));
    m_sheet->setColumnCount(cols);
    for (int r = 0; r < s.rows.size(); ++r)
        for (int c = 0; c < s.rows.at(r).size(); ++c)
            m_sheet->setItem(r, c,
                             new QTableWidgetItem(r == 0 ? ProducerCodeService::columnName(s.rows.at(r).at(c))
                                                         : s.rows.at(r).at(c)));
    if (!s.rows.isEmpty()) m_sheet->setCurrentCell(int(s.rows.size()) - 1, 0);
    dialogs().message(S("Fisierul Excel a fost importat!"), MessageKind::Information);
}

void TfrmImportExcelCodLaProducator::update() {
    {
        BusyCursor busy;
        ProducerCodeService(*roleConnection(ConnectionRole::PgConn)).update();
    }
    dialogs().message(S("Datele au fost updatate!"), MessageKind::Information);
}

QIR_REGISTER_WINDOW(TfrmImportExcelCodLaProducator)

} // namespace qir

/*
 * Lists, generates and imports the serial numbers of one receipt line. The list window holds the
 * line given to setLine; its generare checks that line and opens the generation dialog, which
 * fetches the line back from the list window, validates its fields with serialGenerationRefusal,
 * calls the service and has the list read again. The import window works on a line of its own:
 * loadRows keeps the sheet's rows in memory and asociaza writes them in one transaction. Both ways
 * of adding serials end by refreshing the list, whose done compares their count with the line's
 * quantity.
 */
#include "stock/SerialNo.h"
#include "stock/StockGrid.h"
#include "stock/SerialService.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Session.h"
#include "core/Dialogs.h"
#include "core/XlsxReader.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "core/DocumentKeyParams.h"
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

namespace {

QPushButton* button(QWidget* parent, QLayout* lay, const QString& caption, std::function<void()> f) {
    auto* b = new QPushButton(caption, parent);
    // Keeps Enter in one of the generation dialog's boxes from pressing the button, as a QDialog
    // would otherwise allow.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, parent, [f] { runGuarded(f); });
    lay->addWidget(b);
    return b;
}

// setLine and done leave the dataset closed, so a caller that wants current rows cannot count on
// refresh alone.
void refreshOrOpen(Dataset& ds) {
    if (ds.isActive())
        ds.refresh();
    else
        ds.open();
}

const QString kGenerate = QStringLiteral("Generare Serii pentru articolul pozitiei curente de NIR");

} // namespace

// ----------------------------------------------------------------- checks

std::optional<QString> serialGenerationRefusal(const SerialGeneration& g, const Decimal& quantity) {
    // The checks run in order and the first failure comes back as the text to show; nullopt means
    // the generation may go ahead.
    if (g.fix.trimmed().isEmpty()) return QStringLiteral("Trebuie sa completati partea fixa !");
    if (g.digits.trimmed().isEmpty()) return QStringLiteral("Trebuie sa completati numar cifre secventa  !");
    if (g.initial.trimmed().isEmpty()) return QStringLiteral("Trebuie sa completati numar initial  !");
    bool ok = false;
    const long long n = g.initial.trimmed().toLongLong(&ok);
    if (!ok) return QStringLiteral("Eroare completare numar initial");
    const int d = g.digits.trimmed().toInt(&ok);
    if (!ok || d < 1 || d > 5) return QStringLiteral("Trebuie sa aveti minim 1 digit maxim 5 digiti  !");
    // the line's quantity as a whole number of units
    if (quantity != Decimal(quantity.toLongLong()) || quantity <= Decimal(0))
        return QStringLiteral("Cantitatea pozitiei NIR trebuie sa fie un numar intreg pozitiv!");
    // The conversion loses nothing, since a quantity such as 2.5 has already been refused above.
    const long long q = quantity.toLongLong();
    // the capacity as the dialog has always checked it: the first and the
    // count added (the database refuses only a real overflow)
    const long long s = n + q;
    // With 1 digit, initial 1 and 8 units give 9 and pass, while 9 units give 10 and are refused.
    // With d held to 1 to 5 above, the last test refuses every sum over 99999.
    if ((s > 9 && d == 1) || (s > 99 && d < 3) || (s > 999 && d < 4) || (s > 9999 && d < 5) || (s > 99999 && d < 6))
        return QStringLiteral("aveti prea putine cifre de secventa pentru numar initial=%1 cantitate=%2").arg(n).arg(q);
    if (g.lot.trimmed().isEmpty()) return QStringLiteral("completati lotul!");
    if (g.obs.trimmed().isEmpty()) return QStringLiteral("completati obs!");
    if (g.months.trimmed().isEmpty()) return QStringLiteral("completati numarul de luni garantie!");
    // Only whether the text is a number matters here; SerialService::generate converts it again.
    g.months.trimmed().toInt(&ok);
    if (!ok) return QStringLiteral("completati numarul de luni garantie!");
    if (!g.warrantyStart.isValid()) return QStringLiteral("completati data inceput garantie pentru furnizor!");
    return std::nullopt;
}

// ----------------------------------------------------------------- receipt line

TfrmSerial_Nr::TfrmSerial_Nr() : Form(QStringLiteral("frmSerial_No")) {
    setWindowTitle(QStringLiteral("Numere de serie"));
    setTranslated(false);
    // Nothing is opened here: the parameters have no values until setLine binds a line.
    m_ds = new Dataset(roleConnection(ConnectionRole::ConQIR), QStringLiteral(R"(
select * from serial_no
 where articol = :articol and data_doc_i = :data_doc and tip_doc_i = :tip_doc and nr_doc_i = :nr_doc
   and scv_i = :scv
 order by serial_no)"),
                       this);
    m_ds->setObjectName(QStringLiteral("dsSerial_No"));
    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    button(this, bar, kGenerate, [this] { generare(); });
    button(this, bar, QStringLiteral("Sterge toate seriile articolului pentru pozitia curenta de NIR"),
           [this] { stergeToate(); });
    root->addLayout(bar);
    auto* g = fieldGrid(this, m_ds, "gridSerial_No",
                        {"serial_no", "articol", "lot", "obs", "nr_luni_garantie", "data_incep_gar_furn",
                         "data_incep_gar_client", "data_expirare", "data_doc_e", "tip_doc_e", "nr_doc_e", "scv_e"});
    g->setReadOnly(true);
    root->addWidget(g, 1);
}

void TfrmSerial_Nr::setLine(const SerialLine& l) {
    m_line = l;
    // The old rows go before the new key is bound. A hidden window stays closed, and FormShow
    // opens it later.
    m_ds->close();
    m_ds->setParam(QStringLiteral("articol"), l.articol);
    bindDocumentKey(*m_ds, l);
    m_ds->setParam(QStringLiteral("scv"), l.scv);
    if (isVisible()) m_ds->open();
}

void TfrmSerial_Nr::requery() {
    // Without a line the query has no key to run on, so showing the window leaves the list closed.
    if (!m_line.isSet()) return;
    BusyCursor busy;
    refreshOrOpen(*m_ds);
}

void TfrmSerial_Nr::FormShow() { requery(); }

void TfrmSerial_Nr::generare() {
    if (!m_line.isSet()) return;
    // Read again first, so that the count below reflects the table and not an older list.
    requery();
    if (m_ds->recordCount() > 0) {
        dialogs().message(QStringLiteral("Aveti deja serii pentru pozitia curenta de NIR ! Daca doriti sa generati "
                                         "altele, stergeti mai intai seriile existente!"));
        return;
    }
    if (!SerialService(*m_ds->connection()).articleHasSerials(m_line.articol)) {
        dialogs().message(QStringLiteral("Pentru generare serii,articolul de pe pozitia curenta a NIR-ului trebuie "
                                         "sa aiba da_nu_serial_no=true!"));
        return;
    }
    // Compared in upper case, so "buc" and "Buc" pass too. Serials are counted one to a unit,
    // which is also what done relies on.
    if (m_line.um.toUpper() != QLatin1String("BUC")) {
        dialogs().message(QStringLiteral("Unitatea de masura pe pozitie NIR, trebuie sa fie bucati!"));
        return;
    }
    form<TfrmGenereazaNrSerie>().showForm();
}

void TfrmSerial_Nr::stergeToate() {
    if (!m_line.isSet()) return;
    if (!dialogs().question(QStringLiteral("Se vor sterge toate seriile pozitiei de NIR pe care va aflati! Sunteti "
                                           "sigur ca doriti stergerea?")))
        return;
    // The delete goes by the line's key in the table, not through the dataset, so the list must be
    // read again afterwards.
    SerialService(*m_ds->connection()).deleteLineSerials(m_line);
    requery();
}

// Returning without calling Form::done keeps the window open. For a quantity of 10 it closes with
// 0 or 10 serials but not with 7; a list that was never opened is not checked.
void TfrmSerial_Nr::done(int r) {
    if (m_ds->isActive()) {
        const int n = m_ds->recordCount();
        if (n != 0 && Decimal(n) != m_line.cant) {
            dialogs().message(QStringLiteral("Nu puteti declara un numar de seriale diferit de cantitatea de pe "
                                             "documentul de intrare!"));
            return;
        }
    }
    m_ds->close();
    Form::done(r);
}

// ----------------------------------------------------------------- generation

TfrmGenereazaNrSerie::TfrmGenereazaNrSerie() : Form(QStringLiteral("frmGenereazaNrSerie")) {
    setWindowTitle(QStringLiteral("Generare numere de serie"));
    setTranslated(false);
    auto* root = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    m_fix = new QLineEdit(this);
    m_digits = new QLineEdit(this);
    m_initial = new QLineEdit(this);
    m_lot = new QLineEdit(this);
    m_obs = new QLineEdit(this);
    m_months = new QLineEdit(this);
    m_start = new QDateEdit(this);
    m_start->setCalendarPopup(true);
    m_start->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    f->addRow(QStringLiteral("ParteFixaSerie"), m_fix);
    f->addRow(QStringLiteral("NumarCifreSecventa"), m_digits);
    f->addRow(QStringLiteral("NumarInitial"), m_initial);
    f->addRow(QStringLiteral("Lot"), m_lot);
    f->addRow(QStringLiteral("Obs"), m_obs);
    f->addRow(QStringLiteral("NrLuniGarantie"), m_months);
    f->addRow(QStringLiteral("DataIncepGarF"), m_start);
    root->addLayout(f);
    button(this, root, QStringLiteral("Genereaza serii pentru cantitatea din pozitie NIR"), [this] { genereaza(); });
}

// Each showing starts from empty boxes and today's date, so nothing typed for an earlier line is
// carried over.
void TfrmGenereazaNrSerie::FormShow() {
    SerialGeneration g;
    g.warrantyStart = QDate::currentDate();
    setFields(g);
}

// The texts are handed over as typed; the checks and the service trim them where they use them.
SerialGeneration TfrmGenereazaNrSerie::fields() const {
    SerialGeneration g;
    g.fix = m_fix->text();
    g.digits = m_digits->text();
    g.initial = m_initial->text();
    g.lot = m_lot->text();
    g.obs = m_obs->text();
    g.months = m_months->text();
    g.warrantyStart = m_start->date();
    return g;
}

void TfrmGenereazaNrSerie::setFields(const SerialGeneration& g) {
    m_fix->setText(g.fix);
    m_digits->setText(g.digits);
    m_initial->setText(g.initial);
    m_lot->setText(g.lot);
    m_obs->setText(g.obs);
    m_months->setText(g.months);
    m_start->setDate(g.warrantyStart);
}

void TfrmGenereazaNrSerie::genereaza() {
    // The dialog has no line of its own: it takes the one held by the list window, so setLine must
    // have been called there first.
    TfrmSerial_Nr& list = form<TfrmSerial_Nr>();
    const SerialLine& l = list.line();
    if (!l.isSet()) return;
    const SerialGeneration g = fields();
    if (const auto refusal = serialGenerationRefusal(g, l.cant)) {
        dialogs().message(*refusal);
        return;
    }
    BusyCursor busy;
    SerialService(*roleConnection(ConnectionRole::ConQIR)).generate(l, g);
    // Reached only when generate has not thrown; after an error the dialog stays open with its
    // fields, and the list is not read again.
    done(QDialog::Accepted);
    list.requery();
}

// ----------------------------------------------------------------- workbook import

TfrmImportSerialNr::TfrmImportSerialNr() : Form(QStringLiteral("frmImportSerialNr")) {
    setWindowTitle(QStringLiteral("Import numere de serie"));
    setTranslated(false);
    auto* root = new QHBoxLayout(this);
    button(this, root, QStringLiteral("Importa SN Fisier Excel"), [this] {
        const QString path =
            dialogs().openFileName(QStringLiteral("Importa SN Fisier Excel"), QString(), xlsx::workbookFilter());
        if (!path.isEmpty()) loadFile(path);
    });
    button(this, root, QStringLiteral("Asociaza SN"), [this] {
        const int n = asociaza();
        dialogs().message(QStringLiteral("Au fost asociate %1 serii.").arg(n));
    });
}

void TfrmImportSerialNr::loadFile(const QString& path) { loadRows(xlsx::readActiveSheet(path).rows); }

void TfrmImportSerialNr::loadRows(const QList<QStringList>& rows) {
    // Cleared before the checks, so a sheet that is refused leaves no rows of an earlier file to
    // be imported.
    m_rows.clear();
    if (rows.isEmpty()) return;
    QStringList head;
    // Headings are matched trimmed and in lower case, and their order is free: " Serial_No " in
    // the third column is found as serial_no at index 2.
    for (const QString& h : rows.first()) head << h.trimmed().toLower();
    const int cSerial = head.indexOf(QStringLiteral("serial_no"));
    const int cLuni = head.indexOf(QStringLiteral("nr_luni_garantie"));
    const int cLot = head.indexOf(QStringLiteral("lot"));
    if (cSerial < 0 || cLuni < 0 || cLot < 0)
        throw UserError(QStringLiteral("Fisierul trebuie sa aiba coloanele serial_no, nr_luni_garantie si lot!"));
    for (int r = 1; r < rows.size(); ++r) {
        const QStringList& row = rows.at(r);
        // value() gives an empty string past the end of a short row, where at() would be out of
        // range. Rows with no serial are then skipped.
        const QString sn = row.value(cSerial).trimmed();
        if (sn.isEmpty()) continue;
        // The order is serial, months, lot; asociaza reads the three by index.
        m_rows.append({sn, row.value(cLuni).trimmed(), row.value(cLot).trimmed()});
    }
}

int TfrmImportSerialNr::asociaza() {
    if (!m_line.isSet() || m_rows.isEmpty()) return 0;
    Connection* c = roleConnection(ConnectionRole::PgConn);
    BusyCursor busy;
    // One transaction spans all the rows and is committed after the last, so an error at any row
    // means none of them is committed.
    Transaction tx(*c);
    int n = 0;
    for (const QStringList& r : m_rows) {
        bool ok = false;
        const int luni = r.at(1).toInt(&ok);
        // An empty cell is accepted and stored as no value, "24" gives 24, and "24 luni" stops the
        // import with the serial named.
        if (!ok && !r.at(1).isEmpty())
            throw UserError(QStringLiteral("nr_luni_garantie gresit pentru seria %1: %2").arg(r.at(0), r.at(1)));
        // the sheet's lot goes into the remark (as the import always did)
        n += int(SerialService(*c).insertImported(m_line, r.at(0), ok ? Value(luni) : Value(),
                                                  r.at(2).isEmpty() ? Value() : Value(r.at(2))));
    }
    tx.commit();
    // Cleared only after the commit: a second click does not insert the same rows again, while a
    // failed run keeps them for another try.
    m_rows.clear();
    // existingForm is used so that the import refreshes a list already there without calling for a
    // new one.
    if (auto* list = existingForm<TfrmSerial_Nr>()) list->requery();
    return n;
}

QIR_REGISTER_WINDOW(TfrmSerial_Nr)
QIR_REGISTER_WINDOW(TfrmGenereazaNrSerie)
QIR_REGISTER_WINDOW(TfrmImportSerialNr)

} // namespace qir

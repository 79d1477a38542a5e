/*
 * Shows the delivery details of one invoice in a modal form and hands them back as a hash keyed by
 * header column. The table of controls drives the building of the edits, their "..." buttons and
 * the pick behind each button; the free address text and the receipt date are built apart. The
 * data goes from the caller's hash through load() into the edits, and through values() into a new
 * hash once the user accepts. The partner and order number are kept as members, because the query
 * shown beside the edits and the pick of partner codes both need them.
 */
#include "invoices/FrmClientFacturiInterneAdrLivrare.h"
#include "app/families/WindowDataset.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

namespace {
// control caption, header column, look-up list (empty: none)
struct Control {
    // The caption is also the key by which alege() finds the row, and the column is the key in
    // m_edits and in the exchanged hash, so both must stay unique in the table.
    const char *caption, *column;
    KeyOf<PickList> list;
};
// The row order is the order on the form. The postal code row also triggers the creation of the
// address box and the receipt date, which load() and values() use without a check, so it cannot
// simply be removed. The transport temperature is kept in scr_gar and the note in nr_doc_scanat.
const Control kControls[] = {
    {"Cod ISO Tara", "adr_livrare_cod_iso_tara", win::TfrmTara},
    {"Cod ISO Judet", "adr_livrare_cod_iso_judet", win::TfrmJudet},
    {"Localitate", "adr_livrare_localitate", win::Tfrmlocalitate_judet_tara},
    {"Strada", "adr_livrare_strada", {}},
    {"Nr.Strada", "adr_livrare_nr_strada", {}},
    {"CodPostal", "adr_livrare_cod_postal", {}},
    {"PersoanaContact", "adr_livrare_persoana_contact", {}},
    {"TelefonPersoanaContact", "adr_livrare_persoana_contact_telefon", {}},
    {"NrNirClient", "nr_nir_client", {}},
    {"CodLaPartenerEu", "cod_la_partener_eu", win::TfrmPartenerCodEu},
    {"TemperaturaTransport", "scr_gar", {}},
    {"Note", "nr_doc_scanat", {}},
    {"SSCC(Serial Shipping Container Codes)", "sscc", {}},
};
QString L(const char* s) { return QString::fromLatin1(s); }
// Stands for "no date" in the date edit, which cannot be empty: load() sets it for a null and
// values() turns it back into a null.
const QDate kZeroDate(1899, 12, 30);
} // namespace

TfrmClientFacturiInterneAdrLivrare::TfrmClientFacturiInterneAdrLivrare()
    : Form(QStringLiteral("frmClientFacturiInterneAdrLivrare")) {
    setWindowTitle(QStringLiteral("Adresa livrare"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    for (const Control& c : kControls) {
        auto* e = new QLineEdit(this);
        e->setObjectName(L(c.column));
        m_edits.insert(L(c.column), e);
        if (c.list) {
            auto* row = new QHBoxLayout;
            row->addWidget(e, 1);
            auto* b = new QPushButton(QStringLiteral("..."), this);
            b->setObjectName(QStringLiteral("btn_") + L(c.column));
            // Push buttons in a dialog are auto-default, so otherwise Enter in an edit could press
            // one of them.
            b->setAutoDefault(false);
            const QString caption = L(c.caption);
            connect(b, &QPushButton::clicked, this,
                    [this, caption] { runGuarded([this, caption] { alege(caption); }); });
            row->addWidget(b);
            form->addRow(L(c.caption), row);
        } else {
            form->addRow(L(c.caption), e);
        }
        if (QLatin1String(c.column) == QLatin1String("adr_livrare_cod_postal")) {
            m_adresa = new QPlainTextEdit(this);
            m_adresa->setObjectName(QStringLiteral("adr_livrare_adresa"));
            m_adresa->setFixedHeight(60);
            form->addRow(QStringLiteral("AlteIformatiiAdresa"), m_adresa);
            m_dataNir = new QDateEdit(this);
            m_dataNir->setObjectName(QStringLiteral("data_nir_client"));
            m_dataNir->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
            m_dataNir->setCalendarPopup(true);
            // Qt shows the special value text only while the date equals the minimum, so the
            // minimum must be exactly the zero date. The text is one space because an empty one
            // switches the feature off.
            m_dataNir->setMinimumDate(kZeroDate);
            m_dataNir->setSpecialValueText(QStringLiteral(" ")); // the zero date shows empty
            form->addRow(QStringLiteral("DataNirClient"), m_dataNir);
        }
    }
    root->addLayout(form);
    // the client's goods receipt as its reception advice gave it
    m_recAdv = windowDataset(*this, QStringLiteral("dsEdiRecAdv"),
                             QStringLiteral("select distinct on(client,nr_cmd_c) * from edi_rec_adv where client = "
                                            ":pPartener and nr_cmd_c =:pNrCmdC order by client, nr_cmd_c, data_cmd_c "
                                            "desc, data_nir_client desc, nr_nir_client desc"));
    auto* recAdv = new QFormLayout;
    // Each of the two rows pairs its own field with firma_edi, so firma_edi is in m_recAdvEdits
    // twice and recAdvEdit() needs an index to tell the two apart.
    for (const auto& [label, field] :
         {std::pair{"DataNirClient_din :", "data_nir_client"}, std::pair{"NrNirClient_din :", "nr_nir_client"}}) {
        auto* row = new QHBoxLayout;
        for (const QString& f : {L(field), QStringLiteral("firma_edi")}) {
            auto* e = new QLineEdit(this);
            e->setReadOnly(true);
            e->setObjectName(QStringLiteral("rec_adv_") + f);
            row->addWidget(e, 1);
            m_recAdvEdits << qMakePair(f, e);
        }
        recAdv->addRow(L(label), row);
    }
    root->addLayout(recAdv);
    connect(m_edits.value(QStringLiteral("sscc")), &QLineEdit::editingFinished, this,
            [this] { runGuarded([this] { verificaSscc(); }); });
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    auto* cancel = new QPushButton(QStringLiteral("Renunta"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    bar->addWidget(ok);
    bar->addWidget(cancel);
    root->addLayout(bar);
}

QLineEdit* TfrmClientFacturiInterneAdrLivrare::edit(const QString& column) const { return m_edits.value(column); }

// Every control is overwritten, so nothing stays from the invoice shown before; a column absent
// from the hash empties its edit.
void TfrmClientFacturiInterneAdrLivrare::load(const QHash<QString, Value>& values) {
    for (auto it = m_edits.begin(); it != m_edits.end(); ++it) {
        const Value v = values.value(it.key());
        it.value()->setText(v.isNull() ? QString() : v.asString());
    }
    const Value a = values.value(QStringLiteral("adr_livrare_adresa"));
    m_adresa->setPlainText(a.isNull() ? QString() : a.asString());
    const Value d = values.value(QStringLiteral("data_nir_client"));
    m_dataNir->setDate(d.isNull() ? kZeroDate : d.asDate());
}

// An emptied box comes back as a null Value, not as an empty text, and each column of the form is
// present in the result.
QHash<QString, Value> TfrmClientFacturiInterneAdrLivrare::values() const {
    QHash<QString, Value> out;
    for (auto it = m_edits.begin(); it != m_edits.end(); ++it) {
        const QString t = it.value()->text();
        out.insert(it.key(), t.isEmpty() ? Value() : Value(t));
    }
    out.insert(QStringLiteral("adr_livrare_adresa"),
               m_adresa->toPlainText().isEmpty() ? Value() : Value(m_adresa->toPlainText()));
    out.insert(QStringLiteral("data_nir_client"), m_dataNir->date() == kZeroDate ? Value() : Value(m_dataNir->date()));
    return out;
}

// On a cancel the caller's hash is untouched. On Ok it is replaced whole, so a key without a
// control on this form is not kept.
bool TfrmClientFacturiInterneAdrLivrare::editDeliveryDetails(QHash<QString, Value>& values, const QString& partener,
                                                             const QString& nrCmdC) {
    // Set before showModal(), since FormShow() binds both to the query.
    paramPartener = partener;
    paramNrCmdC = nrCmdC;
    load(values);
    if (showModal() != QDialog::Accepted) return false;
    values = this->values();
    return true;
}

// Answers true only when a row was picked; a cancelled pick, an unknown caption or a caption
// without a list gives false. Only the edits change here, so a later "Renunta" still discards the
// pick.
bool TfrmClientFacturiInterneAdrLivrare::alege(const QString& control) {
    for (const Control& c : kControls) {
        if (control != QLatin1String(c.caption) || !c.list) continue;
        const QString column = L(c.column);
        // the codes under which this partner knows the own company
        const bool partnerCodes = column == QLatin1String("cod_la_partener_eu");
        const std::optional<PickedRow> p =
            pick({c.list, {.partener = partnerCodes && !paramPartener.isEmpty() ? Value(paramPartener) : Value()}});
        if (!p) return false;
        // The lists name their columns differently from the header, hence one branch for each.
        if (column == QLatin1String("adr_livrare_cod_iso_tara")) {
            m_edits[column]->setText(p->value(QStringLiteral("tara")).asString());
        } else if (column == QLatin1String("adr_livrare_cod_iso_judet")) {
            m_edits[column]->setText(p->value(QStringLiteral("cod_judet")).asString());
        } else if (column == QLatin1String("adr_livrare_localitate")) {
            m_edits[column]->setText(p->value(QStringLiteral("localitate")).asString());
            // A locality brings its country and county along, replacing what was typed there, so
            // the three codes agree.
            m_edits[QStringLiteral("adr_livrare_cod_iso_tara")]->setText(
                p->value(QStringLiteral("cod_iso_tara")).asString());
            m_edits[QStringLiteral("adr_livrare_cod_iso_judet")]->setText(
                p->value(QStringLiteral("cod_judet")).asString());
        } else {
            // Reached by the partner code, whose list has a column of the same name as the header.
            // A new control with a list needs the same match or its own branch.
            m_edits[column]->setText(p->value(column).asString());
        }
        return true;
    }
    return false;
}

// Counts matches from 0, and `which` drops only on a matching field: ("firma_edi", 1) passes the
// box beside the date and returns the one beside the number. Null when there is no such box.
QLineEdit* TfrmClientFacturiInterneAdrLivrare::recAdvEdit(const QString& field, int which) const {
    for (const auto& [f, e] : m_recAdvEdits)
        if (f == field && which-- == 0) return e;
    return nullptr;
}

void TfrmClientFacturiInterneAdrLivrare::FormShow() {
    m_recAdv->close();
    m_recAdv->setParam(QStringLiteral("pPartener"), Value(paramPartener));
    m_recAdv->setParam(QStringLiteral("pNrCmdC"), Value(paramNrCmdC));
    // At most one row comes back, the first in the query's descending order for this client and
    // order number. Without a connection the dataset stays closed and showRecAdv() blanks the
    // boxes.
    if (m_recAdv->connection()) m_recAdv->open();
    showRecAdv();
}

void TfrmClientFacturiInterneAdrLivrare::showRecAdv() {
    const bool has = m_recAdv->isActive() && !m_recAdv->isEmpty();
    for (const auto& [f, e] : m_recAdvEdits) {
        const Value v = has ? m_recAdv->value(f) : Value();
        e->setText(v.isNull()                              ? QString()
                   : f == QLatin1String("data_nir_client") ? v.asDate().toString(QStringLiteral("dd.MM.yyyy"))
                                                           : v.asString());
    }
}

void TfrmClientFacturiInterneAdrLivrare::verificaSscc() {
    const QString t = m_edits.value(QStringLiteral("sscc"))->text();
    // An empty code is accepted, while one of 17 characters brings the message. It only informs:
    // the text stays and "Ok" is not held back.
    if (!t.isEmpty() && t.size() != 18) dialogs().message(QStringLiteral("Codul SSCC trebuie sa aibe 18 cifre!"));
}

QIR_REGISTER_WINDOW(TfrmClientFacturiInterneAdrLivrare)

} // namespace qir

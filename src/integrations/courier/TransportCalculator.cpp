/*
 * Works out a courier transport cost and lets the operator adjust it in a modal window. The
 * functions in the transport namespace hold the tariff and need no window; proposal() combines
 * them into the first row of values. The window keeps that row in m_calc: load() fills it, each
 * typing or click handler recomputes its part, calls sum() and then display(), and
 * calculateTransport() returns the total left in it on acceptance. The handlers depend on load()
 * having set m_localitate, since the weight rate is chosen by it.
 */
#include "integrations/courier/TransportCalculator.h"
#include "integrations/courier/AwbFlow.h"
#include "app/door/WindowRegistry.h"
#include "integrations/courier/OkBar.h"
#include "core/Connection.h"
#include "core/Session.h"
#include "core/Dialogs.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

namespace transport {

namespace {
// The rates are parsed from text, so 0.7 and 0.6 do not pass through a binary double.
Decimal d(const char* s) { return Decimal::parse(QString::fromLatin1(s)); }
// Apart from case the match is exact: a locality spelt with diacritics, or with a sector added,
// gets the provincial rate.
bool bucuresti(const QString& localitate) { return localitate.toUpper() == QLatin1String("BUCURESTI"); }
} // namespace

// 3.2 kg is cut to 3, differs from the input and becomes 4; 3 kg stays 3. A negative weight is not
// raised by the extra kilogram.
Decimal roundedUpKg(const Decimal& kg) {
    const Decimal whole = kg.rounded(0, Decimal::Rounding::Down);
    return whole == kg || kg.sign() < 0 ? whole : whole + Decimal(1);
}

// The first kilogram is covered by the base rate. For 4 kg, 3 x 0.7 = 2.1 is added to 5 in
// Bucharest (7.1) or to 9 elsewhere (11.1). Zero and negative weights fall in the first branch and
// still cost the envelope rate.
Decimal weightValue(const Decimal& kg, const QString& localitate) {
    const bool b = bucuresti(localitate);
    if (kg <= Decimal(1)) return b ? Decimal(5) : Decimal(7);
    return (kg - Decimal(1)) * d("0.7") + (b ? Decimal(5) : Decimal(9));
}

Decimal kmValue(const Decimal& km) { return km * d("0.6"); }

Decimal collectorValue(bool contColector) { return contColector ? Decimal(5) : Decimal(0); }

// Rounding is done once, on the sum: 0.4 and 0.4 kg make 0.8 and count as 1 kg, not 2. Weights of
// 1.2 and 2.5 kg make 3.7, so 4 kg; in the provinces that is 11.1 plus 5 for the collector
// account, 16.1 in all.
Calcule proposal(const QList<Decimal>& weights, const QString& localitate) {
    Decimal total;
    for (const Decimal& w : weights) total += w;
    Calcule c;
    c.totalG = roundedUpKg(total);
    c.valG = weightValue(c.totalG, localitate);
    c.valContColector = collectorValue(true);
    c.sum();
    return c;
}

} // namespace transport

namespace {

QString shown(const Decimal& v) { return v.normalized().toString(); }

// A decimal comma is taken as a point, so "1,5" reads as 1.5. Text that is no number, such as a
// field just emptied, counts as zero instead of raising an error while the operator types.
Decimal typed(const QLineEdit* e) {
    return Decimal::tryParse(e->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.'))).value_or(Decimal());
}

QLineEdit* readOnlyEdit(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    return e;
}

} // namespace

TfrmCalculatorTransport::TfrmCalculatorTransport(QWidget* parent)
    : Form(QStringLiteral("frmCalculatorTransport"), parent) {
    setWindowTitle(QStringLiteral("Calculator Transport"));
    dsarticole.setParent(this);
    dsarticole.setObjectName(QStringLiteral("dsarticole"));
    dsarticole.setSql(QStringLiteral("select articol, greutate_bruta from temp_articole order by nr"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    edPartener = readOnlyEdit(this, QStringLiteral("Partener"));
    edLocalitate = readOnlyEdit(this, QStringLiteral("Localitate"));
    top->addRow(QStringLiteral("Partener"), edPartener);
    top->addRow(QStringLiteral("Localitate"), edLocalitate);
    root->addLayout(top);
    auto* middle = new QHBoxLayout;
    auto* g = new grid::GridWidget(this);
    g->setDataset(&dsarticole, false);
    g->setReadOnly(true);
    g->grid().addColumn(QStringLiteral("articol"), QStringLiteral("articol"));
    g->grid().addColumn(QStringLiteral("greutate_bruta"), QStringLiteral("greutate_bruta"));
    emit g->grid().columnsChanged();
    middle->addWidget(g, 2);
    auto* tarif = new QVBoxLayout;
    // These texts repeat the rates coded in weightValue(), kmValue() and collectorValue(); a
    // change of tariff has to be made in both places.
    for (const char* t : {"Plic   -  Bucuresti   = 5 Lei", "Plic   -  Provincie   = 7 Lei",
                          "Colet - Bucuresti  = 5 Lei", "Colet - Provincie  = 9 Lei", "Kg.suplimentare  = 0.7 Lei / kg",
                          "Km.suplimentari  = 0.6 Lei / km", "Cont colector      = 5 Lei"})
        tarif->addWidget(new QLabel(QString::fromLatin1(t), this));
    tarif->addStretch();
    middle->addLayout(tarif, 1);
    root->addLayout(middle, 1);

    auto* calc = new QFormLayout;
    edTotalG = new QLineEdit(this);
    edTotalG->setObjectName(QStringLiteral("total_g"));
    m_valG = readOnlyEdit(this, QStringLiteral("val_g"));
    edKmSuplimentari = new QLineEdit(this);
    edKmSuplimentari->setObjectName(QStringLiteral("km_suplimentari"));
    m_valKm = readOnlyEdit(this, QStringLiteral("val_km_suplimentari"));
    cbContColector = new QCheckBox(QStringLiteral("Cont Colector"), this);
    m_valColector = readOnlyEdit(this, QStringLiteral("val_cont_colector"));
    edValTransport = readOnlyEdit(this, QStringLiteral("val_transport"));
    calc->addRow(QStringLiteral("Total Greutate"), edTotalG);
    calc->addRow(QString(), m_valG);
    calc->addRow(QStringLiteral("Km.suplimentari"), edKmSuplimentari);
    calc->addRow(QString(), m_valKm);
    calc->addRow(cbContColector, m_valColector);
    calc->addRow(QStringLiteral("Valoare Transport"), edValTransport);
    root->addLayout(calc);
    // textEdited and clicked are raised by the operator's actions, not by setText() or
    // setChecked(), so load() can fill the fields without setting off the handlers.
    connect(edTotalG, &QLineEdit::textEdited, this, [this] { totalTyped(); });
    connect(edKmSuplimentari, &QLineEdit::textEdited, this, [this] { kmTyped(); });
    connect(cbContColector, &QCheckBox::clicked, this, [this] { collectorClicked(); });

    addOkBar(*this, root);
    resize(640, 480);
}

void TfrmCalculatorTransport::load(const TransportCostRequest& r) {
    Connection* c = roleConnection(ConnectionRole::PgConn);
    if (!c) throw UserError(QStringLiteral("Fereastra nu are conexiune la baza de date"));
    edPartener->setText(r.partener);
    edLocalitate->setText(r.localitate);
    m_localitate = r.localitate;
    m_articole = r.articole;
    QList<Decimal> weights;
    // Staging comes before dsarticole is opened, because its query reads the temp_articole rows
    // written here. The same call gives the weights for the proposal.
    for (const Value& g : AwbFlow::stageTransportArticles(*c, r.articole))
        weights << (g.isNull() ? Decimal() : g.asDecimal());
    // Closed first so that a window used again reads the articles of the new request.
    dsarticole.close();
    dsarticole.setConnection(c);
    dsarticole.open();
    // The whole row is replaced, which also clears extra kilometres left from an earlier request.
    // The tick set next must agree with the collector fee that proposal() has already added.
    m_calc = transport::proposal(weights, r.localitate);
    cbContColector->setChecked(true);
    edTotalG->setText(shown(m_calc.totalG));
    edKmSuplimentari->setText(shown(m_calc.kmSuplimentari));
    display(m_calc);
}

// Writes the computed, read-only fields and leaves the two typed ones alone, so the operator's
// text and cursor are not disturbed.
void TfrmCalculatorTransport::display(const transport::Calcule& c) {
    m_valG->setText(shown(c.valG));
    m_valKm->setText(shown(c.valKmSuplimentari));
    m_valColector->setText(shown(c.valContColector));
    edValTransport->setText(shown(c.valTransport));
}

// The typed weight is used as it stands, without rounding up: 2.5 kg in the provinces costs 1.5 x
// 0.7 + 9 = 10.05.
void TfrmCalculatorTransport::totalTyped() {
    m_calc.totalG = typed(edTotalG);
    m_calc.valG = transport::weightValue(m_calc.totalG, m_localitate);
    m_calc.sum();
    display(m_calc);
}

void TfrmCalculatorTransport::kmTyped() {
    m_calc.kmSuplimentari = typed(edKmSuplimentari);
    m_calc.valKmSuplimentari = transport::kmValue(m_calc.kmSuplimentari);
    m_calc.valContColector = transport::collectorValue(cbContColector->isChecked());
    m_calc.sum();
    display(m_calc);
}

void TfrmCalculatorTransport::collectorClicked() {
    m_calc.valContColector = transport::collectorValue(cbContColector->isChecked());
    m_calc.sum();
    display(m_calc);
}

// std::nullopt when the window is closed without acceptance. An error raised in load(), such as a
// missing connection, leaves before the window is shown.
std::optional<TransportCost> TfrmCalculatorTransport::calculateTransport(const TransportCostRequest& r) {
    load(r);
    if (showModal() != QDialog::Accepted) return std::nullopt;
    return TransportCost{m_articole, m_calc.valTransport};
}

QIR_REGISTER_WINDOW(TfrmCalculatorTransport)

} // namespace qir

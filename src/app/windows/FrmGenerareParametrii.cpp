/*
 * Builds two modal dialogs that collect the parameters for generating a document, from shared
 * pieces: radio groups with text values, a currency pair, a date box and a row of closing buttons.
 * The constructors lay the pieces out once; the opener fills them through the setters, and
 * FormShow() then reloads the currencies and resets or proposes some of the values. The target
 * currency is preselected from the text of the source box, so setMonedaSursa() has to be called
 * before the showing. Afterwards the getters read straight from the widgets.
 */
#include "app/windows/FrmGenerareParametrii.h"
#include "app/services/AppService.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Session.h"
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qir {

// Each button's id is its position in items, which lets index and caption be translated through
// the list. The group is a child of the box and the box of parent, so Qt deletes them. m_box must
// stay declared before m_group, because the group's initializer uses it.
RadioChoice::RadioChoice(QWidget* parent, const QString& title, const QStringList& items, const QString& objectName)
    : m_box(new QGroupBox(title, parent)), m_group(new QButtonGroup(m_box)), m_items(items) {
    m_box->setObjectName(objectName);
    auto* v = new QVBoxLayout(m_box);
    for (int i = 0; i < items.size(); ++i) {
        auto* r = new QRadioButton(items.at(i), m_box);
        m_group->addButton(r, i);
        v->addWidget(r);
    }
    // The first item is chosen at the start; with an empty list this falls to the "none chosen"
    // branch.
    setIndex(0);
}

QString RadioChoice::value() const {
    const int i = index();
    return i < 0 ? QString() : m_items.at(i);
}

// The whole caption is compared, case included: "AVZ_C" does not pick the longer item that begins
// with it, and "avz_c" gives -1, which clears the choice.
void RadioChoice::setValue(const QString& caption) { setIndex(int(m_items.indexOf(caption))); }

// Gives -1 when no item is chosen, the case value() turns into an empty string.
int RadioChoice::index() const { return m_group->checkedId(); }

void RadioChoice::setIndex(int i) {
    if (i >= 0 && i < m_items.size()) {
        m_group->button(i)->setChecked(true);
        return;
    }
    // none chosen
    m_group->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // around this loop and put back after it.
    for (QAbstractButton* b : m_group->buttons()) b->setChecked(false);
    m_group->setExclusive(true);
}

ConversieMoneda::ConversieMoneda(QWidget* parent) : m_box(new QGroupBox(QStringLiteral("Conversie Moneda"), parent)) {
    auto* h = new QHBoxLayout(m_box);
    m_sursa = new QLineEdit(m_box);
    m_sursa->setObjectName(QStringLiteral("cxTextEditMonedaSursa"));
    // Shown for information only: the opener writes the text, and fill() looks it up among the
    // target currencies.
    m_sursa->setReadOnly(true);
    m_dest = new QComboBox(m_box);
    m_dest->setObjectName(QStringLiteral("cxComboBoxMonedaDest"));
    h->addWidget(m_sursa);
    h->addWidget(new QLabel(QStringLiteral("->"), m_box));
    h->addWidget(m_dest);
}

void ConversieMoneda::fill(Connection& c) {
    // emptied first: a currency retired since the last showing is not offered
    m_dest->clear();
    m_dest->addItems(AppService::activeCurrencies(c));
    // MatchFixedString ignores case, so a source of " eur " selects "EUR". A currency missing from
    // the list gives -1: nothing is selected and monedaDest() returns an empty string. A target
    // picked at an earlier showing is replaced here.
    m_dest->setCurrentIndex(m_dest->findText(m_sursa->text().trimmed(), Qt::MatchFixedString));
}

namespace {
QDateEdit* dateBox(QWidget* parent, QVBoxLayout* root) {
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Data Doc"), parent));
    // Today's date is taken once, at construction. A window kept open or reused past midnight goes
    // on showing the old date until setDataDoc() is called.
    auto* d = new QDateEdit(QDate::currentDate(), parent);
    d->setObjectName(QStringLiteral("cxDateEdit1"));
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    d->setCalendarPopup(true);
    h->addWidget(d, 1);
    root->addLayout(h);
    return d;
}

// "OK" starts the generation; "Renunta" (or closing the window) starts nothing.
QPushButton* addOkButton(Form* f, QVBoxLayout* root) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), f);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, f, [f] { f->done(QDialog::Accepted); });
    auto* cancel = new QPushButton(QStringLiteral("Renunta"), f);
    cancel->setObjectName(QStringLiteral("btnRenunta"));
    QObject::connect(cancel, &QPushButton::clicked, f, [f] { f->done(QDialog::Rejected); });
    row->addWidget(ok);
    row->addWidget(cancel);
    root->addLayout(row);
    return ok;
}
} // namespace

// ----------------------------------------------------------------- TfrmGenerareParametrii

TfrmGenerareParametrii::TfrmGenerareParametrii()
    : Form(QStringLiteral("frmGenerareParametrii")),
      tipDocument(this, QStringLiteral(" TipDocument "),
                  {QStringLiteral("AVZ_C"), QStringLiteral("AVZ_C cate unul pe fiecare cota de TVA"),
                   QStringLiteral("FactCI"), QStringLiteral("FactCE"), QStringLiteral("NP")},
                  QStringLiteral("cxRadioGroup1")),
      cumulare(this, QStringLiteral(" TipDocument "), {QStringLiteral("Necumulat"), QStringLiteral("CumulatArticol")},
               QStringLiteral("cxRadioGroup2")),
      cursConversie(this, QStringLiteral("CursConversie"),
                    {QStringLiteral("Conversie la cursul BNR"), QStringLiteral("Conversie la cursul de vanzare")},
                    QStringLiteral("cxRadioGroup3")) {
    setWindowTitle(QStringLiteral("Parametri generare document"));
    auto* root = new QVBoxLayout(this);
    m_data = dateBox(this, root);
    // The radio groups were already created in the initializer list, as children of this window;
    // here they get their places, top to bottom in the order of these calls.
    root->addWidget(tipDocument.box());
    root->addWidget(cumulare.box());
    m_moneda = new ConversieMoneda(this);
    root->addWidget(m_moneda->box());
    root->addWidget(cursConversie.box());
    m_ok = addOkButton(this, root);
}

void TfrmGenerareParametrii::setDataDoc(const QDate& d) { m_data->setDate(d); }
QDate TfrmGenerareParametrii::dataDoc() const { return m_data->date(); }
void TfrmGenerareParametrii::setMonedaSursa(const QString& m) { m_moneda->sursa()->setText(m); }
QString TfrmGenerareParametrii::monedaDest() const { return m_moneda->dest()->currentText(); }
// Hiding the group does not clear it: cumulare.value() still answers, with "Necumulat" after
// FormShow().
void TfrmGenerareParametrii::setCumulareVisible(bool on) { cumulare.box()->setVisible(on); }

// These two resets overwrite whatever the opener put in cumulare and cursConversie before the
// showing. The date and tipDocument are left alone, so the opener's choices for them hold.
void TfrmGenerareParametrii::FormShow() {
    cumulare.setIndex(0);
    cursConversie.setIndex(0);
    m_moneda->fill(session().connection(ConnectionRole::PgConn));
}

// ----------------------------------------------------------------- TfrmGenerareParametriiFactCI

TfrmGenerareParametriiFactCI::TfrmGenerareParametriiFactCI()
    : Form(QStringLiteral("frmGenerareParametriiFactCI")),
      modCumulare(this, QStringLiteral(" Mod Cumulare "),
                  {QStringLiteral("Cumulat pe articol"), QStringLiteral("Necumulat")}, QStringLiteral("cxRadioGroup1")),
      careAviz(this, QStringLiteral(" Care Aviz "), {QStringLiteral("Toate avizele"), QStringLiteral("Avizul curent")},
               QStringLiteral("cxRadioGroup2")),
      tipDocument(this, QStringLiteral(" TipDocument "), {QStringLiteral("FactCI"), QStringLiteral("FactCE")},
                  QStringLiteral("cxRadioGroup3")) {
    // The item order differs from the other dialog: index 0 of modCumulare is "Cumulat pe
    // articol", while index 0 of cumulare there is "Necumulat". Compare captions, not indexes,
    // when handling both.
    setWindowTitle(QStringLiteral("Parametri generare factura (FactCI/FactCE)"));
    auto* root = new QVBoxLayout(this);
    m_data = dateBox(this, root);
    root->addWidget(modCumulare.box());
    root->addWidget(careAviz.box());
    auto* pl = new QGroupBox(QStringLiteral(" Punct Lucru "), this);
    auto* pv = new QVBoxLayout(pl);
    m_punct = new QLineEdit(pl);
    m_punct->setObjectName(QStringLiteral("cxTextEdit1"));
    pv->addWidget(m_punct);
    root->addWidget(pl);
    root->addWidget(tipDocument.box());
    m_moneda = new ConversieMoneda(this);
    root->addWidget(m_moneda->box());
    m_ok = addOkButton(this, root);
}

void TfrmGenerareParametriiFactCI::setDataDoc(const QDate& d) { m_data->setDate(d); }
QDate TfrmGenerareParametriiFactCI::dataDoc() const { return m_data->date(); }
void TfrmGenerareParametriiFactCI::setMonedaSursa(const QString& m) { m_moneda->sursa()->setText(m); }
QString TfrmGenerareParametriiFactCI::monedaDest() const { return m_moneda->dest()->currentText(); }
QString TfrmGenerareParametriiFactCI::punctLucru() const { return m_punct->text(); }

// The two sources are only stored; the box takes its text from them in FormShow(), so a call made
// while the window is visible changes nothing on screen.
void TfrmGenerareParametriiFactCI::setPunctLucruSurse(const QString& locatieLivrare,
                                                      const QString& partenerPunctLucru) {
    m_locatie = locatieLivrare;
    m_partenerPunct = partenerPunctLucru;
}

// Unlike the other dialog, this one keeps its radio choices from the last showing unless the
// opener sets them.
void TfrmGenerareParametriiFactCI::FormShow() {
    // A location of blanks counts as missing and gives way to the partner's work point. Text typed
    // at an earlier showing is replaced.
    m_punct->setText(m_locatie.trimmed().isEmpty() ? m_partenerPunct : m_locatie);
    m_moneda->fill(session().connection(ConnectionRole::PgConn));
}

QIR_REGISTER_WINDOW(TfrmGenerareParametrii)
QIR_REGISTER_WINDOW(TfrmGenerareParametriiFactCI)

} // namespace qir

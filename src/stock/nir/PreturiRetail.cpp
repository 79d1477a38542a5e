/*
 * Shows an article's recent stock entries, compares the markup its shelf price gives over their
 * average cost with the markup preferred for its price group, and saves a new sale price. The free
 * functions do the arithmetic, the wording and the number parsing without touching the database,
 * and the window feeds them. FormShow expects m_in to be filled beforehand; it loads the entries
 * and leaves its advice in m_advice and in the markup field. The three price actions then read
 * that field, the selected entry or the typed price, and all go through save.
 */
#include "stock/nir/PreturiRetail.h"
#include "stock/nir/ReceiptService.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/SqlCatalog.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

// Compared exactly, letter case included, by modifPretOutcome; this work point skips the test for
// a price policy of its own.
const QString kSediulCentral = QStringLiteral("SEDIUL CENTRAL");
const QString kTextPoliticaPunctLucru = QStringLiteral(
    "Pe acest punct de lucru exista politica de pret distincta pe punct de lucru. Modificarea preturilor se face "
    "in cadrul meniului [Politici de Pret] al aplicatiei [Client]");
const QString kTextFaraDrepturiPolitica = QStringLiteral("Nu aveti drepturi de acces la politica de pret !");

namespace {
// Ties go to the even digit: at two decimals 2.345 becomes 2.34 and 2.355 becomes 2.36. The shelf
// price with VAT on the labels rounds halves up instead, so the two must not be interchanged.
constexpr auto kEven = Decimal::Rounding::HalfEven;

// the article's entry lines of a period with what is left of each lot
const QString kIntrari = QStringLiteral(R"(
select p.data_doc, p.tip_doc, p.nr_doc, p.scv, coalesce(p.pret, 0) as pret,
       coalesce(o_stoc_lot_sold(p.data_doc, p.tip_doc, p.nr_doc, p.scv), 0) as cant_sold
  from doc_poz p
  join tip_doc t on t.tip_doc = p.tip_doc
 where t.stoc_intrare and p.articol = :particol and p.data_doc between :pdata_incep and :pdata_sf
 order by p.data_doc desc, p.nr_doc, p.scv)");
QIR_SQL_STATEMENT("stock", "nir/dsIntrari", kIntrari)
} // namespace

// ----------------------------------------------------------------- pure parts

RetailMarkupAdvice adviseRetailMarkup(const QList<StockEntryBalance>& entries, const Decimal& shelfPrice,
                                      const Decimal& preferredMarkup, const Decimal& tolerance) {
    // The average is weighted by what is left of each lot, so a lot sold out counts for nothing.
    // With 10 left at 5.00 and 30 left at 7.00, s is 260 and q is 40, which gives a cost of 6.50;
    // a shelf price of 8.45 then yields 1.95 x 100 / 6.50, a markup of 30.00.
    RetailMarkupAdvice a;
    Decimal s, q;
    for (const StockEntryBalance& e : entries) {
        s += e.cantSold * e.pret;
        q += e.cantSold;
    }
    // Covers both an empty list and lots with nothing left, where the division below would have a
    // zero divisor. The result goes back with no average set.
    if (q.isZero()) return a;
    // each quotient rounded once, from its exact value
    a.averageCost = Decimal::divide(s, q, 2, kEven);
    // The cost is tested after rounding because the rounded value is the next divisor: an average
    // of 0.004 has become 0.00 here. The caller then gets a cost but no markup.
    if (a.averageCost->isZero()) return a;
    const Decimal diff = (shelfPrice - *a.averageCost) * Decimal(100);
    a.averageMarkup = Decimal::divide(diff, *a.averageCost, 2, kEven);
    const Decimal& m = *a.averageMarkup;
    // A preferred markup of zero means that none is set, so it is never recommended as a real 0%.
    if (preferredMarkup.isZero()) {
        // The comparisons are strict, so a markup exactly on the edge of the tolerance is kept.
        // For an average markup of 30, a preferred 25 with tolerance 3 reaches only 28 and asks
        // for a change to 25, while tolerance 5 reaches 30 and keeps it.
        a.recommendation = RetailMarkupAdvice::Recommendation::NoPreferredMarkup;
    } else if (preferredMarkup + tolerance < m || preferredMarkup - tolerance > m) {
        a.recommendation = RetailMarkupAdvice::Recommendation::Change;
        a.recommendedMarkup = preferredMarkup;
    } else {
        a.recommendation = RetailMarkupAdvice::Recommendation::Keep;
    }
    return a;
}

QString adviceCaption(const RetailMarkupAdvice& a) {
    switch (a.recommendation) {
        case RetailMarkupAdvice::Recommendation::None:
            return {};
        case RetailMarkupAdvice::Recommendation::NoPreferredMarkup:
            return QStringLiteral("NU aveti grupa de pret cu adaos preferat pe articol!");
        case RetailMarkupAdvice::Recommendation::Change:
            return QStringLiteral("Se recomanda modificarea adaosului cu ") + localNumberText(a.recommendedMarkup) +
                   QStringLiteral("%");
        case RetailMarkupAdvice::Recommendation::Keep:
            return QStringLiteral("Se recomanda pastrarea adaosului la cota actuala!");
    }
    return {};
}

// The result has three meanings for the markup field: a number replaces its content, an empty
// string clears it, and nullopt leaves it as it was. FormShow relies on the difference between the
// last two.
std::optional<QString> adviceMarkupText(const RetailMarkupAdvice& a) {
    switch (a.recommendation) {
        case RetailMarkupAdvice::Recommendation::Change:
            return localNumberText(a.recommendedMarkup);
        case RetailMarkupAdvice::Recommendation::Keep:
            return QString();
        default:
            return std::nullopt;
    }
}

Decimal retailSalePrice(const Decimal& unitCost, const Decimal& markup) {
    const Decimal product = unitCost.rounded(4, kEven) * (Decimal(100) + markup.rounded(2, kEven));
    return Decimal::divide(product, Decimal(100), product.scale() + 2, kEven).rounded(2, kEven);
}

QString localNumberText(const Decimal& d) {
    QString s = d.normalized().toString();
    return s.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

// The locale's decimal sign and the comma both become a point, so either way of typing works.
// Grouping signs are not dropped: "1,234" is read as 1.234. The error quotes the text as typed,
// not the converted form.
Decimal parseLocalNumber(const QString& text) {
    QString t = text.trimmed();
    t.replace(QLocale().decimalPoint(), QStringLiteral("."));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (const std::optional<Decimal> d = Decimal::tryParse(t)) return *d;
    throw UserError(QStringLiteral("'%1' nu este un numar valid").arg(text));
}

ModifPretOutcome modifPretOutcome(const QString& workPoint, const std::optional<bool>& ownPricePolicy,
                                  bool rightToPricePolicy) {
    // An unknown policy (nullopt) counts as a distinct one, so the window stays closed in doubt.
    // This test comes before the one for rights, so an operator lacking both gets the work point
    // message.
    if (workPoint != kSediulCentral && ownPricePolicy.value_or(true)) return ModifPretOutcome::OwnPricePolicy;
    return rightToPricePolicy ? ModifPretOutcome::OpenWindow : ModifPretOutcome::NoRight;
}

// ----------------------------------------------------------------- window

TfrmNir_PreturiRetail::TfrmNir_PreturiRetail() : Form(QStringLiteral("frmNir_PreturiRetail")) {
    setWindowTitle(QStringLiteral("NIR - preturi retail"));
    m_intrari = new Dataset(roleConnection(ConnectionRole::PgConn), kIntrari, this);
    m_intrari->setObjectName(QStringLiteral("dsIntrari"));

    auto* root = new QVBoxLayout(this);
    auto* art = new QHBoxLayout;
    m_articol = new QLabel(this);
    m_articol->setObjectName(QStringLiteral("lblArticol"));
    art->addWidget(m_articol, 1);
    art->addWidget(new QLabel(QStringLiteral("Pret vanzare lei"), this));
    m_pret = new QLineEdit(this);
    m_pret->setObjectName(QStringLiteral("edPretVanzLei"));
    art->addWidget(m_pret);
    root->addLayout(art);

    m_perioada = new QLabel(QStringLiteral("INTRARI in perioada"), this);
    m_perioada->setObjectName(QStringLiteral("lblPerioada"));
    root->addWidget(m_perioada);
    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(QStringLiteral("gridIntrari"));
    m_grid->setDataset(m_intrari, false);
    grid::GridView& g = m_grid->grid();
    for (const auto& [f, c] : std::vector<std::pair<const char*, const char*>>{{"pret", "pret"},
                                                                               {"cant_sold", "sold"},
                                                                               {"data_doc", "data_doc"},
                                                                               {"tip_doc", "tip_doc"},
                                                                               {"nr_doc", "nr_doc"},
                                                                               {"scv", "scv"}})
        g.addColumn(QString::fromLatin1(f), QString::fromLatin1(c));
    // Announced once, after the whole set of columns is in place.
    emit g.columnsChanged();
    m_grid->setReadOnly(true);
    m_grid->setAppendAllowed(false);
    root->addWidget(m_grid, 1);

    auto* markup = new QHBoxLayout;
    markup->addWidget(new QLabel(QStringLiteral("Adaos"), this));
    // This starting 30 stays until FormShow has advice that replaces or clears it.
    m_adaos = new QLineEdit(QStringLiteral("30"), this);
    m_adaos->setObjectName(QStringLiteral("edAdaos"));
    markup->addWidget(m_adaos);
    markup->addWidget(new QLabel(QStringLiteral("Adaos mediu:"), this));
    m_adaosMediu = new QLineEdit(this);
    m_adaosMediu->setObjectName(QStringLiteral("edAdaosMediu"));
    m_adaosMediu->setReadOnly(true);
    markup->addWidget(m_adaosMediu);
    root->addLayout(markup);
    m_recomandare = new QLabel(this);
    m_recomandare->setObjectName(QStringLiteral("lblRecomandare"));
    root->addWidget(m_recomandare);
    connect(m_adaos, &QLineEdit::returnPressed, this, [this] { runGuarded([this] { aplicaAdaosPeLinie(); }); });

    auto* bar = new QHBoxLayout;
    for (const auto& [caption, f] : std::vector<std::pair<QString, void (TfrmNir_PreturiRetail::*)()>>{
             {QStringLiteral("Modifica Pret"), &TfrmNir_PreturiRetail::modificaPret},
             {QStringLiteral("Aplica"), &TfrmNir_PreturiRetail::aplica}}) {
        auto* b = new QPushButton(caption, this);
        // In a dialog an auto-default button reacts to Enter, which would compete with the Enter
        // handling of the markup field.
        b->setAutoDefault(false);
        // The init capture f = f is needed because a structured binding cannot be captured
        // directly before C++20.
        connect(b, &QPushButton::clicked, this, [this, f = f] { runGuarded([this, f] { (this->*f)(); }); });
        bar->addWidget(b);
    }
    bar->addStretch();
    root->addLayout(bar);
}

// Everything is read afresh on each showing. The advice is computed from the caller's shelf price,
// m_in.pretRaft, not from the stored sale price displayed in the field.
void TfrmNir_PreturiRetail::FormShow() {
    BusyCursor busy;
    ReceiptService svc(*roleConnection(ConnectionRole::ConQIR));
    const std::optional<ReceiptService::ArticlePrice> a = svc.articlePrice(m_in.articol);
    m_articol->setText(m_in.articol);
    m_pret->setText(a && !a->pretVanzLei.isNull() ? localNumberText(a->pretVanzLei.asDecimal()) : QString());

    const QDate today = QDate::currentDate();
    // The query includes both ends of this twelve-month span; addMonths moves 29 February to the
    // 28th when the earlier year has none.
    const QDate from = today.addMonths(-12);
    m_intrari->close();
    m_intrari->setParam(QStringLiteral("particol"), Value(m_in.articol));
    m_intrari->setParam(QStringLiteral("pdata_incep"), Value(from));
    m_intrari->setParam(QStringLiteral("pdata_sf"), Value(today));
    m_intrari->open();
    m_perioada->setText(QStringLiteral("INTRARI in perioada ") + QLocale().toString(from, QLocale::ShortFormat) +
                        QStringLiteral(" - ") + QLocale().toString(today, QLocale::ShortFormat));

    QList<StockEntryBalance> entries;
    for (int i = 0; i < m_intrari->recordCount(); ++i)
        entries.append({m_intrari->valueAt(i, QStringLiteral("pret")).asDecimal(),
                        m_intrari->valueAt(i, QStringLiteral("cant_sold")).asDecimal()});
    const ReceiptService::PriceGroupMarkup group = svc.priceGroupMarkup(m_in.articol);
    m_advice = adviseRetailMarkup(entries, m_in.pretRaft, group.preferred, group.tolerance);
    m_adaosMediu->setText(m_advice.averageMarkup ? localNumberText(*m_advice.averageMarkup) : QString());
    m_recomandare->setText(adviceCaption(m_advice));
    if (const std::optional<QString> t = adviceMarkupText(m_advice)) m_adaos->setText(*t);
}

void TfrmNir_PreturiRetail::FormClose() { m_intrari->close(); }

// The field is updated only after the service call returns, so a failed save leaves the typed text
// in place.
void TfrmNir_PreturiRetail::save(const Decimal& price, bool withOperator) {
    ReceiptService(*roleConnection(ConnectionRole::ConQIR))
        .setSalePrice(m_in.articol, price, withOperator ? std::optional<QString>(profile().gEmitent) : std::nullopt);
    m_pret->setText(localNumberText(price));
}

// Uses the cost of the grid's current row. The markup is parsed after the message, and a bad
// number throws before anything is saved or the caller refreshed.
void TfrmNir_PreturiRetail::aplica() {
    if (!m_intrari->isActive() || m_intrari->isEmpty())
        throw UserError(QStringLiteral("Nu aveti nicio intrare selectata in gridul de intrari!"));
    const Decimal cost = m_intrari->value(QStringLiteral("pret")).asDecimal();
    dialogs().message(QStringLiteral("Se va aplica adaosul la pretul de intrare selectat in gridul de intrari: ") +
                      localNumberText(cost));
    save(retailSalePrice(cost, parseLocalNumber(m_adaos->text())), true);
    if (m_in.refreshCaller) m_in.refreshCaller();
}

// Starts from the cost the caller passed in m_in.pret, whatever row is selected, and saves without
// an operator and without calling refreshCaller, unlike the two button actions.
void TfrmNir_PreturiRetail::aplicaAdaosPeLinie() {
    save(retailSalePrice(m_in.pret, parseLocalNumber(m_adaos->text())), false);
}

void TfrmNir_PreturiRetail::modificaPret() {
    save(parseLocalNumber(m_pret->text()), true);
    if (m_in.refreshCaller) m_in.refreshCaller();
}

QIR_REGISTER_WINDOW(TfrmNir_PreturiRetail)

} // namespace qir

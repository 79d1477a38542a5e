/*
 * Holds the rules document editors apply to their header and line datasets, plus a few statements
 * run directly by document key. Lookups go through the given Connection, and results are written
 * with setValue without posting, so saving stays with the caller. The currency rules build on each
 * other: isLei decides what counts as domestic, missingRate relies on it, and takeCurrency and
 * partnerCurrency rely on both. Except in linePackages, the caller must already have the dataset
 * in edit.
 */
#include "app/families/DocRules.h"
#include "app/services/AppService.h"
#include "core/SqlCatalog.h"
#include "core/Dialogs.h"
#include "core/DocumentKeyParams.h"

namespace qir::docrules {

std::optional<Boxes> roundToBoxes(const Decimal& cant, const std::optional<Decimal>& coef) {
    // This also keeps the division below from dividing by zero.
    if (!coef || coef->isZero()) return std::nullopt;
    // numeric(18,2) of the division rounds half away from zero
    const Decimal perBox = Decimal::divide(cant, *coef, 2, Decimal::Rounding::HalfUp);
    long long boxes = perBox.toLongLong();
    // Any remainder left after the two-decimal rounding costs a whole box: 10 over 1.44 gives
    // 6.94, so 7 boxes and a quantity of 10.08. With 10.003 over 2.5 the division rounds to 4.00,
    // so it stays at 4 boxes and the quantity becomes 10.
    if (perBox > Decimal(boxes)) ++boxes;
    return Boxes{(Decimal(boxes) * *coef).rounded(4, Decimal::Rounding::HalfUp), boxes};
}

void lineToBoxes(Connection& c, Dataset& l) {
    if (l.asString(QStringLiteral("um")) != QLatin1String("MP") || l.isNull(QStringLiteral("cant"))) return;
    const Result a =
        c.exec(QStringLiteral("select coef_um_coresp from articol where articol = :a "
                              "and (um_coresp = 'CUT' or um_coresp = 'PC') and coef_um_coresp is not null"),
               {{QStringLiteral("a"), l.value(QStringLiteral("articol"))}});
    if (a.rowCount() == 0) return;
    const auto boxes = roundToBoxes(l.value(QStringLiteral("cant")).asDecimal(), a.value(0, 0).asDecimal());
    if (!boxes) return;
    l.setValue(QStringLiteral("cant"), boxes->cant);
    // The detail is replaced, not extended: 7 boxes give "Cutii:7".
    l.setValue(QStringLiteral("detaliu_articol"), QStringLiteral("Cutii:") + QString::number(boxes->boxes));
}

QString partnerPolicy(Connection& c, const Value& partener) {
    if (partener.isNull() || partener.asString().isEmpty()) return {};
    return c
        .scalar(QStringLiteral("select politica_pret from partener where partener = :p"),
                {{QStringLiteral("p"), partener}})
        .asString();
}

bool negotiatedPolicy(const QString& policy) {
    return policy == QLatin1String("client") || policy == QLatin1String("clfurn");
}

// For a null partner the comparison matches no row, so the answer is false.
bool hasPartnerPrices(Connection& c, const Value& partener) {
    return c
        .scalar(QStringLiteral("select exists (select from partener_articol where partener = :p)"),
                {{QStringLiteral("p"), partener}})
        .asBool();
}

void replacePartnerDefaults(Dataset& h, const QHash<QString, Value>& former, const QHash<QString, Value>& now,
                            const QStringList& fields, const QStringList& always, const QHash<QString, Value>& reset) {
    for (const QString& f : fields) {
        const Value v = now.value(f);
        // A default of the new partner overwrites whatever the field holds, typed values included;
        // the comparison with the former partner matters only when there is none.
        if (!v.isNull()) {
            h.setValue(f, v);
            continue;
        }
        const Value filled = former.value(f);
        // Equality with the former default, compared as text, is the only sign that the partner
        // filled the field. With a former default of 30 and no new one, a header still at 30 is
        // reset, while one changed to 45 stays.
        if (!filled.isNull() && !h.isNull(f) && h.value(f).asString() == filled.asString())
            h.setValue(f, reset.value(f));
    }
    // Runs last, so a field named in both lists ends with the new partner's value, even an empty
    // one.
    for (const QString& f : always) h.setValue(f, now.value(f));
}

// Only a rate entered for exactly this date matches; an earlier day's rate is not carried forward.
Value rateAt(Connection& c, const QString& moneda, const Value& date) {
    return c.scalar(QStringLiteral("select curs_bnr from curs where moneda = :moneda and data_curs = :data_curs "
                                   "order by data_curs desc limit 1"),
                    {{QStringLiteral("moneda"), moneda}, {QStringLiteral("data_curs"), date}});
}

// The match is case-sensitive after trimming: null, blanks and " Lei " count as lei, "LEI" does
// not.
bool isLei(const Value& moneda) {
    const QString m = moneda.isNull() ? QString() : moneda.asString().trimmed();
    return m.isEmpty() || m == QLatin1String("Lei");
}

bool missingRate(const Value& moneda, const Value& curs) {
    if (isLei(moneda)) return false;
    if (curs.isNull()) return true;
    const Decimal c = curs.asDecimal();
    // A foreign currency at exactly 1 is treated as having no real rate: 1 is the value lei
    // carries here.
    return c.isZero() || compare(c, Decimal(1)) == 0;
}

bool takeCurrency(Dataset& h, const QString& moneda, const Value& curs, const QString& text) {
    if (isLei(Value(moneda))) {
        h.setValue(QStringLiteral("moneda"), QStringLiteral("Lei"));
        h.setValue(QStringLiteral("curs"), Decimal(1));
        return true;
    }
    // Checked before either field is written, so a refusal leaves the header's currency and rate
    // as a matching pair.
    if (missingRate(Value(moneda), curs)) {
        dialogs().message(text);
        return false;
    }
    h.setValue(QStringLiteral("moneda"), moneda);
    h.setValue(QStringLiteral("curs"), curs);
    return true;
}

void partnerCurrency(Dataset& h, const QHash<QString, Value>& d, const QString& text) {
    const Value moneda = d.value(QStringLiteral("moneda"));
    if (moneda.isNull()) return;
    const Value curs = d.value(QStringLiteral("curs"));
    const bool same = !h.isNull(QStringLiteral("moneda")) && h.asString(QStringLiteral("moneda")) == moneda.asString();
    // Lei is never missing a rate, so a header already in the partner's lei ends here, with its
    // rate put back to 1.
    if (same && !missingRate(moneda, h.value(QStringLiteral("curs")))) {
        if (isLei(moneda)) h.setValue(QStringLiteral("curs"), Decimal(1));
        return;
    }
    h.setValue(QStringLiteral("moneda"), moneda);
    // Unlike takeCurrency, the currency changes even without a usable rate. Emptying the rate
    // keeps the previous currency's rate from standing beside the new one.
    h.setValue(QStringLiteral("curs"), missingRate(moneda, curs) ? Value() : curs);
    if (missingRate(moneda, curs)) dialogs().message(text);
}

Result partnerArticleToLine(Connection& c, Dataset& l, const Value& articol, const QString& codLaClient,
                            const QString& codBare) {
    const Result a =
        c.exec(QStringLiteral("select * from articol where articol = :a"), {{QStringLiteral("a"), articol}});
    // what the article gives a line, the database's one answer
    const QHash<QString, Value> art = AppService::articleLineDefaults(c, articol);
    // A null default is skipped, so the line keeps what it already had in that field.
    auto fromArticle = [&](const char* from, const char* to) {
        const Value v = art.value(QString::fromLatin1(from));
        if (!v.isNull()) l.setValue(QString::fromLatin1(to), v);
    };
    // The detail must be filled before the partner's code is appended below, because that step
    // reads it back from the line.
    for (const char* f : {"proc_tva", "tip_tratare_tva", "proc_tva_inclus", "um", "detaliu_articol"}) fromArticle(f, f);
    if (!codLaClient.isEmpty()) {
        QString det = l.asString(QStringLiteral("detaliu_articol")) + codLaClient;
        // The bar code is added only along with a partner code. Detail "Tile", code "A12" and bar
        // code "594" give "TileA12 (594)", cut to 100 characters.
        if (!codBare.isEmpty()) det += QStringLiteral(" (") + codBare + QLatin1Char(')');
        l.setValue(QStringLiteral("detaliu_articol"), det.left(100));
    }
    for (const char* f : {"gr_chelt_ven_postc", "conts_venit", "conta_venit", "conts", "conta"}) fromArticle(f, f);
    return a;
}

// The document kind comes from tipDoc, not from the header's own field; the rest of the document's
// details are read from the header, which is left unchanged.
Result policyPrice(Connection& c, const Dataset& h, const QString& tipDoc, const Value& articol,
                   const Value& nrUmAmbalare) {
    return c.exec(QStringLiteral("select * from o_pos_proceseaza_pret(:cod_art, :articol, :partener, :eu_punct_lucru, "
                                 ":data_doc, :nr_doc, :tip_doc, :partener_punct_lucru, :nr_um_ambalare)"),
                  {{QStringLiteral("cod_art"), QString()},
                   {QStringLiteral("articol"), articol},
                   {QStringLiteral("partener"), h.value(QStringLiteral("partener"))},
                   {QStringLiteral("eu_punct_lucru"), h.value(QStringLiteral("eu_punct_lucru"))},
                   {QStringLiteral("data_doc"), h.value(QStringLiteral("data_doc"))},
                   {QStringLiteral("nr_doc"), h.value(QStringLiteral("nr_doc"))},
                   {QStringLiteral("tip_doc"), tipDoc},
                   {QStringLiteral("partener_punct_lucru"), h.value(QStringLiteral("partener_punct_lucru"))},
                   {QStringLiteral("nr_um_ambalare"), nrUmAmbalare}});
}

void linePackages(Connection& c, Dataset& l, const Value& magazie) {
    const Value articol = l.value(QStringLiteral("articol"));
    const Result r = c.exec(QStringLiteral("select * from o_proceseaza_locatie_pachete_week(:a, :m)"),
                            {{QStringLiteral("a"), articol}, {QStringLiteral("m"), magazie}});
    // One known value of the three is enough to go on; the line then takes all three, so the
    // unknown ones overwrite its fields with null.
    if (r.rowCount() == 0 ||
        (r.value(0, QStringLiteral("pnr_pachete")).isNull() &&
         r.value(0, QStringLiteral("plocatie_magazie")).isNull() && r.value(0, QStringLiteral("pweek")).isNull())) {
        dialogs().message(QStringLiteral("Nu s-a gasit nr_colete/loc_colet/week la articolul ") + articol.asString());
        return;
    }
    // Edit starts only after the check above, so a failed lookup does not put the line in edit.
    if (!l.isEditing()) l.edit();
    l.setValue(QStringLiteral("nr_pachete"), r.value(0, QStringLiteral("pnr_pachete")));
    l.setValue(QStringLiteral("locatie_magazie"), r.value(0, QStringLiteral("plocatie_magazie")));
    l.setValue(QStringLiteral("detaliu_articol"), r.value(0, QStringLiteral("pweek")));
}

namespace {
const QString kLogAction =
    QStringLiteral("insert into actiuni_baza_date (actiune, emitent, eu_punct_lucru, obs, data_doc, tip_doc, nr_doc) "
                   "values (:actiune, :emitent, :pl, left(:obs, 50), :data_doc, :tip_doc, :nr_doc)");
const QString kDeleteLines =
    QStringLiteral("delete from doc_poz where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc");
QIR_SQL_STATEMENT("app", "document action log", kLogAction)
const QString kDeleteSources =
    QStringLiteral("delete from doc_creare where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc");
QIR_SQL_STATEMENT("app", "document lines delete", kDeleteLines)
QIR_SQL_STATEMENT("app", "document generation links delete", kDeleteSources)
} // namespace

void logDocumentAction(Connection& c, const QString& actiune, const Value& emitent, const Value& workPoint,
                       const QString& remark, const DocumentKey& k) {
    // keyParams binds the document's date, kind and number; the remaining placeholders are added
    // here. The remark is passed whole and cut by the statement itself.
    c.execCommand(kLogAction, keyParams(k)
                                  .set(QStringLiteral("actiune"), Value(actiune))
                                  .set(QStringLiteral("emitent"), emitent)
                                  .set(QStringLiteral("pl"), workPoint)
                                  .set(QStringLiteral("obs"), Value(remark)));
}

// Removes rows of doc_poz only; the document's generation links need the separate call below.
void deleteDocumentLines(Connection& c, const DocumentKey& k) { c.execCommand(kDeleteLines, keyParams(k)); }

void deleteGenerationSources(Connection& c, const DocumentKey& k) { c.execCommand(kDeleteSources, keyParams(k)); }

} // namespace qir::docrules

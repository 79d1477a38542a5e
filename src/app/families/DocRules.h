#pragma once
// Line rules shared by several document editors (invoices, delivery notes,
// orders): the square-metre lines in whole boxes and the line price by the
// partner's policy (the database engine o_pos_proceseaza_pret).
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Decimal.h"
#include "core/DocumentKey.h"
#include "core/Value.h"
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace qir::docrules {

// A quantity in square metres rounded up to whole boxes of `coef` square
// metres: boxes = ceil(cant / coef rounded to 2 decimals), quantity = boxes *
// coef (4 decimals). Nothing when there is no coefficient (or it is 0).
struct Boxes {
    Decimal cant;
    long long boxes = 0;
};
std::optional<Boxes> roundToBoxes(const Decimal& cant, const std::optional<Decimal>& coef);

// A line in "MP" of an article with a box unit ("CUT" or "PC" with its
// coef_um_coresp): its quantity in whole boxes and its detail "Cutii:" and
// the number of boxes. Any other line is left as typed.
void lineToBoxes(Connection& c, Dataset& line);

// The partner's price policy (partener.politica_pret); empty without a partner.
QString partnerPolicy(Connection& c, const Value& partener);
// A policy that prices the partner's own articles ("client", "clfurn").
bool negotiatedPolicy(const QString& policy);
// Whether the partner has any article with a negotiated price.
bool hasPartnerPrices(Connection& c, const Value& partener);

// A partner chosen in place of `former` on a header: each of `fields` takes
// the new partner's default (`now`, by header column, as
// AppService::partnerHeaderDefaults gives it) where it has one; where it has
// none, a value the former partner had filled (equal to its default) is
// emptied, or set to `reset`'s value for that field (an invoice's due date:
// its date); what the operator typed otherwise stays. Each of `always`
// takes the new partner's value, empty or not.
void replacePartnerDefaults(Dataset& h, const QHash<QString, Value>& former, const QHash<QString, Value>& now,
                            const QStringList& fields, const QStringList& always = {},
                            const QHash<QString, Value>& reset = {});

// The exchange rate of `moneda` on `date` (curs.curs_bnr); null when none is entered.
Value rateAt(Connection& c, const QString& moneda, const Value& date);
// Whether `moneda` is lei ("Lei", or none).
bool isLei(const Value& moneda);
// A header in a foreign currency whose rate is missing, 0 or 1 (the
// database refuses to save such a client document).
bool missingRate(const Value& moneda, const Value& curs);
// The currency `moneda` picked for the header (in edit) with `curs`, its
// rate at the document's date (looked up, or typed in the rates window):
// "Lei" at 1, a foreign currency at its rate. Without a rate the header
// keeps the currency and the rate it had and the operator is told `text`;
// false then.
bool takeCurrency(Dataset& header, const QString& moneda, const Value& curs, const QString& text);
// The currency a partner brings to the header (in edit): its defaults `d`
// at the header's date (AppService::partnerHeaderDefaults: `moneda` and
// its `curs` that day). Another currency than the header's is taken with
// that rate, or with an empty one and the operator told `text` (the
// database then refuses to save the document); the header's own currency
// keeps the rate it has (typed or looked up) and takes the day's where it
// has none.
void partnerCurrency(Dataset& header, const QHash<QString, Value>& d, const QString& text);

// A line of an article picked at the partner's negotiated price: the
// article's VAT, unit, detail and accounts where it has them, and the
// partner's own code (with its bar code) added to the detail. The article's
// row (none when it is unknown).
Result partnerArticleToLine(Connection& c, Dataset& line, const Value& articol, const QString& codLaClient,
                            const QString& codBare);

// The first row of o_pos_proceseaza_pret for `articol` on the document whose
// header is `header` (partner, work points, date, number) of kind `tipDoc`.
Result policyPrice(Connection& c, const Dataset& header, const QString& tipDoc, const Value& articol,
                   const Value& nrUmAmbalare);

// The package count, warehouse location and week of the line's article in
// `magazie` (o_proceseaza_locatie_pachete_week) into the line (put in edit);
// when the database knows none of the three, "Nu s-a gasit
// nr_colete/loc_colet/week la articolul <articol>" is shown and the line is
// left as it is.
void linePackages(Connection& c, Dataset& line, const Value& magazie);

// The row of actiuni_baza_date that logs an action on a document (the
// remark cut to 50 characters).
void logDocumentAction(Connection& c, const QString& actiune, const Value& emitent, const Value& workPoint,
                       const QString& remark, const DocumentKey& k);
// Every line of the document deleted.
void deleteDocumentLines(Connection& c, const DocumentKey& k);
// Every generation link (`doc_creare`) of the document deleted.
void deleteGenerationSources(Connection& c, const DocumentKey& k);

} // namespace qir::docrules

#pragma once
// The application area's database work: its SQL statements in one place and a
// typed function for each database function it calls. The service chooses the
// connection each call runs on (the one the windows of the suite use); a
// window never does.
//
//   AppService app(session());
//   const QString nr = app.genCalcNrDoc("FactCI", profile().gEmitent, magazie, data);
//
// Errors are DbError (FunctionError for a database function), with the
// operator's text of core/DbErrorTexts.h.
#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>
#include "core/Value.h"

namespace qir {

class Connection;
class Session;

class Dataset;

// The operator's report period (`data_list`, one row per operator).
struct ReportPeriod {
    QDate dataIncep, dataSf; // documents
    QDate dataIncepF, dataSfF; // invoices
    QDate dataIncepBal, dataSfBal; // balances
};

// A column of a window's table and whether the operator's role sees it.
struct ColumnRight {
    QString column;
    bool visible = true;
    bool operator==(const ColumnRight&) const = default;
};

class AppService {
public:
    explicit AppService(Session& s) : m_s(s) {}

    // --- numbering (o_gen_calc_nr_doc, on conQIR) --------------------------------
    // Series and number of the next document of a kind, at most 15 characters.
    QString genCalcNrDoc(const QString& tipDoc, const QString& emitent, const QString& magazie, const QDate& dataDoc);

    // --- log-in log (pgConn) -----------------------------------------------------
    // The row of super_login_log_apl ("in" / "out") and o_super_login_log_apl.
    void writeLoginLog(const QString& emitent, const QString& actiune);
    void callSuperLoginLog(const QString& emitent, const QString& actiune);

    // --- report period (conQIR) --------------------------------------------------
    void scrieDataList(const ReportPeriod& p);
    ReportPeriod dataList();

    // --- operator (conQIR) --------------------------------------------------------
    bool verifyOperatorPassword(const QString& emitent, const QString& password);
    // The operator's language (empty: none), at most 15 characters.
    QString operatorLanguage(const QString& emitent);
    // Reads the operator's row into the profile; the dataset stays open for the run.
    void loadOperator(Dataset& dsEmitent);
    // Reads the lock dates of `aplicatie` into the profile.
    void refreshLockDates();
    // Fan Courier address of the firm: one address, "eroare" for several, else empty.
    QString fanCourierIp();

    // --- column rights (pgConn) ---------------------------------------------------
    QList<ColumnRight> rolFormaColumns(const QString& emitent, const QString& formaWin, const QString& tabela);

    // --- grid layouts (pgConn) ------------------------------------------------------
    // The operator's newest saved layout of a grid (empty: none).
    QByteArray newestGridLayout(const QString& emitent, const QString& gridName);

    // --- on a window's own connection ------------------------------------------------
    // The report period a query window hands to its views (data_list's
    // documents period of the connection's operator).
    static void writeQueryPeriod(Connection& c, const QDate& from, const QDate& to);
    // The currencies in use, in order.
    static QStringList activeCurrencies(Connection& c);

    // The statements of the area (also in the SqlCatalog).
    static QString sqlEmitent();
    static QString sqlAplicatie();
    static QString sqlEu();
    static QString sqlDataList();

    // --- look-ups shared by the areas --------------------------------------------
    // A document's header row (`doc`) by :data_doc, :tip_doc, :nr_doc.
    static QString sqlDocumentHeader();
    // A document's lines (`doc_poz`) by :data_doc, :tip_doc, :nr_doc, in scv order.
    static QString sqlDocumentLines();
    // A partner's row (`partener`) by :partener.
    static QString sqlPartnerRow();
    // Whether a language translates the articles' names.
    static bool hasArticleTranslations(Connection& c);
    // The currency of an account (`conta`) of a chart (`conts`); null: no such account.
    static Value accountCurrency(Connection& c, const Value& conts, const Value& conta);
    // The article the operator typed or scanned into a line (o_articol_tastat):
    // the article of that exact key, else of that bar code; null when the
    // text names none. A bar code of several articles is refused (DbError).
    static Value typedArticle(Connection& c, const QString& text);
    // The series and number proposed for the next document of a kind in a
    // warehouse (o_gen_calc_nr_doc), on the caller's connection.
    static Value nextNumberOfKind(Connection& c, const Value& tipDoc, const Value& emitent, const Value& magazie,
                                  const Value& dataDoc);
    // The same for a NIR, and the NIR of the date operated in stock (o_stoc_scad).
    static QString nextNirNumber(Connection& c, const Value& emitent, const Value& magazie, const QDate& dataDoc);
    static void operateNir(Connection& c, const QDate& dataDoc, const QString& nr);
    // A partner's e-mail address (`partener.email_adr`), as stored.
    static QString partnerMailAddress(Connection& c, const Value& partener);
    // The printed remark (`obs`) of a code and a kind, by :cod_obs and :tip_doc.
    static QString sqlPrintRemark();
    // The own company's fiscal code (the first `eu` row's `cod_cci`).
    static QString ownFiscalCode(Connection& c);
    // A partner's default bank and account (the first by bank, account); none: nothing.
    struct PartnerBank {
        Value banca, cont;
    };
    static std::optional<PartnerBank> partnerDefaultBank(Connection& c, const Value& partener);
    // What an article fills in a document line (o_articol_linie_implicit,
    // the same answer the database's generations write and give a billed
    // line saved without a revenue account), each by the line's column name:
    // `um`, `proc_tva`, `tip_tratare_tva`, `proc_tva_inclus`, `conts_venit`,
    // `conta_venit`, `conts` and `conta` (the article's expense account),
    // `gr_chelt_ven_postc`, `activitate`, `cod_caen`, `detaliu_articol`,
    // `da_nu_avans`; null where the article has none, empty for an unknown
    // article.
    static QHash<QString, Value> articleLineDefaults(Connection& c, const Value& articol);
    // What a partner fills in a header of kind `tipDoc` dated `dataDoc` that
    // has the currency `moneda` (o_partener_antet_implicit, the same answer
    // the database's generations write): `moneda`, `curs`, the accounts
    // (`conts_doc`, `conta_doc`, `conts_doc_tva`... `jurnal`), `data_scadenta`,
    // `banca`, `cont_banca`, the delegate, transport, penalty, delivery mode
    // and agent defaults, each by its header column's name; null where the
    // partner gives none.
    static QHash<QString, Value> partnerHeaderDefaults(Connection& c, const Value& partener, const QString& tipDoc,
                                                       const QDate& dataDoc, const Value& moneda);

private:
    Session& m_s;
};

} // namespace qir

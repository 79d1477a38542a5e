/*
 * Runs the application area's SQL: statement texts sit as constants in the unnamed namespace, are
 * registered with the SQL catalog, and are run by the methods below with bound parameters.
 * Instance methods choose a session connection: conQIR for numbering, report period and operator
 * data, pgConn for the log-in log, column rights, grid layouts and the courier address. Static
 * methods run on the connection the caller passes, so they take part in whatever that connection
 * is doing. Results leave as plain values, lists or hashes; only loadOperator and refreshLockDates
 * change shared state, the session's profile.
 */
#include "app/services/AppService.h"
#include "core/Session.h"
#include "core/Dataset.h"
#include "core/SqlCatalog.h"

namespace qir {

namespace {
// The left join keeps an operator whose eu_punct_lucru matches nothing: the row still comes back,
// with the two joined columns null. An inner join would make such an operator disappear.
const QString kSqlEmitent = QStringLiteral(
    "select emitent.*, eu_punct_lucru.eu_punct_lucru_procesare, eu_punct_lucru.da_nu_pret_pe_punct_lucru "
    "from emitent left join eu_punct_lucru on emitent.eu_punct_lucru = eu_punct_lucru.eu_punct_lucru "
    "where emitent = :emitent");
// Here the join is an inner one, so an operator without a matching language yields no row at all;
// operatorLanguage turns that into an empty string.
const QString kSqlEmitentLang = QStringLiteral(
    "select emitent.lang, lang.da_nu_traducere_articol from emitent join lang on emitent.lang = lang.lang "
    "where emitent = :emitent");
const QString kSqlEu = QStringLiteral("select * from eu");
const QString kSqlAplicatie = QStringLiteral("select * from aplicatie");
const QString kSqlDataList = QStringLiteral("select * from data_list limit 1");
const QString kSqlDataListUpdate =
    QStringLiteral("update data_list set data_incep = :data_incep, data_sf = :data_sf, data_incep_f = :data_incep_f, "
                   "data_sf_f = :data_sf_f, data_incep_bal = :data_incep_bal, data_sf_bal = :data_sf_bal");
const QString kSqlDataListInsert =
    QStringLiteral("insert into data_list (data_incep, data_sf, data_incep_f, data_sf_f, data_incep_bal, data_sf_bal) "
                   "values (:data_incep, :data_sf, :data_incep_f, :data_sf_f, :data_incep_bal, :data_sf_bal)");
// Rights are stored per role, not per operator: the join goes from the operator to his rol_win and
// takes that role's rows for one window and one table.
const QString kSqlRolForma =
    QStringLiteral("select rol_forma_tabela_col.* from rol_forma_tabela_col inner join emitent on "
                   "rol_forma_tabela_col.rol_win = emitent.rol_win where emitent.emitent = :pemitent and "
                   "forma_win = :pforma_win and tabela = :ptabela");
const QString kSqlFanCourierIp =
    QStringLiteral("select distinct adresa_ip from firma_servicii_web where firma = 'Fan Courier' and client_den in "
                   "('Vanzari', 'Service')");
const QString kSqlLoginLog = QStringLiteral(
    "insert into super_login_log_apl(utiliz, aplic, actiune, utiliz_editat, descriere_actiune, "
    "inf_aditionale_actiune) values(:pEmitent, :pAplicatie, :pActiune, :pUtilizEditat, :pDescriereActiune, "
    ":pInfAditionaleActiune)");
const QString kSqlVerificaParola = QStringLiteral("select o_emitent_verifica_parola(:pemitent, :pparola)");
const QString kApplication = QStringLiteral("Rivizuvoz");
// The subquery finds the latest data_creare for this grid and operator; the id order settles ties.
// Of two layouts with the same data_creare and ids 7 and 9, the one with id 9 is returned.
const QString kSqlNewestGridLayout = QStringLiteral(
    "select grid_style_bytea from grid_style where grid_name = :pGrid and emitent = :pUser and data_creare in "
    "(select max(data_creare) from grid_style where grid_name = :pGrid and emitent = :pUser) "
    "order by grid_style_id desc limit 1");

const QString kSqlTypedArticle = QStringLiteral("select o_articol_tastat(:t)");
// Where a fourth argument is given, it is the name of the database function the statement calls.
QIR_SQL_STATEMENT("app", "o_articol_tastat", kSqlTypedArticle, "o_articol_tastat")
QIR_SQL_STATEMENT("app", "dsEmitent", kSqlEmitent)
QIR_SQL_STATEMENT("app", "dsEmitentLang", kSqlEmitentLang)
QIR_SQL_STATEMENT("app", "dsEu", kSqlEu)
QIR_SQL_STATEMENT("app", "dsAplicatie", kSqlAplicatie)
QIR_SQL_STATEMENT("app", "dsdata_list", kSqlDataList)
QIR_SQL_STATEMENT("app", "scrie_data_list update", kSqlDataListUpdate)
QIR_SQL_STATEMENT("app", "scrie_data_list insert", kSqlDataListInsert)
QIR_SQL_STATEMENT("app", "dsRolForma", kSqlRolForma)
QIR_SQL_STATEMENT("app", "newest grid layout", kSqlNewestGridLayout)
QIR_SQL_STATEMENT("app", "dsFanCourierIP", kSqlFanCourierIp)
QIR_SQL_STATEMENT("app", "PgSQL_SuperLoginLogApl", kSqlLoginLog)
QIR_SQL_STATEMENT("app", "o_emitent_verifica_parola", kSqlVerificaParola)
QIR_SQL_STATEMENT("app", "o_super_login_log_apl",
                  QStringLiteral("select * from o_super_login_log_apl(putiliz => :putiliz, paplic => :paplic, "
                                 "pactiune => :pactiune)"))
QIR_SQL_STATEMENT("app", "o_gen_calc_nr_doc",
                  QStringLiteral("select * from o_gen_calc_nr_doc(tip_doc => :tip_doc, emitent => :emitent, "
                                 "magazie => :magazie, data_doc => :data_doc)"),
                  "o_gen_calc_nr_doc")
const QString kSqlQueryPeriod = QStringLiteral("update data_list set data_incep = :d1, data_sf = :d2");
// A currency whose discontinued is null is left out too, because "not null" is null and a where
// clause keeps only true.
const QString kSqlActiveCurrencies = QStringLiteral("select moneda from moneda where not discontinued order by moneda");
QIR_SQL_STATEMENT("app", "query period", kSqlQueryPeriod)
const QString kSqlDocumentHeader =
    QStringLiteral("select * from doc where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc");
// The scv order is part of what callers get; without it the database may return the lines in any
// order.
const QString kSqlDocumentLines = QStringLiteral(
    "select * from doc_poz where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc order by scv");
QIR_SQL_STATEMENT("app", "document header", kSqlDocumentHeader)
QIR_SQL_STATEMENT("app", "document lines", kSqlDocumentLines)
const QString kSqlPartnerRow = QStringLiteral("select * from partener where partener = :partener");
// The exists form gives exactly one row holding true or false, even when lang is empty, so
// hasArticleTranslations has no missing answer to handle.
const QString kSqlHasArticleTranslations =
    QStringLiteral("select exists (select from lang where da_nu_traducere_articol)");
const QString kSqlAccountCurrency = QStringLiteral("select moneda from conta where conts = :s and conta = :a");
QIR_SQL_STATEMENT("app", "partner row", kSqlPartnerRow)
QIR_SQL_STATEMENT("app", "article translations", kSqlHasArticleTranslations)
QIR_SQL_STATEMENT("app", "account currency", kSqlAccountCurrency)
const QString kSqlNextNumberOfKind =
    QStringLiteral("select vser_nr_doc from o_gen_calc_nr_doc(:tip_doc, :emitent, :magazie, :data_doc)");
// The arguments are positional here, unlike the named form registered above, so their order must
// stay that of the database function's parameters. Only vser_nr_doc is selected because scalar
// takes a single value.
const QString kSqlNextNirNumber =
    QStringLiteral("select vser_nr_doc from o_gen_calc_nr_doc('NIR', :emitent, :magazie, :data_doc)");
const QString kSqlOperateNir = QStringLiteral("select o_stoc_scad(:data_doc, 'NIR', :nr)");
QIR_SQL_STATEMENT("app", "next number of kind", kSqlNextNumberOfKind, "o_gen_calc_nr_doc")
QIR_SQL_STATEMENT("app", "next NIR number", kSqlNextNirNumber, "o_gen_calc_nr_doc")
QIR_SQL_STATEMENT("app", "operate NIR", kSqlOperateNir, "o_stoc_scad")
const QString kSqlPartnerMailAddress = QStringLiteral("select email_adr from partener where partener = :p");
const QString kSqlPrintRemark = QStringLiteral("select obs from obs where cod_obs = :cod_obs and tip_doc = :tip_doc");
QIR_SQL_STATEMENT("app", "partner mail address", kSqlPartnerMailAddress)
QIR_SQL_STATEMENT("app", "print remark", kSqlPrintRemark)
const QString kSqlOwnFiscalCode = QStringLiteral("select cod_cci from eu order by 1 limit 1");
// Asks for the partner's defaults with no document kind, as of today. A row without an account is
// filtered out, so a partner who has a bank but no account counts as having no default bank.
const QString kSqlPartnerDefaultBank =
    QStringLiteral("select banca, cont_banca from o_partener_antet_implicit(:p, null, current_date) "
                   "where cont_banca is not null");
const QString kSqlPartnerHeaderDefaults =
    QStringLiteral("select * from o_partener_antet_implicit(:p, :tip_doc, :data_doc, :moneda)");
QIR_SQL_STATEMENT("app", "partner header defaults", kSqlPartnerHeaderDefaults, "o_partener_antet_implicit")
const QString kSqlArticleLineDefaults = QStringLiteral("select * from o_articol_linie_implicit(:a)");
QIR_SQL_STATEMENT("app", "article line defaults", kSqlArticleLineDefaults, "o_articol_linie_implicit")
QIR_SQL_STATEMENT("app", "own fiscal code", kSqlOwnFiscalCode)
QIR_SQL_STATEMENT("app", "partner default bank", kSqlPartnerDefaultBank, "o_partener_antet_implicit")
QIR_SQL_STATEMENT("app", "active currencies", kSqlActiveCurrencies)
} // namespace

// These accessors hand out the statement text for callers that fill their own dataset, as TdmQIR
// does with sqlEmitent, while the constants stay private to this file. The caller must bind the
// parameters named in the text.
QString AppService::sqlEmitent() { return kSqlEmitent; }
QString AppService::sqlAplicatie() { return kSqlAplicatie; }
QString AppService::sqlEu() { return kSqlEu; }
QString AppService::sqlDataList() { return kSqlDataList; }
QString AppService::sqlDocumentHeader() { return kSqlDocumentHeader; }
QString AppService::sqlDocumentLines() { return kSqlDocumentLines; }
QString AppService::sqlPartnerRow() { return kSqlPartnerRow; }

bool AppService::hasArticleTranslations(Connection& c) { return c.scalar(kSqlHasArticleTranslations).asBool(); }

// The answer is passed on as a Value and is not cut, whereas genCalcNrDoc limits the same database
// answer to 15 characters.
Value AppService::nextNumberOfKind(Connection& c, const Value& tipDoc, const Value& emitent, const Value& magazie,
                                   const Value& dataDoc) {
    return c.scalar(kSqlNextNumberOfKind, {{QStringLiteral("tip_doc"), tipDoc},
                                           {QStringLiteral("emitent"), emitent},
                                           {QStringLiteral("magazie"), magazie},
                                           {QStringLiteral("data_doc"), dataDoc}});
}

// Uses the same numbering function as nextNumberOfKind, with the kind fixed to NIR inside the
// statement, and returns text instead of a Value.
QString AppService::nextNirNumber(Connection& c, const Value& emitent, const Value& magazie, const QDate& dataDoc) {
    return c
        .scalar(kSqlNextNirNumber, {{QStringLiteral("emitent"), emitent},
                                    {QStringLiteral("magazie"), magazie},
                                    {QStringLiteral("data_doc"), dataDoc}})
        .asString();
}

// The select is run for its effect in the database and its result is dropped. Date, kind and
// number together identify the document, so dataDoc must be the date the NIR was saved with.
void AppService::operateNir(Connection& c, const QDate& dataDoc, const QString& nr) {
    c.exec(kSqlOperateNir, {{QStringLiteral("data_doc"), dataDoc}, {QStringLiteral("nr"), nr}});
}

QString AppService::partnerMailAddress(Connection& c, const Value& partener) {
    return c.scalar(kSqlPartnerMailAddress, {{QStringLiteral("p"), partener}}).asString();
}

QString AppService::sqlPrintRemark() { return kSqlPrintRemark; }

// "order by 1" in the statement sorts by cod_cci, so with several rows in eu the lowest code is
// returned.
QString AppService::ownFiscalCode(Connection& c) { return c.scalar(kSqlOwnFiscalCode).asString(); }

// An empty optional means no row with an account was found; when a value is present, its account
// is not null, since the statement filters on that.
std::optional<AppService::PartnerBank> AppService::partnerDefaultBank(Connection& c, const Value& partener) {
    const Result r = c.exec(kSqlPartnerDefaultBank, {{QStringLiteral("p"), partener}});
    if (r.rowCount() == 0) return std::nullopt;
    return PartnerBank{r.value(0, QStringLiteral("banca")), r.value(0, QStringLiteral("cont_banca"))};
}

// Turns the function's first row into a hash of column name to value. An empty hash means the
// function gave no row; a key with a null value means the row came but the partner has nothing for
// that column. Callers should keep the two cases apart.
QHash<QString, Value> AppService::partnerHeaderDefaults(Connection& c, const Value& partener, const QString& tipDoc,
                                                       const QDate& dataDoc, const Value& moneda) {
    const Result r = c.exec(kSqlPartnerHeaderDefaults, {{QStringLiteral("p"), partener},
                                                        {QStringLiteral("tip_doc"), Value(tipDoc)},
                                                        {QStringLiteral("data_doc"), Value(dataDoc)},
                                                        {QStringLiteral("moneda"), moneda}});
    QHash<QString, Value> out;
    if (r.rowCount() == 0) return out;
    // Keys are lower-cased, so look-ups must use lower case: a column reported as "Banca" is found
    // under "banca". Every column of the row is copied, so one added to the database function
    // appears here without a code change.
    for (int i = 0; i < r.columnCount(); ++i) out.insert(r.columnName(i).toLower(), r.value(0, i));
    return out;
}

// Builds its hash as partnerHeaderDefaults does, with the same lower-case keys and the same
// difference between an empty hash and a null value.
QHash<QString, Value> AppService::articleLineDefaults(Connection& c, const Value& articol) {
    const Result r = c.exec(kSqlArticleLineDefaults, {{QStringLiteral("a"), articol}});
    QHash<QString, Value> out;
    if (r.rowCount() == 0) return out;
    for (int i = 0; i < r.columnCount(); ++i) out.insert(r.columnName(i).toLower(), r.value(0, i));
    return out;
}

// Chart and account number are both needed to find the row, and both are compared with "=", so a
// null in either one matches nothing.
Value AppService::accountCurrency(Connection& c, const Value& conts, const Value& conta) {
    return c.scalar(kSqlAccountCurrency, {{QStringLiteral("s"), conts}, {QStringLiteral("a"), conta}});
}

Value AppService::typedArticle(Connection& c, const QString& text) {
    return c.scalar(kSqlTypedArticle, {{QStringLiteral("t"), Value(text)}});
}

// Calls the function by parameter name through StoredProc, so the order of the set calls does not
// matter, but the names must match those in the database. No row gives an empty string. An answer
// of 18 characters would lose its last three.
QString AppService::genCalcNrDoc(const QString& tipDoc, const QString& emitent, const QString& magazie,
                                 const QDate& dataDoc) {
    StoredProc p(&m_s.conQIR, QStringLiteral("o_gen_calc_nr_doc"));
    p.set("tip_doc", tipDoc).set("emitent", emitent).set("magazie", magazie).set("data_doc", dataDoc);
    const Result r = p.execute();
    if (r.rowCount() == 0) return {};
    // the callers' column is varchar(15): a longer series and number is cut
    return r.value(0, "vser_nr_doc").asString().left(15);
}

// Inserts the log row directly. The edited user and the two description columns are bound as null,
// because a log-in or log-out has none; they must still be bound, since the statement names them.
void AppService::writeLoginLog(const QString& emitent, const QString& actiune) {
    m_s.pgConn.execCommand(kSqlLoginLog, {{"pEmitent", emitent},
                                          {"pAplicatie", kApplication},
                                          {"pActiune", actiune},
                                          {"pUtilizEditat", Value()},
                                          {"pDescriereActiune", Value()},
                                          {"pInfAditionaleActiune", Value()}});
}

// Runs the database function instead of inserting a row. It is independent of writeLoginLog:
// neither calls the other, so a caller that wants both effects calls both.
void AppService::callSuperLoginLog(const QString& emitent, const QString& actiune) {
    StoredProc p(&m_s.pgConn, QStringLiteral("o_super_login_log_apl"));
    p.set("putiliz", emitent).set("paplic", kApplication).set("pactiune", actiune);
    p.execute();
}

void AppService::scrieDataList(const ReportPeriod& rp) {
    // data_list shows the session operator's own row: the update writes only
    // it; an operator without a row yet gets one
    const Params p{{"data_incep", rp.dataIncep},        {"data_sf", rp.dataSf},
                   {"data_incep_f", rp.dataIncepF},     {"data_sf_f", rp.dataSfF},
                   {"data_incep_bal", rp.dataIncepBal}, {"data_sf_bal", rp.dataSfBal}};
    // The affected-row count decides: 1 means the operator's row was updated and the insert is
    // skipped, 0 means there was none and it is inserted. Both statements use the same six
    // parameter names, so one parameter list serves both; a new column has to be added to both
    // texts and to the list.
    if (m_s.conQIR.execCommand(kSqlDataListUpdate, p) == 0) m_s.conQIR.execCommand(kSqlDataListInsert, p);
}

// Without a row the returned period has six null dates, so callers should test a date with isValid
// before using it.
ReportPeriod AppService::dataList() {
    const Result r = m_s.conQIR.exec(kSqlDataList);
    ReportPeriod p;
    if (r.rowCount() == 0) return p;
    p.dataIncep = r.value(0, "data_incep").asDate();
    p.dataSf = r.value(0, "data_sf").asDate();
    p.dataIncepF = r.value(0, "data_incep_f").asDate();
    p.dataSfF = r.value(0, "data_sf_f").asDate();
    p.dataIncepBal = r.value(0, "data_incep_bal").asDate();
    p.dataSfBal = r.value(0, "data_sf_bal").asDate();
    return p;
}

// The comparison happens inside the database function; this code sends the typed password as a
// bound parameter and gets back only yes or no.
bool AppService::verifyOperatorPassword(const QString& emitent, const QString& password) {
    return m_s.conQIR.scalar(kSqlVerificaParola, {{"pemitent", emitent}, {"pparola", password}}).asBool();
}

QString AppService::operatorLanguage(const QString& emitent) {
    const Result r = m_s.conQIR.exec(kSqlEmitentLang, {{"emitent", emitent}});
    return r.rowCount() == 0 ? QString() : r.value(0, "lang").asString().left(15);
}

// The profile must already hold gEmitent, as it selects the row. Connection, statement and
// parameter are set before the dataset is read, and the profile is filled last, from the fresh
// row.
void AppService::loadOperator(Dataset& em) {
    em.setConnection(&m_s.conQIR);
    em.setSql(kSqlEmitent);
    em.setParam("emitent", m_s.profile().gEmitent);
    // A later call finds the dataset already open and refreshes it, so the same dataset object can
    // be reloaded during the run.
    if (em.isActive())
        em.refresh();
    else
        em.open();
    m_s.editProfile().loadOperator(em);
}

// The dataset lives only for this call, so the profile has to take what it needs from it before
// the method returns.
void AppService::refreshLockDates() {
    Dataset ds(&m_s.conQIR, kSqlAplicatie);
    ds.open();
    m_s.editProfile().loadLockDates(ds);
}

// The statement selects distinct addresses, so Vanzari and Service sharing one address count as
// one row and that address is returned. Two different addresses give two rows and the word
// "eroare", which callers must check for before using the text as an address.
QString AppService::fanCourierIp() {
    const Result r = m_s.pgConn.exec(kSqlFanCourierIp);
    if (r.rowCount() == 1) return r.value(0, "adresa_ip").asString();
    if (r.rowCount() > 1) return QStringLiteral("eroare");
    return {};
}

// Only columns that have a row for the role are listed. A column missing from the list has no
// stored right, and the caller decides what that means.
QList<ColumnRight> AppService::rolFormaColumns(const QString& emitent, const QString& formaWin, const QString& tabela) {
    const Result r =
        m_s.pgConn.exec(kSqlRolForma, {{"pemitent", emitent}, {"pforma_win", formaWin}, {"ptabela", tabela}});
    QList<ColumnRight> out;
    for (int i = 0; i < r.rowCount(); ++i)
        out.append({r.value(i, "coloana").asString(), r.value(i, "vizibil").asBool()});
    return out;
}

QByteArray AppService::newestGridLayout(const QString& emitent, const QString& gridName) {
    return m_s.pgConn.scalar(kSqlNewestGridLayout, {{"pGrid", gridName}, {"pUser", emitent}}).asBytes();
}

// Changes only data_incep and data_sf; the invoice and balance periods keep their values. Unlike
// scrieDataList it never inserts a row.
void AppService::writeQueryPeriod(Connection& c, const QDate& from, const QDate& to) {
    c.execCommand(kSqlQueryPeriod, {{QStringLiteral("d1"), Value(from)}, {QStringLiteral("d2"), Value(to)}});
}

QStringList AppService::activeCurrencies(Connection& c) {
    const Result r = c.exec(kSqlActiveCurrencies);
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
    return out;
}

} // namespace qir

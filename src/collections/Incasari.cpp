#include "collections/Incasari.h"
#include "core/Connection.h"
#include "core/Dialogs.h"

namespace qir::collections {

QString Invoice::dateText() const { return dataDoc.toString(QStringLiteral("dd.MM.yyyy")); }

Invoice readInvoice(Connection& c, const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc) {
    const Result r = c.exec(QStringLiteral(R"(
select d.data_doc, d.tip_doc, d.nr_doc, d.tip_doc_fel, d.moneda, d.partener, d.com_int, d.conts_doc, d.conta_doc,
       d.magazie_sursa, d.banca_eu, d.cont_banca_eu, d.banca, d.cont_banca, d.eu_punct_lucru, d.val_mon,
       o_incas_rest_factura(d.data_doc, d.tip_doc, d.nr_doc) as rest,
       o_incas_rest_factura(d.data_doc, d.tip_doc, d.nr_doc, false, false) as rest_decont
  from doc d
 where d.data_doc = :data_doc and d.tip_doc = :tip_doc and d.nr_doc = :nr_doc)"),
                            {{QStringLiteral("data_doc"), dataDoc},
                             {QStringLiteral("tip_doc"), tipDoc},
                             {QStringLiteral("nr_doc"), nrDoc}});
    if (r.rowCount() != 1) throw UserError(QStringLiteral("Factura nu exista!"));
    auto s = [&](const char* f) { return r.value(0, QString::fromLatin1(f)).asString(); };
    Invoice i;
    i.dataDoc = r.value(0, QStringLiteral("data_doc")).asDate();
    i.tipDoc = s("tip_doc");
    i.nrDoc = s("nr_doc");
    i.tipDocFel = s("tip_doc_fel");
    i.moneda = s("moneda");
    i.partener = s("partener");
    i.comInt = s("com_int");
    i.contsDoc = s("conts_doc");
    i.contaDoc = s("conta_doc");
    i.magazieSursa = s("magazie_sursa");
    i.bancaEu = s("banca_eu");
    i.contBancaEu = s("cont_banca_eu");
    i.banca = s("banca");
    i.contBanca = s("cont_banca");
    i.euPunctLucru = r.value(0, QStringLiteral("eu_punct_lucru"));
    i.valMon = r.value(0, QStringLiteral("val_mon")).asDecimal();
    i.rest = r.value(0, QStringLiteral("rest")).asDecimal();
    i.restDecont = r.value(0, QStringLiteral("rest_decont")).asDecimal();
    return i;
}

QString proposeNumber(Connection& c, const QString& tipDoc, const QString& emitent, const QString& magazie,
                      const QDate& dataDoc) {
    return c
        .scalar(QStringLiteral("select cast(vser_nr_doc as varchar(15)) as o_gen_calc_nr_doc "
                               "from o_gen_calc_nr_doc(:tip_doc, :emitent, :magazie, :data_doc)"),
                {{QStringLiteral("tip_doc"), tipDoc},
                 {QStringLiteral("emitent"), emitent},
                 {QStringLiteral("magazie"), magazie},
                 {QStringLiteral("data_doc"), dataDoc}})
        .asString();
}

std::optional<Decimal> bnrRate(Connection& c, const QString& moneda, const QDate& data) {
    if (moneda == QLatin1String("Lei")) return Decimal(1);
    const Value v = c.scalar(QStringLiteral("select curs_bnr from curs where moneda = :moneda and data_curs = :data"),
                             {{QStringLiteral("moneda"), moneda}, {QStringLiteral("data"), data}});
    if (v.isNull()) return std::nullopt;
    return v.asDecimal();
}

QDate allocationDate(const QDate& invoiceDate, const QDate& docDate) {
    return invoiceDate > docDate ? invoiceDate : docDate;
}

std::optional<Decimal> parseAmount(const QString& text) {
    QString t = text.trimmed();
    t.replace(u',', u'.');
    return Decimal::tryParse(t);
}

Written writeCollection(Connection& c, const Invoice& inv, const Collection& col) {
    Transaction tx(c);
    QStringList names{QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")};
    QStringList places{QStringLiteral(":data_doc"), QStringLiteral(":tip_doc"), QStringLiteral(":nr_doc")};
    Params p{{QStringLiteral("data_doc"), col.dataDoc},
             {QStringLiteral("tip_doc"), col.tipDoc},
             {QStringLiteral("nr_doc"), col.nrDoc.trimmed().isEmpty() ? Value() : Value(col.nrDoc.trimmed())}};
    int n = 0;
    for (const auto& [name, value] : col.columns) {
        const QString param = QStringLiteral("p%1").arg(++n);
        names << quoteIdent(name);
        places << QLatin1Char(':') + param;
        p.set(param, value);
    }
    const QString nr = c.exec(QStringLiteral("insert into doc (%1) values (%2) returning nr_doc")
                                  .arg(names.join(QStringLiteral(", ")), places.join(QStringLiteral(", "))),
                              p)
                           .value(0, 0)
                           .asString();
    Written w;
    w.nrDoc = nr;
    w.rest = c.scalar(QStringLiteral("select o_incas_repartizeaza(:data_fin, :tip_fin, :nr_fin, :data_com, :tip_com, "
                                     ":nr_com, :val_fin, :val_com, :data_rep, :cu_previz)"),
                      {{QStringLiteral("data_fin"), col.dataDoc},
                       {QStringLiteral("tip_fin"), col.tipDoc},
                       {QStringLiteral("nr_fin"), nr},
                       {QStringLiteral("data_com"), inv.dataDoc},
                       {QStringLiteral("tip_com"), inv.tipDoc},
                       {QStringLiteral("nr_com"), inv.nrDoc},
                       {QStringLiteral("val_fin"), col.valFin},
                       {QStringLiteral("val_com"), col.valCom},
                       {QStringLiteral("data_rep"), col.dataRepartizare},
                       {QStringLiteral("cu_previz"), col.cuPreviz}})
                 .asDecimal();
    if (col.garantie)
        c.execCommand(QStringLiteral("update doc_fin set da_nu_garantie = true, data_scadenta_gar = :sc "
                                     "where data_doc_com = :data_com and tip_doc_com = :tip_com and nr_doc_com = :nr_com "
                                     "and data_doc_fin = :data_fin and tip_doc_fin = :tip_fin and nr_doc_fin = :nr_fin"),
                      {{QStringLiteral("sc"), col.dataScadentaGar},
                       {QStringLiteral("data_com"), inv.dataDoc},
                       {QStringLiteral("tip_com"), inv.tipDoc},
                       {QStringLiteral("nr_com"), inv.nrDoc},
                       {QStringLiteral("data_fin"), col.dataDoc},
                       {QStringLiteral("tip_fin"), col.tipDoc},
                       {QStringLiteral("nr_fin"), nr}});
    if (col.checkCashCeiling) {
        const Result r = c.exec(QStringLiteral("select corect, mesaj_err from o_verif_plafon_casa(:data_doc, :tip_doc, :nr_doc)"),
                                {{QStringLiteral("data_doc"), col.dataDoc},
                                 {QStringLiteral("tip_doc"), col.tipDoc},
                                 {QStringLiteral("nr_doc"), nr}});
        if (!r.value(0, 0).asBool()) {
            dialogs().message(r.value(0, 1).asString(), MessageKind::Warning);
            if (!dialogs().question(kIntrebarePlafon)) throw UserError(QStringLiteral("Err : Operation aborted"));
        }
    }
    tx.commit();
    return w;
}

} // namespace qir::collections

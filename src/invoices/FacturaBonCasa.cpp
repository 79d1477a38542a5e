#include "invoices/FacturaBonCasa.h"
#include "app/DocEditorWindow.h"
#include "core/Dialogs.h"
#include "core/Result.h"
#include "core/Shell.h"
#include "invoices/CasaMarcat.h"
#include <QDir>
#include <QLocale>
#include <QNetworkInterface>
#include <QSaveFile>

namespace qir::invoices {

namespace {

Params keyParams(const TDocEditorWindow& w) {
    const DocumentKey k = w.key();
    return {{QStringLiteral("d"), Value(k.dataDoc)}, {QStringLiteral("t"), Value(k.tipDoc)}, {QStringLiteral("n"), Value(k.nrDoc)}};
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) < 0 || !f.commit())
        throw UserError(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(path, f.errorString()));
}

} // namespace

QString workstationId() {
    const QString set = qEnvironmentVariable("QIR_POS_ID").trimmed();
    if (!set.isEmpty()) return set;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if (i.flags().testFlag(QNetworkInterface::IsLoopBack)) continue;
        const QString mac = i.hardwareAddress();
        if (mac.size() == 17 && mac != QLatin1String("00:00:00:00:00:00")) return mac.toUpper().replace(QLatin1Char(':'), QLatin1Char('-'));
    }
    return {};
}

bool relistareBonCasa(TDocEditorWindow& w) {
    if (!w.hasDocument()) return false;
    Dataset& h = w.header();
    if (h.isNull(QStringLiteral("data_inchidere"))) {
        dialogs().message(QStringLiteral("Bonul nu a mai fost listat! Folositi Listare Bon Casa!"));
        return false;
    }
    Connection& c = w.conn();
    const Params k = keyParams(w);
    c.execCommand(QStringLiteral("update doc set obs_txt = :o where data_doc = :d and tip_doc = 'FactCI' and nr_doc = :n"),
                  {{QStringLiteral("o"), Value(QStringLiteral("Relistat: ") +
                                               QLocale().toString(QDate::currentDate(), QLocale::ShortFormat))},
                   {QStringLiteral("d"), k.value(QStringLiteral("d"))},
                   {QStringLiteral("n"), k.value(QStringLiteral("n"))}});
    casa::Bon bon;
    bon.nrDoc = w.key().nrDoc;
    bon.dataDoc = w.key().dataDoc;
    bon.valMon = h.value(QStringLiteral("val_mon")).asDecimal();
    bon.emitent = w.profile().gEmitent;
    const Result lines = c.exec(QStringLiteral(R"(
select left(p.articol, 14) as den_scurta, p.cant, round(p.pret * (1 + p.proc_tva / 100), 2) as pret_cu_tva,
       coalesce(tva.gr_tva::text, '') as nr_grupa_tva
  from doc_poz p left join tva on tva.proc_tva = p.proc_tva
 where p.data_doc = :d and p.tip_doc = :t and p.nr_doc = :n
 order by p.scv)"),
                                k);
    for (int i = 0; i < lines.rowCount(); ++i)
        bon.linii << casa::LinieBon{lines.value(i, 0).asString(), lines.value(i, 1).asDecimal(),
                                    lines.value(i, 2).asDecimal(), lines.value(i, 3).asString()};
    const Result pos = c.exec(QStringLiteral("select magazie, program_casa, comanda_executie, director_date from pos "
                                             "where pos_id = :id"),
                              {{QStringLiteral("id"), Value(workstationId())}});
    bool written = false;
    if (pos.rowCount() > 0) {
        bon.magazie = pos.value(0, 0).asString();
        const QString program = pos.value(0, 1).asString();
        const QString path = pos.value(0, 3).asString() + casa::numeFisier(program);
        if (program == QLatin1String("ASID")) {
            if (const auto bytes = casa::fisierBon(bon)) {
                writeFile(path, *bytes);
                written = true;
            }
        } else if (!casa::numeFisier(program).isEmpty()) {
            writeFile(path, casa::fisierCasa(bon, program != QLatin1String("DATPRINT")));
            written = true;
            shell().execute(QStringLiteral("open"), pos.value(0, 2).asString(), QDir::toNativeSeparators(path));
        }
    }
    w.refreshHeader();
    return written;
}

bool stergereBCasaF(TDocEditorWindow& w) {
    if (!w.hasDocument()) return false;
    if (!dialogs().question(QStringLiteral("Aceasta functie este ireversibila! Sunteti sigur ca doriti stergerea B_CasaF?")))
        return false;
    Connection& c = w.conn();
    const Params k = keyParams(w);
    const Result r = c.exec(QStringLiteral("select data_doc_fin, nr_doc_fin from doc_fin where data_doc_com = :d and "
                                           "tip_doc_com = :t and nr_doc_com = :n and tip_doc_fin = 'B_CasaF' "
                                           "order by data_doc_fin, nr_doc_fin limit 1"),
                            k);
    c.execCommand(QStringLiteral("delete from doc_fin where data_doc_com = :d and tip_doc_com = :t and nr_doc_com = :n "
                                 "and tip_doc_fin = 'B_CasaF'"),
                  k);
    if (r.rowCount() > 0)
        c.execCommand(QStringLiteral("delete from doc where data_doc = :d and tip_doc = 'B_CasaF' and nr_doc = :n"),
                      {{QStringLiteral("d"), r.value(0, 0)}, {QStringLiteral("n"), r.value(0, 1)}});
    dialogs().message(QStringLiteral("Gata!"));
    w.refreshHeader();
    return true;
}

bool stergereIncasareBonCasa(TDocEditorWindow& w) {
    if (!w.hasDocument()) return false;
    try {
        w.conn().exec(QStringLiteral("select * from o_client_sterg_bcasaf(:d, :t, :n)"), keyParams(w));
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
        return false;
    }
    w.refreshHeader();
    dialogs().message(QStringLiteral("S-a sters incasarea prin B_CasaF"));
    return true;
}

void addReceiptCommands(DocEditorSpec& s) {
    s.menu << DocCommand{QStringLiteral("Relistare BonCasa "), true, [](TDocEditorWindow& w) { relistareBonCasa(w); }}
           << DocCommand{QStringLiteral("Stergere B_CasaF"), true, [](TDocEditorWindow& w) { stergereBCasaF(w); }}
           << DocCommand{QStringLiteral("Stergere Incasare prin Bon Casa"), true,
                         [](TDocEditorWindow& w) { stergereIncasareBonCasa(w); }};
}

} // namespace qir::invoices

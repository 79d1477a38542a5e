#include "invoices/FacturaListare.h"
#include "app/DocEditorWindow.h"
#include "app/FrmProcedures.h"
#include "app/MailUtilities.h"
#include "app/EInvoiceUpload.h"
#include "app/WindowContracts.h"
#include "core/Dialogs.h"
#include "core/Shell.h"
#include "core/grid/GridWidget.h"
#include "invoices/EFactura.h"
#include "invoices/EFacturaDb.h"
#include "invoices/FacturaBonCasa.h"
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QSaveFile>
#include <QVBoxLayout>
#include <optional>

namespace qir::invoices {

namespace {

const QString kTastati = QStringLiteral("Tastati Commit sau RollBack");
const QString kFaraTipizat = QStringLiteral("Nu aveti niciun tipizat pentru raport!");
const QString kNeoperata = QStringLiteral("Factura nu este operata in stoc ! Nu se poate lista.");
const QString kNeincasata = QStringLiteral("Factura nu este incasata, nu se poate lista tipizatul de factura cu chitanta!");

Params keyParams(const TDocEditorWindow& w) {
    const DocumentKey k = w.key();
    return {{QStringLiteral("d"), Value(k.dataDoc)}, {QStringLiteral("t"), Value(k.tipDoc)}, {QStringLiteral("n"), Value(k.nrDoc)}};
}

// The stock check before printing (only with the setting on and the invoice
// not wholly discharged): an invoice made from delivery notes passes; else
// a valid invoice with stockable lines is refused.
void stockCheck(TDocEditorWindow& w) {
    Connection& c = w.conn();
    if (!c.scalar(QStringLiteral("select coalesce((select da_nu_verif_stoc_la_listare_factura from config_qir limit 1), false)"))
             .asBool())
        return;
    if (w.header().asBool(QStringLiteral("da_nu_scazut_total_stoc"))) return;
    const Params k = keyParams(w);
    if (c.scalar(QStringLiteral("select exists (select 1 from doc_creare where data_doc = :d and tip_doc = :t "
                                "and nr_doc = :n and tip_doc_sursa = 'AVZ_C')"),
                 k)
            .asBool())
        return;
    const Value n = c.scalar(QStringLiteral(R"(
select count(*) from doc_poz p
  join articol a on a.articol = p.articol
  join doc d on d.data_doc = p.data_doc and d.tip_doc = p.tip_doc and d.nr_doc = p.nr_doc
 where p.data_doc = :d and p.tip_doc = 'FactCI' and p.nr_doc = :n and a.da_nu_stocabil and d.data_anulare is null)"),
                             k);
    if (n.asInt() > 0) throw UserError(kNeoperata);
}

// The invoice's header and lines re-read (the listing state shows at once).
struct Reread {
    TDocEditorWindow& w;
    ~Reread() {
        try {
            if (w.hasDocument() && !w.hasPendingEdits()) {
                w.refreshHeader();
                w.lines().refresh();
            }
        } catch (...) {
        }
    }
};

} // namespace

QComboBox* templateList(TDocEditorWindow& w, bool other) {
    return w.findChild<QComboBox*>(other ? QStringLiteral("cxComboBox2") : QStringLiteral("cxComboBox1"));
}

void buildPrintPanel(TDocEditorWindow& w, QVBoxLayout* column, int at) {
    const auto group = [&](const QString& caption, const QString& name, const QString& list) {
        auto* g = new QGroupBox(caption, &w);
        g->setObjectName(name);
        auto* c = new QComboBox(g);
        c->setObjectName(list);
        (new QVBoxLayout(g))->addWidget(c);
        return g;
    };
    column->insertWidget(at, group(QStringLiteral("FactCI (WebService) "), QStringLiteral("cxGroupBox_Print"),
                                   QStringLiteral("cxComboBox1")));
    column->insertWidget(at + 1, group(QStringLiteral("AlteRapoarte (WebService) "), QStringLiteral("cxGroupBox3"),
                                       QStringLiteral("cxComboBox2")));
}

void fillTemplates(TDocEditorWindow& w, bool valuta) {
    TfrmProcedures& p = ensureFrmProcedures(w.session());
    if (QComboBox* c = templateList(w)) p.umpleComboBoxTipizate(c, QStringLiteral("FactCI"), true, valuta);
    if (QComboBox* c = templateList(w, true)) p.umpleComboBoxTipizate(c, QStringLiteral("FactCI"), false, valuta);
}

QString printFileName(TDocEditorWindow& w) {
    const DocumentKey k = w.key();
    return k.tipDoc + QLatin1Char('_') + k.nrDoc + QLatin1Char('_') + k.dataDoc.toString(QStringLiteral("yy.MM.dd"));
}

bool printInvoice(TDocEditorWindow& w, Listare fel) {
    if (!w.hasDocument()) return false;
    if (w.hasPendingEdits()) {
        w.linesGrid().setFocus();
        dialogs().message(kTastati);
        return false;
    }
    QComboBox* list = templateList(w, fel == Listare::AltRaport);
    const QString tpl = list ? list->currentText() : QString();
    BusyCursor busy;
    Reread reread{w};
    if (fel != Listare::AltRaport) {
        stockCheck(w);
        if ((tpl == QLatin1String("rFactCI_Stil_Chitanta") || tpl == QLatin1String("rFactCI_Stil_Chitanta_DeclConformitate")) &&
            w.header().value(QStringLiteral("incasari")).asDecimal().isZero())
            throw UserError(kNeincasata);
    }
    if (tpl.isEmpty()) throw UserError(kFaraTipizat);
    const DocumentKey k = w.key();
    const QString file = fel == Listare::AltRaport ? tpl : printFileName(w);
    const QString err = ensureFrmProcedures(w.session())
                            .printDocNume(k.dataDoc, k.tipDoc, k.nrDoc, fel != Listare::Preview, tpl, file,
                                          QStringLiteral("Open"), 1);
    if (!err.isEmpty()) throw UserError(err);
    return true;
}

namespace {
// The open invoice as e-invoice data; nothing (after the message) when it is
// pending or lacks what the e-invoice needs.
std::optional<efactura::Factura> eInvoiceOf(TDocEditorWindow& w) {
    if (!w.hasDocument()) return std::nullopt;
    if (w.hasPendingEdits()) {
        dialogs().message(kTastati);
        return std::nullopt;
    }
    const DocumentKey k = w.key();
    efactura::Factura f = efactura::citeste(w.conn(), k.dataDoc, k.tipDoc, k.nrDoc);
    const QStringList lipsa = efactura::ceLipseste(f);
    if (!lipsa.isEmpty()) {
        dialogs().message(QStringLiteral("Factura nu poate fi salvata ca e-Factura. Completati:\n") + lipsa.join(QLatin1Char('\n')),
                          MessageKind::Warning);
        return std::nullopt;
    }
    return f;
}
} // namespace

bool transmiteEFactura(TDocEditorWindow& w) {
    const std::optional<efactura::Factura> f = eInvoiceOf(w);
    if (!f) return false;
    BusyCursor busy;
    const QString index = contractOf<EInvoiceUpload>(QStringLiteral("TfrmEFacturaAnaf"))
                              .uploadEInvoice(efactura::xml(*f), f->vanzator.codFiscal);
    const DocumentKey k = w.key();
    w.conn().execCommand(QStringLiteral("insert into anaf_e_fact (data_doc, tip_doc, nr_doc, index_incarcare) "
                                        "values (:d, :t, :n, :i)"),
                         {{QStringLiteral("d"), Value(k.dataDoc)},
                          {QStringLiteral("t"), Value(k.tipDoc)},
                          {QStringLiteral("n"), Value(k.nrDoc)},
                          {QStringLiteral("i"), Value(index)}});
    dialogs().message(QStringLiteral("Factura a fost incarcata in SPV. Index incarcare: ") + index);
    return true;
}

bool veziXml(TDocEditorWindow& w) {
    const std::optional<efactura::Factura> ef = eInvoiceOf(w);
    if (!ef) return false;
    const efactura::Factura& f = *ef;
    const DocumentKey k = w.key();
    const QString path = dialogs().saveFileName(QStringLiteral("Vezi XML"),
                                                QDir(QDir::tempPath()).filePath(efactura::numeFisier(k.dataDoc, k.nrDoc)),
                                                QStringLiteral("XML (*.xml)"));
    if (path.isEmpty()) return false;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(efactura::xml(f)) < 0 || !out.commit())
        throw UserError(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(path, out.errorString()));
    shell().execute(QStringLiteral("open"), path);
    return true;
}

QString mailFileName(TDocEditorWindow& w) {
    return QStringLiteral("FactCI ") + w.key().nrDoc + QLatin1Char(' ') + w.header().asString(QStringLiteral("com_int"));
}

bool trimiteMail(TDocEditorWindow& w) {
    if (!w.hasDocument()) return false;
    Dataset& h = w.header();
    if (w.lines().isEditing()) {
        w.linesGrid().setFocus();
        dialogs().message(kTastati);
        return false;
    }
    if (h.asString(QStringLiteral("partener")).trimmed().isEmpty()) {
        w.linesGrid().setFocus();
        dialogs().message(QStringLiteral("Completati Partenerul"));
        return false;
    }
    if (h.isEditing()) {
        dialogs().message(kTastati);
        return false;
    }
    if (h.isNull(QStringLiteral("data_listare"))) {
        dialogs().message(QStringLiteral("Factura trebuie listata inainte de a fi transmisa prin e-mail"));
        return false;
    }
    stockCheck(w);
    QComboBox* list = templateList(w);
    const QString tpl = list ? list->currentText() : QString();
    if (tpl.isEmpty()) {
        dialogs().message(kFaraTipizat);
        return false;
    }
    const QString adresa = w.conn()
                               .scalar(QStringLiteral("select email_adr from partener where partener = :p"),
                                       {{QStringLiteral("p"), h.value(QStringLiteral("partener"))}})
                               .asString()
                               .trimmed();
    if (adresa.isEmpty()) {
        dialogs().message(QStringLiteral("Completati e-mail-ul partenerului!"));
        return false;
    }
    BusyCursor busy;
    auto& log = form<TfrmMesajeTransmitereEmail>();
    if (!log.isVisible()) log.showForm();
    // the report step writes the cleaned name; the attachment is that file
    const QString name = TfrmProcedures::cleanFileName(mailFileName(w));
    const DocumentKey k = w.key();
    const QString err = ensureFrmProcedures(w.session()).printDocNume(k.dataDoc, k.tipDoc, k.nrDoc, false, tpl, name, {}, 0);
    if (!err.isEmpty()) throw UserError(err);
    log.addLine(QStringLiteral("Se transmite documentul ") + name);
    QString body = w.conn().scalar(QStringLiteral("select text_body_mail_fact_ci from config_qir limit 1")).asString();
    if (body.isEmpty()) body = QStringLiteral("Factura se gaseste in fisierul atasat - ") + name;
    const MailSettings s = mailSettingsOf(w.conn(), w.profile().gEmitent);
    TfrmMailUtilities& mail = mailUtilities();
    mail.SendMail_New(s.host, s.port, s.secure, s.password, s.user, s.from(), adresa,
                      QStringLiteral("Trimitere factura email ") + name, body,
                      QDir(TfrmProcedures::tempFolder()).filePath(name + QStringLiteral(".pdf")));
    if (!mail.da_nu_transmis) {
        log.addLine(QStringLiteral("Eroare"));
        for (const QString& l : mail.emailServerMessage) log.addLine(l);
        return false;
    }
    log.addLine(QStringLiteral("OK"));
    mail.InsertDocEmail(w.conn(), k.dataDoc, k.tipDoc, k.nrDoc, h.asString(QStringLiteral("emitent")), adresa);
    return true;
}

bool stergereDataListare(TDocEditorWindow& w, bool bonCasa) {
    if (!w.hasDocument()) return false;
    if (w.lines().isEditing()) {
        w.linesGrid().setFocus();
        dialogs().message(kTastati);
        return false;
    }
    Dataset& h = w.header();
    if (!bonCasa && !h.asBool(QStringLiteral("da_nu_emis_calculator"))) {
        dialogs().message(QStringLiteral("Stergerea datei listarii,are sens doar pentru facturile emise pe calculator!"));
        return false;
    }
    const bool drept = w.conn()
                           .scalar(QStringLiteral("select da_nu_modif_data_listare from emitent where emitent = :e"),
                                   {{QStringLiteral("e"), Value(w.profile().gEmitent)}})
                           .asBool();
    if (!drept) {
        dialogs().message(bonCasa ? QStringLiteral("Nu aveti drepturi pentru stergere data listare BCasa!")
                                  : QStringLiteral("Nu aveti drepturi pentru stergere data listare factura!"));
        return false;
    }
    try {
        Transaction t(w.conn());
        h.edit();
        h.setValue(bonCasa ? QStringLiteral("data_inchidere") : QStringLiteral("data_listare"), Value());
        h.post();
        const DocumentKey k = w.key();
        w.conn().execCommand(QStringLiteral("insert into actiuni_baza_date (actiune, emitent, data_doc, tip_doc, nr_doc, "
                                            "eu_punct_lucru) values ('stergere data listare', :e, :d, :t, :n, :pl)"),
                             {{QStringLiteral("e"), Value(w.profile().gEmitent)},
                              {QStringLiteral("d"), Value(k.dataDoc)},
                              {QStringLiteral("t"), Value(k.tipDoc)},
                              {QStringLiteral("n"), Value(k.nrDoc)},
                              {QStringLiteral("pl"), h.value(QStringLiteral("eu_punct_lucru"))}});
        t.commit();
    } catch (const std::exception& e) {
        if (h.isEditing()) h.cancel();
        dialogs().message(QString::fromUtf8(e.what()), MessageKind::Error);
        return false;
    }
    w.refreshHeader();
    return true;
}

void addPrintCommands(DocEditorSpec& s) {
    s.commands << DocCommand{QStringLiteral("Print"), false, [](TDocEditorWindow& w) { printInvoice(w, Listare::Print); }}
               << DocCommand{QStringLiteral("Preview"), false, [](TDocEditorWindow& w) { printInvoice(w, Listare::Preview); }}
               << DocCommand{QStringLiteral("AlteRapoarte Print"), false,
                             [](TDocEditorWindow& w) { printInvoice(w, Listare::AltRaport); }}
               << DocCommand{QStringLiteral("Mail"), false, [](TDocEditorWindow& w) { trimiteMail(w); }}
               << DocCommand{QStringLiteral("Vezi XML"), false, [](TDocEditorWindow& w) { veziXml(w); }};
    s.menu << DocCommand{QStringLiteral("Transmitere e-Factura la ANAF"), false,
                         [](TDocEditorWindow& w) { transmiteEFactura(w); }}
           << DocCommand{QStringLiteral("Stergere data listare Factura (pentru utilizatori autorizati)"), false,
                         [](TDocEditorWindow& w) { stergereDataListare(w, false); }}
           << DocCommand{QStringLiteral("Stergere data listare BCasa (pentru utilizatori autorizati)"), false,
                         [](TDocEditorWindow& w) { stergereDataListare(w, true); }};
    addReceiptCommands(s);
}

} // namespace qir::invoices

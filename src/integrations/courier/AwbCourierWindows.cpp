#include "integrations/courier/AwbCourierWindows.h"
#include "app/families/CodeListWindow.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Result.h"
#include "core/Session.h"
#include "core/SqlCatalog.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qir {

namespace {

const QString kNemoAccounts = QStringLiteral(
    "select id, coalesce(nume_eu, '') from firma_servicii_web where firma = 'NemoExpres' order by client_id, id");
const QString kLocalityPostalCode = QStringLiteral(
    "select cod_postal_localitate from localitate_judet_tara where localitate = :localitate and judet = :judet "
    "order by cod_postal_localitate limit 1");
const QString kArticlesText =
    QStringLiteral("select varticol from o_awb_articole_concatenat(:pdatadoc, :ptipdoc, :pnrdoc)");
// the own company as the sender of a Memex shipment
const QString kOwnCompany = QStringLiteral(
    "select eu, telefon, fax, email_adr, localit, cod_postal_adresa, strada, nr_strada, bloc, scara, etaj, apt, sector "
    "from eu limit 1");
// a document, or its base document, whose remarks ask for payment on delivery
const QString kPaidOnDelivery = QStringLiteral(
    "select exists (select from doc d left join doc b on (b.data_doc, b.tip_doc, b.nr_doc) = (d.data_doc_baza, "
    "d.tip_doc_baza, d.nr_doc_baza) where (d.data_doc, d.tip_doc, d.nr_doc) = (:pdata_doc, :ptip_doc, :pnr_doc) and "
    "(d.obs_txt ilike '%Plateste la livrare%' or lower(d.obs_txt) = 'plata ramburs' or "
    "b.obs_txt ilike '%Plateste la livrare%' or lower(b.obs_txt) = 'plata ramburs'))");
const QString kLogMemex = QStringLiteral("insert into log_soap_memex (actiune, xml) values (:actiune, :xml)");

QIR_SQL_STATEMENT("integrations", "courier/nemoAccounts", kNemoAccounts)
QIR_SQL_STATEMENT("integrations", "courier/localityPostalCode", kLocalityPostalCode)
QIR_SQL_STATEMENT("integrations", "courier/o_awb_articole_concatenat", kArticlesText)
QIR_SQL_STATEMENT("integrations", "courier/ownCompanySender", kOwnCompany)
QIR_SQL_STATEMENT("integrations", "courier/paidOnDelivery", kPaidOnDelivery)
QIR_SQL_STATEMENT("integrations", "courier/logMemex", kLogMemex)

Connection& conn(const Form& f) {
    Connection* c = f.roleConnection(ConnectionRole::PgConn);
    if (!c) throw UserError(QStringLiteral("Fereastra nu are conexiune la baza de date"));
    return *c;
}

// the locality picker: its locality and county (and postal code) into the edits named
void pickLocality(TAwbSendWindow& w, const QString& localitate, const QString& judet, const QString& codPostal = {}) {
    const std::optional<PickedRow> row = pick({win::Tfrmlocalitate_judet_tara});
    if (!row) return;
    w.setText(localitate, row->value(QStringLiteral("localitate")).asString());
    w.setText(judet, row->value(QStringLiteral("judet")).asString());
    if (!codPostal.isEmpty()) w.setText(codPostal, row->value(QStringLiteral("cod_postal_localitate")).asString());
}

QString remarkOf(const DocumentLineRef& d) {
    return d.tipDoc + QStringLiteral(" nr.") + d.nrDoc + QStringLiteral(" din ") +
           d.dataDoc.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ');
}

} // namespace

void logMemexMessage(Connection& c, const QString& actiune, const QByteArray& xml) {
    c.exec(kLogMemex,
           {{QStringLiteral("actiune"), Value(actiune)}, {QStringLiteral("xml"), Value(QString::fromUtf8(xml))}});
}

// ------------------------------------------------------------ UrgentCurier

TfrmAWB_URGENT_Trimite::TfrmAWB_URGENT_Trimite(QWidget* parent)
    : TAwbSendWindow(QStringLiteral("frmAWB_URGENT_Trimite"), QStringLiteral("AWB URGENT"), parent) {
    const auto locality = [this] { pickLocality(*this, QStringLiteral("Localitate"), QStringLiteral("Judet")); };
    for (const char* c : {"Persoana de Contact", "Judet", "Localitate", "Strada", "Numar", "Adresa", "Email", "Telefon",
                          "Observatii", "ContinutColet"})
        addEdit(QString::fromLatin1(c),
                QLatin1String(c) == QLatin1String("Localitate") ? locality : std::function<void()>());
    cbSambata = new QCheckBox(this);
    cbSambata->setObjectName(QStringLiteral("Livrare Sambata"));
    m_form->addRow(QStringLiteral("Livrare Sambata"), cbSambata);
    for (const char* c :
         {"NumarColete", "NumarPlicuri", "GreutateTotala", "ValoareDeclarata", "Ramburs", "CinePlateste"})
        addEdit(QString::fromLatin1(c));
    m_form->addRow(QString(), new QLabel(QStringLiteral("Se va scrie 1 (cand plateste cel care trimite) sau 2 (cand "
                                                        "plateste cel care primeste)"),
                                         this));
    addButtons();
    resize(520, 640);
}

UrgentShipment TfrmAWB_URGENT_Trimite::shipment() const {
    UrgentShipment s;
    s.partener = m_partener;
    s.persoanaContact = text(QStringLiteral("Persoana de Contact"));
    s.judet = text(QStringLiteral("Judet"));
    s.localitate = text(QStringLiteral("Localitate"));
    s.strada = text(QStringLiteral("Strada"));
    s.nrStrada = text(QStringLiteral("Numar"));
    s.adresa = text(QStringLiteral("Adresa"));
    s.email = text(QStringLiteral("Email"));
    s.telefon = text(QStringLiteral("Telefon"));
    s.obs = text(QStringLiteral("Observatii"));
    s.continut = text(QStringLiteral("ContinutColet"));
    s.sambata = cbSambata->isChecked();
    s.nrColete = text(QStringLiteral("NumarColete"));
    s.nrPlicuri = text(QStringLiteral("NumarPlicuri"));
    s.greutate = text(QStringLiteral("GreutateTotala"));
    s.valoareDeclarata = text(QStringLiteral("ValoareDeclarata"));
    s.ramburs = text(QStringLiteral("Ramburs"));
    s.cinePlateste = text(QStringLiteral("CinePlateste"));
    return s;
}

void TfrmAWB_URGENT_Trimite::FormShow() {
    cbProfil->setCurrentIndex(params.clientDen == QLatin1String("Vanzari") ? 0 : 1);
    setDocLine();
    btnScrie->setEnabled(true);
    btnVizualizeaza->setEnabled(false);
    numar_awb.clear();
    const AwbFlow flow(conn(*this), params.doc);
    const AwbRecipient r = flow.recipient();
    m_partener = r.nume;
    setText(QStringLiteral("Persoana de Contact"), r.persoanaContact);
    setText(QStringLiteral("Judet"), r.judet);
    setText(QStringLiteral("Localitate"), r.localitate);
    setText(QStringLiteral("Strada"), r.strada);
    setText(QStringLiteral("Numar"), r.nrStrada);
    setText(QStringLiteral("Adresa"), r.adresa);
    setText(QStringLiteral("Email"), r.email);
    setText(QStringLiteral("Telefon"), r.telefon);
    setText(QStringLiteral("Observatii"), remarkOf(params.doc));
    setText(QStringLiteral("NumarColete"), QStringLiteral("1"));
    setText(QStringLiteral("NumarPlicuri"), QStringLiteral("0"));
    const QString g = flow.values().greutate;
    setText(QStringLiteral("GreutateTotala"), g.isEmpty() ? QStringLiteral("0") : g);
    setText(QStringLiteral("ValoareDeclarata"), QStringLiteral("0"));
    setText(QStringLiteral("Ramburs"), flow.cashOnDelivery());
    setText(QStringLiteral("CinePlateste"), QStringLiteral("1"));
}

void TfrmAWB_URGENT_Trimite::send() {
    if (m_client.busy()) return;
    const UrgentShipment s = shipment();
    // the values are checked before the account is read
    if (const QString r = UrgentCurierClient::refusal(s); !r.isEmpty()) {
        dialogs().message(r, MessageKind::Error);
        return;
    }
    const CourierAccount a = readCourierAccount(conn(*this), kUrgentCurier, profile());
    btnScrie->setEnabled(false);
    m_client.issue(a, s, [this](const CourierOutcome& o) {
        btnScrie->setEnabled(!o.ok);
        concluded(kUrgentCurier, o, QString(), QString());
    });
}

// -------------------------------------------------------------- NemoExpres

TfrmAWB_NEMO_Trimite::TfrmAWB_NEMO_Trimite(QWidget* parent)
    : TAwbSendWindow(QStringLiteral("frmAWB_NEMO_Trimite"), QStringLiteral("AWB NEMO"), parent) {
    cbNumeEu = new QComboBox(this);
    cbNumeEu->setObjectName(QStringLiteral("NumeEu"));
    m_form->addRow(QStringLiteral("NumeEu"), cbNumeEu);
    const auto locality = [this] {
        pickLocality(*this, QStringLiteral("Localitate"), QStringLiteral("Judet"), QStringLiteral("CodPostal"));
    };
    for (const char* c : {"Destinatar",
                          "Persoana de Contact",
                          "Judet",
                          "Localitate",
                          "Strada",
                          "Numar",
                          "CodPostal",
                          "Adresa",
                          "Telefon",
                          "Email",
                          "TipLivrare",
                          "NumarPlicuri",
                          "NumarColete",
                          "NumarPaleti",
                          "Greutate(kg)",
                          "Volum(mc)",
                          "Platitor",
                          "ModPlataLaLivrare",
                          "Banca",
                          "IBAN",
                          "ValoareDeclarata",
                          "Ramburs",
                          "ContinutColet",
                          "ConditiiSpeciale",
                          "Observatii",
                          "Extra1",
                          "Extra2"})
        addEdit(QString::fromLatin1(c),
                QLatin1String(c) == QLatin1String("Localitate") ? locality : std::function<void()>());
    edit(QStringLiteral("Destinatar"))->setReadOnly(true);
    m_form->addRow(QString(), new QLabel(QStringLiteral("NDD=NEXT DAY DELIVERY , SDD=SAME DAY DELIVERY\n"
                                                        "EXP=Expeditor , DEST=Destinatar\n"
                                                        "CASH=Numerar , CONT=Cont Colector, BO=Bilet la Ordin, "
                                                        "CEC=Fila CEC, BOCEC=Bilet la Ordin sau Fila CEC\n"
                                                        "RDOC=Retur documente , SAT=Saturday delivery, MON=Monday "
                                                        "delivery, OFFICE=Office delivery"),
                                         this));
    auto* cauta = new QPushButton(QStringLiteral("Cauta"), this);
    cauta->setObjectName(QStringLiteral("Cauta"));
    connect(cauta, &QPushButton::clicked, this, [this] { cautaCodPostal(); });
    auto* extrage = new QPushButton(QStringLiteral("ExtrageNumar"), this);
    extrage->setObjectName(QStringLiteral("ExtrageNumar"));
    connect(extrage, &QPushButton::clicked, this, [this] { extrageNumar(); });
    addButtons({cauta, extrage});
    resize(560, 820);
}

NemoShipment TfrmAWB_NEMO_Trimite::shipment() const {
    NemoShipment s;
    s.recipient = m_destinatar;
    s.contactPerson = text(QStringLiteral("Persoana de Contact"));
    s.postalCode = text(QStringLiteral("CodPostal"));
    s.address = text(QStringLiteral("Adresa"));
    s.phone = text(QStringLiteral("Telefon"));
    s.email = text(QStringLiteral("Email"));
    s.serviceType = text(QStringLiteral("TipLivrare"));
    s.envelopeNr = text(QStringLiteral("NumarPlicuri"));
    s.packageNr = text(QStringLiteral("NumarColete"));
    s.palletNr = text(QStringLiteral("NumarPaleti"));
    s.weight = text(QStringLiteral("Greutate(kg)"));
    s.volume = text(QStringLiteral("Volum(mc)"));
    s.payer = text(QStringLiteral("Platitor"));
    s.codType = text(QStringLiteral("ModPlataLaLivrare"));
    s.cashOnDelivery = text(QStringLiteral("Ramburs"));
    s.bank = text(QStringLiteral("Banca"));
    s.iban = text(QStringLiteral("IBAN"));
    s.declaredValue = text(QStringLiteral("ValoareDeclarata"));
    s.content = text(QStringLiteral("ContinutColet"));
    s.specialConditions = text(QStringLiteral("ConditiiSpeciale"));
    s.observations = text(QStringLiteral("Observatii"));
    s.extra1 = text(QStringLiteral("Extra1"));
    s.extra2 = text(QStringLiteral("Extra2"));
    return s;
}

void TfrmAWB_NEMO_Trimite::FormShow() {
    if (cbNumeEu->count() == 0) {
        const Result r = conn(*this).exec(kNemoAccounts);
        for (int i = 0; i < r.rowCount(); ++i) cbNumeEu->addItem(r.value(i, 1).asString(), r.value(i, 0).asInt64());
        cbNumeEu->setCurrentIndex(cbNumeEu->count() ? 0 : -1);
    }
    cbProfil->setCurrentIndex(params.clientDen == QLatin1String("Vanzari") ? 0 : 1);
    setDocLine();
    btnScrie->setEnabled(true);
    btnVizualizeaza->setEnabled(false);
    numar_awb.clear();
    const AwbFlow flow(conn(*this), params.doc);
    const AwbRecipient r = flow.recipient();
    const AwbSelectionValues v = flow.values();
    const AwbBankAccount b = AwbFlow::defaultBank(conn(*this));
    m_destinatar = r.nume;
    setText(QStringLiteral("Destinatar"), r.nume);
    setText(QStringLiteral("Persoana de Contact"), r.persoanaContact);
    setText(QStringLiteral("Judet"), r.judet);
    setText(QStringLiteral("Localitate"), r.localitate);
    setText(QStringLiteral("Strada"), r.strada);
    setText(QStringLiteral("Numar"), r.nrStrada);
    setText(QStringLiteral("CodPostal"), r.codPostal);
    // the street and number travel in the address (the courier takes no other field for them)
    setText(QStringLiteral("Adresa"), QStringList{r.strada, r.nrStrada, r.adresa}.join(QLatin1Char(' ')).trimmed());
    setText(QStringLiteral("Telefon"), r.telefon);
    setText(QStringLiteral("Email"), r.email);
    setText(QStringLiteral("TipLivrare"), QStringLiteral("NDD"));
    setText(QStringLiteral("NumarPlicuri"), QStringLiteral("0"));
    setText(QStringLiteral("NumarColete"), QStringLiteral("1"));
    setText(QStringLiteral("NumarPaleti"), QStringLiteral("0"));
    setText(QStringLiteral("Greutate(kg)"), v.greutate.isEmpty() ? QStringLiteral("0") : v.greutate);
    setText(QStringLiteral("Volum(mc)"), QStringLiteral("0"));
    setText(QStringLiteral("Platitor"), QStringLiteral("EXP"));
    setText(QStringLiteral("ModPlataLaLivrare"), QStringLiteral("CONT"));
    setText(QStringLiteral("Banca"), b.banca);
    setText(QStringLiteral("IBAN"), b.iban);
    setText(QStringLiteral("ValoareDeclarata"), QStringLiteral("0"));
    setText(QStringLiteral("Ramburs"), flow.cashOnDelivery());
    setText(QStringLiteral("ContinutColet"), v.continut);
    setText(QStringLiteral("ConditiiSpeciale"), QString());
    setText(QStringLiteral("Observatii"), remarkOf(params.doc));
}

void TfrmAWB_NEMO_Trimite::cautaCodPostal() {
    const Result r = conn(*this).exec(kLocalityPostalCode,
                                      {{QStringLiteral("localitate"), Value(text(QStringLiteral("Localitate")))},
                                       {QStringLiteral("judet"), Value(text(QStringLiteral("Judet")))}});
    setText(QStringLiteral("CodPostal"), r.rowCount() ? r.value(0, 0).asString() : QString());
}

void TfrmAWB_NEMO_Trimite::extrageNumar() {
    QString digits;
    for (const QChar c : text(QStringLiteral("Telefon")))
        if (c.isDigit()) digits += c;
    setText(QStringLiteral("Telefon"), digits);
}

CourierAccount TfrmAWB_NEMO_Trimite::account() {
    if (cbNumeEu->currentIndex() > 0) return readCourierAccount(conn(*this), cbNumeEu->currentData().toLongLong());
    try {
        return readCourierAccount(conn(*this), kNemoExpres, profile());
    } catch (const UserError&) {
        throw UserError(QStringLiteral("in tabela firma_servicii_web nu exista client_den=") + profile());
    }
}

void TfrmAWB_NEMO_Trimite::send() {
    if (m_client.busy()) return;
    const NemoShipment s = shipment();
    if (const QString r = NemoExpresClient::refusal(s); !r.isEmpty()) {
        dialogs().message(r, MessageKind::Error);
        return;
    }
    const CourierAccount a = account();
    btnScrie->setEnabled(false);
    m_client.issue(a, s, [this](const CourierOutcome& o) {
        btnScrie->setEnabled(!o.ok);
        concluded(kNemoExpres, o, QStringLiteral("Standard"), QString());
    });
}

// ------------------------------------------------------------------- Memex

TfrmAWB_Memex_Trimite::TfrmAWB_Memex_Trimite(QWidget* parent)
    : TAwbSendWindow(QStringLiteral("frmAWB_Memex_Trimite"), QStringLiteral("AWB Memex"), parent) {
    cbProfil->clear();
    cbProfil->addItem(QStringLiteral("Vanzari")); // Memex ships from the sales account
    const QString to = QStringLiteral("Date destinatar"), from = QStringLiteral("Date Expeditor");
    m_form->addRow(new QLabel(to, this));
    for (const char* c :
         {"Nume", "Persoana contact", "Telefon", "Fax", "Cod Postal", "Judet", "Email", "Localitate", "Adresa"}) {
        const QString cap = QString::fromLatin1(c);
        const bool pick = cap == QLatin1String("Judet") || cap == QLatin1String("Localitate");
        addEdit(cap, pick ? std::function<void()>(
                                [this] { pickLocality(*this, QStringLiteral("Localitate"), QStringLiteral("Judet")); })
                          : std::function<void()>());
    }
    m_form->addRow(new QLabel(from, this));
    for (const char* c :
         {"Nume", "Persoana contact", "Telefon", "Fax", "Email", "Judet", "Localitate", "Cod Postal", "Adresa"}) {
        const QString cap = QString::fromLatin1(c);
        const bool pick = cap == QLatin1String("Judet") || cap == QLatin1String("Localitate");
        addEdit(sender(cap), pick ? std::function<void()>([this] {
                    pickLocality(*this, sender(QStringLiteral("Localitate")), sender(QStringLiteral("Judet")));
                })
                                  : std::function<void()>());
    }
    cbServiceId = new QComboBox(this);
    cbServiceId->setObjectName(QStringLiteral("ServiceId"));
    cbServiceId->addItem(QString());
    cbServiceId->addItems(MemexClient::serviceIds());
    m_form->addRow(QStringLiteral("ServiceId"), cbServiceId);
    m_form->addRow(QString(),
                   new QLabel(QStringLiteral("38=National Strandard, 112=Express 6h Bucuresti, 113=Express 2h "
                                             "Bucuresti, 121=Loco Standard"),
                              this));
    for (const char* c : {"Greutate Kg", "D(lungime) cm", "W(inaltime) cm", "S(latime) cm", "Nr Colete", "Type",
                          "Ramburs", "Valoare Asigurare", "Continut"})
        addEdit(QString::fromLatin1(c));
    edit(QStringLiteral("Type"))->setReadOnly(true);
    m_client.logger = [this](const QString& actiune, const QByteArray& xml) {
        try {
            logMemexMessage(conn(*this), actiune, xml);
        } catch (const DbError& e) {
            dialogs().message(e.message(), MessageKind::Error);
        }
    };
    addButtons();
    resize(560, 900);
}

MemexShipment TfrmAWB_Memex_Trimite::shipment() const {
    MemexShipment s;
    s.serviceId = cbServiceId->currentText();
    const auto block = [this](const std::function<QString(const QString&)>& cap) {
        MemexLocation l;
        l.name = text(cap(QStringLiteral("Nume")));
        l.address = text(cap(QStringLiteral("Adresa")));
        l.city = text(cap(QStringLiteral("Localitate")));
        l.postCode = text(cap(QStringLiteral("Cod Postal")));
        l.person = text(cap(QStringLiteral("Persoana contact")));
        l.contact = text(cap(QStringLiteral("Telefon")));
        l.email = text(cap(QStringLiteral("Email")));
        return l;
    };
    s.shipTo = block([](const QString& c) { return c; });
    s.shipFrom = block([](const QString& c) { return sender(c); });
    s.weight = text(QStringLiteral("Greutate Kg"));
    s.d = text(QStringLiteral("D(lungime) cm"));
    s.w = text(QStringLiteral("W(inaltime) cm"));
    s.s = text(QStringLiteral("S(latime) cm"));
    s.nrParcels = text(QStringLiteral("Nr Colete"));
    s.amount = text(QStringLiteral("Ramburs"));
    s.insurance = text(QStringLiteral("Valoare Asigurare"));
    s.content = text(QStringLiteral("Continut"));
    return s;
}

void TfrmAWB_Memex_Trimite::FormShow() {
    cbProfil->setCurrentIndex(0);
    setDocLine();
    btnScrie->setEnabled(true);
    btnVizualizeaza->setEnabled(false);
    numar_awb.clear();
    Connection& c = conn(*this);
    const AwbFlow flow(c, params.doc);
    const AwbRecipient r = flow.recipient();
    setText(QStringLiteral("Nume"), r.nume);
    setText(QStringLiteral("Fax"), QString());
    setText(QStringLiteral("Judet"), r.judet);
    setText(QStringLiteral("Localitate"), r.localitate);
    setText(QStringLiteral("Adresa"), QStringList{r.strada, r.nrStrada, r.adresa}.join(QLatin1Char(' ')).trimmed());
    setText(QStringLiteral("Persoana contact"), r.persoanaContact);
    setText(QStringLiteral("Telefon"), r.telefon);
    setText(QStringLiteral("Fax"), r.telefon);
    // a delivery address has no e-mail of its own: the partner's
    setText(QStringLiteral("Email"), r.email.isEmpty() ? r.partenerEmail : r.email);
    setText(QStringLiteral("Cod Postal"), r.codPostal);
    const Result eu = c.exec(kOwnCompany);
    const auto own = [&eu](const char* f) {
        return eu.rowCount() ? eu.value(0, QString::fromLatin1(f)).asString().trimmed() : QString();
    };
    setText(sender(QStringLiteral("Nume")), own("eu"));
    setText(sender(QStringLiteral("Persoana contact")), Form::profile().gEmitent);
    setText(sender(QStringLiteral("Telefon")), own("telefon"));
    setText(sender(QStringLiteral("Fax")), own("fax"));
    setText(sender(QStringLiteral("Email")), own("email_adr"));
    setText(sender(QStringLiteral("Judet")), own("localit"));
    setText(sender(QStringLiteral("Localitate")), own("localit"));
    setText(sender(QStringLiteral("Cod Postal")), own("cod_postal_adresa"));
    QStringList adresa;
    for (const char* f : {"strada", "nr_strada", "bloc", "scara", "etaj", "apt"})
        if (const QString v = own(f); !v.isEmpty()) adresa << v;
    if (const QString sector = own("sector"); !sector.isEmpty()) adresa << QStringLiteral("sector") + sector;
    setText(sender(QStringLiteral("Adresa")), adresa.join(QStringLiteral(", ")));
    const Params key = {{QStringLiteral("pdatadoc"), Value(params.doc.dataDoc)},
                        {QStringLiteral("ptipdoc"), Value(params.doc.tipDoc)},
                        {QStringLiteral("pnrdoc"), Value(params.doc.nrDoc)}};
    setText(QStringLiteral("Continut"), c.scalar(kArticlesText, key).asString().left(80));
    setText(QStringLiteral("Type"), QStringLiteral("Package"));
    cbServiceId->setCurrentIndex(0);
    setText(QStringLiteral("Nr Colete"), QStringLiteral("1"));
    const AwbSelectionValues v = flow.values();
    const std::optional<Decimal> g = Decimal::tryParse(v.greutate);
    setText(QStringLiteral("Greutate Kg"), g && g->sign() > 0 ? v.greutate : QStringLiteral("1"));
    for (const char* d : {"D(lungime) cm", "W(inaltime) cm", "S(latime) cm"})
        setText(QString::fromLatin1(d), QStringLiteral("1"));
    const bool cod = c.scalar(kPaidOnDelivery, {{QStringLiteral("pdata_doc"), Value(params.doc.dataDoc)},
                                                {QStringLiteral("ptip_doc"), Value(params.doc.tipDoc)},
                                                {QStringLiteral("pnr_doc"), Value(params.doc.nrDoc)}})
                         .asBool();
    setText(QStringLiteral("Ramburs"), cod ? v.ramburs : QStringLiteral("0"));
    setText(QStringLiteral("Valoare Asigurare"), QStringLiteral("0"));
}

void TfrmAWB_Memex_Trimite::send() {
    if (m_client.busy()) return;
    const MemexShipment s = shipment();
    if (const QString r = MemexClient::refusal(s); !r.isEmpty()) {
        dialogs().message(r, MessageKind::Error);
        return;
    }
    // Memex ships from the sales account whatever the caller's profile
    const CourierAccount a = readCourierAccount(conn(*this), kMemex, QStringLiteral("Vanzari"));
    btnScrie->setEnabled(false);
    m_client.create(a, s, [this, s](const CourierOutcome& o) {
        btnScrie->setEnabled(!o.ok);
        concluded(kMemex, o, s.serviceId.trimmed(), QString());
    });
}

QIR_REGISTER_WINDOW(TfrmAWB_URGENT_Trimite)
QIR_REGISTER_WINDOW(TfrmAWB_NEMO_Trimite)
QIR_REGISTER_WINDOW(TfrmAWB_Memex_Trimite)

} // namespace qir

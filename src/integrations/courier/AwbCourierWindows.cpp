/*
 * Provides three windows that prepare a courier shipment from a document and send it, for
 * UrgentCurier, NemoExpres and Memex. They follow one path: FormShow fills the edits with
 * proposals from the document's recipient and values, the operator corrects them, shipment()
 * gathers the edits into the courier's structure, and send() hands issueNote the refusal check, a
 * way to read the account and the client call. Field tables tie captions to shipment and recipient
 * members, so the same table drives building, proposing and reading. The document key must be set
 * before FormShow, which also stores the names that shipment() later takes from members instead of
 * edits.
 */
#include "integrations/courier/AwbCourierWindows.h"
#include "app/families/CodeListWindow.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Result.h"
#include "core/Session.h"
#include "core/SqlCatalog.h"
#include "core/DocumentKeyParams.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qir {

namespace {

// FormShow reads these columns by position, id first and name second, so their order must hold.
// The coalesce turns a missing name into an empty text, and the order decides which account stands
// at index 0, a position account() treats specially.
const QString kNemoAccounts = QStringLiteral(
    "select id, coalesce(nume_eu, '') from firma_servicii_web where firma = 'NemoExpres' order by client_id, id");
// A locality can have several postal codes; the ordering makes the choice repeatable by taking the
// lowest.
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

// the locality picker: its locality and county (and postal code) into the edits named
void pickLocality(TAwbSendWindow& w, const QString& localitate, const QString& judet, const QString& codPostal = {}) {
    // Without a picked row the edits keep their texts. The postal code is written only when the
    // caller names an edit for it, as the NemoExpres window does.
    const std::optional<PickedRow> row = pick({win::Tfrmlocalitate_judet_tara});
    if (!row) return;
    w.setText(localitate, row->value(QStringLiteral("localitate")).asString());
    w.setText(judet, row->value(QStringLiteral("judet")).asString());
    if (!codPostal.isEmpty()) w.setText(codPostal, row->value(QStringLiteral("cod_postal_localitate")).asString());
}

// Type FAC and number 12 give "FAC nr.12 din ", then the day, month and year, then a closing
// blank.
QString remarkOf(const DocumentLineRef& d) {
    return d.tipDoc + QStringLiteral(" nr.") + d.nrDoc + QStringLiteral(" din ") +
           d.dataDoc.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ');
}

} // namespace

// The bytes are decoded as UTF-8 to be stored as text. A failed insert raises to the caller; the
// Memex window's logger catches it there.
void logMemexMessage(Connection& c, const QString& actiune, const QByteArray& xml) {
    c.exec(kLogMemex,
           {{QStringLiteral("actiune"), Value(actiune)}, {QStringLiteral("xml"), Value(QString::fromUtf8(xml))}});
}

// ------------------------------------------------------------ UrgentCurier

namespace {

using R = AwbRecipient;
using U = UrgentShipment;

// the recipient and what is shipped, before and after "Livrare Sambata"
const AwbFields<U> kUrgentRecipient = {{"Persoana de Contact", &U::persoanaContact, &R::persoanaContact},
                                       {"Judet", &U::judet, &R::judet},
                                       {"Localitate", &U::localitate, &R::localitate},
                                       {"Strada", &U::strada, &R::strada},
                                       {"Numar", &U::nrStrada, &R::nrStrada},
                                       {"Adresa", &U::adresa, &R::adresa},
                                       {"Email", &U::email, &R::email},
                                       {"Telefon", &U::telefon, &R::telefon},
                                       {"Observatii", &U::obs},
                                       {"ContinutColet", &U::continut}};
// Entries with nullptr as the recipient member have no source in the recipient and rely on the
// initial text given, if there is one. Captions also serve as keys: FormShow writes GreutateTotala
// and Ramburs by name, so a caption changed here must be changed there too.
const AwbFields<U> kUrgentParcels = {{"NumarColete", &U::nrColete, nullptr, "1"},
                                     {"NumarPlicuri", &U::nrPlicuri, nullptr, "0"},
                                     {"GreutateTotala", &U::greutate},
                                     {"ValoareDeclarata", &U::valoareDeclarata, nullptr, "0"},
                                     {"Ramburs", &U::ramburs},
                                     {"CinePlateste", &U::cinePlateste, nullptr, "1"}};

} // namespace

// Rows appear in the order they are added, which is why the edits come from two tables with the
// Saturday check box between them. The box belongs to neither table, so shipment() has to read it
// on its own.
TfrmAWB_URGENT_Trimite::TfrmAWB_URGENT_Trimite(QWidget* parent)
    : TAwbSendWindow(QStringLiteral("frmAWB_URGENT_Trimite"), QStringLiteral("AWB URGENT"), parent) {
    addEdits(kUrgentRecipient, {{QStringLiteral("Localitate"), [this] {
                                     pickLocality(*this, QStringLiteral("Localitate"), QStringLiteral("Judet"));
                                 }}});
    cbSambata = new QCheckBox(this);
    cbSambata->setObjectName(QStringLiteral("Livrare Sambata"));
    m_form->addRow(QStringLiteral("Livrare Sambata"), cbSambata);
    addEdits(kUrgentParcels);
    m_form->addRow(QString(), new QLabel(QStringLiteral("Se va scrie 1 (cand plateste cel care trimite) sau 2 (cand "
                                                        "plateste cel care primeste)"),
                                         this));
    addButtons();
    resize(520, 640);
}

// The partner's name has no edit in this window; it comes from m_partener, which FormShow sets, so
// FormShow must have run before a shipment is gathered.
UrgentShipment TfrmAWB_URGENT_Trimite::shipment() const {
    UrgentShipment s;
    s.partener = m_partener;
    readInto(kUrgentRecipient, s);
    readInto(kUrgentParcels, s);
    s.sambata = cbSambata->isChecked();
    return s;
}

// Proposes everything afresh from the document in params.doc. The table-driven proposals come
// first and the single setText calls after them, so the remark, weight and cash on delivery
// computed for this document are what remains in the edits.
void TfrmAWB_URGENT_Trimite::FormShow() {
    cbProfil->setCurrentIndex(callerProfileIndex());
    startProposal();
    const AwbFlow flow(awbConnection(*this), params.doc);
    const AwbRecipient r = flow.recipient();
    m_partener = r.nume;
    propose(kUrgentRecipient, r);
    propose(kUrgentParcels, r);
    setText(QStringLiteral("Observatii"), remarkOf(params.doc));
    // A document without a weight is proposed with 0 instead of an empty edit.
    const QString g = flow.values().greutate;
    setText(QStringLiteral("GreutateTotala"), g.isEmpty() ? QStringLiteral("0") : g);
    setText(QStringLiteral("Ramburs"), flow.cashOnDelivery());
}

// The edits are gathered once, and the call to the client holds its own copy of the shipment, so
// what was checked by refusal() is what goes out even if an edit changes meanwhile. The account is
// read only when issueNote calls the function given for it.
void TfrmAWB_URGENT_Trimite::send() {
    const UrgentShipment s = shipment();
    issueNote(
        kUrgentCurier, UrgentCurierClient::refusal(s),
        [this] { return readCourierAccount(awbConnection(*this), kUrgentCurier, profile()); },
        [this, s](const CourierAccount& a, const CourierClient::Done& done) { m_client.issue(a, s, done); }, QString());
}

// -------------------------------------------------------------- NemoExpres

namespace {

using N = NemoShipment;

// Entries with nullptr as the shipment member are shown and proposed but not copied by readInto.
// The recipient's name reaches the shipment through m_destinatar, and the street travels inside
// Adresa, which FormShow composes. Judet and Localitate serve the postal code search in
// cautaCodPostal().
const AwbFields<N> kNemoFields = {{"Destinatar", nullptr, &R::nume},
                                  {"Persoana de Contact", &N::contactPerson, &R::persoanaContact},
                                  {"Judet", nullptr, &R::judet},
                                  {"Localitate", nullptr, &R::localitate},
                                  {"Strada", nullptr, &R::strada},
                                  {"Numar", nullptr, &R::nrStrada},
                                  {"CodPostal", &N::postalCode, &R::codPostal},
                                  {"Adresa", &N::address},
                                  {"Telefon", &N::phone, &R::telefon},
                                  {"Email", &N::email, &R::email},
                                  {"TipLivrare", &N::serviceType, nullptr, "NDD"},
                                  {"NumarPlicuri", &N::envelopeNr, nullptr, "0"},
                                  {"NumarColete", &N::packageNr, nullptr, "1"},
                                  {"NumarPaleti", &N::palletNr, nullptr, "0"},
                                  {"Greutate(kg)", &N::weight},
                                  {"Volum(mc)", &N::volume, nullptr, "0"},
                                  {"Platitor", &N::payer, nullptr, "EXP"},
                                  {"ModPlataLaLivrare", &N::codType, nullptr, "CONT"},
                                  {"Banca", &N::bank},
                                  {"IBAN", &N::iban},
                                  {"ValoareDeclarata", &N::declaredValue, nullptr, "0"},
                                  {"Ramburs", &N::cashOnDelivery},
                                  {"ContinutColet", &N::content},
                                  {"ConditiiSpeciale", &N::specialConditions, nullptr, ""},
                                  {"Observatii", &N::observations},
                                  {"Extra1", &N::extra1},
                                  {"Extra2", &N::extra2}};

} // namespace

TfrmAWB_NEMO_Trimite::TfrmAWB_NEMO_Trimite(QWidget* parent)
    : TAwbSendWindow(QStringLiteral("frmAWB_NEMO_Trimite"), QStringLiteral("AWB NEMO"), parent) {
    cbNumeEu = new QComboBox(this);
    cbNumeEu->setObjectName(QStringLiteral("NumeEu"));
    m_form->addRow(QStringLiteral("NumeEu"), cbNumeEu);
    // Unlike in the UrgentCurier window, picking a locality here also fills the postal code, since
    // this shipment carries one.
    addEdits(kNemoFields, {{QStringLiteral("Localitate"), [this] {
                                pickLocality(*this, QStringLiteral("Localitate"), QStringLiteral("Judet"),
                                             QStringLiteral("CodPostal"));
                            }}});
    // shipment() sends m_destinatar and not this edit, so the edit is locked to keep the name
    // shown equal to the name sent.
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

// The recipient's name is set separately because its table entry has no shipment member; the value
// is the one FormShow stored.
NemoShipment TfrmAWB_NEMO_Trimite::shipment() const {
    NemoShipment s;
    s.recipient = m_destinatar;
    readInto(kNemoFields, s);
    return s;
}

void TfrmAWB_NEMO_Trimite::FormShow() {
    // The accounts are loaded only while the list is empty, so showing the window again neither
    // doubles the entries nor resets the account chosen before. If the query returned no rows, the
    // next show asks again.
    if (cbNumeEu->count() == 0) {
        const Result r = awbConnection(*this).exec(kNemoAccounts);
        // The name is what the operator sees; the id travels as the item's data, where account()
        // finds it.
        for (int i = 0; i < r.rowCount(); ++i) cbNumeEu->addItem(r.value(i, 1).asString(), r.value(i, 0).asInt64());
        cbNumeEu->setCurrentIndex(cbNumeEu->count() ? 0 : -1);
    }
    cbProfil->setCurrentIndex(callerProfileIndex());
    startProposal();
    const AwbFlow flow(awbConnection(*this), params.doc);
    const AwbRecipient r = flow.recipient();
    const AwbSelectionValues v = flow.values();
    const AwbBankAccount b = AwbFlow::defaultBank(awbConnection(*this));
    m_destinatar = r.nume;
    // The table's proposals are written first, then the values that need more than one recipient
    // member or another source: the composed street address, the default bank account, the
    // document's weight, content and cash on delivery, and the remark. Swapping the two steps
    // could let a table proposal replace them.
    propose(kNemoFields, r);
    setText(QStringLiteral("Adresa"), r.streetAddress());
    setText(QStringLiteral("Greutate(kg)"), v.greutate.isEmpty() ? QStringLiteral("0") : v.greutate);
    setText(QStringLiteral("Banca"), b.banca);
    setText(QStringLiteral("IBAN"), b.iban);
    setText(QStringLiteral("Ramburs"), flow.cashOnDelivery());
    setText(QStringLiteral("ContinutColet"), v.continut);
    setText(QStringLiteral("Observatii"), remarkOf(params.doc));
}

// Searches with the locality and county as they stand in the edits, compared by plain equality, so
// spelling and case must match the table. When nothing is found the postal code is emptied, so no
// code of a former locality remains.
void TfrmAWB_NEMO_Trimite::cautaCodPostal() {
    const Result r = awbConnection(*this).exec(
        kLocalityPostalCode, {{QStringLiteral("localitate"), Value(text(QStringLiteral("Localitate")))},
                              {QStringLiteral("judet"), Value(text(QStringLiteral("Judet")))}});
    setText(QStringLiteral("CodPostal"), r.rowCount() ? r.value(0, 0).asString() : QString());
}

// Keeps just the digits, in their order: "0722 12-34" becomes "07221234", and a leading plus sign
// is dropped. A text without digits empties the edit.
void TfrmAWB_NEMO_Trimite::extrageNumar() {
    QString digits;
    for (const QChar c : text(QStringLiteral("Telefon")))
        if (c.isDigit()) digits += c;
    setText(QStringLiteral("Telefon"), digits);
}

// Only an entry past the first selects its account by id. The first entry, which FormShow
// preselects, and an empty list (index -1) both lead to the account of the current profile.
CourierAccount TfrmAWB_NEMO_Trimite::account() {
    if (cbNumeEu->currentIndex() > 0)
        return readCourierAccount(awbConnection(*this), cbNumeEu->currentData().toLongLong());
    try {
        return readCourierAccount(awbConnection(*this), kNemoExpres, profile());
    } catch (const UserError&) {
        // Replaces the UserError of the profile look-up with one that names the table and the
        // profile searched for, so the operator knows which row is needed. The look-up by id above
        // is outside the try block and keeps its own error.
        throw UserError(QStringLiteral("in tabela firma_servicii_web nu exista client_den=") + profile());
    }
}

// Works as in the UrgentCurier window, except that the account comes from account(), which weighs
// the chosen entry against the profile when issueNote asks for it.
void TfrmAWB_NEMO_Trimite::send() {
    const NemoShipment s = shipment();
    issueNote(
        kNemoExpres, NemoExpresClient::refusal(s), [this] { return account(); },
        [this, s](const CourierAccount& a, const CourierClient::Done& done) { m_client.issue(a, s, done); },
        QStringLiteral("Standard"));
}

// ------------------------------------------------------------------- Memex

namespace {

using L = MemexLocation;
using M = MemexShipment;

// the recipient's block and the sender's ("Expeditor ..."), each in its order
const AwbFields<L> kMemexTo = {{"Nume", &L::name, &R::nume},
                               {"Persoana contact", &L::person, &R::persoanaContact},
                               {"Telefon", &L::contact, &R::telefon},
                               {"Fax", nullptr, &R::telefon},
                               {"Cod Postal", &L::postCode, &R::codPostal},
                               {"Judet", nullptr, &R::judet},
                               {"Email", &L::email},
                               {"Localitate", &L::city, &R::localitate},
                               {"Adresa", &L::address}};
// The captions repeat those of the recipient's block, so the edits of this one are created,
// written and read with the prefix from sender(); without it the two blocks would share names. No
// entry names a recipient member, because FormShow fills this block from the own company's record.
// Fax and Judet have no shipment member and are shown only.
const AwbFields<L> kMemexFrom = {{"Nume", &L::name},       {"Persoana contact", &L::person},
                                 {"Telefon", &L::contact}, {"Fax"},
                                 {"Email", &L::email},     {"Judet"},
                                 {"Localitate", &L::city}, {"Cod Postal", &L::postCode},
                                 {"Adresa", &L::address}};
// Type has neither a shipment nor a recipient member: its text is fixed, the constructor locks the
// edit, and nothing from it is read into the shipment.
const AwbFields<M> kMemexParcels = {{"Greutate Kg", &M::weight},
                                    {"D(lungime) cm", &M::d, nullptr, "1"},
                                    {"W(inaltime) cm", &M::w, nullptr, "1"},
                                    {"S(latime) cm", &M::s, nullptr, "1"},
                                    {"Nr Colete", &M::nrParcels, nullptr, "1"},
                                    {"Type", nullptr, nullptr, "Package"},
                                    {"Ramburs", &M::amount},
                                    {"Valoare Asigurare", &M::insurance, nullptr, "0"},
                                    {"Continut", &M::content}};
// the sender's edits proposed from the own company's columns
const QList<QPair<const char*, const char*>> kMemexOwnColumns = {{"Nume", "eu"},
                                                                 {"Telefon", "telefon"},
                                                                 {"Fax", "fax"},
                                                                 {"Email", "email_adr"},
                                                                 {"Judet", "localit"},
                                                                 {"Localitate", "localit"},
                                                                 {"Cod Postal", "cod_postal_adresa"}};

} // namespace

TfrmAWB_Memex_Trimite::TfrmAWB_Memex_Trimite(QWidget* parent)
    : TAwbSendWindow(QStringLiteral("frmAWB_Memex_Trimite"), QStringLiteral("AWB Memex"), parent) {
    // The profile list is replaced by a single entry, so index 0, which FormShow selects, is the
    // only choice.
    cbProfil->clear();
    cbProfil->addItem(QStringLiteral("Vanzari")); // Memex ships from the sales account
    // the locality picker of a block, on its county and locality
    const auto localityOf = [this](const QString& prefix) {
        // One function serves both edits of a block, because a picked row sets county and locality
        // together. The prefix is captured by value, since the function runs long after the
        // constructor has ended.
        const std::function<void()> p = [this, prefix] {
            pickLocality(*this, prefix + QStringLiteral("Localitate"), prefix + QStringLiteral("Judet"));
        };
        return Pickers{{prefix + QStringLiteral("Judet"), p}, {prefix + QStringLiteral("Localitate"), p}};
    };
    m_form->addRow(new QLabel(QStringLiteral("Date destinatar"), this));
    addEdits(kMemexTo, localityOf(QString()));
    m_form->addRow(new QLabel(QStringLiteral("Date Expeditor"), this));
    addEdits(kMemexFrom, localityOf(sender(QString())), sender(QString()));
    cbServiceId = new QComboBox(this);
    cbServiceId->setObjectName(QStringLiteral("ServiceId"));
    // The blank first entry is what FormShow selects, so a service gets into the shipment only
    // when the operator chooses it.
    cbServiceId->addItem(QString());
    cbServiceId->addItems(MemexClient::serviceIds());
    m_form->addRow(QStringLiteral("ServiceId"), cbServiceId);
    m_form->addRow(QString(),
                   new QLabel(QStringLiteral("38=National Strandard, 112=Express 6h Bucuresti, 113=Express 2h "
                                             "Bucuresti, 121=Loco Standard"),
                              this));
    addEdits(kMemexParcels);
    edit(QStringLiteral("Type"))->setReadOnly(true);
    m_client.logger = [this](const QString& actiune, const QByteArray& xml) {
        // A failed log entry is reported to the operator and goes no further, so a DbError from
        // the log does not break into the client's exchange.
        try {
            logMemexMessage(awbConnection(*this), actiune, xml);
        } catch (const DbError& e) {
            dialogs().message(e.message(), MessageKind::Error);
        }
    };
    addButtons();
    resize(560, 900);
}

// Both location blocks go through the same kind of table; only the prefix on the second readInto
// separates the sender's edits from the recipient's. The service is taken from the list's text,
// which is empty while the blank entry is selected.
MemexShipment TfrmAWB_Memex_Trimite::shipment() const {
    MemexShipment s;
    s.serviceId = cbServiceId->currentText();
    readInto(kMemexTo, s.shipTo);
    readInto(kMemexFrom, s.shipFrom, sender(QString()));
    readInto(kMemexParcels, s);
    return s;
}

// Fills three groups in turn: the recipient from the document, the sender from the own company's
// record, and the parcel from the document's values. In each group the table's proposals precede
// the single setText calls that refine them.
void TfrmAWB_Memex_Trimite::FormShow() {
    cbProfil->setCurrentIndex(0);
    startProposal();
    Connection& c = awbConnection(*this);
    const AwbFlow flow(c, params.doc);
    const AwbRecipient r = flow.recipient();
    propose(kMemexTo, r);
    setText(QStringLiteral("Adresa"), r.streetAddress());
    // a delivery address has no e-mail of its own: the partner's
    setText(QStringLiteral("Email"), r.email.isEmpty() ? r.partenerEmail : r.email);
    const Result eu = c.exec(kOwnCompany);
    // Gives an empty text for every column when the own company has no record, so the sender's
    // edits are then emptied without an error.
    const auto own = [&eu](const char* f) {
        return eu.rowCount() ? eu.value(0, QString::fromLatin1(f)).asString().trimmed() : QString();
    };
    for (const auto& [caption, column] : kMemexOwnColumns) setText(sender(QString::fromLatin1(caption)), own(column));
    setText(sender(QStringLiteral("Persoana contact")), Form::profile().gEmitent);
    // Only the filled parts are joined, so a missing one leaves no stray comma: street Lunga,
    // number 5, no building parts and sector 3 give "Lunga, 5, sector3".
    QStringList adresa;
    for (const char* f : {"strada", "nr_strada", "bloc", "scara", "etaj", "apt"})
        if (const QString v = own(f); !v.isEmpty()) adresa << v;
    if (const QString sector = own("sector"); !sector.isEmpty()) adresa << QStringLiteral("sector") + sector;
    setText(sender(QStringLiteral("Adresa")), adresa.join(QStringLiteral(", ")));
    const Params key = {{QStringLiteral("pdatadoc"), Value(params.doc.dataDoc)},
                        {QStringLiteral("ptipdoc"), Value(params.doc.tipDoc)},
                        {QStringLiteral("pnrdoc"), Value(params.doc.nrDoc)}};
    propose(kMemexParcels, r);
    // The joined article names are cut to their first 80 characters; a shorter text is kept whole.
    setText(QStringLiteral("Continut"), c.scalar(kArticlesText, key).asString().left(80));
    cbServiceId->setCurrentIndex(0);
    const AwbSelectionValues v = flow.values();
    // The weight is kept as written when it parses to a number above zero, so 2.5 stays 2.5. An
    // empty, unreadable, zero or negative one is proposed as 1, whereas the other two windows
    // propose 0 for an empty weight.
    const std::optional<Decimal> g = Decimal::tryParse(v.greutate);
    setText(QStringLiteral("Greutate Kg"), g && g->sign() > 0 ? v.greutate : QStringLiteral("1"));
    // The amount is proposed only if the remarks of the document or of its base document ask for
    // payment on delivery; otherwise it is 0, whatever v.ramburs holds. "Plateste la livrare" may
    // stand anywhere in a remark, while "plata ramburs" must be the entire remark; case does not
    // matter for either.
    const bool cod = c.scalar(kPaidOnDelivery, keyParams(params.doc, kProcDocKeyNames)).asBool();
    setText(QStringLiteral("Ramburs"), cod ? v.ramburs : QStringLiteral("0"));
}

// The account's profile is a fixed text here, where the UrgentCurier window asks profile(). The
// last argument is the chosen service without surrounding blanks, taken from the same copy of the
// shipment that was checked and is sent.
void TfrmAWB_Memex_Trimite::send() {
    const MemexShipment s = shipment();
    // Memex ships from the sales account whatever the caller's profile
    issueNote(
        kMemex, MemexClient::refusal(s),
        [this] { return readCourierAccount(awbConnection(*this), kMemex, QStringLiteral("Vanzari")); },
        [this, s](const CourierAccount& a, const CourierClient::Done& done) { m_client.create(a, s, done); },
        s.serviceId.trimmed());
}

QIR_REGISTER_WINDOW(TfrmAWB_URGENT_Trimite)
QIR_REGISTER_WINDOW(TfrmAWB_NEMO_Trimite)
QIR_REGISTER_WINDOW(TfrmAWB_Memex_Trimite)

} // namespace qir

/*
 * Holds the decisions about printing-house orders as functions without a window or a query, so the
 * same input gives the same answer, apart from the database name, which reads an environment
 * variable. A role text is first turned into a RolTipografie; that role and the order's validation
 * state then decide the rights, and poateValida reads its answer from those same rights. The role
 * also picks the text and recipients of the e-mail, whose distribution list is chosen by the own
 * firm's fiscal code.
 */
#include "production/tipografie/TipografieReguli.h"

namespace qir {

namespace {
// The positions are the case numbers in rolTipografie, so reordering this list changes which role
// a text means.
const QStringList kRoluri = {QStringLiteral("Redactor"), QStringLiteral("Redactor Sef"), QStringLiteral("Supervisor")};

// The printing house's order mailbox and the publisher's typesetting,
// distribution and warehouse mailboxes.
const QString kLista1 = QStringLiteral(
    "comenzi@tipografia-morvan.ro; tehnoredactare@editura.ro; distributie@editura.ro; depozit@editura.ro; ");
// The publisher's distribution and warehouse mailboxes, the orders mailbox
// and the people of the partner firm who follow the print runs.
const QString kLista2 =
    QStringLiteral("distributie@editura.ro; depozit@editura.ro; comenzi@editura.ro; andrei.pop@velmora.ro; "
                   "bianca.ene@velmora.ro; cristian.dinu@velmora.ro; dana.lungu@velmora.ro; emil.radu@velmora.ro; "
                   "florin.matei@velmora.ro; gabriela.stan@velmora.ro; ");
// The own firm that uses distribution list 2.
const QString kCodFiscalLista2 = QStringLiteral("14399840");
} // namespace

int pozitieInLista(const QStringList& list, const QString& text) {
    for (int i = 0; i < list.size(); ++i)
        if (list[i].compare(text, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

RolTipografie rolTipografie(const QString& rolWin) {
    switch (pozitieInLista(kRoluri, rolWin)) {
        case 0:
            return RolTipografie::Redactor;
        case 1:
            return RolTipografie::RedactorSef;
        case 2:
            return RolTipografie::Supervisor;
        // Position -1, which an empty or unknown role gives, ends here and gets the most
        // restricted rights.
        default:
            return RolTipografie::Altul;
    }
}

// 17 May gives 1 May; an invalid date gives an invalid date again.
QDate primaZiALunii(const QDate& d) { return QDate(d.year(), d.month(), 1); }

// Rights follow the chain editor, chief editor, supervisor: each step opens once the one before it
// is stamped. Fields a branch does not set stay empty, which tells the window to leave that
// control alone, so an empty value is not the same as false.
DrepturiComandaTipografie drepturiComandaTipografie(RolTipografie rol, const StareComandaTipografie& st) {
    DrepturiComandaTipografie d;
    switch (rol) {
        case RolTipografie::Redactor:
            // The editor's own stamp closes the order for him: with r set, title search, print
            // data and deletion all go off together.
            d.validareRedactor = !st.r;
            d.validareRedactorSef = false;
            d.validareSupervisor = false;
            d.cautareTitlu = !st.r;
            d.dateReadOnly = st.r;
            d.antetDelete = !st.r;
            break;
        case RolTipografie::RedactorSef:
            // On his own order the chief editor holds two steps in turn. With neither stamp he
            // validates as editor; with r alone he validates as chief editor and can still edit
            // the data; with both the data is read-only. Deletion ends with the first stamp.
            if (st.own) {
                d.validareRedactor = !st.r;
                d.validareRedactorSef = st.r && !st.s;
                d.dateReadOnly = st.r && st.s;
                d.antetDelete = !st.r;
            } else {
                d.validareRedactor = false;
                d.validareRedactorSef = st.r && !st.s;
                d.validareSupervisor = false;
                // Someone else's order is editable only between the two stamps: r without s gives
                // false here, while the other three combinations give true.
                d.dateReadOnly = !(st.r && !st.s);
                d.antetDelete = false;
            }
            break;
        case RolTipografie::Supervisor: {
            // The supervisor works only on orders carrying both earlier stamps; before that the
            // order is read-only for him.
            const bool both = st.r && st.s;
            d.validareRedactor = false;
            d.validareRedactorSef = false;
            d.validareSupervisor = both;
            d.cautareTitlu = both;
            d.dateReadOnly = !both;
            d.antetInsert = false;
            d.antetDelete = false;
            break;
        }
        case RolTipografie::Altul:
            d.validareRedactor = false;
            d.validareRedactorSef = false;
            d.validareSupervisor = false;
            d.dateReadOnly = true;
            // The one branch that also locks the header itself.
            d.antetReadOnly = true;
            d.antetInsert = false;
            d.antetDelete = false;
            break;
    }
    return d;
}

bool poateValida(RolTipografie rol, const StareComandaTipografie& st, ValidareTipografie v) {
    // Derived from the same rights that switch the buttons, so the check and the window cannot
    // disagree. A right left empty counts as a refusal: for the chief editor's own order the
    // supervisor step is empty and gives false.
    const DrepturiComandaTipografie d = drepturiComandaTipografie(rol, st);
    switch (v) {
        case ValidareTipografie::Redactor:
            return d.validareRedactor.value_or(false);
        case ValidareTipografie::RedactorSef:
            return d.validareRedactorSef.value_or(false);
        case ValidareTipografie::Supervisor:
            return d.validareSupervisor.value_or(false);
    }
    return false;
}

QString textValidareRefuzata(const QString& rolWin) {
    return QStringLiteral("Rolul %1 nu poate valida comanda in aceasta etapa")
        .arg(rolWin.isEmpty() ? QStringLiteral("-") : rolWin);
}

MesajComandaTipografie mesajComandaTipografie(RolTipografie rol, const QString& comInt, const QDate& dataEmitere,
                                              const QString& titlu, const QString& raport,
                                              const QString& primulRedactorSef, const QString& smtpUser,
                                              bool validataDeRedactor, const QString& distributie) {
    MesajComandaTipografie m;
    m.subject = QStringLiteral("Comanda Tipar - ") + titlu;
    const QString date = dataEmitere.toString(QStringLiteral("dd.MM.yyyy"));
    // The file name here must equal the one trimiteEmailComandaTipografie gives the PDF, or the
    // text would point to another file than the attached one.
    const QString tail = QStringLiteral(" din data de ") + date +
                         QStringLiteral(". Comanda se gaseste in fisierul atasat - ") + raport + QStringLiteral(" - ") +
                         comInt + QStringLiteral(".pdf");
    switch (rol) {
        case RolTipografie::Redactor:
            m.body = QStringLiteral("S-a adaugat Comanda de tipar Nr. ") + comInt + tail;
            // A single address has no trailing separator, so it is added here, unlike with the
            // distribution list below.
            m.recipients = primulRedactorSef + QStringLiteral("; ") + smtpUser;
            m.send = true;
            break;
        case RolTipografie::RedactorSef:
            m.body = QStringLiteral("S-a adaugat Comanda de tipar Nr. ") + comInt + tail;
            // Without the editor's validation the body is filled but send stays false, and the
            // caller must not mail it.
            if (validataDeRedactor) {
                m.recipients = distributie + smtpUser;
                m.send = true;
            }
            break;
        case RolTipografie::Supervisor:
            m.body = QStringLiteral("S-a modificat Comanda de tipar Nr. ") + comInt + tail;
            m.recipients = distributie + smtpUser;
            m.send = true;
            break;
        case RolTipografie::Altul:
            break;
    }
    return m;
}

QString listaDistributieTipografie(const QString& codFiscal) {
    QString cod = codFiscal.trimmed();
    // Trimmed a second time because a space may follow the prefix: " ro 123 " becomes "ro 123",
    // then "123". Any code other than the one of list 2, an empty one included, gets list 1.
    if (cod.startsWith(QStringLiteral("RO"), Qt::CaseInsensitive)) cod = cod.mid(2).trimmed();
    return cod == kCodFiscalLista2 ? kLista2 : kLista1;
}

ConnectionSettings setariBazaTipografie(const ConnectionSettings& main) {
    // Works on a copy, so the main connection's settings stay as they are and only the database
    // name differs. A variable holding only spaces counts as unset.
    ConnectionSettings s = main;
    const QString db = qEnvironmentVariable("QIR_TIPOGRAFIE_DB").trimmed();
    s.database = db.isEmpty() ? QStringLiteral("morvan") : db;
    return s;
}

} // namespace qir

/*
 * Fills a partner card from the ANAF service: the CUI is checked and normalised, the service is
 * asked, and its raw answer goes to the database, whose result decides what the card shows next.
 */
#include "masterdata/partners/PartenerAnaf.h"
#include "masterdata/partners/PartnerService.h"

#include "core/Dialogs.h"
#include "masterdata/partners/FrmPartenerForma.h"
#include <QGuiApplication>

namespace qir {

AnafTvaClient& anafTvaClient() {
    static AnafTvaClient c;
    return c;
}

namespace {
// The destructor restores the cursor on every way out, exceptions included.
struct Hourglass {
    Hourglass() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QGuiApplication::restoreOverrideCursor(); }
};
} // namespace

void preluareAnaf(TfrmPartenerForma& card, AnafTvaClient& client) {
    Dataset& ds = card.dsPartener;
    if (ds.state() == DsState::Edit) {
        dialogs().message(QStringLiteral("Apasati Commit sau RollBack.."), MessageKind::Warning);
        throw AbortSilently();
    }
    Hourglass wait;
    const bool inserting = ds.state() == DsState::Insert;
    // With no row to read, the code stays null and is refused below like a blank one.
    const Value cod = ds.isActive() && (inserting || !ds.isEmpty()) ? ds.value(QStringLiteral("cod_cci")) : Value();
    if (cod.isNull() || cod.asString().trimmed().isEmpty()) throw UserError(QStringLiteral("Completati CUI-ul!"));
    const QString c = card.cuiAtributFiscal(cod.asString().toUpper()).second.asString();
    // Checked only for a new partner; a saved one would find itself.
    if (inserting && card.existaPartener(c))
        throw UserError(QStringLiteral("Exista deja un partener/parteneri cu acest CUI = ") + c);

    QByteArray answer;
    try {
        answer = client.verifAnaf(c);
    } catch (const WebServiceError& e) {
        throw UserError(e.text());
    }

    Connection& conn = *ds.connection();
    const Result r = PartnerService(conn).applyAnafAnswer(QString::fromUtf8(answer));
    if (r.rowCount() == 0) {
        dialogs().message(QStringLiteral("Cui negasit.\rRaspuns ANAF = ") + QString::fromUtf8(answer),
                          MessageKind::Information);
        return;
    }
    if (r.rowCount() > 1) return;
    // The database has added the partner itself, so the pending insert is cancelled before the
    // card opens on the new name; posting it as well would enter the partner twice.
    if (r.value(0, QStringLiteral("nr_ins")).asInt() == 1) {
        if (ds.isEditing()) ds.cancel();
        card.openOn(r.value(0, QStringLiteral("denumire_fara_diacritice")));
    } else {
        if (ds.isEditing()) ds.cancel();
        ds.refresh();
    }
    dialogs().message(QStringLiteral("Datele au fost preluate de la ANAF."), MessageKind::Information);
}

} // namespace qir

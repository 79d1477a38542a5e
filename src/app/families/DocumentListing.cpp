/*
 * Empties one date column of a document's header and logs the act. The refusals run first: no
 * document, edits pending, the computer-issued flag, then the operator's right read from the
 * database. Only then do the header post and the log row go into one transaction, and the header
 * is read again after the commit.
 */
#include "app/families/DocumentListing.h"
#include "core/Session.h"
#include "app/families/DocEditorWindow.h"
#include "app/families/DocRules.h"
#include "core/Dialogs.h"
#include "core/SqlCatalog.h"
#include "core/grid/GridWidget.h"
#include <QLocale>

namespace qir {

namespace {
// A right left null in the table counts as not given.
const QString kRight =
    QStringLiteral("select coalesce(da_nu_modif_data_listare, false) from emitent where emitent = :e");
QIR_SQL_STATEMENT("app", "listing date right", kRight)
const QString kAction = QStringLiteral("stergere data listare");
} // namespace

bool clearListingDate(TDocEditorWindow& w, const ListingClear& c) {
    if (!w.hasDocument()) return false;
    if (c.guardHeader) {
        if (!w.guard()) return false;
    } else if (w.lines().isEditing()) {
        w.linesGrid().setFocus();
        dialogs().message(w.docSpec().guardText);
        return false;
    }
    Dataset& h = w.header();
    if (!c.notOnComputer.isEmpty() && !h.asBool(QStringLiteral("da_nu_emis_calculator"))) {
        dialogs().message(c.notOnComputer);
        return false;
    }
    if (!w.conn().scalar(kRight, {{QStringLiteral("e"), Value(w.profile().gEmitent)}}).asBool()) {
        dialogs().message(c.noRight);
        return false;
    }
    try {
        Transaction t(w.conn());
        const DocumentKey k = w.key();
        // A header already in edit is not refused when guardHeader is false; its pending changes
        // are posted together with the emptied date.
        if (!h.isEditing()) h.edit();
        h.setValue(c.column, Value());
        h.post();
        // The date takes the short form of the default locale, so the same document can be logged
        // with a differently written date on another machine.
        const QString remark = c.remark
                                   ? QLocale().toString(k.dataDoc, QLocale::ShortFormat) + QLatin1Char(' ') + k.tipDoc +
                                         QLatin1Char(' ') + k.nrDoc + QStringLiteral(" -doc.data_listare-")
                                   : QString();
        docrules::logDocumentAction(w.conn(), kAction, Value(w.profile().gEmitent),
                                    h.value(QStringLiteral("eu_punct_lucru")), remark, k);
        t.commit();
    } catch (const std::exception& e) {
        // The transaction object is already destroyed when this handler runs, so it has ended
        // without its commit before the message waits for the operator.
        if (h.isEditing()) h.cancel();
        dialogs().message(QString::fromUtf8(e.what()), MessageKind::Error);
        return false;
    }
    w.refreshHeader();
    return true;
}

} // namespace qir

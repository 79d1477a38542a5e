/*
 * Builds a menu command that, each time it runs, passes the editor's current document key and its
 * header's partener to the registered credit window.
 */
#include "app/door/CreditInformationWindow.h"
#include "app/families/DocEditorWindow.h"

namespace qir {

DocCommand CreditInformationWindow::command(const QString& caption) {
    return {caption, false, [](TDocEditorWindow& w) {
                if (!w.hasDocument()) return;
                contractOf<CreditInformationWindow>(win::TfrmInformatiiCreditare)
                    .showCredit(w.key(), w.header().asString(QStringLiteral("partener")));
            }};
}

} // namespace qir

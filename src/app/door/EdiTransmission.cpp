/*
 * Builds two document editor commands for DocProcess: one sends the document and stamps its
 * header, the other shows the XML preview. Both do nothing without a document and find their
 * target window through its contract when run, not when the menu is built.
 */
#include "app/door/EdiTransmission.h"
#include "app/families/DocEditorWindow.h"
#include "app/door/WindowContracts.h"
#include "core/Connection.h"
#include "core/DbErrorTexts.h"
#include "core/Dialogs.h"
#include <QDateTime>

namespace qir {

DocCommand EdiTransmission::docProcessCommand(const QString& caption) {
    return {caption, true, [](TDocEditorWindow& w) {
                if (!w.hasDocument()) return;
                QString name;
                try {
                    // Both catches return, so the header is touched only after a successful send;
                    // a failed one leaves data_edi as it was.
                    name = contractOf<EdiTransmission>(win::TfrmProcEdi).docProcess(w.conn(), w.key());
                } catch (const UserError& e) {
                    dialogs().message(QStringLiteral("err=") + e.text(), MessageKind::Error);
                    return;
                } catch (const DbError& e) {
                    dialogs().message(QStringLiteral("err=") + DbErrorTexts::instance().textFor(e), MessageKind::Error);
                    return;
                }
                w.header().edit();
                w.header().setValue(QStringLiteral("data_edi"), Value(QDateTime::currentDateTime()));
                w.saveHeader();
                dialogs().message(QStringLiteral("Am scris fisierul ") + name);
            }};
}

DocCommand EdiTransmission::docProcessPreviewCommand(const QString& caption) {
    return {caption, false, [](TDocEditorWindow& w) {
                if (!w.hasDocument()) return;
                const DocumentKey k = w.key();
                const auto cls = win::TfrmVizualizareFisierXMLDocProcess;
                contractOf<DocumentSideWindow>(cls).openOn({k.dataDoc, k.tipDoc, k.nrDoc, 0, {}});
                windowOf(cls).showForm();
            }};
}

} // namespace qir

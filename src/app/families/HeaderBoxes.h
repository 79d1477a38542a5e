#pragma once
// Titled boxes on a document editor's header panel: the label, box and "..."
// of each named field moved into its box, the boxes (two to a row) below the
// panel's other fields. An editor puts its boxes up once, after its widgets
// are built; a field the header does not show is skipped.
#include <QList>
#include <QString>
#include <QStringList>

namespace qir {

class TDocEditorWindow;

struct HeaderBox {
    QString caption;
    QStringList fields;
};

void putHeaderInBoxes(TDocEditorWindow& w, const QList<HeaderBox>& boxes);

} // namespace qir

#pragma once
// Style sheets of grids: colours and fonts of each element. `standardQIR()`
// is the common look of the system's grids.
#include <QColor>
#include <QFont>
#include <QHash>
#include <QString>

namespace qir::grid {

struct StyleElement {
    QColor background; // invalid: default
    QColor text; // invalid: default
    bool bold = false;
    QString fontFamily; // empty: the sheet's font
};

struct GridStyleSheet {
    QString name;
    QString fontFamily = QStringLiteral("Tahoma");
    int pointSize = 8;
    QHash<QString, StyleElement> elements; // "Background", "Content", "ContentEven", ...
    StyleElement element(const QString& name) const { return elements.value(name); }
    QFont font(const QString& element) const;
};

const GridStyleSheet& standardQIR();

} // namespace qir::grid

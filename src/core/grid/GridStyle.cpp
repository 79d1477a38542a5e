/*
 * Gives grid elements their fonts and builds the shared standard style sheet, whose entries are
 * looked up by element name.
 */
#include "core/grid/GridStyle.h"

namespace qir::grid {

// An element missing from the sheet gives a default StyleElement, hence the sheet's own font
// family and no bold. The point size is the same for all elements.
QFont GridStyleSheet::font(const QString& el) const {
    const StyleElement e = element(el);
    QFont f(e.fontFamily.isEmpty() ? fontFamily : e.fontFamily, pointSize);
    f.setBold(e.bold);
    return f;
}

const GridStyleSheet& standardQIR() {
    // Built by the lambda on the first call and kept until the program ends, so callers may hold a
    // pointer to it, as GridModel does by default.
    static const GridStyleSheet s = [] {
        GridStyleSheet st;
        st.name = QStringLiteral("StandardQIR");
        auto set = [&](const char* name, QColor bg, QColor fg, bool bold = false, QString font = {}) {
            st.elements.insert(QString::fromLatin1(name), StyleElement{bg, fg, bold, font});
        };
        // A default-built QColor is invalid, which in a StyleElement means that the default colour
        // applies.
        const QColor none;
        set("Background", QColor(0xFF, 0xFF, 0xEA), none);
        set("Content", QColor(0xD9, 0xEA, 0xF7), Qt::red);
        set("ContentEven", QColor(0xD7, 0xD6, 0xB3), Qt::black);
        set("ContentOdd", QColor(0xE7, 0xE7, 0xD1), Qt::black);
        set("FilterBox", QColor(0x99, 0x9A, 0x85), Qt::black);
        set("IncSearch", QColor(0xE0, 0xD9, 0xA7), Qt::black);
        set("Footer", QColor(0xD7, 0xD6, 0xB3), QColor(0x00, 0x00, 0x80));
        set("Group", QColor(0xD7, 0xD6, 0xB3), none, true);
        set("GroupByBox", QColor(0xE0, 0xD9, 0xA7), Qt::black, true);
        set("Header", Qt::white, Qt::black, true);
        set("Inactive", QColor(0x94, 0xB1, 0xAB), QColor()); // window text
        set("Preview", QColor(0xFF, 0xFF, 0xE1), QColor(0x00, 0x00, 0x80));
        set("Selection", QColor(0xC0, 0xC0, 0xC0), Qt::black, false, QStringLiteral("Arial Unicode MS"));
        set("GroupSummary", none, none, true);
        set("GroupSortedSummary", none, none, true);
        set("GroupFooterSortedSummary", none, none, true);
        set("FilterRowInfoText", none, none);
        set("NewItemRowInfoText", none, none);
        set("Indicator", none, none);
        return st;
    }();
    return s;
}

} // namespace qir::grid

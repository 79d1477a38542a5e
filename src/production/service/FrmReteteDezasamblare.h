#pragma once
// Earlier disassemblies used as recipes. The recipe search of a line to
// disassemble (a report line, a repair line) collects the real parts that
// the disassemblies of the products of the line article's group recorded;
// TfrmReteteDezasamblare lists them by product and "Asociere Reteta" makes
// the parts of the chosen product the line's salvaged parts (each once good,
// once defective). The report window and the repair line share the search.
#include "app/door/WindowContracts.h"
#include "core/Dataset.h"
#include "core/Window.h"

namespace qir {
namespace grid {
class GridWidget;
}

class TfrmReteteDezasamblare : public Form {
    Q_OBJECT
public:
    explicit TfrmReteteDezasamblare(QWidget* parent = nullptr);
    Dataset dsRetetaM; // the products found
    Dataset dsReteta; // the parts of the current product
    // The line the association writes to and the operator recorded on the parts.
    void setLine(const DocumentLineRef& line, const QString& emitent);
    // Re-reads the search's rows; true when there is any.
    bool reopen();
    // "Asociere Reteta": the current product's parts become the line's; closes the list.
    bool asociereReteta();

private:
    DocumentLineRef m_line;
    QString m_emitent;
};

// What the recipe search ended with.
enum class RecipeSearch {
    Refused, // the line's first part already has its real part
    NoRecipe, // no earlier disassembly in the group
    Shown // the pick list was shown
};

// The recipe search for `line` (article group `grupaArticol`) on the
// parts' connection (pgConn, where the search's temporary table lives): the
// checks and messages, the pick list shown modally; then, when `cantLinie`
// is given, every part of the line gets that quantity whatever the operator
// did in the list.
RecipeSearch cautareReteta(const DocumentLineRef& line, const QString& grupaArticol, const Value& cantLinie);

} // namespace qir

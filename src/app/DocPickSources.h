#pragma once
// Where an editor's "..." pickers find their lists: a code list or a card
// list of another area, reached by its registered class name (never by its
// header), as a DocPickSource.
#include "app/DocEditorWindow.h"
#include <QString>

namespace qir {

// A code list (TCodeListWindow): pick() modally, the chosen row's fields
// read from its dataset (a field it lacks as null).
DocPickSource codeListSource(const QString& className);
// A list that hands its choice over through its card (articles, partners):
// the CardPickWindow contract.
DocPickSource cardPickSource(const QString& className);
// Either of the two, as the registered window offers.
DocPickSource listSource(const QString& className);

} // namespace qir

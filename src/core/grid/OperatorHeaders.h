#pragma once
// The operator's header of a column that was given none (or only its bare
// name): the usual columns by their Romanian names, any other name written
// as words ("data_emitere_bon" -> "Data emitere bon"). The grids and the
// document editors' header labels use it.
#include <QString>

namespace qir::grid {

QString operatorHeader(const QString& field);
// A header that is only its column's name (as the column reads, or in lower case), or none.
bool bareName(const QString& caption, const QString& field);
// The header a column shows for the caption it was given: the caption, or
// the operator's header when the caption is only a column name or another
// identifier in lower case ("echipament", "data_achizitie").
QString operatorCaption(const QString& caption, const QString& field);

} // namespace qir::grid

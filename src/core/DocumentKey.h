#pragma once
// The key of a document (doc: data_doc, tip_doc, nr_doc), as the editors,
// the stock operations and the lock state pass it.
#include <QDate>
#include <QString>

namespace qir {

struct DocumentKey {
    QDate dataDoc;
    QString tipDoc; // up to 7 characters
    QString nrDoc; // up to 15 characters
};

} // namespace qir

#pragma once
// The SQL-to-XML converter: runs one query on a connection and writes its
// result set to `sFile`.xml in the data packet form of the data-access
// components (METADATA with one FIELD per column: attrname, fieldtype,
// WIDTH for texts; ROWDATA with one ROW per row, a null column left out).
// Its one global instance (with its query object, bound to no connection)
// exists before the program body runs; nothing in this module calls it.
//
//   sql2Xml().setConnection(&c);
//   sql2Xml().setSSql("select ...");
//   sql2Xml().setSFile("/tmp/export");   // opens /tmp/export.xml, emptied
//   sql2Xml().ExportSql2Xml();
//
// A query error, a missing connection or output file, or a file that
// cannot be written raises to the caller (DbError, UserError).
#include "core/Dataset.h"
#include <QFile>
#include <memory>

namespace qir {

class Connection;

class TSql2Xml {
public:
    TSql2Xml() : query(nullptr) {}
    Dataset query; // no connection set until a caller gives one

    void setConnection(Connection* c) { m_connection = c; }
    void setSSql(const QString& sql) { m_sql = sql; }
    // Opens sFile + ".xml" for writing (created, or emptied when it exists).
    void setSFile(const QString& sFile);
    void ExportSql2Xml();

private:
    Connection* m_connection = nullptr;
    QString m_sql;
    std::unique_ptr<QFile> m_fileSave;
};

TSql2Xml& sql2Xml();

} // namespace qir

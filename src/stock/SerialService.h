#pragma once
// The statements of the serial-number windows of a receipt line (the list,
// the generation dialog, the workbook import), on the connection the
// calling window works on.
#include "core/Decimal.h"
#include "core/Value.h"
#include <QDate>
#include <QString>
#include <QStringList>

namespace qir {

class Connection;
struct SerialLine;
struct SerialGeneration;

class SerialService {
public:
    explicit SerialService(Connection& c) : m_c(c) {}

    // Whether the article is kept by serial number (articol.da_nu_serial_no).
    bool articleHasSerials(const QString& articol);
    // Every serial of the line deleted.
    void deleteLineSerials(const SerialLine& l);
    // o_genereaza_nrserie: the line's serials from the dialog's fields.
    void generate(const SerialLine& l, const SerialGeneration& g);
    // One imported serial of the line (the sheet's lot as its remark, the
    // supplier's warranty from today); the rows written.
    long long insertImported(const SerialLine& l, const QString& serial, const Value& months, const Value& lot);

private:
    Connection& m_c;
};

} // namespace qir

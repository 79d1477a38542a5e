#pragma once
// The statements of the metered devices (TfrmAparateContor and its invoice
// dialog) that are not their grid queries: a reading's article lines, the
// consumption voucher and the client invoice of a reading. A reading is a
// device (nr_obiect), a spiral (nr_spira) and a reading date; the values
// are the datasets' own. Each runs on the connection it is given.
#include "core/Value.h"
#include <QDate>
#include <QString>

namespace qir {

class Connection;

struct MeterReading {
    Value nrObiect, nrSpira, dataCitire;
};

class MeteredDeviceService {
public:
    explicit MeteredDeviceService(Connection& c) : m_c(c) {}

    // The number the reading's next article line takes.
    Value nextArticleScv(const MeterReading& r);
    // Whether the reading has article lines.
    bool hasArticles(const MeterReading& r);
    // The article lines of the spiral's reading of `fromDate` copied to the
    // reading `r`; the lines copied.
    long long copyArticles(const MeterReading& r, const Value& fromDate);
    // o_generare_bc_din_citire_contor: the reading's consumption voucher
    // from the device's warehouse, numbered nrDoc.
    void issueVoucher(const MeterReading& r, const Value& magazie, const Value& emitent, const QString& nrDoc);
    // o_generare_factci_din_citire_contor: the client invoice of the
    // device's reading of the date (the function marks the reading).
    void issueInvoice(const QDate& data, const QString& nrDoc, const QString& nrObiect);

private:
    Connection& m_c;
};

} // namespace qir

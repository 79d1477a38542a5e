#pragma once
// The exchange office's reports R38 and R39 (contract WQTN_WSSoap of the
// exchange-office software: SOAP 1.2, document/literal, UTF-8, namespace
// and action base the WSDL 1.1 namespace URI) stored into a table of the
// caller's naming, one row per account and source, R38's rows first.
//
// The service's address is the web_service row "StimaSoft R38R39"; the
// time-out 600 s (QIR_STIMA_TIMEOUT in seconds overrides it). The answer of
// each report is read by position: Body, the operation's response, its
// result, the data part after the schema, the data set, its rows.
#include "integrations/SoapCall.h"
#include <QDate>
#include <QString>

namespace qir {

class Connection;

inline constexpr const char* kStimaNamespace = "http://schemas.xmlsoap.org/wsdl/";

class StimaExchangeClient {
public:
    StimaExchangeClient();
    SoapHttpChannel& channel() { return m_channel; }
    // The raw answer of Get_R38 / Get_R39 for the end date (00:00 local).
    QByteArray getReport(const QString& operation, const QDate& dataEnd);

private:
    SoapHttpChannel m_channel;
};

// Asks R38 then R39 for `pDataEnd` and replaces the table `pNumeTabelaTemp`
// (a plain table name) with their rows, in one transaction: stima_cont and
// stima_sursa trimmed, the name as sent, the twelve amounts exact, data_end.
// Not configured: UserError with its text. Any failure of the service or of
// an answer (a fault, a missing part, an amount that is not a number) is
// shown to the operator with its text and the table is left as it was;
// true when the table was replaced.
bool StimaGetR38R39(Connection& c, const QDate& pDataEnd, const QString& pNumeTabelaTemp,
                    StimaExchangeClient* client = nullptr);

} // namespace qir

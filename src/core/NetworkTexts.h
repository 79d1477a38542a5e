#pragma once
// Why a network exchange failed, told to the operator in Romanian. Qt's own
// text (English) goes to the log, never to the operator.
#include <QNetworkReply>
#include <QString>

namespace qir {

// The reason, as the end of a sentence ("conexiunea a fost refuzata (...)");
// `httpStatus`: the server's HTTP answer, 0 when none.
QString networkFailureReason(QNetworkReply::NetworkError error, int httpStatus = 0);

} // namespace qir

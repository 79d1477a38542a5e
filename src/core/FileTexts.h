#pragma once
// Why a file could not be opened, read or written, told to the operator in
// Romanian. Qt's own text ("No such file or directory") is English and never
// reaches the operator.
#include <QFileDevice>
#include <QString>

namespace qir {

// The reason, as the end of a sentence ("fisierul nu exista").
QString fileFailureReason(const QFileDevice& f);

} // namespace qir

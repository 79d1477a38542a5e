#pragma once
// The parts the stock's small dialogs that make a new document share: the
// "OK" row at the bottom, and the proposal of the new document's date and
// number.
#include "core/Value.h"
#include <QDate>
#include <QString>

class QDateEdit;
class QDialog;
class QLineEdit;
class QVBoxLayout;

namespace qir {

class Connection;

// An "OK" button (btnOk, the default one, accepting the dialog) right-aligned
// in a row added to `root`; `caption` is the button's text.
void addOkRow(QDialog* dialog, QVBoxLayout* root, const QString& caption = QStringLiteral("OK"));

// `date` shown in `dataDoc`, and in `nrDoc` the next number of the series of
// the kind, issuer and warehouse on that date (the column holds 15
// characters).
void proposeDateAndNumber(QDateEdit* dataDoc, QLineEdit* nrDoc, Connection& c, const QString& tipDoc,
                          const QString& emitent, const Value& magazie, const QDate& date);

} // namespace qir

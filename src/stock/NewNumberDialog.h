#pragma once
// The parts the stock's small dialogs that make a new document share: the
// "OK" row at the bottom, the "..." buttons of their boxes, and the proposal
// of the new document's date and number.
#include "app/door/Pick.h"
#include "core/Value.h"
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

class QDateEdit;
class QDialog;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace qir {

class Connection;

// An "OK" button (btnOk, the default one, accepting the dialog) and beside it
// "Renunta" (btnRenunta, rejecting it), right-aligned in a row added to `root`;
// `caption` is the OK button's text.
void addOkRow(QDialog* dialog, QVBoxLayout* root, const QString& caption = QStringLiteral("OK"));

// A "..." button of `dialog`: the list's chosen row copied into the boxes,
// each (field of the row, box).
QPushButton* pickButton(QDialog* dialog, KeyOf<PickList> list, QList<QPair<const char*, QLineEdit*>> into);

// `date` shown in `dataDoc`, and in `nrDoc` the next number of the series of
// the kind, issuer and warehouse on that date (the column holds 15
// characters).
void proposeDateAndNumber(QDateEdit* dataDoc, QLineEdit* nrDoc, Connection& c, const QString& tipDoc,
                          const QString& emitent, const Value& magazie, const QDate& date);

} // namespace qir

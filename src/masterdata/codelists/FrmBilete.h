#pragma once
// Pick list of air tickets issued since a date (on the grid connection).
// Callers copy `ticket` into a line's `lot`.
#include "app/families/CodeListWindow.h"
#include <QDate>

class QDateEdit;

namespace qir {

class TfrmBilete : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmBilete(QWidget* parent = nullptr);
    QDateEdit* deLaData() const { return m_deLaData; }
    // "Cauta": reopens the list with the date in the box.
    void cauta();

protected:
    void reopen() override;
    void FormShow() override;

private:
    QDateEdit* m_deLaData;
};

} // namespace qir

#pragma once
// The searches of the client delivery notes: the notes of a period, filtered
// as the operator types, each row opening its note in the editor. One
// implementation in two configurations:
// - TfrmAVZ_C_Cauta_ (the newer editor's): the notes with their lock state
//   and the first invoice made from each (with the days from the note to
//   it); it reads only on "Cauta"; "Editeaza" shows the newer editor on the
//   row, and once that editor exists it follows the focused row;
// - TfrmAVZ_C_Cauta (the older editor's): the notes of the period, read when
//   first shown; the older editor follows the focused row.
// Both, shown again once read, read their list again for the period the
// operator left (an end left on the day of the last showing moves to today),
// with the filter, on the note they were on; the editor stays where it is.
// Operators bound to their work point see only its notes.
#include "app/families/QueryWindow.h"

namespace qir {

class TAvzCauta : public TQueryWindow {
    Q_OBJECT
public:
    bool older() const { return m_older; }
    // The list's statement (:pDataInceput, :pDataSfarsit, :pEuPunctLucru).
    static QString listStatement(bool older);
    // "Editeaza" (newer): the editor on the focused row, shown in front.
    void editeaza();
    // "e-Transport" (newer): no e-Transport program is configured here.
    void eTransport();

protected:
    explicit TAvzCauta(bool older);
    void beforeLoad() override;

private:
    void followRow();
    bool m_older;
};

class TfrmAVZ_C_Cauta_ : public TAvzCauta {
    Q_OBJECT
public:
    TfrmAVZ_C_Cauta_() : TAvzCauta(false) {}
};

class TfrmAVZ_C_Cauta : public TAvzCauta {
    Q_OBJECT
public:
    TfrmAVZ_C_Cauta() : TAvzCauta(true) {}
};

} // namespace qir

#pragma once
// Lists of the suite's central database that the partner card uses, read on
// the central connection (pgConQirGen):
//
// TfrmIsoTara: the ISO countries (`iso_tara`: name and two-letter code),
// read only; callers copy `cod_tara` (the card's adr_cod_iso_tara).
//
// TfrmEntitatiPublice ("Entitati Publice"): the public entities published by
// the tax authority (`anaf_entitati_publice`), each with the partner of the
// same fiscal code and its `da_nu_bugetar`. The entities are read on the
// central connection and handed to the partners' query on pgConn as one
// bound value, so the two databases need no link between them. The heading
// gives their publication date; "Actualizare da_nu_bugetar in tabela
// partener" marks those partners budget-funded (it never clears the flag).
#include "app/families/CodeListWindow.h"

class QLabel;
class QPushButton;

namespace qir {

class TfrmIsoTara : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmIsoTara(QWidget* parent = nullptr);
};

class TfrmEntitatiPublice : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmEntitatiPublice(QWidget* parent = nullptr);
    // "Actualizare da_nu_bugetar in tabela partener"
    void actualizareBugetar();
    QLabel* label1() const { return m_label1; }
    QPushButton* btnActualizare() const { return m_btnActualizare; }
    // The tax authority's page of the list (left to the deployment: QIR_ANAF_ENTITATI_URL).
    static QString listaUrl();

protected:
    // Re-reads the entities from the central database, then the partners.
    void reopen() override;

private:
    QString m_entitati; // the entities last read, as the query's JSON value
    QLabel* m_label1 = nullptr;
    QPushButton* m_btnActualizare = nullptr;
};

} // namespace qir

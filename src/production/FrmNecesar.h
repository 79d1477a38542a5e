#pragma once
// Material needs per internal order (document kind "NecCom").
//
// TfrmNecesarCauta lists the needs documents of a period and opens the
// editor; TfrmNecesarComanda is the editor, a member of the document-editor
// family (one document at a time), whose " Menu" generates the needs from the
// products' structures, reserves the materials (the document discharged from
// its source warehouse, a receipt generated from what it took and entered
// into the reservation warehouse, in one transaction), issues consumption
// vouchers against the reservation and cancels it. TfrmNecesarProduse holds
// the finished products, TfrmENIR proposes the date and number of the
// document to issue, TfrmNecDocEmise lists what the document issued. The
// quantities are the database's (db/production/30_necesar.sql).
#include "app/families/DocEditorWindow.h"
#include "app/families/QueryWindow.h"
#include "app/families/SearchShowing.h"
#include "core/DocumentKey.h"
#include "core/Value.h"
#include "core/Window.h"
#include <QDate>
#include <QPair>
#include <QString>
#include <optional>

class QDateEdit;
class QLineEdit;

namespace qir {
namespace grid {
class GridWidget;
}

// The needs document as the windows beside the editor use it: its key and
// the header values they need (as the editor shows them).
struct NeedsDocument {
    DocumentKey key;
    QString comInt; // com_int
    Value emitent;
    Value magazieDest; // magazie_dest, the reservation warehouse
};

class TfrmNecesarComanda : public TDocEditorWindow {
    Q_OBJECT
public:
    explicit TfrmNecesarComanda(QWidget* parent = nullptr);
    // The document shown; nothing without one.
    std::optional<NeedsDocument> needsDocument() const;

    // The menu's actions (also reachable by runMenuItem with their captions).
    void generareNecesar();
    void rezervareMateriale();
    void emitereBonConsum();
    void anulareRezervare();
};

// The needs documents of a period, read by "Cauta"; shown again once read,
// the list is read again for the operator's period (an end left on the day
// of the last showing moves to today), on the document it was on.
class TfrmNecesarCauta : public Form {
    Q_OBJECT
public:
    TfrmNecesarCauta();
    void setPeriod(const QDate& from, const QDate& to);
    void cauta();
    void editeaza(); // the editor on the current row
    void analiza(); // "Analiza Necesar" of the current row's internal order
    Dataset& dsDocCauta() { return *m_ds; }
    // The date and number of the document on the current row; nothing when
    // the list shows none.
    std::optional<QPair<QDate, QString>> currentDocument() const;

protected:
    void FormShow() override;

private:
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    Dataset* m_ds = nullptr;
    SearchShowing m_showing;
};

class TfrmNecesarProduse : public Form {
    Q_OBJECT
public:
    TfrmNecesarProduse();
    Dataset& dsProduse() { return *m_ds; }
    // "Incarcare Produse din Comanda Client"
    void incarcaDinComenzi();

protected:
    void FormShow() override;

private:
    bool hasNeeds(const DocumentKey& k) const;
    Dataset* m_ds = nullptr;
};

// The date and number of the receipt or voucher to issue, proposed by the
// numbering of the needs document's operator and reservation warehouse.
class TfrmENIR : public Form {
    Q_OBJECT
public:
    TfrmENIR();
    // Shows the dialog for a document of kind tipDoc issued from the needs
    // document `doc`; false unless confirmed.
    bool ask(const QString& tipDoc, const NeedsDocument& doc);
    QDate dataNir() const;
    QString nrNir() const;
    void setAnswer(const QDate& d, const QString& nr);

private:
    QDateEdit* m_date = nullptr;
    QLineEdit* m_nr = nullptr;
};

// Needs, reservations, consumption and what is left to order for one
// internal order, with what the other orders reserved and consumed: a query
// window over the needs view, read for the report period from the
// accounting close to today.
class TfrmAnalizaNecCom : public TQueryWindow {
    Q_OBJECT
public:
    TfrmAnalizaNecCom();
    void setComInt(const QString& comInt);
    Dataset& dsanaliza_necesar_comandat_det() { return ds(); }

protected:
    void FormShow() override;
};

class TfrmNecDocEmise : public Form {
    Q_OBJECT
public:
    TfrmNecDocEmise();
    Dataset& dsDocEmise() { return *m_ds; }

protected:
    void FormShow() override;

private:
    Dataset* m_ds = nullptr;
};

} // namespace qir

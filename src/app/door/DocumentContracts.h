#pragma once
// Contracts of the windows a document editor of another area opens on its
// document (see WindowContracts.h for the rule): the delivery-details dialog
// and the local print of a document by its own editor.
#include "core/DocumentKey.h"
#include "core/Value.h"
#include <QDate>
#include <QHash>
#include <QString>
#include <functional>

namespace qir {

// --- delivery details of a document: TfrmClientFacturiInterneAdrLivrare ----
// The caller loads the dialog with its header's values (by column:
// adr_livrare_cod_iso_tara, adr_livrare_cod_iso_judet, adr_livrare_localitate,
// adr_livrare_strada, adr_livrare_nr_strada, adr_livrare_adresa,
// adr_livrare_cod_postal, adr_livrare_persoana_contact,
// adr_livrare_persoana_contact_telefon, data_nir_client, nr_nir_client,
// cod_la_partener_eu, scr_gar, nr_doc_scanat, sscc) and, on "Ok", writes back
// the ones it keeps.

class DeliveryDetailsDialog {
public:
    virtual ~DeliveryDetailsDialog() = default;
    // Shown modally for the partner (and its order number); true on "Ok",
    // `values` then holding every column above as edited.
    virtual bool editDeliveryDetails(QHash<QString, Value>& values, const QString& partener, const QString& nrCmdC) = 0;
};

// --- a document printed by its own editor's local report: TfrmBonConsum
// ("BonOperat"), TfrmNIR ("NirNormal"); the editor shows the document ------

class DocumentLocalPrint {
public:
    virtual ~DocumentLocalPrint() = default;
    // The document (data_doc, tip_doc, nr_doc) printed; false when the
    // editor does not find it.
    virtual bool printDocumentLocal(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc) = 0;
};

// --- the lot offer of a document, discharged when the operator accepts it:
// TfrmOfertaStocFIFO_Pg (the native session), TfrmOfertaStocFIFO (the older) --

// The document the offer discharges and the header values it needs, read by
// the caller from its own header.
struct OfferDocument {
    DocumentKey key;
    QString magazieSursa; // the warehouse of the availability pre-check
    QString magazieDest; // where the discharged goods are received (the configured companies)
    // A reservation (needs per internal order): the receipt into magazieDest
    // of what the offer took is always made, dated and numbered so (an empty
    // number: the database numbers it), in the discharge's transaction.
    QDate receiptDate = {};
    QString receiptNr = {};
};

class StockOfferWindow {
public:
    virtual ~StockOfferWindow() = default;
    // The offer of the document `doc`, proposed by the same-day proposal when
    // `sameDay`; shown without waiting, or refused with its own message.
    // `opener`: the calling window's name. `reread` runs after the discharge
    // (the caller re-reads its header; a caller that may be gone by then
    // guards itself).
    virtual void offerDocument(const OfferDocument& doc, bool sameDay, const QString& opener,
                               std::function<void()> reread) = 0;
};

} // namespace qir

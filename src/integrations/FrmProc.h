#pragma once
// TfrmProc: the invisible service object of the integrations (couriers,
// logistics provider, the tax authority's VAT register) and a few shared
// routines. One instance for the process, created by the first caller that
// needs it (`ensureFrmProc()`), never shown.
#include "core/Dataset.h"
#include "integrations/AnafTva.h"
#include <QObject>
#include <QString>

namespace qir {

class TfrmProc : public QObject {
    Q_OBJECT
public:
    explicit TfrmProc(QObject* parent = nullptr);
    ~TfrmProc() override;

    // Writes the rows of the dataset, one column per field, to an Excel
    // workbook named fileName + ".xlsx". The dataset keeps its current row.
    // Failures (grid::ExportError) reach the caller.
    void dsouToExcel(Dataset& dsou, const QString& fileName);
};

// The process's instance (null until first use).
extern TfrmProc* frmProc;
// Creates it (owned by the application) when still absent.
TfrmProc& ensureFrmProc();

// --- the tax authority's VAT register ---------------------------------------

// VAT-register check of one fiscal code, raw answer, through the register's
// client (AnafTvaClient, made for the call: the address QIR_ANAF_URL and the
// authorities of setAnafCaCertificates() are read each time). Keeps only the
// digits of `cui`; sends [{"cui": <digits>, "data": "yyyy-mm-dd"}] (today)
// as JSON and gives the JSON answer in `raspuns`. Any failure leaves
// `raspuns` empty and puts the operator's text in `mesajEroare`.
void proc_VerifANAF(QString& mesajEroare, QString& raspuns, const QString& cui);

} // namespace qir

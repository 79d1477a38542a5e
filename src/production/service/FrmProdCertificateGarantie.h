#pragma once
// Warranty certificates (document kind "CertGar"): who gets the warranty and
// who issued it, and one line per unit with its serial number and the period
// of its warranty. The period comes from the serial number's client warranty:
// the start plus 30 days for every month. TfrmProdCertGarCauta lists the
// certificates of a period in the editor; TfrmSerial_no is the pick list of
// an article's serial numbers.
#include "app/families/DocEditorWindow.h"
#include "app/families/CodeListWindow.h"
#include "app/families/SearchShowing.h"
#include <QDate>

class QDateEdit;

namespace qir {
namespace grid {
class GridWidget;
}

class TfrmProdCertificateGarantie : public TDocEditorWindow {
    Q_OBJECT
public:
    explicit TfrmProdCertificateGarantie(QWidget* parent = nullptr);
    // The certificates dated from..to in the editor.
    void setPeriod(const QDate& from, const QDate& to);
    // "seria": the serial number of the line's article and its warranty period.
    bool alegeSerie();
    // Makes the listed certificate current; false while an edit is pending
    // or when the list does not show it.
    bool showCertificate(const QDate& dataDoc, const QString& nrDoc);
    // The certificates of a period, as the editor lists them (:pDataIncep, :pDataSf).
    static QString periodSql();

protected:
    void FormShow() override;
};

class TfrmProdCertGarCauta : public Form {
    Q_OBJECT
public:
    explicit TfrmProdCertGarCauta(QWidget* parent = nullptr);
    QDateEdit* deDataIncep = nullptr;
    QDateEdit* deDataSf = nullptr;
    void cauta(); // the "cauta" picture
    grid::GridWidget& gridWidget() { return *m_grid; }
    Dataset& dsCauta() { return *m_ds; }

protected:
    // The first showing proposes the period; a showing after a search reads
    // the list again, on the certificate it was on.
    void FormShow() override;

private:
    // The list read for the boxes' period, the editor's with it; `again`: on
    // a showing, kept on its certificate.
    void read(bool again);
    Dataset* m_ds = nullptr; // its own list of the period; the editor follows its current row
    grid::GridWidget* m_grid = nullptr;
    SearchShowing m_showing;
};

// The serial numbers of one article (the pick's `articol`).
class TfrmSerial_no : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmSerial_no(QWidget* parent = nullptr);

protected:
    void reopen() override;
    void applyPickParams(const PickParams& params) override;
};

} // namespace qir

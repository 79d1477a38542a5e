#pragma once
// The small lists the courier windows pick from: Fan Courier's service
// types (fc_tip_serviciu), payers (fc_tip_plata) and standard remarks
// (fc_observatii, several chosen at once), and the consignment-note types of
// one courier (tip_awb). Each can be extended in place.
#include "app/families/CodeListWindow.h"

namespace qir {

class Tfrmfc_tip_serviciu : public TCodeListWindow {
    Q_OBJECT
public:
    explicit Tfrmfc_tip_serviciu(QWidget* parent = nullptr);
};

class Tfrmfc_tip_plata : public TCodeListWindow {
    Q_OBJECT
public:
    explicit Tfrmfc_tip_plata(QWidget* parent = nullptr);
};

// The remarks: the operator selects the rows wanted ("alege").
class Tfrmfc_observatii : public TCodeListWindow {
    Q_OBJECT
public:
    explicit Tfrmfc_observatii(QWidget* parent = nullptr);
    // Shown modally; the selected remarks in list order on "Ok", else none.
    QStringList chooseRemarks();

protected:
    void done(int r) override;

private:
    QStringList m_chosen;
};

// The types of one courier (asked with {.curier}); a new row belongs to
// that courier.
class TfrmTip_AWB : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTip_AWB(QWidget* parent = nullptr);
    QString paramFirmaCurier;

protected:
    void reopen() override;
    void applyPickParams(const PickParams& params) override;
};

} // namespace qir

#pragma once
// Tfrm_Export_Grid: exports the rows of a grid to xlsx, html, txt, xml or
// csv while a busy bar moves on Panel1.
//
// Calling protocol: set ExpGrid, show modally; on the OK result read
// sFileName (the written file, extension included).
#include "core/grid/GridExport.h"
#include "core/grid/GridView.h"
#include "core/Window.h"
#include <QPointer>

class QButtonGroup;
class QCheckBox;
class QPushButton;
class QFrame;

namespace qir {

class Tfrm_Export_Grid : public Form {
    Q_OBJECT
public:
    explicit Tfrm_Export_Grid(QWidget* parent = nullptr);

    QPointer<grid::GridView> ExpGrid;
    QString sFileName;

    // " Tip Fisier ": 0 Excel, 1 Html, 2 Text, 3 Xml, 4 Csv.
    int tipFisier() const;
    void setTipFisier(int index);
    grid::ExportFormat format() const;
    bool expandat() const;
    void setExpandat(bool on);
    bool exportButtonEnabled() const;

    // "E&xporta". Errors are shown and the click is abandoned (AbortSilently).
    void btnExportaClick();

    bool isExporting() const { return m_exporting; }
    // Refused while an export runs (its worker still reads the grid).
    void done(int r) override;

    QFrame* Panel1;
    // The dialog's width at least (its caption shows in full).
    static constexpr int kMinimumWidth = 280;

private:
    QButtonGroup* m_tip;
    QCheckBox* m_expandat;
    QPushButton* m_btn;
    bool m_exporting = false;
};

// The global instance (form<Tfrm_Export_Grid>()), created on first use.
Tfrm_Export_Grid* frm_Export_Grid();

} // namespace qir

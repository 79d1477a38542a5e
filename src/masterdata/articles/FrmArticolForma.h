#pragma once
// The article card: one row of `articol`, laid out in FrmArticolForma.ui.
//
// Its dataset `dsArticol` ("select * from articol where articol = :pArticol
// order by articol") is the hand-over point of the article picker: the list
// re-opens it on the chosen article with openOn() and callers read the row
// from it whether or not the card is shown.
//
// - New rows and rows added in the list's grid get the same defaults
//   (setDefaults); every save stamps the operator and stores a blank bar code
//   as null (beforeSave).
// - The price block recalculates when the operator leaves a price editor and
//   on "&Calcul" (masterdata/articles/ArticolPret.h); a price that is not a number is
//   refused before it reaches the row. Every change of the lei sale price
//   dates it.
// - "Genereaza " asks the database for the company's next free EAN-13.
// - "Copiere" copies the current article (and, after the save, its animal
//   details) into a new unsaved row.
// - "Preluare din catalog" takes an article over from a supplier catalogue,
//   only when the catalogue window answers Ok.
// - The picture panel shows <pictures folder>/<cod_imagine>.JPG; the folder is
//   setPicturesFolder(), else the environment variable QIR_JPG, else QIR_JPG
//   under the current folder (the source tree's demo pictures when that
//   folder does not exist).
// - Labels: through the report service ("EtichetaArt") and locally, with the
//   reports "Cod_Bare" and "Eticheta" of rpt_qir/Rv_Retail.rpt.
// - The colour panel beside "Cod Culoare" shows the colour of cod_culoare (six
//   hexadecimal digits RRGGBB), or the plain button face without one; a click
//   on it chooses the colour through the dialogs service.
// - Opened from the list, the navigator's first/prior/next/last walk the
//   list's rows in the list's order and re-open the card on each.
// - Pickers and detail windows open through the window registry; those not
//   in this build say that they are not available yet.
#include "app/families/CardListWindow.h"
#include "core/Dataset.h"
#include "core/FieldBinder.h"
#include "core/Window.h"
#include "core/grid/GridView.h"
#include "masterdata/articles/ArticleCardRow.h"
#include "masterdata/articles/ArticolPret.h"
#include "masterdata/cards/CardParts.h"
#include <QColor>
#include <QPointer>
#include <QString>

class QLineEdit;
class QLabel;

namespace Ui {
class TfrmArticolForma;
}

namespace qir {

class TfrmArticolForma : public Form, public card::DatasetCard, public ArticleCardRow {
    Q_OBJECT
public:
    explicit TfrmArticolForma(QWidget* parent = nullptr);
    ~TfrmArticolForma() override;

    Dataset dsArticol;
    Dataset dsArticolCop;
    Dataset dsarticol_detalii_animale_cop;
    Dataset dsCod_Bare; // in memory: the rows of the local labels

    // Closes the dataset, sets pArticol and opens it (an empty text: no row).
    // Errors propagate; the dataset then stays closed.
    void openOn(const Value& articol) override;

    // --- the card as the windows beside it use it (ArticleCardRow) ---------
    void saveCardRow() override { salveaza(); }
    void refreshCardRow() override;

    // The values of a new article (card, copy and the list's grid).
    static void setDefaults(Dataset& d, const OperatorProfile& profile);
    // Before every save: blank bar code -> null, operator stamp.
    static void beforeSave(Dataset& d, const OperatorProfile& profile);

    // --- commands -------------------------------------------------------------
    void query();
    void adauga();
    void modifica();
    void salveaza();
    void renunta();
    void sterge();
    void copiere();
    void genereazaCodBare();
    void calcul();
    // Leaving a price editor: `field` is the column of the editor left.
    void leavePriceEditor(const QString& field);
    void preluareDinCatalog();
    // The take-over itself (the catalogue window's current code).
    void preiaDinCatalog(const QString& codArt);
    // "Afiseaza": shows the picture panel with the picture of the typed code.
    // Returns "" when shown, else the text the panel shows.
    QString afiseazaImagine();
    // Labels through the report service ("PrintCodB"/"PrintEticheta").
    void printEtichetaArt();
    // Local labels ("Print Cod_bare" / "Print Eticheta"): asks for the number
    // of copies; `pdfPath` non-empty writes the PDF there instead of showing
    // the preview. Returns the number of labels.
    int printCodBareLocal(const QString& pdfPath = {});
    int printEtichetaLocal(const QString& pdfPath = {});
    void pick(const QString& field);
    static QStringList pickFields();
    void openDetail(const QString& caption);
    static QStringList detailCaptions();

    // --- navigation over the list the card was opened from -----------------
    // The list whose rows first/prior/next/last walk (the list's grid, in
    // its order); null: the buttons are off and the card shows one article.
    void setNavigationSource(grid::GridView* list);
    grid::GridView* navigationSource() const { return m_navSource; }
    enum class Nav { First, Prior, Next, Last };
    // Refused while the article is being edited.
    void navigate(Nav to);

    // --- colour -------------------------------------------------------------
    // The colour of a cod_culoare text (RRGGBB, surrounding blanks ignored);
    // invalid for an empty or malformed code.
    static QColor colourOf(const QString& code);
    // The colour the panel shows (invalid: the plain button face).
    QColor panelColour() const { return m_panelColour; }
    // A click on the panel: the colour chooser, the answer into cod_culoare.
    void alegeCuloare();

    static void setPicturesFolder(const QString& folder);
    static QString picturesFolder();

    QWidget* editor(const QString& field) const;
    FieldBinder& binder() { return *m_binder; }
    QLabel* lblImagineStare() const;
    QWidget* pnlImagine() const;

public slots:
    void done(int r) override;

protected:
    void FormShow() override;

private:
    ArticolPreturi readPrices() const;
    void writePrices(const ArticolPreturi& before, const ArticolPreturi& after);
    void showPrices();
    bool storePriceEditor(QLineEdit* e, const QString& field);
    int printLocal(const QString& report, const QString& prompt, bool withPrice, const QString& pdfPath);
    void afterSave();
    void showColour();
    void updateNavButtons();

    Ui::TfrmArticolForma* ui;
    FieldBinder* m_binder = nullptr;
    bool m_showingPrices = false;
    QPointer<grid::GridView> m_navSource;
    QColor m_panelColour;
};

} // namespace qir

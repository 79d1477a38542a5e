#pragma once
// The own company's card (`eu`, one row), laid out in FrmEu.ui. Every widget
// with a `dataField` property is bound to that column of dsEu: text boxes,
// date boxes (an empty box is a null date), check boxes and the drop-downs of
// the REGES panel. Typing, ticking or picking puts the row into edit state;
// "Salveaza" (navPost) posts it, "Renunta" cancels, "Reimprospatare" re-reads.
//
// Code fields open their pick list on a click anywhere in the field and copy
// the chosen code (the row is left in edit state). Pick lists of other areas
// (localities, SIRUTA, own bank accounts, CAEN codes) are found by name; while
// one is not available its field is typed by hand.
//
// Other windows use the company row through dsEu (create the window without
// showing it and open or re-read `dataset("dsEu")`).
#include "app/door/Pick.h"
#include "core/Window.h"
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

class QWidget;
class QGroupBox;
class QPushButton;

namespace Ui {
class TfrmEu;
}

namespace qir {

class Dataset;

class TfrmEu : public Form {
    Q_OBJECT
public:
    explicit TfrmEu(QWidget* parent = nullptr);
    ~TfrmEu() override;

    Dataset& dsEu() { return *m_dsEu; }
    // The widget bound to a field (the first when several show it).
    QWidget* editor(const QString& field) const;
    // Every bound widget with its field.
    QList<QPair<QWidget*, QString>> boundWidgets() const { return m_bound; }

    // The pick list of a code field, as a click on the field opens it; false
    // when the operator did not answer "Ok" (nothing changes then).
    bool pickField(const QString& field);
    // The pick list of a field (none: a null key).
    static KeyOf<PickList> pickerOf(const QString& field);

    // Navigator.
    void postRow();
    void cancelRow();
    void refreshRow();

    // "Reges": shows or hides the REGES panel above the button.
    void toggleReges();
    QGroupBox* regesPanel() const;
    // The buttons that show other windows (by caption: "PuncteLucru",
    // "CifraAfaceri", "FunctiiInFirma", "PRORATA", "CodCAEN", "ConfigurareQIR").
    void pressButton(const QString& caption);
    QPushButton* button(const QString& caption) const;

protected:
    void FormShow() override;
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Picker {
        QString field; // the field clicked
        KeyOf<PickList> window; // the pick list
        QList<PickCopy> copy; // (field of the list, field of dsEu)
        bool reread = false; // re-read the list before showing it
    };
    static const QList<Picker>& pickers();
    void bindWidgets();
    void loadWidgets();
    void writeField(QWidget* w);
    void writeAllFields();
    bool isNumericField(QWidget* w) const;
    void loadRegesLists();
    void updateNav();

    std::unique_ptr<Ui::TfrmEu> ui;
    Dataset* m_dsEu = nullptr;
    QList<QPair<QWidget*, QString>> m_bound;
    QHash<QString, Dataset*> m_regesLists; // field -> its code list
    bool m_loading = false;
    bool m_picking = false;
    bool m_writing = false;
    QElapsedTimer m_sincePick;
};

} // namespace qir

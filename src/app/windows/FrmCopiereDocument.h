#pragma once
// The date and number under which a document is copied, asked by the
// documents' copy commands (the invoice's, the delivery note's): two boxes
// kept in the one row of `dsCop` (`data_doc`, `nr_doc`), the window's own
// proposal written into them at every showing, "OK" (and, where the window
// has one, "Renunta"). A window of a kind derives from it with its captions
// and its proposal:
//
//   TfrmX::TfrmX() : TfrmCopiereDocument({"frmX", "Copiere X", "*Data", "*Nr", "edData", "edNr", "OK", true}) {}
//   void TfrmX::FormShow() { propose(QDate::currentDate(), QStringLiteral("0")); }
//
// The caller shows it modally and, on OK, reads target().
#include "core/Window.h"
#include <QDate>
#include <QString>

class QDateEdit;
class QLineEdit;

namespace qir {

class Dataset;

class TfrmCopiereDocument : public Form {
    Q_OBJECT
public:
    struct Layout {
        QString name, title, dateLabel, numberLabel;
        QString dateObject, numberObject; // the boxes' object names
        QString okCaption = QStringLiteral("OK");
        bool cancel = true; // a "Renunta" beside "OK"
    };
    explicit TfrmCopiereDocument(const Layout& layout);

    Dataset& dsCop() { return *m_ds; }
    QDateEdit* dateEdit() const { return m_data; }
    QLineEdit* numberEdit() const { return m_nr; }
    // The date and number typed (the row posted; the number trimmed).
    struct Target {
        QDate dataDoc;
        QString nrDoc;
    };
    Target target();
    void pressOk() { accept(); }

protected:
    // The row in edit with these values, shown in the boxes.
    void propose(const QDate& dataDoc, const QString& nrDoc);

private:
    Dataset* m_ds = nullptr;
    QDateEdit* m_data = nullptr;
    QLineEdit* m_nr = nullptr;
};

} // namespace qir

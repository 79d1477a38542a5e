/*
 * Keeps two edit boxes and one dataset row in step. A change in a box goes through the toRow
 * lambda into the row, and fieldChanged carries a change of the row back to the box; both
 * directions write only on a difference, which ends the echo. propose() opens the dataset and puts
 * the row in edit, and target() posts that row and reads the result from it. While the dataset is
 * closed the boxes stand alone, and target() reads them directly.
 */
#include "app/windows/FrmCopiereDocument.h"
#include "core/Dataset.h"
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qir {

TfrmCopiereDocument::TfrmCopiereDocument(const Layout& layout) : Form(layout.name) {
    setWindowTitle(layout.title);
    m_ds = new Dataset(nullptr, this);
    m_ds->setObjectName(QStringLiteral("dsCop"));
    m_ds->addField(QStringLiteral("data_doc"), FieldType::Date);
    m_ds->addField(QStringLiteral("nr_doc"), FieldType::Text);
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(layout.dateLabel, this), 0, 0);
    m_data = new QDateEdit(this);
    m_data->setObjectName(layout.dateObject);
    m_data->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_data->setCalendarPopup(true);
    g->addWidget(m_data, 0, 1);
    g->addWidget(new QLabel(layout.numberLabel, this), 1, 0);
    m_nr = new QLineEdit(this);
    m_nr->setObjectName(layout.numberObject);
    g->addWidget(m_nr, 1, 1);
    // the boxes and the row hold the same values, whichever of them changes
    auto toRow = [this](const QString& field, const Value& v) {
        if (!m_ds->isActive()) return;
        // A value can only be set on a row in edit, so the first change after a post reopens the
        // row, or adds it when the dataset is empty.
        if (!m_ds->isEditing()) m_ds->isEmpty() ? m_ds->append() : m_ds->edit();
        if (m_ds->value(field) != v) m_ds->setValue(field, v);
    };
    connect(m_data, &QDateEdit::dateChanged, this,
            [toRow](const QDate& d) { toRow(QStringLiteral("data_doc"), Value(d)); });
    connect(m_nr, &QLineEdit::textChanged, this,
            [toRow](const QString& t) { toRow(QStringLiteral("nr_doc"), Value(t)); });
    connect(m_ds, &Dataset::fieldChanged, this, [this](const QString& f) {
        if (f == QLatin1String("data_doc")) {
            const QDate d = m_ds->asDate(f);
            // An invalid date, as from an empty field, is not passed on: the box keeps the date it
            // shows.
            if (d.isValid() && m_data->date() != d) m_data->setDate(d);
        } else if (f == QLatin1String("nr_doc") && m_nr->text() != m_ds->asString(f)) {
            // setText() moves the cursor to the end, so without the comparison above, typing in
            // the middle of the number would be disturbed.
            m_nr->setText(m_ds->asString(f));
        }
    });
    auto* ok = new QPushButton(layout.okCaption, this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    // With a cancel button the two share row 2, "OK" in column 0; alone, "OK" sits in column 1,
    // under the boxes.
    g->addWidget(ok, 2, layout.cancel ? 0 : 1);
    if (layout.cancel) {
        auto* cancel = new QPushButton(QStringLiteral("Renunta"), this);
        cancel->setObjectName(QStringLiteral("btnCancel"));
        connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
        g->addWidget(cancel, 2, 1);
    }
}

void TfrmCopiereDocument::propose(const QDate& dataDoc, const QString& nrDoc) {
    if (!m_ds->isActive()) m_ds->open();
    // An edit left over from a showing that ended without target() is dropped before the new
    // proposal is written.
    if (m_ds->isEditing()) m_ds->cancel();
    if (m_ds->isEmpty())
        m_ds->append();
    else
        m_ds->edit();
    m_ds->setValue(QStringLiteral("data_doc"), dataDoc);
    m_ds->setValue(QStringLiteral("nr_doc"), nrDoc);
    // a row that already held these values leaves the boxes as they were
    if (dataDoc.isValid() && m_data->date() != dataDoc) m_data->setDate(dataDoc);
    if (m_nr->text() != nrDoc) m_nr->setText(nrDoc);
}

TfrmCopiereDocument::Target TfrmCopiereDocument::target() {
    if (!m_ds->isActive()) return {m_data->date(), m_nr->text().trimmed()};
    // Only the returned number is trimmed; the row keeps it as typed.
    if (m_ds->isEditing()) m_ds->post();
    return {m_ds->asDate(QStringLiteral("data_doc")), m_ds->asString(QStringLiteral("nr_doc")).trimmed()};
}

} // namespace qir

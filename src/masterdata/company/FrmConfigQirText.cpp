/*
 * Shows three texts of one settings row in memo boxes and writes them back together. The dataset
 * is only read from: showing the window reads the row and copies it into the memos, and saving
 * sends the memos' contents through CompanyService and then reads the row again. Whether an edit
 * is pending is held in `m_editing`, not in the dataset, and it decides which buttons are enabled
 * and whether a reload may overwrite the memos.
 */
#include "masterdata/company/FrmConfigQirText.h"
#include "masterdata/company/CompanyService.h"

#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

TfrmConfigQirText::TfrmConfigQirText(QWidget* parent) : Form(QStringLiteral("frmConfigQirText"), parent) {
    setTranslated(false);
    setWindowTitle(QStringLiteral("Configurare QIR"));
    auto* root = new QVBoxLayout(this);
    auto* nav = new QHBoxLayout;
    m_edit = new QPushButton(QStringLiteral("Modifica"), this);
    m_post = new QPushButton(QStringLiteral("Salveaza"), this);
    m_cancel = new QPushButton(QStringLiteral("Renunta"), this);
    m_refresh = new QPushButton(QStringLiteral("Reimprospatare"), this);
    m_edit->setObjectName(QStringLiteral("navEdit"));
    m_post->setObjectName(QStringLiteral("navPost"));
    m_cancel->setObjectName(QStringLiteral("navCancel"));
    m_refresh->setObjectName(QStringLiteral("navRefresh"));
    // In a Qt dialog an auto-default button can be pressed by Enter, hence the switch-off.
    for (QPushButton* b : {m_edit, m_post, m_cancel, m_refresh}) {
        b->setAutoDefault(false);
        nav->addWidget(b);
    }
    nav->addStretch();
    root->addLayout(nav);
    connect(m_edit, &QPushButton::clicked, this, [this] { runGuarded([this] { editRow(); }); });
    connect(m_post, &QPushButton::clicked, this, [this] { runGuarded([this] { postRow(); }); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { runGuarded([this] { cancelRow(); }); });
    connect(m_refresh, &QPushButton::clicked, this, [this] { runGuarded([this] { refreshRow(); }); });

    // The first string of each pair is a column of `config_qir`: it names the memo, finds the
    // value on loading and becomes the column written on saving. A further text needs only a pair
    // here, provided the column exists.
    const QList<QPair<QString, QString>> boxes = {
        {QStringLiteral("text_body_mail_fact_ci"),
         QStringLiteral(" Configurare text transmitere facturi clienti prin email ")},
        {QStringLiteral("text_body_mail_op_pl"), QStringLiteral(" Configurare text transmitere OP plata prin email ")},
        {QStringLiteral("text_body_mail_confirmare_sold"),
         QStringLiteral(" Configurare text transmitere confirmare sold si instiintari prin email ")}};
    for (const auto& [field, caption] : boxes) {
        auto* box = new QGroupBox(caption, this);
        auto* l = new QVBoxLayout(box);
        auto* memo = new QPlainTextEdit(box);
        memo->setObjectName(field);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        l->addWidget(memo);
        root->addWidget(box, 1);
        m_memos.append({field, memo});
        connect(memo, &QPlainTextEdit::textChanged, this, [this, field, memo] {
            // `setPlainText` emits `textChanged` too; without this test, loading the row would
            // itself start an edit.
            if (m_loading) return;
            m_editing = true; // typing starts an edit, as in a data-aware memo
            updateButtons();
        });
    }
    resize(720, 560);
}

// The dataset is created at the first call, not in the constructor, so the window can be built
// without a connection. After the throw `m_ds` is still null, and the next call tries again.
Dataset& TfrmConfigQirText::ds() {
    if (!m_ds) {
        Connection* c = roleConnection(ConnectionRole::PgConn);
        if (!c) throw UserError(QStringLiteral("Nu exista conexiune la baza de date."));
        m_ds = new Dataset(c, QStringLiteral("select * from config_qir"), this);
        m_ds->setObjectName(QStringLiteral("dsConfig_qir"));
    }
    return *m_ds;
}

QPlainTextEdit* TfrmConfigQirText::memo(const QString& field) const {
    for (const auto& [f, m] : m_memos)
        if (f == field) return m;
    return nullptr;
}

void TfrmConfigQirText::FormShow() {
    Dataset& d = ds();
    if (m_editing) return; // a pending edit survives
    if (d.isActive())
        d.refresh();
    else
        d.open();
    loadMemos();
}

void TfrmConfigQirText::loadMemos() {
    m_loading = true;
    Dataset& d = ds();
    for (const auto& [field, memo] : m_memos) {
        // A missing row shows as empty memos.
        const QString text = d.isActive() && !d.isEmpty() ? d.value(field).asString() : QString();
        // Setting equal text again would still reset the memo's cursor and undo history.
        if (memo->toPlainText() != text) memo->setPlainText(text);
    }
    m_loading = false;
    updateButtons();
}

void TfrmConfigQirText::updateButtons() {
    // Tests `m_ds` directly, because `ds()` would create the dataset and may throw, while this
    // also runs on each keystroke.
    const bool open = m_ds && m_ds->isActive() && !m_ds->isEmpty();
    m_edit->setEnabled(open && !m_editing);
    m_post->setEnabled(m_editing);
    m_cancel->setEnabled(m_editing);
    m_refresh->setEnabled(!m_editing);
}

void TfrmConfigQirText::editRow() {
    Dataset& d = ds();
    // Only the flag changes: no database lock is taken, and another session may still change the
    // row.
    if (d.isActive() && !d.isEmpty()) m_editing = true;
    updateButtons();
}

void TfrmConfigQirText::postRow() {
    if (!m_editing) return;
    Dataset& d = ds();
    Connection* conn = d.connection();
    if (!conn) throw UserError(QStringLiteral("Nu exista conexiune la baza de date."));
    QList<QPair<QString, QString>> texts;
    // All the memos are sent, changed or not, so a save also overwrites what another session wrote
    // to these columns since the last read.
    for (const auto& [field, memo] : m_memos) texts.append({field, memo->toPlainText()});
    // The throw comes before `m_editing` is cleared, so after a failed save the typed texts stay
    // in place and can be saved again or cancelled.
    if (!CompanyService(*conn).saveConfigTexts(texts))
        throw UserError(QStringLiteral("Randul de configurare nu exista."));
    // Must precede `loadMemos()`, which sets the buttons from this flag; otherwise Save and Cancel
    // would stay enabled.
    m_editing = false;
    d.refresh();
    loadMemos();
}

// Puts back the values the dataset already holds, without a new query, so changes made elsewhere
// appear only after a refresh.
void TfrmConfigQirText::cancelRow() {
    m_editing = false;
    loadMemos();
}

void TfrmConfigQirText::refreshRow() {
    // A reload would overwrite the typed texts.
    if (m_editing) return;
    ds().refresh();
    loadMemos();
}

QIR_REGISTER_WINDOW(TfrmConfigQirText)

} // namespace qir

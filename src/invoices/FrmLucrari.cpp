/*
 * Mirrors five header columns of an invoice editor in text boxes and writes changes straight back
 * into that header. The opener must be set first; until then, or while it has no document, the
 * boxes are empty and disabled and the picks do nothing. Typed text and picked values go through
 * the same write step, and the header's change signals bring the boxes up to date again. Nothing
 * is saved here.
 */
#include "invoices/FrmLucrari.h"
#include "app/door/Pick.h"
#include "app/families/DocEditorWindow.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qir {

TfrmLucrari::TfrmLucrari() : Form(QStringLiteral("frmLucrari")) {
    setWindowTitle(QStringLiteral("Lucrari/Comenzi"));
    auto* g = new QGridLayout(this);
    int row = 0;
    // Builds one row: label, box and "..." button. The field name also becomes the box's object
    // name, which showHeader() uses to read the column, so renaming a box would break its link to
    // the header.
    auto add = [&](const char* caption, const char* field, QLineEdit*& box, void (TfrmLucrari::*pickIt)()) {
        g->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0);
        box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(field));
        g->addWidget(box, row, 1);
        auto* b = new QPushButton(QStringLiteral("..."), this);
        b->setObjectName(QStringLiteral("btn_") + QString::fromLatin1(field));
        b->setAutoDefault(false);
        g->addWidget(b, row, 2);
        connect(b, &QPushButton::clicked, this, [this, pickIt] { runGuarded([this, pickIt] { (this->*pickIt)(); }); });
        // a typed value goes into the opener's header as it is typed
        const QString f = QString::fromLatin1(field);
        // textEdited fires for typing but not for setText(), so the refresh in showHeader() does
        // not write back into the header. Blank text is stored as null; other text is stored as
        // typed, spaces included.
        connect(box, &QLineEdit::textEdited, this, [this, f](const QString& t) {
            runGuarded([this, f, t] { write(f, t.trimmed().isEmpty() ? Value() : Value(t)); });
        });
        ++row;
    };
    add("Comanda", "com_int", comInt, &TfrmLucrari::pickComanda);
    add("Localizare", "loc", loc, &TfrmLucrari::pickLocalizare);
    add("Sursa finantare", "sursa_finantare", sursaFinantare, &TfrmLucrari::pickSursaFinantare);
    add("Punct Lucru Procesare", "eu_punct_lucru_procesare", punctLucruProcesare,
        &TfrmLucrari::pickPunctLucruProcesare);
    add("Numar masina", "nr_inv", nrInv, &TfrmLucrari::pickMasina);
}

// Called again with the same editor, it keeps the existing connections and just refreshes the flag
// and the boxes. For another editor the old field connection is dropped, while the row connection
// stays and is ignored through the comparison with the current opener.
void TfrmLucrari::setOpener(TDocEditorWindow& editor, bool exportInvoice) {
    if (m_editor != &editor) {
        disconnect(m_follow);
        m_editor = &editor;
        // the boxes follow the header: another row, a value written elsewhere
        m_follow = connect(&editor.header(), &Dataset::fieldChanged, this, [this](const QString&) { showHeader(); });
        connect(&editor.header(), &Dataset::currentChanged, this, [this, e = &editor] {
            if (m_editor == e) showHeader();
        });
    }
    m_export = exportInvoice;
    showHeader();
}

void TfrmLucrari::FormShow() { showHeader(); }

void TfrmLucrari::showHeader() {
    const bool on = m_editor && m_editor->hasDocument();
    for (QLineEdit* b : {comInt, loc, sursaFinantare, punctLucruProcesare, nrInv}) {
        const QString t = on ? m_editor->header().value(b->objectName()).asString() : QString();
        // Each typed character comes back through fieldChanged. Setting the same text again would
        // move the cursor to the end, so inserting a letter in the middle of "AB12" would throw
        // the operator out of place.
        if (b->text() != t) b->setText(t);
        b->setEnabled(on);
    }
}

void TfrmLucrari::write(const QString& field, const Value& v) {
    if (!m_editor || !m_editor->hasDocument()) return;
    Dataset& h = m_editor->header();
    if (!h.isEditing()) h.edit();
    h.setValue(field, v);
}

// Both values come from the one picked row. An order without a location therefore also empties the
// header's location.
void TfrmLucrari::pickComanda() {
    if (!m_editor || !m_editor->hasDocument()) return;
    const std::optional<PickedRow> p = pick({win::TfrmCom_int});
    if (!p) return;
    write(QStringLiteral("com_int"), p->value(QStringLiteral("com_int")));
    // the order's location, also over one already set
    write(QStringLiteral("loc"), p->value(QStringLiteral("loc")));
}

void TfrmLucrari::pickLocalizare() {
    if (!m_editor || !m_editor->hasDocument()) return;
    if (const std::optional<PickedRow> p = pick({win::TfrmLoc}))
        write(QStringLiteral("loc"), p->value(QStringLiteral("loc")));
}

void TfrmLucrari::pickSursaFinantare() {
    if (!m_editor || !m_editor->hasDocument()) return;
    if (const std::optional<PickedRow> p = pick({win::TfrmSursaFinantare}))
        write(QStringLiteral("sursa_finantare"), p->value(QStringLiteral("sursa_finantare")));
}

void TfrmLucrari::pickPunctLucruProcesare() {
    if (!m_editor || !m_editor->hasDocument()) return;
    // The list calls its column "eu_punct_lucru" while the header's is "eu_punct_lucru_procesare",
    // so the two names differ on purpose.
    if (const std::optional<PickedRow> p = pick({win::TfrmEu_punct_lucru_lookup}))
        write(QStringLiteral("eu_punct_lucru_procesare"), p->value(QStringLiteral("eu_punct_lucru")));
}

// The picked row itself is not copied; the list's outcome just decides whether the header goes
// into edit. Cancelling leaves an internal invoice untouched, but still opens an export invoice
// for editing.
void TfrmLucrari::pickMasina() {
    if (!m_editor || !m_editor->hasDocument()) return;
    const bool picked = pick({win::TfrmMifAuto}).has_value();
    // the number itself is typed in the box
    if (picked || m_export) {
        Dataset& h = m_editor->header();
        if (!h.isEditing()) h.edit();
    }
}

} // namespace qir

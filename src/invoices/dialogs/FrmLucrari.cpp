/*
 * Shows five fields of a header that belongs to another editor and lets the operator fill them
 * from lists. The kBoxes table drives the layout, the object names and the binding, so box and
 * button are found by field name. A pick writes to the header dataset and not to the edit box, and
 * nothing is posted here. The header is held by a QPointer, so once the editor's dataset is
 * destroyed the buttons do nothing.
 */
#include "invoices/dialogs/FrmLucrari.h"
#include "app/door/Pick.h"
#include "app/door/WindowRegistry.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/FieldBinder.h"
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qir {

namespace {

struct Box {
    const char* field;
    const char* caption;
};
// The order matters: the constructor pairs these entries by index with its list of actions. Entry
// 3, eu_punct_lucru_procesare, gets the fourth action, pickPunctLucruProcesare; a new entry needs
// its action at the same position.
const Box kBoxes[] = {{"com_int", "Comanda"},
                      {"loc", "Localizare"},
                      {"sursa_finantare", "Sursa finantare"},
                      {"eu_punct_lucru_procesare", "Punct Lucru Procesare"},
                      {"nr_inv", "Numar masina"}};

} // namespace

TfrmLucrari::TfrmLucrari(QWidget* parent) : Form(QStringLiteral("frmLucrari"), parent) {
    setWindowTitle(QStringLiteral("Lucrari/Comenzi"));
    auto* grid = new QGridLayout(this);
    int row = 0;
    for (const Box& b : kBoxes) {
        const QString field = QString::fromLatin1(b.field);
        grid->addWidget(new QLabel(QString::fromLatin1(b.caption), this), row, 0);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("ed_") + field);
        grid->addWidget(edit, row, 1);
        auto* btn = new QPushButton(QStringLiteral("..."), this);
        btn->setObjectName(QStringLiteral("btn_") + field);
        btn->setFixedWidth(28);
        grid->addWidget(btn, row, 2);
        m_boxes << edit;
        m_buttons << btn;
        ++row;
    }
    const std::function<void()> actions[] = {[this] { pickComanda(); }, [this] { pickLocalizare(); },
                                             [this] { pickSursaFinantare(); }, [this] { pickPunctLucruProcesare(); },
                                             [this] { pickMasina(); }};
    for (int i = 0; i < m_buttons.size(); ++i) {
        // Copied into the lambda by value, because the actions array is gone when the constructor
        // ends and the clicks come later.
        const std::function<void()> a = actions[i];
        connect(m_buttons[i], &QPushButton::clicked, this, [this, a] { runGuarded(a); });
    }
}

// Gives null for a field that is not in kBoxes.
QLineEdit* TfrmLucrari::box(const QString& field) const {
    for (QLineEdit* e : m_boxes)
        if (e->objectName() == QStringLiteral("ed_") + field) return e;
    return nullptr;
}

QPushButton* TfrmLucrari::button(const QString& field) const {
    for (QPushButton* b : m_buttons)
        if (b->objectName() == QStringLiteral("btn_") + field) return b;
    return nullptr;
}

void TfrmLucrari::openOn(Dataset& header, Opener opener) {
    m_opener = opener;
    // The binder is rebuilt only for a different dataset; reopening on the same one just refreshes
    // the boxes. When the former header has been destroyed the QPointer is null, so a new dataset
    // is bound afresh even if it happens to have the same address.
    if (m_header != &header) {
        delete m_binder;
        m_header = &header;
        m_binder = new FieldBinder(&header, this);
        for (const Box& b : kBoxes) m_binder->bind(box(QString::fromLatin1(b.field)), QString::fromLatin1(b.field));
    }
    m_binder->refresh();
    showForm();
    raise();
}

namespace {

// The header of the opener, ready for a write; none without an invoice.
Dataset* headerToWrite(QPointer<Dataset>& h) {
    // An empty dataset is accepted while it is being edited: that is a new invoice whose first row
    // is not saved yet.
    if (!h || !h->isActive() || (h->isEmpty() && !h->isEditing())) return nullptr;
    return h.data();
}

} // namespace

void TfrmLucrari::pickComanda() {
    // The header is checked before the list is shown, so the operator is not asked to choose
    // something that has nowhere to go.
    Dataset* h = headerToWrite(m_header);
    if (!h) return;
    // the order brings its location, whatever the header had
    if (auto row = pick({win::TfrmCom_int})) copyPicked(*row, {{"com_int", "com_int"}, {"loc", "loc"}}, *h);
}

void TfrmLucrari::pickLocalizare() {
    Dataset* h = headerToWrite(m_header);
    if (!h) return;
    if (auto row = pick({win::TfrmLoc})) copyPicked(*row, {{"loc", "loc"}}, *h);
}

void TfrmLucrari::pickSursaFinantare() {
    Dataset* h = headerToWrite(m_header);
    if (!h) return;
    if (auto row = pick({win::TfrmSursaFinantare})) copyPicked(*row, {{"sursa_finantare", "sursa_finantare"}}, *h);
}

void TfrmLucrari::pickPunctLucruProcesare() {
    Dataset* h = headerToWrite(m_header);
    if (!h) return;
    // The one pick whose source and target names differ: the list's eu_punct_lucru is written to
    // the header's eu_punct_lucru_procesare.
    if (auto row = pick({win::TfrmEu_punct_lucru_lookup}))
        copyPicked(*row, {{"eu_punct_lucru", "eu_punct_lucru_procesare"}}, *h);
}

void TfrmLucrari::pickMasina() {
    Dataset* h = headerToWrite(m_header);
    if (!h) return;
    // the vehicle list only shows the vehicles: the number is typed in the box,
    // the header put in edit for it (the internal invoice's after an "Ok" only)
    const bool chosen = pick({win::TfrmMifAuto}).has_value();
    // After a cancelled list the internal invoice stops here, while the export invoice still goes
    // into edit with the cursor in the number box.
    if (!chosen && m_opener == Opener::InternalInvoice) return;
    // A header already in edit keeps its pending changes and is not put in edit again.
    if (!h->isEditing()) h->edit();
    if (QLineEdit* e = box(QStringLiteral("nr_inv"))) e->setFocus();
}

QIR_REGISTER_WINDOW(TfrmLucrari)

} // namespace qir

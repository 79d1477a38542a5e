/*
 * Shows one `emitent` row at a time and turns changes in the widgets into dataset edits. Widgets
 * are tied to columns by object name: bindWidgets routes user input to setField, and loadFields
 * copies the row back after scroll, post and cancel. Read-only boxes go through eventFilter to
 * pickFor, which fills them from a chosen list row. The shared m_loading flag keeps loadFields
 * from being taken for user input. The two passwords bypass the dataset and go to CompanyService
 * under the stored key that emitentCurent returns.
 */
#include "masterdata/company/FrmEmitentForma.h"
#include "masterdata/company/CompanyService.h"
#include "core/Session.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "app/families/CodeListWindow.h"
#include "masterdata/accounts/AccountCodeLists.h"
#include "masterdata/company/CompanyCodeLists.h"
#include "app/services/SecretKey.h"
#include "ui_FrmEmitentForma.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

namespace qir {

namespace {

// Fields of the second panel: a click opens a pick list and copies
// (field of the chosen row, field of the card).
struct CardPicker {
    // Compared with the object name of the clicked box, so it must equal both the widget name and
    // the column name.
    const char* field;
    KeyOf<PickList> list;
    QList<PickCopy> copy;
};

// Either bank box opens the same list and fills both columns, so the bank and its account come
// from one chosen row.
const QList<CardPicker>& cardPickers() {
    static const QList<CardPicker> p = {
        {"eu_punct_lucru", win::TfrmEu_punct_lucru, {{"eu_punct_lucru", "eu_punct_lucru"}}},
        {"moneda", win::TfrmMoneda, {{"moneda", "moneda"}}},
        {"banca_eu_default",
         win::TfrmEu_Banca,
         {{"banca", "banca_eu_default"}, {"cont_banca", "cont_banca_eu_default"}}},
        {"cont_banca_eu_default",
         win::TfrmEu_Banca,
         {{"banca", "banca_eu_default"}, {"cont_banca", "cont_banca_eu_default"}}},
        {"casa", win::TfrmCasa, {{"casa", "casa"}}},
        {"magazie_sursa_default", win::TfrmMagazie, {{"magazie", "magazie_sursa_default"}}},
        {"magazie_dest_default", win::TfrmMagazie, {{"magazie", "magazie_dest_default"}}}};
    return p;
}

// The mask has a fixed length, so it tells that a secret is stored but not how long it is.
const QString kMask = QStringLiteral("********");

bool isSecret(const QString& field) {
    return field == QLatin1String("operator_parola") || field == QLatin1String("em_outgoing_email_psw");
}

} // namespace

TfrmEmitentForma::TfrmEmitentForma(QWidget* parent)
    : Form(QStringLiteral("frmEmitentForma"), parent), ui(std::make_unique<Ui::TfrmEmitentForma>()) {
    ui->setupUi(this);
    m_ds = new Dataset(roleConnection(ConnectionRole::PgConn), QStringLiteral("select * from emitent order by emitent"),
                       this);
    m_ds->setObjectName(QStringLiteral("dsEmitent"));
    m_ds->setUpdateTable(QStringLiteral("emitent"), {QStringLiteral("emitent")});
    // the secrets are written only by their own functions
    m_ds->afterOpen += [](Dataset& d) {
        for (const QString& f : {QStringLiteral("operator_parola"), QStringLiteral("em_outgoing_email_psw")})
            if (d.hasField(f)) d.fieldDef(f).readOnly = true;
    };
    // The hooks are set before the first open, so every later move, post or cancel redraws the
    // card without the navigator buttons having to do it.
    m_ds->afterScroll += [this](Dataset&) { loadFields(); };
    m_ds->afterPost += [this](Dataset&) { loadFields(); };
    m_ds->afterCancel += [this](Dataset&) { loadFields(); };
    bindWidgets();

    auto nav = [this](QToolButton* b, std::function<void()> f) {
        connect(b, &QToolButton::clicked, this, [f] { runGuarded(f); });
    };
    nav(ui->btnFirst, [this] { m_ds->first(); });
    nav(ui->btnPrior, [this] { m_ds->prior(); });
    nav(ui->btnNext, [this] { m_ds->next(); });
    nav(ui->btnLast, [this] { m_ds->last(); });
    nav(ui->btnInsert, [this] {
        m_ds->append();
        loadFields();
    });
    nav(ui->btnDelete, [this] {
        if (m_ds->isEmpty()) return;
        if (!dialogs().question(QStringLiteral("Stergeti inregistrarea?"))) return;
        m_ds->remove();
        loadFields();
    });
    nav(ui->btnPost, [this] { m_ds->post(); });
    nav(ui->btnCancel, [this] { m_ds->cancel(); });
    nav(ui->btnRefresh, [this] {
        m_ds->refresh();
        loadFields();
    });
    connect(ui->btnParola, &QPushButton::clicked, this, [this] { runGuarded([this] { schimbaParola(); }); });
    connect(ui->btnParolaEmail, &QPushButton::clicked, this, [this] { runGuarded([this] { schimbaParolaEmail(); }); });
}

TfrmEmitentForma::~TfrmEmitentForma() = default;

// Runs once from the constructor, after setupUi has created the widgets. The lambdas keep the
// object name as the column name, so renaming a widget in the form changes which column it writes.
void TfrmEmitentForma::bindWidgets() {
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        const QString f = e->objectName();
        // A QDateEdit holds an inner QLineEdit of its own; it is skipped because the date is
        // written through dateChanged below.
        if (f.isEmpty() || f.startsWith(QLatin1String("qt_")) || qobject_cast<QDateEdit*>(e->parentWidget())) continue;
        if (e->isReadOnly()) {
            e->installEventFilter(this); // a click opens the field's pick list
            continue;
        }
        // textEdited comes only from typing, not from setText, so loadFields does not trigger it.
        // Blank text is stored as null; other text is converted by the column's type.
        connect(e, &QLineEdit::textEdited, this, [this, f](const QString& t) {
            runGuarded([&] {
                const FieldType type = m_ds->fieldDef(f).type;
                setField(f, t.trimmed().isEmpty() ? Value() : Value::fromText(t, type));
            });
        });
    }
    for (QCheckBox* c : findChildren<QCheckBox*>()) {
        const QString f = c->objectName();
        connect(c, &QCheckBox::clicked, this, [this, f](bool on) { runGuarded([&] { setField(f, Value(on)); }); });
    }
    // Unlike the signals used above, dateChanged also fires when the program sets the date, hence
    // the m_loading check.
    connect(ui->data_ins, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!m_loading) runGuarded([&] { setField(QStringLiteral("data_ins"), Value(d)); });
    });
}

// A pending edit survives hiding and showing the card: the rows are re-read only when nothing is
// being edited.
void TfrmEmitentForma::FormShow() {
    if (!m_ds->isEditing()) {
        if (m_ds->isActive())
            m_ds->refresh();
        else
            m_ds->open();
    }
    loadFields();
}

// With no current row every box is emptied, because val then gives null for each name. The same
// happens to a widget whose name is not a column.
void TfrmEmitentForma::loadFields() {
    m_loading = true;
    // An edit in progress counts as a row even if the dataset reports itself empty, as may be the
    // case during a first insert.
    const bool row = m_ds->isActive() && (m_ds->isEditing() || !m_ds->isEmpty());
    auto val = [&](const QString& f) { return row && m_ds->hasField(f) ? m_ds->value(f) : Value(); };
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        const QString f = e->objectName();
        if (f.isEmpty() || qobject_cast<QDateEdit*>(e->parentWidget())) continue;
        if (isSecret(f))
            e->setText(val(f).isNull() ? QString() : kMask);
        else
            e->setText(val(f).asString());
    }
    for (QCheckBox* c : findChildren<QCheckBox*>()) c->setChecked(val(c->objectName()).asBool());
    const Value d = val(QStringLiteral("data_ins"));
    // A null date is displayed as today's date, but it is not written to the row because m_loading
    // is still set here.
    ui->data_ins->setDate(d.isNull() ? QDate::currentDate() : d.asDate());
    m_loading = false;
}

// Starts an edit on the first change, or an insert when there is no row yet, then stores the
// value. Nothing reaches the table until the row is posted. Calls made during loadFields or on a
// closed dataset are ignored.
void TfrmEmitentForma::setField(const QString& field, const Value& v) {
    if (m_loading) return;
    if (!m_ds->isActive()) return;
    if (!m_ds->isEditing()) {
        if (m_ds->isEmpty())
            m_ds->append();
        else
            m_ds->edit();
    }
    m_ds->setValue(field, v);
}

// The filter sits on the read-only boxes. A left press is consumed even when pickFor finds no list
// for the box; other events go on to Form.
bool TfrmEmitentForma::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        const QString f = o->objectName();
        runGuarded([&] { pickFor(f); });
        return true;
    }
    return Form::eventFilter(o, e);
}

// Returns true only when a row was chosen and copied. The edit starts after the choice, so a
// cancelled list leaves the dataset in the state it had.
bool TfrmEmitentForma::pickFor(const QString& field) {
    for (const CardPicker& p : cardPickers()) {
        if (field != QLatin1String(p.field)) continue;
        const std::optional<PickedRow> row = qir::pick({p.list});
        if (!row) return false;
        if (!m_ds->isEditing()) {
            if (m_ds->isEmpty())
                m_ds->append();
            else
                m_ds->edit();
        }
        for (const PickCopy& c : p.copy) m_ds->setValue(c.to, row->value(c.from));
        loadFields();
        return true;
    }
    return false;
}

// Gives the key under which the person is stored, for the password calls that update the table
// directly. A person not yet posted has no stored row to update, so the user is warned and
// AbortSilently ends the action.
QString TfrmEmitentForma::emitentCurent(const QString& what) {
    if (!m_ds->isActive() || m_ds->isEmpty() || m_ds->state() == DsState::Insert ||
        m_ds->value(QStringLiteral("emitent")).isNull()) {
        dialogs().message(QStringLiteral("Salvati persoana inainte de a-i stabili %1!").arg(what),
                          MessageKind::Warning);
        throw AbortSilently();
    }
    // During an edit the name may already be changed on the card. If ANA was retyped as ANA M and
    // not posted, the table still holds ANA, so the old value is used.
    return m_ds->state() == DsState::Edit ? m_ds->oldValue(QStringLiteral("emitent")).asString()
                                          : m_ds->value(QStringLiteral("emitent")).asString();
}

// Returns nothing when either box is cancelled or the two texts differ. Two empty entries match
// and come back as an empty string, so the caller decides whether that is acceptable.
std::optional<QString> TfrmEmitentForma::parolaDeDouaOri(const QString& title) {
    const std::optional<QString> p1 = dialogs().inputPassword(title, QStringLiteral("Parola noua:"));
    if (!p1) return std::nullopt;
    const std::optional<QString> p2 = dialogs().inputPassword(title, QStringLiteral("Confirmati parola:"));
    if (!p2) return std::nullopt;
    if (*p1 != *p2) {
        dialogs().message(QStringLiteral("Parolele nu coincid! Parola nu a fost schimbata."), MessageKind::Warning);
        return std::nullopt;
    }
    return p1;
}

// The new password takes effect at once, independent of posting or cancelling the card.
void TfrmEmitentForma::schimbaParola() {
    const QString emitent = emitentCurent(QStringLiteral("parola"));
    const std::optional<QString> p = parolaDeDouaOri(QStringLiteral("Parola"));
    if (!p) return;
    if (p->isEmpty()) {
        dialogs().message(QStringLiteral("Parola nu poate fi goala! Parola nu a fost schimbata."),
                          MessageKind::Warning);
        return;
    }
    CompanyService(*m_ds->connection()).setPassword(emitent, *p);
    // Refreshing is left out while the card is being edited, so the unposted changes stay.
    if (!m_ds->isEditing()) m_ds->refresh();
    loadFields();
    dialogs().message(QStringLiteral("Parola a fost schimbata."));
}

// Differs from schimbaParola in that an empty password is passed on to the service instead of
// being refused.
void TfrmEmitentForma::schimbaParolaEmail() {
    const QString emitent = emitentCurent(QStringLiteral("parola de e-mail"));
    // The key is obtained before the prompts, so if that fails the user has not typed a password
    // for nothing.
    const QString key = deploymentSecretKey();
    const std::optional<QString> p = parolaDeDouaOri(QStringLiteral("Parola e-mail"));
    if (!p) return;
    CompanyService(*m_ds->connection()).setEmailPassword(emitent, *p, key);
    if (!m_ds->isEditing()) m_ds->refresh();
    loadFields();
}

// Must use the same deployment key as schimbaParolaEmail, since that is the key the password was
// stored with.
QString TfrmEmitentForma::parolaEmail(Connection& c, const QString& emitent) {
    return CompanyService(c).emailPassword(emitent, deploymentSecretKey());
}

QIR_REGISTER_WINDOW(TfrmEmitentForma)

} // namespace qir

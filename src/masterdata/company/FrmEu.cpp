/*
 * Edits the company's single `eu` row. bindWidgets ties widgets to columns through their dataField
 * property; writeField carries a change into the dataset and loadWidgets carries the row back. Two
 * flags break the loop between them: m_loading marks widgets being filled by the program,
 * m_writing marks a dataset change that came from a widget. Codes can also come from pick lists
 * through pickField. Typed numbers are held in their box until it is left, so writeAllFields must
 * run before a post or before the widgets are reloaded after a pick.
 */
#include "masterdata/company/FrmEu.h"
#include "ui_FrmEu.h"

#include "core/Session.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "app/families/CodeListWindow.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>

namespace qir {

namespace {

// Stands for a null date in the date boxes, which cannot be empty themselves. It is also their
// minimum, the value Qt replaces with the special text, so the box looks blank.
const QDate kEmptyDate(1900, 1, 1);

// The code lists of the REGES panel: table and its code column (named like
// the company's column).
const QList<QPair<QString, QString>>& regesTables() {
    // The code column does three jobs: it orders the query, is the key in m_regesLists, and gives
    // the combo box its name after the prefix "cb".
    static const QList<QPair<QString, QString>> t = {
        {QStringLiteral("reges_tip_angajator"), QStringLiteral("reges_cod_tip_angajator")},
        {QStringLiteral("reges_forma_organizare"), QStringLiteral("reges_cod_forma_organizare")},
        {QStringLiteral("reges_tip_societate"), QStringLiteral("reges_cod_tip_societate")},
        {QStringLiteral("reges_forma_proprietate"), QStringLiteral("reges_cod_forma_proprietate")},
        {QStringLiteral("reges_tip_act_identitate_pf"), QStringLiteral("reges_cod_act_id_pf")}};
    return t;
}

// Each caption must match a button named "btn" plus the caption; one without such a button is
// skipped when the clicks are connected.
const QStringList& windowButtons() {
    static const QStringList b = {QStringLiteral("PuncteLucru"),    QStringLiteral("CifraAfaceri"),
                                  QStringLiteral("FunctiiInFirma"), QStringLiteral("PRORATA"),
                                  QStringLiteral("CodCAEN"),        QStringLiteral("ConfigurareQIR"),
                                  QStringLiteral("Reges")};
    return b;
}

// The window a button shows, by the button's caption.
AnyWindowKey windowOfButton(const QString& caption) {
    // Reges has no entry because it opens a panel of this card, not a window; pressButton deals
    // with it before asking here.
    if (caption == QLatin1String("PuncteLucru")) return win::TfrmEu_punct_lucru;
    if (caption == QLatin1String("CifraAfaceri")) return win::TfrmEuCifraAfaceri;
    if (caption == QLatin1String("FunctiiInFirma")) return win::TfrmFunctie_tipizat;
    if (caption == QLatin1String("PRORATA")) return win::TfrmEuPRORATA;
    if (caption == QLatin1String("CodCAEN")) return win::TfrmEu_caen;
    if (caption == QLatin1String("ConfigurareQIR")) return win::TfrmConfigQirText;
    return {};
}

} // namespace

// Each entry holds the column, the list window, the values to copy and whether an open list is
// re-read before the pick. The treasury entry fills two columns from one row, so the bank and its
// account stay together.
const QList<TfrmEu::Picker>& TfrmEu::pickers() {
    static const QList<Picker> p = {
        {QStringLiteral("tip_contabilitate"),
         win::TfrmTip_Contabilitate,
         {{QStringLiteral("tip_contabilitate"), QStringLiteral("tip_contabilitate")}},
         false},
        {QStringLiteral("localit"),
         win::TfrmLocalitate,
         {{QStringLiteral("localit"), QStringLiteral("localit")}},
         true},
        {QStringLiteral("cod_siruta"),
         win::TfrmSIRUTA,
         {{QStringLiteral("cod_siruta"), QStringLiteral("cod_siruta")}},
         false},
        {QStringLiteral("trezoreria"),
         win::TfrmEu_Banca,
         {{QStringLiteral("banca"), QStringLiteral("trezoreria")},
          {QStringLiteral("cont_banca"), QStringLiteral("trezoreria_cont")}},
         true},
        {QStringLiteral("metoda_stoc"),
         win::TfrmMetoda_Stoc,
         {{QStringLiteral("metoda_stoc"), QStringLiteral("metoda_stoc")}},
         true},
        {QStringLiteral("reges_cod_forma_organizare"),
         win::TfrmRegesFormaOrganizare,
         {{QStringLiteral("reges_cod_forma_organizare"), QStringLiteral("reges_cod_forma_organizare")}},
         false},
        {QStringLiteral("reges_cod_tip_societate"),
         win::TfrmRegesTipSocietate,
         {{QStringLiteral("reges_cod_tip_societate"), QStringLiteral("reges_cod_tip_societate")}},
         false},
        {QStringLiteral("reges_cod_forma_proprietate"),
         win::TfrmRegesFormaProprietate,
         {{QStringLiteral("reges_cod_forma_proprietate"), QStringLiteral("reges_cod_forma_proprietate")}},
         false},
        {QStringLiteral("formula_calcul_co"),
         win::TfrmFormulaCalcul_CO,
         {{QStringLiteral("formula_calcul_co"), QStringLiteral("formula_calcul_co")}},
         false},
        {QStringLiteral("formula_calcul_avans_q"),
         win::TfrmFormulaCalcul_Avans,
         {{QStringLiteral("formula_calcul_avans_q"), QStringLiteral("formula_calcul_avans_q")}},
         false},
        {QStringLiteral("casa_asig_sanatate"),
         win::TfrmCasa_asig_sanatate,
         {{QStringLiteral("casa_asig_sanatate"), QStringLiteral("casa_asig_sanatate")}},
         false},
        {QStringLiteral("cod_caen"), win::Tfrmcaen, {{QStringLiteral("cod_caen"), QStringLiteral("cod_caen")}}, false},
    };
    return p;
}

// An empty key means the column has no list; callers test the result as a condition.
KeyOf<PickList> TfrmEu::pickerOf(const QString& field) {
    for (const Picker& p : pickers())
        if (p.field == field) return p.window;
    return {};
}

TfrmEu::TfrmEu(QWidget* parent) : Form(QStringLiteral("frmEu"), parent), ui(std::make_unique<Ui::TfrmEu>()) {
    ui->setupUi(this);
    // The card has no closing check: closing leaves a pending edit pending.
    Connection* conn = roleConnection(ConnectionRole::PgConn);
    // The Dataset is a child of the window, which therefore deletes it.
    m_dsEu = new Dataset(conn, QStringLiteral("select * from eu"), this);
    m_dsEu->setObjectName(QStringLiteral("dsEu"));
    // one row; its name is the key of the update (a renamed company is found by its old name)
    m_dsEu->setUpdateTable(QStringLiteral("eu"), {QStringLiteral("eu")});
    m_dsEu->setRefreshAfterPost(true);
    // The code lists are only created here; loadRegesLists opens them when the card is first
    // shown.
    for (const auto& [table, code] : regesTables()) {
        auto* d = new Dataset(
            conn, QStringLiteral("select * from %1 order by %2").arg(quoteIdent(table), quoteIdent(code)), this);
        d->setObjectName(QStringLiteral("ds") + table);
        m_regesLists.insert(code, d);
    }

    // The REGES panel floats above its button.
    ui->layRoot->removeWidget(ui->pnlReges);
    ui->pnlReges->hide();
    ui->pnlReges->setAutoFillBackground(true);
    for (QComboBox* cb : ui->pnlReges->findChildren<QComboBox*>()) {
        cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        cb->setMinimumContentsLength(26);
    }

    bindWidgets();
    // Dataset changes made by writeField are ignored here. Reloading at that point would rewrite
    // the boxes while the user is still typing in one of them.
    connect(m_dsEu, &Dataset::rowsReset, this, [this] {
        if (!m_writing) loadWidgets();
    });
    connect(m_dsEu, &Dataset::rowChanged, this, [this] {
        if (!m_writing) loadWidgets();
    });
    // Post and Cancel follow the edit state, whichever widget or pick list started the edit.
    connect(m_dsEu, &Dataset::stateChanged, this, [this] { updateNav(); });
    connect(ui->navPost, &QPushButton::clicked, this, [this] { runGuarded([this] { postRow(); }); });
    connect(ui->navCancel, &QPushButton::clicked, this, [this] { runGuarded([this] { cancelRow(); }); });
    connect(ui->navRefresh, &QPushButton::clicked, this, [this] { runGuarded([this] { refreshRow(); }); });
    for (const QString& caption : windowButtons())
        if (QPushButton* b = button(caption))
            connect(b, &QPushButton::clicked, this, [this, caption] { runGuarded([&] { pressButton(caption); }); });
    updateNav();
}

TfrmEu::~TfrmEu() = default;

QGroupBox* TfrmEu::regesPanel() const { return ui->pnlReges; }

QPushButton* TfrmEu::button(const QString& caption) const {
    return findChild<QPushButton*>(QStringLiteral("btn") + caption);
}

// When several widgets show the same column, the first one bound is returned.
QWidget* TfrmEu::editor(const QString& field) const {
    for (const auto& [w, f] : m_bound)
        if (f == field) return w;
    return nullptr;
}

// Several widgets may carry the same column name, and each is entered in m_bound. Signals that
// fire only on user action are connected directly; dateChanged and toggled also fire when the
// program sets a value, so those two test m_loading.
void TfrmEu::bindWidgets() {
    for (QWidget* w : findChildren<QWidget*>()) {
        const QString field = w->property("dataField").toString();
        if (field.isEmpty()) continue;
        m_bound.append({w, field});
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // numbers are taken when the box is left (or at posting), other texts as typed
            connect(e, &QLineEdit::textEdited, this, [this, e] {
                // A half-typed number such as "12," must not be converted on each key press. The
                // row only enters edit state, which enables Post and Cancel, while the text waits
                // in the box.
                runGuarded([&] {
                    if (!isNumericField(e))
                        writeField(e);
                    else if (m_dsEu->isActive() && !m_dsEu->isEmpty() && !m_dsEu->isEditing())
                        m_dsEu->edit();
                });
            });
            connect(e, &QLineEdit::editingFinished, this, [this, e] {
                // isModified is true only after typing that writeField has not yet accepted, so
                // merely passing through the box writes nothing.
                if (isNumericField(e) && e->isModified()) runGuarded([&] { writeField(e); });
            });
            if (pickerOf(field)) e->installEventFilter(this);
        } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
            d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
            d->setCalendarPopup(true);
            d->setMinimumDate(kEmptyDate);
            d->setSpecialValueText(QStringLiteral(" "));
            // The date is set before dateChanged is connected, so the initial blank value is not
            // handled as a change.
            d->setDate(kEmptyDate);
            connect(d, &QDateEdit::dateChanged, this, [this, d] {
                if (!m_loading) runGuarded([&] { writeField(d); });
            });
        } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
            connect(c, &QCheckBox::toggled, this, [this, c] {
                if (!m_loading) runGuarded([&] { writeField(c); });
            });
        } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            // activated fires only when the user chooses an item, so filling the list or setting
            // its index in code does not write.
            connect(cb, &QComboBox::activated, this, [this, cb] { runGuarded([&] { writeField(cb); }); });
        }
    }
}

// A closed or empty dataset, or a column it lacks, clears the widget. The widgets' own text is
// overwritten, so typed numbers still waiting in a box are lost unless writeAllFields ran first.
void TfrmEu::loadWidgets() {
    m_loading = true;
    const bool has = m_dsEu->isActive() && !m_dsEu->isEmpty();
    for (const auto& [w, field] : m_bound) {
        const Value v = has && m_dsEu->hasField(field) ? m_dsEu->value(field) : Value();
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            QString text = v.isNull() ? QString() : v.asString();
            if (v.type() == FieldType::Decimal) text = v.asDecimal().normalized().toString();
            // An unchanged text is left alone, because setText would move the cursor to the end
            // and clear the modified flag.
            if (e->text() != text) e->setText(text);
            const KeyOf<PickList> picker = pickerOf(field);
            // a code with a pick list is chosen from it, not typed
            e->setReadOnly(picker && isAvailable(picker));
        } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
            d->setDate(v.isNull() ? kEmptyDate : v.asDate());
        } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
            c->setChecked(!v.isNull() && v.asBool());
        } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            const QString code = v.isNull() ? QString() : v.asString();
            int i = cb->findData(code);
            if (i < 0 && !code.isEmpty()) {
                cb->addItem(code, code); // a code the list no longer holds is still shown
                i = cb->count() - 1;
            }
            // Index 0 is the blank entry put there by loadRegesLists, so a null code shows as
            // blank.
            cb->setCurrentIndex(i < 0 ? 0 : i);
        }
    }
    m_loading = false;
    updateNav();
}

// Converts the widget's content to the column's type and stores it, starting an edit if needed.
// Conversion comes first: a bad number throws before the dataset is touched, and the box keeps its
// modified flag, so writeAllFields will try it again.
void TfrmEu::writeField(QWidget* w) {
    if (m_loading) return;
    QString field;
    for (const auto& [bw, f] : m_bound)
        if (bw == w) field = f;
    if (field.isEmpty() || !m_dsEu->isActive() || m_dsEu->isEmpty() || !m_dsEu->hasField(field)) return;
    Value v;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        const QString text = e->text().trimmed();
        const FieldType t = m_dsEu->fieldDef(m_dsEu->fieldIndex(field)).type;
        // Blank text means null for every column type, including one that holds only spaces.
        if (text.isEmpty()) {
            v = Value();
        } else if (t == FieldType::Decimal || t == FieldType::Double) {
            QString n = text;
            // A decimal comma is accepted: "12,5" becomes "12.5" before parsing. The error message
            // still quotes what the user typed.
            n.replace(QLatin1Char(','), QLatin1Char('.'));
            const auto d = Decimal::tryParse(n);
            if (!d) throw UserError(QStringLiteral("Valoare numerica invalida in campul %1: %2").arg(field, text));
            v = Value(*d);
        } else if (t == FieldType::Int || t == FieldType::BigInt) {
            bool ok = false;
            const long long n = text.toLongLong(&ok);
            if (!ok) throw UserError(QStringLiteral("Valoare numerica invalida in campul %1: %2").arg(field, text));
            v = t == FieldType::Int ? Value(int(n)) : Value(n);
        } else {
            // Plain text is stored as typed, with its outer spaces; trimming served only the blank
            // test and the numbers.
            v = Value(e->text());
        }
    } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
        v = d->date() == kEmptyDate ? Value() : Value(d->date());
    } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
        v = Value(c->isChecked());
    } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
        const QString code = cb->currentData().toString();
        v = code.isEmpty() ? Value() : Value(code);
    }
    // Held for both the start of the edit and the assignment, since either may signal back to this
    // window. It must be cleared on an exception too, or the card would stop following its
    // dataset.
    m_writing = true;
    try {
        if (!m_dsEu->isEditing()) m_dsEu->edit();
        m_dsEu->setValueQuiet(field, v);
    } catch (...) {
        m_writing = false;
        throw;
    }
    m_writing = false;
    // Marks the text as accepted, so leaving the box or posting does not write it a second time.
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setModified(false);
    // other widgets of the same field follow
    m_loading = true;
    for (const auto& [bw, f] : m_bound) {
        if (bw == w || f != field) continue;
        if (auto* d = qobject_cast<QDateEdit*>(bw))
            d->setDate(v.isNull() ? kEmptyDate : v.asDate());
        else if (auto* e = qobject_cast<QLineEdit*>(bw))
            e->setText(v.isNull() ? QString() : v.asString());
        else if (auto* cb = qobject_cast<QComboBox*>(bw)) {
            const int i = cb->findData(v.isNull() ? QString() : v.asString());
            cb->setCurrentIndex(i < 0 ? 0 : i);
        }
    }
    m_loading = false;
    updateNav();
}

// The type comes from the open dataset, so the answer is false while it is closed.
bool TfrmEu::isNumericField(QWidget* w) const {
    const QString field = w->property("dataField").toString();
    if (!m_dsEu->isActive() || !m_dsEu->hasField(field)) return false;
    const FieldType t = m_dsEu->fieldDef(m_dsEu->fieldIndex(field)).type;
    return t == FieldType::Decimal || t == FieldType::Double || t == FieldType::Int || t == FieldType::BigInt;
}

// Stops at the first invalid number by letting the exception through, which keeps postRow from
// posting. Read-only boxes are passed over, as their value comes from a pick list.
void TfrmEu::writeAllFields() {
    // numbers typed but not yet accepted are checked before anything is written
    for (const auto& [w, field] : m_bound)
        if (auto* e = qobject_cast<QLineEdit*>(w); e && !e->isReadOnly() && e->isModified()) writeField(e);
}

// Clearing the combo boxes loses their selection, so callers run loadWidgets afterwards to select
// the company's codes again.
void TfrmEu::loadRegesLists() {
    for (auto it = m_regesLists.begin(); it != m_regesLists.end(); ++it) {
        Dataset* d = it.value();
        if (d->isActive())
            d->refresh();
        else
            d->open();
        auto* cb = findChild<QComboBox*>(QStringLiteral("cb") + it.key());
        if (!cb) continue;
        cb->clear();
        // The blank first entry lets the user remove a code: its empty data is turned into null by
        // writeField.
        cb->addItem(QString(), QString());
        for (int r = 0; r < d->recordCount(); ++r) {
            const QString code = d->valueAt(r, it.key()).asString();
            cb->addItem(code, code);
        }
    }
}

// Refresh is enabled exactly when Post and Cancel are not, so a pending edit cannot be replaced by
// a fresh read.
void TfrmEu::updateNav() {
    const bool editing = m_dsEu->isEditing();
    ui->navPost->setEnabled(editing);
    ui->navCancel->setEnabled(editing);
    ui->navRefresh->setEnabled(!editing);
}

// ---------------------------------------------------------------- showing

void TfrmEu::FormShow() {
    // The floating panel starts hidden at each showing, even if it was left open.
    ui->pnlReges->hide();
    // An edit left pending when the card was closed is kept and shown again; only an unedited row
    // is re-read.
    if (!m_dsEu->isEditing()) {
        if (m_dsEu->isActive())
            m_dsEu->refresh();
        else
            m_dsEu->open();
    }
    loadRegesLists();
    loadWidgets();
}

void TfrmEu::FormActivate() {
    // coming back from the card's own pick list (the activation arrives just
    // after the list closed) is not a new activation
    if (m_picking || (m_sincePick.isValid() && m_sincePick.elapsed() < 1000)) return;
    if (m_dsEu->isEditing()) dialogs().message(QStringLiteral("Apasati Commit sau RollBack.."));
}

// The press is consumed only when a list can be opened. Otherwise it goes on to the box, which
// loadWidgets has then left open for typing.
bool TfrmEu::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        const QString field = watched->property("dataField").toString();
        const KeyOf<PickList> picker = pickerOf(field);
        if (picker && isAvailable(picker)) {
            runGuarded([&] { pickField(field); });
            return true;
        }
    }
    return Form::eventFilter(watched, e);
}

// ---------------------------------------------------------------- pickers

bool TfrmEu::pickField(const QString& field) {
    const Picker* p = nullptr;
    for (const Picker& c : pickers())
        if (c.field == field) p = &c;
    if (!p) return false;
    if (!m_dsEu->isActive() || m_dsEu->isEmpty()) return false;
    // Some lists may have changed since they were last read, so an open one is refreshed first. A
    // list with an edit in progress is left alone to keep that edit.
    if (p->reread)
        if (auto* list = qobject_cast<TCodeListWindow*>(&windowOf(p->window)))
            if (list->ds().isActive() && !list->ds().isEditing()) list->ds().refresh();
    // Must be reset on an exception as well, or FormActivate would never show its reminder again.
    m_picking = true;
    std::optional<PickedRow> row;
    try {
        row = qir::pick({p->window});
    } catch (...) {
        m_picking = false;
        throw;
    }
    m_picking = false;
    m_sincePick.start();
    if (!row) return false;
    // Numbers still waiting in their boxes are stored now, because loadWidgets below would replace
    // them with the old values. If one is invalid the exception ends the pick before any chosen
    // value is copied.
    writeAllFields();
    if (!m_dsEu->isEditing()) m_dsEu->edit();
    for (const PickCopy& c : p->copy) {
        const QString& to = c.to;
        Value v = row->value(c.from);
        // SIRUTA codes are numbers
        if (to == QLatin1String("cod_siruta") && !v.isNull()) v = Value(Decimal(v.asInt64()));
        m_dsEu->setValueQuiet(to, v);
    }
    // Shows all the copied columns at once, including those other than the clicked one, such as
    // the treasury account.
    loadWidgets();
    return true;
}

// ---------------------------------------------------------------- navigator

void TfrmEu::postRow() {
    if (!m_dsEu->isEditing()) return;
    writeAllFields();
    m_dsEu->post();
    // Shows the row as re-read after the post, with any values the server set or changed.
    loadWidgets();
}

// The widgets are reloaded even when no edit was open, which puts the dataset's values back in the
// boxes.
void TfrmEu::cancelRow() {
    if (m_dsEu->isEditing()) m_dsEu->cancel();
    loadWidgets();
}

// The code lists are read again along with the row, and the widgets come last because refilling
// the lists clears the selected codes.
void TfrmEu::refreshRow() {
    if (m_dsEu->isEditing()) return;
    m_dsEu->refresh();
    loadRegesLists();
    loadWidgets();
}

// ---------------------------------------------------------------- buttons

void TfrmEu::toggleReges() {
    QGroupBox* p = ui->pnlReges;
    QPushButton* b = ui->btnReges;
    p->adjustSize();
    const QPoint at = b->mapTo(this, QPoint(0, 0));
    // left edge at the button's, unless the panel would leave the window
    const int x = std::max(0, std::min(at.x(), width() - p->width()));
    // The panel's lower edge ends 2 pixels above the top of the button.
    p->move(x, at.y() - 2 - p->height());
    p->raise();
    p->setVisible(!p->isVisible());
}

void TfrmEu::pressButton(const QString& caption) {
    if (caption == QLatin1String("Reges")) {
        toggleReges();
        return;
    }
    const AnyWindowKey key = windowOfButton(caption);
    // A caption without a window has an empty key, and nothing is opened.
    if (!key.name) return;
    Form& f = windowOf(key);
    // The configuration window is modal, so control returns here only when it closes; the others
    // open beside the card, which stays usable.
    if (caption == QLatin1String("ConfigurareQIR"))
        f.showModal();
    else
        f.showForm();
}

QIR_REGISTER_WINDOW(TfrmEu)

} // namespace qir

/*
 * Replaces the texts of a window's controls with the words that a database table gives for the
 * operator's language. Initialising a namespace constant installs a hook in Form; for a window
 * that has a session, the hook obtains the shared translator and, when a language is set, runs one
 * pass over the window. Each pass reloads the words into a hash, walks the child widgets and asks
 * lookup about every caption it handles. In learning mode lookup also writes unknown captions back
 * to the table. The translator keeps a reference to its session, so the session must outlive its
 * use.
 */
#include "app/services/Traducere.h"
#include "core/SqlCatalog.h"
#include "core/Session.h"
#include "core/Dataset.h"
#include "core/Window.h"
#include "core/grid/GridWidget.h"
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <memory>

namespace qir {

TTraducere::TTraducere(Session& session, Dataset* dictionary) : m_session(session), m_dictionary(dictionary) {
    // A dataset passed in remains the caller's and must outlive this object. Otherwise m_own holds
    // the dataset and m_dictionary merely points at it, so the other methods need not know which
    // case applies.
    if (!m_dictionary) {
        m_own = std::make_unique<Dataset>(&session.pgConn, sqlDictionary());
        m_own->setObjectName(QStringLiteral("dsTraducerePg"));
        m_own->setUpdateTable(QStringLiteral("den_frm_lang"), {QStringLiteral("lang"), QStringLiteral("den")});
        m_dictionary = m_own.get();
    }
}

TTraducere::~TTraducere() = default;

QString TTraducere::sqlDictionary() {
    return QStringLiteral("select lang, lower(trim(den))::character varying(200) as den, den_lang from den_frm_lang");
}

Dataset* TTraducere::dictionary() const { return m_dictionary; }

void TTraducere::loadDictionary() {
    m_words.clear();
    // The language is copied once per load; the row filter below and the inserts in lookup use
    // this copy, so a pass never mixes two languages.
    m_lang = m_session.profile().gLang;
    Dataset* ds = dictionary();
    if (!ds) return;
    if (ds->isActive()) ds->close();
    ds->open();
    const int cLang = ds->fieldIndex("lang");
    const int cDen = ds->fieldIndex("den");
    const int cDenLang = ds->fieldIndex("den_lang");
    for (int r = 0; r < ds->recordCount(); ++r) {
        // The match is exact on both columns.
        if (ds->valueAt(r, cLang).asString() != m_lang) continue;
        const QString den = ds->valueAt(r, cDen).asString();
        // The first row wins when a key occurs twice. The statement has no order, so which of two
        // duplicates comes first is up to the server.
        if (!m_words.contains(den)) m_words.insert(den, ds->valueAt(r, cDenLang).asString());
    }
}

// True means `out` holds the text to show. On false `out` is untouched and the caller must leave
// the control's caption alone, since `t` in Traducere may still hold the previous control's word.
bool TTraducere::lookup(const QString& caption, bool learnEmpty, QString* out) {
    const QString key = keyOf(caption);
    auto it = m_words.constFind(key);
    if (it != m_words.constEnd()) {
        *out = *it;
        return true;
    }
    // Labels pass learnEmpty as false, so a blank label adds no row; the other kinds of control
    // may store an empty key.
    if (m_session.work().gInvatareTraducere && (learnEmpty || !key.isEmpty())) {
        Dataset* ds = dictionary();
        if (ds && ds->connection()) {
            const QString den = key.left(200);
            // The insert is conditional on the server, so learning a caption that is already
            // stored for this language adds no second row. For " Salveaza " the row gets den
            // "salveaza" and den_lang "Salveaza", which shows the designed wording until somebody
            // edits it.
            ds->connection()->execCommand(
                "insert into den_frm_lang (lang, den, den_lang) "
                "select cast(:lang as varchar), cast(:den as varchar), cast(:den_lang as text) "
                "where not exists (select 1 from den_frm_lang "
                "                  where lang = cast(:lang as varchar) "
                "                    and lower(trim(den)) = cast(:den as varchar))",
                Params{{"lang", m_lang}, {"den", den}, {"den_lang", caption.trimmed()}});
        }
        m_words.insert(key, caption.trimmed()); // learnt once per call
        return false;
    }
    return false;
}

void TTraducere::Traducere(QWidget* lclForma) {
    if (!lclForma) return;
    loadDictionary();
    Dataset* ds = dictionary();
    // Closes the dictionary on every way out of the pass, including an exception from an insert in
    // lookup.
    struct Closer {
        Dataset* ds;
        ~Closer() {
            if (ds && ds->isActive()) ds->close();
        }
    } closer{ds};

    QString t;
    // The search is recursive, so controls inside panels and tab pages are found too; the window
    // itself is not among its own children.
    const auto children = lclForma->findChildren<QWidget*>();
    for (QWidget* w : children) {
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            // buttons, tool (speed) buttons and check boxes; radio buttons are
            // items of a choice and stay as designed
            if (qobject_cast<QRadioButton*>(b)) continue;
            if (!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b) && !qobject_cast<QCheckBox*>(b))
                continue;
            if (lookup(b->text(), true, &t)) b->setText(t);
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            if (lookup(l->text(), false, &t)) l->setText(t);
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (lookup(g->title(), true, &t)) g->setTitle(t);
        } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (lookup(tabs->tabText(i), true, &t)) tabs->setTabText(i, t);
        } else if (auto* gw = qobject_cast<grid::GridWidget*>(w)) {
            // the project grid: every column's caption, in column order
            // (hidden columns too, so they show translated when shown)
            grid::GridView& g = gw->grid();
            for (int c = 0; c < g.columnCount(); ++c)
                if (lookup(g.column(c).caption, true, &t)) g.setColumnCaption(c, t);
        } else if (auto* grid = qobject_cast<QTableView*>(w)) {
            QAbstractItemModel* m = grid->model();
            if (!m) continue;
            for (int c = 0; c < m->columnCount(); ++c) {
                // The current header text serves as the key. A model that does not implement
                // setHeaderData refuses the change and keeps its title.
                const QString title = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
                if (lookup(title, true, &t)) m->setHeaderData(c, Qt::Horizontal, t, Qt::DisplayRole);
            }
        }
    }
}

namespace {
// A function-local static is built on first use, so the slot is ready even for code that runs
// during static initialisation.
std::unique_ptr<TTraducere>& traducereSlot() {
    static std::unique_ptr<TTraducere> t;
    return t;
}
} // namespace

TTraducere* gTraducere() { return traducereSlot().get(); }

TTraducere& ensureTraducere(Session& session) {
    // Sessions are compared by address. A different one replaces the translator, which invalidates
    // pointers taken earlier from gTraducere().
    if (!traducereSlot() || &traducereSlot()->session() != &session)
        traducereSlot() = std::make_unique<TTraducere>(session);
    return *traducereSlot();
}

// Takes ownership, so the object must come from new; null leaves the slot empty and the next
// activation fills it again.
void setTraducere(TTraducere* t) { traducereSlot().reset(t); }

void traducereLaActivare(QWidget* window, Session& session) {
    TTraducere& t = ensureTraducere(session);
    if (!session.profile().gLang.isEmpty()) t.Traducere(window);
}

namespace {
// Every window of the program is translated when it becomes active.
[[maybe_unused]] const bool translationInstalled = [] {
    // a window without a session has no operator, hence no language
    Form::setTranslationHook([](Form& f) {
        if (f.hasSession()) traducereLaActivare(&f, f.session());
    });
    // The value itself is not used; initialising the constant is what runs the lambda and installs
    // the hook.
    return true;
}();
} // namespace

namespace {
QIR_SQL_STATEMENT("app", "dsTraducerePg", TTraducere::sqlDictionary())
}

} // namespace qir

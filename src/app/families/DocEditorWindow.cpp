/*
 * Turns a DocEditorSpec into a working document editor: a header panel, a grid of lines and a lock
 * state, each over its own dataset, with the lines and the lock following the header's current row
 * through the three key columns. The datasets are built before the widgets, because the boxes and
 * the grid bind to them. An operation that could lose a pending edit first asks guard(), then the
 * spec's refusals, and only then touches the database; after saving or a stock operation the
 * header is re-read and found again by its key. In the list modes m_from holds the date the list
 * starts at, and it moves back when an older document has to be shown. The spec's hooks run at
 * fixed points of these paths, so the order of steps is part of what they rely on.
 */
#include "app/families/DocEditorWindow.h"
#include "core/ChangeNotice.h"
#include "core/Session.h"
#include "app/families/DocRules.h"
#include "app/families/PickerRefusal.h"
#include "app/families/TypedArticle.h"
#include "app/families/TypedHeaderValue.h"
#include "app/services/AppService.h"
#include "core/Dialogs.h"
#include "core/FieldBinder.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include <QDateEdit>
#include <QDateTime>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QScreen>
#include <QSignalBlocker>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QHash>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include "core/grid/OperatorHeaders.h"
#include "core/DocumentKeyParams.h"
#include <QScrollArea>
#include <QEvent>
#include <algorithm>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qir {

namespace {
// The order counts: the value lists given to locate() below follow it, as date, kind, number.
const QStringList kKey = {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")};

// Both names of a pair are equal because the detail statements name their parameters after the
// header's key columns.
QHash<QString, QString> keyMap() {
    return {{QStringLiteral("data_doc"), QStringLiteral("data_doc")},
            {QStringLiteral("tip_doc"), QStringLiteral("tip_doc")},
            {QStringLiteral("nr_doc"), QStringLiteral("nr_doc")}};
}

// Text made of blanks counts as empty too, so a document number of "  " is handled like one that
// was not filled in.
bool emptyValue(const Value& v) { return v.isNull() || v.asString().trimmed().isEmpty(); }

// The keys of a header box that change its text go through the window's
// typing refusals first.
class TypingFilter : public QObject {
public:
    // The window is the parent and so owns the filter; the plain pointer m_w relies on that.
    TypingFilter(TDocEditorWindow* w, QString field) : QObject(w), m_w(w), m_field(std::move(field)) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return QObject::eventFilter(o, e);
        auto* k = static_cast<QKeyEvent*>(e);
        // A printable first character means typing. Arrows, Tab and Ctrl+C give no printable text
        // and pass freely, while deleting, pasting and cutting change the box without such text
        // and need their own tests.
        const bool edits = (!k->text().isEmpty() && k->text().at(0).isPrint()) || k->key() == Qt::Key_Backspace ||
                           k->key() == Qt::Key_Delete || k->matches(QKeySequence::Paste) ||
                           k->matches(QKeySequence::Cut);
        if (!edits) return false;
        bool allowed = true;
        runGuarded([&] { allowed = m_w->typingAllowed(m_field); });
        // True stops the event, so a refused key does not reach the box and its text stays as it
        // was.
        return !allowed;
    }

private:
    TDocEditorWindow* m_w;
    QString m_field;
};
} // namespace

// The base class is initialised before m_spec, so spec.name is read while the spec is still whole;
// only then is it moved.
TDocEditorWindow::TDocEditorWindow(DocEditorSpec spec, QWidget* parent)
    : Form(spec.name, parent), m_spec(std::move(spec)) {
    // the operator reads the editor's caption; the window's name is a key
    setWindowTitle(m_spec.caption.trimmed().isEmpty() ? m_spec.name : m_spec.caption.trimmed());
    setCloseText(m_spec.closeText);
    // This has to come before buildWidgets(), which binds the boxes to m_header and the grid to
    // m_lines.
    buildDatasets();
    buildWidgets();
    // lines first: a pending line holds the window as a pending header does
    if (!m_spec.keepOnClose) {
        // With another closeWatch value only the header is watched. With keepOnClose set neither
        // is, and FormClose() leaves the datasets open as well.
        if (m_spec.closeWatch == DocWatch::LinesAndHeader) watchDataset(m_lines, m_grid);
        watchDataset(m_header, m_panel);
    }
}

TDocEditorWindow::~TDocEditorWindow() = default;

// Gives the header's own connection, so that stored procedures, transactions and line deletions
// run in the session that reads the document. It throws rather than hand out a null, and callers
// need no test.
Connection& TDocEditorWindow::conn() const {
    Connection* c = m_header->connection();
    if (!c) throw UserError(QStringLiteral("Fereastra %1 nu are conexiune la baza de date.").arg(m_spec.name));
    return *c;
}

// Without a current document the key is a default one; refreshHeader() recognises it by its
// invalid date.
DocumentKey TDocEditorWindow::key() const {
    if (!hasDocument()) return {};
    return {m_header->asDate(QStringLiteral("data_doc")), m_header->asString(QStringLiteral("tip_doc")),
            m_header->asString(QStringLiteral("nr_doc"))};
}

// ----------------------------------------------------------------- datasets

void TDocEditorWindow::buildDatasets() {
    // A connection given by the spec wins over the session's connection of the role, and the three
    // datasets share whichever is chosen.
    Connection* c = m_spec.connection ? m_spec.connection() : roleConnection(m_spec.role);
    m_header = new Dataset(c, m_spec.headerSql, this);
    m_header->setObjectName(QStringLiteral("dsDoc"));
    m_header->setUpdateTable(QStringLiteral("doc"), kKey);

    // A linesSql of the spec replaces the whole statement. It still has to return the three key
    // columns and scv, because new lines are numbered from scv and rows are found and written by
    // it.
    m_lines =
        new Dataset(c,
                    !m_spec.linesSql.isEmpty()
                        ? m_spec.linesSql
                        : QStringLiteral("select * from doc_poz\n where data_doc = :data_doc and tip_doc = :tip_doc "
                                         "and nr_doc = :nr_doc\n order by scv"),
                    this);
    m_lines->setObjectName(QStringLiteral("dsDoc_Poz"));
    m_lines->setUpdateTable(QStringLiteral("doc_poz"), kKey + QStringList{QStringLiteral("scv")});
    m_lines->setMaster(m_header, keyMap(), false);

    // The statement reads four columns, of which lockText() shows ce_cine.
    m_lock = new Dataset(c,
                         QStringLiteral("select ce, cine, cand, ce_cine from view_actiuni_doc_blocare "
                                        "where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc"),
                         this);
    m_lock->setObjectName(QStringLiteral("dsActiuni_doc"));
    m_lock->setMaster(m_header, keyMap(), false);

    // New header: the kind, the operator's defaults, the kind's constants.
    m_header->onNewRecord += [this](Dataset& h) {
        const OperatorProfile& p = profile();
        h.setValue(QStringLiteral("tip_doc"), m_spec.tipDoc);
        h.setValue(QStringLiteral("emitent"), p.gEmitent);
        h.setValue(QStringLiteral("operator"), p.gEmitent);
        h.setValue(QStringLiteral("eu_punct_lucru"), p.gEuPunctLucru);
        // The header statement differs from one kind of document to another, so this column may
        // not be there.
        if (h.hasField(QStringLiteral("data_crono")))
            h.setValue(QStringLiteral("data_crono"), QDateTime::currentDateTime());
        // Later writes win: a constant of the kind replaces an operator default set above, and the
        // hook can replace both.
        for (const auto& [field, value] : m_spec.newHeader) h.setValue(field, value);
        if (m_spec.hooks.newHeader) m_spec.hooks.newHeader(*this, h);
    };
    // Saving: the kind's rules, then an empty number goes empty so that the
    // database numbers it (never two documents with one number).
    m_header->beforePost += [this](Dataset& h) {
        if (m_spec.hooks.beforeHeaderPost) m_spec.hooks.beforeHeaderPost(*this, h);
        // The hook above has already run, so a number it supplied is kept. Only a new header is
        // touched: the number of a stored document is part of its key and is not blanked here.
        if (h.state() == DsState::Insert && emptyValue(h.value(QStringLiteral("nr_doc"))))
            h.setValue(QStringLiteral("nr_doc"), Value());
    };
    // New line: only on a saved header; the document's key, the next number
    // (largest + 1), the kind's constants.
    m_lines->onNewRecord += [this](Dataset& l) {
        // A line needs the key of a stored header, and a pending header may not have its number
        // yet. The message is shown here, so the exception only has to stop the append.
        if (m_header->isEditing()) {
            m_panel->setFocus();
            dialogs().message(m_spec.guardText);
            throw AbortSilently();
        }
        // Nothing is pending, yet there is no header row to hang the line on.
        if (!hasDocument()) throw AbortSilently();
        const DocumentKey k = key();
        l.setValue(QStringLiteral("data_doc"), k.dataDoc);
        l.setValue(QStringLiteral("tip_doc"), k.tipDoc);
        l.setValue(QStringLiteral("nr_doc"), k.nrDoc);
        int scv = 0;
        for (int r = 0; r < l.recordCount(); ++r) scv = std::max(scv, l.valueAt(r, QStringLiteral("scv")).asInt());
        l.setValue(QStringLiteral("scv"), scv + 1);
        // Written after the key and the number, so a constant or the hook may overwrite what was
        // set above.
        for (const auto& [field, value] : m_spec.newLine) l.setValue(field, value);
        if (m_spec.hooks.newLine) m_spec.hooks.newLine(*this, l);
    };
    m_lines->beforePost += [this](Dataset& l) {
        if (m_spec.hooks.beforeLinePost) m_spec.hooks.beforeLinePost(*this, l);
    };
    // Every way of deleting a line (the grid's navigator too) meets the refusals.
    m_lines->beforeDelete += [this](Dataset&) {
        // refused() has already told the operator why; the exception only abandons the delete.
        if (refused(m_spec.lineDeleteRefusals)) throw AbortSilently();
    };
    if (m_spec.refreshHeaderAfterLine) {
        // the database recomputed the totals: the header re-read, the line kept
        auto reread = [this](Dataset& l) {
            // The line number is remembered before refreshHeader(), because re-reading the master
            // can move the lines to another row. After a delete it is the number of the line that
            // became current, and null when none is left.
            const Value scv = l.isEmpty() ? Value() : l.value(QStringLiteral("scv"));
            refreshHeader();
            if (!m_lines->isActive()) return;
            // A line in edit state is not re-read, so that what was typed in it is kept.
            if (!m_lines->isEditing()) m_lines->refresh();
            if (!scv.isNull()) m_lines->locate(QStringLiteral("scv"), scv);
        };
        m_lines->afterPost += reread;
        m_lines->afterDelete += reread;
    }
}

// ----------------------------------------------------------------- widgets

namespace {
// The command column's frame: as wide as its buttons, as high as the window
// lets it be (the rest scrolls).
class CommandScroll : public QScrollArea {
public:
    explicit CommandScroll(QWidget* parent) : QScrollArea(parent) {
        setObjectName(QStringLiteral("scrComenzi"));
        setFrameShape(QFrame::NoFrame);
        // The panel is stretched to the frame, which together with the fixed width policy keeps
        // the buttons at their natural width.
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    QSize sizeHint() const override {
        const QSize w = widget() ? widget()->sizeHint() : QSize();
        // Room for the vertical scroll bar is reserved even while it is hidden. The horizontal bar
        // is switched off, so without this the right edge of the buttons would be cut when the
        // vertical one appears.
        return {w.width() + verticalScrollBar()->sizeHint().width(), w.height()};
    }
    // Four text lines are enough as a minimum, which lets the window become lower than its column
    // of buttons.
    QSize minimumSizeHint() const override { return {sizeHint().width(), fontMetrics().height() * 4}; }
};
// The header panel's frame: as high as its fields when the window has room,
// at most two fifths of the window otherwise (the rest scrolls), so that the
// lines below always get the height.
class HeaderScroll : public QScrollArea {
public:
    HeaderScroll(QWidget* panel, QWidget* window) : QScrollArea(window), m_window(window) {
        setObjectName(QStringLiteral("scrAntet"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setWidget(panel);
        // The height limit depends on the window and not on this frame, so the window's resize
        // events are watched.
        window->installEventFilter(this);
    }
    QSize sizeHint() const override {
        const QSize w = widget() ? widget()->sizeHint() : QSize();
        return {w.width(), w.height()};
    }
    QSize minimumSizeHint() const override {
        const QSize w = widget() ? widget()->minimumSizeHint() : QSize();
        // A panel lower than four text lines keeps its own height as the minimum; a higher one may
        // shrink to four lines and scroll.
        return {w.width(), std::min(w.height(), fontMetrics().height() * 4)};
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == m_window && e->type() == QEvent::Resize) {
            // Two fifths of the window, but not less than four text lines. With a text height of
            // 16, a window of 800 gives 320; a window of 100 would give 40, so the cap is 64.
            const int cap = std::max(fontMetrics().height() * 4, m_window->height() * 2 / 5);
            // Setting the maximum again would trigger another layout pass, so it is done only when
            // the value changes.
            if (maximumHeight() != cap) setMaximumHeight(cap);
        }
        // The event has to go on to the base class: QScrollArea uses this same filter to follow
        // the size of the widget it scrolls.
        return QScrollArea::eventFilter(o, e);
    }

private:
    QWidget* m_window;
};
} // namespace

// Lays the window out in two columns: title, navigator, header panel and lines on the left, which
// take the spare width, and commands, menu and lock box on the right.
void TDocEditorWindow::buildWidgets() {
    auto* root = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    root->addLayout(left, 1);
    m_main = left;

    auto* title = new QLabel(m_spec.caption, this);
    title->setObjectName(QStringLiteral("lblTitlu"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; background: #000080; color: white;"));
    left->addWidget(title);

    // header navigator
    auto* nav = new QHBoxLayout;
    auto addNav = [&](const QString& caption, const QString& object, std::function<void()> f) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(object);
        // In a dialog an auto-default button can be pressed by Enter typed in a box; this is
        // switched off for the window's buttons.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [f] { runGuarded(f); });
        nav->addWidget(b);
    };
    addNav(QStringLiteral("<"), QStringLiteral("btnPrior"), [this] {
        // Stepping away from a row in edit would settle or lose the edit, so both steps ask
        // guard() first.
        if (guard()) m_header->prior();
    });
    addNav(QStringLiteral(">"), QStringLiteral("btnNext"), [this] {
        if (guard()) m_header->next();
    });
    addNav(QStringLiteral("Nou"), QStringLiteral("btnNou"), [this] { newDocument(); });
    // Commit and RollBack go without guard(), since a pending edit is just what they settle. The
    // methods behind Nou and Sterge ask it themselves.
    addNav(QStringLiteral("Commit"), QStringLiteral("btnCommit"), [this] { saveHeader(); });
    addNav(QStringLiteral("RollBack"), QStringLiteral("btnRollBack"), [this] { cancelHeader(); });
    addNav(QStringLiteral("Sterge"), QStringLiteral("btnSterge"), [this] { deleteHeader(); });
    nav->addStretch();
    left->addLayout(nav);

    // header panel: label, editor and "..." for each field, three to a row
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("pnlDoc"));
    // A plain widget takes no focus by default, and guard() and newDocument() put the focus on
    // this panel.
    m_panel->setFocusPolicy(Qt::StrongFocus);
    auto* g = new QGridLayout(m_panel);
    g->setContentsMargins(2, 2, 2, 2);
    m_binder = new FieldBinder(m_header, this);
    int i = 0;
    for (const DocField& f : m_spec.headerFields) {
        // Each field takes three grid columns. The fifth field has i = 4, so row 1 and column 3:
        // label in 3, box in 4, button in 5.
        const int row = i / 3, col = (i % 3) * 3;
        ++i;
        const QString caption = grid::operatorCaption(f.caption, f.field);
        g->addWidget(new QLabel(caption, m_panel), row, col);
        QWidget* ed = nullptr;
        if (f.memo)
            ed = new QPlainTextEdit(m_panel);
        else
            ed = new QLineEdit(m_panel);
        ed->setObjectName(QStringLiteral("ed_") + f.field);
        ed->setAccessibleName(caption); // the box's name, also in the binder's refusals
        // wide enough for a date, a document number or a code as typed
        ed->setMinimumWidth(ed->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 14);
        if (f.memo) ed->setMaximumHeight(ed->fontMetrics().height() * 3);
        g->addWidget(ed, row, col + 1);
        // Only the columns of boxes take spare width; labels and buttons keep theirs.
        g->setColumnStretch(col + 1, 1);
        m_binder->bind(ed, f.field, f.readOnly);
        m_editors.insert(f.field, ed);
        for (const DocTypingRefusal& r : m_spec.typingRefusals)
            if (r.field == f.field) ed->installEventFilter(new TypingFilter(this, f.field));
        // A field that has a picker gets the "..." button even when datePicker is set, because
        // both would stand in the same grid cell.
        if (picker(DocPart::Header, f.field)) {
            // a value typed into the box fills the header as its "..." does
            const QString typedField = f.field;
            m_binder->setLookup(f.field, [this, typedField](const Value& typed, const QString&) {
                return typeHeaderValue(typedField, typed);
            });
            auto* b = new QToolButton(m_panel);
            b->setText(QStringLiteral("..."));
            b->setObjectName(QStringLiteral("btn_") + f.field);
            const QString field = f.field;
            connect(b, &QToolButton::clicked, this,
                    [this, field] { runGuarded([this, field] { runPicker(DocPart::Header, field); }); });
            g->addWidget(b, row, col + 2);
        } else if (f.datePicker) {
            // shows today until the operator picks a date
            auto* dp = new QDateEdit(QDate::currentDate(), m_panel);
            dp->setObjectName(QStringLiteral("dp_") + f.field);
            dp->setCalendarPopup(true);
            dp->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
            // Tab passes over the date button, so keyboard entry goes from box to box.
            dp->setFocusPolicy(Qt::ClickFocus);
            const QString field = f.field;
            connect(dp, &QDateEdit::dateChanged, this,
                    [this, field](const QDate& d) { runGuarded([this, field, d] { pickDate(field, d); }); });
            // Kept by field so that pickDate() can bring the widget in step with a date given from
            // code.
            m_datePickers.insert(f.field, dp);
            g->addWidget(dp, row, col + 2);
        }
    }
    left->addWidget(new HeaderScroll(m_panel, this));

    auto* linesTitle = new QLabel(m_spec.linesCaption, this);
    linesTitle->setStyleSheet(QStringLiteral("font-weight: bold; background: #000080; color: white;"));
    left->addWidget(linesTitle);

    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(QStringLiteral("gridDoc_Poz"));
    m_grid->setEnterMovesToNextCell(true);
    m_grid->setShiftEnterMovesBack(m_spec.shiftEnterBack);
    m_grid->setAppendAllowed(true);
    // The second argument is true only when the spec lists no columns; otherwise the loop below
    // adds them one by one.
    m_grid->setDataset(m_lines, m_spec.lineColumns.isEmpty());
    grid::GridView& gv = m_grid->grid();
    const QFontMetrics fm(font());
    for (const DocColumn& c : m_spec.lineColumns) {
        grid::GridColumn& col = gv.addColumn(c.field, c.caption.isEmpty() ? c.field : c.caption);
        // Width is given in characters. With a digit 7 pixels wide, 10 characters give 82 pixels;
        // 3 give 33 and are raised to 40. A width of 0 keeps the grid's default.
        if (c.width > 0) col.width = std::max(fm.horizontalAdvance(QLatin1Char('0')) * c.width + 12, 40);
        col.readOnly = c.readOnly;
        col.visible = !c.hidden;
        // A column's own button action takes precedence over a picker of the same field.
        if (c.button) {
            col.kind = grid::ColumnKind::Button;
            const auto run = c.button;
            col.onButton = [this, run](grid::GridView& v, int row) {
                // The button may be clicked in a row that is not the focused one, and the action
                // works on the current line, so the focus moves first.
                v.setFocusedRow(row);
                runGuarded([this, run] { run(*this); });
            };
        } else if (picker(DocPart::Lines, c.field)) {
            col.kind = grid::ColumnKind::Button;
            const QString field = c.field;
            col.onButton = [this, field](grid::GridView& v, int row) {
                v.setFocusedRow(row);
                runGuarded([this, field] { runPicker(DocPart::Lines, field); });
            };
        }
        // the article typed or scanned into its cell fills the line as its "..." does
        if (c.field == QLatin1String("articol") && picker(DocPart::Lines, c.field))
            col.onTyped = [this](grid::GridView&, int, const Value& typed) {
                // A null cell arrives as empty text, which typeArticle() stores as null without a
                // search.
                return typeArticle(typed.isNull() ? QString() : typed.asString());
            };
    }
    // The columns were changed through plain fields after addColumn(), so the view is told once,
    // when they are complete.
    emit gv.columnsChanged();
    left->addWidget(m_grid, 1);

    // command column: it scrolls when the window is lower than its buttons,
    // so that the lines grid gets the height the window has
    auto* commandPanel = new QWidget(this);
    commandPanel->setObjectName(QStringLiteral("pnlComenzi"));
    auto* right = new QVBoxLayout(commandPanel);
    right->setContentsMargins(0, 0, 0, 0);
    auto* commandScroll = new CommandScroll(this);
    commandScroll->setWidget(commandPanel);
    root->addWidget(commandScroll);
    m_commands = right;
    auto addCommand = [&](const DocCommand& c) {
        auto* b = new QPushButton(c.caption, this);
        b->setObjectName(QStringLiteral("cmd_") + c.caption.trimmed());
        b->setAutoDefault(false);
        b->setStyleSheet(QStringLiteral("QPushButton { color: #000080; background: silver; }"
                                        "QPushButton:hover { color: purple; background: #FFFBF0; }"));
        const QString caption = c.caption;
        // Buttons reach their action through the caption, so two commands with one caption would
        // both run the first. runCommand() does its own guarding against exceptions, hence no
        // runGuarded() here.
        connect(b, &QPushButton::clicked, this, [this, caption] { runCommand(caption); });
        right->addWidget(b);
    };
    // The stock buttons come first, and each appears only when its caption is set. The command
    // made here carries nothing but the caption, because runCommand() sends these three to the
    // discharge methods.
    for (const QString& cap : {m_spec.stock.directCaption, m_spec.stock.offerCaption, m_spec.stock.cancelCaption})
        if (!cap.isEmpty()) addCommand({cap, false, {}});
    for (const DocCommand& c : m_spec.commands) addCommand(c);
    if (!m_spec.menu.isEmpty()) {
        auto* b = new QPushButton(m_spec.menuCaption, this);
        b->setObjectName(QStringLiteral("btnMenu"));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, b] {
            runGuarded([this, b] {
                if (m_spec.menuGuarded && !guard()) return;
                // The menu is filled anew at each opening and lives on the stack; exec() returns
                // only after it has closed.
                QMenu m(this);
                fillMenu(m);
                m.exec(b->mapToGlobal(QPoint(0, b->height())));
            });
        });
        right->addWidget(b);
    }
    if (m_spec.lockState) {
        auto* box = new QGroupBox(QStringLiteral("Stare"), this);
        auto* v = new QVBoxLayout(box);
        m_lockMemo = new QPlainTextEdit(box);
        m_lockMemo->setObjectName(QStringLiteral("memStare"));
        m_lockMemo->setReadOnly(true);
        m_lockMemo->setMaximumHeight(60);
        v->addWidget(m_lockMemo);
        auto* bs = new QPushButton(QStringLiteral("SchimbaStare"), box);
        auto* br = new QPushButton(QStringLiteral("Refresh"), box);
        bs->setAutoDefault(false);
        br->setAutoDefault(false);
        connect(bs, &QPushButton::clicked, this, [this] { runGuarded([this] { toggleLock(); }); });
        connect(br, &QPushButton::clicked, this, [this] { runGuarded([this] { refreshLock(); }); });
        v->addWidget(bs);
        v->addWidget(br);
        right->addWidget(box);
        auto show = [this] { m_lockMemo->setPlainText(lockText()); };
        // Filling the memo from the dataset's signal keeps it right whichever way the lock rows
        // were re-read, so callers of refreshLock() do not touch it.
        connect(m_lock, &Dataset::rowsReset, this, show);
    }
    right->addStretch();
}

// The name has to match the spec's spelling exactly, unlike in picker(), which ignores case. Null
// when the header has no such field.
QWidget* TDocEditorWindow::headerEditor(const QString& field) const { return m_editors.value(field); }

// Puts a date into the header and leaves the header in edit state, to be saved by the operator.
// False, with nothing changed, for an invalid date or when there is no header row to write to.
bool TDocEditorWindow::pickDate(const QString& field, const QDate& date) {
    if (!date.isValid() || (!m_header->isEditing() && !hasDocument())) return false;
    if (QDateEdit* dp = m_datePickers.value(field); dp && dp->date() != date) {
        // Without the blocker setDate() would emit dateChanged and call this method again.
        const QSignalBlocker quiet(dp);
        dp->setDate(date);
    }
    if (!m_header->isEditing()) m_header->edit();
    m_header->setValue(field, date);
    return true;
}

// ----------------------------------------------------------------- opening

DocListQuery TDocEditorWindow::listQuery(const QDate& from) const {
    DocListQuery q{m_spec.headerSql, {}};
    const OperatorProfile& p = profile();
    if (m_spec.workPointLimited && !p.gEuPunctLucru.isNull() && !p.gDaNuSchimbarePL) {
        // the operator bound to a work point sees its documents only
        const int at = q.sql.lastIndexOf(QStringLiteral(" order by"), -1, Qt::CaseInsensitive);
        // The condition goes before the last " order by", or at the end when there is none. It
        // begins with "and", so the header statement must already have a where clause, and a space
        // has to stand right before its "order by".
        q.sql.insert(at < 0 ? q.sql.size() : at, QStringLiteral(" and eu_punct_lucru = :eu_punct_lucru"));
        q.params.set(QStringLiteral("eu_punct_lucru"), p.gEuPunctLucru);
    }
    q.params.set(QStringLiteral("pDataS"), from);
    return q;
}

// Reads the document list from a date on and stands on its last row. A refused guard() leaves the
// list, m_from and the pending edit untouched.
void TDocEditorWindow::openFrom(const QDate& from) {
    if (hasPendingEdits() && !guard()) return;
    m_from = from;
    const DocListQuery q = listQuery(from);
    // The text changes when the work point condition comes or goes, and only then is the dataset
    // closed to take a new statement.
    if (q.sql != m_header->sql()) {
        m_header->close();
        m_header->setSql(q.sql);
    }
    // The parameters have to be in place before the refresh or open below, which read with them.
    for (const auto& [name, value] : q.params.items()) m_header->setParam(name, value);
    BusyCursor busy;
    if (m_header->isActive())
        m_header->refresh();
    else
        m_header->open();
    m_header->last();
    // The details are opened after the header, whose current row supplies their key parameters.
    if (!m_lines->isActive()) m_lines->open();
    if (m_spec.lockState && !m_lock->isActive()) m_lock->open();
}

bool TDocEditorWindow::openDocument(const DocumentKey& k) {
    if (!guard()) return false;
    const QList<Value> values{k.dataDoc, k.tipDoc, k.nrDoc};
    if (m_spec.mode == DocHeaderMode::OneDocument) {
        // In this mode the header statement is narrowed to the one key, so finding the document
        // means that a row came back.
        bindDocumentKey(*m_header, k);
        if (m_header->isActive())
            m_header->refresh();
        else
            m_header->open();
        if (!m_lines->isActive()) m_lines->open();
        return !m_header->isEmpty();
    }
    // The list is read again only if it is closed, has no start date or starts after the document.
    // A list from 10 March asked for a document of 2 March restarts at 2 March; a closed one that
    // began on 1 March reopens from 1 March for a document of 5 March.
    if (!m_header->isActive() || !m_from.isValid() || k.dataDoc < m_from)
        openFrom(m_from.isValid() && m_from < k.dataDoc ? m_from : k.dataDoc);
    if (m_header->locate(kKey, values, true)) return true;
    m_header->refresh(); // saved by another operator since
    return m_header->locate(kKey, values, true);
}

void TDocEditorWindow::show(const DocumentKey& key, OpenMode mode) {
    // A modeless window is shown first and then moved to the document. A modal one is loaded
    // first, because showModal() does not return until the window is closed.
    if (mode == OpenMode::Modeless) showForm();
    openOnKey(key);
    if (mode == OpenMode::Modal) showModal();
}

void TDocEditorWindow::openOnKey(const DocumentKey& key) {
    if (openDocument(key)) refreshLock();
}

// Moves to a document for a search that runs beside the list, and says whether it is now current.
// With `tell` false a pending edit is a silent no.
bool TDocEditorWindow::showInList(const DocumentKey& k, const QDate& from, bool tell) {
    if (!k.dataDoc.isValid()) return false;
    if (hasDocument()) {
        const DocumentKey here = key();
        // Already on that document: answered before the test for pending edits and without a
        // database read. Kind and number are compared ignoring case.
        if (here.dataDoc == k.dataDoc && here.tipDoc.compare(k.tipDoc, Qt::CaseInsensitive) == 0 &&
            here.nrDoc.compare(k.nrDoc, Qt::CaseInsensitive) == 0)
            return true;
    }
    if (hasPendingEdits()) {
        // Called only for its focus change and message; the answer is no in either case.
        if (tell) guard();
        return false;
    }
    if (m_spec.mode == DocHeaderMode::OneDocument) return openDocument(k);
    const QList<Value> values{k.dataDoc, k.tipDoc, k.nrDoc};
    if (m_header->isActive() && m_header->locate(kKey, values, true)) return true;
    // not in the list (another date, or saved since): read from the search's date
    openFrom(from.isValid() && from <= k.dataDoc ? from : k.dataDoc);
    return m_header->locate(kKey, values, true);
}

// Refuses without a message when something is pending; telling the operator is left to the caller.
bool TDocEditorWindow::closeList() {
    if (hasPendingEdits()) return false;
    m_header->close();
    return true;
}

// Re-reads the header and returns to the same document. A closed header or one in edit state is
// left alone, so callers need not test for that.
void TDocEditorWindow::refreshHeader() {
    if (!m_header->isActive() || m_header->isEditing()) return;
    BusyCursor busy;
    // Taken before the refresh, which may change the current row. An invalid date means there was
    // no document to return to.
    const DocumentKey k = key();
    m_header->refresh();
    if (k.dataDoc.isValid()) m_header->locate(kKey, {k.dataDoc, k.tipDoc, k.nrDoc}, true);
}

void TDocEditorWindow::openEmpty() {
    // A header that is already open keeps its document. When a document was opened on its key
    // before the window was shown, FormShow() must not replace it with an empty one.
    if (m_header->isActive()) return;
    m_header->setParam(QStringLiteral("data_doc"), QDate::currentDate());
    m_header->setParam(QStringLiteral("tip_doc"), m_spec.tipDoc);
    // In SQL an equality with null matches no row, so a statement that compares nr_doc this way
    // opens without a document, ready for append().
    m_header->setParam(QStringLiteral("nr_doc"), Value());
    m_header->open();
    if (!m_lines->isActive()) m_lines->open();
    if (m_spec.lockState && !m_lock->isActive()) m_lock->open();
}

void TDocEditorWindow::FormShow() {
    if (!m_sizedToContent) {
        // the first showing opens at a size that shows the whole header panel,
        // also when reading its documents fails (a lost connection)
        m_sizedToContent = true;
        const QRect avail = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 800);
        const QSize want = sizeHint().expandedTo(size());
        // Not smaller than the window already is, but at most 95% of the screen's width and 90% of
        // its height: on 1920 x 1080 that is 1824 x 972.
        resize(qMin(want.width(), avail.width() * 95 / 100), qMin(want.height(), avail.height() * 9 / 10));
    }
    // The list is read at a showing only if it is closed. With 30 days in the operator's profile
    // it starts 30 days before today.
    if (m_spec.mode == DocHeaderMode::ListFromDate && !m_header->isActive())
        openFrom(QDate::currentDate().addDays(-profile().gNrZileCautare));
    if (m_spec.mode == DocHeaderMode::OneDocument) openEmpty();
    // Runs after the datasets are open, so the hook can work with the current document.
    if (m_spec.hooks.opened) m_spec.hooks.opened(*this);
    if (m_spec.roleColumnsEveryShow) applyRoleColumns();
}

void TDocEditorWindow::applyRoleColumns() {
    grid::GridView& g = m_grid->grid();
    for (const ColumnRight& r :
         AppService(session()).rolFormaColumns(profile().gEmitent, objectName(), QStringLiteral("doc_poz"))) {
        // A right that names a column the grid lacks is reported and skipped, and the remaining
        // columns still get theirs.
        if (g.columnIndex(r.column) < 0) {
            dialogs().message(QStringLiteral("Coloana inexistenta in pozitii: ") + r.column, MessageKind::Error);
            continue;
        }
        g.applyColumnVisibility({qMakePair(r.column, r.visible)});
    }
}

void TDocEditorWindow::FormClose() {
    if (m_spec.keepOnClose) return;
    // Details before their master, the reverse of the order in which they are opened.
    m_lock->close();
    m_lines->close();
    m_header->close();
}

// ----------------------------------------------------------------- editing

void TDocEditorWindow::newDocument() {
    if (!guard()) return;
    // append() needs an open header. The new row's values come from the onNewRecord handler in
    // buildDatasets().
    if (m_spec.mode == DocHeaderMode::OneDocument)
        openEmpty();
    else if (!m_header->isActive())
        openFrom(QDate::currentDate().addDays(-profile().gNrZileCautare));
    m_header->append();
    // The focus goes to the number box, or to the panel when this kind of document does not show
    // the number.
    if (QWidget* nr = headerEditor(QStringLiteral("nr_doc")))
        nr->setFocus();
    else
        m_panel->setFocus();
}

namespace {
// The state of the database's refusal of a change to what another document
// holds: the change is not kept, the window shows the stored values again.
const QLatin1String kHeldState("QRH01");
} // namespace

// Posts the line. On a refusal in the held state the edit is dropped and the stored values return;
// after another database error the line stays in edit, so the operator can correct it. The error
// goes on to the caller in both cases.
void TDocEditorWindow::postLine() {
    try {
        m_lines->post();
    } catch (const DbError& e) {
        if (e.sqlState() == kHeldState && m_lines->isEditing()) m_lines->cancel();
        throw;
    }
}

void TDocEditorWindow::saveHeader() {
    // The line goes first. If it is refused, the exception leaves before the header is touched.
    if (m_lines->isEditing()) postLine();
    if (!m_header->isEditing()) return;
    // a header box typed in and not left yet is read before the kind's rules
    m_binder->readTyped();
    try {
        m_header->post();
    } catch (const DbError& e) {
        // cancelHeader() also puts the stored values back into the boxes. With other errors the
        // header stays in edit and the typed values are kept.
        if (e.sqlState() == kHeldState) cancelHeader();
        throw;
    }
    // re-key: the stored row (its number given by the database) in the list,
    // which moves back to the row's date when it was dated before the list;
    // a one-document window follows a changed key
    const DocumentKey k = key();
    if (m_spec.mode == DocHeaderMode::OneDocument) {
        // the one document is the stored one: opened again on its key
        bindDocumentKey(*m_header, k);
        // Closing the header can close the datasets that depend on it, so the lock's state is
        // noted before and each one is reopened only if it is found closed.
        const bool lock = m_lock->isActive();
        m_header->close();
        m_header->open();
        if (!m_lines->isActive()) m_lines->open();
        if (lock && !m_lock->isActive()) m_lock->open();
    } else {
        if (m_spec.mode == DocHeaderMode::ListFromDate && m_from.isValid() && k.dataDoc.isValid() &&
            k.dataDoc < m_from) {
            // A list from 10 March in which a document was saved with the date 5 March now starts
            // on 5 March. The parameter changes before the refresh, otherwise the saved row would
            // fall out of the list.
            m_from = k.dataDoc;
            m_header->setParam(QStringLiteral("pDataS"), m_from);
        }
        m_header->refresh();
        m_header->locate(kKey, {k.dataDoc, k.tipDoc, k.nrDoc}, true);
    }
    // Runs after the re-read, so the hook sees the row as the database stored it.
    if (m_spec.hooks.afterHeaderPost) m_spec.hooks.afterHeaderPost(*this, *m_header);
}

void TDocEditorWindow::cancelHeader() {
    if (m_lines->isEditing()) m_lines->cancel();
    if (m_header->isEditing()) m_header->cancel();
    // a text refused in a header box goes too: the stored values are shown
    m_binder->refresh();
}

// Deletes the current document after the guard, the spec's refusals and the operator's yes, in
// that order, so the question is not asked for a document that the spec refuses to delete.
void TDocEditorWindow::deleteHeader() {
    if (!guard() || !hasDocument()) return;
    if (refused(m_spec.headerDeleteRefusals)) return;
    if (!dialogs().question(QStringLiteral("Stergeti inregistrarea?"))) return;
    // the header only: the database refuses an operated document and takes
    // the lines, links and log with a deletable one; the kind's log row goes
    // in the same transaction, so a refused delete leaves none
    const DocumentKey k = key();
    // Key, remark and work point are read while the row still exists; after remove() the header
    // stands on another row or on none.
    const QString remark = m_spec.deleteLogRemark ? m_spec.deleteLogRemark(*this) : QString();
    const Value workPoint = m_header->value(QStringLiteral("eu_punct_lucru"));
    {
        // The delete and its log row stand or fall together: an exception from either leaves the
        // block before commit().
        Transaction t(conn());
        m_header->remove();
        if (!m_spec.deleteLogAction.isEmpty())
            docrules::logDocumentAction(conn(), m_spec.deleteLogAction, profile().gEmitent, workPoint, remark, k);
        t.commit();
    }
    // the delete was announced inside the transaction, unseen by the other
    // sessions: announced again now that they see it
    ChangeNotice::publish({m_header->updateTable(), TableChange::Kind::Deleted, m_header});
    if (m_spec.hooks.afterHeaderDelete) m_spec.hooks.afterHeaderDelete(*this, *m_header);
    // Opened again so that the lines belong to the header row that is current now.
    m_lines->close();
    m_lines->open();
}

void TDocEditorWindow::newLine() {
    // If the pending line cannot be posted, the exception stops here and no new one is appended.
    // The append can itself be refused by the onNewRecord handler, for instance over a pending
    // header.
    if (m_lines->isEditing()) m_lines->post();
    m_lines->append();
    m_grid->setFocus();
}

void TDocEditorWindow::saveLine() {
    if (m_lines->isEditing()) postLine();
}

void TDocEditorWindow::deleteLine() {
    if (m_lines->isEditing()) m_lines->cancel();
    if (m_lines->isEmpty()) return;
    // No refusal is tested here because remove() passes through the beforeDelete handler, which
    // does it.
    m_lines->remove();
}

void TDocEditorWindow::deleteAllLines() {
    if (!guard() || !hasDocument()) return;
    // The lines are deleted directly in the database and not row by row through m_lines, so the
    // refusals of the beforeDelete handler do not apply and this operation has its own list.
    if (refused(m_spec.deleteLinesRefusals)) return;
    // An empty question means that the lines are deleted without asking.
    if (!m_spec.deleteLinesQuestion.isEmpty() && !dialogs().question(m_spec.deleteLinesQuestion)) return;
    BusyCursor busy;
    const DocumentKey k = key();
    docrules::deleteDocumentLines(conn(), k);
    m_lines->refresh();
    refreshLock();
}

// ----------------------------------------------------------------- guards

bool TDocEditorWindow::guard() {
    // The lines are tested first, so with both parts pending the operator is taken to the grid.
    // The focus moves before the message, which leaves it on the unfinished part once the message
    // is closed.
    if (m_lines->isEditing()) {
        m_grid->setFocus();
        dialogs().message(m_spec.guardText);
        return false;
    }
    if (m_header->isEditing()) {
        m_panel->setFocus();
        dialogs().message(m_spec.guardText);
        return false;
    }
    return true;
}

// True as soon as one entry refuses; its message has then been shown and the rest are not tried.
bool TDocEditorWindow::refused(const QList<DocRefusal>& refusals) {
    for (const DocRefusal& r : refusals) {
        // An entry with a reason function is judged by that alone: an empty answer lets it pass,
        // and its `when` and `text` are not looked at.
        if (r.reason) {
            const QString why = r.reason(*this);
            if (why.isEmpty()) continue;
            dialogs().message(why);
            return true;
        }
        if (r.when && r.when(*this)) {
            dialogs().message(r.text);
            return true;
        }
    }
    return false;
}

// ----------------------------------------------------------------- pickers

bool TDocEditorWindow::typingAllowed(const QString& field) {
    for (const DocTypingRefusal& r : m_spec.typingRefusals) {
        // An entry without a reason function does not block typing. Several entries may name one
        // field, and the first that gives a text decides.
        if (r.field != field || !r.reason) continue;
        const QString text = r.reason(*this);
        if (text.isEmpty()) continue;
        dialogs().message(text);
        return false;
    }
    return true;
}

const DocPicker* TDocEditorWindow::picker(DocPart part, const QString& field) const {
    for (const DocPicker& p : m_spec.pickers)
        if (p.part == part && p.field.compare(field, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

bool TDocEditorWindow::runPicker(DocPart part, const QString& field) {
    const DocPicker* p = picker(part, field);
    if (!p || !p->request) return false;
    if (pickerRefused(p->refuse, *this)) return false;
    // A picker needs a row to write to, either a stored one or one being entered. This is tested
    // before the other list opens, so the operator does not choose in vain.
    if (part == DocPart::Lines && !m_lines->isEditing() && m_lines->isEmpty()) return false;
    if (part == DocPart::Header && !m_header->isEditing() && m_header->isEmpty()) return false;
    return applyPicker(*p);
}

// Handles text typed or scanned into the article cell. False means that nothing was filled: there
// is no line to write to, or no article was found for the text.
bool TDocEditorWindow::typeArticle(const QString& text) {
    const DocPicker* p = picker(DocPart::Lines, QStringLiteral("articol"));
    if (!m_lines->isActive() || (!m_lines->isEditing() && m_lines->isEmpty())) return false;
    if (text.trimmed().isEmpty() || !p || !picksTypedArticles(*p, *this)) {
        // nothing to look up: the cell takes the text as typed
        if (!m_lines->isEditing()) m_lines->edit();
        // Only text of no length becomes null; blanks also skip the search but are stored as
        // typed.
        m_lines->setValue(QStringLiteral("articol"), text.isEmpty() ? Value() : Value(text));
        return true;
    }
    const std::optional<PickedRow> row = typedArticleRow(*p, *this, conn(), text, profile());
    if (!row) return false;
    fillTypedArticle(*p, *this, *row, *m_lines);
    return true;
}

bool TDocEditorWindow::typeHeaderValue(const QString& field, const Value& typed) {
    const DocPicker* p = picker(DocPart::Header, field);
    if (!m_header->isActive() || (!m_header->isEditing() && m_header->isEmpty())) return false;
    // Without a picker there is nothing to look up, and the typed value goes straight into the
    // header.
    if (!p) {
        if (!m_header->isEditing()) m_header->edit();
        m_header->setValue(field, typed);
        return true;
    }
    return fillTypedHeaderValue(*p, *this, *m_header, field, m_binder->captionOf(field), typed, profile());
}

bool TDocEditorWindow::applyPicker(const DocPicker& p) {
    const std::optional<PickedRow> row = pick(p.request(*this));
    if (!row) {
        // Runs only when the list was left without a choice, not when the right tested below is
        // missing.
        if (p.afterCancel) p.afterCancel(*this);
        return false;
    }
    // The right is tested after the choice: an operator without it can open and read the list, but
    // nothing is copied.
    if (p.allowed && !p.allowed(profile())) return false;
    Dataset& ds = p.part == DocPart::Header ? *m_header : *m_lines;
    copyPicked(*row, p.copy, ds);
    // The hook runs after the copy and sees the filled row. Nothing is posted here, so saving
    // stays with the operator.
    if (p.after) p.after(*this, *row);
    return true;
}

// ----------------------------------------------------------------- lock state

QString TDocEditorWindow::lockText() const {
    // Empty text when the lock dataset is closed or holds no row for this document.
    return m_lock->isActive() && !m_lock->isEmpty() ? m_lock->asString(QStringLiteral("ce_cine")) : QString();
}

void TDocEditorWindow::refreshLock() {
    // A window without the lock box has no use for the query, so callers may call this
    // unconditionally.
    if (!m_spec.lockState) return;
    if (m_lock->isActive())
        m_lock->refresh();
    else
        m_lock->open();
}

void TDocEditorWindow::toggleLock() {
    if (!hasDocument()) return;
    try {
        DocumentLock(conn()).toggle(key(), profile().gEmitent);
    } catch (const DbError& e) {
        // The error is shown and not passed on, so the refresh below still runs and the box shows
        // the state the database really holds.
        dialogs().message(e.message(), MessageKind::Error);
    }
    refreshLock();
}

// ----------------------------------------------------------------- stock

void TDocEditorWindow::dischargeDirect() {
    if (!guard() || !hasDocument()) return;
    if (refused(m_spec.stock.directRefusals)) return;
    // The hook can call the discharge off by answering false; no message is shown here for that.
    if (m_spec.hooks.beforeDirect && !m_spec.hooks.beforeDirect(*this)) return;
    const DocumentKey k = key();
    bool ok = false;
    QString failure;
    {
        BusyCursor busy;
        try {
            // The spec's own routine replaces the standard procedure. The call is positional, so
            // the order of the set() calls has to stay as it is.
            if (m_spec.stock.direct)
                m_spec.stock.direct(*this);
            else
                StoredProc(&conn(), QStringLiteral("o_stoc_scad"))
                    .positional()
                    .set(QStringLiteral("data_doc"), k.dataDoc)
                    .set(QStringLiteral("tip_doc"), k.tipDoc)
                    .set(QStringLiteral("nr_doc"), k.nrDoc)
                    .execute();
            ok = true;
        } catch (const DbError& e) {
            // With directFailureLast the text is kept until the header is re-read and the hook has
            // run; otherwise it is shown at once.
            if (m_spec.stock.directFailureLast)
                failure = e.message();
            else
                dialogs().message(e.message(), MessageKind::Error);
        }
        // Also done after a database error, so the header shows what is stored in either case.
        refreshHeader();
    }
    // Outside the busy block, so a dialog opened by the hook does not come up under the wait
    // cursor. `ok` tells it whether the discharge went through.
    if (m_spec.hooks.afterDirect) m_spec.hooks.afterDirect(*this, ok);
    if (!failure.isEmpty()) dialogs().message(failure, MessageKind::Error);
}

void TDocEditorWindow::dischargeOffer() {
    if (!guard() || !hasDocument()) return;
    if (refused(m_spec.stock.offerRefusals)) return;
    if (!m_spec.stock.offer) return;
    BusyCursor busy;
    // Whatever the routine throws is kept so that the afterOffer hook still runs, and is then
    // thrown on unchanged to the caller.
    std::exception_ptr failure;
    try {
        m_spec.stock.offer(*this);
    } catch (...) {
        failure = std::current_exception();
    }
    if (m_spec.hooks.afterOffer) m_spec.hooks.afterOffer(*this);
    if (failure) std::rethrow_exception(failure);
}

void TDocEditorWindow::cancelDischarge() {
    if (!guard() || !hasDocument()) return;
    if (refused(m_spec.stock.cancelRefusals)) return;
    const DocumentKey k = key();
    {
        BusyCursor busy;
        try {
            // The operator comes first here, before the document's key; this too is a positional
            // call.
            StoredProc(&conn(), QStringLiteral("o_stoc_scad_anul"))
                .positional()
                .set(QStringLiteral("pemitent"), profile().gEmitent)
                .set(QStringLiteral("pdatadoc"), k.dataDoc)
                .set(QStringLiteral("ptipdoc"), k.tipDoc)
                .set(QStringLiteral("pnrdoc"), k.nrDoc)
                .execute();
        } catch (const DbError& e) {
            dialogs().message(e.message(), MessageKind::Error);
        }
        refreshHeader();
    }
    // Runs after a database error as well, and is not told of the outcome.
    if (m_spec.hooks.afterCancel) m_spec.hooks.afterCancel(*this);
}

// ----------------------------------------------------------------- commands

void TDocEditorWindow::runGuardedCommand(const DocCommand& c) {
    // A command not marked as guarded runs over pending edits, so its routine has to cope with
    // them.
    if (c.guarded && !guard()) return;
    if (c.run) c.run(*this);
}

bool TDocEditorWindow::runCommand(const QString& caption) {
    return runGuarded([this, caption] {
        // The stock captions are compared first, so a command of the spec with the same caption
        // would not be reached.
        if (caption == m_spec.stock.directCaption) return dischargeDirect();
        if (caption == m_spec.stock.offerCaption) return dischargeOffer();
        if (caption == m_spec.stock.cancelCaption) return cancelDischarge();
        for (const DocCommand& c : m_spec.commands)
            if (c.caption == caption) return runGuardedCommand(c);
        throw UserError(QStringLiteral("Comanda \"%1\" nu exista.").arg(caption));
    });
}

bool TDocEditorWindow::runMenuItem(const QString& caption) {
    return runGuarded([this, caption] {
        if (m_spec.menuGuarded && !guard()) return; // the menu opens only over saved rows
        for (const DocCommand& c : m_spec.menu)
            if (c.caption == caption) return runGuardedCommand(c);
        throw UserError(QStringLiteral("Comanda \"%1\" nu exista.").arg(caption));
    });
}

QStringList TDocEditorWindow::commandCaptions() const {
    QStringList l;
    // The same order as the buttons made in buildWidgets(); the two have to be kept in step.
    for (const QString& cap : {m_spec.stock.directCaption, m_spec.stock.offerCaption, m_spec.stock.cancelCaption})
        if (!cap.isEmpty()) l << cap;
    for (const DocCommand& c : m_spec.commands) l << c.caption;
    return l;
}

void TDocEditorWindow::fillMenu(QMenu& m) {
    // a group "A/B" is the sub-menu B of the sub-menu A
    QHash<QString, QMenu*> groups;
    for (const DocCommand& c : m_spec.menu) {
        QMenu* into = &m;
        QString path;
        // A caption with no group gives no parts, so its item goes straight into the main menu.
        for (const QString& part : m_spec.menuGroups.value(c.caption).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            path += QLatin1Char('/') + part;
            // The key is the whole path, not the last name: "A/B" gives "/A" and then "/A/B", so a
            // B under A and a B under C stay two menus. The reference lets the assignment below
            // store the new sub-menu in the hash.
            QMenu*& g = groups[path];
            if (!g) g = into->addMenu(part);
            into = g;
        }
        const QString caption = c.caption;
        into->addAction(caption, this, [this, caption] { runMenuItem(caption); });
    }
}

// A flat list in the spec's order, without the sub-menus; each caption can be given to
// runMenuItem() as it stands.
QStringList TDocEditorWindow::menuCaptions() const {
    QStringList l;
    for (const DocCommand& c : m_spec.menu) l << c.caption;
    return l;
}

} // namespace qir

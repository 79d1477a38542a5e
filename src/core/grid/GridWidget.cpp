/*
 * Puts a grid on screen around a GridView, which holds columns, sorting, grouping, filter and
 * focused row, and a GridModel that shows it to a Qt tree view. Header clicks, keys, cell editors,
 * filter controls and navigator buttons become calls on the GridView or its Dataset. In the other
 * direction a model reset runs rebuildChrome, which copies widths, sort mark, filter texts, footer
 * texts and current row back into the widgets. The flag m_inReset is raised while code itself
 * moves the view, so that the view's signal handlers do not write that change back. Text in an
 * open cell editor must be committed before the row is posted, and dropped before it is cancelled.
 */
#include "core/grid/GridWidget.h"
#include "core/grid/OperatorHeaders.h"
#include "core/Dialogs.h"
#include "core/grid/GridExport.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qir::grid {

// --- view and delegate ---------------------------------------------------------

// The header draws the column titles in its upper part; the filter row,
// when shown, lies in the part below them, just above the rows.
class GridHeader : public QHeaderView {
public:
    explicit GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
    // The header gets taller by h, but the tree view places its header itself, so
    // setFilterRowVisible calls relayout after this to make the new height take effect.
    void setExtraHeight(int h) {
        if (h == m_extra) return;
        m_extra = h;
        updateGeometry();
    }
    // The height of the titles: measured again only when the font or a
    // caption changes (QHeaderView measures every section once its rows
    // are reset, which a grid does at each saved row).
    int titleHeight() const {
        // The key gathers everything the measured height depends on here: the widget font, the
        // font the model gives for section 0, and the captions of the sections shown.
        QString key = font().key();
        if (const QAbstractItemModel* m = model()) {
            const QVariant f = m->headerData(0, orientation(), Qt::FontRole);
            if (f.isValid()) key += f.value<QFont>().key();
            // The null character before each caption keeps the borders apart: "AB" and "C" give
            // another key than "A" and "BC". Hidden sections are left out, so showing or hiding a
            // column also leads to a new measurement.
            for (int i = 0; i < count(); ++i)
                if (!isSectionHidden(i)) key += QChar(0) + m->headerData(i, orientation()).toString();
        }
        if (key != m_titleKey) {
            m_titleKey = key;
            // The base class is named on purpose: the override below would add the filter row's
            // height, and layoutOverlays uses this value as the top edge of that row.
            m_titleHeight = QHeaderView::sizeHint().height();
        }
        return m_titleHeight;
    }
    // Title height plus the extra part: with titles 20 high and a filter row of 22 the header asks
    // for 42.
    QSize sizeHint() const override {
        QSize s = QHeaderView::sizeHint();
        s.rheight() += m_extra;
        return s;
    }

protected:
    // Each section is painted into the upper part only. A section 42 high with an extra height of
    // 22 has its caption centred in the top 20 pixels, clear of the filter editors below.
    void paintSection(QPainter* p, const QRect& r, int logical) const override {
        QHeaderView::paintSection(p, r.adjusted(0, 0, 0, -m_extra), logical);
    }

private:
    int m_extra = 0;
    // Cache of titleHeight, mutable because that method is const and fills it on demand. It starts
    // empty and a font key is not empty, so the first call measures.
    mutable QString m_titleKey;
    mutable int m_titleHeight = 0;
};

// The tree view the widget uses: it swaps in a GridHeader, sends keys first to the grid's own
// search and cell moves, and opens to GridWidget a few things that Qt keeps protected, such as the
// editing state and the geometry update.
class GridTreeView : public QTreeView {
public:
    explicit GridTreeView(GridWidget* owner) : QTreeView(owner), m_owner(owner) {
        auto* h = new GridHeader(this);
        h->setStretchLastSection(true);
        h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        h->setFirstSectionMovable(false);
        setHeader(h);
    }
    // The cast holds because the constructor installs a GridHeader. Replacing the header later
    // would break it, and would also take away the filter row, which is a child of this header's
    // viewport.
    GridHeader* gridHeader() const { return static_cast<GridHeader*>(header()); }
    // The tree view reads the header's size hint here and sets its viewport margins from it, so
    // call this after the extra height has changed, not before.
    void relayout() { updateGeometries(); }
    bool isEditingCell() const { return state() == EditingState; }
    // The editor open in the current cell: its text goes to the model
    // (commit) or is dropped, and the editor closes.
    void finishEditing(bool commit) {
        // For the current cell indexWidget returns the open editor. With no current cell or no
        // editor there is nothing to finish, so callers may call this at any time.
        const QModelIndex cur = currentIndex();
        QWidget* ed = cur.isValid() ? indexWidget(cur) : nullptr;
        if (!ed) return;
        // Committing has to come first, because closeEditor releases the widget that holds the
        // text.
        if (commit) commitData(ed);
        closeEditor(ed, QAbstractItemDelegate::NoHint);
    }

protected:
    // Keys are offered in a fixed order: incremental search, then Enter as a move between cells,
    // then Down on the last row as an append, and what remains goes to the tree view.
    void keyPressEvent(QKeyEvent* e) override {
        if (state() != EditingState && m_owner->incSearchKey(e)) return;
        // This covers Enter while no editor is open. Inside an editor the key reaches
        // GridDelegate::eventFilter, which commits the text before it makes the same move.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != EditingState) {
            if ((e->modifiers() & Qt::ShiftModifier) && m_owner->shiftEnterMovesBack())
                m_owner->moveToPreviousCell();
            else
                m_owner->moveToNextCell();
            return;
        }
        if (e->key() == Qt::Key_Down && m_owner->appendAllowed()) {
            auto& g = m_owner->grid();
            auto* m = static_cast<GridModel*>(model());
            int row = m->dataRow(currentIndex());
            // Down appends only from the last data row, for example row 4 of 5, in a grid without
            // groups and with no edit pending. In any other case the key keeps its usual meaning
            // in the tree view.
            if (row >= 0 && row == g.rowCount() - 1 && !g.isGrouped() && g.dataset() && !g.dataset()->isEditing()) {
                m_owner->navigatorAction(NavInsert);
                return;
            }
        }
        QTreeView::keyPressEvent(e);
    }

    // Typing searches through the grid's own incremental search (when on),
    // never through the item view's built-in one.
    void keyboardSearch(const QString&) override {}

private:
    GridWidget* m_owner;
};

// Editor for "..." columns: a line edit with a button at its right. The delegate reads and writes
// the text through the public edit member and hands in the action for the button.
class ButtonEditor : public QWidget {
public:
    ButtonEditor(QWidget* parent, std::function<void()> onButton) : QWidget(parent) {
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        edit = new QLineEdit(this);
        auto* b = new QToolButton(this);
        b->setText(QStringLiteral("..."));
        l->addWidget(edit);
        l->addWidget(b);
        // The view gives the focus to the composite widget; the proxy passes it on to the line
        // edit, so typing works at once.
        setFocusProxy(edit);
        QObject::connect(b, &QToolButton::clicked, this, [onButton] { runGuarded(onButton); });
    }
    QLineEdit* edit;
};

// Makes the editor that suits a column's kind, moves text between editor and model, draws and
// handles the cell buttons of the focused row, paints the search mark and turns Enter in an editor
// into a move to the next or previous cell.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(GridWidget* owner) : QStyledItemDelegate(owner), m_owner(owner) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
        // an open editor holds a change of the row: post and cancel apply to it
        // at once, as soon as the view has entered its editing state
        QMetaObject::invokeMethod(
            m_owner,
            [o = QPointer<GridWidget>(m_owner)] {
                if (o) o->updateNavigator();
            },
            Qt::QueuedConnection);
        auto& model = m_owner->model();
        const int gc = model.gridColumn(idx.column());
        const int row = model.dataRow(idx);
        // A group row has no data row, and a view column may have no grid column behind it. A null
        // editor tells the view that the cell cannot be edited.
        if (gc < 0 || row < 0) return nullptr;
        const GridColumn& c = m_owner->grid().column(gc);
        switch (c.kind) {
            case ColumnKind::DropDown: {
                auto* cb = new QComboBox(parent);
                // Editable, so a text that is not in the list can be typed and is stored like any
                // other.
                cb->setEditable(true);
                cb->addItems(c.items);
                return cb;
            }
            case ColumnKind::Memo:
                // The one editor in which Enter makes a new line; eventFilter leaves the key alone
                // for this type.
                return new QPlainTextEdit(parent);
            case ColumnKind::Button: {
                GridWidget* owner = m_owner;
                QString name = c.name;
                // The button keeps the column's name, not the reference c, and looks the column up
                // at the click. If the column or its handler is gone by then, the click does
                // nothing. The row is the one on which the editor was opened.
                return new ButtonEditor(parent, [owner, name, row] {
                    if (GridColumn* col = owner->grid().column(name))
                        if (col->onButton) col->onButton(owner->grid(), row);
                });
            }
            default:
                return QStyledItemDelegate::createEditor(parent, opt, idx);
        }
    }
    // "..." and drop-down cells of the focused row show their button at the
    // right edge, so the operator sees the cell opens a list; a click on it
    // opens the list (or the drop-down).
    static QRect buttonRectIn(const QRect& cell) {
        // A square as high as the cell, at least 16 wide, but never wider than the cell. For a
        // cell from x 0 to 99 and 20 high, w is 20 and the rectangle starts at 99 - 20 + 1 = 80,
        // so it ends flush with the cell.
        const int w = qMin(cell.width(), qMax(16, cell.height()));
        return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
    }
    // Decides whether a cell has a button, with Auto standing for none. Painting, mouse handling
    // and buttonRect all ask here, so a button that is drawn is also one that can be clicked.
    ColumnKind buttonKind(const QModelIndex& idx) const {
        auto& model = m_owner->model();
        const int gc = model.gridColumn(idx.column());
        const int row = model.dataRow(idx);
        if (gc < 0 || row < 0 || row != m_owner->grid().focusedRow()) return ColumnKind::Auto;
        const GridColumn& c = m_owner->grid().column(gc);
        // a "..." column opens its list even when its text is not typed in
        // (read-only column), but not in a read-only grid
        if (c.kind == ColumnKind::Button && c.onButton && !m_owner->isReadOnly()) return c.kind;
        // A drop-down button follows the model's own edit flag, since its click opens the cell
        // editor and would have no effect where editing is refused.
        if (c.kind == ColumnKind::DropDown && (model.flags(idx) & Qt::ItemIsEditable)) return c.kind;
        return ColumnKind::Auto;
    }
    QRect buttonRect(const QModelIndex& idx) const {
        if (buttonKind(idx) == ColumnKind::Auto) return {};
        // visualRect is in the coordinates of the view's viewport, so the rectangle returned is
        // too.
        return buttonRectIn(m_owner->view()->visualRect(idx));
    }
    bool editorEvent(QEvent* ev, QAbstractItemModel* m, const QStyleOptionViewItem& option,
                     const QModelIndex& idx) override {
        if (ev->type() == QEvent::MouseButtonPress || ev->type() == QEvent::MouseButtonRelease ||
            ev->type() == QEvent::MouseButtonDblClick) {
            auto* me = static_cast<QMouseEvent*>(ev);
            const ColumnKind k = buttonKind(idx);
            if (k != ColumnKind::Auto && me->button() == Qt::LeftButton &&
                buttonRectIn(option.rect).contains(me->position().toPoint())) {
                // The action runs on release. Press and double click over the button are also
                // reported as handled, so that a double click there does not open the text editor
                // as it would elsewhere in the cell.
                if (ev->type() == QEvent::MouseButtonRelease) pressButton(idx, k);
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(ev, m, option, idx);
    }
    // Acts for a button drawn in the cell, with no editor open. A "..." column runs its handler
    // directly; a drop-down column first needs its combo box, so the cell is put into editing.
    void pressButton(const QModelIndex& idx, ColumnKind k) const {
        auto& model = m_owner->model();
        const int row = model.dataRow(idx);
        // The name is copied before the handler runs, because a handler may change the grid's
        // columns and with them the object it was read from.
        const QString name = m_owner->grid().column(model.gridColumn(idx.column())).name;
        if (k == ColumnKind::Button) {
            GridWidget* owner = m_owner;
            runGuarded([owner, name, row] {
                if (GridColumn* col = owner->grid().column(name))
                    if (col->onButton) col->onButton(owner->grid(), row);
            });
            return;
        }
        QTreeView* v = m_owner->view();
        v->setCurrentIndex(idx);
        v->edit(idx);
        // No combo box is found here when the view refused to edit the cell; then nothing is
        // opened.
        if (auto* cb = qobject_cast<QComboBox*>(v->indexWidget(idx))) {
            QPointer<QComboBox> box = cb;
            // The list opens from the event loop, after the mouse release being handled has
            // finished. The editor may be closed in between, which the guarded pointer takes care
            // of.
            QTimer::singleShot(0, cb, [box] {
                if (box) box->showPopup();
            });
        }
    }
    // The characters matched by the incremental search are drawn over the
    // cell in the IncSearch style.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& idx) const override {
        const ColumnKind bk = buttonKind(idx);
        if (bk == ColumnKind::Auto) {
            QStyledItemDelegate::paint(p, option, idx);
        } else {
            const QRect br = buttonRectIn(option.rect);
            QStyleOptionViewItem rest = option;
            // The cell's own content is painted into the width left of the button, so its text is
            // cut or aligned there and does not run beneath the button.
            rest.rect.setRight(br.left() - 1);
            QStyledItemDelegate::paint(p, rest, idx);
            QStyleOptionViewItem under = option; // the cell's background under the button
            under.rect = br;
            // initStyleOption fills in the cell's text and check mark again, so both are taken out
            // after this call; what remains is the selected or plain background.
            initStyleOption(&under, idx);
            under.text.clear();
            under.features &= ~QStyleOptionViewItem::HasCheckIndicator;
            const QWidget* w = option.widget;
            QStyle* st = w ? w->style() : QApplication::style();
            st->drawControl(QStyle::CE_ItemViewItem, &under, p, w);
            QStyleOptionButton b;
            b.rect = br.adjusted(0, 1, -1, -1);
            b.state = QStyle::State_Enabled | QStyle::State_Raised;
            b.palette = QApplication::palette();
            b.fontMetrics = option.fontMetrics;
            if (bk == ColumnKind::Button) b.text = QStringLiteral("...");
            st->drawControl(QStyle::CE_PushButtonBevel, &b, p, w);
            if (bk == ColumnKind::Button) {
                p->save();
                p->setPen(QApplication::palette().color(QPalette::ButtonText));
                p->setFont(option.font);
                p->drawText(b.rect, Qt::AlignCenter, b.text);
                p->restore();
            } else {
                QStyleOption a;
                a.rect = b.rect.adjusted(3, 3, -3, -3);
                a.state = QStyle::State_Enabled;
                a.palette = QApplication::palette();
                st->drawPrimitive(QStyle::PE_IndicatorArrowDown, &a, p, w);
            }
        }
        // Number of leading characters that match the search; cells without a match give 0 and are
        // done after the normal painting.
        const int len = idx.data(GridModel::IncSearchRole).toInt();
        if (len <= 0) return;
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, idx);
        if (opt.text.isEmpty()) return;
        const QWidget* w = opt.widget;
        QStyle* st = w ? w->style() : QApplication::style();
        QRect r = st->subElementRect(QStyle::SE_ItemViewItemText, &opt, w);
        // Styles keep this margin inside the text rectangle when they draw an item. Leaving it out
        // would set the marked characters beside those already painted.
        const int margin = st->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
        r.adjust(margin, 0, -margin, 0);
        const QFontMetrics fm(opt.font);
        const int full = fm.horizontalAdvance(opt.text);
        // Start of the whole text for the cell's alignment. With r from 0 to 99 and a text 40
        // wide, a right-aligned text starts at 99 + 1 - 40 = 60, and a centred one at 0 + (100 -
        // 40) / 2 = 30.
        int x = r.left();
        if (opt.displayAlignment & Qt::AlignRight)
            x = r.right() + 1 - full;
        else if (opt.displayAlignment & Qt::AlignHCenter)
            x = r.left() + (r.width() - full) / 2;
        // Width of the first len characters, cut to the text area so that a long match does not
        // spill into the next cell.
        const QRect mark = QRect(x, r.top(), fm.horizontalAdvance(opt.text.left(len)), r.height()).intersected(r);
        if (mark.isEmpty()) return;
        const StyleElement e = m_owner->model().styleSheet()->element(QStringLiteral("IncSearch"));
        p->save();
        // The complete text is drawn once more, but clipped to the mark. Drawing only the matched
        // part could shift letters whose spacing depends on what follows them.
        p->setClipRect(mark);
        // A colour the style sheet leaves unset falls back to the palette.
        p->fillRect(mark, e.background.isValid() ? e.background : opt.palette.color(QPalette::Highlight));
        p->setPen(e.text.isValid() ? e.text : opt.palette.color(QPalette::Text));
        p->setFont(opt.font);
        p->drawText(QRect(x, r.top(), full, r.height()),
                    Qt::AlignLeft | (opt.displayAlignment & Qt::AlignVertical_Mask), opt.text);
        p->restore();
    }
    void setEditorData(QWidget* e, const QModelIndex& idx) const override {
        const QString t = idx.data(Qt::EditRole).toString();
        // setCurrentText on an editable combo box takes a text that is not among its items, so a
        // stored value outside the list is shown as it is.
        if (auto* cb = dynamic_cast<QComboBox*>(e))
            cb->setCurrentText(t);
        else if (auto* pe = dynamic_cast<QPlainTextEdit*>(e))
            pe->setPlainText(t);
        else if (auto* be = dynamic_cast<ButtonEditor*>(e))
            be->edit->setText(t);
        else if (auto* le = dynamic_cast<QLineEdit*>(e))
            le->setText(t);
        else
            QStyledItemDelegate::setEditorData(e, idx);
    }
    // Reverse of setEditorData, with the same tests on the editor's type; a new editor type needs
    // a branch in both. Besides the view, GridWidget calls this when the current cell moves to
    // another row while an editor is still open.
    void setModelData(QWidget* e, QAbstractItemModel* m, const QModelIndex& idx) const override {
        QString t;
        if (auto* cb = dynamic_cast<QComboBox*>(e))
            t = cb->currentText();
        else if (auto* pe = dynamic_cast<QPlainTextEdit*>(e))
            t = pe->toPlainText();
        else if (auto* be = dynamic_cast<ButtonEditor*>(e))
            t = be->edit->text();
        else if (auto* le = dynamic_cast<QLineEdit*>(e))
            t = le->text();
        else {
            QStyledItemDelegate::setModelData(e, m, idx);
            return;
        }
        // An unchanged text is not written, so opening a cell and leaving it again sets nothing in
        // the model.
        if (t != idx.data(Qt::EditRole).toString()) m->setData(idx, t, Qt::EditRole);
    }
    bool eventFilter(QObject* o, QEvent* ev) override {
        if (ev->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(ev);
            auto* w = qobject_cast<QWidget*>(o);
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !dynamic_cast<QPlainTextEdit*>(o) && w) {
                QWidget* editor = w;
                // Commit and close have to name the widget the view knows as its editor. When the
                // key arrives at the line edit inside a ButtonEditor, this climbs to the
                // ButtonEditor.
                while (editor->parentWidget() && dynamic_cast<ButtonEditor*>(editor->parentWidget()))
                    editor = editor->parentWidget();
                // The text is committed before the editor closes. NoHint keeps the view from
                // moving on by itself; the move comes from the timer below.
                emit commitData(editor);
                emit closeEditor(editor, NoHint);
                QPointer<GridWidget> owner = m_owner;
                // Read now, because the key event no longer exists when the timer fires.
                const bool back = (k->modifiers() & Qt::ShiftModifier) && m_owner->shiftEnterMovesBack();
                // The move waits until the view has left its editing state, since moving may post
                // the row and change the current cell.
                QTimer::singleShot(0, m_owner, [owner, back] {
                    if (!owner) return;
                    if (back)
                        owner->moveToPreviousCell();
                    else
                        owner->moveToNextCell();
                });
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(o, ev);
    }

private:
    GridWidget* m_owner;
};

// --- widget -------------------------------------------------------------------------

GridWidget::GridWidget(QWidget* parent) : QWidget(parent) {
    // The order matters further down: the header must exist before the filter row is placed in it,
    // the model must be set before the selection model is connected, and rebuildChrome comes last
    // because it touches every widget made here.
    m_grid = new GridView(this);
    m_model = new GridModel(m_grid, this);
    const GridStyleSheet& st = standardQIR();

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    m_groupBox = new QLabel(this);
    m_groupBox->setObjectName(QStringLiteral("groupByBox"));
    // Without auto fill a label leaves its background to the parent and the colour set in the
    // palette would not show.
    m_groupBox->setAutoFillBackground(true);
    QPalette gp = m_groupBox->palette();
    gp.setColor(QPalette::Window, st.element("GroupByBox").background);
    m_groupBox->setPalette(gp);
    m_groupBox->setFont(st.font("GroupByBox"));
    m_groupBox->setMargin(4);
    lay->addWidget(m_groupBox);

    m_view = new GridTreeView(this);
    // the filter row: under the column titles, above the rows
    m_filterRow = new QWidget(m_view->header()->viewport());
    m_filterRow->setObjectName(QStringLiteral("filterRow"));
    // This height is also what setFilterRowVisible adds to the header, so the row fits exactly
    // below the titles.
    m_filterRow->setFixedHeight(22);
    m_filterRow->hide();
    m_view->setModel(m_model);
    m_delegate = new GridDelegate(this);
    m_view->setItemDelegate(m_delegate);
    // an editor closed without a change (Escape) gives the buttons back
    connect(m_delegate, &QAbstractItemDelegate::closeEditor, this, [this] {
        // Queued because this signal can arrive while the view still counts as editing;
        // isNavEnabled would then leave post and cancel switched on.
        QMetaObject::invokeMethod(
            this, [this] { updateNavigator(); }, Qt::QueuedConnection);
    });
    // The view measures one row and uses that height for all, which keeps large grids quick. Rows
    // of different heights are ruled out by this.
    m_view->setUniformRowHeights(true);
    m_view->setRootIsDecorated(false);
    m_view->setIndentation(12);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_view->header()->setSectionsMovable(true);
    m_view->header()->setSectionsClickable(true);
    m_view->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->setFont(st.font("Content"));
    QPalette vp = m_view->palette();
    vp.setColor(QPalette::Base, st.element("Background").background);
    vp.setColor(QPalette::Highlight, st.element("Selection").background);
    vp.setColor(QPalette::HighlightedText, st.element("Selection").text);
    m_view->setPalette(vp);
    lay->addWidget(m_view, 1);

    m_footer = new QWidget(this);
    m_footer->setFixedHeight(20);
    m_footer->setAutoFillBackground(true);
    QPalette fp = m_footer->palette();
    fp.setColor(QPalette::Window, st.element("Footer").background);
    fp.setColor(QPalette::WindowText, st.element("Footer").text);
    m_footer->setPalette(fp);
    lay->addWidget(m_footer);

    m_filterPanel = new QWidget(this);
    m_filterPanel->setAutoFillBackground(true);
    QPalette pp = m_filterPanel->palette();
    pp.setColor(QPalette::Window, st.element("FilterBox").background);
    m_filterPanel->setPalette(pp);
    auto* fl = new QHBoxLayout(m_filterPanel);
    fl->setContentsMargins(4, 1, 4, 1);
    auto* clear = new QToolButton(m_filterPanel);
    clear->setText(QStringLiteral("X"));
    clear->setToolTip(QStringLiteral("Sterge filtrul"));
    m_filterActive = new QCheckBox(m_filterPanel);
    m_filterActive->setChecked(true);
    m_filterLabel = new QLabel(m_filterPanel);
    auto* editBtn = new QToolButton(m_filterPanel);
    editBtn->setText(QStringLiteral("Filtru..."));
    fl->addWidget(clear);
    fl->addWidget(m_filterActive);
    fl->addWidget(m_filterLabel, 1);
    fl->addWidget(editBtn);
    lay->addWidget(m_filterPanel);
    connect(clear, &QToolButton::clicked, this, [this] {
        m_grid->filter().clear();
        // Each filter editor is emptied with its signals blocked. Otherwise every clear would go
        // through setFilterRowCell and change the filter once per column, instead of the single
        // applyFilter at the end.
        for (auto* e : m_filterEdits) {
            QSignalBlocker b(e);
            e->clear();
        }
        m_grid->applyFilter();
    });
    // Switches the filter on or off as a whole; the conditions stay and can be switched on again.
    connect(m_filterActive, &QCheckBox::toggled, this, [this](bool on) {
        m_grid->filter().setActive(on);
        m_grid->applyFilter();
    });
    connect(editBtn, &QToolButton::clicked, this, [this] { editFilter(); });

    m_nav = new QWidget(this);
    auto* nl = new QHBoxLayout(m_nav);
    nl->setContentsMargins(2, 1, 2, 1);
    nl->setSpacing(1);
    struct B {
        NavButton b;
        const char* text;
        const char* hint;
        const char* name;
    };
    // One entry per navigator button: its bit in the button mask, caption, tool tip and object
    // name. Captions and tips are read as UTF-8.
    const B btns[] = {
        {NavFirst, "|<", "Primul", "navFirst"},        {NavPrior, "<", "Anterior", "navPrior"},
        {NavNext, ">", "Urmator", "navNext"},          {NavLast, ">|", "Ultimul", "navLast"},
        {NavInsert, "+", "Adauga", "navInsert"},       {NavDelete, "-", "Sterge", "navDelete"},
        {NavEdit, "^", "Modifica", "navEdit"},         {NavPost, "\u2713", "Salveaza", "navPost"},
        {NavCancel, "\u2717", "Renunta", "navCancel"}, {NavRefresh, "\u21bb", "Reimprospateaza", "navRefresh"}};
    for (const B& b : btns) {
        auto* t = new QToolButton(m_nav);
        t->setObjectName(QString::fromLatin1(b.name));
        t->setText(QString::fromUtf8(b.text));
        t->setToolTip(QString::fromUtf8(b.hint));
        // The bit is stored on the button, where setNavigatorButtons and updateNavigator read it
        // back to tell which action it stands for.
        t->setProperty("navButton", uint(b.b));
        NavButton nb = b.b;
        connect(t, &QToolButton::clicked, this, [this, nb] { runGuarded([&] { navigatorAction(nb); }); });
        nl->addWidget(t);
        m_navBtns << t;
    }
    m_counter = new QLabel(m_nav);
    nl->addSpacing(8);
    nl->addWidget(m_counter);
    nl->addStretch(1);
    lay->addWidget(m_nav);

    QHeaderView* h = m_view->header();
    // With Ctrl held the click passes the add flag to setSort; a plain click does not.
    connect(h, &QHeaderView::sectionClicked, this,
            [this](int s) { headerClicked(s, QApplication::keyboardModifiers() & Qt::ControlModifier); });
    connect(h, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // During a reset the width has just come from the grid, so only the filter editors and
        // footer cells follow. A width dragged by the user is stored in the grid as well.
        if (m_inReset) {
            layoutOverlays();
            return;
        }
        m_grid->setColumnWidth(m_model->gridColumn(logical), size);
        layoutOverlays();
    });
    connect(h, &QHeaderView::sectionMoved, this, [this](int, int, int) {
        // rebuildChrome moves sections too, and those moves must not be taken for a drag by the
        // user.
        if (m_inReset) return;
        // the header's visual order becomes the grid's column order
        QList<int> order;
        for (int v = 0; v < m_view->header()->count(); ++v)
            order << m_model->gridColumn(m_view->header()->logicalIndex(v));
        // Reordering waits until the header has finished its own move. If the third of columns A,
        // B, C is dragged before B, order holds the grid indexes of A, C, B.
        QTimer::singleShot(0, this, [this, order] { m_grid->reorderVisibleColumns(order); });
    });
    connect(h, &QHeaderView::customContextMenuRequested, this, &GridWidget::headerMenu);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { layoutOverlays(); });
    connect(m_view, &QTreeView::expanded, this, [this](const QModelIndex& i) {
        if (!m_inReset) m_grid->setExpanded(m_model->groupOf(i), true);
    });
    connect(m_view, &QTreeView::collapsed, this, [this](const QModelIndex& i) {
        if (m_inReset) return;
        // Folding a group can hide the focused row. Comparing the focus before and after shows
        // that case, for instance 7 before and -1 after.
        const int before = m_grid->focusedRow();
        runGuarded([&] { m_grid->setExpanded(m_model->groupOf(i), false); });
        if (before >= 0 && m_grid->focusedRow() < 0) { // the current row folded: its group row is current
            // The flag keeps this move of the current index out of the currentChanged handler,
            // which would otherwise treat it as the user leaving a row.
            m_inReset = true;
            m_view->setCurrentIndex(i);
            m_inReset = false;
        }
    });
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_inReset = true; });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // Runs with the flag still raised. rebuildChrome puts the flag back to the value it found,
        // true here, so it has to be lowered after the call.
        rebuildChrome();
        m_inReset = false;
    });
    // Follows the user from cell to cell. When the row changes, the editor's text is stored first,
    // then the pending record is posted, then the focus moves; the first two must happen before
    // the dataset leaves the record. A move within one row posts nothing.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& cur, const QModelIndex& prev) {
                if (m_inReset) return;
                const int row = m_model->dataRow(cur);
                Dataset* ds = m_grid->dataset();
                // a group row made current: no record is; a data row: its
                // record, also when the row was drawn as current already
                if (row < 0 && (!cur.isValid() || m_grid->focusedRow() < 0)) return;
                // Nothing to do if the grid already has this row focused, provided the dataset
                // stands on the same record or there is no active dataset to compare with.
                if (row >= 0 && row == m_grid->focusedRow() &&
                    (!ds || !ds->isActive() || ds->recNo() == m_grid->datasetRow(row)))
                    return;
                const bool ok = runGuarded([&] {
                    if (prev.isValid() && m_model->dataRow(prev) != row) {
                        if (QWidget* ed = m_view->indexWidget(prev)) {
                            // an editor still open on the row being left: its text first
                            m_view->itemDelegate()->setModelData(ed, m_model, prev);
                        }
                    }
                    if (ds && ds->isEditing() && m_model->dataRow(prev) != row) ds->post();
                    if (row >= 0)
                        m_grid->setFocusedRow(row);
                    else if (ds && ds->isActive())
                        ds->moveTo(-1); // no record current: the grid follows
                });
                if (!ok && prev.isValid()) { // the pending row could not be posted: stay on it
                    // A persistent index follows its row if rows are added or removed before the
                    // timer fires, and turns invalid if the row goes away or the model is reset;
                    // then the current cell stays where it is.
                    QPersistentModelIndex back(prev);
                    // Deferred, because the selection model is still in the middle of reporting
                    // the change that is to be undone.
                    QTimer::singleShot(0, this, [this, back] {
                        if (back.isValid()) {
                            m_inReset = true;
                            m_view->setCurrentIndex(back);
                            m_inReset = false;
                        }
                    });
                }
            });
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_inReset) syncSelection();
    });
    // The opposite direction: the grid's focus moved, through the navigator for example, and the
    // view follows. The current column is kept; without a current cell its column is -1 and 0 is
    // taken.
    connect(m_grid, &GridView::focusChanged, this, [this](int row) {
        const QModelIndex cur = m_view->currentIndex();
        if (m_model->dataRow(cur) != row) {
            QModelIndex i = m_model->indexOfDataRow(row, qMax(0, cur.column()));
            if (i.isValid()) {
                // The view is brought to a row the grid has already focused, so the currentChanged
                // handler must not post or set the focus again.
                m_inReset = true;
                m_view->setCurrentIndex(i);
                m_inReset = false;
            }
        }
        m_view->viewport()->update(); // the focused row's "..." / drop-down buttons
        updateNavigator();
        emit focusedRowChanged(row);
    });
    // The search mark is drawn in the delegate's paint, so a longer or shorter match needs a
    // repaint of the rows.
    connect(m_grid, &GridView::incSearchChanged, m_view->viewport(), qOverload<>(&QWidget::update));
    m_view->viewport()->installEventFilter(this);
    m_view->header()->viewport()->installEventFilter(this);
    rebuildChrome();
}

GridWidget::~GridWidget() = default;

QTreeView* GridWidget::view() const { return m_view; }

// Null takes the dataset away. The state connection to the previous dataset is cut first, so that
// only the current one refreshes the navigator.
void GridWidget::setDataset(Dataset* ds, bool createColumns) {
    m_grid->setDataset(ds, createColumns);
    disconnect(m_dsState);
    if (ds) m_dsState = connect(ds, &Dataset::stateChanged, this, [this] { updateNavigator(); });
    rebuildChrome();
}

void GridWidget::setFilterRowVisible(bool on) {
    m_filterRowOn = on;
    // The header's new height is set before relayout reads it, and the overlays are placed last,
    // when the geometry is final.
    m_view->gridHeader()->setExtraHeight(on ? m_filterRow->height() : 0);
    m_filterRow->setVisible(on);
    m_view->relayout();
    layoutOverlays();
}
void GridWidget::setGroupByBoxVisible(bool on) { m_groupBox->setVisible(on); }
void GridWidget::setFooterVisible(bool on) {
    // Just one of two conditions: rebuildChrome shows the footer only when footer summaries exist
    // too.
    m_footerOn = on;
    rebuildChrome();
}

// The mask of navigator actions on offer, for instance NavPost | NavCancel. It also limits
// isNavEnabled, so an action left out is refused when called from code. With 0 every button is
// hidden, but the bar stays with its record counter.
void GridWidget::setNavigatorButtons(unsigned buttons) {
    m_navButtons = buttons;
    for (auto* b : m_navBtns) b->setVisible(buttons & b->property("navButton").toUInt());
    m_nav->setVisible(true);
}

void GridWidget::setMultiSelect(bool on) {
    m_view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// Records that the choice was made explicitly; setReadOnly then no longer switches the search
// along with the read-only state.
void GridWidget::setIncSearch(bool on) {
    m_incSearchSet = true;
    m_grid->setIncSearchEnabled(on);
}

// Returns true when the search used the key, and the view then does nothing with it. Any key that
// is neither Backspace nor printable text ends a running search and goes on to its normal use.
bool GridWidget::incSearchKey(QKeyEvent* e) {
    if (!m_grid->incSearchEnabled()) return false;
    const QModelIndex cur = m_view->currentIndex();
    // Without a current cell the search takes the first view column, and if that has no grid
    // column, the first visible one.
    int gc = m_model->gridColumn(cur.isValid() ? cur.column() : 0);
    if (gc < 0) gc = m_grid->visibleColumns().value(0, -1);
    if (gc < 0) return false;
    if (gc != m_grid->incSearchColumn()) m_grid->incSearchCancel(); // another column: a new search
    if (e->key() == Qt::Key_Backspace) {
        // Backspace counts as used when the grid's search reports that it took it; otherwise the
        // view gets the key.
        bool used = false;
        runGuarded([&] { used = m_grid->incSearchBackspace(); });
        return used;
    }
    const QString t = e->text();
    // Ctrl and Alt combinations are shortcuts even when they carry a character, so they are not
    // typed into the search.
    const bool text = !t.isEmpty() && t.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!text) {
        m_grid->incSearchCancel();
        return false;
    }
    runGuarded([&] { m_grid->incSearchType(gc, t); });
    return true; // also when nothing matched: the character is dropped
}

void GridWidget::setReadOnly(bool on) {
    // Until setIncSearch has been called, the search follows the read-only state: where typing
    // cannot edit a cell, it searches instead.
    if (!m_incSearchSet) m_grid->setIncSearchEnabled(on);
    m_readOnly = on;
    m_view->setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                               : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::AnyKeyPressed);
    for (int i = 0; i < m_grid->columnCount(); ++i) m_grid->column(i).readOnly = on || m_grid->column(i).readOnly;
}

// Makes a check box column of an existing column, or adds one for the field. An empty caption
// keeps the one the column has.
GridColumn& GridWidget::addTickColumn(const QString& field, const QString& caption) {
    GridColumn* c = m_grid->column(field);
    if (!c) c = &m_grid->addColumn(field, caption);
    c->kind = ColumnKind::Check;
    c->postOnChange = true;
    // Set here so that the box can be ticked even in a grid whose columns setReadOnly has locked,
    // if this is called afterwards.
    c->readOnly = false;
    if (!caption.isEmpty()) c->caption = caption;
    emit m_grid->columnsChanged();
    // Looked up again rather than returned from c, because whoever listens to columnsChanged may
    // have changed the list of columns.
    return *m_grid->column(field);
}

void GridWidget::headerClicked(int modelColumn, bool add) {
    const int gc = m_model->gridColumn(modelColumn);
    if (gc < 0) return;
    const GridColumn& c = m_grid->column(gc);
    // Clicks alternate: unsorted to ascending, ascending to descending, descending to ascending.
    // Removing the sort is left to the header menu.
    SortDir next = c.sortDir == SortDir::Asc ? SortDir::Desc : SortDir::Asc;
    m_grid->setSort(c.name, next, add);
}

void GridWidget::setFilterRowCell(int modelColumn, const QString& text) {
    const int gc = m_model->gridColumn(modelColumn);
    if (gc < 0) return;
    m_grid->setFilterRowText(m_grid->column(gc).name, text);
    // When the text came from the editor itself it is already equal and nothing happens. When it
    // was set from code the editor is brought in line, with signals blocked so that it does not
    // call back here. The size test covers editors not built yet.
    if (modelColumn < m_filterEdits.size() && m_filterEdits[modelColumn]->text() != text) {
        QSignalBlocker b(m_filterEdits[modelColumn]);
        m_filterEdits[modelColumn]->setText(text);
    }
}

void GridWidget::commitEditor() { m_view->finishEditing(true); }
void GridWidget::discardEditor() { m_view->finishEditing(false); }

// One cell to the right, and from the last column to the first cell of the next row. After the
// last row it asks for a new record if appending is allowed.
void GridWidget::moveToNextCell() {
    QModelIndex cur = m_view->currentIndex();
    const int row = m_model->dataRow(cur);
    const int cols = m_model->columnCount();
    // On a group row, or with no current cell, the first data row becomes the focused one.
    if (row < 0 || cols == 0) {
        if (m_grid->rowCount() > 0) m_grid->setFocusedRow(0);
        return;
    }
    if (cur.column() + 1 < cols) {
        m_view->setCurrentIndex(cur.sibling(cur.row(), cur.column() + 1));
        return;
    }
    runGuarded([&] {
        Dataset* ds = m_grid->dataset();
        // The editor's text has to be in the row before the row is posted.
        commitEditor();
        if (row + 1 < m_grid->rowCount()) {
            if (ds && ds->isEditing()) ds->post();
            const int target = m_grid->rowOfDatasetRow(ds ? ds->recNo() : -1) == row ? row + 1 : row + 1;
            // Posting can change the number of rows, for example under a filter, so the target is
            // held within those that are left.
            m_grid->setFocusedRow(qMin(target, m_grid->rowCount() - 1));
            QModelIndex i = m_model->indexOfDataRow(m_grid->focusedRow(), 0);
            if (i.isValid()) m_view->setCurrentIndex(i);
        } else if (m_appendAllowed && !m_readOnly && ds) {
            // navigatorAction checks isNavEnabled again, so a record is added only if the insert
            // button is offered and no edit is pending.
            navigatorAction(NavInsert);
        }
    });
}

// Mirror of moveToNextCell: from row 3, column 0 of a grid with five columns it goes to row 2,
// column 4. In the first cell of row 0 it stays put, and it never adds a record.
void GridWidget::moveToPreviousCell() {
    const QModelIndex cur = m_view->currentIndex();
    const int row = m_model->dataRow(cur);
    if (row < 0 || m_model->columnCount() == 0) return;
    if (cur.column() > 0) {
        m_view->setCurrentIndex(cur.sibling(cur.row(), cur.column() - 1));
        return;
    }
    if (row == 0) return;
    runGuarded([&] {
        Dataset* ds = m_grid->dataset();
        commitEditor();
        if (ds && ds->isEditing()) ds->post();
        m_grid->setFocusedRow(row - 1);
        const QModelIndex i = m_model->indexOfDataRow(m_grid->focusedRow(), m_model->columnCount() - 1);
        if (i.isValid()) m_view->setCurrentIndex(i);
    });
}

bool GridWidget::isNavEnabled(NavButton b) const {
    Dataset* ds = m_grid->dataset();
    if (!ds || !ds->isActive() || !(m_navButtons & b)) return false;
    // An open cell editor counts as editing even before anything has reached the dataset, so post
    // and cancel become available as soon as a cell is opened.
    const bool editing = ds->isEditing() || m_view->isEditingCell();
    const bool rows = m_grid->rowCount() > 0;
    switch (b) {
        case NavFirst:
        case NavPrior:
            return rows && m_grid->focusedRow() > 0;
        case NavNext:
        case NavLast:
            // With no row focused the index is -1: of 3 rows, -1 < 2 keeps Next on, and it leads
            // to row 0, while First and Prior are off because -1 is not above 0. With a single
            // focused row, 0 < 0 is false and all four are off.
            return rows && m_grid->focusedRow() < m_grid->rowCount() - 1;
        case NavInsert:
            return !editing && !m_readOnly;
        case NavDelete:
        case NavEdit:
            return !editing && rows && !m_readOnly;
        case NavPost:
        case NavCancel:
            return editing;
        case NavRefresh:
            return !editing;
        default:
            return false;
    }
}

// Runs one navigator action for the buttons, the keyboard and moveToNextCell. The open editor is
// settled first, then the action is checked, then a move posts a pending row before it changes the
// focus.
void GridWidget::navigatorAction(NavButton b) {
    Dataset* ds = m_grid->dataset();
    if (!ds) return;
    // the text of an open cell editor belongs to the row: posted with it,
    // dropped by cancel, never left behind by a move or a refresh
    if (b == NavCancel)
        discardEditor();
    else if (m_navButtons & b)
        commitEditor();
    // Checked after the editor is closed, because closing it changes what counts as editing. An
    // insert asked for from an open but unchanged cell is accepted this way.
    if (!isNavEnabled(b)) return;
    auto leaveEdit = [&] {
        if (ds->isEditing()) ds->post();
    };
    switch (b) {
        case NavFirst:
            leaveEdit();
            m_grid->setFocusedRow(0);
            break;
        case NavPrior:
            leaveEdit();
            m_grid->setFocusedRow(m_grid->focusedRow() - 1);
            break;
        case NavNext:
            leaveEdit();
            m_grid->setFocusedRow(m_grid->focusedRow() + 1);
            break;
        case NavLast:
            leaveEdit();
            m_grid->setFocusedRow(m_grid->rowCount() - 1);
            break;
        case NavInsert:
            ds->append();
            // The rebuild gives the new record a grid row. That row is then found by record
            // number, since under a sort it need not be the last.
            m_grid->rebuild();
            m_grid->setFocusedRow(m_grid->rowOfDatasetRow(ds->recNo()));
            focusNewRow();
            break;
        case NavDelete:
            // Without a yes the record stays and nothing else changes.
            if (!dialogs().question(QStringLiteral("Stergeti inregistrarea?"))) return;
            ds->remove();
            break;
        case NavEdit:
            ds->edit();
            break;
        case NavPost:
            ds->post();
            break;
        case NavCancel:
            ds->cancel();
            // The rebuild makes the rows match the dataset again after the pending change, or a
            // record just appended, has been given up.
            m_grid->rebuild();
            break;
        case NavRefresh:
            ds->refresh();
            break;
        default:
            break;
    }
    updateNavigator();
}

// What is typed next belongs to the new row: the keyboard focus goes to
// this grid, on the new row's first cell to type in (never left in another
// grid of the window, whose current cell would take the text).
void GridWidget::focusNewRow() {
    const int row = m_grid->focusedRow();
    if (row < 0) return;
    // Gives the cell's index if it can be typed in or ticked, otherwise an invalid index, so the
    // choices below can be tried one after another.
    auto typable = [&](int modelCol) {
        const QModelIndex i = m_model->indexOfDataRow(row, modelCol);
        return i.isValid() && (m_model->flags(i) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)) ? i : QModelIndex();
    };
    QModelIndex target;
    // Order of choice: the column named in m_newRowColumn, then the current column, then the first
    // suitable one from the left as shown, and at last column 0 even if it cannot be edited.
    if (!m_newRowColumn.isEmpty()) target = typable(m_model->modelColumn(m_grid->columnIndex(m_newRowColumn)));
    if (!target.isValid() && m_view->currentIndex().isValid()) target = typable(m_view->currentIndex().column());
    for (int c = 0; !target.isValid() && c < m_model->columnCount(); ++c) {
        const int col = m_view->header()->logicalIndex(c); // in the order shown
        target = typable(col);
    }
    if (!target.isValid()) target = m_model->indexOfDataRow(row, 0);
    if (!target.isValid()) return;
    // The new row is already the grid's focused row; the flag keeps the selection handlers out
    // while the view catches up.
    m_inReset = true;
    m_view->setCurrentIndex(target);
    m_inReset = false;
    m_view->scrollTo(target);
    m_view->setFocus(Qt::OtherFocusReason);
}

void GridWidget::updateNavigator() {
    // Needs a call after whatever isNavEnabled looks at has changed: focused row, row count,
    // dataset state, read-only flag or an editor opening or closing.
    for (auto* b : m_navBtns) b->setEnabled(isNavEnabled(NavButton(b->property("navButton").toUInt())));
    m_counter->setText(m_grid->recordCounterText());
}

QString GridWidget::filterPanelText() const { return m_grid->filterText(); }

// Where the cell's button lies in the view's viewport. The rectangle is empty if the cell is not
// in the model or has no button at present.
QRect GridWidget::cellButtonRect(int row, int gridCol) const {
    const QModelIndex i = m_model->indexOfDataRow(row, m_model->modelColumn(gridCol));
    return i.isValid() ? m_delegate->buttonRect(i) : QRect();
}

void GridWidget::syncSelection() {
    QList<int> rows;
    for (const QModelIndex& i : m_view->selectionModel()->selectedRows()) {
        int r = m_model->dataRow(i);
        // Group rows can be selected in the view but have no data row, so they are left out.
        if (r >= 0) rows << r;
    }
    // The selection came from the view; blocking the grid's signals keeps it from being announced
    // back while it is stored.
    QSignalBlocker b(m_grid);
    m_grid->setSelectedRows(rows);
}

// After a reset the tree view has all nodes folded, so only the unfolded groups need to be set.
// Runs with m_inReset raised, which keeps the expanded signal from being written back to the grid.
void GridWidget::applyExpansion() {
    const auto& groups = m_grid->groups();
    for (int g = 0; g < int(groups.size()); ++g) {
        QModelIndex i = m_model->indexOfGroup(g);
        // A group's caption takes the full width of the row instead of being cut at the first
        // column.
        m_view->setFirstColumnSpanned(i.row(), i.parent(), true);
        if (m_grid->isExpanded(g)) m_view->setExpanded(i, true);
    }
}

// Widens columns to fit header and texts, and never narrows one. An empty list means all visible
// columns. Returns the total width of the visible columns, those not in the list included.
int GridWidget::fitColumnsToContents(const QStringList& columns, int maxWidth) {
    const QFontMetrics text(m_view->font());
    const QFontMetrics head(m_view->header()->font());
    const int pad = 2 * m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 12;
    const int rows = qMin(m_grid->rowCount(), 5000); // enough rows to judge, never a long wait
    // the first column shown also holds the indentation of the group levels
    const QList<int> shown = m_grid->visibleColumns();
    // With an indentation of 12 and two group levels this is 12 * 3 = 36 pixels.
    const int indent = m_view->indentation() * (int(m_grid->groupColumns().size()) + 1);
    bool changed = false;
    for (int c = 0; c < m_grid->columnCount(); ++c) {
        GridColumn& col = m_grid->column(c);
        if (!col.visible) continue;
        if (!columns.isEmpty() && !columns.contains(col.fieldName, Qt::CaseInsensitive)) continue;
        const int extra = !shown.isEmpty() && shown.first() == c && !m_grid->groupColumns().isEmpty() ? indent : 0;
        int w = head.horizontalAdvance(operatorCaption(col.caption, col.fieldName)) + pad + 16; // the header shown, sort mark
        for (int r = 0; r < rows; ++r) w = qMax(w, text.horizontalAdvance(m_grid->cellText(r, c)) + pad + extra);
        // The limit is applied to the wanted width, not to the existing one: with maxWidth 100 a
        // column already 150 wide gives w = 100, which is not above 150, and keeps its 150.
        w = qMin(w, maxWidth);
        if (w > col.width) {
            col.width = w;
            changed = true;
        }
    }
    // Copies the new widths from the columns to the header.
    if (changed) rebuildChrome();
    int total = 0;
    for (int c : m_grid->visibleColumns()) total += m_grid->column(c).width;
    return total;
}

// Brings all the widgets around the rows in line with the grid. It can run inside a model reset or
// on its own, so it saves m_inReset on entry and restores it instead of simply lowering it.
void GridWidget::rebuildChrome() {
    const bool wasReset = m_inReset;
    m_inReset = true;
    QHeaderView* h = m_view->header();
    const int n = m_model->columnCount();
    // Undoes the shift a dragged section left behind, since the model now delivers the columns in
    // the new order. With sections shown as 0, 2, 1, step v = 1 moves section 1 from place 2 to
    // place 1. Without this the drag would count twice.
    for (int v = 0; v < h->count(); ++v) // the model's order is the column order
        if (h->logicalIndex(v) != v) h->moveSection(h->visualIndex(v), v);
    // Each resize fires sectionResized, which stores no width while the flag is raised. The grid's
    // widths therefore survive the stretching of the last section.
    for (int i = 0; i < n; ++i) h->resizeSection(i, m_grid->column(m_model->gridColumn(i)).width);
    // sort indicator: the first sorted column
    const QStringList sorted = m_grid->sortColumns();
    h->setSortIndicatorShown(!sorted.isEmpty());
    if (!sorted.isEmpty()) {
        const int gc = m_grid->columnIndex(sorted[0]);
        const int mc = m_model->modelColumn(gc);
        // The first sorted column may be hidden and have no place in the header; no mark is shown
        // then.
        if (mc >= 0)
            h->setSortIndicator(mc,
                                m_grid->column(gc).sortDir == SortDir::Desc ? Qt::DescendingOrder : Qt::AscendingOrder);
        else
            h->setSortIndicatorShown(false);
    }
    m_view->setRootIsDecorated(m_grid->isGrouped());
    applyExpansion();

    // group-by box
    QStringList g;
    for (const QString& c : m_grid->groupColumns()) g << m_grid->columnHeader(m_grid->columnIndex(c));
    m_groupBox->setText(g.isEmpty() ? QStringLiteral("Trageti aici capul de coloana pentru grupare")
                                    : QStringLiteral("Grupare: ") + g.join(QStringLiteral(" > ")));

    // filter row editors
    if (m_filterEdits.size() != n) {
        // The editors are made anew only when the number of columns changes. Typing in one of them
        // filters the grid and can lead back here, and an editor deleted at that point would lose
        // the keyboard focus.
        qDeleteAll(m_filterEdits);
        m_filterEdits.clear();
        for (int i = 0; i < n; ++i) {
            auto* e = new QLineEdit(m_filterRow);
            QPalette p = e->palette();
            p.setColor(QPalette::Base, standardQIR().element("IncSearch").background);
            e->setPalette(p);
            // The editor knows its view column only; setFilterRowCell finds the grid column at the
            // time of typing, so the editors stay usable after columns change places.
            connect(e, &QLineEdit::textChanged, this,
                    [this, i](const QString& t) { runGuarded([&] { setFilterRowCell(i, t); }); });
            m_filterEdits << e;
        }
    }
    for (int i = 0; i < n; ++i) {
        // Setting the text would otherwise start filtering from within the rebuild.
        QSignalBlocker b(m_filterEdits[i]);
        m_filterEdits[i]->setText(m_grid->filterRowText(m_grid->column(m_model->gridColumn(i)).name));
        // A widget added to a parent that is already on screen stays hidden until it is shown
        // explicitly.
        m_filterEdits[i]->show();
    }
    // footer cells
    if (m_footerCells.size() != n) {
        qDeleteAll(m_footerCells);
        m_footerCells.clear();
        for (int i = 0; i < n; ++i) {
            auto* l = new QLabel(m_footer);
            l->setFont(standardQIR().font("Footer"));
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_footerCells << l;
        }
    }
    bool anyFooter = false;
    for (int i = 0; i < n; ++i) {
        const QString t = m_grid->footerTextForColumn(m_model->gridColumn(i));
        anyFooter = anyFooter || !m_grid->footerSummaries().isEmpty();
        m_footerCells[i]->setText(t);
        m_footerCells[i]->show();
    }
    m_footer->setVisible(m_footerOn && anyFooter);
    m_filterLabel->setText(m_grid->filterText());
    {
        QSignalBlocker b(m_filterActive);
        m_filterActive->setChecked(m_grid->filter().isActive());
    }
    // Shown as long as conditions exist, also when the filter is switched off, because its check
    // box is the way to switch it on again.
    m_filterPanel->setVisible(!m_grid->filter().isEmpty());
    // current row
    const int fr = m_grid->focusedRow();
    if (fr >= 0) {
        QModelIndex i = m_model->indexOfDataRow(fr, 0);
        if (i.isValid()) m_view->setCurrentIndex(i);
    }
    m_inReset = wasReset;
    // Comes after the moves and resizes above, as the overlays take their positions from the
    // header's sections.
    layoutOverlays();
    updateNavigator();
}

// Places the filter editors and footer cells under their columns. They are plain widgets that do
// not follow the header by themselves, so this runs after each resize, scroll and rebuild.
void GridWidget::layoutOverlays() {
    QHeaderView* h = m_view->header();
    const int off = m_view->viewport()->geometry().left() + m_view->frameWidth() - m_view->frameWidth();
    m_filterRow->setGeometry(0, m_view->gridHeader()->titleHeight(), h->viewport()->width(), m_filterRow->height());
    // sectionViewportPosition already takes horizontal scrolling into account. The second limit
    // matters in the middle of a reset, when the model may have fewer columns than there are
    // editors.
    for (int i = 0; i < m_filterEdits.size() && i < m_model->columnCount(); ++i)
        m_filterEdits[i]->setGeometry(h->sectionViewportPosition(i), 0, h->sectionSize(i), m_filterRow->height());
    for (int i = 0; i < m_footerCells.size() && i < m_model->columnCount(); ++i) {
        const int x = h->sectionViewportPosition(i) + off;
        // Four pixels less than the section keep a right-aligned total off the next column: a
        // section 80 wide gets a cell of 76.
        m_footerCells[i]->setGeometry(x, 0, h->sectionSize(i) - 4, m_footer->height());
    }
}

// Watches the viewports of rows and header for a new size. The event itself is passed on
// untouched.
bool GridWidget::eventFilter(QObject* o, QEvent* e) {
    if ((o == m_view->viewport() || o == m_view->header()->viewport()) && e->type() == QEvent::Resize) {
        layoutOverlays();
        // the header stretches its last section after this event: follow it
        QTimer::singleShot(0, this, [p = QPointer<GridWidget>(this)] {
            if (p) p->layoutOverlays();
        });
    }
    return QWidget::eventFilter(o, e);
}

void GridWidget::headerMenu(const QPoint& pos) {
    QMenu menu(this);
    // A click beside the sections gives no column, and the menu then holds just the entries for
    // the whole grid.
    fillHeaderMenu(menu, m_view->header()->logicalIndexAt(pos));
    menu.exec(m_view->header()->mapToGlobal(pos));
}

// Fills the menu for one header section. The entries keep the column's name instead of its index,
// so each finds its column when it is chosen.
void GridWidget::fillHeaderMenu(QMenu& menu, int modelColumn) {
    const int gc = m_model->gridColumn(modelColumn);
    const SummaryKind kinds[] = {SummaryKind::Sum, SummaryKind::Count, SummaryKind::Min, SummaryKind::Max,
                                 SummaryKind::Average};
    if (gc >= 0) {
        const QString name = m_grid->column(gc).name;
        menu.addAction(QStringLiteral("Sorteaza crescator"), this,
                       [this, name] { m_grid->setSort(name, SortDir::Asc); });
        menu.addAction(QStringLiteral("Sorteaza descrescator"), this,
                       [this, name] { m_grid->setSort(name, SortDir::Desc); });
        menu.addAction(QStringLiteral("Fara sortare"), this, [this, name] { m_grid->setSort(name, SortDir::None); });
        menu.addSeparator();
        menu.addAction(QStringLiteral("Grupeaza dupa aceasta coloana"), this,
                       [this, name] { m_grid->addGroupColumn(name); });
        QMenu* sums = menu.addMenu(QStringLiteral("Total in subsol"));
        for (SummaryKind k : kinds)
            sums->addAction(summaryKindCaption(k), this, [this, name, k] { m_grid->addFooterSummary(name, k); });
        sums->addAction(summaryKindCaption(SummaryKind::None), this, [this, name] {
            // Removes all footer totals of this column, comparing names without regard to case.
            // The list is changed directly, so the grid has to be rebuilt afterwards.
            m_grid->footerSummaries().removeIf(
                [&](const SummaryItem& s) { return s.field.compare(name, Qt::CaseInsensitive) == 0; });
            m_grid->rebuild();
        });
        QMenu* gsums = menu.addMenu(QStringLiteral("Total pe grupa"));
        for (SummaryKind k : kinds)
            gsums->addAction(summaryKindCaption(k), this, [this, name, k] {
                m_grid->addGroupSummary(name, k);
                // Group footers are switched on along with the total, so that it has a place to
                // appear.
                m_grid->setGroupFootersAlwaysVisible(true);
            });
        gsums->addAction(summaryKindCaption(SummaryKind::None), this, [this, name] {
            m_grid->groupSummaries().removeIf(
                [&](const SummaryItem& s) { return s.field.compare(name, Qt::CaseInsensitive) == 0; });
            m_grid->rebuild();
        });
        if (m_grid->column(gc).hideable)
            menu.addAction(QStringLiteral("Ascunde coloana"), this,
                           [this, name] { m_grid->setColumnVisible(name, false); });
    }
    if (m_grid->isGrouped()) menu.addAction(QStringLiteral("Fara grupare"), this, [this] { m_grid->groupBy({}); });
    menu.addAction(QStringLiteral("Extinde tot"), this, [this] { m_grid->expandAll(true); });
    menu.addAction(QStringLiteral("Restrange tot"), this, [this] { m_grid->expandAll(false); });
    QMenu* cols = menu.addMenu(QStringLiteral("Coloane"));
    for (int i = 0; i < m_grid->columnCount(); ++i) {
        const GridColumn& c = m_grid->column(i);
        if (!c.hideable) continue;
        QAction* a = cols->addAction(m_grid->columnHeader(i));
        a->setCheckable(true);
        // Set before the signal is connected, otherwise filling the menu would already switch
        // columns.
        a->setChecked(c.visible);
        const QString name = c.name;
        connect(a, &QAction::toggled, this, [this, name](bool on) { m_grid->setColumnVisible(name, on); });
    }
    menu.addAction(m_filterRowOn ? QStringLiteral("Ascunde randul de filtrare")
                                 : QStringLiteral("Arata randul de filtrare"),
                   this, [this] { setFilterRowVisible(!m_filterRowOn); });
    menu.addAction(QStringLiteral("Filtru..."), this, [this] { editFilter(); });
}

// Edits the filter as a table of column, operator and value. Everything happens in the table until
// Ok, so Cancel leaves the filter as it was; then the rows are compared with the conditions and
// only the differences are applied.
void GridWidget::editFilter() {
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("dlgFiltru"));
    dlg.setWindowTitle(QStringLiteral("Filtru"));
    auto* lay = new QVBoxLayout(&dlg);
    auto* table = new QTableWidget(0, 3, &dlg);
    table->setObjectName(QStringLiteral("tblConditii"));
    table->setHorizontalHeaderLabels(
        {QStringLiteral("Coloana"), QStringLiteral("Operator"), QStringLiteral("Valoare")});
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setVisible(false);
    lay->addWidget(table);
    const FilterOp ops[] = {FilterOp::Equal,   FilterOp::NotEqual,     FilterOp::Less, FilterOp::LessEqual,
                            FilterOp::Greater, FilterOp::GreaterEqual, FilterOp::Like, FilterOp::NotLike,
                            FilterOp::IsNull,  FilterOp::NotNull};
    // the columns by the headers the grid shows, in the grid's order
    QList<int> shown = m_grid->visibleColumns();
    for (int i = 0; i < m_grid->columnCount(); ++i)
        if (!shown.contains(i)) shown << i;
    // Adds a table row for a condition, or a blank one for null. Columns without a field name are
    // not offered, since a condition refers to a field.
    auto addRow = [&](const FilterCondition* c) {
        const int r = table->rowCount();
        table->insertRow(r);
        auto* colBox = new QComboBox(table);
        for (int i : shown)
            if (!m_grid->column(i).fieldName.isEmpty())
                colBox->addItem(m_grid->columnHeader(i), m_grid->column(i).fieldName);
        auto* opBox = new QComboBox(table);
        for (FilterOp o : ops) opBox->addItem(filterOpName(o));
        table->setCellWidget(r, 0, colBox);
        table->setCellWidget(r, 1, opBox);
        auto* value = new QTableWidgetItem(c ? c->displayText : QString());
        // A new row gets id 0, which the code after Ok reads as a condition still to be added.
        value->setData(Qt::UserRole, c ? c->id : 0); // the condition the row shows
        table->setItem(r, 2, value);
        if (c) {
            // MatchFixedString compares without regard to case, so a field name written
            // differently still finds its column.
            int ci = colBox->findData(c->field, Qt::UserRole, Qt::MatchFixedString);
            colBox->setCurrentIndex(qMax(0, ci));
            opBox->setCurrentText(filterOpName(c->op));
        }
    };
    for (const auto& c : m_grid->filter().conditions()) addRow(&c);
    auto* btns = new QHBoxLayout;
    auto* add = new QToolButton(&dlg);
    add->setText(QStringLiteral("Adauga"));
    auto* del = new QToolButton(&dlg);
    del->setText(QStringLiteral("Sterge"));
    btns->addWidget(add);
    btns->addWidget(del);
    btns->addStretch(1);
    lay->addLayout(btns);
    // Capturing by reference is possible because exec returns before the local variables here go
    // out of scope.
    connect(add, &QToolButton::clicked, &dlg, [&] { addRow(nullptr); });
    connect(del, &QToolButton::clicked, &dlg, [&] {
        if (table->currentRow() >= 0) table->removeRow(table->currentRow());
    });
    auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    bb->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Ok"));
    bb->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Renunta"));
    lay->addWidget(bb);
    connect(bb, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(bb, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    table->resizeColumnsToContents();
    table->setColumnWidth(0, qMax(table->columnWidth(0), 220));
    table->setColumnWidth(1, qMax(table->columnWidth(1), 110));
    dlg.resize(640, 320);
    if (dlg.exec() != QDialog::Accepted) return;
    // Conditions left as they were keep their identity (the filter row's
    // cell or a window's search box that made them still owns them); a row
    // taken out of the dialog is a condition gone.
    GridFilter& f = m_grid->filter();
    QList<int> kept;
    struct Row {
        int id;
        QString field;
        FilterOp op;
        QString text;
    };
    QList<Row> rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        auto* colBox = static_cast<QComboBox*>(table->cellWidget(r, 0));
        auto* opBox = static_cast<QComboBox*>(table->cellWidget(r, 1));
        // Equal stands unless the name in the box is recognised as another operator.
        FilterOp op = FilterOp::Equal;
        filterOpFromName(opBox->currentText(), op);
        const QTableWidgetItem* it = table->item(r, 2);
        rows << Row{it ? it->data(Qt::UserRole).toInt() : 0, colBox->currentData().toString(), op,
                    it ? it->text() : QString()};
        if (rows.last().id) kept << rows.last().id;
    }
    // The ids are gathered first and removed in a second loop, because removing a condition
    // changes the very list being walked.
    QList<int> gone;
    for (const FilterCondition& c : f.conditions())
        if (!kept.contains(c.id)) gone << c.id;
    for (int id : gone) f.remove(id);
    f.setActive(true); // what the dialog shows is what filters
    for (const Row& r : rows) {
        FilterCondition* c = r.id ? f.find(r.id) : nullptr;
        if (!c) {
            // An empty text becomes an empty Value rather than an empty string. The text itself is
            // kept beside it for display.
            f.add(r.field, r.op, r.text.isEmpty() ? Value() : Value(r.text), r.text);
            continue;
        }
        // An untouched condition keeps its value exactly as it was set. Writing it again would
        // replace that value with one made from the displayed text.
        if (c->field == r.field && c->op == r.op && c->displayText == r.text) continue;
        c->field = r.field;
        c->op = r.op;
        c->value = r.text.isEmpty() ? Value() : Value(r.text);
        c->displayText = r.text;
    }
    // Called once, after all conditions have been removed, added or changed.
    m_grid->applyFilter();
}

// Lets GridExporter write the grid to a temporary folder and reads the page back. The folder is
// declared first and so destroyed last, after the file has been closed, and takes the page with
// it.
QString GridWidget::toHtml(const QString& title) const {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/grid.html");
    GridExporter ex(*m_grid, ExportFormat::Html, false);
    ex.write(path);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QString html = QString::fromUtf8(f.readAll());
    // The heading goes in right after the opening body tag. The title is escaped, so a less-than
    // sign in it is printed as typed.
    html.replace(QStringLiteral("<body>"),
                 QStringLiteral("<body><h3>") + title.toHtmlEscaped() + QStringLiteral("</h3>"));
    return html;
}

void GridWidget::print(QPrinter& printer, const QString& title, double scale) {
    // Text still in an open cell editor is brought into the grid, so that it appears on paper.
    commitEditor();
    // Written as a negation so that it also catches a value that is not a number, besides zero and
    // negative ones.
    if (!(scale > 0)) scale = 1.0;
    QTextDocument doc;
    doc.setHtml(toHtml(title));
    QPainter p(&printer);
    if (!p.isActive()) return;
    // The texts carry their own point sizes, so the scale is the page's: the
    // document is laid out on a page `scale` times smaller than the printer's
    // (in the printer's units) and painted enlarged by `scale`, so that every
    // text, rule and margin grows and the rows need more pages.
    doc.documentLayout()->setPaintDevice(&printer);
    // Two centimetres as inches times dots per inch: at 600 dpi 2 / 2.54 * 600 is about 472 dots.
    const qreal margin = 2 / 2.54 * printer.logicalDpiY(); // 2 cm around, on paper
    // With 7000 dots across, a margin of 500 and scale 2 the text is laid out 3000 wide; painted
    // at twice the size it fills the 6000 between the margins.
    const QSizeF body((printer.width() - 2 * margin) / scale, (printer.height() - 2 * margin) / scale);
    // The margins are made by the painter below; the document's own margin would come on top of
    // them.
    doc.setDocumentMargin(0);
    doc.setPageSize(body);
    const int pages = doc.pageCount();
    const QFont numberFont(doc.defaultFont().family(), 8);
    for (int i = 0; i < pages; ++i) {
        // The printer begins on its first page, so a new one is asked for only between pages.
        if (i > 0) printer.newPage();
        p.save();
        p.translate(margin, margin);
        p.scale(scale, scale);
        // The document is one long strip. For page i = 2 and a body height of 1000 it is moved up
        // by 2000, so that the part from 2000 to 3000 lands at the top margin; the rectangle
        // passed to drawContents keeps the other pages' rows out.
        p.translate(0, -i * body.height());
        doc.drawContents(&p, QRectF(QPointF(0, i * body.height()), body));
        p.restore();
        // Set after restore, so the page number is not enlarged by the scale. Tying the font to
        // the printer makes its 8 points count at the printer's resolution.
        p.setFont(QFont(numberFont, &printer));
        // The number stands in the bottom margin and ends where the right margin begins.
        p.drawText(QRectF(0, printer.height() - margin, printer.width() - margin, margin),
                   Qt::AlignRight | Qt::AlignVCenter, QString::number(i + 1));
    }
}

// The format, file name and orientation must be set before print starts its painter, which begins
// the document. The scale is left at the default of print.
void GridWidget::exportPdf(const QString& fileName, const QString& title) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setPageOrientation(QPageLayout::Landscape);
    print(printer, title);
}

} // namespace qir::grid

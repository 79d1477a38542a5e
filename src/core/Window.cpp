#include "core/Window.h"
#include "core/Session.h"
#include "core/grid/GridWidget.h"
#include <stdexcept>
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <QLayout>
#include <QScreen>
#include <unordered_map>

namespace qir {

QString closeTextOf(CloseText t) {
    switch (t) {
        case CloseText::ApasatiCommit:
            return QStringLiteral("Apasati Commit sau RollBack..");
        case CloseText::TastatiCommit:
            return QStringLiteral("Tastati Commit sau RollBack..");
        case CloseText::TastatiComit:
            return QStringLiteral("Tastati Comit sau RollBack..");
        case CloseText::TastatiCommit3:
            return QStringLiteral("Tastati Commit sau RollBack...");
        case CloseText::None:
            return {};
    }
    return {};
}

namespace {
Form::ModalHandler& modalHandler() {
    static Form::ModalHandler h;
    return h;
}
Form::ActivationHook& translationHook() {
    static Form::ActivationHook h;
    return h;
}
} // namespace

namespace {
Session*& sessionForNewWindows() {
    static Session* s = nullptr;
    return s;
}
} // namespace

void Form::setSessionForNewWindows(Session* s) { sessionForNewWindows() = s; }

Form::Form(const QString& name, QWidget* parent) : Form(name, sessionForNewWindows(), parent) {}

Session& Form::session() const {
    if (!m_session) throw UserError(QStringLiteral("Fereastra %1 nu are sesiune.").arg(objectName()));
    return *m_session;
}

const OperatorProfile& Form::profile() const { return session().profile(); }

Connection* Form::roleConnection(ConnectionRole role) const {
    return m_session ? &m_session->connection(role) : nullptr;
}

Form::Form(const QString& name, Session* session, QWidget* parent)
    : QDialog(parent), m_closeText(closeTextOf(CloseText::TastatiCommit)), m_session(session) {
    setObjectName(name);
    // A window is kept for the life of the process: closing only hides it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(true);
}

Form::~Form() = default;

void Form::setModalHandler(ModalHandler h) { modalHandler() = std::move(h); }
bool Form::hasModalHandler() { return bool(modalHandler()); }
void Form::setTranslationHook(ActivationHook h) { translationHook() = std::move(h); }

// A showing whose show logic failed (the database went away while the window
// opened its data) is marked: asked for again while still on screen, the
// window runs its show logic again, as a first showing would.
namespace {
const char* kShowFailed = "qirShowFailed";
void fitIntoScreen(QWidget& w);
} // namespace

void Form::showForm() {
    const bool again = isVisible() && property(kShowFailed).toBool();
    if (isMinimized())
        showNormal();
    else
        show();
    if (again) {
        setProperty(kShowFailed, !runGuarded([&] { FormShow(); }));
        fitIntoScreen(*this);
    }
    raise();
    activateWindow();
}

int Form::showModal() {
    if (modalHandler()) {
        // Tests: the window is shown (so its show logic runs) but the handler
        // plays the operator instead of a modal loop.
        m_inModal = true;
        setResult(QDialog::Rejected);
        show();
        int r = QDialog::Rejected;
        try {
            r = modalHandler()(*this);
        } catch (...) {
            m_inModal = false;
            hide();
            throw;
        }
        m_inModal = false;
        setResult(r);
        hide();
        return r;
    }
    if (qEnvironmentVariableIsSet("QIR_TEST_NO_MODAL_LOOP"))
        throw std::logic_error("modal window " + objectName().toStdString() +
                               " shown in a test without a modal handler");
    if (m_inModal) {
        // already asked for and still open: it only comes forward
        raise();
        activateWindow();
        return QDialog::Rejected;
    }
    // A window already open without modality (a list opened from the menu,
    // then asked for as a picker) becomes modal only when it is shown again:
    // hidden first, it comes back in front of its caller, modal.
    if (isVisible()) hide();
    m_inModal = true;
    int r = QDialog::Rejected;
    try {
        r = exec();
    } catch (...) {
        m_inModal = false;
        throw;
    }
    m_inModal = false;
    return r;
}

void Form::watchDataset(Dataset* ds, QWidget* where) { m_watched.push_back({ds, where}); }

bool Form::canClose() {
    for (auto* gw : findChildren<grid::GridWidget*>()) gw->commitEditor(); // typed text is not lost
    for (const auto& w : m_watched) {
        if (w.ds && w.ds->isEditing()) {
            dialogs().message(m_closeText, MessageKind::Warning);
            if (w.where) w.where->setFocus();
            return false;
        }
    }
    return true;
}

void Form::requireBrowse(const Dataset& ds, QWidget* where) {
    if (!ds.isEditing()) return;
    dialogs().message(m_closeText, MessageKind::Warning);
    if (where) where->setFocus();
    throw AbortSilently();
}

Dataset* Form::dataset(const QString& name) const { return findChild<Dataset*>(name); }

void Form::activate() {
    ++m_activations;
    if (m_translated && translationHook()) runGuarded([&] { translationHook()(*this); });
    runGuarded([&] { FormActivate(); });
}

bool Form::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) activate();
    return QDialog::event(e);
}

void Form::keyPressEvent(QKeyEvent* e) {
    const bool modal = isModal() || m_inModal;
    if (!modal && (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        QWidget::keyPressEvent(e); // not the dialog's Cancel / default button
        return;
    }
    QDialog::keyPressEvent(e);
}

namespace {
Form::GridDutiesHook& gridDutiesHook() {
    static Form::GridDutiesHook h;
    return h;
}
const char* kNoGridDuties = "qirNoGridDuties";
} // namespace

void Form::setGridDutiesHook(GridDutiesHook h) { gridDutiesHook() = std::move(h); }

void Form::setGridDuties(grid::GridWidget& grid, bool on) { grid.setProperty(kNoGridDuties, !on); }

QString Form::gridKey(const grid::GridWidget& grid) const {
    const QString n = grid.objectName();
    return n.isEmpty() ? objectName() : n;
}

namespace {
// A window inside the available area of its screen: larger than the area, it
// is reduced (below its layout's minimum when it must: its grids then get the
// height the window has); placed past an edge (a position kept from another
// screen or a wider one), it is moved in.
void fitIntoScreen(QWidget& w) {
    QScreen* s = w.screen();
    if (!s) return;
    const QRect avail = s->availableGeometry();
    const QRect frame = w.frameGeometry(), inner = w.geometry();
    const int fw = std::max(0, frame.width() - inner.width()), fh = std::max(0, frame.height() - inner.height());
    const int maxW = std::max(1, avail.width() - fw), maxH = std::max(1, avail.height() - fh);
    if (w.minimumWidth() > maxW || w.minimumHeight() > maxH) {
        if (QLayout* l = w.layout()) l->setSizeConstraint(QLayout::SetNoConstraint);
        // the operator may still make it smaller, down to half the area
        w.setMinimumSize(std::min(w.minimumWidth(), maxW / 2), std::min(w.minimumHeight(), maxH / 2));
    }
    const QSize size(std::min(w.width(), maxW), std::min(w.height(), maxH));
    if (size != w.size()) w.resize(size);
    const int right = avail.x() + avail.width() - (size.width() + fw);
    const int bottom = avail.y() + avail.height() - (size.height() + fh);
    const QPoint at(std::clamp(frame.x(), avail.x(), std::max(avail.x(), right)),
                    std::clamp(frame.y(), avail.y(), std::max(avail.y(), bottom)));
    if (at != frame.topLeft()) w.move(at);
}
} // namespace

void Form::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous()) setProperty(kShowFailed, !runGuarded([&] { FormShow(); }));
    if (!e->spontaneous()) fitIntoScreen(*this);
    if (!e->spontaneous() && !m_gridDutiesDone) {
        m_gridDutiesDone = true;
        if (m_gridDuties && gridDutiesHook()) {
            // each grid on its own: a damaged layout of one leaves the others their duties
            for (grid::GridWidget* g : findChildren<grid::GridWidget*>())
                if (!g->property(kNoGridDuties).toBool()) runGuarded([&] { gridDutiesHook()(*this, *g); });
        }
    }
}

void Form::done(int r) {
    if (!m_closeAllowed && !canClose()) return;
    runGuarded([&] { FormClose(); });
    QDialog::done(r);
}

void Form::reject() { done(QDialog::Rejected); }

void Form::closeEvent(QCloseEvent* e) {
    if (!isVisible()) {
        // closing a hidden window: its close handler still runs
        if (!canClose()) {
            e->ignore();
            return;
        }
        runGuarded([&] { FormClose(); });
        e->accept();
        return;
    }
    if (!canClose()) {
        e->ignore();
        return;
    }
    m_closeAllowed = true;
    QDialog::closeEvent(e); // rejects, which hides the window
    m_closeAllowed = false;
}

// --- instances -------------------------------------------------------------

namespace {
struct FormTable {
    std::unordered_map<std::type_index, QPointer<Form>> byType;
    std::vector<QPointer<Form>> inOrder;
};
FormTable& formTable() {
    static FormTable t;
    return t;
}
} // namespace

namespace detail {
QPointer<Form>& formSlot(std::type_index t) { return formTable().byType[t]; }
void rememberForm(std::type_index t, Form* f) {
    formTable().byType[t] = f;
    formTable().inOrder.push_back(f);
}
void rememberNamedForm(Form* f) { formTable().inOrder.push_back(f); }
} // namespace detail

QList<Form*> allForms() {
    QList<Form*> out;
    for (const auto& f : formTable().inOrder)
        if (f) out << f.data();
    return out;
}

void destroyAllForms() {
    auto forms = allForms();
    formTable().byType.clear();
    formTable().inOrder.clear();
    // Newest first: later windows may refer to earlier ones while closing.
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) delete *it;
}

// --- dataset settings ------------------------------------------------------

namespace {
const char* const kLockType = "qirLockType";
} // namespace

void setLockType(Dataset& ds, LockType t) {
    ds.setProperty(kLockType, t == LockType::ReadOnly ? QStringLiteral("readonly") : QStringLiteral("optimistic"));
}

LockType lockType(const Dataset& ds) {
    return ds.property(kLockType).toString() == QLatin1String("readonly") ? LockType::ReadOnly : LockType::Optimistic;
}

void setFieldReadOnly(Dataset& ds, const QString& field, bool readOnly) {
    // A query dataset not opened yet gets the field declared; the declaration
    // (and its read-only flag) is kept when the query's columns arrive.
    if (!ds.hasField(field)) {
        if (ds.isMemory()) return;
        ds.addField(field.toLower(), FieldType::Unknown);
    }
    ds.setReadOnly(field, readOnly);
}

bool isFieldReadOnly(const Dataset& ds, const QString& field) {
    const int i = ds.fieldIndex(field);
    return i >= 0 && ds.fieldDef(i).readOnly;
}

// --- busy cursor -----------------------------------------------------------

BusyCursor::BusyCursor() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_set = true;
    }
}

BusyCursor::~BusyCursor() {
    if (m_set) QGuiApplication::restoreOverrideCursor();
}

void keepInterfaceAlive() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void pauseKeepingInterfaceAlive(int ms) {
    if (ms <= 0 || !QCoreApplication::instance()) return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// --- caption prefix --------------------------------------------------------

QString prefixedCaption(const QString& caption, const QString& databaseName) {
    const QString db = databaseName.toUpper();
    if (caption.contains(db, Qt::CaseSensitive)) return caption;
    return db + QStringLiteral(" - ") + caption;
}

namespace {
struct CaptionHookState {
    std::function<QString()> databaseName;
    QMetaObject::Connection conn;
};
CaptionHookState& hookState() {
    static CaptionHookState s;
    return s;
}
} // namespace

void CaptionHook::install(std::function<QString()> databaseName) {
    uninstall();
    hookState().databaseName = std::move(databaseName);
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;
    hookState().conn = QObject::connect(app, &QGuiApplication::focusWindowChanged, app,
                                        [](QWindow*) { apply(QApplication::activeWindow()); });
}

void CaptionHook::uninstall() {
    if (hookState().conn) QObject::disconnect(hookState().conn);
    hookState().conn = {};
    hookState().databaseName = nullptr;
}

bool CaptionHook::isInstalled() { return bool(hookState().databaseName); }

void CaptionHook::apply(QWidget* activeWindow) {
    if (!activeWindow || !hookState().databaseName) return;
    const QString caption = activeWindow->windowTitle();
    const QString next = prefixedCaption(caption, hookState().databaseName());
    if (next != caption) activeWindow->setWindowTitle(next);
}

} // namespace qir

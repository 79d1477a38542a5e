#pragma once
// The shared window layer: what every window of the program has in common,
// so that a window class only says what is its own.
//
// - `Form` is the base of every window (a top-level dialog that can also be
//   shown non-modally). One instance per window class, created on first use
//   with the application as owner and kept for the life of the process:
//   `form<TfrmX>()` creates or returns it, `existingForm<TfrmX>()` tells
//   whether it exists. Callers set public fields, then `showForm()` (brings it
//   to the front) or `showModal()` (pick lists and dialogs) and read the
//   current row afterwards.
// - Closing a window hides it. A window whose watched dataset is in edit or
//   insert refuses to close with the window's own text.
// - The edit guard: `requireBrowse()` refuses a command while a dataset is
//   being edited, with the window's text, and puts the focus where the edit is.
// - On every activation the window is translated (see app/services/Traducere.h) and
//   `FormActivate()` runs; errors go to the default error dialog.
// - `BusyCursor` and `keepInterfaceAlive()` for long operations.
// - `CaptionHook`: prefixes the caption of the active window with the
//   upper-cased database name.
#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <typeindex>
#include <vector>

class QCloseEvent;

namespace qir {

class Dataset;
class Connection;
namespace grid {
class GridWidget;
}
class Session;
struct OperatorProfile;
enum class ConnectionRole;

// The fixed texts with which a window with unsaved edits refuses to close
// (each window uses one of them).
enum class CloseText {
    ApasatiCommit, // "Apasati Commit sau RollBack.."
    TastatiCommit, // "Tastati Commit sau RollBack.." (also the shared guard's text)
    TastatiComit, // "Tastati Comit sau RollBack.."
    TastatiCommit3, // "Tastati Commit sau RollBack..."
    None, // no check: the window closes and leaves an edit pending (code lists only)
    Shared = TastatiCommit, // the shared edit guard's text, by its other name
};
QString closeTextOf(CloseText t);

class Form : public QDialog {
    Q_OBJECT
public:
    // `name` is the window's name as the database knows it (for example
    // "frmMenuProductie"): grid layouts, column rights and logs use it.
    explicit Form(const QString& name, QWidget* parent = nullptr);
    // A window of an explicit session (otherwise: the session of the run, see
    // setSessionForNewWindows).
    Form(const QString& name, Session* session, QWidget* parent = nullptr);
    ~Form() override;

    // --- the operator's session -------------------------------------------
    // The session this window works in: its connections by role and the
    // operator's profile. Raises when the window has none.
    Session& session() const;
    bool hasSession() const { return m_session != nullptr; }
    const OperatorProfile& profile() const;
    // The session's connection of a role, or nullptr without a session.
    Connection* roleConnection(ConnectionRole role) const;
    // The session that windows created from now on work in (the start-up
    // sets the program's one; each test sets its own, nullptr at the end).
    static void setSessionForNewWindows(Session* s);

    // Non-modal show, brought to the front.
    void showForm();
    // Modal show; returns QDialog::Accepted or Rejected. Tests replace the
    // modal loop with a handler (setModalHandler) so nothing ever blocks; in a
    // test program (QIR_TEST_NO_MODAL_LOOP set) a modal show without a handler
    // raises instead of waiting for an operator.
    int showModal();
    bool isShowingModal() const { return m_inModal; }

    // --- unsaved edits ---------------------------------------------------
    // The text this window shows when it refuses to close or to run a command.
    void setCloseText(CloseText t) { m_closeText = closeTextOf(t); }
    void setCloseText(const QString& t) { m_closeText = t; }
    const QString& closeText() const { return m_closeText; }
    // Datasets that must not be left in edit or insert when the window closes;
    // `where` gets the focus when the close is refused (header panel, grid).
    void watchDataset(Dataset* ds, QWidget* where = nullptr);
    // True when the window may close now; otherwise shows the window's text,
    // puts the focus where the edit is and returns false.
    bool canClose();
    // The edit guard of commands: when `ds` is in edit or insert, shows the
    // window's text, focuses `where` and abandons the command silently.
    void requireBrowse(const Dataset& ds, QWidget* where = nullptr);

    // --- activation ------------------------------------------------------
    // What happens when the window becomes active: translation, then
    // FormActivate(), guarded. Public so that tests and windows can call it.
    void activate();
    // Windows whose captions are not translated switch it off (on by default).
    void setTranslated(bool on) { m_translated = on; }
    bool isTranslated() const { return m_translated; }
    // Number of activations so far (tests, diagnostics).
    int activationCount() const { return m_activations; }

    // A dataset or other object of this window by its object name (the
    // window's public datasets are named children: "dsDoc", "dsup_plan" ...).
    template <class T>
    T* part(const QString& name) const {
        return findChild<T*>(name);
    }
    Dataset* dataset(const QString& name) const;

    // --- grid duties ------------------------------------------------------
    // On the first show, after FormShow(), every project grid of the window
    // (grid::GridWidget) gets the operator's newest saved layout and the
    // column rights of the operator's role (rol_forma_tabela_col, by the
    // window's name and the table its dataset writes). A window opts out as a
    // whole with setGridDuties(false), one grid with setGridDuties(grid, false)
    // before the first show.
    void setGridDuties(bool on) { m_gridDuties = on; }
    bool gridDuties() const { return m_gridDuties; }
    static void setGridDuties(grid::GridWidget& grid, bool on);
    // The key under which a grid's layouts are saved: its object name, or
    // the window's name when the grid has none.
    QString gridKey(const grid::GridWidget& grid) const;
    // What the duties do (installed by the application framework).
    using GridDutiesHook = std::function<void(Form&, grid::GridWidget&)>;
    static void setGridDutiesHook(GridDutiesHook h);

    // Test hook for modal shows: receives the window, returns the result
    // (after acting on the window as an operator would). nullptr: real loop.
    using ModalHandler = std::function<int(Form&)>;
    static void setModalHandler(ModalHandler h);
    static bool hasModalHandler();

    // The translation of a window on activation (installed by the translator).
    using ActivationHook = std::function<void(Form&)>;
    static void setTranslationHook(ActivationHook h);

public slots:
    // Every way of closing (Ok, Cancel, Escape, the close box) goes through
    // done(), which refuses while a watched dataset is being edited.
    void done(int r) override;
    void reject() override;

protected:
    // Windows override these instead of Qt's events.
    virtual void FormActivate() {}
    virtual void FormShow() {}
    // Called after the close was allowed, before the window is hidden.
    virtual void FormClose() {}

    bool event(QEvent* e) override;
    // Escape and Enter act on the dialog buttons only while shown modally;
    // a non-modal window is never closed by Escape.
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    struct Watched {
        QPointer<Dataset> ds;
        QPointer<QWidget> where;
    };
    QString m_closeText;
    std::vector<Watched> m_watched;
    bool m_inModal = false;
    bool m_closeAllowed = false;
    int m_activations = 0;
    bool m_translated = true;
    Session* m_session = nullptr;
    bool m_gridDuties = true;
    bool m_gridDutiesDone = false;
};

// --- one instance per window class -------------------------------------

namespace detail {
QPointer<Form>& formSlot(std::type_index t);
void rememberForm(std::type_index t, Form* f);
// A window kept by its own registry (one instance per name, not per class):
// listed by allForms() and deleted by destroyAllForms().
void rememberNamedForm(Form* f);
} // namespace detail

// The window's single instance, or nullptr when it was not created yet.
template <class T>
T* existingForm() {
    return static_cast<T*>(detail::formSlot(typeid(T)).data());
}

// The window's single instance, created on first use (owner: the application).
template <class T>
T& form() {
    if (T* f = existingForm<T>()) return *f;
    T* f = new T();
    detail::rememberForm(typeid(T), f);
    return *f;
}

// Every window created so far, in creation order.
QList<Form*> allForms();
// Deletes every window created so far (tests; the program never frees windows).
void destroyAllForms();

// --- dataset settings that other windows drive ---------------------------

// Whether a window's dataset accepts changes (set by a caller before the
// window opens it; the window's grids and commands honour it).
enum class LockType { Optimistic, ReadOnly };
void setLockType(Dataset& ds, LockType t);
LockType lockType(const Dataset& ds);
// Makes a field read-only or editable; on a query dataset not opened yet the
// field is declared, so the setting holds once it opens (and on reopening).
void setFieldReadOnly(Dataset& ds, const QString& field, bool readOnly);
bool isFieldReadOnly(const Dataset& ds, const QString& field);

// --- busy cursor and long loops ------------------------------------------

// Shows the busy cursor for its lifetime; always restores the cursor.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_set = false;
};

// Lets a long loop keep the interface alive (repaints, timers); operator
// input stays queued until the loop ends.
void keepInterfaceAlive();
// Waits `ms` milliseconds the same way: the interface repaints, operator
// input waits. Nothing when `ms` is 0 or less.
void pauseKeepingInterfaceAlive(int ms);

// --- caption prefix ------------------------------------------------------

// The caption with the upper-cased database name and " - " in front, unless
// the caption already contains that upper-cased name (case-sensitive).
QString prefixedCaption(const QString& caption, const QString& databaseName);

// On every change of the active window, prefixes its caption with the
// upper-cased database name (asked of `databaseName` at each change).
class CaptionHook {
public:
    static void install(std::function<QString()> databaseName);
    static void uninstall();
    static bool isInstalled();
    // What the hook does for a window that became active (nullptr: nothing).
    static void apply(QWidget* activeWindow);
};

} // namespace qir

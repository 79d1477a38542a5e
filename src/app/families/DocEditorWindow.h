#pragma once
// The family of document editors: one header row of `doc` and its lines in
// `doc_poz`, the lock state, the guards, the pickers, the stock entry points,
// printing and the kind's menu.
//
// A document editor derives from TDocEditorWindow and fills a DocEditorSpec
// in its constructor; what differs between kinds is a spec field or a hook,
// never a copy of the base's code:
//
//   TfrmBonConsum::TfrmBonConsum() : TDocEditorWindow(bcSpec()) {
//       hooks().afterDirect = [this](TDocEditorWindow&, bool ok) { ... };
//   }
//
// What the base gives every kind:
// - the datasets `dsDoc` (header; a list from a date, or one document) and
//   `dsDoc_Poz` (lines, detail of the header on the key), on the kind's
//   connection; `dsActiuni_doc` with the lock state ("blocatG"/"deblocatG");
// - opening by key (refused while anything is pending), the new header with
//   the operator's defaults and the kind's constants, numbering by the
//   database (an empty number is sent empty; the stored row comes back) and
//   the re-keying after the save;
// - the command guard, the closing guard (lines and header) with the kind's
//   texts, the focus put where the edit is;
// - header and line pickers: the list is shown modally and only "Ok" puts
//   the row in edit and copies; a refusal is shown and nothing opens;
// - line numbers max + 1, the line delete and the all-lines delete with the
//   kind's refusals;
// - the stock entry points: the whole-document discharge (o_stoc_scad), the
//   offer (the kind's hook opens the lot offer) and the cancellation
//   (o_stoc_scad_anul), each after the guard and the kind's refusals, the
//   header re-read afterwards and the busy cursor restored on every path;
// - the command column and the " Menu" popup, each command guarded unless
//   the kind says otherwise.
#include "app/door/Pick.h"
#include "app/door/WindowContracts.h"
#include "app/families/DocumentLock.h"
#include "core/Dataset.h"
#include "core/ConnectionRole.h"
#include "core/Params.h"
#include "core/Value.h"
#include "core/Window.h"
#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace qir {
class FieldBinder;
namespace grid {
class GridWidget;
}

class TDocEditorWindow;

enum class DocHeaderMode { OneDocument, ListFromDate };
enum class DocWatch { LinesAndHeader, HeaderOnly };

// The editors' "..." pickers (app/door/Pick.h): on the header's boxes and the
// lines' cells. `after` runs with the row in edit, after the copy (partner
// defaults, the exchange rate, the line's price).
using DocCopy = PickCopy;
using DocPicker = Picker<TDocEditorWindow>;

// A refusal of a command: when `when` holds, `text` is shown and the command stops.
struct DocRefusal {
    std::function<bool(const TDocEditorWindow&)> when;
    QString text;
    // Instead of when/text: the text of the refusal, empty when it does not hold.
    std::function<QString(const TDocEditorWindow&)> reason = {};
};

// An editor of the header panel; a date field may have a date picker beside
// it (a calendar: the picked date puts the header in edit and is copied).
struct DocField {
    DocField(const char* field, const char* caption, bool readOnly = false, bool memo = false, bool datePicker = false)
        : field(QString::fromLatin1(field)), caption(QString::fromLatin1(caption)), readOnly(readOnly), memo(memo),
          datePicker(datePicker) {}
    QString field, caption;
    bool readOnly = false;
    bool memo = false;
    bool datePicker = false;
};

struct DocColumn {
    DocColumn(const char* field, const char* caption, int width = 0, bool readOnly = false)
        : field(QString::fromLatin1(field)), caption(QString::fromLatin1(caption)), width(width), readOnly(readOnly) {}
    QString field, caption;
    int width = 0; // characters; 0: the grid's default
    bool readOnly = false;
    bool hidden = false;
    // A "..." of the column that runs the kind's own action on the current
    // line (instead of a picker).
    std::function<void(TDocEditorWindow&)> button;
};

// Typing in a header box refused while `reason` gives a text: the text is
// shown and the key dropped (the box keeps what it had).
struct DocTypingRefusal {
    QString field;
    std::function<QString(const TDocEditorWindow&)> reason;
};

struct DocCommand {
    QString caption;
    bool guarded = true; // refused while the header or a line is pending
    std::function<void(TDocEditorWindow&)> run;
};

struct DocStock {
    QString directCaption, offerCaption, cancelCaption; // empty: no such entry point
    QList<DocRefusal> directRefusals, offerRefusals, cancelRefusals; // tested in order
    // The offer itself (the kind's lot-offer window), after the refusals.
    std::function<void(TDocEditorWindow&)> offer;
    // The whole-document discharge reports its failure only after the
    // afterDirect hook (whose own messages come first).
    bool directFailureLast = false;
    // The kind's own direct discharge instead of o_stoc_scad (after the guard
    // and the refusals; a database error is shown with its text).
    std::function<void(TDocEditorWindow&)> direct = {};
};

struct DocHooks {
    std::function<void(TDocEditorWindow&, Dataset&)> newHeader, beforeHeaderPost, afterHeaderPost, newLine,
        beforeLinePost, afterHeaderDelete;
    std::function<void(TDocEditorWindow&)> opened, afterOffer, afterCancel;
    // Steps of the kind before the whole-document discharge, after the
    // refusals; false (or a throw) ends the command before it.
    std::function<bool(TDocEditorWindow&)> beforeDirect;
    std::function<void(TDocEditorWindow&, bool succeeded)> afterDirect; // runs after a failure too
};

struct DocEditorSpec {
    QString name, caption, linesCaption, tipDoc, helpPage;
    ConnectionRole role = ConnectionRole::ConQIR;
    std::function<Connection*()> connection; // a given connection instead (tools)
    DocHeaderMode mode = DocHeaderMode::ListFromDate;
    // ListFromDate: parameter :pDataS; OneDocument: :data_doc, :tip_doc, :nr_doc.
    QString headerSql;
    // The lines' query (parameters :data_doc, :tip_doc, :nr_doc); empty: every
    // column of the document's doc_poz rows by scv. Computed columns it adds
    // are shown read-only and never written.
    QString linesSql;
    bool workPointLimited = false; // "and eu_punct_lucru = :eu_punct_lucru" for operators bound to theirs
    QList<DocField> headerFields;
    QList<DocColumn> lineColumns;
    QList<QPair<QString, Value>> newHeader, newLine; // constants of the kind
    QList<DocPicker> pickers;
    QList<DocTypingRefusal> typingRefusals;
    // Shift+Enter in the lines goes back a cell (past the first, to the
    // previous line's last).
    bool shiftEnterBack = false;
    bool lockState = false;
    CloseText closeText = CloseText::TastatiCommit;
    DocWatch closeWatch = DocWatch::LinesAndHeader;
    bool keepOnClose = false; // closing only hides, unchecked; the document and its edits stay
    QString guardText = QStringLiteral("Tastati Commit sau RollBack");
    QList<DocRefusal> lineDeleteRefusals;
    // The header delete: refusals in order, then the delete and, when set,
    // one row of the action log (actiuni_baza_date) in one transaction.
    QList<DocRefusal> headerDeleteRefusals;
    QString deleteLogAction;
    std::function<QString(const TDocEditorWindow&)> deleteLogRemark;
    // The column rights of the operator's role (rol_forma_tabela_col, by the
    // window's name and doc_poz) applied to the lines again at every show;
    // without it only the first show applies them (the grid duties).
    bool roleColumnsEveryShow = false;
    // The header re-read after a line is saved or deleted (database totals).
    bool refreshHeaderAfterLine = false;
    QString deleteLinesCaption; // the all-lines delete of the menu
    QString deleteLinesQuestion; // non-empty: asked first, "Nu" does nothing
    QList<DocRefusal> deleteLinesRefusals;
    DocStock stock;
    QList<DocCommand> commands; // the command column
    QString menuCaption = QStringLiteral("Menu");
    QList<DocCommand> menu; // the popup of menuCaption
    // The popup opens only over saved rows; false: it opens over pending
    // edits too, and each entry keeps its own guard (DocCommand::guarded).
    bool menuGuarded = true;
    // The sub-menu of a menu entry, by its caption ("Alte Functiuni", a group
    // "A/B" being the sub-menu B of A); an entry not named stands in the menu itself.
    QHash<QString, QString> menuGroups;
    DocHooks hooks;
};

// The statement of a kind's list from a date and its parameters: the kind's
// statement, limited to the operator's work point when the kind says so and
// the operator is bound to one (ListFromDate kinds). A search reads its own
// rows with it.
struct DocListQuery {
    QString sql;
    Params params;
};

class TDocEditorWindow : public Form, public DocumentEditorWindow {
    Q_OBJECT
public:
    explicit TDocEditorWindow(DocEditorSpec spec, QWidget* parent = nullptr);
    ~TDocEditorWindow() override;

    const DocEditorSpec& docSpec() const { return m_spec; }

    // --- opening a document (DocumentEditorWindow) -------------------------
    // The one way in: shown without waiting (and then moved to the document)
    // or moved to it and shown modally; openOnKey() says how this editor
    // moves there.
    void show(const DocumentKey& key, OpenMode mode) override;
    using Form::show;

    Dataset& header() { return *m_header; }
    const Dataset& header() const { return *m_header; }
    Dataset& lines() { return *m_lines; }
    const Dataset& lines() const { return *m_lines; }
    Dataset& lockStateDs() { return *m_lock; }
    Connection& conn() const;
    DocumentKey key() const;
    bool hasDocument() const { return m_header->isActive() && !m_header->isEmpty(); }

    // --- opening ---------------------------------------------------------------
    // The list from a date (ListFromDate kinds), on its last row.
    void openFrom(const QDate& from);
    QDate listFrom() const { return m_from; }
    DocListQuery listQuery(const QDate& from) const;
    // A search's row made the current document: found in the list, which is
    // read again from the search's date `from` when the document is not in
    // it. Nothing moves while edits are pending (false; with `tell` the
    // guard's text is shown and the focus put where the edit is) or when
    // the document is not there. The document being edited is already shown.
    bool showInList(const DocumentKey& key, const QDate& from, bool tell = false);
    // No current document until the list is read again (a search that lists
    // only from its first "cauta"); false, the list kept, while edits are pending.
    bool closeList();
    // Moves to the document (list kinds move the list's date back when needed);
    // false when refused (pending edits, with the guard's text) or not found.
    bool openDocument(const DocumentKey& key);
    void refreshHeader(); // the current header re-read

    // --- editing ---------------------------------------------------------------
    void newDocument(); // a new header with the defaults, the focus on the panel
    void saveHeader(); // post; an empty number is numbered by the database
    void cancelHeader();
    void deleteHeader();
    void newLine();
    void saveLine();
    void deleteLine(); // the current line, after the kind's refusals
    void deleteAllLines(); // the kind's all-lines delete

    // --- guards ------------------------------------------------------------------
    // False after showing the guard's text with the focus where the edit is.
    bool guard();
    bool hasPendingEdits() const { return m_header->isEditing() || m_lines->isEditing(); }
    // The first refusal that holds (shown), or false when none does.
    bool refused(const QList<DocRefusal>& refusals);

    // --- pickers -----------------------------------------------------------------
    // False when refused or not answered with "Ok" (nothing changes then).
    bool runPicker(DocPart part, const QString& field);
    // The article typed or scanned into the current line's article cell
    // (its exact key or a bar code): the line filled as the article's "..."
    // fills it with the row it would choose (app/families/TypedArticle.h);
    // false, the refusal said and the line as it was, for a text that names
    // no article the picker offers. An emptied cell only clears the article.
    bool typeArticle(const QString& text);
    // The value typed into the header box of `field`, read when the box is
    // left (or at Commit): the header filled as the box's "..." fills it with
    // the row of its list that holds the value (app/families/TypedHeaderValue.h);
    // false, the refusal said and the header as it was, for a value the list
    // does not offer. An emptied box only empties its field.
    bool typeHeaderValue(const QString& field, const Value& typed);
    // False when typing in the header box of `field` is refused now (the
    // refusal shown); the box's key filter asks it for every key that edits.
    bool typingAllowed(const QString& field);

    // --- lock state --------------------------------------------------------------
    void toggleLock(); // "SchimbaStare"
    void refreshLock(); // "Refresh"
    QString lockText() const; // the memo of "Stare"

    // --- stock -------------------------------------------------------------------
    void dischargeDirect();
    void dischargeOffer();
    void cancelDischarge();

    // --- commands ----------------------------------------------------------------
    // Runs a command of the column or the menu by its caption, as a click does.
    bool runCommand(const QString& caption);
    bool runMenuItem(const QString& caption);
    QStringList commandCaptions() const;
    QStringList menuCaptions() const;
    // The menu as the button pops it up: the entries in order, each of a
    // group in its sub-menu (placed where the group's first entry stands).
    void fillMenu(QMenu& m);

    // --- role columns --------------------------------------------------------------
    // The lines' columns shown or hidden by the column rights of the
    // operator's role; a right naming a column the lines lack is reported
    // (a message) and the others still applied.
    void applyRoleColumns();

    QWidget* headerPanel() const { return m_panel; }
    grid::GridWidget& linesGrid() { return *m_grid; }
    QWidget* headerEditor(const QString& field) const;
    // The date picker beside a header field (nullptr when it has none), and
    // the operator's pick: the header put in edit, the date copied; false
    // when there is no header row to take it.
    QDateEdit* datePicker(const QString& field) const { return m_datePickers.value(field); }
    bool pickDate(const QString& field, const QDate& date);

protected:
    // How show() moves to a document: by default the document found (a list
    // kind reads its list from the document's date) and its lock state read.
    virtual void openOnKey(const DocumentKey& key);

    DocHooks& hooks() { return m_spec.hooks; }
    QVBoxLayout* commandColumn() const { return m_commands; }
    // The column of the header panel and the lines: a kind adds its detail
    // lists or boxes below the lines.
    QVBoxLayout* mainColumn() const { return m_main; }
    // OneDocument kinds: the header opened on no document (today, the kind,
    // no number), with its lines; nothing happens when it is open already.
    void openEmpty();
    void FormShow() override;
    void FormClose() override;

private:
    // Posts the line; a change to what another document holds, refused by the
    // database, is not kept (the stored line is shown again).
    void postLine();
    void buildDatasets();
    void buildWidgets();
    void runGuardedCommand(const DocCommand& c);
    const DocPicker* picker(DocPart part, const QString& field) const;
    bool applyPicker(const DocPicker& p);

    DocEditorSpec m_spec;
    bool m_sizedToContent = false;
    Dataset* m_header = nullptr;
    Dataset* m_lines = nullptr;
    Dataset* m_lock = nullptr;
    QDate m_from;
    QWidget* m_panel = nullptr;
    FieldBinder* m_binder = nullptr;
    grid::GridWidget* m_grid = nullptr;
    QVBoxLayout* m_commands = nullptr;
    QVBoxLayout* m_main = nullptr;
    QPlainTextEdit* m_lockMemo = nullptr;
    QHash<QString, QWidget*> m_editors;
    QHash<QString, QDateEdit*> m_datePickers;
};

} // namespace qir

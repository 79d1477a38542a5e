#pragma once
// The posting and post-calculation dialogs of the client delivery note.
//
// TfrmContare_AVZ_C (newer editor, "Contare", modal): the note's own header
// (posting flags, document and VAT accounts, journal) and its accounting
// note (view_contab_client, every grouped line, the period set to the
// note's month first); the default posting copies the rule of the note's
// currency and saves at once.
// TfrmPropunere_ContareAvz_C (older editor, " ContareAviz", modeless): the
// same on its own reading of the note, handed the note's key; the default
// posting and the picks are saved at once, typed accounts when it closes.
// Each save is refused while the editor has edits of its own (the editor's
// text), and the editor re-reads the note after it.
//
// TfrmPostcalculDoc (newer, "Postcalcul", modal): the internal order and
// location of the note and of each line, the lines' cost group; the
// header's choices are saved at once.
// TfrmPostcalcul_AvzC (older, " Postcalcul", modal): the same on its own
// reading of the note and its lines, handed the note's key; each pick is
// saved at once (no order carried from a line's location), what is left in
// edit when it closes is saved then; the editor re-reads the note after it.
//
// TfrmDocContareA ("Alte Contari", modal): the note's extra entries
// (doc_contare) typed by hand, checked before each save.
#include "app/families/CodeListWindow.h"
#include "app/families/QueryWindow.h"
#include "core/DocumentKey.h"
#include <QDateTime>
#include <functional>

namespace qir {
class FieldBinder;

class TAvzContare : public TQueryWindow {
    Q_OBJECT
public:
    bool older() const { return m_older; }
    Dataset& header() { return *m_head; }
    // "Contare implicita ...": the rule of the note's currency (nothing
    // without one).
    void contareImplicita();
    // The "..." of "conta_doc", "conta_doc_tva" (TfrmConta) or "jurnal"
    // (TfrmJurnal): on "Ok" the header in edit with the choice.
    bool pickAccount(const QString& field);
    // The navigator's Post, Cancel and Refresh.
    void post();
    void cancel();
    void refreshHeader();

protected:
    explicit TAvzContare(bool older);
    // The note of the header: its month as the report period, then the note read.
    void readNote();
    Dataset* m_head = nullptr;

private:
    bool m_older;
    FieldBinder* m_binder = nullptr;
};

class TfrmContare_AVZ_C : public TAvzContare {
    Q_OBJECT
public:
    TfrmContare_AVZ_C();
    // The note the next showing reads.
    void setNote(const DocumentKey& k) { m_key = k; }

protected:
    void FormShow() override;

private:
    DocumentKey m_key;
};

// What the older editor hands its modeless posting dialog: the note, the
// editor's check that it holds no edits of its own (false after showing its
// text), and its re-reading of the note after the dialog saved.
struct OlderPostingOpener {
    DocumentKey key;
    std::function<bool()> editorClean;
    std::function<void()> reread;
};

class TfrmPropunere_ContareAvz_C : public TAvzContare {
    Q_OBJECT
public:
    explicit TfrmPropunere_ContareAvz_C(QWidget* parent);
    // The opening from the older editor: the note read by its key, the
    // dialog shown modeless.
    void openOn(const OlderPostingOpener& opener);

protected:
    // Typed accounts still in edit are saved when the dialog closes.
    void FormClose() override;

private:
    OlderPostingOpener m_opener;
};

class TAvzPostcalcul : public Form {
    Q_OBJECT
public:
    bool older() const { return m_older; }
    Dataset& header() { return *m_head; }
    Dataset& lines() { return *m_lines; }
    grid::GridWidget& linesGrid() { return *m_grid; }
    // The header's "Comanda" ("com_int") and "Loc" ("loc"); the line's
    // "com_int", "loc", "gr_chelt_ven_postc". False when not answered "Ok".
    bool pickHeader(const QString& field);
    bool pickLine(const QString& field);

protected:
    explicit TAvzPostcalcul(bool older);
    void openOnKey(const DocumentKey& k);
    Dataset* m_head = nullptr;
    Dataset* m_lines = nullptr;

private:
    // The line's "loc" from TfrmLoc (the newer dialog also fills an empty order).
    bool pickLocation();
    bool m_older;
    grid::GridWidget* m_grid = nullptr;
};

class TfrmPostcalculDoc : public TAvzPostcalcul {
    Q_OBJECT
public:
    TfrmPostcalculDoc();
    // The note the next showing reads.
    void setNote(const DocumentKey& k) { m_key = k; }

protected:
    void FormShow() override;

private:
    DocumentKey m_key;
};

class TfrmPostcalcul_AvzC : public TAvzPostcalcul {
    Q_OBJECT
public:
    explicit TfrmPostcalcul_AvzC(QWidget* parent);
    // The note the next showing reads.
    void setNote(const DocumentKey& k) { m_key = k; }
    // Saves what is still in edit (the lines, then the header).
    void savePending();

protected:
    void FormShow() override;

private:
    DocumentKey m_key;
};

class TfrmDocContareA : public TCodeListWindow {
    Q_OBJECT
public:
    TfrmDocContareA();
    // The entries of the note (the opener's document).
    void setDocument(const DocumentKey& k);

protected:
    void reopen() override;

private:
    void beforeEntryPost(Dataset& d);
    DocumentKey m_key;
};

} // namespace qir

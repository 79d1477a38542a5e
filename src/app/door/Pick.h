#pragma once
// The one picker: every "..." of a grid cell or a header box, and every other
// choice of a row from a list of another window, goes through here.
//
// A pick request names the list by its key, carries the list's parameters
// (the partner whose work points, the warehouse whose lots...) and says what
// the caller copies. The list applies the parameters for this pick only,
// shows itself modally and answers the row the operator chose, captured when
// "Ok" is pressed, before anything closes: the caller never reads the list's
// datasets or widgets, and parameters never travel by a field set on the
// list beforehand.
//
//   if (auto row = pick({win::TfrmDelegat, {.partener = p}}))
//       header.setValue("delegat", row->value("nume"));
//
// A window offers the contract by deriving from PickList next to Form; the
// families (code lists, card lists, query windows) offer it for all their
// windows. A Picker (below) binds a "..." to a request and a copy.
#include "app/door/WindowKey.h"
#include "core/DocumentKey.h"
#include "core/Value.h"
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qir {

class Dataset;
class Result;
struct OperatorProfile;

enum class ArticleChoice {
    Any,
    FinishedProducts, // da_nu_produs_finit
    Operations, // da_nu_operatie (labour and other operations)
};

// What a list may be asked to narrow itself to for one pick. A list reads the
// parameters it knows and ignores the others.
struct PickParams {
    Value partener = {}; // a partner's rows (work points, delegates, own codes, negotiated articles)
    QString magazie = {}; // a warehouse's lots
    QString magazieDest = {}; // and the lots of this warehouse too (a voucher's destination)
    QString lang = {}; // the language of the stock list's names
    QString tipDoc = {}; // the sub-kinds of a document kind
    QString curier = {}; // a courier's own rows (its consignment-note types)
    QString conts = {}; // accounts like this (empty: all)
    QString moneda =
        {}; // accounts in this currency (empty: any); a partner's article of several currencies: this one's row
    ArticleChoice articles = ArticleChoice::Any;
    bool commissionAgentsOnly = false; // the persons who are commission agents
    DocumentKey document = {}; // the document picked for (a list of document lines leaves its lines out)
    QString lineKinds = {}; // which document lines a list of them offers (its own names; empty: its last)
    QString role = {}; // what the partner is chosen as ("client", "furnizor"...), shown by the partner list
    Value articol = {}; // an article's rows (its serial numbers); the model a new article copies (components)
    QString functie = {}; // fixed accounts of this function (a LIKE pattern; empty: all)
};

// The row the operator chose, as the list had it when "Ok" was pressed:
// every field of that row by its lower-case name.
class PickedRow {
public:
    PickedRow() = default;
    explicit PickedRow(QHash<QString, Value> fields) : m_fields(std::move(fields)) {}
    // The row of `ds` (its current row; every field).
    static PickedRow of(const Dataset& ds);
    // Row `row` of a query's result (every column).
    static PickedRow of(const Result& r, int row);

    bool has(const QString& field) const { return m_fields.contains(field.toLower()); }
    // A field of the chosen row; null when the list has no such field.
    Value value(const QString& field) const { return m_fields.value(field.toLower()); }
    void set(const QString& field, const Value& v) { m_fields.insert(field.toLower(), v); }
    const QHash<QString, Value>& fields() const { return m_fields; }

private:
    QHash<QString, Value> m_fields;
};

// The contract of a list that answers a pick.
class PickList {
public:
    virtual ~PickList() = default;
    // Shown modally for one choice under `params`; the chosen row, or nothing
    // when the operator closed the list without one.
    virtual std::optional<PickedRow> pickRow(const PickParams& params) = 0;
    // A key the operator typed or scanned instead of choosing a row: the row
    // "Ok" would answer for that key under `params` (the same fields and
    // values), nothing when the list holds no row of it. A list that answers
    // typed keys says so; the others keep the defaults.
    virtual bool answersTypedKeys() const { return false; }
    virtual std::optional<PickedRow> rowOfKey(const PickParams& params, const Value& key) {
        (void)params;
        (void)key;
        return std::nullopt;
    }
    // A value the operator typed into a box that has this list's "..."
    // instead of choosing a row: the row "Ok" would answer among the rows the
    // list offers under `params` whose `column` holds that value (the same
    // fields and values), nothing when it offers none. A list that answers
    // typed values says so; the others keep the defaults.
    virtual bool answersTypedValues() const { return false; }
    virtual std::optional<PickedRow> rowWhere(const PickParams& params, const QString& column, const Value& value) {
        (void)params;
        (void)column;
        (void)value;
        return std::nullopt;
    }
};

struct PickRequest {
    KeyOf<PickList> list;
    PickParams params = {};
};

// The list of the request, asked for a row.
std::optional<PickedRow> pick(const PickRequest& request);

// Whether the list of the request answers typed keys (PickList::rowOfKey).
bool answersTypedKeys(const PickRequest& request);
// The list of the request, asked for the row of a typed key.
std::optional<PickedRow> pickByKey(const PickRequest& request, const Value& key);
// Whether the list of the request answers typed values (PickList::rowWhere).
bool answersTypedValues(const PickRequest& request);
// The list of the request, asked for its row whose `column` holds a typed value.
std::optional<PickedRow> pickWhere(const PickRequest& request, const QString& column, const Value& value);

// When a copied field is written.
enum class CopyWhen { Always, SourceNotEmpty, TargetEmpty };

struct PickCopy {
    PickCopy(QString from, QString to, CopyWhen when = CopyWhen::Always)
        : from(std::move(from)), to(std::move(to)), when(when) {}
    PickCopy(const char* from, const char* to, CopyWhen when = CopyWhen::Always)
        : PickCopy(QString::fromLatin1(from), QString::fromLatin1(to), when) {}
    QString from, to; // field of the chosen row, field of the caller's row
    CopyWhen when = CopyWhen::Always;
};

// Copies the chosen row's fields into `target`'s current row (put in edit
// first) as `copy` says.
void copyPicked(const PickedRow& row, const QList<PickCopy>& copy, Dataset& target);

// The part of a document editor a picker belongs to (None: a list's grid).
enum class DocPart { None, Header, Lines };

// A "..." bound to a list: on the `field` of `part` (a grid column or a
// header box) of a window of family `Site`. The window's family runs it the
// one way: `refuse` (a text: shown, nothing opens), the request, the list's
// answer, `allowed` (the operator's right), the row put in edit, the copy,
// then `after`; `afterCancel` when the list closed without a choice. A
// picker opened from a pending row is the normal road: the pending edit is
// kept and the chosen values land in it.
template <class Site>
struct Picker {
    DocPart part = DocPart::None;
    QString field;
    std::function<PickRequest(Site&)> request;
    QList<PickCopy> copy;
    std::function<QString(const Site&)> refuse = nullptr;
    std::function<bool(const OperatorProfile&)> allowed = nullptr;
    std::function<void(Site&, const PickedRow&)> after = nullptr;
    std::function<void(Site&)> afterCancel = nullptr;
};

// A picker on a fixed list without parameters.
template <class Site>
Picker<Site> listPicker(DocPart part, QString field, KeyOf<PickList> list, QList<PickCopy> copy) {
    Picker<Site> p;
    p.part = part;
    p.field = std::move(field);
    p.request = [list](Site&) { return PickRequest{list}; };
    p.copy = std::move(copy);
    return p;
}

} // namespace qir

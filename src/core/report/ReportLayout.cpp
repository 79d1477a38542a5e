/*
 * Turns the text of a report project into report structures and evaluates the expressions written
 * in it. A recursive-descent parser builds each expression into a tree of nodes. While a report is
 * produced, that tree is evaluated against a context holding the current row, the range of rows to
 * aggregate, the page numbers and the bound data. The project parser reads line by line, keeps the
 * open report and band as its state, and checks a report as a whole at its 'end'. Layout mistakes
 * are raised with file and line, so the current line number must be right whenever something is
 * refused. The rest finds the project's file and binds datasets and parameters by names compared
 * without regard to case.
 */
#include "core/report/ReportLayout.h"
#include "core/FileTexts.h"
#include "qir_paths.h"
#include "core/Dataset.h"
#include "core/grid/DisplayFormat.h"
#include "core/report/AmountInWords.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <functional>

namespace qir::report {

// The message is built twice because the standard exception keeps it as UTF-8 bytes while m_msg
// keeps the QString; file and line are also kept apart, so a caller can use them without parsing
// the text.
LayoutError::LayoutError(const QString& file, int line, const QString& what)
    : std::runtime_error(QStringLiteral("%1, linia %2: %3").arg(file).arg(line).arg(what).toStdString()),
      m_msg(QStringLiteral("%1, linia %2: %3").arg(file).arg(line).arg(what)), m_file(file), m_line(line) {}

// The style's marks are handed to the grid formatter. A decimal without a format is the special
// case: only its decimal mark is replaced here and no thousands are grouped, so 1234.50 reads
// 1234,50 with a comma style.
QString formatValue(const Value& v, const QString& format, NumberStyle style) {
    QString out = grid::formatValue(v, format, {style.thousands, style.decimal});
    if (format.isEmpty() && v.type() == FieldType::Decimal && style.decimal != u'.') out.replace(u'.', style.decimal);
    return out;
}

// ---- expressions -----------------------------------------------------------

namespace {

bool isNumeric(const Value& v) {
    switch (v.type()) {
        case FieldType::Int:
        case FieldType::BigInt:
        case FieldType::Decimal:
        case FieldType::Double:
            return true;
        default:
            return false;
    }
}

// The one conversion behind arithmetic, aggregates and the numeric functions. Text is accepted
// when it reads as a number once trimmed, and any other text raises a ReportError, which ends the
// evaluation. Callers test for null first and choose themselves what a null means.
Decimal toDecimal(const Value& v) {
    if (v.type() == FieldType::Double) return Decimal::fromDouble(v.asDouble(), 6);
    if (v.type() == FieldType::Text) {
        auto d = Decimal::tryParse(v.asString().trimmed());
        if (!d) throw ReportError(QStringLiteral("\"%1\" nu este un numar.").arg(v.asString()));
        return *d;
    }
    return v.asDecimal();
}

// The condition of iif(). Null is false, a number is true unless it is zero, and text is true
// unless it is empty, so the text '0' counts as true while the number 0 does not.
bool truthy(const Value& v) {
    if (v.isNull()) return false;
    if (v.type() == FieldType::Bool) return v.asBool();
    if (isNumeric(v)) return !toDecimal(v).isZero();
    return !v.asString().isEmpty();
}

struct Literal : Expr {
    Value v;
    explicit Literal(Value x) : v(std::move(x)) {}
    Value eval(const EvalContext&) const override { return v; }
};

// A column's value, written as a bare field name or as connection.field. A bare name reads the row
// being laid out; a name with a connection reads that dataset at its own position.
struct FieldRef : Expr {
    QString conn, name; // looked up at each use: a layout may be produced by several threads at once
    Value eval(const EvalContext& c) const override {
        const Dataset* ds = c.ds;
        int row = c.row;
        if (!conn.isEmpty()) {
            ds = c.data ? c.data->connection(conn) : nullptr;
            if (!ds) throw ReportError(QStringLiteral("Conexiunea de date %1 nu este legata.").arg(conn));
            // A named connection does not follow c.row: it gives its current record, or its first
            // row when it has no current one. With no rows at all the index becomes -1, which
            // yields a null value below. An aggregate over such a field therefore meets the same
            // value at every row.
            row = ds->recNo() >= 0 ? ds->recNo() : (ds->recordCount() > 0 ? 0 : -1);
        }
        if (!ds) throw ReportError(QStringLiteral("Campul %1 nu are o conexiune de date.").arg(name));
        const int col = ds->fieldIndex(name);
        // A missing column is an error even when the dataset has no rows, because this check comes
        // before the one on the row; only a row out of range quietly gives null.
        if (col < 0) throw ReportError(QStringLiteral("Campul %1 lipseste din datele raportului.").arg(name));
        if (row < 0 || row >= ds->recordCount()) return {};
        return ds->valueAt(row, col);
    }
};

// A parameter written as :name. One that was not given evaluates to null instead of raising an
// error, unlike a field that is missing.
struct ParamRef : Expr {
    QString name;
    Value eval(const EvalContext& c) const override { return c.data ? c.data->paramValue(name) : Value(); }
};

// Negation. Null stays null, and text that reads as a number is negated as a number.
struct Unary : Expr {
    ExprPtr a;
    Value eval(const EvalContext& c) const override {
        Value v = a->eval(c);
        if (v.isNull()) return {};
        return Value(-toDecimal(v));
    }
    void visit(const std::function<void(Expr&)>& f) override {
        f(*this);
        a->visit(f);
    }
};

// The four arithmetic operators, with '+' also joining texts. Both operands are evaluated before
// the operator is looked at, so an error in either one surfaces whatever the other holds.
struct Binary : Expr {
    QChar op;
    ExprPtr a, b;
    Value eval(const EvalContext& c) const override {
        Value x = a->eval(c), y = b->eval(c);
        // One text operand is enough to make '+' a join, even when that text holds digits: '1' + 2
        // gives the text 12, not 3. This must be tested before the null rules, or a text beside a
        // null would be converted to a number.
        if (op == u'+' && (x.type() == FieldType::Text || y.type() == FieldType::Text))
            return Value(formatValue(x, {}, c.numbers) + formatValue(y, {}, c.numbers));
        if (x.isNull() && y.isNull()) return {};
        // A single null operand counts as zero, so null + 5 is 5 and null * 5 is 0; only two nulls
        // give null.
        const Decimal dx = x.isNull() ? Decimal() : toDecimal(x), dy = y.isNull() ? Decimal() : toDecimal(y);
        switch (op.unicode()) {
            case '+':
                return Value(dx + dy);
            case '-':
                return Value(dx - dy);
            case '*':
                return Value(dx * dy);
            default:
                // Dividing by zero gives null, not an error, and so does dividing by a null, which
                // has just become zero.
                if (dy.isZero()) return {};
                return Value(Decimal::divide(dx, dy, 6).normalized());
        }
    }
    void visit(const std::function<void(Expr&)>& f) override {
        f(*this);
        a->visit(f);
        b->visit(f);
    }
};

// A function call. The parser has already checked the name and the number of arguments, so the
// code below indexes args without testing its size, and the last return can take any name not
// matched before it to be iif.
struct Call : Expr {
    QString fn;
    std::vector<ExprPtr> args;
    Value eval(const EvalContext& c) const override {
        if (fn == u"page") return Value(c.page);
        if (fn == u"pages") return Value(c.pages);
        if (fn == u"line") return Value(c.row - c.groupFirst + 1);
        if (fn == u"count") return Value(c.aggTo - c.aggFrom);
        if (fn == u"sum" || fn == u"min" || fn == u"max" || fn == u"runsum") {
            // The argument is evaluated once for each row of the range on a copy of the context in
            // which only the row changes. Page numbers, parameters and the aggregate range stay as
            // they were for the caller.
            EvalContext rc = c;
            Decimal acc;
            bool any = false;
            // runsum ignores the aggregate range and always starts at row 0, so it carries on
            // across groups. At row 4 it covers rows 0 to 4, since the upper bound is exclusive.
            const bool running = fn == u"runsum"; // from the first row to the current one
            const int from = running ? 0 : c.aggFrom, to = running ? c.row + 1 : c.aggTo;
            for (int r = from; r < to; ++r) {
                rc.row = r;
                const Value v = args[0]->eval(rc);
                if (v.isNull()) continue;
                const Decimal d = toDecimal(v);
                // The first value that is not null seeds the accumulator. Starting min from zero
                // would give 0 for the values 5 and 3; seeded, it goes from 5 to 3.
                if (!any)
                    acc = d;
                else if (fn == u"sum" || running)
                    acc += d;
                else if (fn == u"min" ? d < acc : d > acc)
                    acc = d;
                any = true;
            }
            // With no rows, or nulls only, sum and runsum print a zero, while min and max have no
            // meaningful answer and give null.
            if (!any) return fn == u"sum" || running ? Value(Decimal()) : Value();
            return Value(acc);
        }
        // The optional second argument is passed on as text, and a null amount is written out as
        // zero.
        if (fn == u"words") {
            const Value v = args[0]->eval(c);
            return Value(NumarInLitere(v.isNull() ? Decimal() : toDecimal(v),
                                       args.size() > 1 ? formatValue(args[1]->eval(c), {}) : QString()));
        }
        if (fn == u"plural") { // plural(n, 'document', 'documente'): "1 document", "3 documente", "20 de documente"
            const Value v = args[0]->eval(c);
            // The count is rounded to a whole number before the form is chosen, since the Romanian
            // rule below works on the last two digits; null counts as 0.
            const long long n = v.isNull() ? 0 : toDecimal(v).rounded(0, Decimal::Rounding::HalfEven).toLongLong();
            const QString one = formatValue(args[1]->eval(c), {}), many = formatValue(args[2]->eval(c), {});
            const long long last2 = (n < 0 ? -n : n) % 100;
            if (n == 1) return Value(QStringLiteral("1 ") + one);
            // Romanian puts "de" after a number whose last two digits are 00 or from 20 to 99. So
            // 19 and 101 go without it, 20, 100 and 120 take it, and 0 is excluded although its
            // last digits are 00.
            const bool de = n != 0 && (last2 == 0 || last2 >= 20);
            return Value(QStringLiteral("%1 %2%3").arg(n).arg(de ? QStringLiteral("de ") : QString(), many));
        }
        // The format is itself an expression, so it can come from a field or a parameter; it is
        // turned into text before being applied to the first argument.
        if (fn == u"format") return Value(formatValue(args[0]->eval(c), formatValue(args[1]->eval(c), {}), c.numbers));
        if (fn == u"upper") return Value(formatValue(args[0]->eval(c), {}, c.numbers).toUpper());
        if (fn == u"trim") return Value(formatValue(args[0]->eval(c), {}, c.numbers).trimmed());
        // iif
        return truthy(args[0]->eval(c)) ? args[1]->eval(c) : args[2]->eval(c);
    }
    // Passes this node and then its arguments to f, which is how a search reaches a call nested
    // inside another one.
    void visit(const std::function<void(Expr&)>& f) override {
        f(*this);
        for (auto& a : args) a->visit(f);
    }
};

// Recursive descent with one method for each level of precedence: sums call products, products
// call signs, signs call primary, and a parenthesis in primary starts again from sums. The index i
// is the only state that moves. Mistakes leave as std::invalid_argument, because no file or line
// is known here.
class ExprParser {
public:
    explicit ExprParser(const QString& t) : s(t) {}
    ExprPtr parse() {
        ExprPtr e = additive();
        skip();
        // A complete expression followed by anything but spaces is refused, so "a b" is an error
        // and not silently read as "a".
        if (i < s.size()) fail(QStringLiteral("caracter neasteptat '%1'").arg(s[i]));
        return e;
    }

private:
    // Held by reference, so the parser must not outlive the string it was given; parseExpression
    // uses it up within a single call.
    const QString& s;
    int i = 0;
    [[noreturn]] void fail(const QString& why) {
        throw std::invalid_argument(QStringLiteral("expresia \"%1\": %2").arg(s, why).toStdString());
    }
    void skip() {
        while (i < s.size() && s[i].isSpace()) ++i;
    }
    // Skips spaces even when the character is not found, so a failed attempt leaves i on the next
    // character that matters.
    bool eat(QChar ch) {
        skip();
        if (i < s.size() && s[i] == ch) {
            ++i;
            return true;
        }
        return false;
    }
    // Operands of `next` joined left to right by the operators `op1` and `op2`.
    ExprPtr leftJoined(char16_t op1, char16_t op2, ExprPtr (ExprParser::*next)()) {
        // The tree grows to the left: for 10 - 4 - 3 the first pass makes (10 - 4), which then
        // becomes the left operand of the second, giving 3. Recursing on the right side instead
        // would compute 10 - (4 - 3), which is 9.
        ExprPtr e = (this->*next)();
        for (;;) {
            skip();
            if (i < s.size() && (s[i] == op1 || s[i] == op2)) {
                auto b = std::make_shared<Binary>();
                b->op = s[i++];
                b->a = e;
                b->b = (this->*next)();
                e = b;
            } else
                return e;
        }
    }
    ExprPtr additive() { return leftJoined(u'+', u'-', &ExprParser::multiplicative); }
    ExprPtr multiplicative() { return leftJoined(u'*', u'/', &ExprParser::unary); }
    ExprPtr unary() {
        if (eat(u'-')) {
            auto u = std::make_shared<Unary>();
            // Calls itself so that repeated signs work: --5 is 5. The sign binds tighter than
            // multiplication, so -a * b is (-a) * b.
            u->a = unary();
            return u;
        }
        return primary();
    }
    QString ident() {
        const int st = i;
        while (i < s.size() && (s[i].isLetterOrNumber() || s[i] == u'_')) ++i;
        return s.mid(st, i - st);
    }
    // Reads one operand and decides by its first character: parenthesis, quoted text, number,
    // parameter, or a name that turns out to be a function or a field. A number must start with a
    // digit, so .5 is refused.
    ExprPtr primary() {
        skip();
        if (i >= s.size()) fail(QStringLiteral("expresia se termina prea devreme"));
        const QChar ch = s[i];
        if (ch == u'(') {
            ++i;
            ExprPtr e = additive();
            if (!eat(u')')) fail(QStringLiteral("lipseste ')'"));
            return e;
        }
        if (ch == u'\'') {
            QString t;
            ++i;
            for (;;) {
                if (i >= s.size()) fail(QStringLiteral("text neterminat"));
                if (s[i] == u'\'') {
                    // Two single quotes in a row stand for one quote inside the text, so 'a''b'
                    // gives a'b; a quote on its own ends the text.
                    if (i + 1 < s.size() && s[i + 1] == u'\'') {
                        t += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t += s[i++];
            }
            return std::make_shared<Literal>(Value(t));
        }
        if (ch.isDigit()) {
            const int st = i;
            while (i < s.size() && (s[i].isDigit() || s[i] == u'.')) ++i;
            auto d = Decimal::tryParse(s.mid(st, i - st));
            if (!d) fail(QStringLiteral("numar gresit \"%1\"").arg(s.mid(st, i - st)));
            return std::make_shared<Literal>(Value(*d));
        }
        if (ch == u':') {
            ++i;
            auto p = std::make_shared<ParamRef>();
            p->name = ident();
            if (p->name.isEmpty()) fail(QStringLiteral("lipseste numele parametrului dupa ':'"));
            return p;
        }
        if (ch.isLetter() || ch == u'_') {
            QString name = ident();
            skip();
            if (i < s.size() && s[i] == u'(') {
                ++i;
                auto c = std::make_shared<Call>();
                // Function names are compared in lower case when evaluated, so SUM(x) and sum(x)
                // are the same; messages keep the name as it was written.
                c->fn = name.toLower();
                skip();
                if (!eat(u')')) {
                    do c->args.push_back(additive());
                    while (eat(u','));
                    if (!eat(u')')) fail(QStringLiteral("lipseste ')' dupa argumentele lui %1").arg(name));
                }
                // The smallest and largest number of arguments for each function. A new function
                // needs an entry here as well as a branch in Call::eval; with the entry alone it
                // would fall through to the iif code and index arguments it may not have.
                static const QHash<QString, QPair<int, int>> arity = {
                    {"page", {0, 0}}, {"pages", {0, 0}}, {"line", {0, 0}},   {"count", {0, 0}},  {"sum", {1, 1}},
                    {"min", {1, 1}},  {"max", {1, 1}},   {"words", {1, 2}},  {"format", {2, 2}}, {"upper", {1, 1}},
                    {"trim", {1, 1}}, {"iif", {3, 3}},   {"runsum", {1, 1}}, {"plural", {3, 3}}};
                auto it = arity.find(c->fn);
                if (it == arity.end()) fail(QStringLiteral("functie necunoscuta %1").arg(name));
                if (int(c->args.size()) < it->first || int(c->args.size()) > it->second)
                    fail(QStringLiteral("numar gresit de argumente pentru %1").arg(name));
                return c;
            }
            auto f = std::make_shared<FieldRef>();
            // Spaces are allowed before the dot but not after it, because the field's name is read
            // directly from the next character.
            if (i < s.size() && s[i] == u'.') {
                ++i;
                f->conn = name;
                name = ident();
                if (name.isEmpty()) fail(QStringLiteral("lipseste campul dupa %1.").arg(f->conn));
            }
            f->name = name;
            return f;
        }
        fail(QStringLiteral("caracter neasteptat '%1'").arg(ch));
    }
};

} // namespace

ExprPtr parseExpression(const QString& text) { return ExprParser(text).parse(); }

// Walks the whole tree, so pages() is found at any depth, for example inside format() or a sum.
// Only pages() counts; page() is known while the pages are being laid out.
bool usesPageCount(Expr& e) {
    bool found = false;
    e.visit([&](Expr& n) {
        if (auto* c = dynamic_cast<Call*>(&n); c && c->fn == u"pages") found = true;
    });
    return found;
}

// ---- layout ----------------------------------------------------------------

const Band* Report::band(BandKind k) const {
    // Returns the first band of that kind, or null when the report has none. Group bands can occur
    // several times with different fields, so those are looked up with groupBand. The pointer goes
    // into the bands vector and is valid only while that vector is not changed.
    for (const Band& b : bands)
        if (b.kind == k) return &b;
    return nullptr;
}

// The grouping fields in the order in which their bands first appear, each listed once whatever
// its case. A header by=Client followed by a footer by=CLIENT gives one entry, spelled Client.
QStringList Report::groupFields() const {
    QStringList out;
    for (const Band& b : bands)
        if (b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter)
            if (!out.contains(b.groupBy, Qt::CaseInsensitive)) out << b.groupBy;
    return out;
}

const Band* Report::groupBand(BandKind k, const QString& field) const {
    for (const Band& b : bands)
        if (b.kind == k && b.groupBy.compare(field, Qt::CaseInsensitive) == 0) return &b;
    return nullptr;
}

// Looks through both places where an element holds expressions: the pieces inside a fixed text and
// the value of a field, bar code or image.
bool Report::needsPageCount() const {
    for (const Band& b : bands)
        for (const Element& e : b.elements) {
            for (const auto& p : e.parts)
                if (usesPageCount(*p)) return true;
            if (e.value && usesPageCount(*e.value)) return true;
        }
    return false;
}

// The reference points into this project, so the project must live as long as the report is used.
const Report& ReportProject::report(const QString& n) const {
    for (const Report& r : reports)
        if (r.name.compare(n, Qt::CaseInsensitive) == 0) return r;
    throw ReportError(QStringLiteral("Raportul %1 lipseste din proiectul %2.").arg(n, file));
}

QStringList ReportProject::reportNames() const {
    QStringList out;
    for (const Report& r : reports) out << r.name;
    return out;
}

namespace {

struct Token {
    QString key, value;
    bool hasValue = false;
};

// Reads a project one statement to a line. Statements take effect in the order in which they are
// written, and several copy or test settings made earlier in the same report, so the place of
// 'page' before labels and elements matters.
class ProjectParser {
public:
    ProjectParser(const QString& text, const QString& file) : m_text(text), m_file(file) {}

    ReportProject parse() {
        ReportProject p;
        p.file = m_file;
        p.name = QFileInfo(m_file).completeBaseName();
        const QStringList lines = m_text.split(u'\n');
        Report* rep = nullptr;
        Band* band = nullptr;
        for (int n = 0; n < lines.size(); ++n) {
            m_line = n + 1;
            QString raw = lines[n];
            // Only '\n' separates lines, so the '\r' left by Windows line endings is removed here.
            if (raw.endsWith(u'\r')) raw.chop(1);
            const std::vector<Token> toks = tokenize(raw);
            if (toks.empty()) continue;
            const QString kw = toks[0].key.toLower();
            if (toks[0].hasValue) fail(QStringLiteral("se astepta un cuvant cheie, nu \"%1=\"").arg(toks[0].key));
            if (kw == u"report") {
                if (rep) fail(QStringLiteral("raportul %1 nu este inchis cu 'end'").arg(rep->name));
                if (toks.size() < 2 || toks.size() > 3 || toks[1].hasValue ||
                    (toks.size() == 3 && (!toks[2].hasValue || toks[2].key.toLower() != u"title")))
                    fail(QStringLiteral("se astepta: report <nume> [title=\"<titlu>\"]"));
                for (const Report& r : p.reports)
                    if (r.name.compare(toks[1].key, Qt::CaseInsensitive) == 0)
                        fail(QStringLiteral("raportul %1 apare de doua ori").arg(r.name));
                p.reports.emplace_back();
                // The pointer goes into the vector that was just extended. It stays valid because
                // no other report can be added until 'end' has reset it to null.
                rep = &p.reports.back();
                rep->name = toks[1].key;
                if (toks.size() == 3) rep->title = toks[2].value;
                rep->file = m_file;
                rep->line = m_line;
                // The report's font is set before its other statements are read, so a 'page' line
                // without a font keeps it and elements always have one to copy.
                rep->font = QFont(QStringLiteral("DejaVu Sans"));
                rep->font.setPointSizeF(9);
                band = nullptr;
                continue;
            }
            if (!rep) fail(QStringLiteral("'%1' in afara unui raport").arg(toks[0].key));
            if (kw == u"end") {
                if (toks.size() != 1) fail(QStringLiteral("'end' nu are argumente"));
                finishReport(*rep);
                rep = nullptr;
                band = nullptr;
            } else if (kw == u"page") {
                pageLine(*rep, toks);
            } else if (kw == u"data") {
                if (toks.size() != 2 || toks[1].hasValue) fail(QStringLiteral("se astepta: data <conexiune>"));
                rep->data = toks[1].key;
            } else if (kw == u"labels") {
                labelsLine(*rep, toks);
            } else if (kw == u"columns") {
                Attrs a(this, toks, 1);
                rep->columns = int(a.number(QStringLiteral("count"), 1));
                rep->columnGap = a.number(QStringLiteral("gap"), 0);
                a.done();
                if (rep->columns < 1 || rep->columns > 20) fail(QStringLiteral("numar de coloane gresit"));
            } else if (kw == u"band") {
                rep->bands.push_back(bandLine(toks));
                // Taken again after every push_back, since adding a band may move the earlier ones
                // in memory.
                band = &rep->bands.back();
            } else if (kw == u"text" || kw == u"field" || kw == u"line" || kw == u"box" || kw == u"image" ||
                       kw == u"barcode") {
                if (!band) fail(QStringLiteral("elementul '%1' nu este intr-o banda").arg(kw));
                band->elements.push_back(elementLine(*rep, kw, toks));
            } else {
                fail(QStringLiteral("cuvant cheie necunoscut '%1'").arg(toks[0].key));
            }
        }
        if (rep) {
            // The error is placed on the last line that is not blank, which is more useful than
            // the empty end of the file.
            m_line = int(lines.size());
            while (m_line > 1 && lines[m_line - 1].trimmed().isEmpty()) --m_line;
            fail(QStringLiteral("raportul %1 nu este inchis cu 'end'").arg(rep->name));
        }
        return p;
    }

    [[noreturn]] void fail(const QString& why) const { throw LayoutError(m_file, m_line, why); }

    // key=value attributes of one statement, each used at most once.
    struct Attrs {
        const ProjectParser* p;
        QHash<QString, QString> values;
        QStringList flags, positional;
        QSet<QString> used;
        // Sorts the tokens into key=value pairs, quoted texts and bare words. The leading quote
        // kept by tokenize is what marks a quoted text, and it is removed here. Keys and bare
        // words are lowered, values keep their case.
        Attrs(const ProjectParser* pp, const std::vector<Token>& toks, int from) : p(pp) {
            for (size_t k = size_t(from); k < toks.size(); ++k) {
                const QString key = toks[k].key.toLower();
                if (toks[k].hasValue) {
                    if (values.contains(key)) p->fail(QStringLiteral("atributul %1 apare de doua ori").arg(key));
                    values.insert(key, toks[k].value);
                } else if (toks[k].key.startsWith(u'"'))
                    positional << toks[k].key.mid(1);
                else
                    flags << key;
            }
        }
        bool has(const QString& k) const { return values.contains(k); }
        QString text(const QString& k, const QString& def = {}) {
            // Reading an attribute also marks it as known to this statement, whether it was
            // written or not; done() depends on that.
            used << k;
            return values.value(k, def);
        }
        double number(const QString& k, double def) {
            used << k;
            if (!values.contains(k)) return def;
            bool ok = false;
            const double v = values[k].toDouble(&ok);
            if (!ok) p->fail(QStringLiteral("%1=%2 nu este un numar").arg(k, values[k]));
            return v;
        }
        double required(const QString& k) {
            if (!values.contains(k)) p->fail(QStringLiteral("lipseste atributul %1").arg(k));
            return number(k, 0);
        }
        bool flag(const QString& k) {
            used << k;
            return flags.contains(k);
        }
        // Refuses whatever the statement did not ask for, so it must be called after every
        // attribute has been read. A statement that reads an attribute only in some cases thereby
        // forbids it in the others: fill= on a text element is reported as unknown.
        void done() {
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                if (!used.contains(it.key())) p->fail(QStringLiteral("atribut necunoscut %1").arg(it.key()));
            for (const QString& f : flags)
                if (!used.contains(f)) p->fail(QStringLiteral("cuvant necunoscut %1").arg(f));
        }
    };

private:
    QString m_text, m_file;
    int m_line = 0;

    // Splits a line into words, key=value pairs and "quoted texts" (a quoted
    // text is returned as a word starting with '"'). '#' outside quotes ends the line.
    std::vector<Token> tokenize(const QString& line) const {
        std::vector<Token> out;
        int i = 0;
        const int n = line.size();
        auto quoted = [&](int& j) {
            QString t;
            ++j; // opening quote
            for (;;) {
                if (j >= n) fail(QStringLiteral("ghilimele neinchise"));
                if (line[j] == u'\\' && j + 1 < n) {
                    t += line[j + 1];
                    j += 2;
                    continue;
                }
                if (line[j] == u'"') {
                    ++j;
                    return t;
                }
                t += line[j++];
            }
        };
        while (i < n) {
            if (line[i].isSpace()) {
                ++i;
                continue;
            }
            // '#' starts a comment only where a new token would begin. Inside a word or a value it
            // is an ordinary character, which is what lets color=#ff0000 be written without
            // quotes.
            if (line[i] == u'#') break;
            Token t;
            if (line[i] == u'"') {
                t.key = u'"' + quoted(i);
            } else {
                const int st = i;
                while (i < n && !line[i].isSpace() && line[i] != u'=' && line[i] != u'"') ++i;
                t.key = line.mid(st, i - st);
                if (i < n && line[i] == u'=') {
                    ++i;
                    t.hasValue = true;
                    if (i < n && line[i] == u'"')
                        t.value = quoted(i);
                    else {
                        const int vs = i;
                        while (i < n && !line[i].isSpace()) ++i;
                        t.value = line.mid(vs, i - vs);
                    }
                } else if (i < n && line[i] == u'"')
                    fail(QStringLiteral("lipseste un spatiu inainte de ghilimele"));
            }
            out.push_back(t);
        }
        return out;
    }

    void pageLine(Report& r, const std::vector<Token>& toks) {
        Attrs a(this, toks, 1);
        const QString size = a.text(QStringLiteral("size"), QStringLiteral("A4")).toUpper();
        if (size == u"A4")
            r.pageSize = {210, 297};
        else if (size == u"A6")
            r.pageSize = {105, 148};
        else if (size == u"A5")
            r.pageSize = {148, 210};
        else if (size == u"A3")
            r.pageSize = {297, 420};
        else if (size == u"LETTER")
            r.pageSize = {215.9, 279.4};
        else {
            // A custom size such as 100x50 arrives here in upper case, hence the split on 'X'.
            // With other than two parts both flags stay false and the size is refused.
            const QStringList wh = size.split(u'X');
            bool ok1 = false, ok2 = false;
            if (wh.size() == 2) r.pageSize = {wh[0].toDouble(&ok1), wh[1].toDouble(&ok2)};
            if (!ok1 || !ok2 || r.pageSize.width() <= 0 || r.pageSize.height() <= 0)
                fail(QStringLiteral("marime de pagina necunoscuta %1 (A4, A5, A6, A3, Letter sau <latime>x<inaltime>)")
                         .arg(size));
        }
        const QString orient = a.text(QStringLiteral("orientation"), QStringLiteral("portrait")).toLower();
        if (orient == u"landscape")
            r.pageSize.transpose();
        else if (orient != u"portrait")
            fail(QStringLiteral("orientare necunoscuta %1").arg(orient));
        if (a.has(QStringLiteral("margins"))) {
            const QStringList m = a.text(QStringLiteral("margins")).split(u',');
            QList<double> v;
            for (const QString& s : m) {
                bool ok = false;
                v << s.toDouble(&ok);
                if (!ok) fail(QStringLiteral("margini gresite"));
            }
            if (v.size() == 1)
                r.margins = {v[0], v[0], v[0], v[0]};
            else if (v.size() == 4)
                r.margins = {v[0], v[1], v[2], v[3]};
            else
                fail(QStringLiteral("margins= are una sau patru valori (stanga,sus,dreapta,jos)"));
        }
        r.font.setFamily(a.text(QStringLiteral("font"), r.font.family()));
        r.font.setPointSizeF(a.number(QStringLiteral("fontsize"), r.font.pointSizeF()));
        // A 'page' line without numbers= sets the Romanian style.
        const QString numbers = a.text(QStringLiteral("numbers"), QStringLiteral("ro")).toLower();
        if (numbers == u"ro")
            r.numbers = NumberStyle{};
        else if (numbers == u"en")
            r.numbers = NumberStyle{u',', u'.'};
        else
            fail(QStringLiteral("numbers= este ro (6.750.271,92) sau en (6,750,271.92), nu %1").arg(numbers));
        a.done();
        // Checked last, when size, orientation and margins are all settled: on an A4 portrait
        // page, left and right margins of 105 mm each already leave no width.
        if (r.pageSize.width() <= r.margins.left() + r.margins.right() ||
            r.pageSize.height() <= r.margins.top() + r.margins.bottom())
            fail(QStringLiteral("marginile nu lasa loc pe pagina"));
    }

    void labelsLine(Report& r, const std::vector<Token>& toks) {
        Attrs a(this, toks, 1);
        LabelSheet& l = r.labels;
        l.across = int(a.required(QStringLiteral("across")));
        l.down = int(a.required(QStringLiteral("down")));
        l.width = a.required(QStringLiteral("width"));
        l.height = a.required(QStringLiteral("height"));
        l.gapX = a.number(QStringLiteral("gapx"), 0);
        l.gapY = a.number(QStringLiteral("gapy"), 0);
        // The sheet starts at the page margins unless told otherwise. The margins and the page
        // size are taken as they stand now, so 'page' has to come before 'labels' for both the
        // defaults and the fit check.
        l.left = a.number(QStringLiteral("left"), r.margins.left());
        l.top = a.number(QStringLiteral("top"), r.margins.top());
        a.done();
        if (l.across < 1 || l.down < 1 || l.width <= 0 || l.height <= 0)
            fail(QStringLiteral("eticheta are nevoie de across, down, width, height pozitive"));
        // There is one gap fewer than there are labels. Three labels of 70 mm with no gap and
        // left=0 fill the 210 mm of an A4 page exactly; the 0.01 mm allowance keeps rounding in
        // such sums from refusing them.
        if (l.left + l.across * l.width + (l.across - 1) * l.gapX > r.pageSize.width() + 0.01 ||
            l.top + l.down * l.height + (l.down - 1) * l.gapY > r.pageSize.height() + 0.01)
            fail(QStringLiteral("etichetele nu incap pe pagina"));
    }

    Band bandLine(const std::vector<Token>& toks) {
        if (toks.size() < 2 || toks[1].hasValue) fail(QStringLiteral("se astepta: band <tip> height=<mm>"));
        static const QHash<QString, BandKind> kinds = {{"title", BandKind::Title},
                                                       {"pageheader", BandKind::PageHeader},
                                                       {"groupheader", BandKind::GroupHeader},
                                                       {"detail", BandKind::Detail},
                                                       {"groupfooter", BandKind::GroupFooter},
                                                       {"summary", BandKind::Summary},
                                                       {"pagefooter", BandKind::PageFooter}};
        auto it = kinds.find(toks[1].key.toLower());
        if (it == kinds.end()) fail(QStringLiteral("tip de banda necunoscut %1").arg(toks[1].key));
        Band b;
        b.kind = *it;
        b.line = m_line;
        Attrs a(this, toks, 2);
        b.height = a.required(QStringLiteral("height"));
        b.grow = a.flag(QStringLiteral("grow"));
        b.keepTogether = a.flag(QStringLiteral("keeptogether"));
        // by= is read only for the group bands, so writing it on another band is refused by
        // done(); a group band without it is refused here.
        if (b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter) {
            b.groupBy = a.text(QStringLiteral("by"));
            if (b.groupBy.isEmpty()) fail(QStringLiteral("banda de grup are nevoie de by=<camp>"));
        }
        a.done();
        // Zero is allowed: such a band takes no height of its own.
        if (b.height < 0) fail(QStringLiteral("inaltime negativa"));
        return b;
    }

    struct NamedAlignment {
        const char16_t* name;
        Qt::AlignmentFlag flag;
    };
    // The flag named `name` among three (an empty name is the first); refused as `what` otherwise.
    static Qt::AlignmentFlag alignmentNamed(const QString& name, const NamedAlignment (&names)[3], const char* what,
                                            const ProjectParser* p) {
        if (name.isEmpty()) return names[0].flag;
        for (const NamedAlignment& n : names)
            if (name == n.name) return n.flag;
        p->fail(QStringLiteral("%1 necunoscuta %2").arg(QLatin1String(what), name));
    }
    static Qt::Alignment alignment(const QString& h, const QString& v, const ProjectParser* p) {
        const Qt::Alignment a = alignmentNamed(
            h, {{u"left", Qt::AlignLeft}, {u"center", Qt::AlignHCenter}, {u"right", Qt::AlignRight}}, "aliniere", p);
        return a |
               alignmentNamed(v, {{u"top", Qt::AlignTop}, {u"middle", Qt::AlignVCenter}, {u"bottom", Qt::AlignBottom}},
                              "aliniere verticala", p);
    }

    // Adds the file and line that the expression parser does not know. The message travels as
    // UTF-8 in the standard exception and is converted back the same way.
    ExprPtr expr(const QString& text) {
        try {
            return parseExpression(text);
        } catch (const std::invalid_argument& e) {
            fail(QString::fromUtf8(e.what()));
        }
    }

    // Reads one element of a band. The attributes common to all kinds come first, then those of
    // its own kind, and done() refuses what is left, so the font and alignment words are accepted
    // on every kind, lines and boxes included.
    Element elementLine(const Report& r, const QString& kw, const std::vector<Token>& toks) {
        Element e;
        e.line = m_line;
        Attrs a(this, toks, 1);
        if (kw == u"line") {
            e.kind = ElementKind::Line;
            // A line is given by its two ends and kept as a start and a vector: x1=60 and x2=10
            // give w = -50. Its w and h may therefore be zero or negative, which the other kinds
            // are refused.
            e.x = a.required(QStringLiteral("x1"));
            e.y = a.required(QStringLiteral("y1"));
            e.w = a.required(QStringLiteral("x2")) - e.x; // the vector to the other end
            e.h = a.required(QStringLiteral("y2")) - e.y;
        } else {
            e.x = a.required(QStringLiteral("x"));
            e.y = a.required(QStringLiteral("y"));
            e.w = a.required(QStringLiteral("w"));
            e.h = a.required(QStringLiteral("h"));
            if (e.w <= 0 || e.h <= 0) fail(QStringLiteral("w si h trebuie sa fie pozitive"));
        }
        // The font is copied at this point, so a 'page' line further down no longer changes this
        // element.
        e.font = r.font;
        if (a.has(QStringLiteral("font"))) e.font.setFamily(a.text(QStringLiteral("font")));
        e.font.setPointSizeF(a.number(QStringLiteral("size"), r.font.pointSizeF()));
        e.font.setBold(a.flag(QStringLiteral("bold")));
        e.font.setItalic(a.flag(QStringLiteral("italic")));
        e.font.setUnderline(a.flag(QStringLiteral("underline")));
        e.align =
            alignment(a.text(QStringLiteral("align")).toLower(), a.text(QStringLiteral("valign")).toLower(), this);
        e.wrap = a.flag(QStringLiteral("wrap"));
        if (a.has(QStringLiteral("color"))) {
            e.color = QColor::fromString(a.text(QStringLiteral("color")));
            if (!e.color.isValid()) fail(QStringLiteral("culoare necunoscuta"));
        }
        // width= is the thickness of the pen; the element's own width is w=.
        e.penWidth = a.number(QStringLiteral("width"), 0.2);
        if (kw == u"text") {
            e.kind = ElementKind::Text;
            if (a.positional.size() != 1) fail(QStringLiteral("textul fix se scrie o data, intre ghilimele"));
            splitText(a.positional[0], e);
        } else if (kw == u"field" || kw == u"barcode" || kw == u"image") {
            e.kind = kw == u"field" ? ElementKind::Field : kw == u"barcode" ? ElementKind::Barcode : ElementKind::Image;
            // An image comes either from a file or from an expression. With file= given, value= is
            // not read, so writing both is refused by done().
            if (kw == u"image" && a.has(QStringLiteral("file")))
                e.imageFile = a.text(QStringLiteral("file"));
            else {
                const QString v = a.text(QStringLiteral("value"));
                if (v.isEmpty()) fail(QStringLiteral("lipseste value=\"<expresie>\""));
                e.value = expr(v);
            }
            e.format = a.text(QStringLiteral("format"));
            if (kw == u"barcode") {
                static const QHash<QString, BarcodeType> types = {{"ean13", BarcodeType::Ean13},
                                                                  {"ean8", BarcodeType::Ean8},
                                                                  {"code128", BarcodeType::Code128},
                                                                  {"qr", BarcodeType::Qr},
                                                                  {"auto", BarcodeType::Auto}};
                const QString t = a.text(QStringLiteral("type")).toLower();
                // The type has no default: a bar code without type= fails here too, with an empty
                // name in the message.
                if (!types.contains(t))
                    fail(QStringLiteral("tip de cod de bare necunoscut '%1' (ean13, ean8, code128, qr, auto)").arg(t));
                e.barcode = types[t];
                e.barcodeText = !a.flag(QStringLiteral("notext"));
            }
        } else if (kw == u"box") {
            e.kind = ElementKind::Box;
            if (a.has(QStringLiteral("fill"))) {
                e.fill = QColor::fromString(a.text(QStringLiteral("fill")));
                if (!e.fill.isValid()) fail(QStringLiteral("culoare necunoscuta"));
            }
        }
        a.done();
        if (!a.positional.isEmpty() && kw != u"text") fail(QStringLiteral("text in plus pe linie"));
        return e;
    }

    // "Pagina {page()} din {pages()}" -> literal pieces and expressions.
    void splitText(const QString& t, Element& e) {
        QString cur;
        for (int i = 0; i < t.size(); ++i) {
            if (t[i] == u'{') {
                if (i + 1 < t.size() && t[i + 1] == u'{') {
                    cur += u'{';
                    ++i;
                    continue;
                }
                // The expression ends at the first '}', even one inside quotes, so an expression
                // cannot contain that character.
                const int close = t.indexOf(u'}', i);
                if (close < 0) fail(QStringLiteral("lipseste '}' in text"));
                e.literal.push_back(cur);
                cur.clear();
                e.parts.push_back(expr(t.mid(i + 1, close - i - 1)));
                i = close;
            } else if (t[i] == u'}' && i + 1 < t.size() && t[i + 1] == u'}') {
                cur += u'}';
                ++i;
            } else
                cur += t[i];
        }
        e.literal.push_back(cur);
    }

    // The checks that need the whole report, made when 'end' is read. Before each refusal tied to
    // a band or element, m_line is moved back to it, since otherwise the message would point at
    // the 'end' line.
    void finishReport(Report& r) {
        if (r.labels.across > 0 && r.columns > 1) fail(QStringLiteral("etichetele si coloanele nu merg impreuna"));
        for (const Band& b : r.bands) {
            // A band also counts itself, so 1 is the normal result and 2 a duplicate. Group bands
            // are duplicates only when they share both kind and field, so headers for several
            // fields can stand together.
            int same = 0;
            for (const Band& o : r.bands)
                if (o.kind == b.kind && o.groupBy.compare(b.groupBy, Qt::CaseInsensitive) == 0) ++same;
            if (same > 1) {
                m_line = b.line;
                fail(QStringLiteral("banda apare de doua ori"));
            }
            // A group may have a header without a footer but not the reverse.
            if (b.kind == BandKind::GroupFooter && !r.groupBand(BandKind::GroupHeader, b.groupBy)) {
                m_line = b.line;
                fail(QStringLiteral("subsolul de grup by=%1 nu are antet de grup").arg(b.groupBy));
            }
            if ((b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter || b.kind == BandKind::Detail) &&
                r.data.isEmpty()) {
                m_line = b.line;
                fail(QStringLiteral("banda de date fara 'data <conexiune>'"));
            }
            // The width an element may reach: the label on a label sheet, otherwise the page
            // without its side margins. With 10 mm margins on A4 that is 190 mm, so x=150 w=40
            // fits and x=150 w=41 is refused. Lines are not checked.
            const double room =
                r.labels.across ? r.labels.width : (r.pageSize.width() - r.margins.left() - r.margins.right());
            for (const Element& el : b.elements)
                if (el.kind != ElementKind::Line && el.x + el.w > room + 0.01) {
                    m_line = el.line;
                    fail(QStringLiteral("elementul iese din pagina"));
                }
        }
    }
};

} // namespace

ReportProject parseProject(const QString& text, const QString& file) { return ProjectParser(text, file).parse(); }

// Reads the file as UTF-8. A file that cannot be opened is a ReportError, while mistakes in its
// text are LayoutErrors carrying this path.
ReportProject loadProjectFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(
            QStringLiteral("Proiectul de rapoarte %1 nu poate fi citit: %2").arg(path, fileFailureReason(f)));
    return parseProject(QString::fromUtf8(f.readAll()), path);
}

static const char* kFolderSetting = "Reports/Folder";

// The first answer wins: the environment variable, then the saved setting, then a folder found
// relative to the program, and last the source tree. The first two are returned without checking
// that the folder exists.
QString reportFolder() {
    const QString env = qEnvironmentVariable("QIR_RPT_FOLDER");
    if (!env.isEmpty()) return env;
    const QString set = QSettings().value(QLatin1String(kFolderSetting)).toString();
    if (!set.isEmpty()) return set;
    // The program's own folder is known only once an application object exists, so that step is
    // left out without one.
    if (QCoreApplication::instance()) {
        const QDir app(QCoreApplication::applicationDirPath());
        for (const QString& rel : {QStringLiteral("rpt_qir"), QStringLiteral("../share/rivizuvoz/rpt_qir")})
            if (app.exists(rel)) return QDir::cleanPath(app.filePath(rel));
    }
    return QStringLiteral(QIR_SOURCE_DIR "/rpt_qir");
}

void setReportFolder(const QString& folder) { QSettings().setValue(QLatin1String(kFolderSetting), folder); }

ReportProject loadProject(const QString& project) {
    return loadProjectFile(QDir(reportFolder()).filePath(project + QStringLiteral(".rpt")));
}

// ---- data ------------------------------------------------------------------

ReportData& ReportData::bind(const QString& connection, const Dataset* ds) {
    // Only the pointer is kept, so the dataset must outlive every use of this data. Binding the
    // same name again, in any case, replaces the earlier dataset.
    connections.insert(connection.toLower(), ds);
    return *this;
}

// Sets a parameter, replacing the value when the name is already there in any case, so each name
// occurs once and keeps its first spelling. It returns the object so that calls can be chained.
ReportData& ReportData::param(const QString& name, const Value& v) {
    for (auto& p : params)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            p.second = v;
            return *this;
        }
    params.emplace_back(name, v);
    return *this;
}

// Gives null for a name that was not bound; field references turn that into an error naming the
// connection.
const Dataset* ReportData::connection(const QString& name) const { return connections.value(name.toLower()); }

Value ReportData::paramValue(const QString& name) const {
    for (const auto& p : params)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) return p.second;
    return {};
}

} // namespace qir::report

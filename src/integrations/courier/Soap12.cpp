/*
 * Builds request bytes and turns answers back into an element tree. A Writer opens Envelope, Body
 * and the operation on construction, takes the members through begin(), text() and end(), and must
 * be closed by finish() before its bytes are complete. On the way back, readTree() parses the
 * whole answer, readBody() picks the first element inside Body, and faultText() builds on that
 * choice.
 */
#include "integrations/courier/Soap12.h"
#include <QXmlStreamReader>

namespace qir::soap12 {

QByteArray contentType(const QString& action) {
    return "application/soap+xml; charset=utf-8; action=\"" + action.toUtf8() + "\"";
}

Writer::Writer(const QString& ns, const QString& operation) : m_w(std::make_unique<QXmlStreamWriter>(&m_out)) {
    m_w->writeStartDocument();
    m_w->writeNamespace(QString::fromLatin1(kEnvelopeNamespace), QStringLiteral("soap"));
    m_w->writeStartElement(QString::fromLatin1(kEnvelopeNamespace), QStringLiteral("Envelope"));
    m_w->writeStartElement(QString::fromLatin1(kEnvelopeNamespace), QStringLiteral("Body"));
    // Declared before the operation starts, so the unprefixed elements of begin() and text() fall
    // in the service's namespace too.
    m_w->writeDefaultNamespace(ns);
    m_w->writeStartElement(ns, operation);
}

void Writer::begin(const QString& name) { m_w->writeStartElement(name); }
void Writer::end() { m_w->writeEndElement(); }
void Writer::text(const QString& name, const QString& value) { m_w->writeTextElement(name, value); }

QByteArray Writer::finish() {
    m_w->writeEndDocument(); // closes the operation, Body and Envelope
    return m_out;
}

// A direct child wins over a deeper one; then the subtrees are tried in document order. The
// pointer leads into this node's own list, so the tree must outlive it.
const Node* Node::child(const QString& n, bool deep) const {
    for (const Node& c : children)
        if (c.name == n) return &c;
    if (deep)
        for (const Node& c : children)
            if (const Node* f = c.child(n, true)) return f;
    return nullptr;
}

QList<const Node*> Node::all(const QString& n) const {
    QList<const Node*> out;
    for (const Node& c : children)
        if (c.name == n) out << &c;
    return out;
}

QString Node::value(const QString& n) const {
    const Node* c = child(n);
    return c ? c->text : QString();
}

namespace {
std::optional<Node> readTree(const QByteArray& xml) {
    QXmlStreamReader r(xml);
    QList<Node> stack;
    std::optional<Node> root;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            stack.append(Node{r.name().toString(), {}, {}});
        } else if (r.isCharacters() && !stack.isEmpty()) {
            stack.last().text += r.text();
        } else if (r.isEndElement() && !stack.isEmpty()) {
            Node n = stack.takeLast();
            // Blanks between child elements are dropped as indentation; a leaf keeps its blanks.
            n.text = n.text.trimmed().isEmpty() && !n.children.isEmpty() ? QString() : n.text;
            if (stack.isEmpty())
                root = n;
            else
                stack.last().children.append(n);
        }
    }
    // An answer cut off or malformed after some elements gives no tree at all, not a partial one.
    if (r.hasError() || !root) return std::nullopt;
    return root;
}
} // namespace

std::optional<Node> readBody(const QByteArray& xml) {
    const std::optional<Node> env = readTree(xml);
    if (!env || env->name != QLatin1String("Envelope")) return std::nullopt;
    const Node* body = env->child(QStringLiteral("Body"));
    if (!body || body->children.isEmpty()) return std::nullopt;
    return body->children.first();
}

// std::nullopt means no fault; an empty string means a fault that carries neither Reason/Text nor
// faultstring.
std::optional<QString> faultText(const QByteArray& xml) {
    const std::optional<Node> first = readBody(xml);
    if (!first || first->name != QLatin1String("Fault")) return std::nullopt;
    if (const Node* reason = first->child(QStringLiteral("Reason")))
        if (const Node* t = reason->child(QStringLiteral("Text"))) return t->text.trimmed();
    if (const Node* s = first->child(QStringLiteral("faultstring"))) return s->text.trimmed();
    return QString();
}

} // namespace qir::soap12

#pragma once
// SOAP 1.2 messages (document/literal, UTF-8) as the couriers' web services
// take them: a writer of one operation's request in the service's
// namespace, and a reader of the answer as a small element tree (local
// names, namespaces dropped) with the fault's text when the service raised one.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QXmlStreamWriter>
#include <memory>
#include <optional>

namespace qir::soap12 {

inline constexpr const char* kEnvelopeNamespace = "http://www.w3.org/2003/05/soap-envelope";

// The content type of a request: the action travels in it.
QByteArray contentType(const QString& action);

// Writes <Envelope><Body><operation xmlns=namespace> ... and closes them in finish().
class Writer {
public:
    Writer(const QString& ns, const QString& operation);
    void begin(const QString& name);
    void end();
    void text(const QString& name, const QString& value);
    QByteArray finish();

private:
    QByteArray m_out;
    std::unique_ptr<QXmlStreamWriter> m_w;
};

struct Node {
    QString name; // local name
    QString text; // the text directly inside
    QList<Node> children;
    // The first child named so (any depth when `deep`), or nullptr.
    const Node* child(const QString& n, bool deep = false) const;
    QList<const Node*> all(const QString& n) const; // the direct children named so
    QString value(const QString& n) const; // a direct child's text, empty when absent
};

// The Body's first element; std::nullopt when the answer is no SOAP envelope.
std::optional<Node> readBody(const QByteArray& xml);
// The fault's reason (SOAP 1.2 Reason/Text, or SOAP 1.1 faultstring), when the answer is a fault.
std::optional<QString> faultText(const QByteArray& xml);

} // namespace qir::soap12

#pragma once
// The registered SOAP service descriptions of the trade register and the
// other outside services: `QueryService` (companies of the trade register),
// `ServiceERPSoap` (exchange reports) and `WsQIR_ONRC` (company information).
//
// The remotable types are data: each TypeDef lists its members in
// declaration order (a derived type's own members after its base's), and a
// SoapObject holds the values of one type. Rules of the wire:
// - a member or parameter whose name ends in "_" travels without it;
// - an optional member is written only when it was set (specified);
//   the others are always written (an unset one with its empty value);
// - an `Array_Of_X` member travels as repeated elements of its own name;
// - a member of kind Xml is an XML fragment carried unparsed: read from the
//   element of its name (a data set's "schema") to the end of its owner, and
//   written back as it came, without an element of its own.
// The clients over them are in soap/RegisteredClients.h.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QXmlStreamReader;
class QXmlStreamWriter;

namespace qir::soap {

enum class Kind { String, Integer, Int64, Boolean, Double, DateTime, Object, Xml };

struct MemberDef {
    QString name; // the code's name (a trailing "_" is dropped on the wire)
    Kind kind = Kind::String;
    QString type; // Object: the type's name
    bool optional = false;
    bool array = false; // Array_Of_<type or kind>: repeated elements
    QString wireName() const;
};

struct TypeDef {
    QString service; // "QueryService", "ServiceERPSoap", "WsQIR_ONRC"
    QString name; // the code's name
    QString xmlName; // the name it is registered under
    QString base; // a remotable base type of the same service, or empty
    QList<MemberDef> own; // declared by the type itself
    bool fault = false;
};

// Every registered type of a service, in the order of its tables.
const QList<TypeDef>& registeredTypes(const QString& service);
const TypeDef* findType(const QString& service, const QString& name);
// The members of a type, its base's first.
QList<MemberDef> allMembers(const TypeDef& t);
// "name_" -> "name"
QString wireName(const QString& name);

class SoapObject;
using SoapObjectPtr = std::shared_ptr<SoapObject>;

// One member's value: a scalar (QVariant of QString, qint64, bool, double
// or QDateTime; an Xml fragment as its text), an object, or the elements of
// an array.
struct SoapValue {
    QVariant scalar;
    SoapObjectPtr object;
    QList<SoapValue> items;
};

class SoapObject {
public:
    explicit SoapObject(const TypeDef& type) : m_type(&type) {}
    static SoapObjectPtr make(const QString& service, const QString& type);
    const TypeDef& type() const { return *m_type; }

    // Setting a member marks it specified; an unknown member name throws.
    SoapObject& set(const QString& member, const QVariant& scalar);
    SoapObject& setObject(const QString& member, SoapObjectPtr o);
    SoapObject& setItems(const QString& member, const QList<SoapValue>& items);
    bool isSpecified(const QString& member) const { return m_values.contains(member); }
    QStringList specified() const; // in member order

    QVariant value(const QString& member) const { return m_values.value(member).scalar; }
    QString text(const QString& member) const { return value(member).toString(); }
    SoapObjectPtr object(const QString& member) const { return m_values.value(member).object; }
    QList<SoapValue> items(const QString& member) const { return m_values.value(member).items; }

    // Members in order, each written as an element of its wire name in
    // `ns` (empty: unqualified).
    void write(QXmlStreamWriter& w, const QString& ns) const;
    // Reads the children of the current element (the reader on its start)
    // up to its end; unknown elements are skipped, xsi:nil leaves a member
    // unset. A value that does not fit its kind throws SoapError(Answer).
    static SoapObjectPtr read(QXmlStreamReader& r, const TypeDef& t);

private:
    const MemberDef& member(const QString& name) const;
    const TypeDef* m_type;
    QHash<QString, SoapValue> m_values;
};

// A scalar written as its element's text, and read back.
QString scalarText(Kind k, const QVariant& v);
QVariant scalarFromText(Kind k, const QString& text, bool* ok);
// The empty value of an unset member that is always written.
QVariant emptyScalar(Kind k);

// Writes one member (all its elements for an array) as elements of its
// wire name in `ns`.
void writeMember(QXmlStreamWriter& w, const QString& ns, const MemberDef& m, const SoapValue& v, bool typed = false);

} // namespace qir::soap

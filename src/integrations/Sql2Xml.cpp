/*
 * Runs a caller's query and writes the complete result as one XML data packet: first a description
 * of the columns, then an element per row whose attributes are the non-null values. The
 * connection, the SQL text and the output file are handed over separately to a single shared
 * instance, which keeps them between runs. An export therefore needs the connection and the opened
 * file beforehand; without either it raises before the query runs. The packet is assembled in
 * memory and replaces the file's content only once it is complete.
 */
#include "integrations/Sql2Xml.h"
#include "core/FileTexts.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Result.h"
#include <QXmlStreamWriter>

namespace qir {

namespace {
// created by the library's initialisation, before main()
TSql2Xml* const g_sql2xml = new TSql2Xml();

const char* packetType(FieldType t) {
    switch (t) {
        case FieldType::Int:
            return "i4";
        case FieldType::BigInt:
            return "i8";
        case FieldType::Decimal:
            return "fixedFMT";
        case FieldType::Double:
            return "r8";
        case FieldType::Bool:
            return "boolean";
        case FieldType::Date:
            return "date";
        case FieldType::Timestamp:
            return "dateTime";
        case FieldType::Time:
            return "time";
        case FieldType::Bytes:
            return "bin.hex";
        default:
            return "string";
    }
}

QString packetValue(const Value& v, FieldType t) {
    switch (t) {
        case FieldType::Date:
            return v.asDate().toString(QStringLiteral("yyyyMMdd"));
        case FieldType::Timestamp:
            return v.asDateTime().toString(QStringLiteral("yyyyMMdd'T'HH:mm:sszzz"));
        case FieldType::Bool:
            return v.asBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        default:
            return v.asString();
    }
}
} // namespace

TSql2Xml& sql2Xml() { return *g_sql2xml; }

void TSql2Xml::setSFile(const QString& sFile) {
    auto f = std::make_unique<QFile>(sFile + QStringLiteral(".xml"));
    // The new file is opened before it replaces the stored one, so a failed open raises and the
    // former output file stays in use.
    if (!f->open(QIODevice::ReadWrite | QIODevice::Truncate))
        throw UserError(QStringLiteral("Fisierul %1 nu poate fi deschis: %2").arg(f->fileName(), fileFailureReason(*f)));
    m_fileSave = std::move(f);
}

void TSql2Xml::ExportSql2Xml() {
    if (!m_connection) throw UserError(QStringLiteral("Exportul in XML nu are conexiune."));
    if (!m_fileSave) throw UserError(QStringLiteral("Exportul in XML nu are fisier (sFile)."));
    // The query runs before the file is touched, so when it raises, a packet written by an earlier
    // export to the same file stays as it was.
    const Result r = m_connection->exec(m_sql);
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("DATAPACKET"));
    w.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    w.writeStartElement(QStringLiteral("METADATA"));
    w.writeStartElement(QStringLiteral("FIELDS"));
    for (int c = 0; c < r.columnCount(); ++c) {
        // An empty element's tag stays open for attributes until the next element begins, so its
        // attributes must follow at once, here and for ROW below.
        w.writeEmptyElement(QStringLiteral("FIELD"));
        w.writeAttribute(QStringLiteral("attrname"), r.columnName(c));
        w.writeAttribute(QStringLiteral("fieldtype"), QString::fromLatin1(packetType(r.columnType(c))));
        if (r.columnType(c) == FieldType::Text) {
            // Starts at 1, so a column of empty texts, or a result without rows, still gets WIDTH
            // 1; values of 2 and 5 characters give 5.
            int width = 1;
            for (int i = 0; i < r.rowCount(); ++i) width = std::max(width, int(r.value(i, c).asString().size()));
            w.writeAttribute(QStringLiteral("WIDTH"), QString::number(width));
        }
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("ROWDATA"));
    for (int i = 0; i < r.rowCount(); ++i) {
        w.writeEmptyElement(QStringLiteral("ROW"));
        for (int c = 0; c < r.columnCount(); ++c)
            if (!r.isNull(i, c)) w.writeAttribute(r.columnName(c), packetValue(r.value(i, c), r.columnType(c)));
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    // the whole packet from the file's beginning; an older, longer content does not survive
    if (!m_fileSave->seek(0) || !m_fileSave->resize(0) || m_fileSave->write(xml) != xml.size() || !m_fileSave->flush())
        throw UserError(
            QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(m_fileSave->fileName(), fileFailureReason(*m_fileSave)));
}

} // namespace qir

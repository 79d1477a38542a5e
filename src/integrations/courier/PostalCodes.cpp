/*
 * Searches postal codes by county, locality and street through a web service and lets the user
 * pick one in a modal grid. The choose method drives it: it empties the dataset, runs the search,
 * loads the sorted rows and shows the dialog. The grid and choose share that dataset, so the row
 * it stands on when the dialog is accepted is the answer.
 */
#include "integrations/courier/PostalCodes.h"
#include "app/door/WindowRegistry.h"
#include "integrations/courier/OkBar.h"
#include "core/Dialogs.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace qir {

namespace {
QString esc(const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); }
// Accepts a code sent as text or as a number; any other type, a missing member included, gives an
// empty text.
QString text(const QJsonValue& v) {
    return v.isString() ? v.toString() : v.isDouble() ? v.toVariant().toString() : QString();
}
} // namespace

QString postalSearchPath(const QString& judet, const QString& localitate, const QString& strada) {
    return QStringLiteral("/api/addresses.json?description=") + esc(strada) + QStringLiteral("&location=") +
           esc(localitate) + QStringLiteral("&county=") + esc(judet);
}

// Only a top-level array is accepted, and an empty one is a valid result with no rows. An element
// that is not an object still yields a row, with empty texts.
QList<PostalCodeRow> readPostalCodes(const QByteArray& json) {
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(json, &e);
    if (e.error != QJsonParseError::NoError || !d.isArray())
        throw WebServiceError(WebServiceError::Kind::Answer,
                              QStringLiteral("Raspunsul cautarii codului postal nu este o lista de adrese."));
    QList<PostalCodeRow> out;
    for (const QJsonValue& v : d.array()) {
        const QJsonObject o = v.toObject();
        // Values are given by position. The reply is not asked for a sector, so that place stays
        // empty.
        out.append({text(o.value(QStringLiteral("zip"))), text(o.value(QStringLiteral("county"))),
                    text(o.value(QStringLiteral("location"))), QString(),
                    text(o.value(QStringLiteral("description")))});
    }
    return out;
}

PostalCodeSearch::PostalCodeSearch()
    : m_http(QStringLiteral("cautare cod postal"), defaultAddress(), "QIR_POSTAL_SEARCH_URL",
             "QIR_POSTAL_SEARCH_TIMEOUT") {}

QList<PostalCodeRow> PostalCodeSearch::cauta(const QString& judet, const QString& localitate, const QString& strada) {
    // The reply is used at once, so the caller waits for it; errors pass through to choose.
    return readPostalCodes(m_http.get(postalSearchPath(judet, localitate, strada)).body);
}

TfrmCautaCodPostalOPENAPI::TfrmCautaCodPostalOPENAPI(QWidget* parent)
    : Form(QStringLiteral("frmCautaCodPostalOPENAPI"), parent) {
    setWindowTitle(QStringLiteral("Cautare Cod Postal"));
    // As a member the dataset is destroyed before the QObject base deletes its children, so having
    // the form as parent does not delete it twice.
    dxMemDataCodPostal.setParent(this);
    dxMemDataCodPostal.setObjectName(QStringLiteral("dxMemDataCodPostal"));
    // fill supplies its values in this same order; a change here needs the same change there.
    for (const char* f : {"cod_postal", "judet", "localitate", "sector", "adresa"})
        dxMemDataCodPostal.addField(QString::fromLatin1(f), FieldType::Text);
    dxMemDataCodPostal.loadRows({});
    auto* root = new QVBoxLayout(this);
    auto* g = new grid::GridWidget(this);
    g->setDataset(&dxMemDataCodPostal, false);
    g->setReadOnly(true);
    for (const char* f : {"cod_postal", "judet", "localitate", "sector", "adresa"})
        g->grid().addColumn(QString::fromLatin1(f), QString::fromLatin1(f));
    // Sent once, after the columns are all in.
    emit g->grid().columnsChanged();
    root->addWidget(g, 1);
    addOkBar(*this, root);
    resize(720, 420);
}

void TfrmCautaCodPostalOPENAPI::fill(const QList<PostalCodeRow>& found) {
    QList<PostalCodeRow> rows = found;
    // Orders by locality, then by address within it. The sort is stable, so rows equal in both
    // keep the order of the reply.
    std::stable_sort(rows.begin(), rows.end(), [](const PostalCodeRow& a, const PostalCodeRow& b) {
        return std::tie(a.localitate, a.adresa) < std::tie(b.localitate, b.adresa);
    });
    std::vector<std::vector<Value>> data;
    // An empty sector is loaded as an empty Value, not as a blank text.
    for (const PostalCodeRow& r : rows)
        data.push_back({Value(r.codPostal), Value(r.judet), Value(r.localitate),
                        r.sector.isEmpty() ? Value() : Value(r.sector), Value(r.adresa)});
    dxMemDataCodPostal.loadRows(std::move(data));
}

std::optional<QString> TfrmCautaCodPostalOPENAPI::choose(const QString& judet, const QString& localitate,
                                                         const QString& strada) {
    // Clears the rows of an earlier search, so a failed one leaves nothing old behind.
    fill({});
    try {
        fill(m_search.cauta(judet, localitate, strada));
    } catch (const WebServiceError& e) {
        dialogs().message(e.text(), MessageKind::Error);
        return std::nullopt;
    }
    // The dialog opens even when nothing was found; accepting it then gives no code, the same as
    // cancelling.
    if (showModal() != QDialog::Accepted || dxMemDataCodPostal.isEmpty()) return std::nullopt;
    return dxMemDataCodPostal.asString(QStringLiteral("cod_postal"));
}

QIR_REGISTER_WINDOW(TfrmCautaCodPostalOPENAPI)

} // namespace qir

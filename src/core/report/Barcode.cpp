#include "core/report/Barcode.h"
#include <QPainter>
#include <memory>
#include <zint.h>

namespace qir::report {

int eanCheckDigit(const QString& digits) {
    int sum = 0;
    for (int i = 0; i < digits.size(); ++i) {
        const int d = digits[digits.size() - 1 - i].unicode() - '0';
        sum += d * (i % 2 == 0 ? 3 : 1);
    }
    return (10 - sum % 10) % 10;
}

QString eanCheckDigitError(const QString& code) {
    const QString t = code.trimmed();
    if (t.size() != 8 && t.size() != 13) return {};
    for (QChar c : t)
        if (c < u'0' || c > u'9') return {};
    const int expected = eanCheckDigit(t.left(t.size() - 1));
    if (t.back().unicode() - '0' == expected) return {};
    return QStringLiteral("Codul de bare %1 \"%2\" are cifra de control gresita: ultima cifra trebuie sa fie %3.")
        .arg(t.size() == 13 ? QStringLiteral("EAN-13") : QStringLiteral("EAN-8"), t)
        .arg(expected);
}

BarcodeSymbol encodeBarcode(BarcodeType type, const QString& data, bool withText) {
    if (type == BarcodeType::Auto) {
        const QString t = data.trimmed();
        bool digits = !t.isEmpty();
        for (QChar c : t) digits = digits && c >= u'0' && c <= u'9';
        if (digits && (t.size() == 12 || t.size() == 13))
            type = BarcodeType::Ean13;
        else if (digits && (t.size() == 7 || t.size() == 8))
            type = BarcodeType::Ean8;
        else
            type = BarcodeType::Code128;
    }
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> sym(ZBarcode_Create(), ZBarcode_Delete);
    if (!sym) throw ReportError(QStringLiteral("Codul de bare nu poate fi creat."));
    switch (type) {
        case BarcodeType::Ean13:
        case BarcodeType::Ean8:
            sym->symbology = BARCODE_EANX_CHK;
            break;
        case BarcodeType::Code128:
        case BarcodeType::Auto:
            sym->symbology = BARCODE_CODE128;
            break;
        case BarcodeType::Qr:
            sym->symbology = BARCODE_QRCODE;
            break;
    }
    QString input = data.trimmed();
    if (type == BarcodeType::Ean13 || type == BarcodeType::Ean8) {
        const int len = type == BarcodeType::Ean13 ? 13 : 8;
        bool digits = !input.isEmpty();
        for (QChar c : input) digits = digits && c >= u'0' && c <= u'9';
        // without the check digit zint adds it; with it zint verifies it
        if (!digits || (input.size() != len && input.size() != len - 1))
            throw ReportError(QStringLiteral("Codul de bare %1 \"%2\" trebuie sa aiba %3 cifre.")
                                  .arg(type == BarcodeType::Ean13 ? QStringLiteral("EAN-13") : QStringLiteral("EAN-8"))
                                  .arg(input)
                                  .arg(len));
        if (input.size() == len - 1) sym->symbology = BARCODE_EANX;
    }
    sym->show_hrt = withText ? 1 : 0;
    sym->input_mode = UNICODE_MODE;
    const QByteArray utf8 = input.toUtf8();
    int rc = ZBarcode_Encode(sym.get(), reinterpret_cast<const unsigned char*>(utf8.constData()), utf8.size());
    if (rc < ZINT_ERROR) rc = ZBarcode_Buffer_Vector(sym.get(), 0);
    if (rc >= ZINT_ERROR)
        throw ReportError(
            QStringLiteral("Codul de bare \"%1\" nu poate fi scris: %2").arg(input, QString::fromLatin1(sym->errtxt)));
    BarcodeSymbol out;
    out.data = input;
    const zint_vector* v = sym->vector;
    out.width = v->width;
    out.height = v->height;
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next)
        if (r->colour <= 0 || r->colour == 7) out.bars.emplace_back(r->x, r->y, r->width, r->height);
    for (const zint_vector_string* s = v->strings; s; s = s->next)
        out.texts.push_back(
            {QPointF(s->x, s->y), s->fsize, QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length)});
    return out;
}

void drawBarcode(QPainter& p, const BarcodeSymbol& s, const QRectF& target, BarcodeType type) {
    if (s.width <= 0 || s.height <= 0) return;
    double sx = target.width() / s.width, sy = target.height() / s.height;
    QPointF origin = target.topLeft();
    if (type == BarcodeType::Qr) {
        sx = sy = std::min(sx, sy);
        origin += QPointF((target.width() - s.width * sx) / 2, (target.height() - s.height * sy) / 2);
    }
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (const QRectF& r : s.bars)
        p.drawRect(QRectF(origin.x() + r.x() * sx, origin.y() + r.y() * sy, r.width() * sx, r.height() * sy));
    if (!s.texts.empty()) {
        p.setPen(Qt::black);
        for (const auto& t : s.texts) {
            QFont f(QStringLiteral("DejaVu Sans"));
            f.setPixelSize(std::max(1, int(t.size * sy * 0.9)));
            p.setFont(f);
            const QPointF at(origin.x() + t.at.x() * sx, origin.y() + t.at.y() * sy);
            const double w = QFontMetricsF(f).horizontalAdvance(t.text);
            p.drawText(QPointF(at.x() - w / 2, at.y()), t.text);
        }
    }
    p.restore();
}

} // namespace qir::report

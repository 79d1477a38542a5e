#pragma once
// Bar codes through libzint, kept as vectors (rectangles in the symbol's
// own units) so that every output draws them sharp at any size.
#include "core/report/ReportLayout.h"
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

namespace qir::report {

struct BarcodeSymbol {
    double width = 0, height = 0; // the symbol's units
    std::vector<QRectF> bars; // dark modules
    struct Text {
        QPointF at; // baseline point, centre-aligned
        double size = 0; // font height in the symbol's units
        QString text;
    };
    std::vector<Text> texts; // human-readable digits of linear codes
    QString data; // what was encoded
};

// The GS1 check digit of the digits of an EAN-8 or EAN-13 code without its
// last digit (weights 3, 1, 3 ... from the right).
int eanCheckDigit(const QString& digitsWithoutCheck);
// For a text of exactly 8 or 13 digits (what an EAN-8 or EAN-13 code is
// typed as): the refusal when its last digit is not its check digit, else
// the empty text. Other texts are not EAN codes and give the empty text.
QString eanCheckDigitError(const QString& code);

// Encodes `data`; raises ReportError with zint's message when the data does
// not fit the symbology (e.g. letters in an EAN-13).
BarcodeSymbol encodeBarcode(BarcodeType type, const QString& data, bool withText = true);

// Draws the symbol scaled into `target` (linear codes stretch, QR keeps its
// aspect and is centred).
void drawBarcode(QPainter& p, const BarcodeSymbol& s, const QRectF& target, BarcodeType type);

} // namespace qir::report

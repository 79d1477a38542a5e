/*
 * Independent helper functions that keep no state between calls. The picture loader reads a file,
 * has decodeJpeg turn it into an image and puts that on a label; libjpeg reports fatal errors by a
 * long jump back into decodeJpeg, which answers with a null image. The two record copiers save the
 * current values before they insert, because inserting changes the current record. The network
 * address routine converts Qt's interface list into plain records and leaves the choice to
 * pickMacAddress, which can therefore be run on a made-up list.
 */
#include "app/services/Utilities.h"
#include "core/Dataset.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QNetworkInterface>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <functional>
#include <cstdio>
#include <stdexcept>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace qir {

QStringList fncSplitString(const QString& text, QChar delimiter) {
    // Starting with one empty element keeps last() valid and gives the result for an empty text.
    // With ';' the text "a;;b" becomes "a", "" and "b".
    QStringList out{QString()};
    for (QChar c : text) {
        if (c == delimiter)
            out.append(QString());
        else if (c.unicode() == 0)
            continue;
        else
            out.last().append(c);
    }
    return out;
}

// ---------------------------------------------------------------- JPEG

namespace {
// `mgr` must stay the first member: libjpeg knows only the address of `mgr`, and jpegErrorExit
// casts that address back to the whole structure.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// The library's default handler ends the process, and a replacement must not return to libjpeg.
// The jump lands at the setjmp in decodeJpeg, so that function must still be running.
void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

// Drops warnings and trace messages, which would otherwise go to the error output; decoding
// continues after a warning.
void jpegSilent(j_common_ptr, int) {}
} // namespace

QImage decodeJpeg(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    jpeg_decompress_struct cinfo;
    JpegError err;
    // The error manager is set before jpeg_create_decompress, because creating the object can
    // already report an error.
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegSilent;
    // Everything the jump may cross is created before setjmp.
    QImage image;
    std::vector<JSAMPLE> line;
    // setjmp gives 0 on the direct call and 1 after an error. Leaving by an ordinary return lets
    // `image` and `line` be destroyed normally.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return {};
    }
    jpeg_create_decompress(&cinfo);
    // libjpeg reads straight from this memory without copying it, so `bytes` must stay alive and
    // unchanged until decoding ends.
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return {};
    }
    cinfo.out_color_space = JCS_RGB; // grey and YCbCr pictures come out as RGB
    jpeg_start_decompress(&cinfo);
    // The output sizes are valid only after jpeg_start_decompress. The check for three components
    // protects the copy below, which assumes three bytes per pixel.
    const int w = int(cinfo.output_width), h = int(cinfo.output_height);
    if (cinfo.output_components != 3 || w <= 0 || h <= 0) {
        jpeg_destroy_decompress(&cinfo);
        return {};
    }
    image = QImage(w, h, QImage::Format_RGB888);
    if (image.isNull()) {
        jpeg_destroy_decompress(&cinfo);
        return {};
    }
    line.resize(size_t(w) * 3);
    // Rows go through scanLine because QImage pads each one to a multiple of four bytes: a picture
    // 5 pixels wide has 15 bytes of data in a row of 16. `y` is taken before the read, which
    // advances output_scanline.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = line.data();
        const int y = int(cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, &row, 1);
        std::memcpy(image.scanLine(y), line.data(), line.size());
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return image;
}

QString fncIncarcaImagineArticol(const QString& codImagine, QWidget* articleWindow) {
    const QString path = QDir::current().filePath(QStringLiteral("QIR_JPG/") + codImagine + QStringLiteral(".JPG"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("Fisierul nu exista");
    const QByteArray bytes = f.readAll();
    f.close();
    const QString unreadable = QStringLiteral("Fisierul imagine nu poate fi citi de pe disk");
    const QImage image = decodeJpeg(bytes);
    if (image.isNull()) return unreadable;
    QLabel* target = articleWindow ? articleWindow->findChild<QLabel*>(QStringLiteral("dspImage")) : nullptr;
    if (!target) return unreadable;
    // Reached only when everything succeeded, so after a failure the label still shows its former
    // picture.
    target->setPixmap(QPixmap::fromImage(image));
    return {};
}

// ---------------------------------------------------------------- records

void DuplicaInregistrareADO(Dataset& ds) {
    std::vector<Value> values;
    values.reserve(size_t(ds.fieldCount()));
    for (int c = 0; c < ds.fieldCount(); ++c) values.push_back(ds.value(c));
    ds.insert();
    for (int c = 0; c < ds.fieldCount(); ++c) ds.setValue(c, values[size_t(c)]);
}

void DuplicaInregistrarePg(Dataset& ds) {
    std::vector<Value> values;
    values.reserve(size_t(ds.fieldCount()));
    for (int c = 0; c < ds.fieldCount(); ++c) values.push_back(ds.value(c));
    // The new line is numbered after the highest line number, not after the
    // row count: deleted lines leave gaps that a count would collide with.
    const int scvCol = ds.fieldIndex(QStringLiteral("scv"));
    long long maxScv = 0;
    if (scvCol >= 0) {
        for (int r = 0; r < ds.sourceRowCount(); ++r) {
            const Value v = ds.sourceValue(r, scvCol);
            if (!v.isNull()) maxScv = std::max(maxScv, v.asInt64());
        }
    }
    ds.insert();
    for (int c = 0; c < ds.fieldCount(); ++c) {
        if (ds.fieldDef(c).readOnly) continue;
        ds.setValue(c, values[size_t(c)]);
    }
    // Must follow the copy loop, which has just put the old line number into the new record.
    if (scvCol >= 0 && !ds.fieldDef(scvCol).readOnly) {
        try {
            ds.setValue(scvCol, Value(maxScv + 1));
        } catch (const std::exception&) {
            // a line number the dataset refuses is left to the caller
        }
    }
}

// ---------------------------------------------------------------- wildcards

bool fncWildcardMatch(const QString& text, const QString& pattern) {
    const int n = int(text.size()), m = int(pattern.size());
    // memo[i * (m + 1) + j]: 0 unknown, 1 false, 2 true
    std::vector<unsigned char> memo(size_t(n + 1) * size_t(m + 1), 0);
    // match(i, j) tells whether the text from i on fits the pattern from j on. A star either
    // stands for nothing (j + 1) or swallows one character (i + 1). For "ABC" and "A*C" the star
    // first tries "C" against "B", fails, swallows "B" and then fits "C". The memo solves each
    // pair once, so several stars do not multiply the work.
    std::function<bool(int, int)> match = [&](int i, int j) -> bool {
        unsigned char& slot = memo[size_t(i) * size_t(m + 1) + size_t(j)];
        if (slot) return slot == 2;
        bool r;
        // The order of the tests matters: text[i] and pattern[j] are compared only after both ends
        // have been ruled out.
        if (m - j == 1 && pattern[j] == u'*')
            r = true; // pattern is exactly "*"
        else if (i == n)
            r = (j == m); // text ended
        else if (j == m)
            r = false; // pattern ended first
        else if (pattern[j] == u'*')
            r = match(i, j + 1) || match(i + 1, j);
        else if (pattern[j] == u'?' || pattern[j] == text[i])
            r = match(i + 1, j + 1);
        else
            r = false;
        slot = r ? 2 : 1;
        return r;
    };
    return match(0, 0);
}

// ---------------------------------------------------------------- network address

QString pickMacAddress(const QList<NetworkAdapter>& adapters) {
    for (const NetworkAdapter& a : adapters) {
        if (!a.up || a.loopback || a.hardwareAddress.size() != 6) continue;
        if (a.hardwareAddress == QByteArray(6, '\0')) continue;
        QStringList parts;
        // The cast to unsigned char keeps bytes above 127 from being sign-extended: 0xAB would
        // otherwise print as FFFFFFAB. The width of 2 pads with zero, so 10 gives "0A".
        for (char b : a.hardwareAddress)
            parts << QStringLiteral("%1").arg(uint(static_cast<unsigned char>(b)), 2, 16, QLatin1Char('0')).toUpper();
        return parts.join(QLatin1Char('-'));
    }
    return {};
}

QString fncGetMacAddress() {
    QList<NetworkAdapter> adapters;
    for (const QNetworkInterface& ni : QNetworkInterface::allInterfaces()) {
        NetworkAdapter a;
        a.name = ni.name();
        a.up = ni.flags().testFlag(QNetworkInterface::IsUp);
        a.loopback = ni.flags().testFlag(QNetworkInterface::IsLoopBack) || ni.type() == QNetworkInterface::Loopback;
        // An adapter without a hardware address yields no parts and so an empty address, which the
        // picker rejects by its size.
        const QStringList hex = ni.hardwareAddress().split(QLatin1Char(':'), Qt::SkipEmptyParts);
        for (const QString& h : hex) {
            bool ok = false;
            const uint v = h.toUInt(&ok, 16);
            if (!ok || v > 255) {
                // One unreadable part discards the whole address, so a partial one is never
                // offered.
                a.hardwareAddress.clear();
                break;
            }
            a.hardwareAddress.append(char(v));
        }
        adapters << a;
    }
    return pickMacAddress(adapters);
}

// ---------------------------------------------------------------- colours and quoting

int fncHexToColor(const QString& hex) {
    auto part = [&](int from) {
        const QString s = hex.mid(from, 2);
        bool ok = false;
        const int v = s.toInt(&ok, 16);
        // toInt accepts a sign or "0x"; a colour pair is plain hexadecimal digits only
        bool plain = !s.isEmpty();
        for (QChar c : s) plain = plain && QStringLiteral("0123456789abcdefABCDEF").contains(c);
        if (!ok || !plain)
            throw std::invalid_argument(QStringLiteral("'%1' is not a valid hexadecimal value").arg(s).toStdString());
        return v;
    };
    // "FF8000" gives 255, 128 and 0, hence 255 + 128 * 256 = 33023. A text of four characters or
    // fewer leaves the last pair empty and raises.
    const int red = part(0), green = part(2), blue = part(4);
    return red + green * 256 + blue * 65536;
}

QString fncDubleazaApostrof(const QString& text) {
    // The argument stays unchanged. "D'Or" becomes "D''Or"; the enclosing quotes are left to the
    // caller.
    QString s = text;
    return s.replace(QLatin1Char('\''), QStringLiteral("''"));
}

} // namespace qir

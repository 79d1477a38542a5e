// The defined names of an .xls: the compound file's directory and sector
// chains followed to the Workbook stream, then its globals' records (sheets,
// SUPBOOK, EXTERNSHEET, NAME) read. Every offset and length is checked
// against what the file holds; a chain that loops or leaves the file is a
// damaged file.
#include "core/XlsNames.h"
#include "core/Dialogs.h"
#include <QSet>
#include <QStringList>

namespace qir::xlsx {

namespace {

struct Damaged {};

quint32 u32(const QByteArray& b, qint64 at) {
    if (at < 0 || at + 4 > b.size()) throw Damaged{};
    return quint32(quint8(b.at(at))) | quint32(quint8(b.at(at + 1))) << 8 | quint32(quint8(b.at(at + 2))) << 16 |
           quint32(quint8(b.at(at + 3))) << 24;
}
quint16 u16(const QByteArray& b, qint64 at) {
    if (at < 0 || at + 2 > b.size()) throw Damaged{};
    return quint16(quint8(b.at(at)) | quint8(b.at(at + 1)) << 8);
}
quint8 u8(const QByteArray& b, qint64 at) {
    if (at < 0 || at + 1 > b.size()) throw Damaged{};
    return quint8(b.at(at));
}

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kMaxSector = 0xFFFFFFFA; // above it: free, end of chain, FAT or DIFAT marks

// The compound file (OLE2): its FAT, directory and streams.
class CompoundFile {
public:
    explicit CompoundFile(const QByteArray& bytes) : m_b(bytes) {
        if (m_b.size() < 512 || m_b.left(8) != QByteArray::fromHex("d0cf11e0a1b11ae1")) throw Damaged{};
        const quint16 shift = u16(m_b, 0x1E);
        const quint16 miniShift = u16(m_b, 0x20);
        if ((shift != 9 && shift != 12) || miniShift != 6) throw Damaged{};
        m_sector = 1 << shift;
        m_miniCutoff = u32(m_b, 0x38);
        // the FAT's sectors: 109 in the header, the rest in the DIFAT chain
        QList<quint32> fatSectors;
        const quint32 fatCount = u32(m_b, 0x2C);
        if (fatCount > sectorCount()) throw Damaged{};
        for (int i = 0; i < 109 && quint32(fatSectors.size()) < fatCount; ++i) fatSectors << u32(m_b, 0x4C + 4 * i);
        quint32 difat = u32(m_b, 0x44);
        QSet<quint32> seen;
        while (quint32(fatSectors.size()) < fatCount) {
            if (difat > kMaxSector || seen.contains(difat)) throw Damaged{};
            seen.insert(difat);
            const qint64 at = offsetOf(difat);
            const int perSector = m_sector / 4 - 1;
            for (int i = 0; i < perSector && quint32(fatSectors.size()) < fatCount; ++i)
                fatSectors << u32(m_b, at + 4 * i);
            difat = u32(m_b, at + 4 * perSector);
        }
        for (quint32 s : fatSectors) {
            const qint64 at = offsetOf(s);
            for (int i = 0; i < m_sector / 4; ++i) m_fat << u32(m_b, at + 4 * i);
        }
        m_directory = chain(m_fat, u32(m_b, 0x30), -1, false);
        // the root entry (the first) holds the mini stream; the mini FAT is a chain of its own
        if (m_directory.size() < 128 || u8(m_directory, 0x42) != 5) throw Damaged{};
        m_miniStream = chain(m_fat, u32(m_directory, 0x74), sizeOf(0), false);
        const QByteArray miniFat = chain(m_fat, u32(m_b, 0x3C), -1, false);
        for (qint64 i = 0; i + 4 <= miniFat.size(); i += 4) m_miniFat << u32(miniFat, i);
    }

    // The stream named `name` in the root storage; empty when there is none.
    QByteArray stream(const QString& name) const {
        for (qint64 at = 0; at + 128 <= m_directory.size(); at += 128) {
            const quint16 len = u16(m_directory, at + 0x40);
            if (u8(m_directory, at + 0x42) != 2 || len < 2 || len > 64 || len % 2) continue;
            const QString entry =
                QString::fromUtf16(reinterpret_cast<const char16_t*>(m_directory.constData() + at), len / 2 - 1);
            if (entry.compare(name, Qt::CaseInsensitive) != 0) continue;
            const qint64 size = sizeOf(at);
            const quint32 start = u32(m_directory, at + 0x74);
            return size < m_miniCutoff ? chain(m_miniFat, start, size, true) : chain(m_fat, start, size, false);
        }
        return {};
    }

private:
    quint32 sectorCount() const { return quint32((m_b.size() - 512 + m_sector - 1) / m_sector); }
    qint64 offsetOf(quint32 sector) const {
        const qint64 at = (qint64(sector) + 1) * m_sector;
        if (sector > kMaxSector || at + m_sector > m_b.size()) throw Damaged{};
        return at;
    }
    qint64 sizeOf(qint64 entry) const {
        const quint64 size = quint64(u32(m_directory, entry + 0x78)) |
                             (m_sector == 4096 ? quint64(u32(m_directory, entry + 0x7C)) << 32 : 0);
        if (size > quint64(m_b.size())) throw Damaged{};
        return qint64(size);
    }
    // The bytes of the chain from `start` (`size` of them; all when -1), in
    // sectors of the file or in mini sectors of the mini stream.
    QByteArray chain(const QList<quint32>& fat, quint32 start, qint64 size, bool mini) const {
        const int unit = mini ? 64 : m_sector;
        QByteArray out;
        QSet<quint32> seen;
        for (quint32 s = start; s != kEndOfChain; s = fat.at(s)) {
            if (size >= 0 && out.size() >= size) break;
            if (s > kMaxSector || s >= quint32(fat.size()) || seen.contains(s)) throw Damaged{};
            seen.insert(s);
            if (mini) {
                const qint64 at = qint64(s) * 64;
                if (at + 64 > m_miniStream.size()) throw Damaged{};
                out += m_miniStream.mid(at, 64);
            } else {
                out += m_b.mid(offsetOf(s), unit);
            }
        }
        if (size >= 0) {
            if (out.size() < size) throw Damaged{};
            out.truncate(size);
        }
        return out;
    }

    const QByteArray& m_b;
    int m_sector = 512;
    quint32 m_miniCutoff = 4096;
    QList<quint32> m_fat, m_miniFat;
    QByteArray m_directory, m_miniStream;
};

// A BIFF8 string of `count` characters at `at` after its flags byte (bit 0:
// two bytes a character); `at` moves past it.
QString biffString(const QByteArray& rec, qint64& at, int count) {
    const bool wide = u8(rec, at++) & 0x01;
    const qint64 bytes = qint64(count) * (wide ? 2 : 1);
    if (at + bytes > rec.size()) throw Damaged{};
    QString out;
    if (wide)
        out = QString::fromUtf16(reinterpret_cast<const char16_t*>(rec.constData() + at), count);
    else
        out = QString::fromLatin1(rec.constData() + at, count);
    at += bytes;
    return out;
}

} // namespace

QList<XlsName> xlsDefinedNames(const QByteArray& bytes, const QString& path) {
    try {
        const CompoundFile cf(bytes);
        const QByteArray wb = cf.stream(QStringLiteral("Workbook"));
        if (wb.isEmpty()) return {}; // no BIFF8 workbook (an older "Book"): no names to read
        // the globals: from the first BOF to its EOF
        struct Xti {
            int supbook, firstSheet, lastSheet;
        };
        struct Raw {
            QString name;
            QByteArray formula;
        };
        QStringList sheets;
        QList<bool> internalBooks;
        QList<Xti> xtis;
        QList<Raw> names;
        qint64 at = 0;
        bool first = true;
        while (true) {
            const quint16 type = u16(wb, at), len = u16(wb, at + 2);
            if (at + 4 + len > wb.size()) throw Damaged{};
            const QByteArray rec = wb.mid(at + 4, len);
            at += 4 + len;
            if (first) {
                // BOF of the globals, BIFF8
                if (type != 0x0809 || u16(rec, 2) != 0x0005) throw Damaged{};
                if (u16(rec, 0) != 0x0600) return {};
                first = false;
                continue;
            }
            if (type == 0x000A) break; // EOF
            if (type == 0x002F) return {}; // FILEPASS: encrypted, nothing more is readable
            if (type == 0x0085) { // BOUNDSHEET
                qint64 p = 7;
                sheets << biffString(rec, p, u8(rec, 6));
            } else if (type == 0x01AE) { // SUPBOOK: this workbook's own is 4 bytes, ending 01 04
                internalBooks << (rec.size() == 4 && u16(rec, 2) == 0x0401);
            } else if (type == 0x0017) { // EXTERNSHEET
                const quint16 n = u16(rec, 0);
                for (int i = 0; i < n; ++i)
                    xtis.push_back({u16(rec, 2 + 6 * i), u16(rec, 4 + 6 * i), u16(rec, 6 + 6 * i)});
            } else if (type == 0x0018) { // NAME
                const quint16 flags = u16(rec, 0);
                const int cch = u8(rec, 3);
                const int cce = u16(rec, 4);
                qint64 p = 14;
                if (flags & 0x0020) continue; // built in: print areas, filters
                Raw raw;
                raw.name = biffString(rec, p, cch);
                if (p + cce > rec.size()) throw Damaged{};
                raw.formula = rec.mid(p, cce);
                names << raw;
            }
        }
        QList<XlsName> out;
        QSet<QString> listed;
        for (const Raw& raw : names) {
            // one 3-D reference to cells of this workbook: tArea3d or tRef3d, any class
            const QByteArray& f = raw.formula;
            if (f.isEmpty()) continue;
            const quint8 ptg = u8(f, 0) < 0x20 ? 0 : ((u8(f, 0) & 0x1F) | 0x20);
            const bool area = ptg == 0x3B, ref = ptg == 0x3A;
            if (!(area && f.size() == 11) && !(ref && f.size() == 7)) continue;
            const int ixti = u16(f, 1);
            if (ixti >= xtis.size()) throw Damaged{};
            const Xti& x = xtis.at(ixti);
            if (x.supbook >= internalBooks.size() || !internalBooks.at(x.supbook)) continue; // another workbook
            if (x.firstSheet != x.lastSheet || x.firstSheet >= sheets.size()) continue; // several or deleted sheets
            XlsName n;
            n.name = raw.name;
            n.sheet = sheets.at(x.firstSheet);
            n.firstRow = u16(f, 3);
            if (area) {
                n.lastRow = u16(f, 5);
                n.firstColumn = u16(f, 7) & 0x3FFF;
                n.lastColumn = u16(f, 9) & 0x3FFF;
            } else {
                n.lastRow = n.firstRow;
                n.firstColumn = n.lastColumn = u16(f, 5) & 0x3FFF;
            }
            if (n.firstRow > n.lastRow) std::swap(n.firstRow, n.lastRow);
            if (n.firstColumn > n.lastColumn) std::swap(n.firstColumn, n.lastColumn);
            if (n.lastColumn > 255) throw Damaged{};
            if (listed.contains(n.name)) continue;
            listed.insert(n.name);
            out << n;
        }
        return out;
    } catch (const Damaged&) {
        throw UserError(QStringLiteral("Fisierul %1 nu este un fisier Excel (.xls) citibil").arg(path));
    }
}

} // namespace qir::xlsx

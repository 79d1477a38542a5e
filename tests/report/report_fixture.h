/*
 * Feeds reports from rows held in memory and reads the finished PDF back, so a test can compare
 * page text and bar codes with what it expects. The helpers share no state: both PDF readers open
 * the file again from its path, so it must be complete on disk before they run. An unreadable file
 * fails the test in pdfPages, while decodeBarcodes just returns an empty list.
 */
#pragma once
// Memory datasets, PDF reading and bar-code decoding for the report tests.
#include "core/Dataset.h"
#include "core/report/ReportEngine.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#include <zbar.h>

namespace qir::test {

// A memory dataset with the given fields and rows.
inline std::unique_ptr<Dataset> memoryDataset(const std::vector<std::pair<QString, FieldType>>& fields,
                                              std::vector<std::vector<Value>> rows) {
    auto ds = std::make_unique<Dataset>();
    for (const auto& f : fields) ds->addField(f.first, f.second);
    ds->loadRows(std::move(rows));
    return ds;
}

// An empty name picks the first report in the text, which must then hold at least one.
inline report::Report parseReport(const QString& text, const QString& name = {}) {
    const report::ReportProject p = report::parseProject(text, QStringLiteral("test.rpt"));
    return name.isEmpty() ? p.reports.at(0) : p.report(name);
}

// The text of each page of a PDF, as poppler reads it.
inline QStringList pdfPages(const QString& path) {
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path.toStdString()));
    if (!doc) {
        // ADD_FAILURE doesn't stop the test, so callers go on with an empty list and should check
        // its size before indexing.
        ADD_FAILURE() << "poppler cannot read " << path.toStdString();
        return {};
    }
    QStringList out;
    for (int i = 0; i < doc->pages(); ++i) {
        std::unique_ptr<poppler::page> p(doc->create_page(i));
        const auto utf8 = p->text().to_utf8();
        // The byte array has no terminating zero, so its size is passed along.
        out << QString::fromUtf8(utf8.data(), int(utf8.size()));
    }
    return out;
}

struct Decoded {
    QString type, data;
    bool operator==(const Decoded& o) const { return type == o.type && data == o.data; }
};

// Renders a PDF page at `dpi` and decodes every bar code on it with zbar.
inline std::vector<Decoded> decodeBarcodes(const QString& path, int pageIndex, double dpi = 200) {
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path.toStdString()));
    std::vector<Decoded> out;
    if (!doc) return out;
    std::unique_ptr<poppler::page> p(doc->create_page(pageIndex));
    poppler::page_renderer r;
    const poppler::image img = r.render_page(p.get(), dpi, dpi);
    const int w = img.width(), h = img.height();
    std::vector<unsigned char> gray(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by bytes_per_row, not w * 4, because an image row may carry padding;
        // gray has none.
        const auto* row =
            reinterpret_cast<const unsigned char*>(img.const_data()) + size_t(y) * size_t(img.bytes_per_row());
        for (int x = 0; x < w; ++x) {
            const unsigned char* px = row + x * 4; // BGRA
            // Green counts twice: white gives (255 + 510 + 255) / 4 = 255, pure green 510 / 4 =
            // 127.
            gray[size_t(y) * size_t(w) + size_t(x)] = (unsigned char)((px[0] + 2 * px[1] + px[2]) / 4);
        }
    }
    zbar::ImageScanner scanner;
    // ZBAR_NONE applies the setting to all symbologies.
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::Image zimg(unsigned(w), unsigned(h), "Y800", gray.data(), static_cast<unsigned long>(gray.size()));
    scanner.scan(zimg);
    for (auto s = zimg.symbol_begin(); s != zimg.symbol_end(); ++s)
        out.push_back({QString::fromStdString(s->get_type_name()), QString::fromStdString(s->get_data())});
    // zimg only borrows gray's memory, so the pointer is dropped once the results are copied out.
    zimg.set_data(nullptr, 0);
    return out;
}

} // namespace qir::test

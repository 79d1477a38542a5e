#pragma once
// The text of a PDF a test wrote, page after page (poppler; a test program
// that includes this links PkgConfig::POPPLER_CPP).
#include <QByteArray>
#include <QString>
#include <memory>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

namespace qir::test {

// The text of a loaded document (empty when it could not be read).
inline QString pdfText(std::unique_ptr<poppler::document> doc) {
    if (!doc) return {};
    QString out;
    for (int i = 0; i < doc->pages(); ++i) {
        std::unique_ptr<poppler::page> p(doc->create_page(i));
        const auto utf8 = p->text().to_utf8();
        out += QString::fromUtf8(utf8.data(), int(utf8.size()));
    }
    return out;
}

inline QString pdfText(const QString& path) {
    return pdfText(std::unique_ptr<poppler::document>(poppler::document::load_from_file(path.toStdString())));
}

// The same for a PDF held in memory (what a print handed to the shell).
inline QString pdfTextOfBytes(const QByteArray& bytes) {
    return pdfText(std::unique_ptr<poppler::document>(
        poppler::document::load_from_raw_data(bytes.constData(), int(bytes.size()))));
}

} // namespace qir::test

#pragma once
// The text of a PDF a test wrote, page after page (poppler; a test program
// that includes this links PkgConfig::POPPLER_CPP).
#include <QString>
#include <memory>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

namespace qir::test {

inline QString pdfText(const QString& path) {
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path.toStdString()));
    if (!doc) return {};
    QString out;
    for (int i = 0; i < doc->pages(); ++i) {
        std::unique_ptr<poppler::page> p(doc->create_page(i));
        const auto utf8 = p->text().to_utf8();
        out += QString::fromUtf8(utf8.data(), int(utf8.size()));
    }
    return out;
}

} // namespace qir::test

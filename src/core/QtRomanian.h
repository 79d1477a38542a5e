#pragma once
// Qt's own texts in Romanian: the standard buttons (Da/Nu, OK/Renunta ...),
// the message box's "Arata detaliile...", the file dialog, the text boxes'
// context menu. Qt's translation file "qtbase_ro" is loaded from Qt's
// translations folder when the system has one; the texts below are installed
// over it, so that they are Romanian whether or not it exists.
#include <QTranslator>

class QCoreApplication;

namespace qir {

class QtRomanianTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
};

// Installs Qt's Romanian texts on the application (once; the translators
// live as long as the application).
void installQtRomanian(QCoreApplication& app);

} // namespace qir

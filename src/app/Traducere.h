#pragma once
// Translation of window captions into the operator's language.
//
// The interface is designed in Romanian; when the operator's language
// (`oc().gLang`) is set, every window translates the captions of its
// controls through the dictionary `den_frm_lang` each time it becomes active.
// The key is (language, caption trimmed and in lower case, ampersands kept);
// the dictionary is read again at every call, so a change shows at the next
// activation.
//
// Translated: push and tool buttons, labels, group boxes, check boxes, tab
// titles and the column titles of table grids. Nothing else (not the window
// caption, menus, radio buttons, hints or messages).
#include <QHash>
#include <QString>

class QWidget;

namespace qir {

class Dataset;

class TTraducere {
public:
    // `dictionary`: a dataset with the columns lang, den, den_lang (by
    // default the data module's dsTraducerePg).
    explicit TTraducere(Dataset* dictionary = nullptr);

    // Translates the window's controls; nothing when `lclForma` is null.
    void Traducere(QWidget* lclForma);

    // The key under which a caption is looked up.
    static QString keyOf(const QString& caption) { return caption.trimmed().toLower(); }

    Dataset* dictionary() const;

private:
    void loadDictionary();
    // The translation of a caption, or no value; in learning mode an unknown
    // caption is added to the dictionary.
    bool lookup(const QString& caption, bool learnEmpty, QString* out);

    Dataset* m_dictionary = nullptr;
    QString m_lang;
    QHash<QString, QString> m_words; // key -> translation, for m_lang
};

// The program's translator (created by the first activation that needs it).
TTraducere* gTraducere();
TTraducere& ensureTraducere();
// Replaces (tests) or drops the program's translator.
void setTraducere(TTraducere* t);

// The calling protocol of every window on activation: create the translator
// if needed, then translate the window when the operator's language is set.
void traducereLaActivare(QWidget* window);

} // namespace qir

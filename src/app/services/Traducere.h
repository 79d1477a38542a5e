#pragma once
// Translation of window captions into the operator's language.
//
// The interface is designed in Romanian; when the operator's language
// (the session profile's `gLang`) is set, every window translates the captions of its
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
#include <memory>

class QWidget;

namespace qir {

class Dataset;
class Session;

class TTraducere {
public:
    // Translates into the language of the session's operator. `dictionary`:
    // a dataset with the columns lang, den, den_lang (by default its own
    // dsTraducerePg over den_frm_lang on the session's pgConn).
    explicit TTraducere(Session& session, Dataset* dictionary = nullptr);
    ~TTraducere();
    Session& session() const { return m_session; }

    // Translates the window's controls; nothing when `lclForma` is null.
    void Traducere(QWidget* lclForma);

    // The key under which a caption is looked up.
    static QString keyOf(const QString& caption) { return caption.trimmed().toLower(); }
    // The dictionary's statement.
    static QString sqlDictionary();

    Dataset* dictionary() const;

private:
    void loadDictionary();
    // The translation of a caption, or no value; in learning mode an unknown
    // caption is added to the dictionary.
    bool lookup(const QString& caption, bool learnEmpty, QString* out);

    Session& m_session;
    Dataset* m_dictionary = nullptr;
    std::unique_ptr<Dataset> m_own; // dsTraducerePg
    QString m_lang;
    QHash<QString, QString> m_words; // key -> translation, for m_lang
};

// The program's translator (created by the first activation that needs it,
// made again for another session).
TTraducere* gTraducere();
TTraducere& ensureTraducere(Session& session);
// Replaces (tests) or drops the program's translator.
void setTraducere(TTraducere* t);

// The calling protocol of every window on activation: create the translator
// if needed, then translate the window when the operator's language is set.
void traducereLaActivare(QWidget* window, Session& session);

} // namespace qir

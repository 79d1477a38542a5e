#pragma once
// Small routines shared by windows of several areas: splitting text, loading
// an article picture, copying the current record of a dataset, wildcard
// matching, the machine's network address, colour texts and SQL quoting.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace qir {

class Dataset;

// Splits at every delimiter: n delimiters give n + 1 elements, empty fields
// stay, NUL characters are dropped, an empty text gives one empty element.
QStringList fncSplitString(const QString& text, QChar delimiter);

// Loads the picture current folder/QIR_JPG/<code>.JPG into the child
// "dspImage" (a QLabel) of `articleWindow`. Returns "" on success,
// "Fisierul nu exista" when the file cannot be read, "Fisierul imagine nu
// poate fi citi de pe disk" when it is no JPEG picture or cannot be shown.
QString fncIncarcaImagineArticol(const QString& codImagine, QWidget* articleWindow);
// Decodes JPEG bytes with libjpeg; a null image when they are no JPEG.
QImage decodeJpeg(const QByteArray& bytes);

// Copies the current record into a new one that is left inserting (not
// posted). The ODBC-era variant assigns every field (a read-only field
// raises); the native variant skips read-only fields and numbers the line
// `scv` after the highest existing line number (no `scv` field: ignored).
void DuplicaInregistrareADO(Dataset& ds);
void DuplicaInregistrarePg(Dataset& ds);

// '*' matches any run of characters, '?' any one character, others match
// exactly (callers upper-case both sides for case-insensitive matching).
bool fncWildcardMatch(const QString& text, const QString& pattern);

// The machine's network address, six two-digit upper-case hexadecimal
// numbers joined by "-", or empty when there is no network adapter.
QString fncGetMacAddress();
// One adapter as the address picker sees it.
struct NetworkAdapter {
    QString name;
    QByteArray hardwareAddress; // raw bytes
    bool up = false;
    bool loopback = false;
};
// The rule behind fncGetMacAddress, on a given list of adapters (the first
// adapter that is up, not a loopback, with a non-zero six-byte address).
QString pickMacAddress(const QList<NetworkAdapter>& adapters);

// "RRGGBB" to the colour value red + green * 256 + blue * 65536. Text that is
// not hexadecimal raises std::invalid_argument.
int fncHexToColor(const QString& hex);

// Every single quote doubled (for SQL literals built by hand).
QString fncDubleazaApostrof(const QString& text);

} // namespace qir

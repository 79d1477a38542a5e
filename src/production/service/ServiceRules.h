#pragma once
// The rules of the service workshop that do not depend on a window: the
// warranty status of a product brought for repair, the texts joined with
// ";" on a repair line, the end of a warranty period, and the operator texts
// of the repair sheet and its lines.
#include <QDate>
#include <QString>

namespace qir::service {

// A product is in warranty ("G") while its purchase lies at most this many
// days from the sheet's date, either way.
inline constexpr int kZileGarantie = 730;

// The status a purchase date gives on a sheet of `dataFisa` received in
// mode `grDoc`: "RETUR" for every line of a return sheet; else "G" or "PG"
// by the whole days between the two dates (absolute); a null purchase date
// keeps `current`.
QString warrantyStatus(const QDate& purchase, const QDate& dataFisa, const QString& grDoc, const QString& current);

// `text` with `item` added after ";" (just `item` when `text` is empty).
QString appendItem(const QString& text, const QString& item);

// End of a client warranty: the start plus 30 days for every month.
QDate warrantyEnd(const QDate& start, int months);

// The courier addresses written into "E_mail curier" for a reception mode:
// the courier's order desk and the own support address, "; " between them;
// empty for the modes that ship through no courier.
QString courierEmails(const QString& grDoc, const QString& fanDesk, const QString& nemoDesk, const QString& support);

namespace text {
inline const char* const kModReceptie = "Completati informatia ModReceptie";
inline const char* const kStareProdus = "Completati stare produs";
inline const char* const kArePozitii = "Fisa are pozitii! Nu se sterge!";
inline const char* const kAreAwb = "Fisa are AWB Receptie! Nu se sterge!";
inline const char* const kAreEmail = "Fisa are completata informatia E_MAIL Transmis! Nu se sterge!";
inline const char* const kPartener = "Nu aveti dreptul sa modificati partenerul";
inline const char* const kStergerePozitii = "Sunteti sigur ca doriti stergerea tuturor pozitiilor?";
inline const char* const kDefectDublu = "Defectul a mai fost selectat pt. aceasta pozitie - ";
inline const char* const kSupervizorDepanator = "Informatia se modifica numai de un Supervizor!";
inline const char* const kSupervizorModificare = "Se modifica numai de un Supervizor!";
inline const char* const kSupervizorStergere =
    "Linia se poate sterge numai de  cel care a introdus-o sau de un Supervizor!";
inline const char* const kCommit = "Tastati Commit sau RollBack";
inline const char* const kSupervisorRole = "Supervisor";
} // namespace text

} // namespace qir::service

#pragma once
// The statements of the client order's printouts and mails (orders/CmdListare.cpp):
// the partner's address, the own company's lists and address, the sales
// contract's annex, the check before a local print, the datasets the local
// report projects read and the order's e-mail log.
#include "core/DocumentKey.h"
#include "core/Value.h"
#include <QString>
#include <optional>

namespace qir {

class Connection;

class OrderPrintService {
public:
    explicit OrderPrintService(Connection& c) : m_c(c) {}

    // The partner's e-mail address (empty when it has none).
    QString partnerEmail(const Value& partener);
    // The own company's e-mail address.
    QString ownCompanyEmail();
    // Whether the own company's fiscal code is in the list `lista` of firma_lista.
    bool ownCompanyIn(const QString& lista);
    // The annex of the sales contract of an order number: nothing when the
    // view has no row, else its `text_html` (null when the view has none).
    std::optional<Value> contractAnnexHtml(const QString& nrDoc);
    // The database's check before an order is printed; a refusal is raised
    // as a DbError with its text.
    void checkBeforePrint(const DocumentKey& order);
    // The operator's choice of the workstation's mail program for mails (`emitent.em_outlook`).
    bool usesMailProgram(const QString& emitent);
    // One row of the order's e-mail log, for a mail handed to the mail program.
    void logMail(const DocumentKey& order, const QString& emitent, const QString& adresa);
    // Whether any language has article translations.
    bool hasTranslations();

    // The statements of the local report projects' data connections (the
    // window binds them under their names).
    static QString linesSql(); // RvDsview_doc_poz_prof: :data_doc, :tip_doc, :nr_doc
    static QString ownCompanySql(); // RvDsEu_prof
    static QString partnerSql(); // RvDsPartener_prof: :partener
    static QString ownBanksSql(); // RvDseu_banca_prof
    static QString partnerBanksSql(); // RvDspartener_banca_prof: :partener
    static QString unpaidSql(); // RvDSC_Rest_inc: :partener
    static QString remarksSql(); // RvDSCObs_L: :cod_obs, :tip_doc
    static QString deliveryLinesSql(); // RvDS_CMD_C_DL: :data_doc, :tip_doc, :nr_doc
    static QString piecesSql(); // RvDSCnr_piese_Cmd: :data_doc, :tip_doc, :nr_doc
    // RvDSC_CMD_C_View_doc_poz_ls (:plang, :data_doc, :tip_doc, :nr_doc):
    // for print or for e-mail; the stamp issuer's templates or the standard
    // form; the stamp issuer's ordering when the own company is in its list.
    static QString foreignLinesSql(bool forMail, bool stampTemplates, bool stampCompany);

private:
    Connection& m_c;
};

} // namespace qir

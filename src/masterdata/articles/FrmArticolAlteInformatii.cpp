/*
 * Shows and edits one row of articol in a window beside the article card, through editors built
 * from a table instead of a form layout. openOnArticle reopens the dataset on a key, and the
 * binder ties that dataset to the editors. Typed values stay in the dataset until save posts them,
 * which happens on closing and before a change of article. The key kept in m_articol is handed on
 * to the two detail windows, so openOnArticle has to run before their buttons are of use.
 */
#include "masterdata/articles/FrmArticolAlteInformatii.h"

#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/FieldBinder.h"
#include "masterdata/articles/ArticleCodeLists.h"
#include "masterdata/articles/ArticleCardRow.h"
#include "masterdata/cards/CardParts.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

namespace {
using card::EditorKind;
// One line of the form: the label, the column it edits, the kind of editor and whether it can be
// typed in. With the defaults, a caption and a column alone give an editable text box.
struct Editor {
    const char* caption;
    const char* field;
    EditorKind kind = EditorKind::Text;
    bool readOnly = false;
};
} // namespace

TfrmArticolAlteInformatii::TfrmArticolAlteInformatii(QWidget* parent)
    : Form(QStringLiteral("frmArticolAlteInformatii"), parent) {
    setWindowTitle(QStringLiteral("Alte informatii"));
    m_ds = card::sideRow(
        this, QStringLiteral("articol"), QStringLiteral("dsArticol"),
        [] {
            // There may be no card window open; openArticleCardRow then gives null and this window
            // works on its row alone.
            if (ArticleCardRow* card = openArticleCardRow()) card->saveCardRow();
        },
        [] {
            if (ArticleCardRow* card = openArticleCardRow()) card->refreshCardRow();
        });
    m_binder = new FieldBinder(m_ds, this);
    static const QList<Editor> editors = {{"Data_aparitie", "data_aparitie", EditorKind::Date},
                                          {"Data_ins", "data_ins", EditorKind::Text, true},
                                          {"Emitent", "emitent", EditorKind::Text, true},
                                          {"An_aparitie", "an_aparitie_carte"},
                                          {"Nr_pag_carte", "nr_pagini_carte"},
                                          {"ISBN", "isbn_carte"},
                                          {"ObsDistributie", "articol_corect"},
                                          {"Contract", "data_contract_drept_autor", EditorKind::Date},
                                          {"Nr contract", "nr_contract_drept_autor"},
                                          {"Durata_contract", "nr_ani_valabilitate_contract"},
                                          {"Data_expirare", "data_valabilitate_contract_drept_autor", EditorKind::Date},
                                          {"CarteElectronica", "da_nu_carte_electronica", EditorKind::Check},
                                          {"categorie", "categorie"},
                                          {"% DA carte", "procent_drept_autor_carte"},
                                          {"% Deducere editor", "procent_deducere_editor"}};
    auto* root = new QVBoxLayout(this);
    auto* fl = new QFormLayout;
    root->addLayout(fl);
    // The form rows follow the order of the list. Captions and columns are read as Latin-1, so an
    // accented letter typed into the UTF-8 source would show wrongly.
    for (const Editor& e : editors)
        fl->addRow(QString::fromLatin1(e.caption),
                   card::boundEditor(this, *m_binder, QString::fromLatin1(e.field), e.kind, e.readOnly));
    auto* buttons = new QHBoxLayout;
    auto* bAutori = new QPushButton(QStringLiteral("Autori"), this);
    bAutori->setObjectName(QStringLiteral("btnAutori"));
    auto* bTipar = new QPushButton(QStringLiteral("ComenziTipar"), this);
    bTipar->setObjectName(QStringLiteral("btnComenziTipar"));
    buttons->addWidget(bAutori);
    buttons->addWidget(bTipar);
    buttons->addStretch();
    root->addLayout(buttons);
    connect(bAutori, &QPushButton::clicked, this, [this] { runGuarded([this] { autori(); }); });
    connect(bTipar, &QPushButton::clicked, this, [this] { runGuarded([this] { comenziTipar(); }); });
}

void TfrmArticolAlteInformatii::openOnArticle(const Value& articol) {
    // Saving comes first because the pending edit belongs to the article still open; after close
    // and the new key there would be nothing left to post.
    save();
    m_articol = articol;
    m_ds->close();
    m_ds->setParam(QStringLiteral("articol"), articol);
    m_ds->open();
}

void TfrmArticolAlteInformatii::save() {
    // Outside an edit this does nothing, so callers may call it at any time.
    if (m_ds->isEditing()) m_ds->post();
}

void TfrmArticolAlteInformatii::FormClose() { save(); }

QWidget* TfrmArticolAlteInformatii::editor(const QString& field) const { return m_binder->editor(field); }

void TfrmArticolAlteInformatii::autori() {
    auto& w = form<TfrmArtAutoriCarte>();
    // The key is set before the window is shown, so the list appears already on this article.
    w.openOnArticle(m_articol);
    w.showForm();
}

void TfrmArticolAlteInformatii::comenziTipar() {
    auto& w = form<TfrmArticolComInt>();
    w.openOnArticle(m_articol);
    w.showForm();
}

QIR_REGISTER_WINDOW(TfrmArticolAlteInformatii)

} // namespace qir

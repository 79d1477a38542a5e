#pragma once
// What the tests of both delivery-note editors' price menus share: the
// discount article of the 19% rate, a priced note, its lines as text, and the
// note's stages that may or may not change prices.
#include "delivery/AvzFixture.h"
#include <vector>

namespace qir::test {

inline const QString kPriceInterzis = "Operatiune interzisa pe Facturi Emise pe calculator si Listate sau Facturi "
                                      "Operate in Stoc sau Facturi Anulate";

// A stage of a note: the update that puts it there ("discharge": the note
// operated in stock) and whether its prices may still change.
struct NoteStage {
    const char* what;
    const char* update;
    bool allowed;
};

inline const std::vector<NoteStage>& noteStages() {
    static const std::vector<NoteStage> stages = {
        {"new", "", true},
        {"issued on the computer, not printed", "da_nu_emis_calculator = true", true},
        {"issued on the computer and printed", "da_nu_emis_calculator = true, data_listare = localtimestamp", false},
        {"printed, not issued on the computer", "da_nu_emis_calculator = false, data_listare = localtimestamp", true},
        {"discharged", "discharge", false},
        {"cancelled", "data_anulare = localtimestamp", false},
    };
    return stages;
}

class AvzPriceTest : public AvzTest {
protected:
    void SetUp() override {
        AvzTest::SetUp();
        // the discount article of the 19% rate
        db().execCommand("insert into articol (articol, um, proc_tva, da_nu_discount, conts_venit, conta_venit) "
                         "values ('DISC19', 'BUC', 19, true, '707', '707') on conflict (articol) do update "
                         "set da_nu_discount = true, proc_tva = 19");
    }
    // "scv:articol cant x pret" of the note's lines.
    QString lines(const QString& nr) {
        return db()
            .scalar("select string_agg(scv || ':' || articol || ' ' || trim_scale(cant) || ' x ' || trim_scale(pret), "
                    "'; ' order by scv) from doc_poz where tip_doc = 'AVZ_C' and nr_doc = :n",
                    {{"n", nr}})
            .asString();
    }
    // Two lines at 30 with 10% of their own, the policy price 25 kept.
    void priced(const QString& nr) {
        note(nr, "Client Avz", {"A:2", "B:1"});
        db().execCommand("update doc_poz set pret_vanz_lei_initial = 25 where tip_doc = 'AVZ_C' and nr_doc = :n",
                         {{"n", nr}});
    }
    // A priced note put at the stage.
    void pricedAt(const QString& nr, const NoteStage& s) {
        priced(nr);
        if (QString(s.update) == "discharge")
            db().scalar("select o_stoc_scad_aviz(:d, 'AVZ_C', :n, 'QIR')", {{"d", kData}, {"n", nr}});
        else if (*s.update)
            db().execCommand(QString("update doc set %1 where tip_doc = 'AVZ_C' and nr_doc = :n").arg(s.update),
                             {{"n", nr}});
    }
};

} // namespace qir::test
